#!/usr/bin/env python3
"""Packs the download the way the package target does and opens it: exactly the program, its hash, README.txt and
LICENSE.txt at the top; the program byte for byte the one built; every text with CRLF line ends; README.txt the
tree's own, naming only files the user has and quoting every text the program shows as the program holds it;
both hash files right and read by `sha256sum -c`."""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

MARK = b"\xef\xbb\xbf"
EXE = "qUENTAro.exe"
MEMBERS = sorted([EXE, EXE + ".sha256", "README.txt", "LICENSE.txt"])
WIDEST_LINE = 78

# A file name is a word with one of these endings; LICENSE and README are also names without one.
FILE_NAME = re.compile(
    rb"[\w.-]*\w\.(?:exe|txt|md|sha256|zip|png|ico|dll|lnk|rc|cpp|h|cmake|json|py|sh|bat|cmd|ps1|ini|reg)\b", re.I
)
BARE_NAME = re.compile(rb"\b(?:LICENSE|README)\b(?!\.txt)")

SIMPLE_ESCAPES = {"n": 10, "t": 9, "r": 13, "a": 7, "b": 8, "f": 12, "v": 11, "\\": 92, "'": 39, '"': 34, "?": 63}
DEFINITION = re.compile(r'char\s+(\w+)\s*\[\s*\]\s*=\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+);')
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]+|[0-7]{1,3}|.)")


def literal_bytes(body):
    """The bytes a narrow C string literal's body stands for, as GCC compiles it (UTF-8 source and execution)."""
    out = bytearray()
    position = 0
    for escape in ESCAPE.finditer(body):
        out += body[position : escape.start()].encode("utf-8")
        code = escape.group(1)
        if code[0] == "x":
            value = int(code[1:], 16)
        elif code[0] in "01234567":
            value = int(code, 8)
        else:
            value = SIMPLE_ESCAPES[code]
        if value > 0xFF:
            raise ValueError(f"escape \\{code} does not fit in a byte")
        out.append(value)
        position = escape.end()
    out += body[position:].encode("utf-8")
    return bytes(out)


def program_texts(messages_cpp):
    """Every text defined in the program's message file, by name; adjacent literals are joined as C joins them."""
    with open(messages_cpp, encoding="utf-8") as source:
        code = source.read()
    return {
        match.group(1): b"".join(literal_bytes(body) for body in LITERAL.findall(match.group(2)))
        for match in DEFINITION.finditer(code)
    }


def line_end_faults(name, data):
    if data.count(b"\n") != data.count(b"\r\n") or data.count(b"\r") != data.count(b"\r\n"):
        return [f"{name}: a line does not end in CRLF"]
    if not data.endswith(b"\r\n"):
        return [f"{name}: the last line has no line end"]
    return []


def license_faults(shipped, original):
    """What is wrong with LICENSE.txt, made from the tree's LICENSE for Notepad."""
    faults = []
    plain_ascii = all(byte in b"\t\n" or 32 <= byte < 127 for byte in original)
    if shipped.startswith(MARK) == plain_ascii:
        faults.append("LICENSE.txt: the UTF-8 mark should be there exactly when the text holds more than ASCII")
    body = shipped[len(MARK) :] if shipped.startswith(MARK) else shipped
    if body.replace(b"\r\n", b"\n") != original.replace(b"\r\n", b"\n"):
        faults.append("LICENSE.txt: not the same text as the tree's LICENSE")
    return faults


def quotes(readme, text):
    """Whether README.txt shows `text` as its box does: each of its lines a whole line, one indent for all."""
    lines = [re.escape(line) for line in text.split(b"\n")]
    pattern = rb"^(?P<indent>[ ]*)" + rb"\r\n(?P=indent)".join(lines) + rb"\r$"
    return re.search(pattern, readme, re.M) is not None


