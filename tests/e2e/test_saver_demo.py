"""The saver under Wine on the demo movie (vesk30.scr /s): the movie
animates full screen (two screenshots a second apart differ), and the
picture is one of the movie's frames as swfrender draws it at the same size
(the native build's tool and demo movie, next to this build: the linux
preset's tree)."""

import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "saver" / "e2e"))

from saver_e2e import SAVER, install, settings  # noqa: E402
from wine_session import SKIP, Screenshot, WineSession, require_program, scenario_args  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
LINUX = ROOT / "build" / "linux"
SCREEN = (1024, 768)
GRID = (128, 96)  # pixels sampled on each axis, the same points in every picture


def stage_size(movie):
    data = movie.read_bytes()
    body = data[8:] if data[:1] == b"F" else zlib.decompress(data[8:])
    nbits = body[0] >> 3
    bits = "".join(format(b, "08b") for b in body[:(5 + 4 * nbits + 7) // 8])
    fields = [int(bits[5 + i * nbits:5 + (i + 1) * nbits], 2) for i in range(4)]
    frame_count = struct.unpack("<H", body[(5 + 4 * nbits + 7) // 8 + 2:][:2])[0]
    return (fields[1] - fields[0]) // 20, (fields[3] - fields[2]) // 20, frame_count


def stage_rect(stage_w, stage_h):
    """Where the saver shows the stage: whole, centred, on black."""
    scale = min(SCREEN[0] / stage_w, SCREEN[1] / stage_h)
    w, h = round(stage_w * scale), round(stage_h * scale)
    left, top = (SCREEN[0] - w) // 2, (SCREEN[1] - h) // 2
    return left, top, left + w, top + h


def sampled(paths):
    """The grid's pixels of each picture, one bytes object per picture."""
    out = subprocess.run(["convert", *map(str, paths), "-sample", f"{GRID[0]}x{GRID[1]}!", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    size = GRID[0] * GRID[1] * 3
    return [out[i:i + size] for i in range(0, len(out), size)]


def main():
    args = scenario_args()
    bin_dir = require_program(args.bin, "vesk30.scr").parent
    render, movie = LINUX / "bin" / "swfrender", LINUX / "demo" / "demo.swf"
    if not render.exists() or not movie.exists():
        print("the native build (swfrender, the demo movie) is missing: scenario skipped")
        return SKIP
    stage_w, stage_h, frame_count = stage_size(movie)
    left, top, right, bottom = stage_rect(stage_w, stage_h)
    # Grid points well inside the stage (a point samples near its cell's centre).
    cell_w, cell_h = SCREEN[0] / GRID[0], SCREEN[1] / GRID[1]
    inside = [(gy * GRID[0] + gx) * 3 for gy in range(GRID[1]) for gx in range(GRID[0])
              if left + 2 <= (gx + 0.5) * cell_w < right - 2 and top + 2 <= (gy + 0.5) * cell_h < bottom - 2]

    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([str(render), "--frames", f"1-{frame_count}", "--size", f"{SCREEN[0]}x{SCREEN[1]}",
                        "-o", f"{tmp}/frame.png", str(movie)], check=True, capture_output=True)
        frames = sampled(sorted(Path(tmp).glob("frame-*.png")))
    assert len(frames) == frame_count, f"swfrender wrote {len(frames)} of {frame_count} frames"

    with WineSession(args.out / "saver_demo") as s:
        install(s, bin_dir, ini=settings(playfile=r"C:\movies\demo.swf", skip=0),
                movies={"demo.swf": movie.read_bytes()})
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

        def best_match(shot):
            grid = sampled([shot.path])[0]
            scores = []
            for index, frame in enumerate(frames):
                diffs = [abs(grid[i + c] - frame[i + c]) for i in inside for c in range(3)]
                scores.append((sum(diffs) / len(diffs), sum(d > 24 for d in diffs) / len(diffs), index + 1))
            mean, outliers, frame_number = min(scores)
            print(f"{shot.path.name}: frame {frame_number}, mean difference {mean:.2f}, "
                  f"{outliers:.2%} of samples off by more than 24")
            return mean <= 3.0 and outliers <= 0.02

        # A screenshot taken while the window is being painted may hold
        # parts of two frames: such a shot is taken again, twice at most.
        for name, shot in (("demo_1", first), ("demo_2", second)):
            for attempt in range(3):
                if best_match(shot):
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
