"""Renders the program's three message boxes from the real qUENTAro.exe under wine into docs/*.png, and its icon.
Started by scripts/render_boxes.sh."""

import os
import subprocess
import sys
import time

import build_paths
from helper_programs import (Block, Button, Format, bring_box_to_front, empty_clipboard, place_blocks,
                             press_button, show_box, start_hold)
from wait_until import wait_until
from wine_session import Session

DECORATION_KEY = r"HKCU\Software\Wine\X11 Driver"


def find_box_window(session):
    """The X window of the box, found by its title as the X server knows it."""
    def search():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"^qUENTAro v0\.93"],
                               env=session.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=30)
        return found.stdout.split()[:1]
    found = wait_until(search, 30, every=0.1)
    if not found:
        raise RuntimeError("the box never appeared as an X window")
    return found[0].decode()


def wait_for_box(session):
    shown = show_box(session, 300)
    if not shown.found:
        raise RuntimeError(f"no box: {shown.said}")


def press(session, button):
    pressed = press_button(session, button)
    if not pressed.done:
        raise RuntimeError(f"pressing {button!r}: {pressed.said}")


def photograph_and_press(session, picture, button):
    wait_for_box(session)
    window = find_box_window(session)
    bring_box_to_front(session)
    time.sleep(0.5)  # the box paints after it is mapped and again once active
    subprocess.run(["import", "-window", window, os.path.join("docs", picture)], env=session.env(), check=True,
                   stdin=subprocess.DEVNULL)
    print(os.path.join("docs", picture), flush=True)
    press(session, button)


def render(session, exe):
    empty_clipboard(session)
    program = session.start_program(exe)
    photograph_and_press(session, "box_no_text.png", Button.OK)
    program.wait(60)

    hello = [Block(Format.CF_TEXT, b"Hello world")]
    place_blocks(session, hello)
    program = session.start_program(exe)
    photograph_and_press(session, "box_mostly_lowercase.png", Button.YES)
    program.wait(60)

    # The write fails when another program takes the clipboard while the question is up and keeps it.
    place_blocks(session, hello)
    program = session.start_program(exe)
    wait_for_box(session)
    start_hold(session, "stdin")
    press(session, Button.YES)
    photograph_and_press(session, "box_not_set.png", Button.OK)
    program.wait(60)
    session.end_helpers()


def main():
    os.chdir(build_paths.ROOT)
    paths = build_paths.paths_from_environment()
    build_paths.ensure_built(paths.build)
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
