"""The end-to-end helper programs as typed Python functions: the clipboard placed and read back as blocks of exact
bytes, the program's message boxes found, read and answered, and the other helpers' answers, each a dataclass.
Formats and buttons are enums, so a misspelt one fails at import."""

import enum
import os
import re
import shutil
import subprocess
from dataclasses import dataclass, field
from typing import Mapping, Optional, Sequence, Union

from wine_session import Session

CAPTION = b"qUENTAro v0.93\xdf"  # the program's boxes' caption, in code page 1252
# Larger blocks go through a file: a Windows command line holds 32 KiB.
LARGEST_ON_COMMAND_LINE = 4000


class Format(enum.IntEnum):
    """The standard clipboard formats, by the numbers Windows gives them."""

    CF_TEXT = 1
    CF_BITMAP = 2
    CF_METAFILEPICT = 3
    CF_SYLK = 4
    CF_DIF = 5
    CF_TIFF = 6
    CF_OEMTEXT = 7
    CF_DIB = 8
    CF_PALETTE = 9
    CF_PENDATA = 10
    CF_RIFF = 11
    CF_WAVE = 12
    CF_UNICODETEXT = 13
    CF_ENHMETAFILE = 14
    CF_HDROP = 15
    CF_LOCALE = 16
    CF_DIBV5 = 17


class Registered(enum.Enum):
    """Formats programs register by name; their numbers differ from run to run, their names do not."""

    HTML = "HTML Format"
    RTF = "Rich Text Format"
    MARKER = "qUENTAro e2e marker"  # a format of our own, beside the text
    # What programs that copy secrets place beside them, to keep clipboard history, cloud sync and clipboard
    # managers out.
    EXCLUDE_MONITORS = "ExcludeClipboardContentFromMonitorProcessing"
    HISTORY = "CanIncludeInClipboardHistory"
    CLOUD = "CanUploadToCloudClipboard"
    VIEWER_IGNORE = "Clipboard Viewer Ignore"


ClipboardFormat = Union[Format, Registered]
# A format as the clipboard lists it: one of ours, or a number or name the suite has no member for.
Listed = Union[Format, Registered, int, str]


def listed(word: str) -> Listed:
    """A format as read_clipboard_blocks prints it: a number, or a registered format's name in quotes."""
    if word.startswith("'"):
        name = word[1:-1]
        return next((member for member in Registered if member.value == name), name)
    try:
        return Format(int(word))
    except ValueError:
        return int(word)


def format_label(which: Listed) -> str:
    if isinstance(which, Registered):
        return which.value
    return str(int(which)) if isinstance(which, int) else which


def terminator(which: Listed) -> bytes:
    """The zero that ends a text: one UTF-16 unit in CF_UNICODETEXT, one byte elsewhere."""
    return b"\0\0" if which == Format.CF_UNICODETEXT else b"\0"


@dataclass(frozen=True)
class Block:
    """A block to place: its format and its exact bytes, with or without a terminating zero after them."""

    format: ClipboardFormat
    data: bytes
    zero: bool = True

    def __post_init__(self) -> None:
        if not isinstance(self.format, (Format, Registered)):
            raise TypeError(f"{self.format!r} is not a Format or Registered member")
        if not isinstance(self.data, bytes):
            raise TypeError(f"a block's data are bytes, not {type(self.data).__name__}")

    @property
    def placed(self) -> bytes:
        """The block's bytes as placed, the zero included."""
        return self.data + (terminator(self.format) if self.zero else b"")


@dataclass(frozen=True)
class Clipboard:
    """The clipboard as read_clipboard_blocks saw it: its sequence number, its formats in the order listed, and each
    format's block (None for a format whose data is a handle, or that could not be rendered)."""

    sequence: int
    formats: tuple[Listed, ...]
    blocks: Mapping[Listed, Optional[bytes]] = field(hash=False, repr=False)

    def block(self, which: Listed) -> Optional[bytes]:
        return self.blocks.get(which)

    @property
    def text(self) -> Optional[bytes]:
        """The CF_TEXT block, None when the clipboard offers no text."""
        return self.block(Format.CF_TEXT)

    def same_content(self, other: "Clipboard") -> bool:
        """The same formats in the same order, each with the same bytes."""
        return self.formats == other.formats and dict(self.blocks) == dict(other.blocks)


class Button(enum.IntEnum):
    """The control ids of a message box's buttons."""

    OK = 1
    YES = 6
    NO = 7


