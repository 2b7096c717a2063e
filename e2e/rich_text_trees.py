"""The HTML and RTF blocks read as documents: Debian's pandoc parses a block into its tree, and a tree after the run
is compared with the one before as the program must leave it: the same tree, with the ASCII letters of every text a
reader is shown swapped, and every link target, attribute and setting as it was.

What counts as shown text in pandoc's tree: the strings of Str nodes and the text of Code and CodeBlock (a <code>
element's content is shown). Not shown, so unchanged: link targets and titles (HTML attributes, RTF's \\fldinst),
an image's description (HTML's alt attribute; pandoc makes Str nodes of it), identifiers, classes and attributes,
and raw HTML or RTF. Only the document's body is compared: pandoc puts RTF's \\info into the metadata, which the
program leaves alone."""

import json
import re
import string
import subprocess
from dataclasses import dataclass
from typing import Any

ASCII_SWAP = str.maketrans(string.ascii_letters, string.ascii_letters.swapcase())
# Inline nodes whose content pandoc takes from attributes: compared whole.
UNCHANGED_NODES = {"Image", "RawInline", "RawBlock", "Math"}
# Nodes whose last element is their shown text; what comes before it (Attr) is unchanged.
CODE_NODES = {"Code", "CodeBlock"}
# Nodes that separate words where a plain text has a space, a tab or a line break; blocks (paragraphs, list items'
# and cells' content) are words apart.
BREAKS = {"Space", "SoftBreak", "LineBreak"}
BLOCK_NODES = {"Plain", "Para", "Header", "BlockQuote", "BulletList", "OrderedList", "Table", "Div", "LineBlock",
               "DefinitionList", "HorizontalRule"}


def swap_ascii(text: str) -> str:
    """The text with A-Z and a-z swapped, and nothing else (str.swapcase would swap é and ß too)."""
    return text.translate(ASCII_SWAP)


def pandoc_body(data: bytes, reader: str) -> list:
    """The document's body (pandoc's "blocks") as pandoc reads it with `reader` ("html" or "rtf")."""
    done = subprocess.run(["pandoc", "-f", reader, "-t", "json"], input=data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"pandoc -f {reader} failed: {done.stderr.decode('utf-8', 'replace')}")
    return json.loads(done.stdout)["blocks"]


def tree_differences(before: Any, after: Any, where: str = "") -> list[str]:
    """Where `after` is not `before` with its shown text case-swapped: one line per place, empty when it is."""
    if isinstance(before, dict) and isinstance(after, dict) and "t" in before:
        kind = before["t"]
        if after.get("t") != kind:
            return [f"{where}: a {kind} became a {after.get('t')}"]
        if kind == "Str":
            wanted = swap_ascii(before["c"])
            return [] if after["c"] == wanted else [f"{where}/Str: {after['c']!r}, not {wanted!r}"]
        if kind in CODE_NODES:
            return (tree_differences(before["c"][:-1], after["c"][:-1], f"{where}/{kind}")
                    + tree_differences(swap_ascii(before["c"][-1]), after["c"][-1], f"{where}/{kind} text"))
        if kind in UNCHANGED_NODES:
            return [] if before == after else [f"{where}/{kind}: {after!r}, not {before!r}"]
        if kind == "Link":
            attributes, inlines, target = before["c"]
            return (tree_differences(attributes, after["c"][0], f"{where}/Link attributes")
                    + tree_differences(inlines, after["c"][1], f"{where}/Link")
                    + ([] if after["c"][2] == target else [f"{where}/Link target: {after['c'][2]!r}, not {target!r}"]))
        return tree_differences(before.get("c"), after.get("c"), f"{where}/{kind}")
    if isinstance(before, list) and isinstance(after, list):
        if len(before) != len(after):
            return [f"{where}: {len(after)} nodes, not {len(before)}"]
        return [line for number, (old, new) in enumerate(zip(before, after))
                for line in tree_differences(old, new, f"{where}[{number}]")]
    return [] if before == after else [f"{where}: {after!r}, not {before!r}"]


def shown_words(tree: Any) -> str:
    """The shown text of a tree, its words separated by single spaces: what a plain text of it says, whatever its
    line breaks and tabs. Blocks (paragraphs, items, cells) are words apart."""
    pieces: list[str] = []

    def walk(node: Any) -> None:
        if isinstance(node, list):
            for item in node:
                walk(item)
        elif isinstance(node, dict) and "t" in node:
            kind = node["t"]
            if kind == "Str":
                pieces.append(node["c"])
            elif kind in BREAKS:
                pieces.append(" ")
            elif kind in CODE_NODES:
                pieces.append(f" {node['c'][-1]} " if kind == "CodeBlock" else node["c"][-1])
            elif kind == "Link":
                walk(node["c"][1])
            elif kind not in UNCHANGED_NODES:
                apart = " " if kind in BLOCK_NODES else ""
                pieces.append(apart)
                walk(node.get("c"))
                pieces.append(apart)

    walk(tree)
    return words("".join(pieces))


def words(text: str) -> str:
    """The text's words, single spaces apart."""
    return " ".join(text.split())


@dataclass(frozen=True)
class CfHtml:
    """An "HTML Format" block taken apart: its header's fields, in their order, and the page and fragment its
    offsets point to."""

    fields: dict[str, str]
    header: bytes
    page: bytes
    fragment: bytes

    def offset(self, name: str) -> int:
        return int(self.fields[name])


HEADER_LINE = re.compile(rb"([A-Za-z]+):([^\r\n]*)\r?\n")


def cf_html(block: bytes) -> CfHtml:
    """Reads the header as the programs that paste HTML do: Key:value lines up to the first "<"; the offsets count
    bytes from the block's start."""
    fields = {}
    at = 0
    while (line := HEADER_LINE.match(block, at)) and not block.startswith(b"<", at):
        fields[line.group(1).decode()] = line.group(2).decode()
        at = line.end()
    offsets = {name: int(fields[name]) for name in ("StartHTML", "EndHTML", "StartFragment", "EndFragment")}
    return CfHtml(fields=fields, header=block[:at], page=block[offsets["StartHTML"]:offsets["EndHTML"]],
                  fragment=block[offsets["StartFragment"]:offsets["EndFragment"]])


def rich_differences(before: bytes, after: bytes, reader: str) -> list[str]:
    """The pandoc comparison of one HTML page or fragment, or one RTF block, before and after a run."""
    return tree_differences(pandoc_body(before, reader), pandoc_body(after, reader))


def only_letters_swapped(before: bytes, after: bytes) -> list[str]:
    """Byte for byte: the same length, and where a byte differs, it is an ASCII letter and its other case."""
    if len(before) != len(after):
        return [f"{len(after)} bytes, not {len(before)}"]
    return [f"byte {at}: {new:#04x} where {old:#04x} was" for at, (old, new) in enumerate(zip(before, after))
            if old != new and not (chr(old) in string.ascii_letters and new == old ^ 0x20)][:10]
