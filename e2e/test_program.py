"""qUENTAro.exe under wine, end to end: each case of the table on the PE32 and on its 64-bit twin, the version
record and the icon as Windows reads them, and a text larger than 2 GiB of address space can invert."""

import os
import subprocess

import pytest
from wine_session import CAPTION, helper_file_argument, i386_is_emulated

from cases import OK, YES
from clipboard_actions import copy_in_linux, put_text, read_desktop_clipboard, release, start_hold

# The buttons' control ids and texts, as wine labels them.
BUTTONS = {OK: "1:" + b"OK".hex(), YES: "6:" + b"&Yes".hex() + " 7:" + b"&No".hex()}
# The owner is disabled while its box is up; WS_OVERLAPPEDWINDOW plus the WS_CLIPSIBLINGS that every overlapped
# window gets, and never WS_VISIBLE.
OWNER = "owner: class 'qUENTAro' visible 0 style 0ccf0000"
BUILDS = ("pe32", "twin")


def start_timeout(program):
    """The first box of an emulated 32-bit run comes only after wine has started, nearly a minute."""
    return 240 if program == "pe32" and i386_is_emulated() else 30


def test_case(session, programs, program, case):
    set_up_clipboard(session, case)
    holds = [start_hold(session, *case.hold)] if case.hold else []
    timeout = start_timeout(program)
    running = session.start_program(programs[program])
    try:
        for number, box in enumerate(case.boxes):
            check_box(session, box, timeout if number == 0 else 30)
            if number == 0 and case.while_first_box:
                holds.append(case.while_first_box(session))
            press(session, box.answer)
        wait_for_exit(session, running, timeout)
    finally:
        end_program(session, running)
    for hold in holds:
        if hold:
            release(hold)
    check_clipboard(session, case)


def set_up_clipboard(session, case):
    if case.put is not None:
        code, said = put_text(session, case.put, case.put_options)
        assert code == 0, f"placing the text failed: {said}"
    elif case.setup:
        helper, done = case.setup.value
        assert session.helper(helper) == (0, done)
    else:
        session.helper("empty_clipboard")
        copy_in_linux(session, case.xclip)


def check_clipboard(session, case):
    formats, details = session.read_clipboard(unicode=case.unicode_after is not None)
    assert_same_text(details["text"], case.after, "the clipboard's CF_TEXT after the run")
    if case.unicode_after is not None:
        assert details["unicode"] == case.unicode_after, "the clipboard's CF_UNICODETEXT after the run"
    if case.locale_after is not None:
        assert details["locale"] == case.locale_after, "the clipboard's locale after the run"
    if case.placed_first is not None:
        assert formats[:1] == [case.placed_first], "the format the program placed"
    for kept in case.kept:
        assert kept in formats, "a format that must still be there"
    for gone in case.gone:
        assert gone not in formats, "a format that must be gone"
    if case.desktop_after is not None:
        assert read_desktop_clipboard(session) == case.desktop_after, "what a Linux application pastes"


def assert_same_text(seen, wanted, what):
    """Exact comparison; a mismatch in a text of several MiB is shown where it starts, not in full."""
    if seen is None or wanted is None or len(wanted) < 10000 or seen == wanted:
        assert seen == wanted, what
        return
    at = next((i for i, (a, b) in enumerate(zip(seen, wanted)) if a != b), min(len(seen), len(wanted)))
    pytest.fail(f"{what}: {len(seen)} bytes seen, {len(wanted)} wanted; from byte {at} it saw "
                f"{seen[at:at + 40]!r} where {wanted[at:at + 40]!r} was wanted", pytrace=False)


def check_box(session, box, timeout):
    """Checks the box and whether another program can open the clipboard while it is up."""
    shown = session.helper("answer_message_box", CAPTION.hex(), "show", str(timeout * 1000), timeout=timeout + 30)
    want = "\n".join([f"caption: {CAPTION.hex()}", f"text: {box.text.hex()}", f"icon: {box.icon}",
                      f"buttons: {BUTTONS[box.buttons]}", OWNER])
    assert shown == (0, want), "the box shown"
    assert session.helper("try_open_clipboard")[1] == box.clipboard, \
        "another program opening the clipboard while the box is up"


def press(session, answer):
    code, pressed = session.helper("answer_message_box", CAPTION.hex(), str(answer), "30000")
    assert (code, pressed.split("\n")[-1]) == (0, f"pressed {answer}"), f"pressing {answer}"


def wait_for_exit(session, running, timeout):
    try:
        code = running.wait(timeout)
    except subprocess.TimeoutExpired:
        _, shown = session.helper("answer_message_box", CAPTION.hex(), "show", "1000")
        pytest.fail(f"the program did not end; what it shows: {shown}")
    assert code == 0, "exit code"


def end_program(session, running):
    """Kills the program if a failed case left it running, and forgets it."""
    if running.poll() is None:
        running.kill()
        running.wait()
    session.finished(running)


@pytest.mark.parametrize("program", BUILDS)
def test_version_record(session, programs, program):
    """The version record read back the way Windows' Explorer reads it."""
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
    code, said = session.helper("read_version_record", programs[program])
    entries = dict(line.split(": ", 1) for line in said.split("\n") if ": " in line)
    assert (code, {name: entries.get(name) for name in want}) == (0, want), said


@pytest.mark.parametrize("program", BUILDS)
def test_icon_group(session, programs, program):
    """Icon group 102, found the way the shell finds the file's icon."""
    code, said = session.helper("find_icon_group", programs[program], "102")
    assert (code, said.split("\n")[0].split(":")[0]) == (0, "icon group 102"), said
    assert "absent" not in said
    assert "missing" not in said


# Hundreds of MiB through an emulated 32-bit wine would take too long.
@pytest.mark.skipif(i386_is_emulated(), reason="32-bit is emulated here")
def test_text_above_the_2_gib_limit(session, programs):
    """A text larger than a 32-bit process with 2 GiB of address space can invert (the program and wine each hold
    copies of it): the PE32 is large-address-aware, so on 64-bit systems it has 4 GiB and inverts it."""
    mib = 640
    line = b"tHE qUICK bROWN fOX jUMPS oVER tHE lAZY dOG 0123456789\r\n"
    data = line * (mib * 1024 * 1024 // len(line))
    code, said = put_text(session, data)
    assert code == 0, f"placing the text failed: {said}"
    expected = os.path.join(session.workdir, "expected.bin")
    with open(expected, "wb") as file:
        file.write(data.swapcase())
    block_size = len(data) + 1
    del data
    running = session.start_program(programs["pe32"])
    try:
        wait_for_exit(session, running, 120)
    finally:
        end_program(session, running)
    code, said = session.helper("compare_clipboard_text", helper_file_argument(expected), timeout=120)
    os.remove(expected)
    assert (code, said) == (0, f"same {block_size} bytes")
