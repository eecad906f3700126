"""The saver's other window roles under Wine: /p makes it a child of the
preview window passed on its command line, placed at its origin and sized
exactly like it, and it ends when that window goes; /c shows the
configuration dialog with a 489 x 417 client area; /a with a window handle
ends by itself."""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "saver" / "e2e"))

from saver_e2e import SAVER, install, log, settings, swf, wait_for  # noqa: E402
from wine_session import WineSession, require_program, scenario_args  # noqa: E402

GREEN = (0x22, 0xAA, 0x44)
HOST = r"C:\saver\preview-host.exe"
HOST_OUT = r"C:\saver\host.txt"


def host_report(s):
    data = s.read_file(HOST_OUT)
    lines = data.decode().split("\n") if data else []
    report = {"handle": int(lines[0]) if lines and lines[0].strip() else None}
    for line in lines[1:]:
        parts = line.split()
        if parts:
            report[parts[0]] = [int(v) for v in parts[1:]]
    return report


def preview(s, bin_dir):
    s.put_file(HOST, source=Path(bin_dir) / "preview-host.exe")
    host = s.start(HOST, HOST_OUT)
    s.wait_window(name="Preview Host")
    assert wait_for(lambda: host_report(s)["handle"], 10), "the host wrote no handle"
    preview_handle = host_report(s)["handle"]
    saver = s.start(SAVER, "/p", str(preview_handle))
    # The saver's form: the preview's child, on its rectangle exactly, shown.
    assert wait_for(lambda: "child" in host_report(s) and host_report(s)["child"][5] == 1, 15), host_report(s)
    time.sleep(0.5)
    report = host_report(s)
    child = report["child"]
    assert child[1:5] == report["preview"], f"child at {child[1:5]}, preview at {report['preview']}"
    assert child[6] == preview_handle, "the form's parent is not the preview window"
    left, top, right, bottom = report["preview"]
    assert (right - left, bottom - top) == (152, 112)
    # Wine draws no window that is the child of another process's window
    # (a child made there directly stays undrawn too), so the picture is
    # not sampled here; the saver's log shows the movie it plays.
    s.screenshot("preview.png")
    assert any(line == r"Flash1 Movie=C:\movies\green.swf" for line in log(s)), log(s)
    assert saver.poll() is None
    # The preview window goes with its dialog: the saver ends by itself.
    x, y, w, _ = s.window_geometry(s.wait_window(name="Preview Host"))
    s.click(x + w // 2, y + 5)
    s.key("alt+F4")
    assert s.wait_exit(host, 10) is not None, "the host did not close"
    assert s.wait_exit(saver, 10) == 0, "the saver did not end with its preview window"


def on_gradient(p):
    # On the line from the panel's light green (192, 220, 192) to cream (255, 251, 240).
    t = (p[0] - 192) / 63
    return -0.03 <= t <= 1.03 and abs(p[1] - (220 + 31 * t)) <= 4 and abs(p[2] - (192 + 48 * t)) <= 4


def configuration(s, bin_dir):
    install(s, bin_dir, ini=None)
    proc = s.start(SAVER, "/c")
    window = s.wait_window(proc)
    time.sleep(0.7)
    x, y, w, h = s.window_geometry(window)
    shot = s.screenshot("config.png")
    # The client area is the gradient panel: measure it along a row below
    # the controls and a column left of them.
    row = y + h - 15
    xs = [px for px in range(x, x + w) if on_gradient(shot.pixel(px, row))]
    column = min(xs) + 4
    ys = [py for py in range(y, y + h) if on_gradient(shot.pixel(column, py))]
    assert xs and ys, "no gradient panel on the screen"
    width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    assert (width, height) == (489, 417), f"client area {width} x {height}"
    assert abs((x + w / 2) - 512) <= 2 and abs((y + h / 2) - 384) <= 2, f"dialog not centred: {(x, y, w, h)}"
    s.click(x + w // 2, y + 5)
    s.key("alt+F4")
    assert s.wait_exit(proc, 10) == 0


def password(s, bin_dir):
    host_handle = host_report(s)["handle"] or 0
    proc = s.start(SAVER, "/a", str(host_handle))
    assert s.wait_exit(proc, 15) == 0, "/a did not end by itself"


def main():
    args = scenario_args()
    bin_dir = require_program(args.bin, "vesk30.scr").parent
    require_program(args.bin, "preview-host.exe")
    with WineSession(args.out / "saver_roles") as s:
        install(s, bin_dir, ini=settings(playfile=r"C:\movies\green.swf"), movies={"green.swf": swf(24, GREEN)})
        preview(s, bin_dir)
        password(s, bin_dir)
        configuration(s, bin_dir)
    print("saver roles: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
