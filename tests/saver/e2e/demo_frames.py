"""The demo movie's frames as the native build's swfrender draws them, for
telling which frame a screenshot of the saver shows (tests/e2e/
test_saver_demo.py, test_saver_reload.py).

The tool and the movie are the linux preset's (build/linux); the pictures
are compared on a grid of sampled pixels inside the stage, the same points
in every picture, so that a picture caught half painted or a pixel of
anti-aliasing does not decide it.
"""

import struct
import subprocess
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
LINUX = ROOT / "build" / "linux"
RENDER = LINUX / "bin" / "swfrender"
MOVIE = LINUX / "demo" / "demo.swf"
GRID = (128, 96)  # pixels sampled on each axis


def available():
    return RENDER.exists() and MOVIE.exists()


def stage_size(movie):
    """(width, height, frame count) from a movie's header."""
    data = movie.read_bytes()
    body = data[8:] if data[:1] == b"F" else zlib.decompress(data[8:])
    nbits = body[0] >> 3
    bits = "".join(format(b, "08b") for b in body[:(5 + 4 * nbits + 7) // 8])
    fields = [int(bits[5 + i * nbits:5 + (i + 1) * nbits], 2) for i in range(4)]
    frame_count = struct.unpack("<H", body[(5 + 4 * nbits + 7) // 8 + 2:][:2])[0]
    return (fields[1] - fields[0]) // 20, (fields[3] - fields[2]) // 20, frame_count


def sampled(paths):
    """The grid's pixels of each picture, one bytes object per picture."""
    out = subprocess.run(["convert", *map(str, paths), "-sample", f"{GRID[0]}x{GRID[1]}!", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    size = GRID[0] * GRID[1] * 3
    return [out[i:i + size] for i in range(0, len(out), size)]


class DemoFrames:
    """Every frame of the demo movie drawn full screen, as the saver shows it:
    the stage whole and centred (ShowAll) on a screen of `screen` pixels."""

    def __init__(self, screen):
        self.screen = screen
        stage_w, stage_h, self.frame_count = stage_size(MOVIE)
        scale = min(screen[0] / stage_w, screen[1] / stage_h)
        w, h = round(stage_w * scale), round(stage_h * scale)
        left, top = (screen[0] - w) // 2, (screen[1] - h) // 2
        self.stage = (left, top, left + w, top + h)
        # Grid points well inside the stage (a point samples near its cell's centre).
        cell_w, cell_h = screen[0] / GRID[0], screen[1] / GRID[1]
        self.inside = [(gy * GRID[0] + gx) * 3 for gy in range(GRID[1]) for gx in range(GRID[0])
                       if left + 2 <= (gx + 0.5) * cell_w < left + w - 2
                       and top + 2 <= (gy + 0.5) * cell_h < top + h - 2]
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([str(RENDER), "--frames", f"1-{self.frame_count}", "--size", f"{screen[0]}x{screen[1]}",
                            "-o", f"{tmp}/frame.png", str(MOVIE)], check=True, capture_output=True)
            self.frames = sampled(sorted(Path(tmp).glob("frame-*.png")))
        assert len(self.frames) == self.frame_count, \
            f"swfrender wrote {len(self.frames)} of {self.frame_count} frames"

    def best_match(self, path):
        """(frame number, mean difference, share of samples off by more
        than 24) of the frame closest to the picture at `path`."""
        grid = sampled([path])[0]
        scores = []
        for index, frame in enumerate(self.frames):
            diffs = [abs(grid[i + c] - frame[i + c]) for i in self.inside for c in range(3)]
            scores.append((sum(diffs) / len(diffs), sum(d > 24 for d in diffs) / len(diffs), index + 1))
        mean, outliers, number = min(scores)
        return number, mean, outliers

    def matches(self, path):
        """True when the picture is one of the frames; prints the closest."""
        number, mean, outliers = self.best_match(path)
        print(f"{Path(path).name}: frame {number}, mean difference {mean:.2f}, "
              f"{outliers:.2%} of samples off by more than 24")
        return mean <= 3.0 and outliers <= 0.02
