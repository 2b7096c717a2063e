"""The end-to-end cases: how the clipboard is set up, the boxes the program must show and how each is answered,
and what the clipboard holds afterwards. One row per case; a field that is misspelt or missing fails at import."""

import enum
from dataclasses import dataclass
from typing import Callable, Optional

from clipboard_actions import copy_text, copy_text_in_linux, take_hold

NO_TEXT = b"Error:  Clipboard is either empty or does not contain text.\nSelect text, hit Ctrl-C & re-run program."
MOSTLY_LOWER = b"Clipboard contains mostly lowercase text, invert anyway?"
NOT_SET = b"Error:  Could not set Clipboard."
OK, YES, NO = 1, 6, 7
# Formats as read_clipboard_text names them. Wine derives others from what a program places (CF_LOCALE and
# CF_UNICODETEXT from CF_TEXT, CF_BITMAP from CF_DIB, ...), differently from version to version: the cases look
# only at what a program placed itself.
CF_DIB = "8"
MARKER = "'qUENTAro e2e marker'"  # a format of our own that put_clipboard_text places beside the text
# What try_open_clipboard says while a box is up.
FREE = "opened"
HELD = "busy, held by window of class 'hold_clipboard'"


class Setup(enum.Enum):
    """A clipboard without text, made by one of our helpers: the helper and what it says when done."""

    PICTURE = ("put_clipboard_picture", "placed picture")
    EMPTY = ("empty_clipboard", "emptied")


@dataclass(frozen=True, kw_only=True)
class Box:
    """A message box the program must show: its text, icon and buttons (OK, or YES for Yes and No), the button
    pressed, and whether another program can open the clipboard while it is up."""

    text: bytes
    icon: str
    buttons: int
    answer: int
    clipboard: str = FREE


@dataclass(frozen=True, kw_only=True)
class Case:
    """One run of the program. The clipboard is set up by exactly one of put (exact CF_TEXT bytes, with
    put_clipboard_text's options), setup, or xclip (a Linux application's copy); hold starts another program that
    holds the clipboard from the start (hold_clipboard's arguments). Each box is checked and answered in turn, and
    while_first_box runs while the first one is up. Afterwards the clipboard's CF_TEXT block must be `after` (None:
    no text), the formats in kept must still be there and those in gone must not, and a Linux application must
    paste desktop_after; where given, the CF_UNICODETEXT block must be unicode_after, the locale (CF_LOCALE, four
    hex digits) locale_after, and the format listed first, the one the program placed, placed_first. The exit
    code must be 0 in every case. code_page is the system's ANSI code page; smoke
    cases run on the PE32 even where 32-bit programs are emulated and slow."""

    name: str
    put: Optional[bytes] = None
    put_options: tuple = ()
    setup: Optional[Setup] = None
    xclip: Optional[str] = None
    hold: tuple = ()
    boxes: tuple = ()
    while_first_box: Optional[Callable] = None
    after: Optional[bytes]
    kept: tuple = ()
    gone: tuple = ()
    desktop_after: Optional[str] = None
    unicode_after: Optional[bytes] = None
    locale_after: Optional[str] = None
    placed_first: Optional[str] = None
    code_page: int = 1252
    smoke: bool = False

    def __post_init__(self):
        if [self.put is not None, self.setup is not None, self.xclip is not None].count(True) != 1:
            raise TypeError(f"{self.name}: set up the clipboard with exactly one of put, setup and xclip")
        if self.code_page not in (1252, 932):
            raise TypeError(f"{self.name}: code page {self.code_page} has no locale in the suite")
        if self.while_first_box and not self.boxes:
            raise TypeError(f"{self.name}: while_first_box needs a box")


def text_after(data):
    """The CF_TEXT block the clipboard holds after the program wrote `data`: the text and a zero."""
    return data + b"\0"


def unicode_after(text):
    """The CF_UNICODETEXT block the clipboard holds after the program wrote `text`: UTF-16 units and a zero one."""
    return text.encode("utf-16-le") + b"\0\0"


def question(answer, clipboard=FREE):
    return Box(text=MOSTLY_LOWER, icon="question", buttons=YES, answer=answer, clipboard=clipboard)


