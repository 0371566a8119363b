#!/usr/bin/env bash
# Pictures of every window of the program at 100 % and 150 %, taken by the e2e test Screenshots.* in Wine sessions
# of their own (the prefix's LogPixels 96 and 144) against the reference service, written as PNG into
# docs/images/100 and docs/images/150. The README shows four of the 100 % ones; run this again after a change of
# the look instead of editing a picture.
# Usage: tools/screenshots.sh BUILD_WIN32 GLIMMET_SERVICE    (make screenshots does this after building)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
service=$(realpath "$2")
wine_dir="$top/tests/wine"
command -v convert >/dev/null || { echo "screenshots: ImageMagick's convert is needed" >&2; exit 1; }

for scale in 100:96:1280x800x24 150:144:1920x1200x24; do
    IFS=: read -r percent dpi screen <<<"$scale"
    state="$build/wine-shots$percent"
    raw="$state/pictures"
    out="$top/docs/images/$percent"
    GLIMMET_LOGPIXELS=$dpi GLIMMET_XVFB_SCREEN=$screen bash "$wine_dir/setup.sh" "$state" "$build/bin/gdriver.exe"
    status=0
    {
        bash "$wine_dir/service.sh" start "$state" "$service"
        rm -rf "$raw" && mkdir -p "$raw"
        GLIMMET_SERVICE_URL_FILE="$state/service/url" GLIMMET_SCREENSHOT_DIR="Z:${raw//\//\\}" \
            bash "$wine_dir/run.sh" "$state" 180 "$build/bin/glimmet_e2e_tests.exe" \
            --gtest_filter=Screenshots.EveryWindowOfTheProgram
    } || status=$?
    bash "$wine_dir/service.sh" stop "$state" || true
    bash "$wine_dir/cleanup.sh" "$state" || true
    ((status == 0)) || { echo "screenshots: the run at $percent % failed" >&2; exit "$status"; }
    mkdir -p "$out"
    for picture in "$raw"/*.bmp; do
        name=$(basename "$picture" .bmp)
        # -strip: no time stamps, so that an unchanged look gives unchanged files.
        convert "$picture" -strip "$out/$name.png"
    done
    echo "screenshots: $(ls "$out" | wc -l) pictures in docs/images/$percent"
done
