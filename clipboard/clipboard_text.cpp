// Reading the clipboard's text into a block of the program's own, and replacing the clipboard's content with it.
#include "clipboard/clipboard_text.h"

#include <cstring>

#include "clipboard/text_code_page.h"
#include "core/case_rule.h"

namespace {

// Clipboard managers and remote-desktop agents hold the clipboard for a few milliseconds at a time. Ten
// retries 20 ms apart ride that out and give up after 200 ms, before a failed run feels slow. (The end-to-end
// helpers wait up to a second on purpose: they wait only for one another, and a failed case costs more than time.)
constexpr int openRetries = 10;
constexpr DWORD retryPauseMs = 20;

// The text is measured in a signed 32-bit length; a longer one could not be written back whole.
constexpr SIZE_T longestText = 0x7FFFFFFF;

// A block the clipboard offers, locked, and its text's length in units (bytes or UTF-16 units).
struct OfferedText {
    HANDLE block;
    const void* units;
    std::int32_t length;
};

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

// Windows lists the formats a program placed first, in its order, and the ones it derives from them after, so
// the first text format listed is the one the text was placed in.
UINT PlacedTextFormat()
{
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        if (format == CF_TEXT || format == CF_UNICODETEXT || format == CF_OEMTEXT)
            return format;
    }
    return 0;
}

LCID ReadClipboardLocale()
{
    HANDLE block = GetClipboardData(CF_LOCALE);
    const SIZE_T size = block ? GlobalSize(block) : 0;
    const void* bytes = size >= sizeof(LCID) ? GlobalLock(block) : nullptr;
    if (bytes == nullptr)
        return 0;
    LCID locale;
    std::memcpy(&locale, bytes, sizeof locale);
    GlobalUnlock(block);
    return locale;
}

// Locks the clipboard's block of `format` and measures its text: up to its first zero unit, or all of it when it
// has none. A block whose size reads as 0 is a failure (GlobalSize's only way of saying so), never an empty text:
// the clipboard must not be replaced by nothing. The lowercase count comes with the length from the same pass.
bool LockOfferedText(UINT format, const ClipboardText& text, OfferedText& offered, std::int32_t& lowercase)
{
    offered.block = GetClipboardData(format);
    const SIZE_T unitSize = format == CF_UNICODETEXT ? 2 : 1;
    const SIZE_T units = offered.block ? GlobalSize(offered.block) / unitSize : 0;
    offered.units = units ? GlobalLock(offered.block) : nullptr;
    if (offered.units == nullptr)
        return false;
    const std::int32_t limit = static_cast<std::int32_t>(units < longestText ? units : longestText);
    if (format == CF_UNICODETEXT) {
        offered.length = MeasureWideText(static_cast<const char16_t*>(offered.units), limit).length;
        lowercase = 0;
    } else {
        const TextMeasure measure =
            MeasureText(static_cast<const char*>(offered.units), limit, text.hasLeadBytes ? text.leadBytes : nullptr);
        offered.length = measure.length;
        lowercase = measure.lowercase;
    }
    // The longest text that fits ends at the last unit a signed 32-bit length can count; one unit more is too long.
    const bool tooLong = offered.length == limit && units > longestText &&
        (unitSize == 1 ? static_cast<const char*>(offered.units)[limit] != 0
                       : static_cast<const char16_t*>(offered.units)[limit] != 0);
    if (tooLong)
        GlobalUnlock(offered.block);
    return !tooLong;
}

// The question is asked about the ANSI bytes the clipboard offers, whichever form is written back.
bool JudgeOfferedAnsiText(ClipboardText& text)
{
    OfferedText ansi;
    std::int32_t lowercase;
    if (!LockOfferedText(CF_TEXT, text, ansi, lowercase))
        return false;
    GlobalUnlock(ansi.block);
    text.mostlyLowercase = IsMostlyLowercase(ansi.length, lowercase);
    return true;
}

// Copies the offered text into a new moveable block, inverting it on the way when asked to and no question comes
// first, and ends it with a zero unit. The block is asked to be zero-filled, as the program's blocks always were:
// measured under Wine, that costs nothing, since a block this large comes as fresh pages that are zero already.
bool CopyIntoOwnBlock(const OfferedText& offered, CopyCase copyCase, ClipboardText& text)
{
    const SIZE_T unitSize = text.form == TextForm::Wide ? 2 : 1;
    // Cannot overflow: the offered block holds at least `length` units, and no 32-bit process holds a block
    // within a unit of 4 GiB.
    const SIZE_T bytes = (static_cast<SIZE_T>(offered.length) + 1) * unitSize;
    text.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    text.units = text.block ? GlobalLock(text.block) : nullptr;
    if (text.units == nullptr) {
        if (text.block)
            GlobalFree(text.block);
        text.block = nullptr;
        return false;
    }
    text.length = offered.length;
    text.inverted = copyCase == CopyCase::InvertedUnlessMostlyLowercase && !text.mostlyLowercase;
    if (!text.inverted)
        std::memcpy(text.units, offered.units, bytes - unitSize);
    else if (text.form == TextForm::Wide)
        InvertWideCaseInto(static_cast<char16_t*>(text.units), static_cast<const char16_t*>(offered.units),
                           text.length);
    else
        InvertCaseInto(static_cast<char*>(text.units), static_cast<const char*>(offered.units), text.length,
                       text.hasLeadBytes ? text.leadBytes : nullptr);
    std::memset(static_cast<char*>(text.units) + bytes - unitSize, 0, unitSize);
    return true;
}

