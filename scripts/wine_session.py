"""One Wine session for qUENTAro's scripts and tests: a display (the desktop's, or a private Xvfb with a window
manager), a wine prefix of the project's own, a wineserver, an idle wine program that keeps Wine's clipboard alive,
the processes it starts, and a clean-up that ends every one of them, Ctrl-C and SIGTERM included."""

import ctypes
import errno
import fcntl
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time
from types import FrameType
from typing import IO, Callable, Mapping, Optional, Union

from build_paths import find_wine64, is_64_bit
from desktop_clipboard import (check_display, offer_targets_command, selection_owner, start_xvfb,
                               wait_for_new_selection_owner)

READY_MARK = ".quentaro-ready"
MAKING_MARK = ".quentaro-making"
WINE_FONTS = "/usr/share/wine/fonts"  # Debian's fonts-wine
DISPLAY_PROGRAMS = ("Xvfb", "matchbox-window-manager")
# Wine's channel that logs every exception a program raises, those Wine then hides included.
EXCEPTION_TRACE = "-all,+seh"

LIBC = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1

Stream = Union[int, IO[bytes], None]


def dies_with(parent: int) -> Callable[[], None]:
    """For a child's preexec_fn: the kernel kills the child when `parent` dies, even when it is killed outright and
    no clean-up of ours runs. A parent already gone before the request took hold means the child ends at once."""
    def request() -> None:
        LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        if os.getppid() != parent:
            os._exit(1)
    return request


def raise_interrupt(number: int, frame: Optional[FrameType]) -> None:
    raise KeyboardInterrupt(signal.Signals(number).name)


class PrefixInUse(RuntimeError):
    """Another live session works in the prefix."""


