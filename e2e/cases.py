"""The end-to-end cases: how the clipboard is set up, the boxes the program must show and how each is answered,
and what the clipboard holds afterwards. One row per case; a field, format or check that is misspelt or missing
fails at import.

A row's words: put=(blocks...) places blocks in that order as one program copying them, each made by text(),
oem(), unicode(), locale(), html() or Block(format, exact bytes, zero=...); expect=(checks...) holds what the
clipboard must show afterwards besides its CF_TEXT block `after`: listed_first(F), block_is(F, bytes), locale_is(id),
kept(F), kept_unchanged(F), gone(F), sequence_unchanged(), nothing_changed()."""

import enum
from dataclasses import dataclass
from typing import Callable, Optional

from clipboard_actions import copy_text, copy_text_in_linux, take_hold
# Every word a row may use, whether or not a row uses it yet.
from clipboard_checks import (Check, block_is, gone, kept, kept_unchanged, listed_first, locale_is,  # noqa: F401
                              nothing_changed, sequence_unchanged)
from helper_programs import Block, Button, Format, Registered

NO_TEXT = b"Error:  Clipboard is either empty or does not contain text.\nSelect text, hit Ctrl-C & re-run program."
MOSTLY_LOWER = b"Clipboard contains mostly lowercase text, invert anyway?"
NOT_SET = b"Error:  Could not set Clipboard."
OK, YES, NO = Button.OK, Button.YES, Button.NO
# Wine derives formats from what a program places (CF_LOCALE and CF_UNICODETEXT from CF_TEXT, CF_BITMAP from
# CF_DIB, ...), differently from version to version: the cases look at what a program placed itself.
CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT = Format.CF_TEXT, Format.CF_OEMTEXT, Format.CF_UNICODETEXT
CF_LOCALE, CF_DIB = Format.CF_LOCALE, Format.CF_DIB
HTML, RTF, MARKER = Registered.HTML, Registered.RTF, Registered.MARKER
# What try_open_clipboard says while a box is up.
FREE = "opened"
HELD = "busy, held by window of class 'hold_clipboard'"


def text(data: bytes, zero: bool = True) -> Block:
    """ANSI text (CF_TEXT): exact bytes in the system's code page."""
    return Block(CF_TEXT, data, zero)


def oem(data: bytes, zero: bool = True) -> Block:
    """OEM text (CF_OEMTEXT): exact bytes in the OEM code page."""
    return Block(CF_OEMTEXT, data, zero)


def unicode(chars: str, zero: bool = True) -> Block:
    """Unicode text (CF_UNICODETEXT): UTF-16 units."""
    return Block(CF_UNICODETEXT, chars.encode("utf-16-le"), zero)


def locale(identifier: int) -> Block:
    """The locale of the text beside it (CF_LOCALE): its identifier, four bytes, no zero."""
    return Block(CF_LOCALE, identifier.to_bytes(4, "little"), zero=False)


def html(fragment: str) -> Block:
    """An "HTML Format" block as browsers copy it: a header of byte offsets, then the page, in UTF-8."""
    page = f"<html><body><!--StartFragment-->{fragment}<!--EndFragment--></body></html>".encode()
    header = "Version:0.9\r\nStartHTML:{:08d}\r\nEndHTML:{:08d}\r\nStartFragment:{:08d}\r\nEndFragment:{:08d}\r\n"
    size = len(header.format(0, 0, 0, 0))
    start = size + page.index(b"<!--StartFragment-->") + len(b"<!--StartFragment-->")
    end = size + page.index(b"<!--EndFragment-->")
    return Block(HTML, header.format(size, size + len(page), start, end).encode() + page)


MARKER_BLOCK = Block(MARKER, b"marker")  # a format of our own beside the text
# The privacy markers as a password manager places them: the two "Can..." ones a DWORD 0, the others any data.
PRIVACY_MARKERS = (Block(Registered.EXCLUDE_MONITORS, b"\x01", zero=False),
                   Block(Registered.HISTORY, bytes(4), zero=False), Block(Registered.CLOUD, bytes(4), zero=False),
                   Block(Registered.VIEWER_IGNORE, b"ignore me", zero=False))
HISTORY_OFF = PRIVACY_MARKERS[1]


