"""Helpers of the saver's end-to-end scenarios (tests/e2e/test_saver_*.py).

Movies: swf() writes a small valid SWF (uncompressed): a stage of the given
size and frame rate, a background colour, N frames, and optionally stop()
on the last frame. The saver shows each movie's background colour over
its stage, so a movie is told apart on a screenshot by its colour.

Saver runs: install() puts vesk30.scr, the settings file and the movies in
the prefix; the saver's debug log (LUMORA_SAVER_LOG) is switched on for
every run and read back with log().
"""

import struct
import time
from pathlib import Path

SAVER = r"C:\saver\vesk30.scr"
INI = r"C:\windows\vesk30.ini"
LOG = r"C:\saver\saver.log"
MOVIES = "C:\\movies\\"


def _tag(code, data=b""):
    if len(data) < 63:
        return struct.pack("<H", (code << 6) | len(data)) + data
    return struct.pack("<HI", (code << 6) | 63, len(data)) + data


def _rect(width_twips, height_twips, nbits=16):
    bits = format(nbits, "05b")
    for v in (0, width_twips, 0, height_twips):
        bits += format(v & ((1 << nbits) - 1), f"0{nbits}b")
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def swf(frames, background, stop_last=False, width=550, height=400, fps=12):
    """An SWF of `frames` frames on a `background` (r, g, b) stage."""
    tags = _tag(9, bytes(background))  # SetBackgroundColor
    for f in range(frames):
        if stop_last and f == frames - 1:
            tags += _tag(12, b"\x07\x00")  # DoAction: stop
        tags += _tag(1)  # ShowFrame
    tags += _tag(0)
    body = _rect(width * 20, height * 20) + struct.pack("<HH", int(fps * 256), frames) + tags
    return b"FWS" + bytes([10]) + struct.pack("<I", 8 + len(body)) + body


def settings(**keys):
    """The settings file's bytes: [config] with the given keys in order."""
    lines = ["[config]"] + [f"{k}={v}" for k, v in keys.items()]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def install(session, bin_dir, ini=None, movies=None):
    session.put_file(SAVER, source=Path(bin_dir) / "vesk30.scr")
    ini_path = session.host_path(INI)
    if ini is None:
        if ini_path.exists():
            ini_path.unlink()
    else:
        session.put_file(INI, data=ini)
    for name, data in (movies or {}).items():
        session.put_file(MOVIES + name, data=data)
    log_path = session.host_path(LOG)
    if log_path.exists():
        log_path.unlink()
    session.env["LUMORA_SAVER_LOG"] = LOG


def log(session):
    data = session.read_file(LOG)
    return data.decode("utf-8", "replace").splitlines() if data else []


def wait_for(predicate, timeout, step=0.1):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


def close_enough(pixel, rgb, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, rgb))
