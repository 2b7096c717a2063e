"""The HTML reader on real pages: the HTML manuals Debian ships in several languages (Debian Reference in Japanese,
Simplified Chinese, German and French; the Debian FAQ in Korean and Russian), each placed in an "HTML Format" block as
a browser or another writer shapes one, inverted by the reader and judged by html5lib, which parses HTML as browsers
do and shares no code with the program: before and after, the same tree, every text a browser shows with its ASCII
letters swapped, everything else (tags, attributes, comments, doctype, code) as it was."""

import glob
import os
import random
import re

import html5lib
import pytest
from html5lib.constants import namespaces

# The manuals, from the Debian packages scripts/setup.sh installs, by language.
SOURCES = {
    "ja": "/usr/share/debian-reference/*.ja.html",
    "zh-cn": "/usr/share/debian-reference/*.zh-cn.html",
    "de": "/usr/share/debian-reference/*.de.html",
    "fr": "/usr/share/debian-reference/*.fr.html",
    "ko": "/usr/share/doc/debian/FAQ/ko/*.html",
    "ru": "/usr/share/doc/debian/FAQ/ru/*.html",
}

DOCUMENTS = [(language, path) for language, pattern in sorted(SOURCES.items()) for path in sorted(glob.glob(pattern))]

# Elements whose text a browser does not show: code, and content for browsers without scripts (the reader takes a
# browser that runs them), frames or plug-ins.
HIDDEN = {(namespaces["html"], name) for name in ("script", "style", "iframe", "noembed", "noframes", "noscript")}
HIDDEN |= {(namespaces[space], name) for space in ("svg", "mathml") for name in ("script", "style")}

SWAP = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                     "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")

NUMERIC_REFERENCE = re.compile(r"&#(?:[xX]([0-9a-fA-F]+)|([0-9]+))(;?)")


def mark_letter_references(html):
    """A reference that stands for an ASCII letter keeps its case by design; html5lib decodes it like any letter. Each
    becomes a reference to a private-use character, the same in the page before and after, so that the judge expects
    it unchanged. No named reference stands for an ASCII letter."""

    def mark(match):
        value = int(match.group(1), 16) if match.group(1) else int(match.group(2))
        if value < 0x80 and chr(value).isalpha():
            return f"&#x{0xE000 + value:X}{match.group(3)}"
        return match.group(0)

    return NUMERIC_REFERENCE.sub(mark, html)


def tokens(html):
    """html5lib's tree of the page as a list of tokens, each text with whether a browser shows it."""
    document = html5lib.parse(mark_letter_references(html), treebuilder="etree", scripting=True)
    open_elements = []
    result = []
    for token in html5lib.getTreeWalker("etree")(document):
        kind = token["type"]
        if kind == "StartTag":
            open_elements.append((token["namespace"], token["name"]))
        elif kind == "EndTag":
            open_elements.pop()
        if kind in ("Characters", "SpaceCharacters"):
            shown = not open_elements or open_elements[-1] not in HIDDEN
            result.append(("text", token["data"], shown))
        else:
            result.append((kind, token.get("namespace"), token.get("name"), repr(token.get("data"))))
    return result


def judge(before, after):
    """None when `after` is `before` with the ASCII letters of its shown text swapped, else where they part."""
    before_tokens, after_tokens = tokens(before), tokens(after)
    if len(before_tokens) != len(after_tokens):
        return f"{len(before_tokens)} tokens before, {len(after_tokens)} after"
    for index, (old, new) in enumerate(zip(before_tokens, after_tokens)):
        expected = (old[0], old[1].translate(SWAP), old[2]) if old[0] == "text" and old[2] else old
        if new != expected:
            return f"token {index}: expected {expected!r:.300}, got {new!r:.300}"
    return None


def body_of(page):
    """What lies between the page's <body ...> and </body>, as a browser copies a selection of the whole page."""
    start = re.search(r"<body[^>]*>", page, re.IGNORECASE)
    end = page.lower().rfind("</body>")
    return page[start.end():end]


