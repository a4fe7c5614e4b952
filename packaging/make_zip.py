#!/usr/bin/python3
"""Writes the Windows zip of a release, the same bytes for the same files.

Usage: make_zip.py ZIP FOLDER_NAME FILE...

The zip holds one folder, FOLDER_NAME/, with each FILE under its own name and
SHA256SUMS, their checksums in sha256sum's format. A file named README.txt is
stored with CR LF line ends. Every entry gets the time of SOURCE_DATE_EPOCH (the
last commit's), the same permissions and the same order, so that two builds of
the same sources give the same zip.
"""
import hashlib
import os
import sys
import time
import zipfile


def entry(name, when):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(when)[:6])
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3  # Unix, so that the permissions below mean what they say
    info.external_attr = 0o100644 << 16
    return info


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: make_zip.py ZIP FOLDER_NAME FILE...")
    target, folder, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    # A zip cannot hold a time before 1980.
    when = max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800)
    contents = {}
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        name = os.path.basename(path)
        if name == "README.txt":
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        contents[name] = data
    sums = "".join(f"{hashlib.sha256(contents[name]).hexdigest()}  {name}\n" for name in sorted(contents))
    contents["SHA256SUMS"] = sums.encode()
    with zipfile.ZipFile(target, "w") as archive:
        for name in sorted(contents):
            archive.writestr(entry(f"{folder}/{name}", when), contents[name], compresslevel=9)


if __name__ == "__main__":
    main()
