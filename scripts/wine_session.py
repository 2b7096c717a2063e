"""One Wine session for qUENTAro's scripts and tests: a display (the desktop's, or a private Xvfb with a window
manager), a wine prefix of the project's own, a wineserver, an idle wine program that keeps Wine's clipboard alive,
and a clean-up that ends every process the session started, Ctrl-C and SIGTERM included."""

import collections
import ctypes
import errno
import fcntl
import hashlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CAPTION = b"qUENTAro v0.93\xdf"
READY_MARK = ".quentaro-ready"
MAKING_MARK = ".quentaro-making"
WINE_FONTS = "/usr/share/wine/fonts"  # Debian's fonts-wine
DISPLAY_PROGRAMS = ("Xvfb", "matchbox-window-manager")


LIBC = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1


def dies_with(parent):
    """For a child's preexec_fn: the kernel kills the child when `parent` dies, even when it is killed outright and
    no clean-up of ours runs. A parent already gone before the request took hold means the child ends at once."""
    def request():
        LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        if os.getppid() != parent:
            os._exit(1)
    return request


def find_wine64():
    for candidate in (shutil.which("wine64"), "/usr/lib/wine/wine64", "/usr/lib64/wine/wine64"):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    raise SystemExit("wine64 not found: run scripts/setup.sh")


def is_64_bit(exe):
    """A PE file's machine field: 64-bit programs go to wine64, 32-bit ones to wine's 32-bit loader."""
    with open(exe, "rb") as file:
        head = file.read(4096)
    (pe_offset,) = struct.unpack_from("<I", head, 0x3C)
    (machine,) = struct.unpack_from("<H", head, pe_offset + 4)
    return machine == 0x8664


def i386_is_emulated():
    """32-bit Linux programs run through qemu when a binfmt_misc entry for i386 ELF files is enabled."""
    folder = "/proc/sys/fs/binfmt_misc"
    if not os.path.isdir(folder):
        return False
    for name in os.listdir(folder):
        if name in ("register", "status"):
            continue
        try:
            with open(os.path.join(folder, name)) as entry:
                lines = entry.read().split("\n")
        except OSError:
            continue
        if "enabled" in lines and any(
            line.startswith("magic 7f454c4601010100") and "02000300" in line for line in lines
        ):
            return True
    return False


Paths = collections.namedtuple("Paths", "build exe prefix helpers")


def paths_from_environment():
    """The build folder (QUENTARO_BUILD_DIR, else build/win32), the program to run in it (QUENTARO_EXE, else the
    PE32), the wine prefix (QUENTARO_WINEPREFIX, else one inside the build folder) and the helper programs."""
    build = os.path.abspath(os.environ.get("QUENTARO_BUILD_DIR") or os.path.join(ROOT, "build", "win32"))
    exe = os.path.abspath(os.environ.get("QUENTARO_EXE") or os.path.join(build, "qUENTAro.exe"))
    prefix = os.path.abspath(os.environ.get("QUENTARO_WINEPREFIX") or os.path.join(build, "wine-prefix"))
    return Paths(build, exe, prefix, os.path.join(build, "win64", "e2e"))


def ensure_built(build_dir):
    """Configures the win32 tree when it is new and builds it (the 64-bit twin and the helpers come with it).
    Says so when the build takes more than a moment; the whole output when something fails."""
    steps = []
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        steps.append(["cmake", "--preset", "win32", "-B", build_dir])
    steps.append(["cmake", "--build", build_dir])
    said = False
    for step in steps:
        with tempfile.TemporaryFile(dir=build_dir if os.path.isdir(build_dir) else None) as output:
            build = subprocess.Popen(step, cwd=ROOT, stdin=subprocess.DEVNULL, stdout=output,
                                     stderr=subprocess.STDOUT)
            try:
                try:
                    code = build.wait(1)
                except subprocess.TimeoutExpired:
                    if not said:
                        print(f"Building {build_dir} ...", flush=True)
                        said = True
                    code = build.wait()
            finally:
                # Ctrl-C reaches the build too; whatever stopped this wait, the build ends before we do.
                if build.poll() is None:
                    build.terminate()
                    build.wait()
            if code != 0:
                sys.stdout.flush()
                output.seek(0)
                sys.stderr.write(output.read().decode("utf-8", "replace"))
                raise RuntimeError(f"the build failed: {' '.join(step)} (exit code {code})")


