"""qUENTAro under wine with formatted copies, end to end, on the PE32 and its 64-bit twin: HTML and RTF placed beside
the text as Windows programs place them, offered as a Linux application offers them, and copied from and pasted back
into Wine's WordPad. Each is read with pandoc before and after the run (rich_text_trees.py says what counts as shown
text), and checked byte for byte where nothing may change."""

import re
import time

import pytest
from desktop_clipboard import read_desktop_target
from helper_programs import Block, Format, Registered, place_blocks, read_clipboard
from wait_until import wait_until
from wine_session import wine_exceptions

from cases import NOT_SET_FREE_BOX, YES, question, unicode, unicode_after
from rich_text_trees import (cf_html, only_letters_swapped, pandoc_body, rich_differences, shown_words, swap_ascii,
                             tree_differences, words)
from test_program import check_box, end_program, press, start_timeout, wait_for_exit
from wordpad import close_wordpad, open_in_wordpad, press_keys

BUILDS = ("pe32", "twin")
# Each test that takes a build starts it; where 32-bit wine is emulated the PE32 runs them only with --full.
pytestmark = pytest.mark.starts_program
HTML, RTF = Registered.HTML, Registered.RTF

# A browser's copy of part of a page: a style sheet in the head, a heading with an id, a link whose URL and title
# have capitals (and a quoted ">"), bold and italic, entities, a list with code, a table, and letters outside ASCII.
# The text is mostly capitals, as after a Caps Lock slip, so the program asks nothing.
PAGE_HEAD = ('<html><head><meta charset="utf-8"><style>p.Note { color: Red; font-family: "Times New Roman"; } '
             '/* Keep Me */</style></head><body>\r\n')
FRAGMENT = ('<h2 id="Top">rELEASE nOTES</h2>'
            '<p class="Note">rEAD tHE <a href="HTTPS://Example.ORG/Docs/ReadMe.HTML" title="Next > Back">fULL gUIDE'
            '</a> fIRST: iT iS <b>iMPORTANT</b> &amp; <i>sHORT</i> &mdash; cAFÉ gRÜßE &lt;oK&gt;.</p>'
            '<ul><li>fIRST iTEM</li><li>sECOND <code>mIXEDcASE()</code></li></ul>'
            '<table><tr><th>nAME</th><th>vALUE</th></tr><tr><td>aLPHA</td><td>bETA 42</td></tr></table>')
PAGE_TAIL = "\r\n</body></html>"
SOURCE_URL = "HTTPS://Example.ORG/Notes/Index.HTML"
# The plain text the browser places beside it.
PAGE_TEXT = ("rELEASE nOTES\r\n\r\nrEAD tHE fULL gUIDE fIRST: iT iS iMPORTANT & sHORT — cAFÉ gRÜßE <oK>.\r\n\r\n"
             "fIRST iTEM\r\nsECOND mIXEDcASE()\r\n\r\nnAME\tvALUE\r\naLPHA\tbETA 42")

# A word processor's RTF (WordPad and Word write it so): a font table with a font of several words, a colour table,
# a style sheet, the generator and document information, bold and italic, a link (a HYPERLINK field: its URL in
# \fldinst, its shown text in \fldrslt), \'hh escapes whose hex digits are letters, and \uN with a letter as the
# fallback character after it.
DOCUMENT = (rb"{\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\froman\fprq2\fcharset0 Times New "
            rb"Roman;}{\f1\fswiss\fcharset0 Arial;}}" b"\r\n"
            rb"{\colortbl ;\red0\green0\blue255;\red192\green0\blue0;}" b"\r\n"
            rb"{\stylesheet{\s0\snext0 Normal;}{\s1\b\fs32 Heading One;}}" b"\r\n"
            rb"{\*\generator Riched20 10.0.19041}{\info{\title Quarterly Notes}{\author Jane Doe}}\viewkind4\uc1"
            b"\r\n"
            rb"\pard\sa200\sl276\slmult1\f0\fs24\lang9 tHE \b bOLD wORD\b0 , tHE \i iTALIC wORD\i0  aND \b\i bOTH"
            rb"\b0\i0 .\par" b"\r\n"
            rb'{\field{\*\fldinst{HYPERLINK "HTTPS://Example.ORG/Docs/ReadMe.HTML"}}{\fldrslt{\ul\cf1 vISIT tHE dOCS}}}'
            rb"\f0\fs24\par" b"\r\n"
            rb"\f1 cAF\'e9 aND gR\u252\'fc\'dfE, na\u239ivE \cf2 rED tEXT\cf0\par" b"\r\n}")
