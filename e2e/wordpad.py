"""Wine's WordPad, a real RTF program, driven as a user drives it: opened on a file, its keys pressed through the X
server (xdotool), so that it copies, pastes and saves with the clipboard as it does for a person."""

import os
import subprocess
import time

from wait_until import wait_until
from wine_session import Session

# Where Wine installs it in every prefix, the suite's own included.
WORDPAD = r"C:\Program Files\Windows NT\Accessories\wordpad.exe"


def xdotool(session: Session, *arguments: str) -> str:
    done = subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=session.display),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    return done.stdout.decode("utf-8", "replace").strip()


def open_in_wordpad(session: Session, path: str, timeout: float = 60) -> tuple[subprocess.Popen, str]:
    """Starts WordPad on a file and returns it with its X window once the window's title names the file: before
    that, WordPad shows an empty "Document"."""
    wordpad = session.spawn([session.wine64, WORDPAD, "Z:" + os.path.abspath(path).replace("/", "\\")])
    title = f"{os.path.basename(path)} - Wine Wordpad"
    found: list[str] = []

    def window_up() -> bool:
        found[:] = xdotool(session, "search", "--onlyvisible", "--name", f"^{title}$").split()
        return bool(found)

    if not wait_until(window_up, timeout, every=0.2):
        raise AssertionError(f"WordPad never showed {title!r}: {session.errors()[-600:]}")
    return wordpad, found[0]


def press_keys(session: Session, window: str, *keys: str) -> None:
    """Brings the window to the front and presses the keys there, one after the other, as a person would: Wine takes
    no keys sent to a window in the background (XSendEvent), only those of the keyboard (XTEST)."""
    xdotool(session, "windowactivate", "--sync", window)
    for key in keys:
        xdotool(session, "key", "--clearmodifiers", key)
        # WordPad handles a key in its own time; a second key before the first one's work can be lost.
        time.sleep(0.3)


def close_wordpad(session: Session, wordpad: subprocess.Popen, window: str) -> None:
    """Closes WordPad as a user does (Alt+F4; the document was saved, so it asks nothing), or ends it."""
    if wordpad.poll() is None:
        press_keys(session, window, "alt+F4")
        try:
            wordpad.wait(10)
        except subprocess.TimeoutExpired:
            wordpad.kill()
            wordpad.wait()
    session.finished(wordpad)
