"""The saver in run mode under Wine: with a movie it fills the screen with a
borderless window showing the movie's stage (letterboxed on black) and
ends on a 20-pixel move once the first 2 s are over, not before, and not
on a 10-pixel one; without
settings it asks for configuration in red Chinese text on black. Its
window is a borderless topmost popup over the whole screen, as another
program sees it (the preview host reports it)."""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "saver" / "e2e"))

from saver_e2e import SAVER, close_enough, install, settings, swf, wait_for  # noqa: E402
from wine_session import WineSession, require_program, scenario_args  # noqa: E402

BLUE = (0x33, 0x66, 0xCC)
HOST = r"C:\saver\preview-host.exe"
HOST_OUT = r"C:\saver\host.txt"
WS_POPUP, WS_CAPTION, WS_THICKFRAME, WS_EX_TOPMOST = 0x80000000, 0x00C00000, 0x00040000, 0x8


def with_movie(s, bin_dir):
    install(s, bin_dir, ini=settings(playfile=r"C:\movies\blue.swf", allowmouse=0), movies={"blue.swf": swf(24, BLUE)})
    proc = s.start(SAVER, "/s")
    window = s.wait_window(proc)
    assert s.window_geometry(window) == (0, 0, 1024, 768), s.window_geometry(window)
    # Within the first second a move is taken as the anchor, not as input.
    # The moves here are warps: their sizes must arrive exact.
    s.warp_pointer(600, 400)
    s.warp_pointer(620, 420)
    time.sleep(0.7)
    shot = s.screenshot("run_movie.png")
    # 550 x 400 shown whole on 1024 x 768: 745 rows from row 11, black above and below.
    assert close_enough(shot.pixel(512, 384), BLUE), shot.pixel(512, 384)
    assert close_enough(shot.pixel(5, 20), BLUE), shot.pixel(5, 20)
    assert close_enough(shot.pixel(512, 4), (0, 0, 0)), shot.pixel(512, 4)
    assert close_enough(shot.pixel(512, 763), (0, 0, 0)), shot.pixel(512, 763)
    assert proc.poll() is None, "a move within the first second ended the saver"
    time.sleep(2.5)
    assert proc.poll() is None
    # Past the grace period: 10 pixels from where the pointer rests is
    # within the threshold, 20 is beyond it.
    s.warp_pointer(630, 430)
    time.sleep(0.8)
    assert proc.poll() is None, "a 10-pixel move ended the saver"
    s.warp_pointer(640, 420)
    code = s.wait_exit(proc, 10)
    assert code == 0, f"a 20-pixel move after 3 s did not end the saver cleanly: {code}"
    time.sleep(0.5)
    after = s.screenshot("run_after.png")
    assert not close_enough(after.pixel(512, 384), BLUE), "the saver's picture stayed on the screen"


def without_settings(s, bin_dir):
    install(s, bin_dir, ini=None)
    proc = s.start(SAVER, "/s")
    s.wait_window(proc)
    time.sleep(0.7)
    shot = s.screenshot("run_no_settings.png")
    red = [(x, y) for y in range(300, 470) for x in range(300, 724)
           if shot.pixel(x, y)[0] > 150 and shot.pixel(x, y)[1] < 90 and shot.pixel(x, y)[2] < 90]
    assert red, "no red text on the screen"
    xs = [x for x, _ in red]
    ys = [y for _, y in red]
    centre = ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)
    assert abs(centre[0] - 512) <= 8 and abs(centre[1] - 384) <= 12, f"text not centred: {centre}"
    # Five Chinese characters and "!" at 48 px: wide and dense. Question
    # marks would be half as wide, empty boxes far less dense.
    assert max(xs) - min(xs) >= 220, f"text only {max(xs) - min(xs)} px wide"
    assert len(red) >= 2500, f"only {len(red)} red pixels"
    assert close_enough(shot.pixel(20, 20), (0, 0, 0)) and close_enough(shot.pixel(1000, 740), (0, 0, 0))

    # Seen from another program: no caption or frame, topmost, the whole
    # screen, before the other program's window in the z-order. (Wine's X11
    # driver still maps the new window over it on the screen.)
    s.put_file(HOST, source=Path(bin_dir) / "preview-host.exe")
    host = s.start(HOST, HOST_OUT, "Lumora3.3 配置")
    assert wait_for(lambda: b"window" in (s.read_file(HOST_OUT) or b""), 10), "the host found no saver window"
    fields = [line for line in s.read_file(HOST_OUT).decode().splitlines() if line.startswith("window")][0].split()
    style, ex_style = int(fields[1]), int(fields[2])
    assert style & WS_POPUP and not style & (WS_CAPTION | WS_THICKFRAME), hex(style)
    assert ex_style & WS_EX_TOPMOST, hex(ex_style)
    assert [int(v) for v in fields[3:7]] == [0, 0, 1024, 768], fields
    assert fields[7] == "1", "the saver is not above the other program's window"
    x, y, w, _ = s.window_geometry(s.wait_window(name="Preview Host"))
    s.click(x + w // 2, y + 5)
    s.key("alt+F4")
    assert s.wait_exit(host, 10) is not None
    # The saver may see its first mouse message only now: that one starts
    # the 2 s grace period, so the click that ends it comes after it.
    s.mouse_move(880, 680)
    time.sleep(2.5)
    s.click(900, 700)
    assert s.wait_exit(proc, 10) == 0


def main():
    args = scenario_args()
    bin_dir = require_program(args.bin, "vesk30.scr").parent
    require_program(args.bin, "preview-host.exe")
    with WineSession(args.out / "saver_run_screen") as s:
        with_movie(s, bin_dir)
        without_settings(s, bin_dir)
    print("saver run screen: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