DOCUMENT_TEXT = "tHE bOLD wORD, tHE iTALIC wORD aND bOTH.\r\nvISIT tHE dOCS\r\ncAFé aND gRüßE, naïvE rED tEXT"
# The RTF groups that hold no shown text: each must come back byte for byte.
HIDDEN_GROUPS = (rb"{\fonttbl", rb"{\colortbl", rb"{\stylesheet", rb"{\*\generator", rb"{\info", rb"{\*\fldinst")
# A tag, its quoted attribute values whole, ">" in them included; or an entity or character reference.
TAG = re.compile(rb"""<(?:"[^"]*"|'[^']*'|[^>"'])*>""")
REFERENCE = re.compile(rb"&#?\w+;")


def browser_html(head: str, fragment: str, tail: str, source_url: str) -> bytes:
    """"HTML Format" as Chrome and Edge place it: ten-digit offsets, the page's URL last, CRLF lines, UTF-8."""
    header = "Version:0.9\r\nStartHTML:{:010d}\r\nEndHTML:{:010d}\r\nStartFragment:{:010d}\r\nEndFragment:{:010d}\r\n"
    header += f"SourceURL:{source_url}\r\n"
    size = len(header.format(0, 0, 0, 0))
    before = f"{head}<!--StartFragment-->".encode()
    page = before + f"{fragment}<!--EndFragment-->{tail}".encode()
    start = size + len(before)
    end = start + len(fragment.encode())
    return header.format(size, size + len(page), start, end).encode() + page


BROWSER_HTML = browser_html(PAGE_HEAD, FRAGMENT, PAGE_TAIL, SOURCE_URL)
PLACED = {"text": unicode(PAGE_TEXT), "html": Block(HTML, BROWSER_HTML), "rtf": Block(RTF, DOCUMENT)}
# The orders a copying program may place them in; the program places them back in the same order.
ORDERS = {"text_html_rtf": ("text", "html", "rtf"), "rtf_html_text": ("rtf", "html", "text")}


def run_program(session, programs, program, tmp_path):
    """One run that asks nothing, ends with exit code 0 and raises no exception."""
    exceptions = str(tmp_path / "exceptions.log")
    running = session.start_program(programs[program], exception_log=exceptions)
    try:
        wait_for_exit(session, running, start_timeout(program))
    finally:
        end_program(session, running)
    assert wine_exceptions(exceptions) == [], "exceptions the program raised"


def up_to_zero(block):
    """A block up to its first zero, as a program that reads it as text sees it (None stays None)."""
    return None if block is None else block.split(b"\0", 1)[0]


def lists(session, *formats):
    """Whether the clipboard lists every one of the formats, asking Wine to render none but the text."""
    listed = read_clipboard(session, only=(Format.CF_TEXT,)).formats
    return all(which in listed for which in formats)


def rtf_group(block: bytes, opening: bytes) -> bytes:
    """The group that starts with `opening`, up to its closing brace (to the block's end when it has none; empty
    when there is no such group); escaped braces are not groups."""
    start = block.find(opening)
    if start < 0:
        return b""
    depth = 0
    at = start
    while at < len(block):
        if block[at:at + 1] == b"\\":
            at += 2
            continue
        depth += {b"{": 1, b"}": -1}.get(block[at:at + 1], 0)
        at += 1
        if depth == 0:
            break
    return block[start:at]