def markers_kept(*markers: Block) -> tuple[Check, ...]:
    """Every marker on the clipboard with exactly the bytes it was placed with."""
    return tuple(block_is(marker.format, marker.placed) for marker in markers)


def text_after(data: bytes) -> bytes:
    """The CF_TEXT block the clipboard holds after the program wrote `data`: the text and a zero."""
    return data + b"\0"


def unicode_after(chars: str) -> bytes:
    """The CF_UNICODETEXT block the clipboard holds after the program wrote `chars`: UTF-16 units and a zero one."""
    return chars.encode("utf-16-le") + b"\0\0"


class Setup(enum.Enum):
    """A clipboard without text, made by one of our helpers."""

    PICTURE = "a picture (CF_DIB)"
    EMPTY = "nothing"


class Icon(enum.Enum):
    INFORMATION = "information"
    QUESTION = "question"
    EXCLAMATION = "exclamation"


@dataclass(frozen=True)
class Hold:
    """Another program holding the clipboard from the start: hold_clipboard's arguments."""

    arguments: tuple[str, ...]


HOLD_THROUGHOUT = Hold(("stdin",))


def hold_briefly(milliseconds: int, after_window_class: str) -> Hold:
    """Holds for a time from the moment a window of that class appears."""
    return Hold((str(milliseconds), after_window_class))


@dataclass(frozen=True, kw_only=True)
class Box:
    """A message box the program must show: its text, icon and buttons (OK, or YES for Yes and No), the button
    pressed, and whether another program can open the clipboard while it is up."""

    text: bytes
    icon: Icon
    buttons: Button
    answer: Button
    clipboard: str = FREE


@dataclass(frozen=True, kw_only=True)
class Case:
    """One run of the program. The clipboard is set up by exactly one of put (blocks placed in order), setup, or
    xclip (a Linux application's copy); hold starts another program that holds the clipboard from the start. Each
    box is checked and answered in turn, and while_first_box runs while the first one is up. Afterwards the
    clipboard's CF_TEXT block must be `after` (None: no text), each check of expect must hold, and a Linux
    application must paste desktop_after. The exit code must be 0 and the program must raise no exception in every
    case. code_page is the system's ANSI code page; smoke cases run on the PE32 even where 32-bit programs are
    emulated and slow."""

    name: str
    put: tuple[Block, ...] = ()
    setup: Optional[Setup] = None
    xclip: Optional[str] = None
    hold: Optional[Hold] = None
    boxes: tuple[Box, ...] = ()
    while_first_box: Optional[Callable] = None
    after: Optional[bytes]
    expect: tuple[Check, ...] = ()
    desktop_after: Optional[str] = None
    code_page: int = 1252
    smoke: bool = False

    def __post_init__(self):
        if [bool(self.put), self.setup is not None, self.xclip is not None].count(True) != 1:
            raise TypeError(f"{self.name}: set up the clipboard with exactly one of put, setup and xclip")
        if not all(isinstance(block, Block) for block in self.put):
            raise TypeError(f"{self.name}: put holds blocks")
        if not all(isinstance(check, Check) for check in self.expect):
            raise TypeError(f"{self.name}: expect holds checks")
        if self.setup is not None and not isinstance(self.setup, Setup):
            raise TypeError(f"{self.name}: setup is a Setup")
        if self.hold is not None and not isinstance(self.hold, Hold):
            raise TypeError(f"{self.name}: hold is a Hold")
        if not all(isinstance(box, Box) for box in self.boxes):
            raise TypeError(f"{self.name}: boxes holds boxes")
        if self.code_page not in (1252, 932):
            raise TypeError(f"{self.name}: code page {self.code_page} has no locale in the suite")
        if self.while_first_box and not self.boxes:
            raise TypeError(f"{self.name}: while_first_box needs a box")

    @property
    def needs_before(self) -> bool:
        """Whether a check compares with the clipboard as it was just before the run."""
        return any(check.needs_before for check in self.expect)


def question(answer, clipboard=FREE):
    return Box(text=MOSTLY_LOWER, icon=Icon.QUESTION, buttons=YES, answer=answer, clipboard=clipboard)


