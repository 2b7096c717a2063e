"""The X desktop around Wine: a private Xvfb display, the owner of the CLIPBOARD selection, and the clipboard as a
Linux application copies and pastes it (xclip)."""

import ctypes
import os
import subprocess
from typing import IO, Callable, Mapping, Optional, Union

from wait_until import wait_until

Output = Union[int, IO[bytes], None]


def start_xvfb(stderr: Output = subprocess.DEVNULL,
               preexec_fn: Optional[Callable[[], None]] = None) -> tuple[subprocess.Popen, Optional[str]]:
    """A private X server in its own session, and its display (None when it did not start). Xvfb picks a free display
    number itself and writes it to the descriptor."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                            start_new_session=True, preexec_fn=preexec_fn)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    return xvfb, (":" + number if number else None)


def open_x11() -> ctypes.CDLL:
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def check_display(display: str) -> None:
    """Fails plainly when nothing answers at that display."""
    x11 = open_x11()
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"the display {display} (DISPLAY) cannot be opened: start the desktop's X server, or "
                           "unset DISPLAY to run on a private display")
    x11.XCloseDisplay(connection)


def selection_owner(display: str) -> int:
    """The X window that owns the CLIPBOARD selection on that display, 0 when none does."""
    x11 = open_x11()
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open the X display {display}")
    try:
        return x11.XGetSelectionOwner(connection, x11.XInternAtom(connection, b"CLIPBOARD", 0))
    finally:
        x11.XCloseDisplay(connection)


def read_desktop_clipboard(display: str) -> Optional[bytes]:
    """The clipboard's text as a Linux application pastes it (UTF-8), or None when it holds no text."""
    return read_desktop_target(display, None)


def read_desktop_target(display: str, target: Optional[str]) -> Optional[bytes]:
    """The clipboard's bytes in one X target (text/html, text/rtf, ...; None: xclip's text) as a Linux application
    pastes them, or None when the clipboard does not offer it."""
    chosen = ["-t", target] if target else []
    try:
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard", *chosen],
                              env=dict(os.environ, DISPLAY=display),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=30)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout if done.returncode == 0 else None


def hand_to_selection_owner(display: str, text: bytes, log_path: str) -> None:
    """Places the text on the desktop's clipboard the way a Linux application copies: xclip goes to the background
    and serves it until another program copies. Its own session, so that closing this terminal does not end it.
    Its errors go to a file: the background half keeps whatever it is given, and a pipe would never see its end."""
    before = selection_owner(display)
    with open(log_path, "w+b") as log:
        xclip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=dict(os.environ, DISPLAY=display),
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=log,
                                 start_new_session=True)
        assert xclip.stdin
        xclip.stdin.write(text)
        xclip.stdin.close()
        # The foreground half returns once it has read everything and forked.
        if xclip.wait(30) != 0:
            log.seek(0)
            raise RuntimeError(f"xclip could not take the clipboard: {log.read().decode('utf-8', 'replace')}")
    # The background half takes the selection a moment after the foreground half returns.
    wait_for_new_selection_owner(display, before)


def offer_targets_command(python: str, files: Mapping[str, str]) -> list[str]:
    """The command of a Linux application that copies one thing in several X targets at once: each target and the
    file that holds its bytes (offer_x_targets.py)."""
    helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "offer_x_targets.py")
    return [python, "-B", helper, *(word for target, path in files.items() for word in (target, path))]


def wait_for_new_selection_owner(display: str, before: int, timeout: float = 5) -> None:
    """Waits until a window other than `before` owns the clipboard, as after a copy."""
    if not wait_until(lambda: selection_owner(display) not in (0, before), timeout):
        raise RuntimeError("xclip never took the clipboard")
