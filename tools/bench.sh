#!/usr/bin/env bash
# Builds the benchmark programs in release trees and runs every one of them: the native ones directly, the Windows
# ones under Wine on displays of the sizes they measure, the upload benchmarks through tests/bench/upload-bench.sh
# and the history window's through tests/bench/history-bench.sh (both need the reference service).
# A program is every glimmet_*_bench target of a tree, so a new one runs without a change here. Each prints its own
# figures and, per figure, one BENCH line (tests/bench/README.md); at the end those lines become one table, also
# written to build/bench/results.txt (aligned), results.md (Markdown) and results.tsv (the lines themselves).
# Prints figures and ratios; nothing here fails on a time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
out=build/bench
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lines=$work/lines.tsv
: >"$lines"

bench_targets() {
    ninja -C "$1" -t targets all | sed -n 's/^\(glimmet_[a-z0-9_]*_bench\):.*/\1/p' | sort -u
}

# Runs one program, shows its output without the BENCH lines and keeps those, labelled, for the table.
run() {
    local label=$1
    shift
    set +e
    "$@" 2>&1 | tr -d '\r' | tee "$work/output" | grep -v $'^BENCH\t'
    local rc=${PIPESTATUS[0]}
    set -e
    sed -n "s/^BENCH\t/${label}\t/p" "$work/output" >>"$lines"
    ((rc == 0)) || echo "bench: $label ended with exit code $rc"
}

cmake -S . -B build/bench-native -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMET_SANITIZE=OFF >/dev/null
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
    >/dev/null
mapfile -t native_benches < <(bench_targets build/bench-native)
mapfile -t windows_benches < <(bench_targets build/win32)
cmake --build build/bench-native -j "$jobs" --target "${native_benches[@]}" >/dev/null
cmake --build build/win32 -j "$jobs" --target "${windows_benches[@]}" Glimmet gdriver >/dev/null

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)
memory=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
wine_version=$(wine --version 2>/dev/null || echo "no wine")
machine="$(nproc) cores, $cpu, $memory memory, $wine_version, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "== machine: $machine"

# The service's load bench runs with the other upload benchmarks.
for name in "${native_benches[@]}"; do
    [[ $name == glimmet_service_load_bench ]] && continue
    echo
    run "${name#glimmet_}" "build/bench-native/bin/$name"
done

# The capture bench on two desktops; every other Windows bench (but the upload one, below) on the first.
for screen in 1920x1080x24 7680x2160x24; do
    state="build/bench-wine/${screen}"
    GLIMMET_XVFB_SCREEN=$screen tests/wine/setup.sh "$state" build/win32/bin/gdriver.exe >/dev/null 2>&1
    echo
    run "capture_bench ${screen%x24}" tests/wine/run.sh "$state" 600 build/win32/bin/glimmet_capture_bench.exe
    # The keyboard while the whole of the large desktop is stored.
    [[ $screen == 7680x2160x24 ]] &&
        run hook_stall_bench tests/wine/run.sh "$state" 600 build/win32/bin/glimmet_hook_stall_bench.exe
    if [[ $screen == 1920x1080x24 ]]; then
        for name in "${windows_benches[@]}"; do
            [[ $name == glimmet_capture_bench || $name == glimmet_upload_bench ]] && continue
            [[ $name == glimmet_hook_stall_bench ]] && continue # on the large desktop, above
            [[ $name == glimmet_history_window_bench ]] && continue # needs a service: history-bench.sh, below
            if [[ $name == glimmet_text_bench ]]; then # with the native command's times: text-bench.sh
                echo
                run text-bench.sh env WIN32_DIR=build/win32 tests/bench/text-bench.sh "$state"
                continue
            fi
            echo
            run "${name#glimmet_}" tests/wine/run.sh "$state" 600 "build/win32/bin/$name.exe"
        done
    fi
    tests/wine/cleanup.sh "$state" >/dev/null 2>&1
done

echo
run upload-bench.sh env WIN32_DIR=build/win32 NATIVE_DIR=build/bench-native tests/bench/upload-bench.sh
echo
run history-bench.sh env WIN32_DIR=build/win32 NATIVE_DIR=build/bench-native tests/bench/history-bench.sh 10000 window

# The table: one row per BENCH line, columns aligned; the Markdown copy is what docs/performance.md keeps.
header=$'bench\tfigure\tvalue\tbaseline\tbaseline value\tratio\tgoal'
{
    echo "$header"
    cat "$lines"
} >"$out/results.tsv"
{
    echo "machine: $machine"
    echo
    awk -F'\t' '
        { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } fields[NR] = NF }
        END {
            for (r = 1; r <= NR; r++) {
                line = ""
                for (i = 1; i <= fields[r]; i++) {
                    # numbers read best right-aligned: the value, baseline value and ratio columns
                    if (i == 3 || i == 5 || i == 6) line = line sprintf("%" width[i] "s", cell[r, i])
                    else line = line sprintf("%-" width[i] "s", cell[r, i])
                    if (i < fields[r]) line = line "  "
                }
                sub(/ +$/, "", line)
                print line
            }
        }' "$out/results.tsv"
} >"$out/results.txt"
{
    echo "Machine: $machine"
    echo
    awk -F'\t' '
        { row = "|"; for (i = 1; i <= NF; i++) row = row " " $i " |"; print row }
        NR == 1 { print "|---|---|--:|---|--:|--:|---|" }' "$out/results.tsv"
} >"$out/results.md"

echo
echo "== all figures ($out/results.txt, $out/results.md)"
cat "$out/results.txt"