NO_TEXT_BOX = Box(text=NO_TEXT, icon=Icon.INFORMATION, buttons=OK, answer=OK)
NOT_SET_BOX = Box(text=NOT_SET, icon=Icon.EXCLAMATION, buttons=OK, answer=OK, clipboard=HELD)
NOT_SET_FREE_BOX = Box(text=NOT_SET, icon=Icon.EXCLAMATION, buttons=OK, answer=OK)

SEVERAL_MIB = b"tHE qUICK bROWN fOX jUMPS oVER tHE lAZY dOG 0123456789\r\n" * 80000  # 4.4 MiB
SJIS_KANA = "アイウ".encode("cp932")  # 83 41 83 43 83 45: every trail byte is an uppercase letter
SJIS_FULLWIDTH_B = "Ｂ".encode("cp932")  # 82 61: a trail byte in the lowercase range
# The same text in code page 1252, OEM code page 437 and Unicode: the ü, ß and Ä are different bytes in the two
# code pages, and none is an ASCII letter, so the inverted text is the same whichever form the program reads.
GREETING, GREETING_INVERTED = "Grüße ÄÖ tHE qUICK", "gRüßE ÄÖ The Quick"
BOXED, BOXED_INVERTED = "╔═╗ tEXT │ cAFÉ ╚═╝", "╔═╗ Text │ CafÉ ╚═╝"
RTF_BLOCK = Block(Registered.RTF, rb"{\rtf1\ansi{\fonttbl{\f0 Times New Roman;}}\f0 tHE \b qUICK\b0\par}")
RTF_INVERTED = Block(Registered.RTF, rb"{\rtf1\ansi{\fonttbl{\f0 Times New Roman;}}\f0 The \b Quick\b0\par}")

