"""Where qUENTAro's builds, helper programs and wine prefix are, how to build them, and which wine runs a program:
the machine's 32-bit support, a PE file's kind and the wine64 loader."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@dataclass(frozen=True)
class Paths:
    build: str
    exe: str
    prefix: str
    helpers: str


def paths_from_environment() -> Paths:
    """The build folder (QUENTARO_BUILD_DIR, else build/win32), the program to run in it (QUENTARO_EXE, else the
    PE32), the wine prefix (QUENTARO_WINEPREFIX, else one inside the build folder) and the helper programs."""
    build = os.path.abspath(os.environ.get("QUENTARO_BUILD_DIR") or os.path.join(ROOT, "build", "win32"))
    exe = os.path.abspath(os.environ.get("QUENTARO_EXE") or os.path.join(build, "qUENTAro.exe"))
    prefix = os.path.abspath(os.environ.get("QUENTARO_WINEPREFIX") or os.path.join(build, "wine-prefix"))
    return Paths(build, exe, prefix, os.path.join(build, "win64", "e2e"))


def find_wine64() -> str:
    for candidate in (shutil.which("wine64"), "/usr/lib/wine/wine64", "/usr/lib64/wine/wine64"):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    raise SystemExit("wine64 not found: run scripts/setup.sh")


def is_64_bit(exe: str) -> bool:
    """A PE file's machine field: 64-bit programs go to wine64, 32-bit ones to wine's 32-bit loader."""
    with open(exe, "rb") as file:
        head = file.read(4096)
    (pe_offset,) = struct.unpack_from("<I", head, 0x3C)
    (machine,) = struct.unpack_from("<H", head, pe_offset + 4)
    return machine == 0x8664


def i386_is_emulated() -> bool:
    """32-bit Linux programs run through qemu when a binfmt_misc entry for i386 ELF files is enabled."""
    folder = "/proc/sys/fs/binfmt_misc"
    if not os.path.isdir(folder):
        return False
    for name in os.listdir(folder):
        if name in ("register", "status"):
            continue
        try:
            with open(os.path.join(folder, name)) as entry:
                lines = entry.read().split("\n")
        except OSError:
            continue
        if "enabled" in lines and any(
            line.startswith("magic 7f454c4601010100") and "02000300" in line for line in lines
        ):
            return True
    return False


def ensure_built(build_dir: str) -> None:
    """Configures the win32 tree when it is new and builds it (the 64-bit twin and the helpers come with it).
    Says so when the build takes more than a moment; the whole output when something fails."""
    steps = []
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        steps.append(["cmake", "--preset", "win32", "-B", build_dir])
    steps.append(["cmake", "--build", build_dir])
    said = False
    for step in steps:
        with tempfile.TemporaryFile(dir=build_dir if os.path.isdir(build_dir) else None) as output:
            build = subprocess.Popen(step, cwd=ROOT, stdin=subprocess.DEVNULL, stdout=output,
                                     stderr=subprocess.STDOUT)
            try:
                try:
                    code = build.wait(1)
                except subprocess.TimeoutExpired:
                    if not said:
                        print(f"Building {build_dir} ...", flush=True)
                        said = True
                    code = build.wait()
            finally:
                # Ctrl-C reaches the build too; whatever stopped this wait, the build ends before we do.
                if build.poll() is None:
                    build.terminate()
                    build.wait()
            if code != 0:
                sys.stdout.flush()
                output.seek(0)
                sys.stderr.write(output.read().decode("utf-8", "replace"))
                raise RuntimeError(f"the build failed: {' '.join(step)} (exit code {code})")
