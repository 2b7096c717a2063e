"""What a case expects of the clipboard after the run, each a small check of the clipboard read back (and, for the
checks that compare, of the clipboard as it was just before the program started)."""

from dataclasses import dataclass
from typing import Optional

from helper_programs import Clipboard, ClipboardFormat, Format, Registered


class Check:
    """A check says what is wrong, or None. Those that compare with the clipboard before the run need it read."""

    needs_before = False

    def failure(self, before: Optional[Clipboard], after: Clipboard) -> Optional[str]:
        raise NotImplementedError


@dataclass(frozen=True)
class OfFormat(Check):
    """A check of one format, named by a member of Format or Registered: anything else fails when the row is made."""

    format: ClipboardFormat

    def __post_init__(self):
        if not isinstance(self.format, (Format, Registered)):
            raise TypeError(f"{self.format!r} is not a Format or Registered member")


@dataclass(frozen=True)
class ListedFirst(OfFormat):
    def failure(self, before, after):
        if after.formats[:1] != (self.format,):
            return f"{self.format!r} is not listed first: {after.formats}"
        return None


@dataclass(frozen=True)
class BlockIs(OfFormat):
    data: bytes

    def __post_init__(self):
        super().__post_init__()
        if not isinstance(self.data, bytes):
            raise TypeError(f"a block's bytes, not {self.data!r}")

    def failure(self, before, after):
        seen = after.block(self.format)
        if seen != self.data:
            return f"the {self.format!r} block is {short(seen)}, not {short(self.data)}"
        return None


@dataclass(frozen=True)
class LocaleIs(Check):
    """The locale's identifier in the first four bytes of the CF_LOCALE block, whatever its size."""

    locale: int

    def failure(self, before, after):
        block = after.block(Format.CF_LOCALE)
        seen = int.from_bytes(block[:4], "little") if block and len(block) >= 4 else None
        if seen != self.locale:
            return f"the locale is {seen if seen is None else hex(seen)}, not {self.locale:#06x}"
        return None


@dataclass(frozen=True)
class Kept(OfFormat):
    def failure(self, before, after):
        return None if self.format in after.formats else f"{self.format!r} is gone: {after.formats}"


@dataclass(frozen=True)
class KeptUnchanged(OfFormat):
    """Listed, with exactly the bytes it had before the run."""

    needs_before = True

    def failure(self, before, after):
        if self.format not in after.formats:
            return f"{self.format!r} is gone: {after.formats}"
        if after.block(self.format) != before.block(self.format):
            return f"the {self.format!r} block changed: {short(before.block(self.format))} became " \
                   f"{short(after.block(self.format))}"
        return None


@dataclass(frozen=True)
class Gone(OfFormat):
    def failure(self, before, after):
        return f"{self.format!r} is still there: {after.formats}" if self.format in after.formats else None


@dataclass(frozen=True)
class SequenceUnchanged(Check):
    """No program placed or emptied anything: the clipboard's sequence number did not move."""

    needs_before = True

    def failure(self, before, after):
        if after.sequence != before.sequence:
            return f"the sequence number moved from {before.sequence} to {after.sequence}"
        return None


@dataclass(frozen=True)
class NothingChanged(Check):
    """Every format as it was, in the same order with the same bytes, and the sequence number where it was."""

    needs_before = True

    def failure(self, before, after):
        if not after.same_content(before):
            changed = [which for which in dict.fromkeys(before.formats + after.formats)
                       if before.block(which) != after.block(which)]
            return f"the clipboard changed: formats {before.formats} became {after.formats}; blocks changed: " \
                   f"{changed}"
        return SequenceUnchanged().failure(before, after)


def short(block: Optional[bytes]) -> str:
    """A block for a message: whole when short, else its size and its start."""
    if block is None or len(block) <= 200:
        return repr(block)
    return f"{len(block)} bytes starting {block[:60]!r}"


# The words a case row uses.
listed_first = ListedFirst
block_is = BlockIs
locale_is = LocaleIs
kept = Kept
kept_unchanged = KeptUnchanged
gone = Gone


def sequence_unchanged() -> Check:
    return SequenceUnchanged()


def nothing_changed() -> Check:
    return NothingChanged()
