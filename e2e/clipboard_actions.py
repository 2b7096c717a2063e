"""What other programs do with the clipboard around a run of qUENTAro: place, read, hold and copy, through our own
helper programs and xclip."""

import os
import time

import wine_session
from wine_session import helper_file_argument


def put_text(session, data, options=()):
    """Places exact CF_TEXT bytes; several MiB go through a file, as they do not fit on a command line."""
    if len(data) > 4000:
        path = os.path.join(session.workdir, "text.bin")
        with open(path, "wb") as file:
            file.write(data)
        argument = helper_file_argument(path)
    else:
        argument = data.hex()
    return session.helper("put_clipboard_text", argument, *options)


def read_clipboard(session):
    """The clipboard's formats and its CF_TEXT block (None when it has none), as read_clipboard_text saw them."""
    formats, details = session.read_clipboard()
    return formats, details["text"]


def copy_in_linux(session, text):
    """As a Linux application copies (the session's one xclip copy). Returns once wine offers a text other than the
    one before."""
    before = read_clipboard(session)[1]
    session.copy_in_linux(text.encode("utf-8"))
    for _ in range(100):
        if read_clipboard(session)[1] not in (None, before):
            return
        time.sleep(0.1)
    raise AssertionError(f"wine never saw the text xclip placed; clipboard: {read_clipboard(session)!r}")


def read_desktop_clipboard(session):
    """What a Linux application pastes; None when it finds no text."""
    pasted = wine_session.read_desktop_clipboard(session.display)
    return None if pasted is None else pasted.decode("utf-8", "replace")


def start_hold(session, *args):
    """Another program opens the clipboard and keeps it open until release() or the end of the test."""
    hold = session.start_helper("hold_clipboard", *args)
    if hold.stdout.readline() != b"held\n":
        raise AssertionError("hold_clipboard could not open the clipboard")
    return hold


def release(hold):
    """Ends another program's hold on the clipboard and checks that it let go."""
    hold.stdin.close()
    said = hold.stdout.read().strip()
    hold.wait(30)
    if said != b"released":
        raise AssertionError(f"hold_clipboard said {said!r} instead of releasing")


# What another program does while the program's first box is up: a function of the session that may return a hold.

def take_hold(session):
    """Another program opens the clipboard and keeps it open until the case releases it."""
    return start_hold(session, "stdin")


def copy_text(data):
    """Another Windows program copies `data`."""
    def copy(session):
        code, said = put_text(session, data)
        if code != 0:
            raise AssertionError(f"placing the newer text failed: {said}")
    return copy


def copy_text_in_linux(text):
    """A Linux application copies `text`."""
    return lambda session: copy_in_linux(session, text)
