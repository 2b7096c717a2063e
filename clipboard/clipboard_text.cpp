// Reading the clipboard's text into a block of the program's own, and replacing the clipboard's content with it.
#include "clipboard/clipboard_text.h"

#include <cstring>

#include "clipboard/offered_text.h"
#include "clipboard/own_block.h"
#include "core/case_rule.h"

namespace {

// Clipboard managers and remote-desktop agents hold the clipboard for a few milliseconds at a time. Ten
// retries 20 ms apart ride that out and give up after 200 ms, before a failed run feels slow. (The end-to-end
// helpers wait up to a second on purpose: they wait only for one another, and a failed case costs more than time.)
constexpr int openRetries = 10;
constexpr DWORD retryPauseMs = 20;

// A text whose small letters all lie beyond this many units has its capitals found here first, at once.
constexpr std::int32_t firstLook = 0x10000;

bool OpenClipboardPatiently(HWND owner)
{
    for (int retry = 0;; ++retry) {
        if (OpenClipboard(owner))
            return true;
        if (retry == openRetries)
            return false;
        Sleep(retryPauseMs);
    }
}

// Every EmptyClipboard and SetClipboardData of any program advances it; 0 where the system has no such
// number (Windows NT 4.0) or will not tell it.
DWORD ClipboardSequenceNumber()
{
    typedef DWORD(WINAPI * SequenceNumberFunction)();
    const auto sequenceNumber = FindSystemFunction<SequenceNumberFunction>("user32.dll", "GetClipboardSequenceNumber");
    return sequenceNumber ? sequenceNumber() : 0;
}

bool IsWide(const ClipboardText& text)
{
    return text.source.form == TextForm::Wide;
}

// The question counts in the bytes of the text's ANSI form; a UTF-16 text is not converted to have them. In a
// double-byte code page only the length needs the code page: a small letter is one byte in every form.
bool IsMostlyLowercaseText(const OfferedText& offered, const TextSource& source)
{
    std::int32_t bytes = offered.measure.length;
    if (source.form == TextForm::Wide && source.kind != CodePageKind::SingleByte)
        bytes = BytesInCodePage(static_cast<const char16_t*>(offered.units), offered.measure.length, source.codePage,
                                bytes);
    return IsMostlyLowercase(bytes, offered.measure.lowercase);
}

// Copies the offered text into a new moveable block, inverting it on the way when asked to and no question comes
// first, and ends it with a zero unit. The block is asked to be zero-filled, as the program's blocks always were:
// measured under Wine, that costs nothing, since a block this large comes as fresh pages that are zero already.
bool CopyIntoOwnBlock(const OfferedText& offered, CopyCase copyCase, ClipboardText& text)
{
    const SIZE_T unitSize = IsWide(text) ? 2 : 1;
    // Cannot overflow: the offered block holds at least `length` units, and no 32-bit process holds a block
    // within a unit of 4 GiB.
    const SIZE_T bytes = (static_cast<SIZE_T>(offered.measure.length) + 1) * unitSize;
    text.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    text.units = text.block ? GlobalLock(text.block) : nullptr;
    if (text.units == nullptr) {
        if (text.block)
            GlobalFree(text.block);
        text.block = nullptr;
        return false;
    }
    text.length = offered.measure.length;
    text.inverted = copyCase == CopyCase::InvertedUnlessMostlyLowercase && !text.mostlyLowercase;
    if (!text.inverted)
        std::memcpy(text.units, offered.units, bytes - unitSize);
    else if (IsWide(text))
        InvertWideCaseInto(static_cast<char16_t*>(text.units), static_cast<const char16_t*>(offered.units),
                           text.length);
    else
        InvertCaseInto(static_cast<char*>(text.units), static_cast<const char*>(offered.units), text.length,
                       LeadBytesOf(text.source));
    std::memset(static_cast<char*>(text.units) + bytes - unitSize, 0, unitSize);
    return true;
}

void InvertUnits(ClipboardText& text)
{
    if (IsWide(text))
        InvertWideCaseInto(static_cast<char16_t*>(text.units), static_cast<const char16_t*>(text.units), text.length);
    else
        InvertCase(static_cast<char*>(text.units), text.length, LeadBytesOf(text.source));
}

std::int32_t SmallLettersIn(const ClipboardText& text, std::int32_t length)
{
    return IsWide(text) ? MeasureWideText(static_cast<const char16_t*>(text.units), length).lowercase
                        : CountLowercase(static_cast<const char*>(text.units), length, LeadBytesOf(text.source));
}

// Whether the text has a capital letter. Inverted, its capitals are the block's small letters, which the core
// counts fast; a text expected to be mostly capitals shows one in its first units. A block copied unchanged is
// inverted to look and back.
bool HasCapitalLetter(ClipboardText& text)
{
    if (!text.inverted)
        InvertUnits(text);
    const std::int32_t first = text.length < firstLook ? text.length : firstLook;
    // A first look that ends inside a double-byte character leaves its trail byte out, which is no letter anyway.
    const bool found = SmallLettersIn(text, first) > 0 || (first < text.length && SmallLettersIn(text, text.length));
    if (!text.inverted)
        InvertUnits(text);
    return found;
}

bool ReadPlannedText(ClipboardText& text, CopyCase copyCase)
{
    OfferedText offered;
    if (!LockOfferedText(ClipboardFormatOf(text.source.form), LeadBytesOf(text.source), offered))
        return false;
    text.mostlyLowercase = IsMostlyLowercaseText(offered, text.source);
    const bool copied = CopyIntoOwnBlock(offered, copyCase, text);
    UnlockOfferedText(offered);
    if (copied)
        text.changesNothing = offered.measure.lowercase == 0 && !HasCapitalLetter(text);
    return copied;
}

// Called with the clipboard open, so nobody can change it between this look and the write.
bool ChangedSinceRead(const ClipboardText& text)
{
    return text.sequence != 0 && ClipboardSequenceNumber() != text.sequence;
}

// Empties the clipboard and places the markers, the text and the locale beside it; true only when the clipboard
// took all of them. The markers go first, so that a refused one stops the text from ever standing there without
// it; where they stand among the formats tells no reader anything. A block the clipboard took is its own from then
// on, and no longer the program's to free.
bool PlaceText(ClipboardText& text, HGLOBAL& localeBlock)
{
    if (!EmptyClipboard() || !PlacePrivacyMarkers(text.markers))
        return false;
    PlaceRichTexts(text.rich, true);
    if (SetClipboardData(ClipboardFormatOf(text.source.form), text.block) == nullptr)
        return false;
    text.block = nullptr;
    if (SetClipboardData(CF_LOCALE, localeBlock) == nullptr)
        return false;
    localeBlock = nullptr;
    PlaceRichTexts(text.rich, false);
    return true;
}

} // namespace