def readme_faults(readme, texts, present):
    faults = []
    for number, line in enumerate(readme.split(b"\r\n"), 1):
        if len(line) > WIDEST_LINE:
            faults.append(f"README.txt:{number}: {len(line)} columns, wider than {WIDEST_LINE}")
    for name in sorted(set(FILE_NAME.findall(readme)) - {name.encode() for name in present}):
        faults.append(f"README.txt names {name.decode(errors='replace')}, which the user does not have")
    for word in sorted(set(BARE_NAME.findall(readme))):
        faults.append(f"README.txt names {word.decode()} without the .txt the shipped file has")
    for name, text in texts.items():
        if name == "boxCaption":
            if re.search(re.escape(text) + rb"(?:[ \r]|$)", readme) is None:
                faults.append(f"README.txt does not hold the caption {text!r} as the program shows it")
        elif not quotes(readme, text):
            faults.append(f"README.txt does not hold {name}, {text!r}, as the program shows it (whole lines)")
    return faults


def hash_file_faults(name, line, target, data):
    """What is wrong with the hash file `name`: one line, `HASH *TARGET` and CRLF, HASH the SHA-256 of `data`."""
    match = re.fullmatch(rb"([0-9a-f]{64}) \*(.+)\r\n", line)
    if match is None:
        return [f"{name}: {line!r} is not one line of `HASH *NAME` ending in CRLF"]
    faults = []
    if match.group(2) != target.encode():
        faults.append(f"{name}: names {match.group(2)!r}, not {target}")
    if match.group(1).decode() != hashlib.sha256(data).hexdigest():
        faults.append(f"{name}: the hash is not the one of {target}")
    return faults


def sha256sum_faults(folder, hash_files):
    """`sha256sum -c`, the reader the hash files are written for, must accept them as they are."""
    run = subprocess.run(["sha256sum", "--strict", "-c", *hash_files], cwd=folder, capture_output=True, text=True)
    print(run.stdout, end="")
    if run.returncode != 0:
        return [f"sha256sum -c {' '.join(hash_files)} fails: {run.stdout.strip()} {run.stderr.strip()}"]
    return []


def archive_faults(archive, options):
    names = sorted(archive.namelist())
    print(f"{options.archive}: {names}")
    if names != MEMBERS:
        return [f"holds {names}, not exactly {MEMBERS}"]
    faults = []
    exe = archive.read(EXE)
    with open(options.exe, "rb") as built:
        if exe != built.read():
            faults.append(f"its {EXE} is not the built {options.exe}")
    for name in names:
        if name != EXE:
            faults += line_end_faults(name, archive.read(name))

    readme = archive.read("README.txt")
    with open(os.path.join(options.source, "release", "README.txt"), "rb") as tree_file:
        if readme != tree_file.read():
            faults.append("README.txt: not byte for byte the tree's release/README.txt")
    texts = program_texts(os.path.join(options.source, "app", "messages.cpp"))
    if "boxCaption" not in texts or len(texts) < 4:
        faults.append(f"found only {sorted(texts)} in app/messages.cpp: the caption and three box texts expected")
    archive_name = os.path.basename(options.archive)
    faults += readme_faults(readme, texts, names + [archive_name, archive_name + ".sha256"])
    with open(os.path.join(options.source, "LICENSE"), "rb") as tree_file:
        faults += license_faults(archive.read("LICENSE.txt"), tree_file.read())

    with open(options.archive, "rb") as whole:
        zip_bytes = whole.read()
    with open(options.archive + ".sha256", "rb") as outer:
        faults += hash_file_faults(archive_name + ".sha256", outer.read(), archive_name, zip_bytes)
    faults += hash_file_faults(EXE + ".sha256", archive.read(EXE + ".sha256"), EXE, exe)
    with tempfile.TemporaryDirectory(dir=options.build) as folder:
        archive.extractall(folder)
        shutil.copy(options.archive, folder)
        shutil.copy(options.archive + ".sha256", folder)
        faults += sha256sum_faults(folder, [archive_name + ".sha256", EXE + ".sha256"])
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
    faults = []
    # CMake makes a package_source target whenever this file is there; it would pack the whole source folder.
    if os.path.exists(os.path.join(options.build, "CPackSourceConfig.cmake")):
        faults.append("the build has a package_source target (CPackSourceConfig.cmake)")
    with zipfile.ZipFile(options.archive) as archive:
        faults += archive_faults(archive, options)
    for fault in faults:
        print(f"  {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
