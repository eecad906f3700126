"""End-to-end harness: real Windows programs under Wine on a private Xvfb.

One WineSession is one scenario: its own X display, its own copy of the
template prefix (scripts/wine/make-prefix.sh), programs started with their
output in files (never a pipe: Wine's helpers would keep it open), windows
found with xdotool, input injected with xdotool, screenshots taken with
ImageMagick's import, files read back from the prefix's drive C.

    with WineSession(out_dir) as s:
        p = s.start(bin / "vesk30.scr", "/s")
        s.wait_window(p)
        s.mouse_move(500, 400)
        shot = s.screenshot("run.png")
        assert shot.pixel(10, 10) == (0, 0, 0)
        assert s.wait_exit(p, 10) == 0
"""

import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE_SCRIPTS = ROOT / "scripts" / "wine"
SKIP = 77  # ctest's skip code for a scenario whose program is not built

_NOISE = ("wine32 is missing", "multiarch needs", "dpkg --add-architecture", "apt-get install wine32")


def wine_environment():
    env = dict(os.environ)
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml=,winemenubuilder.exe=d"
    env.setdefault("LUMORA_WINE_DIR", str(ROOT / "build" / "wine"))
    return env


class Screenshot:
    """An RGB picture read through ImageMagick, for sampling pixels."""

    def __init__(self, path):
        self.path = Path(path)
        size = subprocess.run(["identify", "-format", "%w %h", str(self.path)], check=True,
                              capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.rgb = subprocess.run(["convert", str(self.path), "-depth", "8", "rgb:-"], check=True,
                                  capture_output=True).stdout

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def count(self, rect, predicate):
        """How many pixels of (left, top, right, bottom) satisfy predicate."""
        left, top, right, bottom = rect
        return sum(1 for y in range(top, bottom) for x in range(left, right) if predicate(self.pixel(x, y)))

    def differs_from(self, other, threshold=0):
        """How many bytes differ by more than threshold."""
        return sum(1 for a, b in zip(self.rgb, other.rgb) if abs(a - b) > threshold)


class WineSession:
    def __init__(self, out_dir, screen="1024x768x24"):
        self.out_dir = Path(out_dir)
        self.out_dir.mkdir(parents=True, exist_ok=True)
        self.screen = screen
        self.env = wine_environment()
        self.xvfb = None
        self.prefix = None
        self.processes = []

    # -- set-up and tear-down -------------------------------------------
    def __enter__(self):
        self._start_display()
        template = subprocess.run([str(WINE_SCRIPTS / "make-prefix.sh")], env=self.env, check=True,
                                  capture_output=True, text=True).stdout.strip()
        runs = Path(self.env["LUMORA_WINE_DIR"]) / "runs"
        runs.mkdir(parents=True, exist_ok=True)
        self.prefix = Path(tempfile.mkdtemp(prefix="e2e.", dir=runs))
        subprocess.run(["cp", "-a", template + "/.", str(self.prefix)], check=True)
        self.env["WINEPREFIX"] = str(self.prefix)
        return self

    def __exit__(self, *exc):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
        subprocess.run(["wineserver", "-k"], env=self.env, cwd=self.prefix, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, cwd=self.prefix, capture_output=True)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        if self.prefix and not os.environ.get("LUMORA_WINE_KEEP"):
            shutil.rmtree(self.prefix, ignore_errors=True)
        return False

    def _start_display(self):
        # Xvfb picks a free display number itself (-displayfd) and writes it
        # when it is ready, so scenarios started together never share one.
        read_end, write_end = os.pipe()
        proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                                 "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            proc.kill()
            proc.wait()
            raise RuntimeError("no Xvfb display could be started")
        self.xvfb = proc
        self.env["DISPLAY"] = ":" + number.strip().decode()

    # -- files in the prefix ---------------------------------------------
    def host_path(self, windows_path):
        """The Linux path of a C: path inside the prefix, matched without regard to case."""
        parts = windows_path.replace("/", "\\").split("\\")
        assert parts[0].upper() == "C:", windows_path
        here = self.prefix / "drive_c"
        for part in parts[1:]:
            if not part:
                continue
            match = None
            if here.is_dir():
                for entry in here.iterdir():
                    if entry.name.lower() == part.lower():
                        match = entry
                        break
            here = match if match is not None else here / part
        return here

    def put_file(self, windows_path, source=None, data=None):
        target = self.host_path(windows_path)
        target.parent.mkdir(parents=True, exist_ok=True)
        if source is not None:
            shutil.copy2(source, target)
        else:
            target.write_bytes(data)
        return target

    def read_file(self, windows_path):
        path = self.host_path(windows_path)
        return path.read_bytes() if path.exists() else None

    # -- Wine's own tools --------------------------------------------------
    def wine_tool(self, *args):
        """Runs a Wine tool (reg, regedit...) from a neutral folder; returns its output."""
        out = self.prefix / "tool.out"
        with open(out, "wb") as f:
            subprocess.run(["wine", *args], env=self.env, cwd=self.prefix, stdout=f, stderr=subprocess.DEVNULL)
        return out.read_bytes().decode("utf-8", "replace")

    def reg_add(self, key, name, value, kind="REG_DWORD"):
        self.wine_tool("reg", "add", key, "/v", name, "/t", kind, "/d", str(value), "/f")

    def reg_query(self, key, name):
        return self.wine_tool("reg", "query", key, "/v", name)

    # -- programs ------------------------------------------------------------
    def start(self, program, *args, cwd=None):
        """Starts a program (a host path, or a C: path inside the prefix)."""
        tag = f"{len(self.processes)}-{Path(str(program).replace(chr(92), '/')).name}"
        stdout = open(self.out_dir / f"{tag}.stdout", "wb")
        stderr = open(self.out_dir / f"{tag}.stderr", "wb")
        proc = subprocess.Popen(["wine", str(program), *args], env=self.env, cwd=cwd or self.prefix,
                                stdout=stdout, stderr=stderr, stdin=subprocess.DEVNULL)
        self.processes.append(proc)
        return proc

    def wait_exit(self, proc, timeout):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    # -- windows and input -----------------------------------------------------
    def xdotool(self, *args, timeout=30):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                           timeout=timeout)
        return r.stdout.strip()

    def wait_window(self, proc=None, name=None, timeout=20):
        """Waits until a visible window of the process (or of that title) exists; returns its X id."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            args = ["search", "--onlyvisible"]
            args += ["--name", f"^{name}$"] if name else ["--pid", proc.pid]
            ids = self.xdotool(*args).split()
            if ids:
                return ids[-1]
            if proc is not None and proc.poll() is not None:
                raise RuntimeError(f"program ended with {proc.returncode} before showing a window")
            time.sleep(0.2)
        raise TimeoutError("no window appeared")

    def window_geometry(self, window_id):
        """(x, y, width, height) of an X window."""
        out = self.xdotool("getwindowgeometry", "--shell", window_id)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def mouse_move(self, x, y):
        self.xdotool("mousemove", x, y)

    def warp_pointer(self, x, y):
        """Moves the pointer straight to (x, y) with XWarpPointer. Wine then
        sees one move to exactly there; motion faked through XTest (what
        xdotool's mousemove sends) sometimes reaches a Wine program as a
        larger move, so checks of small moves warp."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise RuntimeError("cannot open the X display to warp the pointer")
        try:
            x11.XWarpPointer(display, 0, x11.XDefaultRootWindow(display), 0, 0, 0, 0, x, y)
            x11.XSync(display, 0)
        finally:
            x11.XCloseDisplay(display)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y)
        self.xdotool("click", button)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def type_text(self, text):
        self.xdotool("type", text)

    def screenshot(self, name):
        path = self.out_dir / name
        subprocess.run(["import", "-display", self.env["DISPLAY"], "-window", "root", str(path)], check=True)
        return Screenshot(path)


def scenario_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, type=Path, help="folder of the built Windows programs")
    parser.add_argument("--out", required=True, type=Path, help="folder for screenshots and logs")
    return parser.parse_args()


def require_program(bin_dir, name):
    path = Path(bin_dir) / name
    if not path.exists():
        print(f"{name} is not built: scenario skipped")
        sys.exit(SKIP)
    return path
