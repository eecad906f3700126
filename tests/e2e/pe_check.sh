#!/usr/bin/env bash
# Checks a Windows program: a GUI executable for the expected machine that
# imports only DLLs every Windows has.
# Usage: pe_check.sh PROGRAM (i686|x86_64) OBJDUMP
set -euo pipefail
program=$1 arch=$2 objdump=$3
kind=$(file -b "$program")
case $arch in
  i686)   want='PE32 executable (GUI) Intel 80386' ;;
  x86_64) want='PE32+ executable (GUI) x86-64' ;;
  *) echo "unknown architecture $arch"; exit 2 ;;
esac
if [[ $kind != "$want"* ]]; then
  echo "$program: '$kind', expected '$want'"
  exit 1
fi
allowed='^(kernel32|user32|gdi32|advapi32|shell32|comdlg32|comctl32|ole32|oleaut32|msimg32|windowscodecs|winmm|msacm32|msvcrt|ws2_32|uxtheme|version|shlwapi|imm32)\.dll$'
bad=0
while read -r dll; do
  if ! grep -qiE "$allowed" <<<"$dll"; then
    echo "$program imports $dll, which is not a system DLL"
    bad=1
  fi
done < <("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ $bad = 0 ] && echo "$program: $kind; imports: $("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
exit $bad
