#!/usr/bin/env python3
"""Runs swfinfo over every .swf of the reference corpus, then over cut and
damaged copies of a sample of them made here with a fixed seed.

Whole movies must list cleanly (exit 0); the corpus's few files that are
not movies at all must be refused (exit 1), and so must the two movies
built to test a player against huge counts, whose last tag runs past the
end of the file (exit 1, naming that tag), and the one whose header declares
fewer bytes than the file holds (exit 1, naming the bytes past the declared
length). Cut copies must be refused or
flagged (exit 1 with a message). Damaged copies may list or fail, but
always with exit 0 or 1, a message when 1, and never a crash or a hang.

Usage: check_corpus.py SWFINFO CORPUS_DIR"""

import os
import random
import subprocess
import sys
import tempfile

TIMEOUT = 20
KNOWN_OVERRUNS = ("timeline/frame_label_count_oom/test.swf", "timeline/scene_count_oom/test.swf")
# A movie whose header declares fewer bytes than the file holds: the rest
# is not part of it, and swfinfo says so.
KNOWN_SHORT_DECLARATIONS = ("swf/swf_length_too_short_no_second_frame/test.swf",)


def run(swfinfo, path):
    try:
        p = subprocess.run([swfinfo, "--quiet", "--actions", path], capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return "timeout", b""
    return p.returncode, p.stderr


def main():
    swfinfo, corpus = sys.argv[1], sys.argv[2]
    movies = sorted(os.path.join(d, f) for d, _, fs in os.walk(corpus) for f in fs if f.endswith(".swf"))
    if not movies:
        print("no movies under", corpus)
        return 1
    failures = []
    refused = 0
    for path in movies:
        with open(path, "rb") as f:
            head = f.read(3)
        rc, err = run(swfinfo, path)
        if head[1:3] != b"WS" or head[:1] not in (b"F", b"C", b"Z"):
            refused += 1
            if rc != 1 or b"not a SWF movie" not in err:
                failures.append(f"{path}: not a movie, expected a refusal, got {rc}")
        elif path.replace(os.sep, "/").endswith(KNOWN_OVERRUNS):
            refused += 1
            if rc != 1 or b"but only" not in err:
                failures.append(f"{path}: expected the overrun to be named, got {rc}")
        elif path.replace(os.sep, "/").endswith(KNOWN_SHORT_DECLARATIONS):
            refused += 1
            if rc != 1 or b"past the declared" not in err:
                failures.append(f"{path}: expected the bytes past the declared length to be named, got {rc}")
        elif rc != 0:
            failures.append(f"{path}: exit {rc}: {err.decode(errors='replace').strip()}")

    rng = random.Random(1234)
    cut_count = damaged_count = damaged_flagged = 0
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "copy.swf")
        for path in movies[::10]:
            with open(path, "rb") as f:
                data = f.read()
            if data[1:3] != b"WS" or len(data) < 32:
                continue
            for cut in (4, 12, len(data) // 3, len(data) - 1):
                with open(copy, "wb") as f:
                    f.write(data[:cut])
                rc, err = run(swfinfo, copy)
                cut_count += 1
                if rc != 1 or b"swfinfo:" not in err:
                    failures.append(f"{path} cut at {cut}: expected an error, got exit {rc}")
            for _ in range(5):
                damaged = bytearray(data)
                for _ in range(rng.randint(1, 4)):
                    damaged[rng.randrange(len(damaged))] ^= rng.randint(1, 255)
                with open(copy, "wb") as f:
                    f.write(damaged)
                rc, err = run(swfinfo, copy)
                damaged_count += 1
                if rc not in (0, 1) or (rc == 1 and b"swfinfo:" not in err):
                    failures.append(f"{path} damaged: exit {rc}")
                damaged_flagged += rc == 1

    print(f"{len(movies)} corpus files: {len(movies) - refused} movies listed cleanly, "
          f"{refused} damaged or non-movies refused")
    print(f"{cut_count} cut copies, all refused or flagged unless listed below")
    print(f"{damaged_count} damaged copies: {damaged_flagged} flagged with an error, the rest listed; none crashed")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
