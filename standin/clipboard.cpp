// The clipboard of the simulated desktop: the formats placed, in order, and the ones Windows derives from a text;
// its sequence number, owner and locale; delayed rendering; another program's hold.
#include <cstring>

#include "standin/code_pages.h"
#include "standin/desktop_state.h"

namespace simulated {

namespace {

ClipboardEntry* Listed(UINT format)
{
    for (ClipboardEntry& entry : desktop.clipboard)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

// The block of a placed format; a delayed one is rendered by its owner now, or stays without a block when its
// owner fails to. Windows sends the owner WM_RENDERFORMAT and takes what it places, as no change of content.
HGLOBAL Placed(UINT format)
{
    ClipboardEntry* entry = Listed(format);
    if (entry == nullptr)
        return nullptr;
    if (entry->delayed && entry->renders) {
        entry->handle = BlockOf(entry->rendering);
        entry->delayed = false;
    }
    return entry->handle;
}

void DropDerived()
{
    for (const auto& entry : desktop.derived)
        EraseBlock(entry.second);
    desktop.derived.clear();
}

bool IsTextFormat(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

// Wine ends every text block it is given with a zero, over the block's last byte or last UTF-16 unit; a block of
// an odd size has its last byte zeroed alone, as if the unit ran past the end.
void EndTextAsWine(const ClipboardEntry& entry)
{
    Block* block = FindBlock(entry.handle);
    if (!asWine || block == nullptr || block->size == 0 || !IsTextFormat(entry.format))
        return;
    const SIZE_T unit = entry.format == CF_UNICODETEXT ? 2 : 1;
    for (SIZE_T at = (block->size + unit - 1) / unit * unit - unit; at < block->size; ++at)
        block->bytes[at] = 0;
}

// A placed block takes the place of any earlier one of its format, keeping its place in the order.
void Place(const ClipboardEntry& placed)
{
    EndTextAsWine(placed);
    ClipboardEntry* entry = Listed(placed.format);
    if (entry == nullptr) {
        desktop.clipboard.push_back(placed);
        return;
    }
    if (entry->handle)
        EraseBlock(entry->handle);
    *entry = placed;
}

// The text format placed first, when there is one; Windows derives the other text formats and CF_LOCALE from it.
UINT PlacedTextFormat()
{
    for (const ClipboardEntry& entry : desktop.clipboard)
        if (IsTextFormat(entry.format))
            return entry.format;
    return 0;
}

// As Windows does when the placing program closes the clipboard: a text without a locale gets the input one.
void StampLocale()
{
    if (PlacedTextFormat() != 0 && Listed(CF_LOCALE) == nullptr)
        desktop.stampedLocale = desktop.inputLocale;
}

void PlaceEntryAsAnotherProgram(const ClipboardEntry& entry)
{
    DropDerived();
    Place(entry);
    StampLocale();
    ++desktop.sequence;
}

// The placed text, as code units up to the first zero (Wine: every whole unit of the block, zeros included): bytes
// for CF_TEXT and CF_OEMTEXT, UTF-16 otherwise. None when its owner cannot render it.
std::vector<unsigned> PlacedTextUnits(UINT format)
{
    const Block* block = FindBlock(Placed(format));
    std::vector<unsigned> units;
    const SIZE_T unitBytes = format == CF_UNICODETEXT ? 2 : 1;
    for (SIZE_T at = 0; block && at + unitBytes <= block->size; at += unitBytes) {
        const unsigned unit = unitBytes == 1 ? block->bytes[at] : block->bytes[at] | block->bytes[at + 1] << 8;
        if (unit == 0 && !asWine)
            break;
        units.push_back(unit);
    }
    // Wine converts the whole units of a UTF-16 block with the last of them a zero, even where an odd byte follows.
    if (asWine && !units.empty())
        units.back() = 0;
    return units;
}

// The clipboard's locale: the placed CF_LOCALE, or the stamped one.
LCID ClipboardLocale()
{
    const Block* block = FindBlock(Placed(CF_LOCALE));
    if (block == nullptr || block->size < sizeof(LCID))
        return desktop.stampedLocale;
    LCID locale;
    std::memcpy(&locale, block->bytes.get(), sizeof locale);
    return locale;
}

// Windows converts between the text forms with the code pages of the clipboard's locale, not the system's: the
// ANSI one for CF_TEXT, the OEM one for CF_OEMTEXT.
UINT ClipboardCodePage(UINT format)
{
    const LCID locale = ClipboardLocale();
    const UINT codePage = format == CF_OEMTEXT ? OemCodePageOfLocale(locale) : CodePageOfLocale(locale);
    return codePage ? codePage : format == CF_OEMTEXT ? desktop.systemOemCodePage : desktop.systemCodePage;
}

// The text form Windows derives `format` from: the first one placed. Wine has an order of its own for each, whatever
// the order they were placed in: CF_TEXT from the OEM text, the OEM text from the Unicode text, the Unicode text
// from CF_TEXT, each from the third form where its first is missing.
UINT SourceOfDerived(UINT format)
{
    if (!asWine)
        return PlacedTextFormat();
    const UINT first = format == CF_TEXT ? CF_OEMTEXT : format == CF_OEMTEXT ? CF_UNICODETEXT : CF_TEXT;
    return Listed(first) != nullptr ? first : PlacedTextFormat();
}

HGLOBAL DeriveFormat(UINT format)
{
    if (format == CF_LOCALE) {
        const LCID locale = ClipboardLocale();
        return BlockOf(std::string(reinterpret_cast<const char*>(&locale), sizeof locale));
    }
    const UINT placed = SourceOfDerived(format);
    std::vector<unsigned> units = PlacedTextUnits(placed);
    // Wine converts the whole block, whose last unit it made a zero; a block without a whole unit gives nothing.
    if (asWine && units.empty())
        return nullptr;
    std::string bytes;
    if (placed != CF_UNICODETEXT) {
        std::string text;
        for (unsigned unit : units)
            text += static_cast<char>(unit);
        units = DecodeBytes(ClipboardCodePage(placed), text);
    }
    if (format == CF_UNICODETEXT) {
        for (unsigned unit : units) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        if (!asWine)
            bytes.append(2, '\0');
    } else {
        bool usedDefault;
        bytes = EncodeUnits(ClipboardCodePage(format), units, true, usedDefault, !asWine);
        if (!asWine)
            bytes += '\0';
    }
    return BlockOf(bytes);
}

bool IsAvailable(UINT format)
{
    return Listed(format) != nullptr || ((IsTextFormat(format) || format == CF_LOCALE) && PlacedTextFormat() != 0);
}

// What EnumClipboardFormats walks through: the placed formats in their order, then the ones Windows derives.
std::vector<UINT> FormatsInListOrder()
{
    std::vector<UINT> formats;
    for (const ClipboardEntry& entry : desktop.clipboard)
        formats.push_back(entry.format);
    if (PlacedTextFormat() != 0) {
        for (UINT derived : {CF_LOCALE, CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT})
            if (Listed(derived) == nullptr)
                formats.push_back(derived);
    }
    return formats;
}

} // namespace

bool OnClipboard(HGLOBAL handle)
{
    for (const ClipboardEntry& entry : desktop.clipboard)
        if (entry.handle == handle)
            return true;
    for (const auto& entry : desktop.derived)
        if (entry.second == handle)
            return true;
    return false;
}

UINT FormatOfBlock(HGLOBAL handle)
{
    for (const ClipboardEntry& entry : desktop.clipboard)
        if (entry.handle == handle)
            return entry.format;
    for (const auto& entry : desktop.derived)
        if (entry.second == handle)
            return entry.first;
    const Block* block = FindBlock(handle);
    return block && block->byProgram ? ownBlock : 0;
}

void FreeClipboardBlocks()
{
    for (const ClipboardEntry& entry : desktop.clipboard)
        if (entry.handle)
            EraseBlock(entry.handle);
    desktop.clipboard.clear();
    DropDerived();
    desktop.stampedLocale = 0;
}

void PlaceAsAnotherProgram(UINT format, HGLOBAL handle)
{
    PlaceEntryAsAnotherProgram(ClipboardEntry{format, handle, false, false, {}});
}

DWORD WINAPI GetClipboardSequenceNumber()
{
    desktop.calls.push_back("GetClipboardSequenceNumber");
    return AvailabilityOf(SystemFunction::GetClipboardSequenceNumber) == Availability::Answers ? desktop.sequence : 0;
}

} // namespace simulated

using namespace simulated;

// Test controls

void PutClipboardBlock(UINT format, const std::string& bytes)
{
    PlaceAsAnotherProgram(format, BlockOf(bytes));
}

void PutClipboardDelayed(UINT format, const std::string& bytes, bool renders)
{
    PlaceEntryAsAnotherProgram(ClipboardEntry{format, nullptr, true, renders, bytes});
}

std::string ClipboardBlock(UINT format)
{
    const Block* block = FindBlock(Placed(format));
    return block ? std::string(reinterpret_cast<const char*>(block->bytes.get()), block->size) : std::string();
}

std::string OfferedBlock(UINT format)
{
    if (Listed(format) != nullptr)
        return ClipboardBlock(format);
    if (!IsAvailable(format))
        return {};
    HGLOBAL derived = DeriveFormat(format);
    const Block* block = FindBlock(derived);
    if (block == nullptr)
        return {};
    const std::string bytes(reinterpret_cast<const char*>(block->bytes.get()), block->size);
    EraseBlock(derived);
    return bytes;
}

std::vector<UINT> ClipboardFormats()
{
    std::vector<UINT> formats;
    for (const ClipboardEntry& entry : desktop.clipboard)
        formats.push_back(entry.format);
    return formats;
}

std::vector<UINT> OfferedFormats()
{
    return FormatsInListOrder();
}

DWORD ClipboardSequence()
{
    return desktop.sequence;
}

bool ClipboardIsOpen()
{
    return desktop.open;
}

void HoldClipboard(int attempts)
{
    HoldClipboardFrom(desktop.openAttempts + 1, attempts);
}

void HoldClipboardFrom(int firstAttempt, int attempts)
{
    desktop.holdFrom = firstAttempt;
    desktop.holdAttempts = attempts;
}

int OpenClipboardAttempts()
{
    return desktop.openAttempts;
}

// Clipboard

BOOL IsClipboardFormatAvailable(UINT format)
{
    desktop.calls.push_back("IsClipboardFormatAvailable");
    return IsAvailable(format);
}

BOOL OpenClipboard(HWND owner)
{
    ++desktop.openAttempts;
    if (Fails(FailingCall::OpenClipboard, "OpenClipboard") || desktop.open || !IsNullOrWindow(owner))
        return FALSE;
    if (desktop.holdAttempts != 0 && desktop.openAttempts >= desktop.holdFrom) {
        if (desktop.holdAttempts > 0)
            --desktop.holdAttempts;
        return FALSE;
    }
    desktop.open = true;
    desktop.openedBy = owner;
    desktop.emptiedSinceOpen = false;
    return TRUE;
}

HANDLE GetClipboardData(UINT format)
{
    if (Fails(FailingCall::GetClipboardData, "GetClipboardData", format) || !desktop.open)
        return nullptr;
    if (Listed(format) != nullptr)
        return Placed(format);
    if (!IsAvailable(format))
        return nullptr;
    if (desktop.derived.count(format) == 0)
        desktop.derived[format] = DeriveFormat(format);
    return desktop.derived[format];
}

BOOL EmptyClipboard()
{
    if (Fails(FailingCall::EmptyClipboard, "EmptyClipboard") || !desktop.open)
        return FALSE;
    FreeClipboardBlocks();
    desktop.emptiedSinceOpen = true;
    desktop.placedTextSinceEmptied = false;
    desktop.owner = desktop.openedBy;
    ++desktop.sequence;
    return TRUE;
}

// As on Windows, only a window that emptied the clipboard owns it and may place data (a clipboard opened
// without a window gets no owner), and only a moveable block is taken.
HANDLE SetClipboardData(UINT format, HANDLE handle)
{
    const Block* block = FindBlock(handle);
    if (Fails(FailingCall::SetClipboardData, "SetClipboardData", format) || !desktop.open ||
        !desktop.emptiedSinceOpen || desktop.owner == nullptr || block == nullptr || !block->moveable)
        return nullptr;
    DropDerived();
    Place(ClipboardEntry{format, handle, false, false, {}});
    desktop.placedTextSinceEmptied |= IsTextFormat(format);
    ++desktop.sequence;
    return handle;
}

BOOL CloseClipboard()
{
    desktop.calls.push_back("CloseClipboard");
    const bool wasOpen = desktop.open;
    if (wasOpen && desktop.placedTextSinceEmptied)
        StampLocale();
    desktop.placedTextSinceEmptied = false;
    desktop.open = false;
    return wasOpen;
}

// Windows answers only while the clipboard is open; 0 ends the list, and a format that is not on it ends it too.
UINT EnumClipboardFormats(UINT format)
{
    desktop.calls.push_back("EnumClipboardFormats");
    if (!desktop.open)
        return 0;
    const std::vector<UINT> formats = FormatsInListOrder();
    if (format == 0)
        return formats.empty() ? 0 : formats.front();
    for (std::size_t i = 0; i + 1 < formats.size(); ++i)
        if (formats[i] == format)
            return formats[i + 1];
    return 0;
}

// As on Windows, a name (in any case) gets the same number from 0xC000 on for as long as the system runs, whatever
// the clipboard holds.
UINT RegisterClipboardFormatA(LPCSTR name)
{
    static std::vector<std::string> registered;
    for (std::size_t i = 0; i < registered.size(); ++i)
        if (SameName(registered[i].c_str(), name))
            return static_cast<UINT>(0xC000 + i);
    registered.push_back(name);
    return static_cast<UINT>(0xC000 + registered.size() - 1);
}