def html_failures(before: bytes, after: bytes, text: str) -> list[str]:
    """What is wrong with an "HTML Format" block after the run: anything but the letters of its shown text changed,
    the header or its offsets moved, or pandoc reads another page or fragment than the inverted one."""
    if after is None:
        return ["HTML: gone"]
    failures = [f"HTML: {line}" for line in only_letters_swapped(before, after)]
    if failures:
        return failures
    old, new = cf_html(before), cf_html(after)
    if new.header != old.header or not after.startswith(new.header):
        failures.append(f"HTML header: {new.header!r}, not {old.header!r}")
    start, end = new.offset("StartFragment"), new.offset("EndFragment")
    if after[start - len(b"<!--StartFragment-->"):start] != b"<!--StartFragment-->" \
            or not after.startswith(b"<!--EndFragment-->", end):
        failures.append(f"HTML: the fragment's offsets no longer point at its comments: {after!r}")
    for kind, pattern in (("tags", TAG), ("references", REFERENCE)):
        if pattern.findall(after) != pattern.findall(before):
            failures.append(f"HTML {kind}: {pattern.findall(before)} became {pattern.findall(after)}")
    style = re.compile(rb"<style>.*?</style>", re.S)
    if style.findall(after) != style.findall(before):
        failures.append(f"HTML style: {style.findall(after)}")
    failures += [f"HTML page: {line}" for line in rich_differences(old.page, new.page, "html")]
    failures += [f"HTML fragment: {line}" for line in rich_differences(old.fragment, new.fragment, "html")]
    shown = shown_words(pandoc_body(new.fragment, "html"))
    if shown != words(swap_ascii(text)):
        failures.append(f"HTML fragment's text: {shown!r}, not the inverted text {words(swap_ascii(text))!r}")
    return failures


def rtf_failures(before: bytes, after: bytes, text: str) -> list[str]:
    """What is wrong with a "Rich Text Format" block after the run: anything but the letters of its shown text
    changed, a group that shows nothing changed, or pandoc reads another document than the inverted one."""
    if after is None:
        return ["RTF: gone"]
    failures = [f"RTF: {line}" for line in only_letters_swapped(before, after)]
    if failures:
        return failures
    for opening in HIDDEN_GROUPS:
        if opening in before and rtf_group(after, opening) != rtf_group(before, opening):
            failures.append(f"RTF {opening.decode()}: {rtf_group(after, opening)!r}")
    controls = re.compile(rb"\\(?:[a-z]+-?\d*|'[0-9a-fA-F]{2}|[^a-z])")
    if controls.findall(after) != controls.findall(before):
        failures.append("RTF: its control words and escapes changed")
    failures += [f"RTF: {line}" for line in rich_differences(before, after, "rtf")]
    shown = shown_words(pandoc_body(after, "rtf"))
    if shown != words(swap_ascii(text)):
        failures.append(f"RTF text: {shown!r}, not the inverted text {words(swap_ascii(text))!r}")
    return failures


def test_fixtures_say_what_their_text_says():
    """The fixtures as pandoc reads them hold the words of the plain text beside them, so that the comparisons after
    the run measure the program, not the fixtures."""
    assert shown_words(pandoc_body(cf_html(BROWSER_HTML).fragment, "html")) == words(PAGE_TEXT)
    assert shown_words(pandoc_body(DOCUMENT, "rtf")) == words(DOCUMENT_TEXT)
    assert cf_html(BROWSER_HTML).fragment == FRAGMENT.encode()


@pytest.mark.parametrize("order", ORDERS.values(), ids=ORDERS.keys())
@pytest.mark.parametrize("program", BUILDS)
def test_windows_copy(session, programs, program, order, tmp_path):
    """A browser's HTML and a word processor's RTF beside the Unicode text, in either order: all three come back
    inverted in the order they were placed, every byte that is not shown text as it was, the header's offsets
    included."""
    place_blocks(session, [PLACED[name] for name in order])
    before = read_clipboard(session)
    run_program(session, programs, program, tmp_path)
    after = read_clipboard(session)
    assert after.block(Format.CF_UNICODETEXT) == unicode_after(swap_ascii(PAGE_TEXT)), "the Unicode text"
    placed_order = [PLACED[name].format for name in order]
    assert [which for which in after.formats if which in placed_order] == placed_order, "the order listed"
    failures = (html_failures(before.block(HTML), after.block(HTML), PAGE_TEXT)
                + rtf_failures(before.block(RTF), after.block(RTF), DOCUMENT_TEXT))
    assert failures == [], "the formatted forms after the run"
    assert SOURCE_URL.encode() in after.block(HTML) and b'href="HTTPS://Example.ORG/Docs/ReadMe.HTML"' in \
        after.block(HTML), "the URLs"
    assert rb"Times New Roman;" in after.block(RTF) and rb"\u252\'fc\'dfe" in after.block(RTF) \
        and rb"NA\u239iVe" in after.block(RTF), "the font's name and the characters after \\uN"


