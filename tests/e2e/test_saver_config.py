"""The configuration dialog under Wine (vesk30.scr /c): the gradient from
light green to cream, the Chinese labels drawn as characters, the monitor
picture with the preview playing on its screen; check boxes clicked and OK
write exactly the nine keys in order to the settings file in the Windows
folder; Cancel writes nothing."""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "saver" / "e2e"))

from saver_e2e import INI, SAVER, close_enough, install, settings, swf  # noqa: E402
from wine_session import WineSession, require_program, scenario_args  # noqa: E402

ORANGE = (0xEE, 0x88, 0x22)
TEAL = (0x22, 0x99, 0x99)
LIGHT_GREEN, CREAM = (192, 220, 192), (255, 251, 240)


def on_gradient(p):
    t = (p[0] - 192) / 63
    return -0.03 <= t <= 1.03 and abs(p[1] - (220 + 31 * t)) <= 4 and abs(p[2] - (192 + 48 * t)) <= 4


def panel_origin(s, shot, window):
    """The screen position of the panel's top-left pixel (the client area's)."""
    x, y, w, h = s.window_geometry(window)
    row = y + h - 15
    xs = [px for px in range(x, x + w) if on_gradient(shot.pixel(px, row))]
    assert xs, "no gradient panel on the screen"
    column = min(xs) + 4
    ys = [py for py in range(y, y + h) if on_gradient(shot.pixel(column, py))]
    return min(xs), min(ys)


def dark(p):
    # Text is drawn smoothed: its strokes are darker than the gradient's
    # lightest third, not black.
    return sum(p) < 400


def text_extent(shot, origin, left, top, width, height):
    """(dark pixels, columns that hold one) of a label's box on the panel."""
    ox, oy = origin
    cols = set()
    count = 0
    for y in range(oy + top, oy + top + height):
        for x in range(ox + left, ox + left + width):
            if dark(shot.pixel(x, y)):
                count += 1
                cols.add(x)
    return count, (max(cols) - min(cols) + 1) if cols else 0


def look(s, proc):
    window = s.wait_window(proc)
    time.sleep(1.5)
    shot = s.screenshot("config.png")
    origin = panel_origin(s, shot, window)
    ox, oy = origin
    at = lambda px, py: shot.pixel(ox + px, oy + py)  # noqa: E731

    # The gradient: light green at the left edge, cream at the right, along
    # the row under the list where no control lies.
    assert close_enough(at(1, 405), LIGHT_GREEN, 6), at(1, 405)
    assert close_enough(at(487, 405), CREAM, 6), at(487, 405)
    assert at(244, 405)[0] > at(1, 405)[0] + 20, "no gradient from left to right"

    # Labels as characters: "要播放的flash文件：" (13, 13, 114 x 12),
    # "分钟后" (290, 99, 36 x 12) and the captions "显示系统时间" and
    # "鼠标点击不退出,显示光标" right of their boxes, dense and as wide as
    # their text; empty boxes or question marks would be thin or narrow.
    for name, box, min_width, min_dark in (("Label3", (13, 12, 118, 14), 95, 200),
                                           ("Label2", (290, 98, 40, 14), 30, 45),
                                           ("CheckBox2", (36, 119, 80, 16), 62, 150),
                                           ("CheckBox4", (36, 144, 150, 16), 120, 250)):
        count, width = text_extent(shot, origin, *box)
        assert width >= min_width and count >= min_dark, f"{name}: {count} dark pixels over {width} columns"

    # The monitor picture (156, 190): grey case left of the screen, the
    # gradient (not the picture's white) at its corner, and the preview
    # (171, 207, 153 x 112) playing the selected movie on its screen.
    case = at(156 + 7, 190 + 60)
    assert case[0] == case[1] == case[2] and 150 <= case[0] <= 230, f"monitor case {case}"
    assert on_gradient(at(156 + 1, 190 + 1)), f"monitor corner {at(157, 191)}"
    assert close_enough(at(171 + 76, 207 + 56), ORANGE), f"preview {at(247, 263)}"
    return origin


def click_panel(s, origin, px, py):
    s.click(origin[0] + px, origin[1] + py)
    time.sleep(0.3)


def main():
    args = scenario_args()
    bin_dir = require_program(args.bin, "vesk30.scr").parent
    with WineSession(args.out / "saver_config") as s:
        # With folder play on b.swf: the look, then changes and Cancel.
        ini = settings(skip=0, playdirectory=1, playfile=r"C:\movies\b.swf", shutdown=0, shuttime=30,
                       allowmouse=1, allowclick=0, allowkey=0, showtime=1)
        install(s, bin_dir, ini=ini, movies={"a.swf": swf(12, TEAL), "b.swf": swf(12, ORANGE)})
        proc = s.start(SAVER, "/c")
        origin = look(s, proc)
        click_panel(s, origin, 140, 104)  # CheckBox6
        click_panel(s, origin, 22, 127)   # CheckBox2
        click_panel(s, origin, 388 + 37, 50 + 12)  # Cancel
        assert s.wait_exit(proc, 10) == 0, "Cancel did not close the dialog"
        assert s.read_file(INI) == ini, "Cancel changed the settings file"

        # Without a file: check boxes clicked, then OK writes the nine keys
        # in order.
        install(s, bin_dir, ini=None)
        proc = s.start(SAVER, "/c")
        window = s.wait_window(proc)
        time.sleep(1.0)
        origin = panel_origin(s, s.screenshot("config_new.png"), window)
        click_panel(s, origin, 140, 104)  # CheckBox6: power-off on
        click_panel(s, origin, 22, 127)   # CheckBox2: clock on
        click_panel(s, origin, 22, 152)   # CheckBox4: clicks allowed
        click_panel(s, origin, 388 + 37, 16 + 12)  # OK
        assert s.wait_exit(proc, 10) == 0, "OK did not close the dialog"
        expected = settings(skip=1, playdirectory=0, playfile="", shutdown=1, shuttime=30, allowmouse=1,
                            allowclick=1, allowkey=0, showtime=1)
        assert s.read_file(INI) == expected, s.read_file(INI)
    print("saver configuration: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
