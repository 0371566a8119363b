#!/usr/bin/env python3
"""Writes the portable zip, whose bytes depend only on the files' names and contents: entries sorted by name, every
entry with the time of SOURCE_DATE_EPOCH (required), the same attributes (a plain file of MS-DOS origin) and no extra
fields.

Usage: make-zip.py OUT.zip FOLDER_IN_ZIP FILE...
The files go into the zip as FOLDER_IN_ZIP/<their file name>, with a portable.ini beside them: a program that finds
that file beside itself keeps its settings in the user's registry, never the machine's. A FILE given as NAME=PATH
goes in as FOLDER_IN_ZIP/NAME (NAME may hold a subfolder: tessdata/eng.traineddata)."""
import os
import sys
import time
import zipfile

# Its presence is what counts; the text is for whoever opens it.
PORTABLE_INI = (
    b"; Glimmet runs as a portable copy while this file lies beside Glimmet.exe:\r\n"
    b"; its settings and history go to HKEY_CURRENT_USER\\Software\\Glimmet.\r\n"
    b"[Glimmet]\r\nPortable=1\r\n"
)


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    out, folder, files = argv[1], argv[2], argv[3:]
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        sys.exit("make-zip.py: SOURCE_DATE_EPOCH must be set")
    # Zip times are local wall-clock times without a zone; UTC keeps them the same on every machine. The format
    # starts in 1980 and counts in steps of two seconds.
    stamp = max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0))
    stamp = stamp[:5] + (stamp[5] - stamp[5] % 2,)
    names = {}
    for path in files:
        name, path = path.split("=", 1) if "=" in path else (os.path.basename(path), path)
        if name in names:
            sys.exit(f"make-zip.py: two files named {name}")
        names[name] = path
    if "portable.ini" in names:
        sys.exit("make-zip.py: portable.ini is written by the script")
    contents = {name: None for name in names}
    contents["portable.ini"] = PORTABLE_INI
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as archive:
        for name in sorted(contents):
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE, as Windows' own zip folders write it
            data = contents[name]
            if data is None:
                with open(names[name], "rb") as f:
                    data = f.read()
            archive.writestr(info, data, compresslevel=9)
    os.replace(tmp, out)


if __name__ == "__main__":
    main(sys.argv)
