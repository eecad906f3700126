"""The clock strip under Wine: vesk30.scr /s with "showtime" on shows the
date and time at the bottom of the screen, white on black, in Chinese, and
the strip changes every second."""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "saver" / "e2e"))

from saver_e2e import SAVER, install, settings, swf  # noqa: E402
from wine_session import WineSession, require_program, scenario_args  # noqa: E402

STRIP = (0, 744, 1024, 768)  # the bottom 24 rows of a 1024 x 768 screen


def white_pixels(shot):
    return [(x, y) for y in range(STRIP[1], STRIP[3]) for x in range(STRIP[0], STRIP[2])
            if min(shot.pixel(x, y)) > 200]


def main():
    args = scenario_args()
    bin_dir = args.bin
    require_program(bin_dir, "vesk30.scr")
    with WineSession(args.out / "clock_strip") as s:
        install(s, bin_dir, ini=settings(playfile=r"C:\movies\green.swf", showtime=1, allowmouse=1),
                movies={"green.swf": swf(24, (0x22, 0x88, 0x44))})
        proc = s.start(SAVER, "/s")
        s.wait_window(proc)
        time.sleep(1.5)
        first = s.screenshot("strip_1.png")
        time.sleep(1.0)
        second = s.screenshot("strip_2.png")
        assert proc.poll() is None, "the saver ended by itself"

        text = white_pixels(first)
        assert text, "no white text in the strip at the bottom"
        xs = [x for x, _ in text]
        # Right-aligned: the text ends near the right edge and starts well
        # to its left (date, weekday and time: about 26 characters).
        assert max(xs) > 900, f"the text ends at x {max(xs)}, not at the right"
        assert max(xs) - min(xs) > 120, f"the text is only {max(xs) - min(xs)} px wide"
        # The rest of the strip is black.
        assert first.pixel(5, 756) == (0, 0, 0), first.pixel(5, 756)
        # Chinese, not question marks or boxes: the glyphs of 年月日星期 are
        # dense; compare the white area with the width it spans.
        assert len(text) > 300, f"only {len(text)} white pixels: the text does not look like CJK glyphs"

        changed = sum(1 for y in range(STRIP[1], STRIP[3]) for x in range(STRIP[0], STRIP[2])
                      if first.pixel(x, y) != second.pixel(x, y))
        assert changed > 0, "the strip did not change within a second"

        s.key("Escape")  # a typed character ends it
        assert s.wait_exit(proc, 10) == 0
    print("clock strip: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
