#!/usr/bin/env python3
"""End-to-end tests of qUENTAro.exe under wine, on a private virtual display, driven by our own helper programs."""

import argparse
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from wine_session import CAPTION, Session, i386_is_emulated  # noqa: E402

NO_TEXT = b"Error:  Clipboard is either empty or does not contain text.\nSelect text, hit Ctrl-C & re-run program."
MOSTLY_LOWER = b"Clipboard contains mostly lowercase text, invert anyway?"
NOT_SET = b"Error:  Could not set Clipboard."
OK, YES, NO = 1, 6, 7
# The buttons' control ids and texts, as wine labels them.
BUTTONS = {OK: "1:" + b"OK".hex(), YES: "6:" + b"&Yes".hex() + " 7:" + b"&No".hex()}
# The owner is disabled while its box is up; WS_OVERLAPPEDWINDOW plus the WS_CLIPSIBLINGS that every overlapped
# window gets, and never WS_VISIBLE.
OWNER = "owner: class 'qUENTAro' visible 0 style 0ccf0000"
# Formats as read_clipboard_text names them. Wine derives others from what a program places (CF_LOCALE and
# CF_UNICODETEXT from CF_TEXT, CF_BITMAP from CF_DIB, ...), differently from version to version: the cases look
# only at what a program placed itself.
CF_DIB = "8"
MARKER = "'qUENTAro e2e marker'"  # a format of our own that put_clipboard_text places beside the text
FREE = "opened"
HELD = "busy, held by window of class 'hold_clipboard'"

SEVERAL_MIB = b"tHE qUICK bROWN fOX jUMPS oVER tHE lAZY dOG 0123456789\r\n" * 80000  # 4.4 MiB


def text_after(data):
    """The CF_TEXT block the clipboard holds after the program wrote `data`: the text and a zero."""
    return data + b"\0"


def box(text, icon, buttons, answer, clipboard=FREE):
    return {"text": text, "icon": icon, "buttons": buttons, "answer": answer, "clipboard": clipboard}


NO_TEXT_BOX = box(NO_TEXT, "information", OK, OK)
NOT_SET_BOX = box(NOT_SET, "exclamation", OK, OK, clipboard=HELD)
NOT_SET_FREE_BOX = box(NOT_SET, "exclamation", OK, OK)


def question(answer, clipboard=FREE):
    return box(MOSTLY_LOWER, "question", YES, answer, clipboard)


def take_hold(session):
    """Another program opens the clipboard and keeps it open until the case releases it."""
    hold = session.start_helper("hold_clipboard", "stdin")
    if hold.stdout.readline() != b"held\n":
        raise AssertionError("hold_clipboard could not open the clipboard")
    return hold


def copy_text(data):
    """Another Windows program copies `data` while the first box is up."""
    def copy(session):
        code, said = put_text(session, data)
        if code != 0:
            raise AssertionError(f"placing the newer text failed: {said}")
    return copy


def copy_in_linux(session, text):
    """As a Linux application copies: xclip owns the X clipboard until another program takes it. Returns once wine
    offers a text other than the one before."""
    before = read_clipboard(session)[1]
    xclip = session.spawn(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE)
    xclip.stdin.write(text.encode("utf-8"))
    xclip.stdin.close()
    xclip.stdin = None
    for _ in range(100):
        if read_clipboard(session)[1] not in (None, before):
            return
        time.sleep(0.1)
    raise AssertionError(f"wine never saw the text xclip placed; clipboard: {read_clipboard(session)!r}")


def copy_in_linux_while_asking(text):
    """A Linux application copies `text` while the first box is up."""
    return lambda session: copy_in_linux(session, text)


def unicode_after(text):
    """The CF_UNICODETEXT block the clipboard holds after the program wrote `text`: UTF-16 units and a zero one."""
    return text.encode("utf-16-le") + b"\0\0"


