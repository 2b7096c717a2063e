#!/usr/bin/env python3
"""Packs the download the way the package target does and opens it: exactly the program, README.txt and
LICENSE.txt at the top, the program byte for byte the one built, each text the tree's own with CRLF line ends."""
import argparse
import os
import subprocess
import sys
import zipfile

MARK = b"\xef\xbb\xbf"


def text_faults(name, shipped, original):
    """What is wrong with a shipped text, made from the tree's file `original` for Notepad."""
    faults = []
    plain_ascii = all(byte in b"\t\n" or 32 <= byte < 127 for byte in original)
    if shipped.startswith(MARK) == plain_ascii:
        faults.append(f"{name}: the UTF-8 mark should be there exactly when the text holds more than ASCII")
    body = shipped[len(MARK):] if shipped.startswith(MARK) else shipped
    if body.count(b"\n") != body.count(b"\r\n"):
        faults.append(f"{name}: a line does not end in CRLF")
    if body.replace(b"\r\n", b"\n") != original.replace(b"\r\n", b"\n"):
        faults.append(f"{name}: not the same text as the tree's file")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--build", required=True, help="the binary folder that holds CPackConfig.cmake")
    parser.add_argument("--archive", required=True)
    parser.add_argument("--exe", required=True, help="the built qUENTAro.exe")
    parser.add_argument("--source", required=True)
    options = parser.parse_args()

    config = os.path.join(options.build, "CPackConfig.cmake")
    subprocess.run([options.cpack, "--config", config], cwd=options.build, check=True)
    with zipfile.ZipFile(options.archive) as archive:
        names = sorted(archive.namelist())
        print(f"{options.archive}: {names}")
        faults = []
        if names != ["LICENSE.txt", "README.txt", "qUENTAro.exe"]:
            faults.append(f"holds {names}, not exactly LICENSE.txt, README.txt and qUENTAro.exe")
        else:
            with open(options.exe, "rb") as built:
                if archive.read("qUENTAro.exe") != built.read():
                    faults.append(f"its qUENTAro.exe is not the built {options.exe}")
            for shipped, original in (("README.txt", "README.md"), ("LICENSE.txt", "LICENSE")):
                with open(os.path.join(options.source, original), "rb") as tree_file:
                    faults += text_faults(shipped, archive.read(shipped), tree_file.read())
    for fault in faults:
        print(f"  {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