# What a Linux browser or word processor offers: text/html as a page without CF_HTML's header, text/rtf as it is.
LINUX_PAGE = f"{PAGE_HEAD}{FRAGMENT}{PAGE_TAIL}".encode()
# Its text has Linux line ends, as Wine gives a Linux paste.
LINUX_TEXT = PAGE_TEXT.replace("\r\n", "\n")
LINUX_OFFERS = {"UTF8_STRING": LINUX_TEXT.encode(), "text/plain;charset=utf-8": LINUX_TEXT.encode(),
                "text/html": LINUX_PAGE, "text/rtf": DOCUMENT}


@pytest.mark.parametrize("program", BUILDS)
def test_linux_copy(session, programs, program, tmp_path):
    """A Linux application's copy offered as text, text/html and text/rtf together: Wine hands the program its HTML
    (in a CF_HTML header Wine writes) and its RTF, and after the run a Linux paste of text/html and text/rtf gets the
    inverted forms, and of text the inverted text."""
    session.offer_in_linux(LINUX_OFFERS)
    if not wait_until(lambda: lists(session, HTML, RTF), 30, 0.2):
        pytest.fail(f"wine never listed HTML and RTF: {read_clipboard(session).formats}")
    before = read_clipboard(session, only=(Format.CF_UNICODETEXT, HTML, RTF))
    # Wine's CF_HTML holds the whole text/html as its fragment.
    assert cf_html(before.block(HTML)).fragment.startswith(LINUX_PAGE), "the HTML Wine made of text/html"
    run_program(session, programs, program, tmp_path)
    after = read_clipboard(session, only=(Format.CF_UNICODETEXT, HTML, RTF))
    failures = (html_failures(before.block(HTML), after.block(HTML), PAGE_TEXT)
                + rtf_failures(up_to_zero(before.block(RTF)), up_to_zero(after.block(RTF)), DOCUMENT_TEXT))
    assert failures == [], "the formatted forms Windows programs see after the run"
    pasted_html = read_desktop_target(session.display, "text/html")
    pasted_rtf = read_desktop_target(session.display, "text/rtf")
    assert pasted_html is not None and pasted_rtf is not None, "a Linux paste of text/html and text/rtf"
    # Wine gives a Linux paste of text/html CF_HTML's fragment.
    failures = [f"text/html: {line}" for line in only_letters_swapped(cf_html(before.block(HTML)).fragment,
                                                                     pasted_html)]
    failures += [f"text/html: {line}" for line in rich_differences(LINUX_PAGE, pasted_html, "html")]
    # The program places its RTF byte for byte as the clipboard held it: without a zero, as it was offered.
    failures += [f"text/rtf: {line}" for line in only_letters_swapped(DOCUMENT, pasted_rtf)]
    failures += [f"text/rtf: {line}" for line in rich_differences(DOCUMENT, pasted_rtf, "rtf")]
    assert failures == [], "what a Linux application pastes"
    assert read_desktop_target(session.display, None) == swap_ascii(LINUX_TEXT).encode(), "a Linux paste of the text"


# A page in everyday writing, mostly lowercase: the program asks before it inverts.
EVERYDAY_TEXT = "Read the Guide first"
EVERYDAY_HTML = browser_html("<html><body>", '<p>Read the <a href="HTTPS://Example.ORG/Guide">Guide</a> first</p>',
                             "</body></html>", SOURCE_URL)
EVERYDAY = (unicode(EVERYDAY_TEXT), Block(HTML, EVERYDAY_HTML),
            Block(RTF, rb"{\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Read the \b Guide\b0  first\par}"))


@pytest.mark.parametrize("program", BUILDS)
def test_answered_yes(session, programs, program, tmp_path):
    """Asked about a mostly lowercase text and answered Yes, the program inverts its page and document with it."""
    place_blocks(session, EVERYDAY)
    before = read_clipboard(session, only=(HTML, RTF))
    exceptions = str(tmp_path / "exceptions.log")
    running = session.start_program(programs[program], exception_log=exceptions)
    try:
        check_box(session, question(YES), start_timeout(program))
        press(session, YES)
        wait_for_exit(session, running, 30)
    finally:
        end_program(session, running)
    assert wine_exceptions(exceptions) == [], "exceptions the program raised"
    after = read_clipboard(session, only=(Format.CF_UNICODETEXT, HTML, RTF))
    assert after.block(Format.CF_UNICODETEXT) == unicode_after(swap_ascii(EVERYDAY_TEXT)), "the Unicode text"
    failures = (html_failures(before.block(HTML), after.block(HTML), EVERYDAY_TEXT)
                + rtf_failures(before.block(RTF), after.block(RTF), EVERYDAY_TEXT))
    assert failures == [], "the formatted forms after the run"