CASES = [
    Case(name="typical text", put=(text(b"tHE qUICK bROWN fOX"),), after=text_after(b"The Quick Brown Fox"),
         smoke=True),
    # Answered No, the program leaves the clipboard as it was, formats of other programs included.
    Case(name="mostly lowercase answered No", put=(text(b"Hello world"), MARKER_BLOCK),
         boxes=(question(NO),), after=text_after(b"Hello world"), expect=(kept(MARKER),)),
    Case(name="mostly lowercase answered Yes", put=(text(b"Hello world"),), boxes=(question(YES),),
         after=text_after(b"hELLO WORLD"), smoke=True),
    Case(name="exactly half lowercase asks nothing", put=(text(b"abCD"),), after=text_after(b"ABcd")),
    Case(name="empty text", put=(text(b""),), after=text_after(b"")),
    Case(name="picture only", setup=Setup.PICTURE, boxes=(NO_TEXT_BOX,), after=None, expect=(kept(CF_DIB),),
         smoke=True),
    Case(name="empty clipboard", setup=Setup.EMPTY, boxes=(NO_TEXT_BOX,), after=None),
    Case(name="held by another program throughout", put=(text(b"tHE qUICK"),), hold=HOLD_THROUGHOUT,
         boxes=(Box(text=NO_TEXT, icon=Icon.INFORMATION, buttons=OK, answer=OK, clipboard=HELD),),
         after=text_after(b"tHE qUICK")),
    # The hold ends 80 ms after the program's window appears, well inside its busy-clipboard wait.
    Case(name="held briefly while the program starts", put=(text(b"tHE qUICK"),), hold=hold_briefly(80, "qUENTAro"),
         after=text_after(b"The Quick")),
    # Another program takes the clipboard while the question is up and keeps it: the write cannot happen.
    Case(name="held from the question on", put=(text(b"Hello world"),), boxes=(question(YES), NOT_SET_BOX),
         while_first_box=take_hold, after=text_after(b"Hello world")),
    # What the user copies while the question is up is newer than the program's text: it stays, and the program
    # says it could not set the clipboard.
    Case(name="copied while asking, answered Yes", put=(text(b"Hello world"),), boxes=(question(YES), NOT_SET_FREE_BOX),
         while_first_box=copy_text(b"NEW COPIED TEXT"), after=text_after(b"NEW COPIED TEXT")),
    Case(name="copied while asking, answered No", put=(text(b"Hello world"),), boxes=(question(NO),),
         while_first_box=copy_text(b"NEW COPIED TEXT"), after=text_after(b"NEW COPIED TEXT")),
    Case(name="copied in a Linux application while asking, answered Yes",
         put=(text(b"Hello world"),),
         boxes=(question(YES), NOT_SET_FREE_BOX), while_first_box=copy_text_in_linux("COPIED IN LINUX"),
         after=text_after(b"COPIED IN LINUX"), desktop_after="COPIED IN LINUX"),
    Case(name="every byte but zero, only letters change", put=(text(bytes(range(1, 256))),),
         after=text_after(bytes(range(1, 256)).swapcase())),
    # Code page 1252's accented letters are neither counted as lowercase nor changed; counted, they would ask.
    Case(name="accented letters left alone", put=(text("àéîõüç xY".encode("cp1252")),),
         after=text_after("àéîõüç Xy".encode("cp1252"))),
    # The text ends at the first zero; the bytes after it are not part of it and are not written back.
    Case(name="zero inside the text", put=(text(b"ABc\0dEF"),), after=text_after(b"abC")),
    Case(name="other formats gone after a write", put=(text(b"tHE qUICK"), MARKER_BLOCK),
         after=text_after(b"The Quick"), expect=(gone(MARKER),)),
    # Wine's SetClipboardData zeroes the last byte of every CF_TEXT block, so a block placed without a zero
    # reaches the program with its last byte replaced by one: the "!" here never arrives.
    Case(name="block without a zero", put=(text(b"tHE qUICK bROWN fOX!", zero=False),),
         after=text_after(b"The Quick Brown Fox")),
    Case(name="several MiB of text", put=(text(SEVERAL_MIB),), after=text_after(SEVERAL_MIB.swapcase())),
    # A Linux application owns the X clipboard; wine hands the program its UTF-8 as code page 1252 bytes.
    Case(name="text copied from a Linux application", xclip="Straße ÄÖÜ tHE qUICK",
         after=text_after("sTRAßE ÄÖÜ The Quick".encode("cp1252")), desktop_after="sTRAßE ÄÖÜ The Quick"),
    # Placed as ANSI text by a Windows program, the text is read and written as ANSI text, byte for byte, and the
    # locale it came with goes back beside it.
    Case(name="ANSI text from a Windows program stays ANSI", put=(text("Straße ÄÖÜ tHE qUICK".encode("cp1252")),),
         after=text_after("sTRAßE ÄÖÜ The Quick".encode("cp1252")),
         expect=(listed_first(CF_TEXT), locale_is(0x0409)),
         desktop_after="sTRAßE ÄÖÜ The Quick"),
    # Placed as Unicode, the text goes back as Unicode with its locale; the clipboard derives the ANSI text with the
    # locale's code page, 932 here, not the system's 1252, so the katakana stay whole there too.
    Case(name="Japanese text with its locale on a Western system", put=(unicode("アイウ tHE"), locale(0x0411)),
         after=text_after("アイウ The".encode("cp932")),
         expect=(listed_first(CF_UNICODETEXT), block_is(CF_UNICODETEXT, unicode_after("アイウ The")),
                 locale_is(0x0411)),
         desktop_after="アイウ The"),
    # 1252 holds none of these: the program inverts the Unicode text and places it; only the letters change. The
    # ANSI text is what wine makes of it.
    Case(name="kanji and an emoji copied from a Linux application", xclip="日本 tEXT 😀",
         after=text_after(b"?? Text ??"),
         expect=(block_is(CF_UNICODETEXT, unicode_after("日本 Text 😀")), listed_first(CF_UNICODETEXT),
                 locale_is(0x0409)),
         desktop_after="日本 Text 😀"),
    # The ANSI stand-in for Omega is the letter O, which would come back as o.
    Case(name="Omega stays Omega", xclip="Ω", after=text_after(b"O"),
         expect=(block_is(CF_UNICODETEXT, unicode_after("Ω")),),
         desktop_after="Ω"),
    Case(name="Unicode text placed by a Windows program", put=(unicode("Ω tHE 😀"),),
         after=text_after(b"O The ??"),
         expect=(block_is(CF_UNICODETEXT, unicode_after("Ω The 😀")), listed_first(CF_UNICODETEXT)),
         desktop_after="Ω The 😀"),
    # The question is asked about the ANSI text wine offers, "?? Hello world", on the Unicode path too.
    Case(name="mostly lowercase Unicode text answered Yes", xclip="😀 Hello world", boxes=(question(YES),),
         after=text_after(b"?? hELLO WORLD"), expect=(block_is(CF_UNICODETEXT, unicode_after("😀 hELLO WORLD")),),
         desktop_after="😀 hELLO WORLD"),
    Case(name="mostly lowercase Unicode text answered No", xclip="😀 Hello world", boxes=(question(NO),),
         after=text_after(b"?? Hello world"), desktop_after="😀 Hello world"),
    # Code page 932: double-byte characters whose trail bytes fall in the ASCII letters' range.
    Case(name="double-byte characters kept whole", code_page=932, put=(text(SJIS_KANA + b" tHE qUICK"),),
         after=text_after(SJIS_KANA + b" The Quick"), smoke=True),
    # Counting the trail bytes would make five lowercase of eight bytes, more than half: a question.
    Case(name="trail bytes not counted as lowercase", code_page=932, put=(text(SJIS_FULLWIDTH_B * 3 + b"xy"),),
         after=text_after(SJIS_FULLWIDTH_B * 3 + b"XY")),
    Case(name="double-byte text copied from a Linux application", code_page=932, xclip="アイウ tHE",
         after=text_after(SJIS_KANA + b" The"), desktop_after="アイウ The"),
    # One text in its three forms, OEM first, then ANSI and Unicode, with a page beside them: every form holds the
    # inverted text afterwards, and the page, which the program does not invert, is gone.
    Case(name="OEM, ANSI and Unicode forms beside a page",
         put=(oem(GREETING.encode("cp437")), text(GREETING.encode("cp1252")), unicode(GREETING), html(GREETING)),
         after=text_after(GREETING_INVERTED.encode("cp1252")),
         expect=(block_is(CF_OEMTEXT, text_after(GREETING_INVERTED.encode("cp437"))),
                 block_is(CF_UNICODETEXT, unicode_after(GREETING_INVERTED)),
                 block_is(HTML, html(GREETING_INVERTED).placed)),
         desktop_after=GREETING_INVERTED),
    # Answered No, the program writes nothing: every format stays as it was, the page included, and no program has
    # placed anything since.
    Case(name="answered No, every format stays as it was",
         put=(text(b"Hello world"), unicode("Hello world"), html("Hello <b>world</b>")), boxes=(question(NO),),
         after=text_after(b"Hello world"), expect=(nothing_changed(),)),
    # The form placed first holds what the user copied. A program that placed ANSI text first and a Unicode text
    # with more in it beside: the Unicode text is the text, and goes back as Unicode.
    Case(name="ANSI placed first, a richer Unicode text beside", put=(text(b"?? tEXT"), unicode("日本 tEXT")),
         after=text_after(b"?? Text"),
         expect=(listed_first(CF_UNICODETEXT), block_is(CF_UNICODETEXT, unicode_after("日本 Text")),
                 locale_is(0x0409)),
         desktop_after="日本 Text"),
    # A ported program's UTF-8 bytes in its ANSI text are not the text: the Unicode text placed first is.
    Case(name="Unicode placed first, UTF-8 bytes in its ANSI text",
         put=(unicode("Straße tEXT"), text("Straße tEXT".encode("utf-8"))),
         after=text_after("sTRAßE Text".encode("cp1252")),
         expect=(listed_first(CF_UNICODETEXT), block_is(CF_UNICODETEXT, unicode_after("sTRAßE Text"))),
         desktop_after="sTRAßE Text"),
    # A console program's OEM text keeps its box drawing, which the ANSI code page has only look-alikes for; the
    # OEM code page is the locale's: 437 for 0x0409, 850 for 0x0407.
    Case(name="OEM text of a console program", put=(oem(BOXED.encode("cp437")),),
         after=text_after("+-+ Text ¦ CafÉ +-+".encode("cp1252")),
         expect=(listed_first(CF_OEMTEXT), block_is(CF_OEMTEXT, text_after(BOXED_INVERTED.encode("cp437"))),
                 block_is(CF_UNICODETEXT, unicode_after(BOXED_INVERTED)), locale_is(0x0409)),
         desktop_after=BOXED_INVERTED),
    Case(name="OEM text with a German locale", put=(oem(BOXED.encode("cp850")), locale(0x0407)),
         after=text_after("+-+ Text ¦ CafÉ +-+".encode("cp1252")),
         expect=(listed_first(CF_OEMTEXT), block_is(CF_OEMTEXT, text_after(BOXED_INVERTED.encode("cp850"))),
                 locale_is(0x0407)),
         desktop_after=BOXED_INVERTED),
    # Nothing to invert: the program writes nothing, so the copying program's other formats stay and clipboard
    # histories see no new copy.
    Case(name="nothing to invert beside a format of the copying program",
         put=(text(b"12345 + 67890 = 80235"), MARKER_BLOCK), after=text_after(b"12345 + 67890 = 80235"),
         expect=(nothing_changed(),)),
    Case(name="Unicode text with nothing to invert", put=(unicode("2026-12-12 · 日本 · 😀"), MARKER_BLOCK),
         after=text_after("2026-12-12 · ?? · ??".encode("cp1252")), expect=(nothing_changed(),)),
    # A page and a document as Windows programs place them beside their text: the shown text is inverted as the
    # plain text is; the header's offsets, the link, the font name and the markup stay.
    Case(name="HTML and RTF beside the text",
         put=(html('<b>tHE</b> &amp; <a href="http://Example.COM/Path">qUICK</a>'), RTF_BLOCK,
              unicode("tHE & qUICK")),
         after=text_after(b"The & Quick"),
         expect=(block_is(HTML, html('<b>The</b> &amp; <a href="http://Example.COM/Path">Quick</a>').placed),
                 block_is(RTF, RTF_INVERTED.placed), block_is(CF_UNICODETEXT, unicode_after("The & Quick")))),
    # A block that cannot be followed with certainty is dropped, never left stale beside the inverted text.
    Case(name="HTML whose offsets point past its block",
         put=(text(b"tHE qUICK"), Block(HTML, b"Version:0.9\r\nStartHTML:0000009999\r\n<b>tHE qUICK</b>")),
         after=text_after(b"The Quick"), expect=(gone(HTML),)),
    # A copy marked private stays private: every marker goes back with the inverted text, byte for byte, wherever
    # the copying program listed it, so no clipboard history, sync or manager takes the secret.
    Case(name="privacy markers before the text", put=(*PRIVACY_MARKERS, unicode("sECRET pASSWORD")),
         after=text_after(b"Secret Password"),
         expect=(*markers_kept(*PRIVACY_MARKERS), block_is(CF_UNICODETEXT, unicode_after("Secret Password"))),
         desktop_after="Secret Password"),
    Case(name="privacy markers after the text", put=(unicode("sECRET pASSWORD"), *PRIVACY_MARKERS),
         after=text_after(b"Secret Password"),
         expect=(*markers_kept(*PRIVACY_MARKERS), block_is(CF_UNICODETEXT, unicode_after("Secret Password")))),
    Case(name="a one-byte marker beside ANSI text alone",
         put=(text(b"sECRET"), Block(Registered.VIEWER_IGNORE, b"i", zero=False)), after=text_after(b"Secret"),
         expect=(listed_first(Registered.VIEWER_IGNORE), block_is(Registered.VIEWER_IGNORE, b"i"))),
    Case(name="a history marker, answered Yes", put=(text(b"my secret"), HISTORY_OFF), boxes=(question(YES),),
         after=text_after(b"MY SECRET"), expect=markers_kept(HISTORY_OFF)),
    Case(name="a history marker, answered No", put=(text(b"my secret"), HISTORY_OFF), boxes=(question(NO),),
         after=text_after(b"my secret"), expect=(nothing_changed(),)),
    Case(name="a privacy marker beside a page",
         put=(html("<b>sECRET</b>"), unicode("sECRET"), PRIVACY_MARKERS[0]), after=text_after(b"Secret"),
         expect=(block_is(HTML, html("<b>Secret</b>").placed), *markers_kept(PRIVACY_MARKERS[0]))),
]