# Each case: how the clipboard is set up (put, put_options, setup, xclip), any hold by another program from the
# start (hold), the boxes the program must show, each checked and answered (boxes), what another program does while
# the first box is up (while_first_box: a function of the session that may return a hold), and afterwards: the
# CF_TEXT block, or None for no text (after), formats that must still be there (kept) or must be gone (gone), what a
# Linux application pastes (desktop_after), and where given the CF_UNICODETEXT block (unicode_after), the locale
# (locale_after, four hex digits) and the format listed first, the one the program placed (placed_first). The
# program's exit code must be 0 in every one.
CASES = {
    "typical text": dict(put=b"tHE qUICK bROWN fOX", after=text_after(b"The Quick Brown Fox")),
    # Answered No, the program leaves the clipboard as it was, formats of other programs included.
    "mostly lowercase answered No": dict(put=b"Hello world", put_options=["beside-marker"], boxes=[question(NO)],
                                         after=text_after(b"Hello world"), kept=[MARKER]),
    "mostly lowercase answered Yes": dict(put=b"Hello world", boxes=[question(YES)],
                                          after=text_after(b"hELLO WORLD")),
    "exactly half lowercase asks nothing": dict(put=b"abCD", after=text_after(b"ABcd")),
    "empty text": dict(put=b"", after=text_after(b"")),
    "picture only": dict(setup="picture", boxes=[NO_TEXT_BOX], after=None, kept=[CF_DIB]),
    "empty clipboard": dict(setup="empty", boxes=[NO_TEXT_BOX], after=None),
    "held by another program throughout": dict(
        put=b"tHE qUICK", hold=["stdin"], boxes=[box(NO_TEXT, "information", OK, OK, clipboard=HELD)],
        after=text_after(b"tHE qUICK")),
    # The hold ends 80 ms after the program's window appears, well inside its busy-clipboard wait.
    "held briefly while the program starts": dict(put=b"tHE qUICK", hold=["80", "qUENTAro"],
                                                  after=text_after(b"The Quick")),
    # Another program takes the clipboard while the question is up and keeps it: the write cannot happen.
    "held from the question on": dict(put=b"Hello world", boxes=[question(YES), NOT_SET_BOX],
                                      while_first_box=take_hold, after=text_after(b"Hello world")),
    # What the user copies while the question is up is newer than the program's text: it stays, and the program
    # says it could not set the clipboard.
    "copied while asking, answered Yes": dict(put=b"Hello world", boxes=[question(YES), NOT_SET_FREE_BOX],
                                              while_first_box=copy_text(b"NEW COPIED TEXT"),
                                              after=text_after(b"NEW COPIED TEXT")),
    "copied while asking, answered No": dict(put=b"Hello world", boxes=[question(NO)],
                                             while_first_box=copy_text(b"NEW COPIED TEXT"),
                                             after=text_after(b"NEW COPIED TEXT")),
    "copied in a Linux application while asking, answered Yes": dict(
        put=b"Hello world", boxes=[question(YES), NOT_SET_FREE_BOX], while_first_box=copy_in_linux_while_asking("COPIED IN LINUX"),
        after=text_after(b"COPIED IN LINUX"), desktop_after="COPIED IN LINUX"),
    "every byte but zero, only letters change": dict(put=bytes(range(1, 256)),
                                                     after=text_after(bytes(range(1, 256)).swapcase())),
    # Code page 1252's accented letters are neither counted as lowercase nor changed; counted, they would ask.
    "accented letters left alone": dict(put="àéîõüç xY".encode("cp1252"),
                                        after=text_after("àéîõüç Xy".encode("cp1252"))),
    # The text ends at the first zero; the bytes after it are not part of it and are not written back.
    "zero inside the text": dict(put=b"ABc\0dEF", after=text_after(b"abC")),
    "other formats gone after a write": dict(put=b"tHE qUICK", put_options=["beside-marker"],
                                             after=text_after(b"The Quick"), gone=[MARKER]),
    # Wine's SetClipboardData zeroes the last byte of every CF_TEXT block, so a block placed without a zero
    # reaches the program with its last byte replaced by one: the "!" here never arrives.
    "block without a zero": dict(put=b"tHE qUICK bROWN fOX!", put_options=["no-zero"],
                                 after=text_after(b"The Quick Brown Fox")),
    "several MiB of text": dict(put=SEVERAL_MIB, after=text_after(SEVERAL_MIB.swapcase())),
    # A Linux application owns the X clipboard; wine hands the program its UTF-8 as code page 1252 bytes.
    "text copied from a Linux application": dict(
        xclip="Straße ÄÖÜ tHE qUICK", after=text_after("sTRAßE ÄÖÜ The Quick".encode("cp1252")),
        desktop_after="sTRAßE ÄÖÜ The Quick"),
    # Placed as ANSI text by a Windows program, the text is read and written as ANSI text, byte for byte, and the
    # locale it came with goes back beside it.
    "ANSI text from a Windows program stays ANSI": dict(
        put="Straße ÄÖÜ tHE qUICK".encode("cp1252"), after=text_after("sTRAßE ÄÖÜ The Quick".encode("cp1252")),
        placed_first="1", locale_after="0409", desktop_after="sTRAßE ÄÖÜ The Quick"),
    # The clipboard converts a Unicode text to ANSI with the code page of its locale, 932 here, not the system's
    # 1252: the katakana stay whole and the locale is written back, so a paste shows them.
    "Japanese text with its locale on a Western system": dict(
        put="アイウ tHE".encode("utf-8"), put_options=["unicode", "locale=0411"],
        after=text_after("アイウ The".encode("cp932")), placed_first="1", locale_after="0411",
        desktop_after="アイウ The"),
    # 1252 holds none of these: the program inverts the Unicode text and places it; only the letters change. The
    # ANSI text is what wine makes of it.
    "kanji and an emoji copied from a Linux application": dict(
        xclip="日本 tEXT 😀", after=text_after(b"?? Text ??"), unicode_after=unicode_after("日本 Text 😀"),
        placed_first="13", locale_after="0409", desktop_after="日本 Text 😀"),
    # The ANSI stand-in for Omega is the letter O, which would come back as o.
    "Omega stays Omega": dict(xclip="Ω", after=text_after(b"O"), unicode_after=unicode_after("Ω"),
                              desktop_after="Ω"),
    "Unicode text placed by a Windows program": dict(
        put="Ω tHE 😀".encode("utf-8"), put_options=["unicode"], after=text_after(b"O The ??"),
        unicode_after=unicode_after("Ω The 😀"), placed_first="13", desktop_after="Ω The 😀"),
    # The question is asked about the ANSI text wine offers, "?? Hello world", on the Unicode path too.
    "mostly lowercase Unicode text answered Yes": dict(
        xclip="😀 Hello world", boxes=[question(YES)], after=text_after(b"?? hELLO WORLD"),
        unicode_after=unicode_after("😀 hELLO WORLD"), desktop_after="😀 hELLO WORLD"),
    "mostly lowercase Unicode text answered No": dict(
        xclip="😀 Hello world", boxes=[question(NO)], after=text_after(b"?? Hello world"),
        desktop_after="😀 Hello world"),
}

