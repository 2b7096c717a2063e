"""Runs qUENTAro.exe once under wine on this desktop's clipboard, or on a private display when there is none.
Started by scripts/run.sh, after the set-up check."""

import argparse
import os
import subprocess
import sys

import wine_session
from wine_session import CAPTION, Session

YES, NO, OK = 6, 7, 1


def selection_log(prefix):
    return os.path.join(os.path.dirname(prefix), "selection-owner.log")


def place_text(session, text):
    """As a Linux application copies: xclip owns the clipboard until another program, here qUENTAro, takes it. On a
    desktop it stays there if the program never takes it, as the user's copy; on a private display it ends with it."""
    before = wine_session.selection_owner(session.display)
    if session.private:
        xclip = session.spawn(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE)
        xclip.stdin.write(text.encode("utf-8"))
        xclip.stdin.close()
        xclip.stdin = None
        wine_session.wait_for_new_selection_owner(session.display, before)
        return
    wine_session.hand_to_selection_owner(session.display, text.encode("utf-8"), selection_log(session.prefix))


def ask(prompt, default):
    """Reads the answer from the terminal even when stdin or stdout is a pipe; with no terminal, the default."""
    try:
        with open("/dev/tty", "r+") as terminal:
            terminal.write(prompt)
            terminal.flush()
            answer = terminal.readline()
    except OSError:
        print(f"{prompt}{default} (no terminal to ask)", flush=True)
        return default
    return answer.strip() if answer else default


def answer_boxes(session, program):
    """On a private display nobody sees the boxes: each is printed here and answered here."""
    caption = CAPTION.decode("cp1252")
    while program.poll() is None:
        code, shown = session.helper("answer_message_box", CAPTION.hex(), "show", "500")
        if code != 0:
            continue
        fields = dict(line.split(": ", 1) for line in shown.split("\n") if ": " in line)
        text = bytes.fromhex(fields.get("text", "")).decode("cp1252", "replace")
        print(f"\n[{caption}]\n{text}", flush=True)
        if fields.get("buttons", "").startswith("6:"):
            button = YES if ask("(y/n) ", "n").lower().startswith("y") else NO
        else:
            ask("[Enter for OK] ", "")
            button = OK
        session.helper("answer_message_box", CAPTION.hex(), str(button), "30000")


def run(exe, prefix, helpers, text):
    desktop = os.environ.get("DISPLAY") or None
    result = None
    with Session(prefix, helpers, display=desktop, window_manager=desktop is None) as session:
        if not desktop:
            print(f"No display: using a private one ({session.display}); a message box is shown here and answered "
                  "here.", flush=True)
        if text is not None:
            place_text(session, text)
        owner_before = wine_session.selection_owner(session.display)
        if not wine_session.is_64_bit(exe) and wine_session.i386_is_emulated():
            print("32-bit wine runs emulated here: about a minute to start.", flush=True)
        program = session.start_program(exe)
        if desktop:
            status = program.wait()
        else:
            answer_boxes(session, program)
            status = program.wait()
        session.finished(program)
        print(f"qUENTAro.exe exited with {status}.")
        if status != 0:
            print(session.errors(), file=sys.stderr)
        owner_after = wine_session.selection_owner(session.display)
        # Wine owns the clipboard now only if the program wrote it; then its text is what a Linux paste gets.
        if owner_after not in (0, owner_before) or not desktop:
            result = wine_session.read_desktop_clipboard(session.display)
        wrote = owner_after not in (0, owner_before)
    # Wine's processes have ended and its clipboard with them. A clipboard manager may have taken the text over;
    # otherwise a selection owner of the desktop's own serves it from now on.
    if desktop and wrote and result is not None and wine_session.selection_owner(desktop) == 0:
        wine_session.hand_to_selection_owner(desktop, result, selection_log(prefix))
    if desktop:
        result = wine_session.read_desktop_clipboard(desktop)
    if result is None:
        print("The clipboard now holds no text.")
    else:
        print("The clipboard now holds:\n" + result.decode("utf-8", "replace"))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("text", nargs="?", help="text to place on the clipboard first, as a Linux application would")
    options = parser.parse_args()
    build = os.path.abspath(os.environ.get("QUENTARO_BUILD_DIR") or os.path.join(wine_session.ROOT, "build/win32"))
    exe = os.environ.get("QUENTARO_EXE") or os.path.join(build, "qUENTAro.exe")
    prefix = os.environ.get("QUENTARO_WINEPREFIX") or os.path.join(build, "wine-prefix")
    wine_session.ensure_built(build)
    try:
        run(exe, prefix, os.path.join(build, "win64", "e2e"), options.text)
    except KeyboardInterrupt:
        print("\nInterrupted; every process of the session has ended.", file=sys.stderr)
        return 130
    except RuntimeError as error:
        print(f"run.sh: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