NO_TEXT_BOX = Box(text=NO_TEXT, icon="information", buttons=OK, answer=OK)
NOT_SET_BOX = Box(text=NOT_SET, icon="exclamation", buttons=OK, answer=OK, clipboard=HELD)
NOT_SET_FREE_BOX = Box(text=NOT_SET, icon="exclamation", buttons=OK, answer=OK)

SEVERAL_MIB = b"tHE qUICK bROWN fOX jUMPS oVER tHE lAZY dOG 0123456789\r\n" * 80000  # 4.4 MiB
SJIS_KANA = "アイウ".encode("cp932")  # 83 41 83 43 83 45: every trail byte is an uppercase letter
SJIS_FULLWIDTH_B = "Ｂ".encode("cp932")  # 82 61: a trail byte in the lowercase range

CASES = [
    Case(name="typical text", put=b"tHE qUICK bROWN fOX", after=text_after(b"The Quick Brown Fox"), smoke=True),
    # Answered No, the program leaves the clipboard as it was, formats of other programs included.
    Case(name="mostly lowercase answered No", put=b"Hello world", put_options=("beside-marker",),
         boxes=(question(NO),), after=text_after(b"Hello world"), kept=(MARKER,)),
    Case(name="mostly lowercase answered Yes", put=b"Hello world", boxes=(question(YES),),
         after=text_after(b"hELLO WORLD"), smoke=True),
    Case(name="exactly half lowercase asks nothing", put=b"abCD", after=text_after(b"ABcd")),
    Case(name="empty text", put=b"", after=text_after(b"")),
    Case(name="picture only", setup=Setup.PICTURE, boxes=(NO_TEXT_BOX,), after=None, kept=(CF_DIB,), smoke=True),
    Case(name="empty clipboard", setup=Setup.EMPTY, boxes=(NO_TEXT_BOX,), after=None),
    Case(name="held by another program throughout", put=b"tHE qUICK", hold=("stdin",),
         boxes=(Box(text=NO_TEXT, icon="information", buttons=OK, answer=OK, clipboard=HELD),),
         after=text_after(b"tHE qUICK")),
    # The hold ends 80 ms after the program's window appears, well inside its busy-clipboard wait.
    Case(name="held briefly while the program starts", put=b"tHE qUICK", hold=("80", "qUENTAro"),
         after=text_after(b"The Quick")),
    # Another program takes the clipboard while the question is up and keeps it: the write cannot happen.
    Case(name="held from the question on", put=b"Hello world", boxes=(question(YES), NOT_SET_BOX),
         while_first_box=take_hold, after=text_after(b"Hello world")),
    # What the user copies while the question is up is newer than the program's text: it stays, and the program
    # says it could not set the clipboard.
    Case(name="copied while asking, answered Yes", put=b"Hello world", boxes=(question(YES), NOT_SET_FREE_BOX),
         while_first_box=copy_text(b"NEW COPIED TEXT"), after=text_after(b"NEW COPIED TEXT")),
    Case(name="copied while asking, answered No", put=b"Hello world", boxes=(question(NO),),
         while_first_box=copy_text(b"NEW COPIED TEXT"), after=text_after(b"NEW COPIED TEXT")),
    Case(name="copied in a Linux application while asking, answered Yes", put=b"Hello world",
         boxes=(question(YES), NOT_SET_FREE_BOX), while_first_box=copy_text_in_linux("COPIED IN LINUX"),
         after=text_after(b"COPIED IN LINUX"), desktop_after="COPIED IN LINUX"),
    Case(name="every byte but zero, only letters change", put=bytes(range(1, 256)),
         after=text_after(bytes(range(1, 256)).swapcase())),
    # Code page 1252's accented letters are neither counted as lowercase nor changed; counted, they would ask.
    Case(name="accented letters left alone", put="àéîõüç xY".encode("cp1252"),
         after=text_after("àéîõüç Xy".encode("cp1252"))),
    # The text ends at the first zero; the bytes after it are not part of it and are not written back.
    Case(name="zero inside the text", put=b"ABc\0dEF", after=text_after(b"abC")),
    Case(name="other formats gone after a write", put=b"tHE qUICK", put_options=("beside-marker",),
         after=text_after(b"The Quick"), gone=(MARKER,)),
    # Wine's SetClipboardData zeroes the last byte of every CF_TEXT block, so a block placed without a zero
    # reaches the program with its last byte replaced by one: the "!" here never arrives.
    Case(name="block without a zero", put=b"tHE qUICK bROWN fOX!", put_options=("no-zero",),
         after=text_after(b"The Quick Brown Fox")),
    Case(name="several MiB of text", put=SEVERAL_MIB, after=text_after(SEVERAL_MIB.swapcase())),
    # A Linux application owns the X clipboard; wine hands the program its UTF-8 as code page 1252 bytes.
    Case(name="text copied from a Linux application", xclip="Straße ÄÖÜ tHE qUICK",
         after=text_after("sTRAßE ÄÖÜ The Quick".encode("cp1252")), desktop_after="sTRAßE ÄÖÜ The Quick"),
    # Placed as ANSI text by a Windows program, the text is read and written as ANSI text, byte for byte, and the
    # locale it came with goes back beside it.
    Case(name="ANSI text from a Windows program stays ANSI", put="Straße ÄÖÜ tHE qUICK".encode("cp1252"),
         after=text_after("sTRAßE ÄÖÜ The Quick".encode("cp1252")), placed_first="1", locale_after="0409",
         desktop_after="sTRAßE ÄÖÜ The Quick"),
    # Placed as Unicode, the text goes back as Unicode with its locale; the clipboard derives the ANSI text with the
    # locale's code page, 932 here, not the system's 1252, so the katakana stay whole there too.
    Case(name="Japanese text with its locale on a Western system", put="アイウ tHE".encode("utf-8"),
         put_options=("unicode", "locale=0411"), after=text_after("アイウ The".encode("cp932")),
         unicode_after=unicode_after("アイウ The"), placed_first="13", locale_after="0411", desktop_after="アイウ The"),
    # 1252 holds none of these: the program inverts the Unicode text and places it; only the letters change. The
    # ANSI text is what wine makes of it.
    Case(name="kanji and an emoji copied from a Linux application", xclip="日本 tEXT 😀",
         after=text_after(b"?? Text ??"), unicode_after=unicode_after("日本 Text 😀"), placed_first="13",
         locale_after="0409", desktop_after="日本 Text 😀"),
    # The ANSI stand-in for Omega is the letter O, which would come back as o.
    Case(name="Omega stays Omega", xclip="Ω", after=text_after(b"O"), unicode_after=unicode_after("Ω"),
         desktop_after="Ω"),
    Case(name="Unicode text placed by a Windows program", put="Ω tHE 😀".encode("utf-8"), put_options=("unicode",),
         after=text_after(b"O The ??"), unicode_after=unicode_after("Ω The 😀"), placed_first="13",
         desktop_after="Ω The 😀"),
    # The question is asked about the ANSI text wine offers, "?? Hello world", on the Unicode path too.
    Case(name="mostly lowercase Unicode text answered Yes", xclip="😀 Hello world", boxes=(question(YES),),
         after=text_after(b"?? hELLO WORLD"), unicode_after=unicode_after("😀 hELLO WORLD"),
         desktop_after="😀 hELLO WORLD"),
    Case(name="mostly lowercase Unicode text answered No", xclip="😀 Hello world", boxes=(question(NO),),
         after=text_after(b"?? Hello world"), desktop_after="😀 Hello world"),
    # Code page 932: double-byte characters whose trail bytes fall in the ASCII letters' range.
    Case(name="double-byte characters kept whole", code_page=932, put=SJIS_KANA + b" tHE qUICK",
         after=text_after(SJIS_KANA + b" The Quick"), smoke=True),
    # Counting the trail bytes would make five lowercase of eight bytes, more than half: a question.
    Case(name="trail bytes not counted as lowercase", code_page=932, put=SJIS_FULLWIDTH_B * 3 + b"xy",
         after=text_after(SJIS_FULLWIDTH_B * 3 + b"XY")),
    Case(name="double-byte text copied from a Linux application", code_page=932, xclip="アイウ tHE",
         after=text_after(SJIS_KANA + b" The"), desktop_after="アイウ The"),
]
