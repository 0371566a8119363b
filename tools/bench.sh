#!/usr/bin/env bash
# Builds the benchmark programs in release trees and runs them: the native ones directly, the Windows ones under
# Wine on displays of the sizes they measure. Prints figures and ratios; nothing here fails on a time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

cmake -S . -B build/bench-native -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMET_SANITIZE=OFF >/dev/null
cmake --build build/bench-native -j "$jobs" --target glimmet_storing_bench glimmet_hotkey_bench >/dev/null
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
    >/dev/null
cmake --build build/win32 -j "$jobs" --target glimmet_capture_bench glimmet_hotkey_hook_bench Glimmet gdriver >/dev/null

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo
build/bench-native/bin/glimmet_storing_bench
echo
build/bench-native/bin/glimmet_hotkey_bench
for screen in 1920x1080x24 7680x2160x24; do
    state="build/bench-wine/${screen}"
    echo
    GLIMMET_XVFB_SCREEN=$screen tests/wine/setup.sh "$state" build/win32/bin/gdriver.exe >/dev/null 2>&1
    tests/wine/run.sh "$state" 600 build/win32/bin/glimmet_capture_bench.exe || echo "bench: capture bench failed"
    if [[ $screen == 1920x1080x24 ]]; then
        echo
        tests/wine/run.sh "$state" 600 build/win32/bin/glimmet_hotkey_hook_bench.exe || echo "bench: hook bench failed"
    fi
    tests/wine/cleanup.sh "$state" >/dev/null 2>&1
done

echo
WIN32_DIR=build/win32 tests/bench/upload-bench.sh

echo
WIN32_DIR=build/win32 tests/bench/history-bench.sh