def chromium_shape(page, source):
    """As Chromium writes a selection: ten-digit offsets, its own <html><body> around the fragment, the address."""
    return ("Version:0.9\r\nStartHTML:{:010d}\r\nEndHTML:{:010d}\r\nStartFragment:{:010d}\r\nEndFragment:{:010d}\r\n"
            f"SourceURL:file://{source}\r\n",
            "<html>\r\n<body>\r\n<!--StartFragment-->", body_of(page), "<!--EndFragment-->\r\n</body>\r\n</html>")


def firefox_shape(page, source):
    """As Firefox writes a selection: the context's elements before the fragment, the address after the offsets."""
    return ("Version:0.9\r\nStartHTML:{:010d}\r\nEndHTML:{:010d}\r\nStartFragment:{:010d}\r\nEndFragment:{:010d}\r\n"
            f"SourceURL:file://{source}\r\n",
            "<html><body>\n<!--StartFragment-->", body_of(page), "<!--EndFragment-->\n</body>\n</html>")


def whole_page_shape(page, source):
    """As a writer with blanks in its format string places a whole page: the markers inside its body, the selection
    given as none, a key of its own."""
    start = re.search(r"<body[^>]*>", page, re.IGNORECASE).end()
    end = page.lower().rfind("</body>")
    return ("Version: 1.0\r\nGenerator: Some Writer\r\nStartHTML: {:08d}\r\nEndHTML: {:08d}\r\n"
            "StartFragment: {:08d}\r\nEndFragment: {:08d}\r\nStartSelection:-1\r\nEndSelection:-1\r\n",
            page[:start] + "<!--StartFragment-->", page[start:end], "<!--EndFragment-->" + page[end:])


SHAPES = [chromium_shape, firefox_shape, whole_page_shape]


def html_format(shape, page, source):
    """The block: the header with its offsets in bytes of UTF-8, as "HTML Format" always is, then the HTML part."""
    layout, before, fragment, after = shape(page, source)
    before, fragment, after = (part.encode("utf-8") for part in (before, fragment, after))
    header_length = len(layout.format(0, 0, 0, 0).encode("ascii"))
    start_fragment = header_length + len(before)
    end_fragment = start_fragment + len(fragment)
    end_html = end_fragment + len(after)
    header = layout.format(header_length, end_html, start_fragment, end_fragment).encode("ascii")
    return header + before + fragment + after, header_length, end_html


def test_every_language_has_documents():
    found = {language for language, _ in DOCUMENTS}
    assert found == set(SOURCES), f"no documents for {set(SOURCES) - found}: run scripts/setup.sh"


@pytest.mark.parametrize("language, path", DOCUMENTS,
                         ids=[f"{language}-{os.path.basename(path)}" for language, path in DOCUMENTS])
def test_real_page(invert_rich, language, path):
    with open(path, encoding="utf-8") as file:
        page = file.read()
    shape = SHAPES[DOCUMENTS.index((language, path)) % len(SHAPES)]
    block, start_html, end_html = html_format(shape, page, path)
    inverted = invert_rich("html", block)
    assert inverted is not None, f"the reader refused {path} as {shape.__name__}"
    assert len(inverted) == len(block)
    assert inverted[:start_html] == block[:start_html], "the header changed"
    assert inverted[end_html:] == block[end_html:]
    verdict = judge(block[start_html:end_html].decode("utf-8"), inverted[start_html:end_html].decode("utf-8"))
    assert verdict is None, f"{path} as {shape.__name__}: {verdict}"


