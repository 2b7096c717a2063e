"""Renders the program's three message boxes from the real qUENTAro.exe under wine into docs/*.png, and its icon.
Started by scripts/render_boxes.sh."""

import os
import subprocess
import sys
import time

import wine_session
from wine_session import CAPTION, Session

YES, OK = 6, 1
DECORATION_KEY = r"HKCU\Software\Wine\X11 Driver"


def find_box_window(session):
    """The X window of the box, found by its title as the X server knows it."""
    for _ in range(300):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"^qUENTAro v0\.93"],
                               env=session.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=30)
        if found.stdout.split():
            return found.stdout.split()[0].decode()
        time.sleep(0.1)
    raise RuntimeError("the box never appeared as an X window")


def wait_for_box(session):
    code, shown = session.helper("answer_message_box", CAPTION.hex(), "show", "300000", timeout=330)
    if code != 0:
        raise RuntimeError(f"no box: {shown}")


def press(session, button):
    code, said = session.helper("answer_message_box", CAPTION.hex(), str(button), "30000")
    if code != 0:
        raise RuntimeError(f"pressing {button}: {said}")


def photograph_and_press(session, picture, button):
    wait_for_box(session)
    window = find_box_window(session)
    session.helper("answer_message_box", CAPTION.hex(), "front", "30000")
    time.sleep(0.5)  # the box paints after it is mapped and again once active
    subprocess.run(["import", "-window", window, os.path.join("docs", picture)], env=session.env(), check=True,
                   stdin=subprocess.DEVNULL)
    print(os.path.join("docs", picture), flush=True)
    press(session, button)


def expect(said, wanted):
    if said != wanted:
        raise RuntimeError(f"the helper said {said!r}, not {wanted!r}")


def render(session, exe):
    expect(session.helper("empty_clipboard"), (0, "emptied"))
    program = session.start_program(exe)
    photograph_and_press(session, "box_no_text.png", OK)
    program.wait(60)

    hello = b"Hello world".hex()
    expect(session.helper("put_clipboard_text", hello), (0, "placed 12 bytes"))
    program = session.start_program(exe)
    photograph_and_press(session, "box_mostly_lowercase.png", YES)
    program.wait(60)

    # The write fails when another program takes the clipboard while the question is up and keeps it.
    expect(session.helper("put_clipboard_text", hello), (0, "placed 12 bytes"))
    program = session.start_program(exe)
    wait_for_box(session)
    hold = session.start_helper("hold_clipboard", "stdin")
    if hold.stdout.readline() != b"held\n":
        raise RuntimeError("hold_clipboard did not take the clipboard")
    press(session, YES)
    photograph_and_press(session, "box_not_set.png", OK)
    program.wait(60)
    session.end_helpers()


def main():
    os.chdir(wine_session.ROOT)
    paths = wine_session.paths_from_environment()
    wine_session.ensure_built(paths.build)
    # No window manager: wine draws the frame and caption itself, as Windows does. The prefix is the run command's:
    # the session's lock keeps the two apart.
    with Session(paths.prefix, paths.helpers, window_manager=False, locale="C.UTF-8",
                 home=paths.build) as session:
        session.wine_command([session.wine64, "reg", "add", DECORATION_KEY, "/v", "Decorated", "/d", "N", "/f"])
        try:
            render(session, paths.exe)
        finally:
            session.wine_command([session.wine64, "reg", "delete", DECORATION_KEY, "/v", "Decorated", "/f"])
    # The icon as the shell shows it, four times larger.
    subprocess.run(["convert", "res/qUENTAro.ico", "-scale", "400%", "-strip", "docs/icon.png"], check=True)
    print("docs/icon.png")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        print("\nInterrupted; every process of the session has ended.", file=sys.stderr)
        sys.exit(130)
    except RuntimeError as error:
        print(f"render_boxes.sh: {error}", file=sys.stderr)
        sys.exit(1)
