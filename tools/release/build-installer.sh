#!/usr/bin/env bash
# Builds the NSIS installer from a folder of the three shipped binaries.
# Usage: build-installer.sh BIN_DIR OUT_FILE VERSION FILE_VERSION
# The binaries are staged with the release's time stamp (SOURCE_DATE_EPOCH, required) so that the installer's bytes
# depend on their contents only. With GLIMMET_SIGN_PFX set, the uninstaller is signed (sign.sh) before it is packed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

[[ $# -eq 4 ]] || {
    echo "usage: $0 BIN_DIR OUT_FILE VERSION FILE_VERSION" >&2
    exit 2
}
bin=$1 out=$2 version=$3 file_version=$4
: "${SOURCE_DATE_EPOCH:?SOURCE_DATE_EPOCH must be set}"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for f in Glimmet.exe HOOKPROC.DLL Updater.exe THIRD-PARTY-NOTICES.txt tessdata/rus.traineddata \
    tessdata/eng.traineddata; do
    install -D -m 644 "$bin/$f" "$stage/$f"
    touch -h -d "@$SOURCE_DATE_EPOCH" "$stage/$f"
done
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

args=(-V2 -WX -INPUTCHARSET UTF8 -NOCD
    "-DVERSION=$version" "-DFILE_VERSION=$file_version" "-DBIN_DIR=$stage" "-DOUT_FILE=$out"
    "-DICON=$root/resources/Glimmet.ico")
if [[ -n ${GLIMMET_SIGN_PFX:-} ]]; then
    # makensis runs this through the shell with the uninstaller's temporary file as %1; sign.sh takes the password
    # from the environment, never from its command line.
    args+=("-DSIGN_COMMAND=bash \"$here/sign.sh\" \"%1\"")
fi
# makensis takes the script's folder as its own working folder (-NOCD keeps ours); the icon and files are absolute.
makensis "${args[@]}" "$root/installer/Glimmet.nsi" >"$stage/makensis.log" 2>&1 || {
    cat "$stage/makensis.log" >&2
    exit 1
}
# makensis runs the signing command for each uninstaller it packs; an installer without that line would carry an
# unsigned uninstaller.
if [[ -n ${GLIMMET_SIGN_PFX:-} ]] && ! grep -q '^sign.sh: signed and verified' "$stage/makensis.log"; then
    echo "build-installer.sh: the uninstaller was not signed:" >&2
    cat "$stage/makensis.log" >&2
    rm -f "$out"
    exit 1
fi
