"""The run command as people use it: a question answered in a real terminal, no terminal at all, two runs at once,
a desktop, and what it leaves behind. It runs scripts/run.sh against the build folder QUENTARO_TEST_BUILD_DIR and
a prefix of its own in QUENTARO_TEST_HOME, never the user's (see conftest.py)."""

import fcntl
import os
import pty
import select
import shutil
import signal
import subprocess
import termios
import time
from contextlib import contextmanager

import pytest
from desktop_clipboard import start_xvfb
from wait_until import wait_until

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUN = os.path.join(ROOT, "scripts", "run.sh")
# Long enough for the first run, which makes the prefix; a guard against a hang, not a measure of speed.
PATIENCE = 300


def run_env(places, **changes):
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "QUENTARO_EXE") and not name.startswith("WINE")}
    env.update(QUENTARO_BUILD_DIR=places.build, QUENTARO_WINEPREFIX=places.prefix, PYTHONDONTWRITEBYTECODE="1")
    env.update(changes)
    return env


def end_session(process):
    """Ends what this test started, on any path: the run command's whole session."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(60)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def take_terminal():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


@contextmanager
def in_terminal(places, *args, **env):
    """The run command in a terminal of its own, as in a terminal window: yields the process and the terminal's
    other end."""
    master, slave = pty.openpty()
    process = subprocess.Popen([RUN, *args], env=run_env(places, **env), stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True, preexec_fn=take_terminal)
    os.close(slave)
    try:
        yield process, master
    finally:
        end_session(process)
        os.close(master)


def read_until(master, wanted, seen=b""):
    """What the terminal shows up to and including `wanted`, or everything up to the command's end."""
    deadline = time.monotonic() + PATIENCE
    while wanted not in seen:
        remaining = deadline - time.monotonic()
        assert remaining > 0, f"no {wanted!r} after {PATIENCE} s; the terminal shows:\n{seen.decode(errors='replace')}"
        if select.select([master], [], [], remaining)[0]:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's other end is closed: the command has ended
                chunk = b""
            if not chunk:
                break
            seen += chunk
    return seen.replace(b"\r\n", b"\n")


def read_to_end(master, process):
    shown = read_until(master, b"\0never shown\0")
    return shown, process.wait(PATIENCE)