# Shapes browsers and editors write that the manuals do not hold: each a page with the parts the reader must follow.
BROWSER_PAGES = {
    "textarea and title": "<title>A &amp; B</title><textarea>Use <!-- to open</textarea><p>Hello</p><!-- x -->World",
    "script writing a script": '<script><!--\ndocument.write("<script>x()</script>");\n--></script><p>After</p>',
    "svg and math": "<p>Before <svg><style>.A{Fill:Red}</style><text>Label <![CDATA[Raw & <b>]]></text>"
                    "<foreignObject><style>P{}</style><b>In</b></foreignObject><script/>Tail</svg>"
                    "<math><mi>x</mi><mo>=</mo><mtext>Text</mtext></math> After</p>",
    "old references": "<p>Tail &nbsp x &eacute x &copy 2024 &notit; &AMP; &Amp; &xyz; &#74;&#x6b;</p>",
    "raw text": "<xmp><b>Shown</b></xmp><noscript><p>Hidden</p></noscript><iframe><p>Fallback</p></iframe>"
                "<noembed>N</noembed><noframes>F</noframes><p>End</p>",
}


@pytest.mark.parametrize("name", sorted(BROWSER_PAGES))
def test_browser_shape(invert_rich, name):
    page = f"<!DOCTYPE html><html><head></head><body>{BROWSER_PAGES[name]}</body></html>"
    block, start_html, end_html = html_format(chromium_shape, page, "https://example.com/")
    inverted = invert_rich("html", block)
    assert inverted is not None
    verdict = judge(block[start_html:end_html].decode("utf-8"), inverted[start_html:end_html].decode("utf-8"))
    assert verdict is None, verdict


# Pieces of markup the reader's states turn on, for pages made from a fixed seed. A <select> is left out: there
# html5lib, as browsers did before 2025, drops the tags of raw text and foreign elements, which the reader does not
# follow. So is an end tag of an HTML element after SVG or MathML has started: where that element is open around the
# SVG, its end tag closes the SVG too, which the reader, keeping no tree of the HTML elements, does not follow; a
# browser's copy is written from its tree and is never so tangled.
PIECES = ["<p>", "</p>", "<b>", "</b>", "<svg>", "</svg>", "<math>", "</math>", "<style>", "</style>", "<script>",
          "</script>", "<textarea>", "</textarea>", "<title>", "</title>", "<xmp>", "</xmp>", "<noscript>",
          "</noscript>", "<iframe>", "</iframe>", "<foreignObject>", "</foreignObject>", "<desc>", "<mi>", "</mi>",
          "<mtext>", "<mglyph>", "<g>", "</g>", "<text>", "<![CDATA[", "]]>", "<!--", "-->", "<!-->", "<style/>",
          "<script/>", "<svg/>", "<font color=red>", "<font>", "<annotation-xml encoding='text/html'>",
          "<annotation-xml>", "</annotation-xml>", "<div>", "</div>", "<table>", "<td>", "&amp;", "&amp", "&nbsp",
          "&notin;", "&notit;", "&xyz;", "&#74;", "&#x6b", "&Eacute", "&copy;", "Hello ", "World", " x ", "Ab", "<",
          ">", "&", "-", "--", "<a href='X>Y'>", "</a>", "<br>", "<img src=A>", "\n", "<!DOCTYPE html>", "<?pi X?>",
          "</", "<template>", "</template>"]


HTML_END_TAGS = {"</b>", "</div>", "</a>", "</template>"}


def test_generated_pages(invert_rich):
    """Pages of up to 25 pieces: each one the reader accepts is judged as the manuals are; it refuses only pages that
    leave something open (about 6 in 10 of these)."""
    random_pieces = random.Random(20261213)
    accepted = 0
    for _ in range(1500):
        body = ""
        for _ in range(random_pieces.randint(1, 25)):
            piece = random_pieces.choice(PIECES)
            if not (piece in HTML_END_TAGS and ("<svg>" in body or "<math>" in body)):
                body += piece
        block, start_html, end_html = html_format(chromium_shape, f"<html><body>{body}</body></html>", "x")
        inverted = invert_rich("html", block)
        if inverted is None:
            continue
        accepted += 1
        verdict = judge(block[start_html:end_html].decode("utf-8"), inverted[start_html:end_html].decode("utf-8"))
        assert verdict is None, f"{body!r}: {verdict}"
    assert accepted > 400
