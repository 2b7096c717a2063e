#!/usr/bin/env python3
"""Whole runs of qUENTAro.exe beside the floor program (the least any program must do to replace the clipboard's
text), under Wine, on the same texts: each run places the text, runs one of the two under /usr/bin/time and checks
the clipboard afterwards (inverted after the program, unchanged after the floor). The two take turns, run by run.
Prints for each build and text the median time of each, their ratio, and each peak memory beyond Wine's base (the
peak with a 19-byte text) as a multiple of the text. A benchmark: it asserts nothing about speed."""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from build_paths import ensure_built  # noqa: E402
from helper_programs import Format, HelperFailed, compare_clipboard_text, place_file  # noqa: E402
from wine_session import Session  # noqa: E402

TIME = "/usr/bin/time"  # GNU time: its %M is the peak resident memory of the process it waits for
LINE = b"tHE qUICK bROWN fOX jUMPS oVER tHE lAZY dOG 0123456789\r\n"  # mostly capitals: the program asks nothing
BASE_TEXT = 19
UNITS = {"": 1, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30}


class Failure(Exception):
    pass


def parse_sizes(text):
    """"19,256M,1.1G" in bytes, binary units."""
    sizes = []
    for item in filter(None, (part.strip().upper() for part in text.split(","))):
        unit = item[-1] if item[-1] in UNITS else ""
        try:
            sizes.append(int(float(item[: len(item) - len(unit)]) * UNITS[unit]))
        except ValueError:
            raise argparse.ArgumentTypeError(f"not a size: {item}")
    return sizes


def size_label(size):
    for unit, name in ((1 << 30, "GiB"), (1 << 20, "MiB"), (1 << 10, "KiB")):
        if size >= unit:
            return f"{size / unit:.3g} {name}"
    return f"{size} B"


