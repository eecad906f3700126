#!/usr/bin/env bash
# Sets up the machine, builds every preset and runs all the tests:
#   linux       native build: unit, behaviour, engine and corpus tests
#   linux-asan  the same tests under address and undefined-behaviour sanitizers
#   win32       the 32-bit Windows programs, built and link-checked only
#   win64       the 64-bit Windows programs; their tests run under Wine + Xvfb
#   fuzz        a short run of the fuzz target (clang, libFuzzer)
# Ends with one line "N passed, N failed" over every ctest run.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh || { echo "setup failed"; exit 1; }

jobs=${LUMORA_JOBS:-$(nproc)}
total_pass=0
total_fail=0
failed_steps=()
logdir="$root/build/test-logs"
mkdir -p "$logdir"

step() {  # step NAME COMMAND...
  local name=$1; shift
  echo "== $name"
  local start=$SECONDS
  if "$@"; then
    echo "== $name: ok ($((SECONDS - start)) s)"
  else
    echo "== $name: FAILED ($((SECONDS - start)) s)"
    failed_steps+=("$name")
    return 1
  fi
}

run_ctest() {  # run_ctest PRESET
  local preset=$1 log="$logdir/ctest-$1.log"
  ctest --preset "$preset" -j "$jobs" --timeout 600 >"$log" 2>&1
  local code=$?
  tail -n 40 "$log"
  local line pass total
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    local fail
    fail=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    pass=$((total - fail))
    total_pass=$((total_pass + pass))
    total_fail=$((total_fail + fail))
  elif [ $code -ne 0 ]; then
    total_fail=$((total_fail + 1))
  fi
  return $code
}

build() {  # build PRESET
  cmake --preset "$1" >"$logdir/configure-$1.log" 2>&1 || { tail -n 40 "$logdir/configure-$1.log"; return 1; }
  cmake --build --preset "$1" -j "$jobs" >"$logdir/build-$1.log" 2>&1 || { grep -E 'error|Error' "$logdir/build-$1.log" | head -n 40; tail -n 20 "$logdir/build-$1.log"; return 1; }
}

step "linux: build" build linux && step "linux: tests" run_ctest linux
step "linux-asan: build" build linux-asan && step "linux-asan: tests" run_ctest linux-asan
step "win32: build" build win32 && step "win32: tests (no run, PE checks only)" run_ctest win32
step "win64: build" build win64 && step "win64: tests under Wine" run_ctest win64
if [ -x fuzz/run.sh ]; then
  step "fuzz: ${LUMORA_FUZZ_SECONDS:-60} s" bash fuzz/run.sh "${LUMORA_FUZZ_SECONDS:-60}"
fi

echo
if [ ${#failed_steps[@]} -ne 0 ]; then
  echo "failed steps: ${failed_steps[*]}"
  total_fail=$((total_fail > 0 ? total_fail : 1))
fi
echo "$total_pass passed, $total_fail failed"
[ ${#failed_steps[@]} -eq 0 ]