def without_terminal(places, *args, **env):
    """The run command as CI or a key binding starts it: no terminal at all."""
    process = subprocess.Popen([RUN, *args], env=run_env(places, **env), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = process.communicate(timeout=PATIENCE)
    finally:
        end_session(process)
    return process.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


@pytest.fixture(autouse=True)
def leaves_nothing_outside_the_build_folder(places):
    """The prefix's folder stands for the user's home: a run writes nothing there but the prefix, and nothing of a
    session stays in the build folder."""
    os.makedirs(places.home, exist_ok=True)
    yield
    assert os.listdir(places.home) == ["wine-prefix"]
    assert [name for name in os.listdir(places.build) if name.startswith("session-")] == []


QUESTION = b"Clipboard contains mostly lowercase text, invert anyway?"
# (text placed first, the box's prompt, what is typed, what the clipboard holds afterwards)
TERMINAL_CASES = {
    "yes_inverts": ("the quick brown fox", b"(y/n) ", b"y\n", b"The clipboard now holds:\nTHE QUICK BROWN FOX\n"),
    "no_keeps": ("the quick brown fox", b"(y/n) ", b"n\n", b"The clipboard now holds:\nthe quick brown fox\n"),
    "enter_on_the_question_is_no": ("the quick brown fox", b"(y/n) ", b"\n",
                                    b"The clipboard now holds:\nthe quick brown fox\n"),
    "enter_closes_the_no_text_box": (None, b"[Enter for OK] ", b"\n", b"The clipboard now holds no text.\n"),
}


@pytest.mark.parametrize("name", TERMINAL_CASES)
def test_a_box_is_answered_in_the_terminal(places, name):
    text, prompt, typed, after = TERMINAL_CASES[name]
    with in_terminal(places, *([text] if text is not None else [])) as (process, master):
        shown = read_until(master, prompt)
        assert b"\n[qUENTAro v0.93" in shown
        if text is not None:
            assert QUESTION in shown
        os.write(master, typed)
        rest, code = read_to_end(master, process)
    assert after in rest
    assert b"qUENTAro.exe exited with 0." in rest
    assert code == 0


def test_without_a_terminal_the_question_is_answered_no_and_said_so(places):
    code, out, err = without_terminal(places, "the quick brown fox")
    assert "(y/n) No: there is no terminal to answer in" in out, out + err
    assert "The clipboard now holds:\nthe quick brown fox\n" in out
    assert code == 0


def test_a_second_run_leaves_the_first_alone_and_says_why(places):
    with in_terminal(places, "the quick brown fox") as (first, master):
        read_until(master, b"(y/n) ")
        # A live session keeps its files in the build folder too.
        assert os.listdir(places.home) == ["wine-prefix"]
        code, out, err = without_terminal(places, "SECOND RUN")
        assert code != 0
        assert "another run is in progress in the wine prefix" in err
        assert "exited with" not in out
        # The first run's question is still up and answers as before.
        os.write(master, b"y\n")
        rest, first_code = read_to_end(master, first)
    assert b"The clipboard now holds:\nTHE QUICK BROWN FOX\n" in rest
    assert first_code == 0


def children(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as listing:
        return [int(child) for child in listing.read().split()]


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def test_a_run_killed_outright_takes_its_processes_along_and_the_next_run_ends_the_rest(places):
    with in_terminal(places, "the quick brown fox") as (killed, master):
        read_until(master, b"(y/n) ")
        started = children(killed.pid)  # the display, the window manager, wine's programs
        assert len(started) >= 3
        os.kill(killed.pid, signal.SIGKILL)
        killed.wait(PATIENCE)
        wait_until(lambda: not any(running(pid) for pid in started), PATIENCE, every=0.1)
        assert [pid for pid in started if running(pid)] == []
    # Only the wine server it kept running is left; nobody holds the prefix now, so the next run may end it.
    code, out, err = without_terminal(places, "tHE")
    assert f"Ended the wine processes a killed session left in {places.prefix}" in out, out + err
    assert "The clipboard now holds:\nThe\n" in out
    assert code == 0


def test_ctrl_c_at_the_question_ends_the_run_and_all_it_started(places):
    with in_terminal(places, "the quick brown fox") as (process, master):
        read_until(master, b"(y/n) ")
        started = children(process.pid)
        os.write(master, b"\x03")
        rest, code = read_to_end(master, process)
    assert b"Interrupted; every process of the run has ended." in rest
    assert b"Traceback" not in rest
    assert [pid for pid in started if running(pid)] == []
    assert code == 130


def test_a_first_build_is_announced_and_ctrl_c_during_it_ends_quietly(places):
    fresh = os.path.join(places.build, "scripts", "interrupted-build")
    shutil.rmtree(fresh, ignore_errors=True)
    try:
        with in_terminal(places, "tHE", QUENTARO_BUILD_DIR=fresh) as (process, master):
            read_until(master, f"Building {fresh} ...".encode())
            os.write(master, b"\x03")
            rest, code = read_to_end(master, process)
    finally:
        shutil.rmtree(fresh, ignore_errors=True)
    assert b"Interrupted; every process of the run has ended." in rest
    assert b"Traceback" not in rest
    assert code == 130


def test_the_programs_own_failure_is_the_run_commands_exit_code(places):
    # A helper that, given nothing to place, prints its usage and exits with 2.
    code, out, err = without_terminal(places, QUENTARO_EXE=os.path.join(places.build, "win64", "e2e",
                                                                        "place_clipboard_blocks.exe"))
    assert "place_clipboard_blocks.exe exited with 2." in out
    assert code == 2


def test_a_large_result_is_shown_bounded_in_a_terminal(places):
    text = "ABCDEFGHIJ" * 10_000  # mostly capitals: no question
    with in_terminal(places, text) as (process, master):
        shown, code = read_to_end(master, process)
    assert b"The clipboard now holds 100,000 bytes; the first 2,000:\n" + b"abcdefghij" * 200 + b"\n" in shown
    assert b"98,000 more bytes: redirect this command's output to a file" in shown
    assert len(shown) < 4000
    assert code == 0


def test_a_display_that_cannot_be_opened_is_named(places):
    number = next(n for n in range(700, 800) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    code, out, err = without_terminal(places, "tHE", DISPLAY=f":{number}")
    assert f"the display :{number} (DISPLAY) cannot be opened" in err
    assert code == 1


@pytest.fixture
def desktop():
    """A desktop of this test's own: an X server and a window manager, as a user's session has."""
    xvfb, display = start_xvfb()
    manager = None
    try:
        assert display, "Xvfb did not start"
        manager = subprocess.Popen(["matchbox-window-manager", "-use_titlebar", "no"], env=dict(os.environ,
                                   DISPLAY=display), stdin=subprocess.DEVNULL, start_new_session=True)
        yield display
    finally:
        for process in (manager, xvfb):
            if process:
                process.terminate()
                process.wait(30)


def test_on_a_desktop_the_result_stays_pasteable_and_a_pipe_returns(places, desktop):
    piped = subprocess.Popen(["bash", "-c", '"$0" "tHE qUICK bROWN fOX" | cat', RUN],
                             env=run_env(places, DISPLAY=desktop),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             start_new_session=True)
    try:
        out, err = piped.communicate(timeout=PATIENCE)
    finally:
        end_session(piped)
    assert "The clipboard now holds:\nThe Quick Brown Fox\n" in out.decode(), err.decode()
    assert piped.returncode == 0
    pasted = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=dict(os.environ, DISPLAY=desktop),
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    assert pasted.stdout == b"The Quick Brown Fox"