class Session:
    """Use as a context manager; leaving it, on any path, ends every process it started. One session at a time works
    in a prefix: while it lives it holds a lock on the prefix's folder, and a second one stops at once with
    PrefixInUse instead of ending the first one's processes. The session's own files (its log) go into a folder in
    `home`, by default the folder that holds the prefix."""

    def __init__(self, prefix: str, helpers: str, display: Optional[str] = None, window_manager: bool = True,
                 locale: Optional[str] = None, home: Optional[str] = None):
        self.prefix = os.path.abspath(prefix)
        self.home = os.path.abspath(home or os.path.dirname(self.prefix))
        self.lock: Optional[int] = None
        self.helpers = os.path.abspath(helpers)
        self.private = display is None
        self.display = display
        self.window_manager = window_manager
        self.locale = locale
        self.wine64 = find_wine64()
        self.wine32 = shutil.which("wine") or self.wine64
        self.processes: list[subprocess.Popen] = []  # everything started here that may still run, ended in stop()
        self.server_up = False
        self.keeper: Optional[subprocess.Popen] = None
        self.workdir = ""
        self.log: Optional[IO[bytes]] = None
        self.signals: dict[int, object] = {}

    def __enter__(self) -> "Session":
        for number in (signal.SIGTERM, signal.SIGHUP):
            self.signals[number] = signal.signal(number, raise_interrupt)
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exception: object) -> bool:
        self.stop()
        return False

    def env(self) -> dict[str, str]:
        """Every wine call runs with this: the user's own WINEPREFIX and every other WINE* setting are left out."""
        env = {name: value for name, value in os.environ.items() if not name.startswith("WINE")}
        env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        if self.display:
            env["DISPLAY"] = self.display
        if self.locale:
            env["LC_ALL"] = self.locale
        return env

    def spawn(self, args: list[str], stdin: Stream = subprocess.DEVNULL, stdout: Stream = subprocess.DEVNULL,
              stderr: Stream = None, env: Optional[dict[str, str]] = None) -> subprocess.Popen:
        """Starts a process that stop() ends. Its own process group, so that Ctrl-C reaches only us and the clean-up
        decides the order; no descriptor of ours but the ones given, so that no daemon keeps a pipe of ours open. It
        dies with this process should this one be killed outright."""
        process = subprocess.Popen(args, env=env or self.env(), stdin=stdin, stdout=stdout, stderr=stderr or self.log,
                                   start_new_session=True, preexec_fn=dies_with(os.getpid()))
        self.processes.append(process)
        return process

    def start(self) -> None:
        self.lock_prefix()
        # One folder per prefix, so that whoever holds the prefix next clears what a session killed outright left.
        self.workdir = os.path.join(self.home, "session-" + hashlib.sha1(self.prefix.encode()).hexdigest()[:12])
        shutil.rmtree(self.workdir, ignore_errors=True)
        os.makedirs(self.workdir)
        self.log = open(os.path.join(self.workdir, "errors.log"), "w+b")
        if self.private:
            self.start_display()
        else:
            check_display(self.display)
        if self.window_manager:
            # Without a window manager wine waits about two seconds after each box closes.
            self.spawn(["matchbox-window-manager", "-use_titlebar", "no"])
        self.ensure_prefix()
        self.link_wine_fonts()
        self.start_wine()

    def start_display(self) -> None:
        xvfb, self.display = start_xvfb(stderr=self.log, preexec_fn=dies_with(os.getpid()))
        self.processes.append(xvfb)
        if not self.display:
            raise RuntimeError("Xvfb did not start: " + self.errors())

    def lock_prefix(self) -> None:
        """The lock is on the prefix's folder itself, so it lives exactly as long as this process holds it open: a
        session killed outright lets go, and its wine processes then count as left over. The descriptor is not
        inherited, so no wine daemon keeps the lock after the session."""
        if not any(os.path.exists(os.path.join(self.prefix, mark)) for mark in (READY_MARK, MAKING_MARK)):
            if os.path.isdir(self.prefix) and os.listdir(self.prefix):
                raise RuntimeError(f"{self.prefix} is not a wine prefix made by qUENTAro's scripts: choose another")
        os.makedirs(self.prefix, exist_ok=True)
        self.lock = os.open(self.prefix, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as error:
            os.close(self.lock)
            self.lock = None
            if error.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
                raise PrefixInUse(f"another run is in progress in the wine prefix {self.prefix}; it is left alone: "
                                  "try again when it has ended")
            raise

    def ensure_prefix(self) -> None:
        """A prefix whose making was cut short lacks its 32-bit half and every PE32 start fails in it, so a prefix
        counts as made only once wineboot has finished; an unfinished one of ours is made again. A folder that is
        not ours is never touched. The folder itself stays: it carries the session's lock."""
        if os.path.exists(os.path.join(self.prefix, READY_MARK)):
            return
        if os.path.exists(os.path.join(self.prefix, MAKING_MARK)):
            self.stop_left_over_server()
            for name in os.listdir(self.prefix):
                path = os.path.join(self.prefix, name)
                if os.path.isdir(path) and not os.path.islink(path):
                    shutil.rmtree(path)
                else:
                    os.remove(path)
        # From here on wine runs in the prefix, and stop() ends whatever it started.
        self.server_up = True
        print(f"Making the wine prefix {self.prefix} (about 20 s, once)", flush=True)
        open(os.path.join(self.prefix, MAKING_MARK), "w").close()
        self.wine_command([self.wine64, "wineboot", "-i"], timeout=900)
        self.wine_command(["wineserver", "-w"], timeout=900)
        os.rename(os.path.join(self.prefix, MAKING_MARK), os.path.join(self.prefix, READY_MARK))

    def link_wine_fonts(self) -> None:
        """Wine as Debian builds it never finds the fonts that fonts-wine installs, though it finds whatever is in
        the prefix's Fonts folder. Without them a box has no Tahoma and no Marlett: its close button is a plain "r"."""
        if not os.path.isdir(WINE_FONTS):
            return
        folder = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(WINE_FONTS):
            link = os.path.join(folder, name)
            if not os.path.lexists(link):
                os.symlink(os.path.join(WINE_FONTS, name), link)

    def wine_command(self, args: list[str], timeout: float = 60) -> None:
        """Runs a wine command to its end; a failure says what wine said."""
        process = self.spawn(args)
        try:
            code = process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"{' '.join(args)} did not end in {timeout} s")
        if code != 0:
            raise RuntimeError(f"{' '.join(args)} failed with {code}: {self.errors()}")
        self.processes.remove(process)

    def start_wine(self) -> None:
        # A persistent server makes every later wine start take a tenth of a second instead of several.
        self.server_up = True
        if subprocess.run(["wineserver", "-p"], env=self.env(), stdin=subprocess.DEVNULL, stdout=self.log,
                          stderr=self.log).returncode != 0:
            self.stop_left_over_server()
            self.wine_command(["wineserver", "-p"])
        # Wine drops its clipboard about a second after its last GUI program ends; this one stays until stop.
        self.keeper = self.start_helper("stay_idle")
        if self.keeper.stdout.readline() != b"idle\n":
            raise RuntimeError("stay_idle did not start: " + self.errors())

    def stop_left_over_server(self) -> None:
        """A server that runs in the prefix while this session holds its lock was left by a session that was killed
        outright: a live one would hold the lock, and every session ends its server on every other path."""
        if subprocess.run(["wineserver", "-k"], env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            print(f"Ended the wine processes a killed session left in {self.prefix}", flush=True)
            self.wine_command(["wineserver", "-w"])

    def stop_wine(self) -> None:
        """Ends every wine process of this prefix, the server included: the prefix is the session's own."""
        if self.keeper and self.keeper.poll() is None:
            self.keeper.stdin.close()
            try:
                self.keeper.wait(10)
            except subprocess.TimeoutExpired:
                pass
        self.keeper = None
        if self.server_up:
            subprocess.run(["wineserver", "-k"], env=self.env(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=self.env(), stdin=subprocess.DEVNULL, timeout=60)
            self.server_up = False
        self.end_processes(lambda process: process.args[0] not in DISPLAY_PROGRAMS)

    def switch_locale(self, locale: str) -> None:
        """Wine takes its ANSI code page from the locale when the wineserver starts."""
        self.stop_wine()
        self.locale = locale
        self.start_wine()

    def stop(self) -> None:
        # A second Ctrl-C or SIGTERM must not cut the clean-up short.
        previous = {number: signal.signal(number, signal.SIG_IGN)
                    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
        try:
            self.stop_wine()
        finally:
            self.end_processes(lambda process: True)
            if self.log:
                self.log.close()
            if self.workdir:
                shutil.rmtree(self.workdir, ignore_errors=True)
            if self.lock is not None:
                os.close(self.lock)
                self.lock = None
            for number, handler in previous.items():
                signal.signal(number, self.signals.get(number, handler))

    def end_processes(self, which: Callable[[subprocess.Popen], bool]) -> None:
        """Ends the chosen processes, newest first: stdin closed, then SIGTERM, then SIGKILL."""
        for process in reversed([process for process in self.processes if which(process)]):
            if process.stdin:
                process.stdin.close()
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            for stream in (process.stdout,):
                if stream:
                    stream.close()
            self.processes.remove(process)

    def end_helpers(self, grace: float = 10) -> None:
        """Ends what was started apart from the keeper and the display: every stdin closed at once, so that each hold
        lets go, then a few seconds for all of them together before the rest are killed."""
        ending = [process for process in self.processes
                  if process is not self.keeper and process.args[0] not in DISPLAY_PROGRAMS]
        for process in ending:
            if process.stdin:
                process.stdin.close()
        deadline = time.monotonic() + grace
        for process in ending:
            try:
                process.wait(max(0.0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            if process.stdout:
                process.stdout.close()
            self.processes.remove(process)

    def copy_in_linux(self, text: bytes) -> subprocess.Popen:
        """Places `text` (bytes, UTF-8) as a Linux application copies: an xclip of this session owns the X clipboard
        and serves it until another program, Wine included, takes it over; stop() ends it. Returns once it owns the
        clipboard, so whatever reads the clipboard next sees the text."""
        before = selection_owner(self.display)
        xclip = self.spawn(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE)
        xclip.stdin.write(text)
        xclip.stdin.close()
        xclip.stdin = None
        wait_for_new_selection_owner(self.display, before)
        return xclip

    def offer_in_linux(self, offers: Mapping[str, bytes]) -> subprocess.Popen:
        """Places one thing in several X targets at once (target name: bytes), as a Linux browser or word processor
        copies: a helper of this session owns the X clipboard and serves every target until another program, Wine
        included, takes it over, or until its stdin closes (end_helpers, stop()). Returns once it owns the
        clipboard."""
        folder = os.path.join(self.workdir, "offered")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        files = {}
        for number, (target, data) in enumerate(offers.items()):
            files[target] = os.path.join(folder, f"{number}.bin")
            with open(files[target], "wb") as file:
                file.write(data)
        before = selection_owner(self.display)
        offering = self.spawn(offer_targets_command(sys.executable, files), stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE)
        assert offering.stdout
        if offering.stdout.readline() != b"offering\n":
            raise RuntimeError("offer_x_targets could not take the clipboard: " + self.errors())
        wait_for_new_selection_owner(self.display, before)
        return offering

    def errors(self) -> str:
        assert self.log
        self.log.flush()
        self.log.seek(0)
        said = self.log.read().decode("utf-8", "replace").strip()
        self.log.seek(0, os.SEEK_END)
        return said or "(wine said nothing)"

    def helper_path(self, name: str) -> str:
        return os.path.join(self.helpers, name + ".exe")

    def helper(self, name: str, *args: str, timeout: float = 60) -> tuple[int, str]:
        """Runs one of the helper programs to its end: its exit code and what it printed. Every helper prints what
        it did or why it failed, so a failure with nothing printed is Wine's: under load, a few times in a thousand
        starts, wine64 has ended a helper with code 1 before it printed a word. That start is tried once more, and
        should it fail again, the end of Wine's log stands in for what the helper would have said."""
        for attempt in range(2):
            process = self.spawn([self.wine64, self.helper_path(name), *args], stdout=subprocess.PIPE)
            try:
                said, _ = process.communicate(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                said, _ = process.communicate()
            self.processes.remove(process)
            said = said.decode("latin-1").strip()
            if process.returncode in (0, None) or said or process.returncode < 0:
                return process.returncode, said
            assert self.log
            self.log.write(f"{name} ended with {process.returncode} before it printed anything\n".encode())
        return process.returncode, f"(nothing printed; wine's log ends: {self.errors()[-600:]})"

    def start_helper(self, name: str, *args: str) -> subprocess.Popen:
        """Starts a helper that runs until its stdin closes or stop(); stdin and stdout are pipes to it."""
        return self.spawn([self.wine64, self.helper_path(name), *args], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE)

    def start_program(self, exe: str, exception_log: Optional[str] = None) -> subprocess.Popen:
        """Starts a Windows program with the wine that matches its kind; stop() ends it if it is still up. With
        exception_log, Wine writes there every exception the program raises (see wine_exceptions)."""
        wine = self.wine64 if is_64_bit(exe) else self.wine32
        if exception_log is None:
            return self.spawn([wine, os.path.abspath(exe)])
        with open(exception_log, "wb") as log:
            return self.spawn([wine, os.path.abspath(exe)], stderr=log, env=dict(self.env(), WINEDEBUG=EXCEPTION_TRACE))

    def finished(self, process: subprocess.Popen) -> None:
        """Forgets a process that has ended."""
        if process in self.processes and process.poll() is not None:
            self.processes.remove(process)


def wine_exceptions(exception_log: str) -> list[str]:
    """The exceptions Wine logged for a program started with an exception_log: the line that names each, with its
    code and address. Wine logs an exception as it dispatches it, before any handler, its own included, runs."""
    with open(exception_log, "rb") as log:
        lines = log.read().decode("utf-8", "replace").splitlines()
    return [line for line in lines if ":seh:dispatch_exception code=" in line]
