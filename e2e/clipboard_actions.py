"""What other programs do with the clipboard around a run of qUENTAro: hold it and copy to it, through our own
helper programs and xclip, and the text a Linux application pastes."""

import desktop_clipboard
from helper_programs import Block, Format, place_blocks, read_clipboard, start_hold
from wait_until import wait_until


def copy_in_linux(session, text):
    """As a Linux application copies (the session's one xclip copy). Returns once wine offers a text other than the
    one before."""
    def offered():
        return read_clipboard(session, only=(Format.CF_TEXT,)).text

    before = offered()
    session.copy_in_linux(text.encode("utf-8"))
    if not wait_until(lambda: offered() not in (None, before), 30, every=0.1):
        raise AssertionError(f"wine never saw the text xclip placed; clipboard: {read_clipboard(session)!r}")


def read_desktop_clipboard(session):
    """What a Linux application pastes; None when it finds no text."""
    pasted = desktop_clipboard.read_desktop_clipboard(session.display)
    return None if pasted is None else pasted.decode("utf-8", "replace")


# What another program does while the program's first box is up: a function of the session that may return a hold.

def take_hold(session):
    """Another program opens the clipboard and keeps it open until the case releases it."""
    return start_hold(session, "stdin")


def copy_text(data):
    """Another Windows program copies `data` as CF_TEXT."""
    return lambda session: place_blocks(session, [Block(Format.CF_TEXT, data)])


def copy_text_in_linux(text):
    """A Linux application copies `text`."""
    return lambda session: copy_in_linux(session, text)
