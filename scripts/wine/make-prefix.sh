#!/usr/bin/env bash
# Makes the template Wine prefix once (about 11 s); every run copies it
# (under 2 s) so that scenarios never see each other's files or registry.
#   - Managed=N: without it destroying a top-level window takes 2 s and
#     keys go to whatever window is under the pointer.
#   - Font replacements: the product's font 宋体 / SimSun maps to
#     WenQuanYi Micro Hei, else Chinese text shows as empty boxes.
# Usage: make-prefix.sh  (prints the template's path)
set -euo pipefail
source "$(dirname "$0")/env.sh"
template="$LUMORA_WINE_DIR/template"
mkdir -p "$LUMORA_WINE_DIR"
exec 9>"$LUMORA_WINE_DIR/.template.lock"
flock 9
if [ ! -f "$template/.ready" ]; then
  rm -rf "$template"
  mkdir -p "$template"
  log="$LUMORA_WINE_DIR/template.log"
  WINEPREFIX="$template" wineboot -i >"$log" 2>&1
  reg="$LUMORA_WINE_DIR/template.reg"
  # regedit takes UTF-16 with a byte-order mark for the Chinese names.
  printf '%s\r\n' \
    'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"宋体"="WenQuanYi Micro Hei"' '"SimSun"="WenQuanYi Micro Hei"' '' \
    | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
  (cd "$LUMORA_WINE_DIR" && WINEPREFIX="$template" wine regedit /S "$reg" >>"$log" 2>&1)
  WINEPREFIX="$template" wineserver -w
  touch "$template/.ready"
fi
echo "$template"
