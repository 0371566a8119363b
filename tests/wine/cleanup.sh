#!/usr/bin/env bash
# Ends the Wine session that setup.sh started: the prefix's processes through `wineserver -k`, then the Xvfb by its
# recorded pid. The prefix stays on disk for a look after a failed run; the next setup replaces it.
# Usage: cleanup.sh STATE_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"

[[ $# -eq 1 ]] || {
    echo "usage: $0 STATE_DIR" >&2
    exit 2
}
init_state "$1"
started=$(now_ms)
end_session
left=$(prefix_pids)
if [[ -n $left ]]; then
    say "still running in $prefix: $(echo $left)"
    exit 1
fi
echo "wine.cleanup: session ended in $(($(now_ms) - started)) ms"
