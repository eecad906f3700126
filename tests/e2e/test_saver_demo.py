"""The saver under Wine on the demo movie (vesk30.scr /s): the movie
animates full screen (two screenshots a second apart differ), and the
picture is one of the movie's frames as swfrender draws it at the same size
(the native build's tool and demo movie, next to this build: the linux
preset's tree)."""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "saver" / "e2e"))

import demo_frames  # noqa: E402
from saver_e2e import SAVER, install, settings  # noqa: E402
from wine_session import SKIP, WineSession, require_program, scenario_args  # noqa: E402

SCREEN = (1024, 768)


def main():
    args = scenario_args()
    bin_dir = require_program(args.bin, "vesk30.scr").parent
    if not demo_frames.available():
        print("the native build (swfrender, the demo movie) is missing: scenario skipped")
        return SKIP
    demo = demo_frames.DemoFrames(SCREEN)
    left, top, right, bottom = demo.stage

    with WineSession(args.out / "saver_demo") as s:
        install(s, bin_dir, ini=settings(playfile=r"C:\movies\demo.swf", skip=0),
                movies={"demo.swf": demo_frames.MOVIE.read_bytes()})
        proc = s.start(SAVER, "/s")
        window = s.wait_window(proc)
        assert s.window_geometry(window) == (0, 0, *SCREEN)
        time.sleep(1.5)
        first = s.screenshot("demo_1.png")
        time.sleep(1.0)
        second = s.screenshot("demo_2.png")
        assert proc.poll() is None, "the saver ended on its own"

        changed = first.differs_from(second, threshold=16)
        assert changed > SCREEN[0] * SCREEN[1] * 3 // 100, f"only {changed} bytes changed in a second"
        # Black around the stage (above and below for a wider stage).
        for x, y in ((SCREEN[0] // 2, top // 2), (SCREEN[0] // 2, (bottom + SCREEN[1]) // 2), (left // 2, 384)):
            if (y < top or y >= bottom or x < left) and first.pixel(x, y) != (0, 0, 0):
                raise AssertionError(f"not black around the stage at {(x, y)}: {first.pixel(x, y)}")

        # A screenshot taken while the window is being painted may hold
        # parts of two frames: such a shot is taken again, twice at most.
        for name, shot in (("demo_1", first), ("demo_2", second)):
            for attempt in range(3):
                if demo.matches(shot.path):
                    break
                shot = s.screenshot(f"{name}_again_{attempt + 1}.png")
            else:
                raise AssertionError(f"{name}: the saver's picture matches no frame of swfrender's")

        s.key("space")
        assert s.wait_exit(proc, 10) == 0
    print("saver demo: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