# The buttons a box of each kind shows, with the labels wine gives them.
BUTTONS = {
    Button.OK: ((Button.OK, b"OK"),),
    Button.YES: ((Button.YES, b"&Yes"), (Button.NO, b"&No")),
}


@dataclass(frozen=True)
class BoxShown:
    """A message box as answer_message_box found it; `found` is false and `said` tells why when there was none."""

    found: bool
    caption: bytes = b""
    text: bytes = b""
    icon: str = ""
    buttons: tuple[tuple[int, bytes], ...] = ()
    owner: str = ""
    said: str = field(default="", compare=False)


@dataclass(frozen=True)
class Pressed:
    done: bool
    said: str


class HelperFailed(RuntimeError):
    """A helper program could not do its one job; the message is what it said."""


def helper_file_argument(path: str) -> str:
    """A file of bytes for a helper program ("@" and the path as Wine's drive Z: names it): texts of several MiB do
    not fit on a command line."""
    return "@Z:" + os.path.abspath(path).replace("/", "\\")


def fresh_folder(session: Session, name: str) -> str:
    folder = os.path.join(session.workdir, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def place_blocks(session: Session, blocks: Sequence[Block]) -> None:
    """Empties the clipboard and places the blocks in their order, as one program copying them together."""
    arguments = []
    folder = None
    for number, block in enumerate(blocks):
        if len(block.data) > LARGEST_ON_COMMAND_LINE:
            folder = folder or fresh_folder(session, "placed")
            path = os.path.join(folder, f"{number}.bin")
            with open(path, "wb") as file:
                file.write(block.data)
            data = helper_file_argument(path)
        else:
            data = block.data.hex()
        zeros = len(terminator(block.format)) if block.zero else 0
        arguments.append(f"{format_label(block.format)}={data}+{zeros}")
    place_arguments(session, arguments)


def place_file(session: Session, which: ClipboardFormat, path: str, zero: bool = True, timeout: float = 120) -> None:
    """Places one block read from a file, for texts too large to hold in memory twice."""
    zeros = len(terminator(which)) if zero else 0
    place_arguments(session, [f"{format_label(which)}={helper_file_argument(path)}+{zeros}"], timeout=timeout)


def place_arguments(session: Session, arguments: list[str], timeout: float = 60) -> None:
    code, said = session.helper("place_clipboard_blocks", *arguments, timeout=timeout)
    if code != 0 or said.count("placed ") != len(arguments):
        raise HelperFailed(f"placing {len(arguments)} blocks failed with exit code {code}: {said}")


BLOCK_LINE = re.compile(r"block ('[^']*'|\d+): (none|handle|\d+)")


def read_clipboard(session: Session, only: Sequence[ClipboardFormat] = (), timeout: float = 120) -> Clipboard:
    """The clipboard as Windows programs see it: every format listed, with the blocks of all of them, or of those in
    `only` (asking for a format makes wine render it, from an X selection too). Every block goes through a file, so
    that any size reads alike."""
    folder = fresh_folder(session, "read")
    code, said = session.helper("read_clipboard_blocks", helper_file_argument(folder),
                                *(format_label(which) for which in only), timeout=timeout)
    lines = said.split("\n")
    if code != 0 or len(lines) < 2 or not lines[0].startswith("sequence: ") or not lines[1].startswith("formats:"):
        raise HelperFailed(f"read_clipboard_blocks failed with exit code {code}: {said}")
    formats = tuple(listed(word) for word in re.findall(r"'[^']*'|\S+", lines[1][len("formats:"):]))
    blocks: dict[Listed, Optional[bytes]] = {}
    for line in lines[2:]:
        match = BLOCK_LINE.fullmatch(line)
        if not match or listed(match.group(1)) not in formats:
            raise HelperFailed(f"read_clipboard_blocks said {line!r}: {said}")
        which = listed(match.group(1))
        if match.group(2).isdigit():
            # The file is named for the format's place in the list.
            with open(os.path.join(folder, f"{formats.index(which)}.bin"), "rb") as file:
                blocks[which] = file.read()
        else:
            blocks[which] = None
    shutil.rmtree(folder, ignore_errors=True)
    return Clipboard(sequence=int(lines[0][len("sequence: "):]), formats=formats, blocks=blocks)


def compare_clipboard_text(session: Session, path: str, unicode: bool = False, timeout: float = 60) -> str:
    """Compares the CF_TEXT block (with `unicode`, the CF_UNICODETEXT block) with a file's bytes and a zero (unit) in
    Wine, for texts too large to read back: what compare_clipboard_text says ("same N bytes", or where they
    differ)."""
    options = ["unicode"] if unicode else []
    code, said = session.helper("compare_clipboard_text", helper_file_argument(path), *options, timeout=timeout)
    if code != 0:
        raise HelperFailed(f"compare_clipboard_text failed with exit code {code}: {said}")
    return said


def put_picture(session: Session) -> None:
    """A clipboard with a picture (CF_DIB) and no text."""
    run_to_word(session, "put_clipboard_picture", "placed picture")


def empty_clipboard(session: Session) -> None:
    run_to_word(session, "empty_clipboard", "emptied")


def run_to_word(session: Session, name: str, done: str) -> None:
    code, said = session.helper(name)
    if (code, said) != (0, done):
        raise HelperFailed(f"{name} failed with exit code {code}: {said}")


def try_open_clipboard(session: Session) -> str:
    """What another program finds when it opens the clipboard: "opened", or who holds it."""
    return session.helper("try_open_clipboard")[1]


def start_hold(session: Session, *how: str) -> subprocess.Popen:
    """Another program opens the clipboard and keeps it open, as hold_clipboard's arguments say ("stdin": until
    release()); returns it once it holds the clipboard."""
    hold = session.start_helper("hold_clipboard", *how)
    assert hold.stdout
    if hold.stdout.readline() != b"held\n":
        raise HelperFailed("hold_clipboard could not open the clipboard")
    return hold


def release(hold: subprocess.Popen) -> None:
    """Ends another program's hold on the clipboard and checks that it let go."""
    assert hold.stdin and hold.stdout
    hold.stdin.close()
    said = hold.stdout.read().strip()
    hold.wait(30)
    if said != b"released":
        raise HelperFailed(f"hold_clipboard said {said!r} instead of releasing")


def show_box(session: Session, timeout: float, caption: bytes = CAPTION) -> BoxShown:
    """Waits up to `timeout` seconds for the program's box and reads it."""
    return read_box(session, caption, "show", timeout)


def bring_box_to_front(session: Session, caption: bytes = CAPTION) -> BoxShown:
    return read_box(session, caption, "front", 30)


def read_box(session: Session, caption: bytes, action: str, timeout: float) -> BoxShown:
    code, said = session.helper("answer_message_box", caption.hex(), action, str(int(timeout * 1000)),
                                timeout=timeout + 30)
    fields = dict(line.split(": ", 1) for line in said.split("\n") if ": " in line)
    if code != 0 or set(fields) != {"caption", "text", "icon", "buttons", "owner"} or said.count("\n") != 4:
        return BoxShown(found=False, said=said)
    buttons = tuple((int(number), bytes.fromhex(label)) for number, label in
                    (button.split(":") for button in fields["buttons"].split()))
    return BoxShown(found=True, caption=bytes.fromhex(fields["caption"]), text=bytes.fromhex(fields["text"]),
                    icon=fields["icon"], buttons=buttons, owner=fields["owner"], said=said)


def press_button(session: Session, button: Button, timeout: float = 30, caption: bytes = CAPTION) -> Pressed:
    """Presses a button of the box and waits for the box to close."""
    code, said = session.helper("answer_message_box", caption.hex(), str(int(button)), str(int(timeout * 1000)),
                                timeout=timeout + 30)
    return Pressed(done=(code, said.split("\n")[-1]) == (0, f"pressed {int(button)}"), said=said)


@dataclass(frozen=True)
class VersionRecord:
    """The version record as Explorer reads it: "fixed", "translation" and each string's bytes as hex."""

    found: bool
    entries: Mapping[str, str]
    said: str = field(compare=False)


def read_version_record(session: Session, exe: str) -> VersionRecord:
    code, said = session.helper("read_version_record", exe)
    entries = dict(line.split(": ", 1) for line in said.split("\n") if ": " in line)
    return VersionRecord(found=code == 0, entries=entries, said=said)


@dataclass(frozen=True)
class IconGroup:
    """An icon group as the shell finds it: its first line ("icon group N") and whether an image is missing."""

    found: bool
    heading: str
    complete: bool
    said: str = field(compare=False)


def find_icon_group(session: Session, exe: str, group: int) -> IconGroup:
    code, said = session.helper("find_icon_group", exe, str(group))
    return IconGroup(found=code == 0, heading=said.split("\n")[0].split(":")[0],
                     complete="absent" not in said and "missing" not in said, said=said)