SJIS_KANA = "アイウ".encode("cp932")  # 83 41 83 43 83 45: every trail byte is an uppercase letter
SJIS_FULLWIDTH_B = "Ｂ".encode("cp932")  # 82 61: a trail byte in the lowercase range
CASES_932 = {
    "double-byte characters kept whole": dict(put=SJIS_KANA + b" tHE qUICK",
                                              after=text_after(SJIS_KANA + b" The Quick")),
    # Counting the trail bytes would make five lowercase of eight bytes, more than half: a question.
    "trail bytes not counted as lowercase": dict(put=SJIS_FULLWIDTH_B * 3 + b"xy",
                                                 after=text_after(SJIS_FULLWIDTH_B * 3 + b"XY")),
    "double-byte text copied from a Linux application": dict(
        xclip="アイウ tHE", after=text_after(SJIS_KANA + b" The"), desktop_after="アイウ The"),
}

SMOKE = ["typical text", "mostly lowercase answered Yes", "picture only"]
SMOKE_932 = ["double-byte characters kept whole"]


def put_text(session, data, options=()):
    """Places exact CF_TEXT bytes; several MiB go through a file, as they do not fit on a command line."""
    if len(data) > 4000:
        path = os.path.join(session.workdir, "text.bin")
        with open(path, "wb") as file:
            file.write(data)
        argument = "@Z:" + path.replace("/", "\\")
    else:
        argument = data.hex()
    return session.helper("put_clipboard_text", argument, *options)