def write_texts(folder, size):
    """The text and the program's expected result, as files that Wine reads through drive Z:."""
    text_path = os.path.join(folder, "text.bin")
    inverted_path = os.path.join(folder, "inverted.bin")
    chunk = LINE * ((1 << 20) // len(LINE))  # whole lines, so the pattern runs on from chunk to chunk
    with open(text_path, "wb") as text, open(inverted_path, "wb") as inverted:
        left = size
        while left > 0:
            piece = chunk[:left]
            text.write(piece)
            inverted.write(piece.swapcase())
            left -= len(piece)
    return text_path, inverted_path


def place(session, path, timeout):
    try:
        place_file(session, Format.CF_TEXT, path, timeout=timeout)
    except HelperFailed as failure:
        raise Failure(str(failure))


def compare(session, path, expected, timeout):
    try:
        said = compare_clipboard_text(session, path, timeout=timeout)
    except HelperFailed as failure:
        raise Failure(str(failure))
    if said != expected:
        raise Failure(f"compare_clipboard_text: expected {expected!r}, got {said!r}")


def timed_run(session, wine, exe, timeout):
    """Runs the program once: its wall time in seconds and its peak memory in KiB."""
    report = os.path.join(session.workdir, "time.txt")
    began = time.perf_counter()
    process = session.spawn([TIME, "-f", "%e %M", "-o", report, wine, exe])
    try:
        code = process.wait(timeout)
    except subprocess.TimeoutExpired:
        # time, wine and whatever wine started for this program share the group that spawn gave them.
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise Failure(f"{os.path.basename(exe)} did not end in {timeout:.0f} s")
    finally:
        session.finished(process)
    seconds = time.perf_counter() - began
    if code != 0:
        raise Failure(f"{exe} ended with exit code {code}: {session.errors()}")
    with open(report) as file:
        return seconds, int(file.read().split()[-1])


def measure_size(session, build, size, runs):
    """Interleaved runs on one text: for the program and the floor, lists of (seconds, peak KiB)."""
    text_path, inverted_path = write_texts(session.workdir, size)
    results = {"program": [], "floor": []}
    after = {"program": inverted_path, "floor": text_path}
    slow = 60 + 120 * size / (1 << 30)  # seconds: Wine moves about a GiB in a few seconds; the machine is shared
    try:
        for run in range(runs):
            # Turns alternate, so that a slow spell of the machine falls on both.
            for which in ("program", "floor") if run % 2 == 0 else ("floor", "program"):
                place(session, text_path, slow)
                results[which].append(timed_run(session, build["wine"], build[which], slow))
                compare(session, after[which], f"same {size + 1} bytes", slow)
            print(f"  {build['name']} {size_label(size)} run {run + 1}/{runs}: "
                  + ", ".join(f"{which} {results[which][-1][0]:.3f} s {results[which][-1][1] >> 10} MiB"
                              for which in ("program", "floor")), flush=True)
    finally:
        os.remove(text_path)
        os.remove(inverted_path)
    return results


def spread(values):
    """Half the range, as a share of the median: the noise of the runs."""
    return (max(values) - min(values)) / 2 / statistics.median(values)


def table_rows(build, measured):
    """One Markdown row per text: medians, ratio, and peak memory beyond the 19-byte runs' as a multiple."""
    base = {which: statistics.median(kib for _, kib in measured[BASE_TEXT][which]) for which in ("program", "floor")}
    rows = []
    for size, results in measured.items():
        seconds = {which: [s for s, _ in results[which]] for which in results}
        median = {which: statistics.median(values) for which, values in seconds.items()}
        memory = {}
        for which in results:
            peak = statistics.median(kib for _, kib in results[which])
            memory[which] = (f"base {peak / 1024:.0f} MiB" if size == BASE_TEXT
                             else f"{(peak - base[which]) * 1024 / size:.2f}x text")
        rows.append(f"| {build['name']} | {size_label(size)} | "
                    + " | ".join(f"{median[which]:.3f} s ±{spread(seconds[which]):.0%}"
                                 for which in ("program", "floor"))
                    + f" | {median['program'] / median['floor']:.2f}x"
                    + f" | {min(seconds['program']) / min(seconds['floor']):.2f}x"
                    + f" | {memory['program']} | {memory['floor']} |")
    return rows


def builds(build_dir, session, options):
    twin_dir = os.path.join(build_dir, "win64")
    return [
        {"name": "PE32", "sizes": options.pe32, "wine": session.wine32,
         "program": os.path.join(build_dir, "qUENTAro.exe"),
         "floor": os.path.join(build_dir, "bench", "clipboard_floor.exe")},
        # `wine` would hand a 64-bit program to a second process, whose memory time would not see.
        {"name": "twin", "sizes": options.twin, "wine": session.wine64,
         "program": os.path.join(twin_dir, "qUENTAro.exe"),
         "floor": os.path.join(twin_dir, "bench", "clipboard_floor.exe")},
    ]


def measure(options):
    build_dir = os.path.abspath(options.build_dir)
    if not options.no_build:
        ensure_built(build_dir)
    bench_dir = os.path.join(build_dir, "bench")
    print(f"load average at the start: {' '.join(f'{load:.2f}' for load in os.getloadavg())} "
          f"({os.cpu_count()} processors)", flush=True)
    rows = []
    with Session(os.path.join(bench_dir, "wine-prefix"), os.path.join(build_dir, "win64", "e2e"),
                 locale="C.UTF-8") as session:
        for build in builds(build_dir, session, options):
            if not build["sizes"]:
                continue
            for exe in (build["program"], build["floor"]):
                if not os.path.exists(exe):
                    raise Failure(f"missing {exe}: build the win32 preset first")
            measured = {}
            for size in [BASE_TEXT] + [size for size in build["sizes"] if size != BASE_TEXT]:
                measured[size] = measure_size(session, build, size, options.runs)
            rows += table_rows(build, measured)
    print(f"load average at the end: {' '.join(f'{load:.2f}' for load in os.getloadavg())}")
    print(f"\nMedians of {options.runs} runs each (± half the range), their ratio, and the ratio of the fastest runs,"
          f" which a busy machine disturbs least; memory beyond Wine's base, the peak with a {BASE_TEXT}-byte text\n")
    print("| build | text | program | floor | ratio | fastest ratio | program memory | floor memory |")
    print("|---|---|---|---|---|---|---|---|")
    print("\n".join(rows))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "win32"),
                        help="the win32 binary folder (default: build/win32)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program on each text (default: 5)")
    parser.add_argument("--pe32", type=parse_sizes, default=parse_sizes("256M,900M"),
                        help="texts for the PE32, bytes or K, M, G (default: 256M,900M; 19 bytes always come first)")
    parser.add_argument("--twin", type=parse_sizes, default=parse_sizes("1.1G"),
                        help="texts for the 64-bit twin (default: 1.1G; empty for none)")
    parser.add_argument("--no-build", action="store_true", help="measure what is built, without building first")
    options = parser.parse_args()
    if options.runs < 1:
        parser.error("--runs must be at least 1")
    if not os.access(TIME, os.X_OK):
        raise SystemExit(f"{TIME} is missing: install Debian's time package (GNU time)")
    try:
        measure(options)
    except Failure as failure:
        raise SystemExit(f"measurement stopped: {failure}")
    except KeyboardInterrupt as stop:
        raise SystemExit(f"\nstopped ({stop or 'Ctrl-C'}); every process of the session has ended")


if __name__ == "__main__":
    main()
