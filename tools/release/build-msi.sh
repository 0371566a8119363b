#!/usr/bin/env bash
# Builds the MSI (installer/Glimmet.wxs) with wixl from a folder of the three shipped binaries.
# Usage: build-msi.sh BIN_DIR OUT_FILE VERSION
# The custom action that ends running copies (installer/EndRunningProgram.cpp) is compiled here with the cross
# compiler. The package's bytes depend on its inputs only: the files carry SOURCE_DATE_EPOCH (required), wixl runs at
# that time (faketime) and without address randomisation (its string pool follows the order of a pointer-keyed
# table), and the product and package codes are derived from the version and the contents. With GLIMMET_SIGN_PFX
# set, the custom action's DLL is signed (sign.sh) before it is packed; the package itself is signed by the caller.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

[[ $# -eq 3 ]] || {
    echo "usage: $0 BIN_DIR OUT_FILE VERSION" >&2
    exit 2
}
bin=$1 out=$2 version=$3
: "${SOURCE_DATE_EPOCH:?SOURCE_DATE_EPOCH must be set}"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
    echo "build-msi.sh: the version must be MAJOR.MINOR.PATCH, not $version" >&2
    exit 2
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/bin"
for f in Glimmet.exe HOOKPROC.DLL Updater.exe THIRD-PARTY-NOTICES.txt tessdata/rus.traineddata \
    tessdata/eng.traineddata; do
    install -D -m 644 "$bin/$f" "$stage/bin/$f"
done
install -m 644 "$root/resources/Glimmet.ico" "$stage/Glimmet.ico"
# A plain DLL with the static runtime (Windows Installer loads it in a process of its own), exporting the undecorated
# name the package calls; no link time, no source paths and no image base chosen from the output path in it.
i686-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -Werror -ffile-prefix-map="$root=." -shared \
    -static -s -Wl,--kill-at -Wl,--no-insert-timestamp -Wl,--disable-auto-image-base -o "$stage/EndRunningProgram.dll" \
    "$root/installer/EndRunningProgram.cpp" -lmsi
if [[ -n ${GLIMMET_SIGN_PFX:-} ]]; then
    bash "$here/sign.sh" "$stage/EndRunningProgram.dll"
fi
touch -h -d "@$SOURCE_DATE_EPOCH" "$stage"/bin/* "$stage"/bin/tessdata/* "$stage"/*.ico "$stage"/*.dll

# A GUID that is always the same for the same text.
guid() {
    python3 -c 'import sys, uuid; print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
        A57B8D93-236F-450F-9F53-81FD769D7A75 "$1"
}
product_code=$(guid "Glimmet $version")
package_code=$(guid "$version $(cd "$stage" && sha256sum bin/*.* bin/tessdata/* EndRunningProgram.dll Glimmet.ico | sha256sum)")

mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
when=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')
(cd "$stage" && TZ=UTC setarch "$(uname -m)" -R faketime -f "$when" wixl -a x86 \
    -D "Version=$version" -D "ProductCode=$product_code" -D BinDir=bin -D ActionsDll=EndRunningProgram.dll \
    -D Icon=Glimmet.ico -o package.msi "$root/installer/Glimmet.wxs") >"$stage/wixl.log" 2>&1 || {
    cat "$stage/wixl.log" >&2
    exit 1
}
# The database's code page first: wixl writes none, and drops text it cannot store without one.
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$stage/_ForceCodepage.idt"
refusal="Установлена более новая версия Glimmet; установка прервана."
(cd "$stage" && msibuild package.msi -i _ForceCodepage.idt &&
    msibuild package.msi -q "UPDATE \`LaunchCondition\` SET \`Description\` = '$refusal' WHERE \`Condition\` = 'NOT NEWERVERSIONFOUND'" &&
    msibuild package.msi -s "Glimmet $version" Glimmet "Intel;1049" "$package_code") >"$stage/msibuild.log" 2>&1 || {
    cat "$stage/msibuild.log" >&2
    exit 1
}
mv -f "$stage/package.msi" "$out"
