"""qUENTAro.exe under wine, end to end: each case of the table on the PE32 and on its 64-bit twin, the version
record and the icon as Windows reads them, and a text larger than 2 GiB of address space can invert."""

import subprocess

import pytest
from helper_programs import (BUTTONS, CAPTION, BoxShown, Format, compare_clipboard_text, empty_clipboard,
                             find_icon_group, place_blocks, place_file, press_button, put_picture, read_clipboard,
                             read_version_record, release, show_box, start_hold, try_open_clipboard)
from build_paths import i386_is_emulated
from wine_session import wine_exceptions

from cases import Setup
from clipboard_actions import copy_in_linux, read_desktop_clipboard

# The owner is disabled while its box is up; WS_OVERLAPPEDWINDOW plus the WS_CLIPSIBLINGS that every overlapped
# window gets, and never WS_VISIBLE.
OWNER = "class 'qUENTAro' visible 0 style 0ccf0000"
BUILDS = ("pe32", "twin")
SET_UP = {Setup.PICTURE: put_picture, Setup.EMPTY: empty_clipboard}


def start_timeout(program):
    """The first box of an emulated 32-bit run comes only after wine has started, nearly a minute."""
    return 240 if program == "pe32" and i386_is_emulated() else 30


def test_case(session, programs, program, case, tmp_path):
    set_up_clipboard(session, case)
    before = read_clipboard(session) if case.needs_before else None
    holds = [start_hold(session, *case.hold.arguments)] if case.hold else []
    timeout = start_timeout(program)
    exceptions = str(tmp_path / "exceptions.log")
    running = session.start_program(programs[program], exception_log=exceptions)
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
    assert wine_exceptions(exceptions) == [], "exceptions the program raised"
    check_clipboard(session, case, before)


def set_up_clipboard(session, case):
    if case.put:
        place_blocks(session, case.put)
    elif case.setup:
        SET_UP[case.setup](session)
    else:
        empty_clipboard(session)
        copy_in_linux(session, case.xclip)


def check_clipboard(session, case, before):
    after = read_clipboard(session)
    assert_same_text(after.text, case.after, "the clipboard's CF_TEXT after the run")
    failures = [failure for failure in (check.failure(before, after) for check in case.expect) if failure]
    assert failures == [], "the clipboard after the run"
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
    shown = show_box(session, timeout)
    want = BoxShown(found=True, caption=CAPTION, text=box.text, icon=box.icon.value, buttons=BUTTONS[box.buttons],
                    owner=OWNER)
    assert shown == want, f"the box shown: {shown.said}"
    assert try_open_clipboard(session) == box.clipboard, "another program opening the clipboard while the box is up"


def press(session, answer):
    pressed = press_button(session, answer)
    assert pressed.done, f"pressing {answer!r}: {pressed.said}"


def wait_for_exit(session, running, timeout):
    try:
        code = running.wait(timeout)
    except subprocess.TimeoutExpired:
        pytest.fail(f"the program did not end; what it shows: {show_box(session, 1).said}")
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
    record = read_version_record(session, programs[program])
    assert (record.found, {name: record.entries.get(name) for name in want}) == (True, want), record.said


@pytest.mark.parametrize("program", BUILDS)
def test_icon_group(session, programs, program):
    """Icon group 102, found the way the shell finds the file's icon."""
    group = find_icon_group(session, programs[program], 102)
    assert (group.found, group.heading) == (True, "icon group 102"), group.said
    assert group.complete, group.said


@pytest.mark.slow
def test_text_above_the_2_gib_limit(session, programs, tmp_path):
    """A text larger than a 32-bit process with 2 GiB of address space can invert (the program and wine each hold
    copies of it): the PE32 is large-address-aware, so on 64-bit systems it has 4 GiB and inverts it."""
    mib = 640
    line = b"tHE qUICK bROWN fOX jUMPS oVER tHE lAZY dOG 0123456789\r\n"
    data = line * (mib * 1024 * 1024 // len(line))
    text = tmp_path / "text.bin"
    text.write_bytes(data)
    expected = tmp_path / "expected.bin"
    expected.write_bytes(data.swapcase())
    block_size = len(data) + 1
    del data
    place_file(session, Format.CF_TEXT, str(text))
    text.unlink()
    exceptions = str(tmp_path / "exceptions.log")
    running = session.start_program(programs["pe32"], exception_log=exceptions)
    try:
        wait_for_exit(session, running, 120)
    finally:
        end_program(session, running)
    assert wine_exceptions(exceptions) == [], "exceptions the program raised"
    said = compare_clipboard_text(session, str(expected), timeout=120)
    expected.unlink()
    assert said == f"same {block_size} bytes"
