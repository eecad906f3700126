"""Runs the saver on the demo movie under Wine (the sample program of the
class library until the saver is built). With no DISPLAY it runs on a
private Xvfb and leaves a screenshot in build/demo/."""

import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from wine_session import WineSession  # noqa: E402

BIN = ROOT / "build" / "win64" / "bin"
OUT = ROOT / "build" / "demo"


def find_demo_movie():
    for candidate in [ROOT / "build" / "linux" / "demo" / "demo.swf", BIN / "demo.swf"]:
        if candidate.exists():
            return candidate
    return None


def main():
    saver = BIN / "vesk30.scr"
    sample = BIN / "lumora-sample.exe"
    movie = find_demo_movie()
    own_display = not os.environ.get("DISPLAY")
    with WineSession(OUT) as s:
        if not own_display:
            s.env["DISPLAY"] = os.environ["DISPLAY"]
        if saver.exists() and movie:
            s.put_file(r"C:\lumora\vesk30.scr", source=saver)
            s.put_file(r"C:\lumora\demo.swf", source=movie)
            s.put_file(r"C:\windows\vesk30.ini",
                       data=b"[config]\r\nplayfile=C:\\lumora\\demo.swf\r\nshowtime=1\r\n")
            proc = s.start(r"C:\lumora\vesk30.scr", "/s")
            what = "the saver on the demo movie (move the mouse after 2 s to end it)"
        elif sample.exists():
            s.put_file(r"C:\lumora\lumora-sample.exe", source=sample)
            proc = s.start(r"C:\lumora\lumora-sample.exe")
            what = "the sample program of the class library (close its window to end it)"
        else:
            print("nothing to run: build the win64 preset first")
            return 1
        print(f"running {what}")
        s.wait_window(proc, timeout=30)
        if own_display:
            time.sleep(3)
            shot = s.screenshot("screenshot.png")
            print(f"no display: screenshot of the running program in {shot.path}")
            s.mouse_move(10, 10)
            time.sleep(2.5)
            s.mouse_move(600, 500)
            s.key("alt+F4")
            s.wait_exit(proc, 10)
        else:
            proc.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