def read_clipboard(session):
    """The clipboard's formats and its CF_TEXT block (None when it has none), as read_clipboard_text saw them."""
    formats, details = read_clipboard_details(session, unicode=False)
    return formats, details["text"]


def read_clipboard_details(session, unicode=True):
    """The clipboard's formats and a dict of its CF_TEXT and (when asked for) CF_UNICODETEXT blocks, each None when
    absent, and its locale as four hex digits or "none"."""
    code, said = session.helper("read_clipboard_text", *(["unicode"] if unicode else []))
    lines = dict(line.split(":", 1) for line in said.split("\n") if ":" in line)
    if code != 0 or "formats" not in lines or "text" not in lines:
        raise AssertionError(f"read_clipboard_text failed: {said}")
    # Registered formats come by name in quotes, and a name may hold spaces.
    formats = re.findall(r"'[^']*'|\S+", lines["formats"])
    details = {"locale": lines.get("locale", "none").strip()}
    for key in ("text", "unicode"):
        block = lines.get(key, "none").strip()
        details[key] = None if block == "none" else bytes.fromhex(block)
    return formats, details


def release(hold):
    """Ends another program's hold on the clipboard and checks that it let go."""
    hold.stdin.close()
    said = hold.stdout.read().strip()
    hold.wait(30)
    if said != b"released":
        raise AssertionError(f"hold_clipboard said {said!r} instead of releasing")


SESSION = None


class ProgramCases(unittest.TestCase):
    """Runs one program file through a table of cases; subclasses pick the program and the cases."""

    program = None
    start_timeout = 30

    def setUp(self):
        # Whatever a case leaves running, a failed one above all, ends before the next case: no hold leaks into it.
        self.addCleanup(SESSION.end_helpers)

    def run_program(self, name, case):
        self.set_up_clipboard(case)
        holds = []
        if "hold" in case:
            hold = SESSION.start_helper("hold_clipboard", *case["hold"])
            self.assertEqual(hold.stdout.readline(), b"held\n")
            holds.append(hold)
        program = SESSION.start_program(self.program)
        started = time.monotonic()
        try:
            for number, expected in enumerate(case.get("boxes", [])):
                self.check_box(name, expected, first=number == 0)
                if number == 0 and "while_first_box" in case:
                    holds.append(case["while_first_box"](SESSION))
                self.press(name, expected["answer"])
                if number == 0 and self.start_timeout > 30:
                    print(f"first box after {time.monotonic() - started:.0f} s ... ", end="", flush=True)
            self.wait_for_exit(name, program)
        finally:
            self.end_program(program)
        for hold in holds:
            if hold:
                release(hold)
        self.check_clipboard(name, case)

    def set_up_clipboard(self, case):
        if "put" in case:
            code, said = put_text(SESSION, case["put"], case.get("put_options", []))
            self.assertEqual(code, 0, f"placing the text failed: {said}")
        elif case.get("setup") == "picture":
            self.assertEqual(SESSION.helper("put_clipboard_picture"), (0, "placed picture"))
        elif case.get("setup") == "empty":
            self.assertEqual(SESSION.helper("empty_clipboard"), (0, "emptied"))
        elif "xclip" in case:
            SESSION.helper("empty_clipboard")
            copy_in_linux(SESSION, case["xclip"])

    def check_clipboard(self, name, case):
        formats, details = read_clipboard_details(SESSION, unicode="unicode_after" in case)
        self.assertSameText(details["text"], case["after"], f"{name}: the clipboard's CF_TEXT after the run")
        if "unicode_after" in case:
            self.assertEqual(details["unicode"], case["unicode_after"], f"{name}: the CF_UNICODETEXT after the run")
        if "locale_after" in case:
            self.assertEqual(details["locale"], case["locale_after"], f"{name}: the clipboard's locale after the run")
        if "placed_first" in case:
            self.assertEqual(formats[:1], [case["placed_first"]], f"{name}: the format the program placed")
        for kept in case.get("kept", []):
            self.assertIn(kept, formats, f"{name}: a format that must still be there")
        for gone in case.get("gone", []):
            self.assertNotIn(gone, formats, f"{name}: a format that must be gone")
        if "desktop_after" in case:
            shown = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=SESSION.env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=30).stdout
            self.assertEqual(shown.decode("utf-8", "replace"), case["desktop_after"],
                             f"{name}: what a Linux application pastes")

    def assertSameText(self, seen, wanted, what):
        """Exact comparison; a mismatch in a text of several MiB is shown where it starts, not in full."""
        if seen is None or wanted is None or len(wanted) < 10000 or seen == wanted:
            self.assertEqual(seen, wanted, what)
            return
        at = next((i for i, (a, b) in enumerate(zip(seen, wanted)) if a != b), min(len(seen), len(wanted)))
        self.fail(f"{what}: {len(seen)} bytes seen, {len(wanted)} wanted; from byte {at} it saw "
                  f"{seen[at:at + 40]!r} where {wanted[at:at + 40]!r} was wanted")

    def check_box(self, name, expected, first):
        """Checks the box and whether another program can open the clipboard while it is up."""
        # The first box of an emulated 32-bit run comes only after wine has started, nearly a minute.
        timeout = self.start_timeout if first else 30
        code, shown = SESSION.helper("answer_message_box", CAPTION.hex(), "show", str(timeout * 1000),
                                     timeout=timeout + 30)
        want = "\n".join([f"caption: {CAPTION.hex()}", f"text: {expected['text'].hex()}",
                          f"icon: {expected['icon']}", f"buttons: {BUTTONS[expected['buttons']]}", OWNER])
        self.assertEqual((code, shown), (0, want), f"{name}: the box shown")
        self.assertEqual(SESSION.helper("try_open_clipboard")[1], expected["clipboard"],
                         f"{name}: another program opening the clipboard while the box is up")

    def press(self, name, answer):
        code, pressed = SESSION.helper("answer_message_box", CAPTION.hex(), str(answer), "30000")
        self.assertEqual((code, pressed.split("\n")[-1]), (0, f"pressed {answer}"), f"{name}: pressing {answer}")

    def end_program(self, program):
        """Kills the program if a failed case left it running, and forgets it."""
        if program.poll() is None:
            program.kill()
            program.wait()
        SESSION.finished(program)

    def wait_for_exit(self, name, program):
        try:
            code = program.wait(self.start_timeout)
        except subprocess.TimeoutExpired:
            _, shown = SESSION.helper("answer_message_box", CAPTION.hex(), "show", "1000")
            self.fail(f"{name}: the program did not end; what it shows: {shown}")
        self.assertEqual(code, 0, f"{name}: exit code")


