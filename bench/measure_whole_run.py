#!/usr/bin/env python3
"""Whole runs of qUENTAro.exe beside the floor program (the least any program must do to replace the clipboard's
text), under Wine, on the same texts: each run places the text, runs one of the two under /usr/bin/time and checks
the clipboard afterwards (inverted after the program, unchanged after the floor). The two take turns, run by run.
Texts are placed as CF_TEXT, or as CF_UNICODETEXT alone (as a Unicode program copies; the floor then runs in its
Unicode mode), in two kinds: letters that fit code page 1252, and the same with a CJK character every 4 KiB.
Prints for each build and text the median time of each, their ratio, and each peak memory beyond Wine's base (the
peak with a 19-byte text) as a multiple of the text's block. A benchmark: it asserts nothing about speed."""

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
CJK = "\u65e5"  # 日: no code page 1252 character; the program keeps it as it is
CJK_EVERY = 2048  # characters: one in every 4 KiB of a Unicode block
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


def ansi_text(size):
    return {"form": "ANSI", "size": size, "block": size, "label": size_label(size)}


def unicode_texts(characters):
    """The two Unicode texts of this many characters; their block holds two bytes a character."""
    label = f"{characters / (1 << 20):.3g} Mi chars" if characters >= 1 << 20 else f"{characters} chars"
    return [{"form": "Unicode", "size": characters, "block": 2 * characters, "cjk": cjk,
             "label": f"{label}, {'U+65E5 every 4 KiB' if cjk else 'fits 1252'}"} for cjk in (False, True)]


