"""The saver under Wine reloading a movie that stops (vesk30.scr /s with
stall skipping on the demo movie, alone in its playlist): the demo plays to
its last frame and stops there, the stall check rewinds it, sees no
progress and loads it again from the start. After each of five reloads the
picture must still be one of the movie's frames as swfrender draws them:
nothing of the movie before may show through the new one."""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "saver" / "e2e"))

import demo_frames  # noqa: E402
from saver_e2e import SAVER, install, log, settings, wait_for  # noqa: E402
from wine_session import SKIP, WineSession, require_program, scenario_args  # noqa: E402

SCREEN = (1024, 768)
LOAD = "Flash1 Movie=C:\\movies\\demo.swf"
RELOADS = 5


def main():
    args = scenario_args()
    bin_dir = require_program(args.bin, "vesk30.scr").parent
    if not demo_frames.available():
        print("the native build (swfrender, the demo movie) is missing: scenario skipped")
        return SKIP
    demo = demo_frames.DemoFrames(SCREEN)

    with WineSession(args.out / "saver_reload") as s:
        install(s, bin_dir, ini=settings(playfile=r"C:\movies\demo.swf", skip=1),
                movies={"demo.swf": demo_frames.MOVIE.read_bytes()})
        proc = s.start(SAVER, "/s")
        s.wait_window(proc)
        seen = []
        for load in range(1, RELOADS + 2):
            # The movie's length, then 3 s of stall before the reload.
            assert wait_for(lambda: log(s).count(LOAD) >= load, 40), \
                f"load {load} did not come: {log(s)[-10:]}"
            assert proc.poll() is None, "the saver ended on its own"
            time.sleep(1.0)
            for attempt in range(3):
                shot = s.screenshot(f"reload_{load}_{attempt}.png")
                if demo.matches(shot.path):
                    break
            else:
                raise AssertionError(f"after load {load} the picture matches no frame of the movie")
            seen.append(demo.best_match(shot.path)[0])
        s.key("space")
        assert s.wait_exit(proc, 10) == 0
    print(f"saver reload: ok, frames seen after each load: {seen}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