def raise_interrupt(number, frame):
    raise KeyboardInterrupt(signal.Signals(number).name)


def open_x11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def check_display(display):
    """Fails plainly when nothing answers at that display."""
    x11 = open_x11()
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"the display {display} (DISPLAY) cannot be opened: start the desktop's X server, or "
                           "unset DISPLAY to run on a private display")
    x11.XCloseDisplay(connection)


def selection_owner(display):
    """The X window that owns the CLIPBOARD selection on that display, 0 when none does."""
    x11 = open_x11()
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open the X display {display}")
    try:
        return x11.XGetSelectionOwner(connection, x11.XInternAtom(connection, b"CLIPBOARD", 0))
    finally:
        x11.XCloseDisplay(connection)


def helper_file_argument(path):
    """A file of bytes for a helper program ("@" and the path as Wine's drive Z: names it): texts of several MiB do
    not fit on a command line."""
    return "@Z:" + os.path.abspath(path).replace("/", "\\")


def read_desktop_clipboard(display):
    """The clipboard's text as a Linux application pastes it (UTF-8), or None when it holds no text."""
    try:
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=dict(os.environ, DISPLAY=display),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=30)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout if done.returncode == 0 else None


def hand_to_selection_owner(display, text, log_path):
    """Places the text on the desktop's clipboard the way a Linux application copies: xclip goes to the background
    and serves it until another program copies. Its own session, so that closing this terminal does not end it.
    Its errors go to a file: the background half keeps whatever it is given, and a pipe would never see its end."""
    before = selection_owner(display)
    with open(log_path, "w+b") as log:
        xclip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=dict(os.environ, DISPLAY=display),
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=log,
                                 start_new_session=True)
        xclip.stdin.write(text)
        xclip.stdin.close()
        # The foreground half returns once it has read everything and forked.
        if xclip.wait(30) != 0:
            log.seek(0)
            raise RuntimeError(f"xclip could not take the clipboard: {log.read().decode('utf-8', 'replace')}")
    # The background half takes the selection a moment after the foreground half returns.
    wait_for_new_selection_owner(display, before)


def wait_for_new_selection_owner(display, before):
    """Waits until a window other than `before` owns the clipboard, as after a copy."""
    for _ in range(100):
        if selection_owner(display) not in (0, before):
            return
        time.sleep(0.05)
    raise RuntimeError("xclip never took the clipboard")


class PrefixInUse(RuntimeError):
    """Another live session works in the prefix."""


