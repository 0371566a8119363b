#!/usr/bin/env bash
# The upload benchmarks: the GUI thread's delays while a request stalls, the client's 4K upload against curl posting
# the same file to the same service in the same run, the spread of 100 small uploads, and the service's upload rate
# from 8 and 16 concurrent clients (on SQLite, and on a PostgreSQL server of its own with the picture folder and with
# the pictures in the database, one and two instances behind nginx), its memory under 24 uploads of 30 MiB and its
# page time with 40 slow clients.
# Prints figures and ratios; fails on nothing. Builds release trees (NATIVE_DIR, WIN32_DIR) and runs the Windows
# program under Wine in a session of its own, the service by its pid.
# Usage: tests/bench/upload-bench.sh [RUNS]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
. tests/wine/common.sh
runs=${1:-15}
native=${NATIVE_DIR:-build/bench-native}
win32=${WIN32_DIR:-build/bench-win32}
jobs=$(nproc)

# common.sh's helpers are written for scripts without -e; the builds are checked one by one.
build() {
    "$@" >/dev/null || { echo "bench: $* failed" >&2; exit 1; }
}
build cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMET_SANITIZE=OFF
build cmake --build "$native" -j "$jobs" --target glimmet-service glimmet_service_load_bench
build cmake -S . -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake"
build cmake --build "$win32" -j "$jobs" --target glimmet_upload_bench gdriver

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo
postgres_state=$top/build/bench-postgres
if bash peers/service/tests/postgres.sh start "$postgres_state"; then
    GLIMMET_BENCH_POSTGRES=$postgres_state/url "$native/bin/glimmet_service_load_bench"
else
    echo "bench: no PostgreSQL server: the service's figures on SQLite only" >&2
    "$native/bin/glimmet_service_load_bench"
fi
bash peers/service/tests/postgres.sh stop "$postgres_state" >/dev/null
echo

work=$(mktemp -d)
service_pid=
wine_state=$top/build/bench-wine/upload
finish() {
    [[ -n $service_pid ]] && stop_pid "$service_pid"
    tests/wine/cleanup.sh "$wine_state" >/dev/null 2>&1 || true
    rm -rf "$work"
    return 0
}
trap finish EXIT

"$native/bin/glimmet-service" --port 0 --data "$work/data" </dev/null >"$work/out" 2>"$work/log" &
service_pid=$!
deadline=$(($(now_ms) + 10000))
until grep -q '^glimmet-service: listening on ' "$work/out" 2>/dev/null; do
    (($(now_ms) < deadline)) && alive "$service_pid" || { echo "bench: the service did not start" >&2; exit 1; }
    sleep 0.01
done
url=$(sed -n 's/^glimmet-service: listening on \([^ ]*\) .*/\1/p' "$work/out")

tests/wine/setup.sh "$wine_state" "$win32/bin/gdriver.exe" >/dev/null 2>&1 || { echo "bench: no Wine session" >&2; exit 1; }
jpeg=$work/shot-4k.jpg
tests/wine/run.sh "$wine_state" 600 "$win32/bin/glimmet_upload_bench.exe" "$url" "Z:${jpeg//\//\\}" "$runs" |
    tee "$work/client.txt" | grep -v '^CLIENT_MEDIAN_MS'
client=$(sed -n 's/^CLIENT_MEDIAN_MS //p' "$work/client.txt" | tr -d '\r')

times=()
for ((i = 0; i < runs; i++)); do
    times+=("$(curl -s -o /dev/null -w '%{time_total}' -F UserID=0123456789ABCDEF -F "key=$((i + 1))" \
        -F format=json -F "img=@$jpeg;type=image/jpeg" "$url/upload/")")
done
curl_ms=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { printf "%.3f", a[int(NR / 2) + 1] * 1000 }')
echo "  curl (native, same file, same service): median ${curl_ms} ms"
awk -v c="$client" -v k="$curl_ms" 'BEGIN { printf "  client / curl: %.2fx (goal: at most 1.5x)\n", c / k }'
# The table's line (format in tests/bench/README.md).
awk -v c="$client" -v k="$curl_ms" 'BEGIN {
    printf "BENCH\t4K upload: client builds and sends (Wine)\t%.1f ms\tcurl posting the same file (native)\t%.1f ms\t%.2f\t<= 1.50\n", c, k, c / k
}'