// The Unicode text, when it was placed first and the code page would lose some of it; false otherwise, and
// then the ANSI text is read as it always was. A Unicode text that cannot be read is not replaced by its lossy
// ANSI form: the read fails.
bool ReadWideTextThatAnsiWouldLose(ClipboardText& text, UINT codePage, CopyCase copyCase, bool& failed)
{
    OfferedText wide;
    std::int32_t unused;
    if (PlacedTextFormat() != CF_UNICODETEXT)
        return false;
    if (!LockOfferedText(CF_UNICODETEXT, text, wide, unused)) {
        failed = true;
        return false;
    }
    const bool loses = LosesCharactersInCodePage(static_cast<const char16_t*>(wide.units), wide.length, codePage);
    if (loses) {
        text.form = TextForm::Wide;
        failed = !JudgeOfferedAnsiText(text) || !CopyIntoOwnBlock(wide, copyCase, text);
    }
    GlobalUnlock(wide.block);
    return loses;
}

bool ReadAnsiText(ClipboardText& text, CopyCase copyCase)
{
    OfferedText ansi;
    std::int32_t lowercase;
    if (!LockOfferedText(CF_TEXT, text, ansi, lowercase))
        return false;
    text.form = TextForm::Ansi;
    text.mostlyLowercase = IsMostlyLowercase(ansi.length, lowercase);
    const bool copied = CopyIntoOwnBlock(ansi, copyCase, text);
    GlobalUnlock(ansi.block);
    return copied;
}

// A moveable block holding the locale, as the clipboard keeps CF_LOCALE.
HGLOBAL MakeLocaleBlock(LCID locale)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof locale);
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (bytes == nullptr) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(bytes, &locale, sizeof locale);
    GlobalUnlock(block);
    return block;
}

// Called with the clipboard open, so nobody can change it between this look and the write.
bool ChangedSinceRead(const ClipboardText& text)
{
    return text.sequence != 0 && ClipboardSequenceNumber() != text.sequence;
}

// Empties the clipboard and places the text, and the locale beside it; true when the text was taken.
bool PlaceText(const ClipboardText& text, HGLOBAL& localeBlock)
{
    EmptyClipboard();
    if (SetClipboardData(text.form == TextForm::Wide ? CF_UNICODETEXT : CF_TEXT, text.block) == nullptr)
        return false;
    if (localeBlock && SetClipboardData(CF_LOCALE, localeBlock) != nullptr)
        localeBlock = nullptr;
    return true;
}

} // namespace

ClipboardText ReadClipboardText(HWND owner, CopyCase copyCase)
{
    ClipboardText text = {};
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboardPatiently(owner))
        return text;
    text.locale = ReadClipboardLocale();
    const UINT codePage = AnsiCodePageOf(text.locale);
    text.hasLeadBytes = ReadLeadBytes(codePage, text.leadBytes);
    bool failed = false;
    if (!ReadWideTextThatAnsiWouldLose(text, codePage, copyCase, failed) && !failed)
        failed = !ReadAnsiText(text, copyCase);
    // Taken after the fetch: handing over text that another program renders on demand may itself count as
    // a change.
    if (!failed)
        text.sequence = ClipboardSequenceNumber();
    CloseClipboard();
    return text;
}

void InvertClipboardText(ClipboardText& text)
{
    if (text.form == TextForm::Wide)
        InvertWideCaseInto(static_cast<char16_t*>(text.units), static_cast<const char16_t*>(text.units), text.length);
    else
        InvertCase(static_cast<char*>(text.units), text.length, text.hasLeadBytes ? text.leadBytes : nullptr);
}

int WriteClipboardText(ClipboardText& text, HWND owner)
{
    // Both blocks are ready before the clipboard is opened, so it is held for as short a time as can be.
    GlobalUnlock(text.block);
    HGLOBAL localeBlock = text.locale ? MakeLocaleBlock(text.locale) : nullptr;
    bool placed = false;
    if ((text.locale == 0 || localeBlock) && OpenClipboardPatiently(owner)) {
        // What the user copied after the read is newer than our text and stays.
        placed = !ChangedSinceRead(text) && PlaceText(text, localeBlock);
        CloseClipboard();
    }
    // A block the clipboard did not take is still ours, and a large text should not wait in memory while the
    // failure box is up.
    if (!placed)
        GlobalFree(text.block);
    if (localeBlock)
        GlobalFree(localeBlock);
    text.block = nullptr;
    text.units = nullptr;
    return placed ? 1 : 0;
}

void DiscardClipboardText(ClipboardText& text)
{
    if (text.block == nullptr)
        return;
    GlobalUnlock(text.block);
    GlobalFree(text.block);
    text.block = nullptr;
    text.units = nullptr;
}