ClipboardText ReadClipboardText(HWND owner, CopyCase copyCase)
{
    ClipboardText text = {};
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboardPatiently(owner))
        return text;
    const bool read = PlanTextSource(text.source) && ReadPlannedText(text, copyCase);
    if (read && !text.changesNothing) {
        ReadRichTexts(text.rich);
        ReadPrivacyMarkers(text.markers);
    }
    // Taken after the fetch: handing over text that another program renders on demand may itself count as
    // a change.
    if (read)
        text.sequence = ClipboardSequenceNumber();
    CloseClipboard();
    if (text.inverted)
        InvertRichTexts(text.rich);
    return text;
}

void InvertClipboardText(ClipboardText& text)
{
    InvertUnits(text);
    InvertRichTexts(text.rich);
}

int WriteClipboardText(ClipboardText& text, HWND owner)
{
    // Both blocks are ready before the clipboard is opened, so it is held for as short a time as can be.
    GlobalUnlock(text.block);
    // A moveable block holding the locale, as the clipboard keeps CF_LOCALE.
    HGLOBAL localeBlock = NewBlockHolding(&text.source.locale, sizeof text.source.locale);
    bool placed = false;
    if (localeBlock && !text.markers.lost && OpenClipboardPatiently(owner)) {
        // What the user copied after the read is newer than our text and stays.
        placed = !ChangedSinceRead(text) && PlaceText(text, localeBlock);
        CloseClipboard();
    }
    // A block the clipboard did not take is still ours, and a large text should not wait in memory while the
    // failure box is up.
    if (text.block)
        GlobalFree(text.block);
    if (localeBlock)
        GlobalFree(localeBlock);
    DiscardRichTexts(text.rich);
    DiscardPrivacyMarkers(text.markers);
    text.block = nullptr;
    text.units = nullptr;
    return placed ? 1 : 0;
}

void DiscardClipboardText(ClipboardText& text)
{
    DiscardRichTexts(text.rich);
    DiscardPrivacyMarkers(text.markers);
    if (text.block == nullptr)
        return;
    GlobalUnlock(text.block);
    GlobalFree(text.block);
    text.block = nullptr;
    text.units = nullptr;
}