class Session:
    """Use as a context manager; leaving it, on any path, ends every process it started. One session at a time works
    in a prefix: while it lives it holds a lock on the prefix's folder, and a second one stops at once with
    PrefixInUse instead of ending the first one's processes. The session's own files (its log) go into a folder in
    `home`, by default the folder that holds the prefix."""

    def __init__(self, prefix, helpers, display=None, window_manager=True, locale=None, home=None):
        self.prefix = os.path.abspath(prefix)
        self.home = os.path.abspath(home or os.path.dirname(self.prefix))
        self.lock = None
        self.helpers = os.path.abspath(helpers)
        self.private = display is None
        self.display = display
        self.window_manager = window_manager
        self.locale = locale
        self.wine64 = find_wine64()
        self.wine32 = shutil.which("wine") or self.wine64
        self.processes = []  # everything started here that may still run, ended in stop()
        self.server_up = False
        self.keeper = None
        self.workdir = None
        self.log = None
        self.signals = {}

    def __enter__(self):
        for number in (signal.SIGTERM, signal.SIGHUP):
            self.signals[number] = signal.signal(number, raise_interrupt)
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exception):
        self.stop()
        return False

    def env(self):
        """Every wine call runs with this: the user's own WINEPREFIX and every other WINE* setting are left out."""
        env = {name: value for name, value in os.environ.items() if not name.startswith("WINE")}
        env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        if self.display:
            env["DISPLAY"] = self.display
        if self.locale:
            env["LC_ALL"] = self.locale
        return env

    def spawn(self, args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL):
        """Starts a process that stop() ends. Its own process group, so that Ctrl-C reaches only us and the clean-up
        decides the order; no descriptor of ours but the ones given, so that no daemon keeps a pipe of ours open. It
        dies with this process should this one be killed outright."""
        process = subprocess.Popen(args, env=self.env(), stdin=stdin, stdout=stdout, stderr=self.log,
                                   start_new_session=True, preexec_fn=dies_with(os.getpid()))
        self.processes.append(process)
        return process

    def start(self):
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

    def start_display(self):
        read_end, write_end = os.pipe()
        # Xvfb picks a free display number itself and writes it to the descriptor.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
                                 "tcp"], pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=self.log, start_new_session=True, preexec_fn=dies_with(os.getpid()))
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start: " + self.errors())
        self.display = ":" + number

    def lock_prefix(self):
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

    def ensure_prefix(self):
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

    def link_wine_fonts(self):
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

    def wine_command(self, args, timeout=60):
        """Runs a wine command to its end; a failure says what wine said."""
        process = self.spawn(args)
        try:
            code = process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"{' '.join(args)} did not end in {timeout} s")
        if code != 0:
            raise RuntimeError(f"{' '.join(args)} failed with {code}: {self.errors()}")
        self.processes.remove(process)

    def start_wine(self):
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

    def stop_left_over_server(self):
        """A server that runs in the prefix while this session holds its lock was left by a session that was killed
        outright: a live one would hold the lock, and every session ends its server on every other path."""
        if subprocess.run(["wineserver", "-k"], env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            print(f"Ended the wine processes a killed session left in {self.prefix}", flush=True)
            self.wine_command(["wineserver", "-w"])

    def stop_wine(self):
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

    def switch_locale(self, locale):
        """Wine takes its ANSI code page from the locale when the wineserver starts."""
        self.stop_wine()
        self.locale = locale
        self.start_wine()

    def stop(self):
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

    def end_processes(self, which):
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

    def end_helpers(self, grace=10):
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

    def copy_in_linux(self, text):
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

    def errors(self):
        self.log.flush()
        self.log.seek(0)
        said = self.log.read().decode("utf-8", "replace").strip()
        self.log.seek(0, os.SEEK_END)
        return said or "(wine said nothing)"

    def helper_path(self, name):
        return os.path.join(self.helpers, name + ".exe")

    def helper(self, name, *args, timeout=60):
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
            self.log.write(f"{name} ended with {process.returncode} before it printed anything\n".encode())
        return process.returncode, f"(nothing printed; wine's log ends: {self.errors()[-600:]})"

    def read_clipboard(self, unicode=False):
        """The clipboard as Windows programs see it, through read_clipboard_text: its formats, and a dict of its
        CF_TEXT and (when asked for) CF_UNICODETEXT blocks, each None when absent, and its locale (CF_LOCALE) as four
        hex digits or "none"."""
        code, said = self.helper("read_clipboard_text", *(["unicode"] if unicode else []))
        lines = dict(line.split(":", 1) for line in said.split("\n") if ":" in line)
        if code != 0 or "formats" not in lines or "text" not in lines:
            raise RuntimeError(f"read_clipboard_text failed with exit code {code}: {said}")
        # Registered formats come by name in quotes, and a name may hold spaces.
        formats = re.findall(r"'[^']*'|\S+", lines["formats"])
        details = {"locale": lines.get("locale", "none").strip()}
        for key in ("text", "unicode"):
            block = lines.get(key, "none").strip()
            details[key] = None if block == "none" else bytes.fromhex(block)
        return formats, details

    def start_helper(self, name, *args):
        """Starts a helper that runs until its stdin closes or stop(); stdin and stdout are pipes to it."""
        return self.spawn([self.wine64, self.helper_path(name), *args], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE)

    def start_program(self, exe):
        """Starts a Windows program with the wine that matches its kind; stop() ends it if it is still up."""
        return self.spawn([self.wine64 if is_64_bit(exe) else self.wine32, os.path.abspath(exe)])

    def finished(self, process):
        """Forgets a process that has ended."""
        if process in self.processes and process.poll() is not None:
            self.processes.remove(process)