def make_case_test(name):
    def test(self):
        self.run_program(name, self.cases[name])

    return test


def cases_class(title, program, names, table, start_timeout):
    attributes = {"program": program, "cases": table, "start_timeout": start_timeout}
    for name in names:
        attributes["test_" + name.replace(" ", "_").replace(",", "")] = make_case_test(name)
    return type(title, (ProgramCases,), attributes)


class VersionRecord(unittest.TestCase):
    """The version record and the icon, read back the way Windows' Explorer reads them."""

    files = ()

    def test_version_record(self):
        want = {
            "fixed": "signature feef04bd file 00000000.00000000 product 00000000.00000000 mask 3f flags 0 os 40004 "
                     "type 1 subtype 0 date 0.0",
            "translation": "0409,04b0",
            "FileDescription": b"qUENTAro".hex(),
            "FileVersion": b"v0.93\xdf980622".hex(),
            "InternalName": b"qUENTAro".hex(),
            "OriginalFilename": b"qUENTAro.exe".hex(),
            "ProductName": b"qUENTAro".hex(),
            "ProductVersion": b"0.93\xdf980622".hex(),
        }
        for path in self.files:
            with self.subTest(path=path):
                code, said = SESSION.helper("read_version_record", path)
                entries = dict(line.split(": ", 1) for line in said.split("\n") if ": " in line)
                self.assertEqual((code, {name: entries.get(name) for name in want}), (0, want), said)

    def test_icon_group(self):
        for path in self.files:
            with self.subTest(path=path):
                code, said = SESSION.helper("find_icon_group", path, "102")
                self.assertEqual((code, said.split("\n")[0].split(":")[0]), (0, "icon group 102"), said)
                self.assertNotIn("absent", said)
                self.assertNotIn("missing", said)


