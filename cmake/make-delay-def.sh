#!/usr/bin/env bash
# make-delay-def.sh NM IMPORT_LIBRARY DLL_NAME OUT.def: the functions of a toolchain import library as a .def file
# (decorated stdcall names; dlltool -k imports them by their plain names, as the DLL exports them).
set -euo pipefail
nm=$1 library=$2 dll=$3 out=$4
{
    echo "LIBRARY $dll"
    echo "EXPORTS"
    "$nm" -g "$library" | awk '$2 == "I" && $3 ~ /^__imp__/ { sub(/^__imp__/, "", $3); print $3 }' | sort -u
} >"$out.tmp"
mv "$out.tmp" "$out"
