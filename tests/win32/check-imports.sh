#!/usr/bin/env bash
# check-imports.sh OBJDUMP EXE: the DLLs the loader resolves when EXE starts are KnownDLLs of Windows (always taken
# from System32), the side-by-side common controls and the theme library they load anyway, or our own hook library;
# every other system DLL is delay-loaded, after the program has limited the DLL search to System32.
set -euo pipefail
objdump=$1 exe=$2
allowed='^(ADVAPI32|COMCTL32|GDI32|KERNEL32|MSVCRT|OLE32|SHCORE|SHELL32|USER32|SHLWAPI|UXTHEME|HOOKPROC)\.DLL$'
status=0
while read -r dll; do
    if ! [[ ${dll^^} =~ $allowed ]]; then
        echo "FAIL: $exe imports $dll at start"
        status=1
    fi
done < <("$objdump" -p "$exe" | awk '/DLL Name:/ { print $3 }')
for delayed in version.dll winmm.dll dwmapi.dll winhttp.dll bcrypt.dll; do
    grep -qa "$delayed" "$exe" || { echo "FAIL: $exe does not name $delayed for its delay imports"; status=1; }
done
((status == 0)) && echo "$exe loads only KnownDLLs, the common controls with their theme library and HOOKPROC.DLL at start"
exit $status