class LargeText(ProgramCases):
    """A text larger than a 32-bit process with 2 GiB of address space can invert (the program and wine each hold
    copies of it): the PE32 is large-address-aware, so on 64-bit systems it has 4 GiB and inverts it."""

    MIB = 640
    start_timeout = 120

    def test_text_above_the_2_gib_limit(self):
        line = b"tHE qUICK bROWN fOX jUMPS oVER tHE lAZY dOG 0123456789\r\n"
        data = line * (self.MIB * 1024 * 1024 // len(line))
        code, said = put_text(SESSION, data)
        self.assertEqual(code, 0, f"placing the text failed: {said}")
        expected = os.path.join(SESSION.workdir, "expected.bin")
        with open(expected, "wb") as file:
            file.write(data.swapcase())
        block_size = len(data) + 1
        del data
        program = SESSION.start_program(self.program)
        try:
            self.wait_for_exit(f"{self.MIB} MiB", program)
        finally:
            self.end_program(program)
        code, said = SESSION.helper("compare_clipboard_text", "@Z:" + expected.replace("/", "\\"), timeout=120)
        os.remove(expected)
        self.assertEqual((code, said), (0, f"same {block_size} bytes"))


def main():
    global SESSION
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the real PE32 qUENTAro.exe")
    parser.add_argument("--twin", required=True, help="the 64-bit build of the same source")
    parser.add_argument("--helpers", required=True, help="folder of the 64-bit helper programs")
    parser.add_argument("--prefix", required=True, help="the suite's own wine prefix (made when missing)")
    parser.add_argument("--full", action="store_true", help="every case on the PE32 too, even when emulated")
    parser.add_argument("-k", dest="pattern", help="only tests whose names contain this")
    options = parser.parse_args()

    emulated = i386_is_emulated() and not options.full
    program_timeout = 240 if i386_is_emulated() else 30
    pe32_names = SMOKE if emulated else list(CASES)
    pe32_names_932 = SMOKE_932 if emulated else list(CASES_932)
    print(f"PE32 runs {'the smoke subset: 32-bit is emulated' if emulated else 'every case'}", flush=True)

    program, twin = os.path.abspath(options.program), os.path.abspath(options.twin)
    VersionRecord.files = (program, twin)
    groups_1252 = [
        cases_class("Twin", twin, list(CASES), CASES, 30),
        cases_class("Program", program, pe32_names, CASES, program_timeout),
        VersionRecord,
    ]
    # Hundreds of MiB through an emulated 32-bit wine would take too long.
    if not i386_is_emulated():
        LargeText.program = program
        groups_1252.append(LargeText)
    groups_932 = [
        cases_class("TwinCodePage932", twin, list(CASES_932), CASES_932, 30),
        cases_class("ProgramCodePage932", program, pe32_names_932, CASES_932, program_timeout),
    ]

    def suite_of(groups):
        suite = unittest.TestSuite()
        for group in groups:
            for test in unittest.defaultTestLoader.loadTestsFromTestCase(group):
                if not options.pattern or options.pattern in test.id():
                    suite.addTest(test)
        return suite

    for path in (program, twin, os.path.join(options.helpers, "stay_idle.exe")):
        if not os.path.exists(path):
            print(f"missing {path}: build the win32 preset first")
            print("0 passed, 1 failed")
            return 1

    began = time.monotonic()
    runner = unittest.TextTestRunner(verbosity=2, stream=sys.stdout)
    results = []
    # A private display, always; ctest's SIGTERM at its time limit and Ctrl-C end the session like any other path.
    try:
        with Session(options.prefix, options.helpers, locale="C.UTF-8") as SESSION:
            results.append(runner.run(suite_of(groups_1252)))
            SESSION.switch_locale("ja_JP.UTF-8")
            results.append(runner.run(suite_of(groups_932)))
    except KeyboardInterrupt as stop:
        print(f"\nstopped ({stop or 'Ctrl-C'}); every process of the session has ended")
        return 1
    ran = sum(result.testsRun for result in results)
    # A test with several subtests may fail more than once; it is still one test.
    failed = len({getattr(test, "test_case", test).id()
                  for result in results for test, _ in result.failures + result.errors})
    print(f"end-to-end took {time.monotonic() - began:.0f} s")
    print(f"{ran - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
