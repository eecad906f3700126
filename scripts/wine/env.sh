# Sourced by the Wine scripts: the environment every Wine run here uses.
# See the notes in make-prefix.sh for why each setting is there.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
LUMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export LUMORA_ROOT
# Prefixes live under the build tree unless told otherwise.
: "${LUMORA_WINE_DIR:=$LUMORA_ROOT/build/wine}"
export LUMORA_WINE_DIR
