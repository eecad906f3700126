#!/usr/bin/env bash
# Runs one Windows program under Wine in a fresh copy of the template
# prefix, on a private Xvfb display, and passes its exit code on. CMake
# uses it as the launcher of every Windows test program.
# Usage: run.sh PROGRAM.exe [ARGS...]
# Environment: LUMORA_WINE_KEEP=1 keeps the prefix copy (its path is printed).
set -uo pipefail
source "$(dirname "$0")/env.sh"
template=$("$(dirname "$0")/make-prefix.sh") || exit 125
runs="$LUMORA_WINE_DIR/runs"
mkdir -p "$runs"
prefix=$(mktemp -d "$runs/run.XXXXXX")
cp -a "$template/." "$prefix/"
export WINEPREFIX="$prefix"

# A display of our own. Xvfb picks a free number itself (-displayfd), so
# runs started together never share one, and says it when it is ready.
display=""
xvfb_pid=""
if [ -z "${LUMORA_WINE_USE_DISPLAY:-}" ]; then
  numfile="$prefix/xvfb.display"
  : >"$numfile"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    n=$(tr -dc '0-9' <"$numfile")
    if [ -n "$n" ]; then display=":$n"; break; fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$display" ] || { echo "run.sh: no Xvfb display could be started" >&2; exit 125; }
  export DISPLAY="$display"
fi

out="$prefix/stdout.txt"
err="$prefix/stderr.txt"
# Never pipe wine's output: its helpers inherit the pipe and keep it open.
# Run from a neutral folder, so that no program beside the tests shadows
# Wine's own tools.
(cd "$prefix" && wine "$@" >"$out" 2>"$err")
code=$?
WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1
cat "$out"
grep -v -e 'wine32 is missing' -e 'multiarch needs' -e 'dpkg --add-architecture' -e 'apt-get install wine32' -e '^$' "$err" >&2
[ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
if [ -n "${LUMORA_WINE_KEEP:-}" ]; then
  echo "run.sh: prefix kept at $prefix" >&2
else
  rm -rf "$prefix"
fi
exit "$code"