@pytest.mark.parametrize("program", BUILDS)
def test_copied_in_linux_while_asking(session, programs, program, tmp_path):
    """A Windows program's text, page and document, mostly lowercase: while the program asks, a Linux program copies
    text, HTML and RTF. Answered Yes, the program writes nothing and says so: Windows programs and a Linux paste get
    the newer copy in every form, not inverted, and nothing of the older one."""
    place_blocks(session, EVERYDAY)
    exceptions = str(tmp_path / "exceptions.log")
    running = session.start_program(programs[program], exception_log=exceptions)
    try:
        check_box(session, question(YES), start_timeout(program))
        session.offer_in_linux(LINUX_OFFERS)
        older = (None, EVERYDAY_TEXT.encode() + b"\0")
        if not wait_until(lambda: read_clipboard(session, only=(Format.CF_TEXT,)).text not in older, 30, 0.2):
            pytest.fail("wine never saw the Linux program's copy")
        press(session, YES)
        check_box(session, NOT_SET_FREE_BOX, 30)
        press(session, NOT_SET_FREE_BOX.answer)
        wait_for_exit(session, running, 30)
    finally:
        end_program(session, running)
    assert wine_exceptions(exceptions) == [], "exceptions the program raised"
    after = read_clipboard(session, only=(HTML, RTF))
    assert cf_html(after.block(HTML)).fragment.startswith(LINUX_PAGE), "the HTML Windows programs see"
    assert after.block(RTF) == DOCUMENT, "the RTF Windows programs see"
    assert read_desktop_target(session.display, "text/html") == LINUX_PAGE, "a Linux paste of text/html"
    assert read_desktop_target(session.display, "text/rtf") == DOCUMENT, "a Linux paste of text/rtf"
    assert read_desktop_target(session.display, None) == LINUX_TEXT.encode(), "a Linux paste of the text"


def saved_whole(path, before):
    """Whether the file holds other bytes than `before`, and the same ones a moment later: WordPad has saved it."""
    first = path.read_bytes()
    time.sleep(0.2)
    return first != before and path.read_bytes() == first


# A small WordPad document: a bold word and an italic one, and the rest plain.
WORDPAD_DOCUMENT = (rb"{\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}}\f0\fs24 tHE \b bOLD wORD\b0  aND "
                    rb"\i iTALIC wORD\i0  sTAY hERE.\par}" b"\r\n")


@pytest.mark.parametrize("program", BUILDS)
def test_wordpad_round_trip(session, programs, program, tmp_path):
    """Copied from WordPad (Ctrl+A, Ctrl+C), inverted, pasted back over it (Ctrl+A, Ctrl+V) and saved (Ctrl+S): the
    saved document is the same document, its bold and italic words included, with the letters inverted."""
    path = tmp_path / "notes.rtf"
    path.write_bytes(WORDPAD_DOCUMENT)
    wordpad, window = open_in_wordpad(session, str(path))
    try:
        press_keys(session, window, "ctrl+a", "ctrl+c")
        if not wait_until(lambda: lists(session, RTF), 30, 0.2):
            pytest.fail(f"WordPad placed no RTF: {read_clipboard(session).formats}")
        copied = read_clipboard(session, only=(RTF,)).block(RTF)
        run_program(session, programs, program, tmp_path)
        assert rtf_failures(up_to_zero(copied), up_to_zero(read_clipboard(session, only=(RTF,)).block(RTF)),
                            "tHE bOLD wORD aND iTALIC wORD sTAY hERE.") == [], "the RTF WordPad's copy became"
        press_keys(session, window, "ctrl+a", "ctrl+v", "ctrl+s")
        if not wait_until(lambda: saved_whole(path, WORDPAD_DOCUMENT), 30, 0.2):
            pytest.fail(f"WordPad did not save {path}")
    finally:
        close_wordpad(session, wordpad, window)
    saved = path.read_bytes()
    assert tree_differences(pandoc_body(WORDPAD_DOCUMENT, "rtf"), pandoc_body(saved, "rtf")) == [], \
        f"the saved document: {saved!r}"
    body = pandoc_body(saved, "rtf")
    assert {"Strong": "Bold Word", "Emph": "Italic Word"} == {
        node["t"]: shown_words(node["c"]) for node in body[0]["c"] if node["t"] in ("Strong", "Emph")}, \
        "the bold and the italic words"
