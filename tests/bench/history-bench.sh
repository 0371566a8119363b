#!/usr/bin/env bash
# The history window with 10,000 records: the shipped program under Wine in a session of its own, against the
# reference service answering every history check at once with nothing gone. Prints figures; fails on nothing.
# Usage: tests/bench/history-bench.sh [RECORDS [window]]   (window: the window's figures only)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
. tests/wine/common.sh
records=${1:-10000}
native=${NATIVE_DIR:-build/bench-native}
win32=${WIN32_DIR:-build/bench-win32}
jobs=$(nproc)

build() {
    "$@" >/dev/null || { echo "bench: $* failed" >&2; exit 1; }
}
build cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMET_SANITIZE=OFF
build cmake --build "$native" -j "$jobs" --target glimmet-service
build cmake -S . -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake"
build cmake --build "$win32" -j "$jobs" --target glimmet_history_window_bench glimmet_history_bench Glimmet Updater gdriver

work=$(mktemp -d)
service_pid=
wine_state=$top/build/bench-wine/history
finish() {
    [[ -n $service_pid ]] && stop_pid "$service_pid"
    tests/wine/cleanup.sh "$wine_state" >/dev/null 2>&1 || true
    rm -rf "$work"
    return 0
}
trap finish EXIT

"$native/bin/glimmet-service" --port 0 --data "$work/data" --fail 'history=raw:{"image":[]}' \
    </dev/null >"$work/out" 2>"$work/log" &
service_pid=$!
deadline=$(($(now_ms) + 10000))
until grep -q '^glimmet-service: listening on ' "$work/out" 2>/dev/null; do
    (($(now_ms) < deadline)) && alive "$service_pid" || { echo "bench: the service did not start" >&2; exit 1; }
    sleep 0.01
done
url=$(sed -n 's/^glimmet-service: listening on \([^ ]*\) .*/\1/p' "$work/out")

tests/wine/setup.sh "$wine_state" "$win32/bin/gdriver.exe" >/dev/null 2>&1 || { echo "bench: no Wine session" >&2; exit 1; }
if [[ ${2:-} != window ]]; then
    echo "== history storage, 10000 records"
    tests/wine/run.sh "$wine_state" 900 "$win32/bin/glimmet_history_bench.exe"
    echo
fi
echo "== history window, $records records"
tests/wine/run.sh "$wine_state" 900 "$win32/bin/glimmet_history_window_bench.exe" "$url" "$records"
