#!/usr/bin/env bash
# The installer, the MSI and the zip of the same binaries come out byte for byte the same when built again later from
# copies with other file times, and the zip's entries are sorted and carry the release's time.
# Usage: reproducible-test.sh TOOLS_RELEASE_DIR BIN_DIR
set -euo pipefail
tools=$1 bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1766534400

build() { # build NAME MTIME
    mkdir -p "$work/$1/bin"
    cp "$bin/Glimmet.exe" "$bin/HOOKPROC.DLL" "$bin/Updater.exe" "$bin/THIRD-PARTY-NOTICES.txt" "$work/$1/bin/"
    cp -r "$bin/tessdata" "$work/$1/bin/"
    touch -d "$2" "$work/$1/bin/"* "$work/$1/bin/tessdata/"*
    bash "$tools/build-installer.sh" "$work/$1/bin" "$work/$1/Glimmet-setup.exe" 1.0.0 1.0.0.7
    bash "$tools/build-msi.sh" "$work/$1/bin" "$work/$1/Glimmet.msi" 1.0.0
    (cd "$work/$1/bin" && python3 "$tools/make-zip.py" "$work/$1/Glimmet-portable.zip" Glimmet Updater.exe Glimmet.exe \
        HOOKPROC.DLL THIRD-PARTY-NOTICES.txt tessdata/rus.traineddata=tessdata/rus.traineddata \
        tessdata/eng.traineddata=tessdata/eng.traineddata)
}
build first "2001-02-03 04:05:06"
build second "2030-12-31 23:59:58"

status=0
for f in Glimmet-setup.exe Glimmet.msi Glimmet-portable.zip; do
    cmp "$work/first/$f" "$work/second/$f" || {
        echo "FAIL: $f differs between two builds of the same files"
        status=1
    }
done

python3 - "$work/first/Glimmet-portable.zip" <<'PY' || status=1
import sys, zipfile
entries = zipfile.ZipFile(sys.argv[1]).infolist()
names = [e.filename for e in entries]
problems = []
if names != ["Glimmet/Glimmet.exe", "Glimmet/HOOKPROC.DLL", "Glimmet/THIRD-PARTY-NOTICES.txt", "Glimmet/Updater.exe",
             "Glimmet/portable.ini", "Glimmet/tessdata/eng.traineddata", "Glimmet/tessdata/rus.traineddata"]:
    problems.append(f"entries {names}")
for e in entries:
    if e.date_time != (2025, 12, 24, 0, 0, 0) or e.extra or e.external_attr != 0x20:
        problems.append(f"{e.filename}: time {e.date_time}, extra {e.extra!r}, attributes {e.external_attr:#x}")
for p in problems:
    print("FAIL: zip", p)
sys.exit(1 if problems else 0)
PY
((status == 0)) && echo "the installer, the MSI and the zip are reproducible"
exit $status
