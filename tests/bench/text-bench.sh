#!/usr/bin/env bash
# The text from the screen: runs glimmet_text_bench under Wine (the error rates, and the time to read a 1000x300
# region as the program does), then times Debian's native `tesseract` command with the same models on the same
# region, as the bench wrote it, and prints the Wine time against it.
# Usage: text-bench.sh STATE_DIR   (a Wine session from tests/wine/setup.sh; WIN32_DIR is the Windows build tree)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
state=$1
win32=${WIN32_DIR:-build/win32}
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
models=/usr/share/tesseract-ocr/5/tessdata

output=$("$top/tests/wine/run.sh" "$state" 900 "$win32/bin/glimmet_text_bench.exe" "Z:${pictures//\//\\}" | tr -d '\r')
echo "$output"
wine_ms=$(sed -n 's/^WINE_REGION_MS //p' <<<"$output")

# The median of five runs of the command, in milliseconds; on one thread, as the program reads (Debian's build would
# otherwise spread the work over OpenMP threads).
native_ms() {
    local times=()
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        OMP_THREAD_LIMIT=1 tesseract "$1" - --tessdata-dir "$models" -l rus+eng --oem 1 --psm "$2" --dpi 300 >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | awk '{ printf "%.1f", $1 / 1000 }'
}
prepared_ms=$(native_ms "$pictures/region-1000x300-prepared.pgm" 6)
raw_ms=$(native_ms "$pictures/region-1000x300.pgm" 3)
echo "native tesseract on the prepared region: $prepared_ms ms; on the region as captured: $raw_ms ms"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'BENCH\t%s\t%s ms\t%s\t%s ms\t%s\t%s\n' "reading a 1000x300 region of 9 pt text (Wine)" "$wine_ms" \
    "native tesseract, same prepared picture and models" "$prepared_ms" "$(ratio "$wine_ms" "$prepared_ms")" "<= 1.50"
printf 'BENCH\t%s\t%s ms\t%s\t%s ms\t%s\t%s\n' "reading a 1000x300 region of 9 pt text (Wine)" "$wine_ms" \
    "native tesseract on the region as captured" "$raw_ms" "$(ratio "$wine_ms" "$raw_ms")" "-"
