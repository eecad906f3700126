#!/usr/bin/env bash
# Builds the SWF fuzz target with clang (libFuzzer, ASan, UBSan) in
# build/fuzz and runs it for SECONDS (default 60) at low priority.
#
# Seeds are made at run time from the reference corpus: every .swf as it
# is, plus an uncompressed copy of each compressed one so that mutations
# reach the tag parsers rather than the inflater alone; the malformed
# fixtures are added too. New inputs the fuzzer finds are kept in
# build/fuzz/corpus for the next run; crashes land in build/fuzz/artifacts
# and each one should become a fixture under tests/engine/fixtures/: a
# movie the reader must refuse goes to malformed/ (make_malformed.py), one
# that broke playing or drawing to found/ (make_found.py), rebuilt there
# as the smallest movie that shows the fault.
#
# Usage: fuzz/run.sh [SECONDS] [extra libFuzzer flags...]
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
corpus_dir=${LUMORA_CORPUS_DIR:-$root/../shared/corpus}

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMORA_FUZZ=ON -DBUILD_TESTING=OFF -DLUMORA_BENCH=OFF >/dev/null
nice cmake --build "$build" -j2 --target swf_fuzzer

seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus" "$build/artifacts"
python3 - "$corpus_dir" "$root/tests/engine/fixtures" "$seeds" <<'PY'
import hashlib, os, sys, zlib
corpus, fixtures, out = sys.argv[1:4]
def add(data):
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
count = 0
for top in (corpus, fixtures):
    for dirpath, _, files in os.walk(top):
        for fn in files:
            if not fn.endswith(".swf"):
                continue
            data = open(os.path.join(dirpath, fn), "rb").read()
            add(data)
            count += 1
            if data[:3] == b"CWS":
                try:
                    add(b"FWS" + data[3:8] + zlib.decompressobj().decompress(data[8:]))
                except zlib.error:
                    pass
print(f"fuzz: {count} seed movies from {corpus} and the fixtures")
PY

cd "$build"
exec nice -n 10 ./bin/swf_fuzzer corpus "$seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$@"
