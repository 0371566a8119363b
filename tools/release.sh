#!/usr/bin/env bash
# `make release`: builds the shipped binaries in a fresh tree and makes, in dist/release/,
#   Glimmet-<version>-setup.exe     the installer (installer/Glimmet.nsi)
#   Glimmet-<version>.msi           the MSI for deployment tools (installer/Glimmet.wxs)
#   Glimmet-<version>-portable.zip  the folder of `make dist`, as a zip
#   policies/                       the Group Policy templates (installer/policies: Glimmet.admx, en-US, ru-RU)
#   SHA256SUMS                      the checksums of all these
#   SHA256SUMS.p7s                  when signed: its detached signature with the same certificate
# Two runs from the same commit give the same bytes: SOURCE_DATE_EPOCH is the commit's time (unless set), the PE
# headers carry no link time, the binaries are stripped and the build folder's path is mapped away, and the installer and the zip take their time
# stamps from SOURCE_DATE_EPOCH, and the MSI is built at that time.
# Signing: with GLIMMET_SIGN_PFX, GLIMMET_SIGN_PASS and GLIMMET_SIGN_TS set (GLIMMET_SIGN_CA optional,
# GLIMMET_SIGN_UNSTAMPED=1 for a test build without a time stamp; see tools/release/sign.sh) the three binaries, the
# uninstaller, the installer, the MSI's custom action and the MSI are signed and verified, and SHA256SUMS gets a
# detached signature.
# GLIMMET_BUILD_NUMBER and GLIMMET_SITE_URL pass through to the build. A tree with uncommitted changes is refused
# (its release would not be the commit's); GLIMMET_RELEASE_ALLOW_DIRTY=1 builds it anyway.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
started=$(date +%s)
jobs=${JOBS:-$(nproc)}
tree=build/release
out=dist/release

if [[ -n $(git status --porcelain --untracked-files=normal 2>/dev/null) ]]; then
    if [[ ${GLIMMET_RELEASE_ALLOW_DIRTY:-0} != 1 ]]; then
        echo "release: the tree has uncommitted changes; commit them or set GLIMMET_RELEASE_ALLOW_DIRTY=1" >&2
        exit 1
    fi
    echo "release: building from a tree with uncommitted changes (GLIMMET_RELEASE_ALLOW_DIRTY=1)"
fi
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
# Everything below that formats a time (zip entries, libjpeg-turbo's build date) does it in UTC.
export TZ=UTC LC_ALL=C.UTF-8

version=$(sed -n 's/^project(Glimmet VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || {
    echo "release: no project(Glimmet VERSION x.y.z) in CMakeLists.txt" >&2
    exit 1
}
build_number=${GLIMMET_BUILD_NUMBER:-0}
file_version=$version.$build_number

signing=0
if [[ -n ${GLIMMET_SIGN_PFX:-} || -n ${GLIMMET_SIGN_PASS:-} ]]; then
    [[ -n ${GLIMMET_SIGN_PFX:-} && -n ${GLIMMET_SIGN_PASS+set} ]] || {
        echo "release: signing needs both GLIMMET_SIGN_PFX and GLIMMET_SIGN_PASS" >&2
        exit 1
    }
    signing=1
    # The settings are checked before the build, not after it.
    bash tools/release/sign.sh
fi

rm -rf "$tree" "$out"
mkdir -p "$tree"
site_args=()
[[ -n ${GLIMMET_SITE_URL:-} ]] && site_args=("-DGLIMMET_SITE_URL=$GLIMMET_SITE_URL")
prefix_map="-ffile-prefix-map=$root=."
# No link time in the PE headers; no symbol table, which would also name the assembler's source files by their path.
link_flags="-Wl,--no-insert-timestamp -s"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DGLIMMET_BUILD_TESTS=OFF -DGLIMMET_BUILD_NUMBER="$build_number" "${site_args[@]}" \
    -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" \
    -DCMAKE_EXE_LINKER_FLAGS="$link_flags" -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" \
    >"$tree/configure.log" 2>&1 || {
    cat "$tree/configure.log" >&2
    exit 1
}
cmake --build "$tree" -j "$jobs" --target Glimmet HOOKPROC Updater glimmet_recognition_files >"$tree/build.log" 2>&1 || {
    tail -50 "$tree/build.log" >&2
    exit 1
}

bin=$tree/shipped
mkdir -p "$bin" "$out"
cp "$tree/bin/Glimmet.exe" "$tree/bin/HOOKPROC.DLL" "$tree/bin/Updater.exe" "$tree/bin/THIRD-PARTY-NOTICES.txt" "$bin/"
mkdir -p "$bin/tessdata"
cp "$tree/bin/tessdata/rus.traineddata" "$tree/bin/tessdata/eng.traineddata" "$bin/tessdata/"
if ((signing)); then
    bash tools/release/sign.sh "$bin/Glimmet.exe" "$bin/HOOKPROC.DLL" "$bin/Updater.exe"
else
    echo "release: GLIMMET_SIGN_PFX and GLIMMET_SIGN_PASS are not set: the release is unsigned"
fi

setup=$out/Glimmet-$version-setup.exe
msi=$out/Glimmet-$version.msi
zip=$out/Glimmet-$version-portable.zip
bash tools/release/build-installer.sh "$bin" "$setup" "$version" "$file_version"
bash tools/release/build-msi.sh "$bin" "$msi" "$version"
((signing)) && bash tools/release/sign.sh "$setup" "$msi"
python3 tools/release/make-zip.py "$zip" Glimmet "$bin/Glimmet.exe" "$bin/HOOKPROC.DLL" "$bin/Updater.exe" \
    "$bin/THIRD-PARTY-NOTICES.txt" "tessdata/rus.traineddata=$bin/tessdata/rus.traineddata" \
    "tessdata/eng.traineddata=$bin/tessdata/eng.traineddata"
packages=("${setup##*/}" "${msi##*/}" "${zip##*/}")
templates=(policies/Glimmet.admx policies/en-US/Glimmet.adml policies/ru-RU/Glimmet.adml)
for f in "${templates[@]}"; do
    install -D -m 644 "installer/$f" "$out/$f"
    touch -d "@$SOURCE_DATE_EPOCH" "$out/$f"
done
(cd "$out" && sha256sum "${packages[@]}" "${templates[@]}" >SHA256SUMS)
((signing)) && bash tools/release/sign.sh --detached "$out/SHA256SUMS"

echo "release: $out ($(((($(date +%s) - started)))) s, $( ((signing)) && echo signed || echo unsigned ))"
(cd "$out" && for f in "${packages[@]}"; do printf '  %-34s %9d bytes\n' "$f" "$(stat -c %s "$f")"; done)