def text_chunk(text):
    """A piece of the text as the bytes its block holds; its length is a whole number of lines and, for Unicode,
    of CJK_EVERY, so that the pattern runs on from piece to piece."""
    if text["form"] == "ANSI":
        return LINE * ((1 << 20) // len(LINE))
    line = LINE.decode("ascii")
    characters = list(line * (CJK_EVERY * 8))
    if text["cjk"]:
        characters[CJK_EVERY - 1::CJK_EVERY] = CJK * (len(characters) // CJK_EVERY)
    return "".join(characters)


def write_texts(folder, text):
    """The text and the program's expected result, as files of the block's bytes (without the terminator) that
    Wine reads through drive Z:."""
    text_path = os.path.join(folder, "text.bin")
    inverted_path = os.path.join(folder, "inverted.bin")
    chunk = text_chunk(text)
    encode = (lambda piece: piece) if text["form"] == "ANSI" else (lambda piece: piece.encode("utf-16-le"))
    with open(text_path, "wb") as written, open(inverted_path, "wb") as inverted:
        left = text["size"]
        while left > 0:
            piece = chunk[:left]
            written.write(encode(piece))
            inverted.write(encode(piece.swapcase()))
            left -= len(piece)
    return text_path, inverted_path


def place(session, path, form, timeout):
    try:
        place_file(session, Format.CF_UNICODETEXT if form == "Unicode" else Format.CF_TEXT, path, timeout=timeout)
    except HelperFailed as failure:
        raise Failure(str(failure))


def compare(session, path, form, expected, timeout):
    try:
        said = compare_clipboard_text(session, path, unicode=form == "Unicode", timeout=timeout)
    except HelperFailed as failure:
        raise Failure(str(failure))
    if said != expected:
        raise Failure(f"compare_clipboard_text: expected {expected!r}, got {said!r}")


def timed_run(session, wine, exe, arguments, timeout):
    """Runs the program once: its wall time in seconds and its peak memory in KiB."""
    report = os.path.join(session.workdir, "time.txt")
    began = time.perf_counter()
    process = session.spawn([TIME, "-f", "%e %M", "-o", report, wine, exe, *arguments])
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


def measure_text(session, build, text, runs):
    """Interleaved runs on one text: for the program and the floor, lists of (seconds, peak KiB)."""
    text_path, inverted_path = write_texts(session.workdir, text)
    results = {"program": [], "floor": []}
    after = {"program": inverted_path, "floor": text_path}
    unicode = text["form"] == "Unicode"
    arguments = {"program": [], "floor": ["unicode"] if unicode else []}
    with_zero = text["block"] + (2 if unicode else 1)
    # Seconds: Wine moves about a GiB in a few seconds; the machine is shared.
    slow = 60 + 120 * text["block"] / (1 << 30)
    try:
        for run in range(runs):
            # Turns alternate, so that a slow spell of the machine falls on both.
            for which in ("program", "floor") if run % 2 == 0 else ("floor", "program"):
                place(session, text_path, text["form"], slow)
                results[which].append(timed_run(session, build["wine"], build[which], arguments[which], slow))
                compare(session, after[which], text["form"], f"same {with_zero} bytes", slow)
            print(f"  {build['name']} {text['form']} {text['label']} run {run + 1}/{runs}: "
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
    """One Markdown row per text: medians, ratio, and peak memory beyond the 19-byte runs' as a multiple of the
    text's block."""
    base = {which: statistics.median(kib for _, kib in measured[0][1][which]) for which in ("program", "floor")}
    rows = {"ANSI": [], "Unicode": []}
    for text, results in measured:
        seconds = {which: [s for s, _ in results[which]] for which in results}
        median = {which: statistics.median(values) for which, values in seconds.items()}
        memory = {}
        for which in results:
            peak = statistics.median(kib for _, kib in results[which])
            memory[which] = (f"base {peak / 1024:.0f} MiB" if text["block"] == BASE_TEXT
                             else f"{(peak - base[which]) * 1024 / text['block']:.2f}x block")
        rows[text["form"]].append(f"| {build['name']} | {text['label']} | "
                                  + " | ".join(f"{median[which]:.3f} s ±{spread(seconds[which]):.0%}"
                                               for which in ("program", "floor"))
                                  + f" | {median['program'] / median['floor']:.2f}x"
                                  + f" | {min(seconds['program']) / min(seconds['floor']):.2f}x"
                                  + f" | {memory['program']} | {memory['floor']} |")
    return rows


def texts(sizes, characters):
    """The texts of one build, the 19-byte ANSI text first: its peak is Wine's base."""
    return ([ansi_text(BASE_TEXT)] + [ansi_text(size) for size in sizes if size != BASE_TEXT]
            + [text for count in characters for text in unicode_texts(count)])


def builds(build_dir, session, options):
    twin_dir = os.path.join(build_dir, "win64")
    return [
        {"name": "PE32", "texts": texts(options.pe32, options.pe32_unicode), "wine": session.wine32,
         "program": os.path.join(build_dir, "qUENTAro.exe"),
         "floor": os.path.join(build_dir, "bench", "clipboard_floor.exe")},
        # `wine` would hand a 64-bit program to a second process, whose memory time would not see.
        {"name": "twin", "texts": texts(options.twin, options.twin_unicode), "wine": session.wine64,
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
    rows = {"ANSI": [], "Unicode": []}
    with Session(os.path.join(bench_dir, "wine-prefix"), os.path.join(build_dir, "win64", "e2e"),
                 locale="C.UTF-8") as session:
        for build in builds(build_dir, session, options):
            if len(build["texts"]) == 1:
                continue
            for exe in (build["program"], build["floor"]):
                if not os.path.exists(exe):
                    raise Failure(f"missing {exe}: build the win32 preset first")
            measured = [(text, measure_text(session, build, text, options.runs)) for text in build["texts"]]
            for form, form_rows in table_rows(build, measured).items():
                rows[form] += form_rows
    print(f"load average at the end: {' '.join(f'{load:.2f}' for load in os.getloadavg())}")
    print(f"\nMedians of {options.runs} runs each (± half the range), their ratio, and the ratio of the fastest runs,"
          f" which a busy machine disturbs least; memory beyond Wine's base, the peak with a {BASE_TEXT}-byte text,"
          f" as a multiple of the text's block (a Unicode block holds two bytes a character)")
    for form, form_rows in rows.items():
        if form_rows:
            print(f"\nText placed as {form}:\n")
            print("| build | text | program | floor | ratio | fastest ratio | program memory | floor memory |")
            print("|---|---|---|---|---|---|---|---|")
            print("\n".join(form_rows))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "win32"),
                        help="the win32 binary folder (default: build/win32)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program on each text (default: 5)")
    parser.add_argument("--pe32", type=parse_sizes, default=parse_sizes("256M,900M"),
                        help="texts for the PE32, bytes or K, M, G (default: 256M,900M; 19 bytes always come first)")
    parser.add_argument("--twin", type=parse_sizes, default=parse_sizes("1.1G"),
                        help="texts for the 64-bit twin (default: 1.1G; empty for none)")
    parser.add_argument("--pe32-unicode", type=parse_sizes, default=parse_sizes("128M"),
                        help="texts placed as Unicode for the PE32, in characters, each measured fitting 1252 and with"
                             " a CJK character every 4 KiB (default: 128M; empty for none)")
    parser.add_argument("--twin-unicode", type=parse_sizes, default=parse_sizes("128M"),
                        help="texts placed as Unicode for the twin, as --pe32-unicode (default: 128M)")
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
