#!/usr/bin/env bash
# Sets up the machine, builds the Windows programs and the demo movie, and
# runs the saver full screen on the demo movie under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${LUMORA_JOBS:-$(nproc)}
cmake --preset linux >/dev/null && cmake --build --preset linux -j "$jobs"
cmake --preset win64 >/dev/null && cmake --build --preset win64 -j "$jobs"
python3 scripts/demo.py
