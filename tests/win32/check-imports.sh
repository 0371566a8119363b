#!/usr/bin/env bash
# check-imports.sh OBJDUMP EXE: the DLLs the loader resolves when EXE starts are KnownDLLs of Windows (always taken
# from System32), the side-by-side common controls and the theme library they load anyway, or our own hook library;
# every other system DLL is delay-loaded, after the program has limited the DLL search to System32, through filled
# import slots.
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
# Every import slot the code calls through is filled in the file: a DLL's by the name to look up, a delay import's by
# the address of its loading stub. ld leaves a delay import's slot null when only the slot is referred to, never the
# stub itself, and the first call then jumps to address 0.
nm=${objdump%objdump}nm
null_slots=$(python3 - "$objdump" "$nm" "$exe" <<'PY'
import subprocess, sys
objdump, nm, exe = sys.argv[1:]
slots = {}
for line in subprocess.run([objdump, "-s", "-j", ".idata", exe], capture_output=True, text=True, check=True).stdout.splitlines():
    words = line.split()
    if len(words) < 2 or len(words[0]) > 8:
        continue
    try:
        base = int(words[0], 16)
    except ValueError:
        continue
    for n, word in enumerate(words[1:5]):
        if len(word) == 8:
            slots[base + 4 * n] = word
for line in subprocess.run([nm, exe], capture_output=True, text=True, check=True).stdout.splitlines():
    address, kind, name = (line.split() + ["", "", ""])[:3]
    if kind == "I" and name.startswith("__imp__") and slots.get(int(address, 16)) == "00000000":
        print(name[len("__imp__"):])
PY
) || { echo "FAIL: could not read the import slots of $exe"; status=1; }
for name in $null_slots; do
    echo "FAIL: $exe calls $name through a null import slot"
    status=1
done
((status == 0)) && echo "$exe loads only KnownDLLs, the common controls with their theme library and HOOKPROC.DLL at start"
exit $status
