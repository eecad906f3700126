"""The saver's exit rules and playlist under Wine: with movement allowed (the
default) a move does not end it but a key does (with a screen-saver
password in use, which Wine cannot check); with keys and clicks
allowed neither ends it but Alt+F4 does; a right click never ends it; and
with a folder of three movies that stop on their last frame it moves from
one to the next (seen on the screen and in its debug log)."""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "saver" / "e2e"))

from saver_e2e import SAVER, close_enough, install, log, settings, swf, wait_for  # noqa: E402
from wine_session import WineSession, require_program, scenario_args  # noqa: E402

RED, GREEN, BLUE = (0xCC, 0x22, 0x22), (0x22, 0xAA, 0x44), (0x22, 0x44, 0xCC)
ONE_MOVIE = {"a.swf": swf(60, RED)}


def run(s, bin_dir, ini, movies=ONE_MOVIE):
    install(s, bin_dir, ini=ini, movies=movies)
    proc = s.start(SAVER, "/s")
    s.wait_window(proc)
    time.sleep(3)  # past the grace period
    return proc


def still_running(proc, what):
    time.sleep(0.8)
    assert proc.poll() is None, f"{what} ended the saver"


def movement_allowed(s, bin_dir):
    # A screen-saver password in use: Wine has no PASSWORD.CPL, so the
    # saver closes without a prompt, as for a missing library.
    s.reg_add(r"HKCU\Control Panel\Desktop", "ScreenSaveUsePassword", 1)
    assert "0x1" in s.reg_query(r"HKCU\Control Panel\Desktop", "ScreenSaveUsePassword")
    proc = run(s, bin_dir, settings(playfile=r"C:\movies\a.swf"))
    s.mouse_move(300, 200)
    s.mouse_move(340, 260)
    still_running(proc, "a move with movement allowed")
    s.key("b")
    assert s.wait_exit(proc, 10) == 0, "a key did not end the saver"


def keys_and_clicks_allowed(s, bin_dir):
    proc = run(s, bin_dir, settings(playfile=r"C:\movies\a.swf", allowclick=1, allowkey=1))
    s.key("space")
    s.key("shift")
    s.click(340, 260)
    s.mouse_move(500, 500)
    still_running(proc, "a key, a click or a move with keys and clicks allowed")
    s.key("alt+F4")
    assert s.wait_exit(proc, 10) == 0, "Alt+F4 did not end the saver"


def right_click(s, bin_dir):
    s.mouse_move(500, 500)
    proc = run(s, bin_dir, settings(playfile=r"C:\movies\a.swf", allowmouse=0))
    s.xdotool("click", 3)
    s.xdotool("click", 3)
    still_running(proc, "a right click")
    s.key("Escape")
    assert s.wait_exit(proc, 10) == 0


def folder_of_three(s, bin_dir):
    movies = {"a.swf": swf(6, RED, stop_last=True), "b.swf": swf(6, GREEN, stop_last=True),
              "c.swf": swf(6, BLUE, stop_last=True)}
    install(s, bin_dir, ini=settings(playdirectory=1, playfile=r"C:\movies\a.swf"), movies=movies)
    proc = s.start(SAVER, "/s")
    s.wait_window(proc)
    seen = []
    for name, colour in (("a", RED), ("b", GREEN), ("c", BLUE), ("a", RED)):
        line = f"Flash1 Movie=C:\\movies\\{name}.swf"
        count = seen.count(name) + 1
        assert wait_for(lambda: sum(1 for entry in log(s) if entry == line) >= count, 15), \
            f"{name}.swf was not started: {log(s)}"
        time.sleep(0.6)
        shot = s.screenshot(f"playlist_{len(seen)}_{name}.png")
        assert close_enough(shot.pixel(512, 384), colour), (name, shot.pixel(512, 384))
        seen.append(name)
    s.key("space")
    assert s.wait_exit(proc, 10) == 0
    loads = [entry for entry in log(s) if entry.startswith("Flash1 Movie=")]
    assert loads[:4] == [f"Flash1 Movie=C:\\movies\\{n}.swf" for n in "abca"], loads


def main():
    args = scenario_args()
    bin_dir = require_program(args.bin, "vesk30.scr").parent
    with WineSession(args.out / "saver_exit_rules") as s:
        movement_allowed(s, bin_dir)
        keys_and_clicks_allowed(s, bin_dir)
        right_click(s, bin_dir)
        folder_of_three(s, bin_dir)
    print("saver exit rules and playlist: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
