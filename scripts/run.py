"""Runs qUENTAro.exe once under wine on this desktop's clipboard, or on a private display when there is none.
Started by scripts/run.sh, after the set-up check. Exits with the program's own exit code, 1 when the run could not
be made (another run in progress in the prefix, no display, a failed build), 130 on Ctrl-C."""

import argparse
import os
import signal
import sys

import build_paths
import desktop_clipboard
from helper_programs import CAPTION, Button, Format, press_button, read_clipboard, show_box
from wait_until import wait_until
from wine_session import Session, raise_interrupt

# What a terminal shows of a large result: the whole text stays on the clipboard, or goes to a redirected output.
SHOWN_BYTES = 2000


def selection_log(build):
    return os.path.join(build, "selection-owner.log")


def place_text(session, text, build):
    """As a Linux application copies. On a desktop the copy outlives the run, as the user's own copy would, in case
    the program never takes the clipboard; on a private display it ends with the session."""
    if session.private:
        session.copy_in_linux(text.encode("utf-8"))
    else:
        desktop_clipboard.hand_to_selection_owner(session.display, text.encode("utf-8"), selection_log(build))


def ask(prompt, default, said):
    """Asks on the terminal even when stdin or stdout is a pipe. With no terminal at all (CI, a pipe with no
    terminal behind it) or at its end of input, the default, `said` plainly."""
    try:
        # A terminal is not seekable, so it cannot be opened for reading and writing as one text file.
        with open("/dev/tty", "rb", buffering=0) as reader, open("/dev/tty", "w") as writer:
            writer.write(prompt)
            writer.flush()
            answer = reader.readline()
    except OSError:
        print(f"{prompt}{said}: there is no terminal to answer in", flush=True)
        return default
    if not answer:
        print(f"{said}: the terminal closed", flush=True)
        return default
    return answer.decode("utf-8", "replace").strip()


def answer_boxes(session, program):
    """On a private display nobody sees the boxes: each is printed here and answered here."""
    caption = CAPTION.decode("cp1252")
    while program.poll() is None:
        shown = show_box(session, 0.5)
        if not shown.found:
            continue
        print(f"\n[{caption}]\n{shown.text.decode('cp1252', 'replace')}", flush=True)
        if shown.buttons[:1] and shown.buttons[0][0] == Button.YES:
            button = Button.YES if ask("(y/n) ", "n", "No").lower().startswith("y") else Button.NO
        else:
            ask("[Enter for OK] ", "", "OK")
            button = Button.OK
        press_button(session, button)


def windows_text(session):
    """The clipboard's CF_TEXT block as Windows programs see it, None when it holds none."""
    return read_clipboard(session, only=(Format.CF_TEXT,)).text


def wait_for_wine_to_offer(session, owner_before):
    """Wine takes over the X clipboard a moment after a program wrote it, on a thread of its own; until then the
    previous owner still serves the text from before."""
    if not wait_until(lambda: desktop_clipboard.selection_owner(session.display) not in (0, owner_before), 30):
        print("run.sh: wine did not offer the program's text to X programs within 30 s; the text shown below may "
              "be the one from before", file=sys.stderr, flush=True)


def show_result(result, desktop):
    if result is None:
        print("The clipboard now holds no text.")
        return
    if len(result) <= SHOWN_BYTES or not sys.stdout.isatty():
        print("The clipboard now holds:\n" + result.decode("utf-8", "replace"))
        return
    whole = ("it stays on the clipboard (xclip -o -selection clipboard), or redirect this command's output to a file"
             if desktop else "redirect this command's output to a file to get it")
    print(f"The clipboard now holds {len(result):,} bytes; the first {SHOWN_BYTES:,}:\n"
          + result[:SHOWN_BYTES].decode("utf-8", "replace")
          + f"\n[... {len(result) - SHOWN_BYTES:,} more bytes: {whole}]")


def run(paths, text):
    """Runs the program once; its exit code."""
    desktop = os.environ.get("DISPLAY") or None
    result = None
    with Session(paths.prefix, paths.helpers, display=desktop, window_manager=desktop is None,
                 home=paths.build) as session:
        if not desktop:
            print(f"No display: using a private one ({session.display}); a message box is shown here and answered "
                  "here.", flush=True)
        if text is not None:
            place_text(session, text, paths.build)
        owner_before = desktop_clipboard.selection_owner(session.display)
        text_before = windows_text(session)
        if not build_paths.is_64_bit(paths.exe) and build_paths.i386_is_emulated():
            print("32-bit wine runs emulated here: about a minute to start.", flush=True)
        program = session.start_program(paths.exe)
        if not desktop:
            answer_boxes(session, program)
        status = program.wait()
        session.finished(program)
        print(f"{os.path.basename(paths.exe)} exited with {status}.", flush=True)
        if status != 0:
            print(session.errors(), file=sys.stderr, flush=True)
        if windows_text(session) != text_before:
            wait_for_wine_to_offer(session, owner_before)
        # What a Linux paste gets now: the program's text, or the one from before when it changed nothing.
        result = desktop_clipboard.read_desktop_clipboard(session.display)
    # Wine's processes have ended, and its clipboard with them if it had taken it over. A clipboard manager may have
    # taken the text over; otherwise a selection owner of the desktop's own serves it from now on.
    if desktop and result is not None and desktop_clipboard.selection_owner(desktop) == 0:
        desktop_clipboard.hand_to_selection_owner(desktop, result, selection_log(paths.build))
    if desktop:
        result = desktop_clipboard.read_desktop_clipboard(desktop)
    show_result(result, desktop)
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("text", nargs="?", help="text to place on the clipboard first, as a Linux application would")
    options = parser.parse_args()
    paths = build_paths.paths_from_environment()
    # The build runs before any session; a SIGTERM then ends it as Ctrl-C does.
    signal.signal(signal.SIGTERM, raise_interrupt)
    try:
        build_paths.ensure_built(paths.build)
        status = run(paths, options.text)
    except KeyboardInterrupt:
        print("\nInterrupted; every process of the run has ended.", file=sys.stderr)
        return 130
    except RuntimeError as error:
        print(f"run.sh: {error}", file=sys.stderr)
        return 1
    # A program ended by a signal reports it as a shell does.
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
