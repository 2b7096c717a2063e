// The simulated desktop behind the stand-in: one clipboard, global memory blocks with real sizes, windows
// with their procedures and message boxes, all in this process and steered by tests.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "standin/code_pages.h"
#include "standin/desktop_control.h"
#include "standin/repeating_memory.h"

namespace {

// Blocks from this size on repeat one MiB of bytes (repeating_memory.h): tests of the 2 GiB bounds then need a
// few MiB of memory, not gigabytes.
constexpr SIZE_T repeatingFrom = SIZE_T{256} << 20;

struct BlockMemoryRelease {
    void operator()(unsigned char* bytes) const
    {
        if (!ReleaseRepeating(bytes))
            delete[] bytes;
    }
};

struct Block {
    // Exactly `size` bytes, so a sanitizer sees any overrun; a large block repeats one MiB.
    std::unique_ptr<unsigned char[], BlockMemoryRelease> bytes;
    SIZE_T size;
    int locks;
    bool moveable; // Windows takes only moveable blocks onto the clipboard
    bool byProgram; // allocated by the program with GlobalAlloc, so the program must place or free it
};

struct Window {
    WindowRecord record;
    WNDPROC procedure;
};

// Handles are never reused, not even across desktops, so a handle kept from an earlier test names nothing.
std::uintptr_t nextHandle = 0x1000;

struct Desktop {
    std::map<std::uintptr_t, Block> blocks;
    // The placed formats, in the order they were placed.
    std::vector<std::pair<UINT, HGLOBAL>> clipboard;
    // Formats Windows made from a placed text format when a program asked for them.
    std::map<UINT, HGLOBAL> derived;
    // The input locale of the program that placed the text without a CF_LOCALE; 0 when none was stamped.
    LCID stampedLocale = 0;
    bool placedTextSinceEmptied = false;
    DWORD sequence = 0x100;
    bool open = false;
    HWND openedBy = nullptr;
    bool emptiedSinceOpen = false;
    HWND owner = nullptr;
    std::map<SystemFunction, Availability> systemFunctions;
    std::string placeWhileBoxIsUp;
    bool placeDuringNextBox = false;
    int holdAttempts = 0;
    int openAttempts = 0;
    // The calls that fail next, each with the clipboard format it must concern (anyFormat for any call).
    // The format each failing call concerns, and how many such calls still succeed first.
    std::map<FailingCall, std::pair<UINT, int>> failNext;
    std::vector<std::string> calls;
    DWORD slept = 0;
    LCID systemLocale = 0x0409;
    UINT systemCodePage = 1252;
    UINT systemOemCodePage = 437;
    LCID inputLocale = 0x0409;
    int badFrees = 0;
    std::deque<int> answers;
    std::vector<ShownBox> boxes;
    std::map<std::uintptr_t, Window> windows;
    WNDCLASSEXA windowClass = {};
    std::string className;
    std::string menuName;
    bool loopWouldBlock = false;
};

Desktop desktop;

std::uintptr_t NewHandle()
{
    return nextHandle += 0x10;
}

// `format`: the clipboard format the call concerns, ownBlock for a block of the program's own, 0 for neither.
bool Fails(FailingCall call, const char* name, UINT format = 0)
{
    desktop.calls.push_back(name);
    auto found = desktop.failNext.find(call);
    if (found == desktop.failNext.end() || (found->second.first != anyFormat && found->second.first != format))
        return false;
    if (found->second.second-- > 0)
        return false;
    desktop.failNext.erase(found);
    return true;
}

Block* FindBlock(HGLOBAL handle)
{
    auto found = desktop.blocks.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == desktop.blocks.end() ? nullptr : &found->second;
}

HGLOBAL NewBlock(SIZE_T size, bool zeroed, bool moveable, bool byProgram = false)
{
    const std::uintptr_t handle = NewHandle();
    Block& block = desktop.blocks[handle];
    // Fresh memory that is not asked to be zeroed is not zero, so reliance on it shows.
    const unsigned char fill = zeroed ? 0 : 0xCD;
    if (size >= repeatingFrom) {
        block.bytes.reset(ReserveRepeating(size, fill));
        // Out of address space, as GlobalAlloc can be.
        if (block.bytes == nullptr) {
            desktop.blocks.erase(handle);
            return nullptr;
        }
    } else {
        block.bytes.reset(new unsigned char[size]);
        std::memset(block.bytes.get(), fill, size);
    }
    block.size = size;
    block.locks = 0;
    block.moveable = moveable;
    block.byProgram = byProgram;
    return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL Placed(UINT format)
{
    for (const auto& entry : desktop.clipboard)
        if (entry.first == format)
            return entry.second;
    return nullptr;
}

// The format a block stands under on the clipboard, placed or derived; ownBlock for one the program allocated and
// has not placed, 0 for any other.
UINT FormatOfBlock(HGLOBAL handle)
{
    for (const auto& entry : desktop.clipboard)
        if (entry.second == handle)
            return entry.first;
    for (const auto& entry : desktop.derived)
        if (entry.second == handle)
            return entry.first;
    const Block* block = FindBlock(handle);
    return block && block->byProgram ? ownBlock : 0;
}

bool OnClipboard(HGLOBAL handle)
{
    for (const auto& entry : desktop.clipboard)
        if (entry.second == handle)
            return true;
    for (const auto& entry : desktop.derived)
        if (entry.second == handle)
            return true;
    return false;
}

void DropDerived()
{
    for (const auto& entry : desktop.derived)
        desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(entry.second));
    desktop.derived.clear();
}

void FreeClipboardBlocks()
{
    for (const auto& entry : desktop.clipboard)
        desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(entry.second));
    desktop.clipboard.clear();
    DropDerived();
    desktop.stampedLocale = 0;
}

// A placed block takes the place of any earlier one of its format, keeping its place in the order.
void Place(UINT format, HGLOBAL handle)
{
    for (auto& entry : desktop.clipboard) {
        if (entry.first == format) {
            desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(entry.second));
            entry.second = handle;
            return;
        }
    }
    desktop.clipboard.emplace_back(format, handle);
}

bool IsTextFormat(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

// The text format placed first, when there is one; Windows derives the other text formats and CF_LOCALE from it.
UINT PlacedTextFormat()
{
    for (const auto& entry : desktop.clipboard)
        if (IsTextFormat(entry.first))
            return entry.first;
    return 0;
}

// As Windows does when the placing program closes the clipboard: a text without a locale gets the input one.
void StampLocale()
{
    if (PlacedTextFormat() != 0 && Placed(CF_LOCALE) == nullptr)
        desktop.stampedLocale = desktop.inputLocale;
}

// Another program places a block beside what is there; what Windows derived before is dropped, and the
// sequence number moves on.
void PlaceAsAnotherProgram(UINT format, HGLOBAL handle)
{
    DropDerived();
    Place(format, handle);
    StampLocale();
    ++desktop.sequence;
}

HGLOBAL BlockOf(const std::string& bytes)
{
    HGLOBAL handle = NewBlock(bytes.size(), true, true);
    std::memcpy(FindBlock(handle)->bytes.get(), bytes.data(), bytes.size());
    return handle;
}

// The placed text, as code units up to the first zero: bytes for CF_TEXT and CF_OEMTEXT, UTF-16 otherwise.
std::vector<unsigned> PlacedTextUnits(UINT format)
{
    const Block* block = FindBlock(Placed(format));
    std::vector<unsigned> units;
    const SIZE_T unitBytes = format == CF_UNICODETEXT ? 2 : 1;
    for (SIZE_T at = 0; at + unitBytes <= block->size; at += unitBytes) {
        const unsigned unit = unitBytes == 1 ? block->bytes[at] : block->bytes[at] | block->bytes[at + 1] << 8;
        if (unit == 0)
            break;
        units.push_back(unit);
    }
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

HGLOBAL DeriveFormat(UINT format)
{
    if (format == CF_LOCALE) {
        const LCID locale = ClipboardLocale();
        return BlockOf(std::string(reinterpret_cast<const char*>(&locale), sizeof locale));
    }
    const UINT placed = PlacedTextFormat();
    std::vector<unsigned> units = PlacedTextUnits(placed);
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
        bytes.append(2, '\0');
    } else {
        bool usedDefault;
        bytes = EncodeUnits(ClipboardCodePage(format), units, true, usedDefault);
        bytes += '\0';
    }
    return BlockOf(bytes);
}

bool IsAvailable(UINT format)
{
    return Placed(format) != nullptr || ((IsTextFormat(format) || format == CF_LOCALE) && PlacedTextFormat() != 0);
}

// What EnumClipboardFormats walks through: the placed formats in their order, then the ones Windows derives.
std::vector<UINT> FormatsInListOrder()
{
    std::vector<UINT> formats;
    for (const auto& entry : desktop.clipboard)
        formats.push_back(entry.first);
    if (PlacedTextFormat() != 0) {
        for (UINT derived : {CF_LOCALE, CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT})
            if (Placed(derived) == nullptr)
                formats.push_back(derived);
    }
    return formats;
}

Window* FindWindow(HWND handle)
{
    auto found = desktop.windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == desktop.windows.end() || !found->second.record.alive ? nullptr : &found->second;
}

void DestroyWindow(HWND handle)
{
    Window* window = FindWindow(handle);
    if (window == nullptr)
        return;
    window->procedure(handle, WM_DESTROY, 0, 0);
    window->record.alive = false;
}

// Windows refuses a handle that names no window; null is allowed and means "no window".
bool IsNullOrWindow(HWND handle)
{
    return handle == nullptr || FindWindow(handle) != nullptr;
}

Availability AvailabilityOf(SystemFunction function)
{
    auto found = desktop.systemFunctions.find(function);
    return found == desktop.systemFunctions.end() ? Availability::Answers : found->second;
}

DWORD WINAPI GetClipboardSequenceNumber()
{
    desktop.calls.push_back("GetClipboardSequenceNumber");
    return AvailabilityOf(SystemFunction::GetClipboardSequenceNumber) == Availability::Answers ? desktop.sequence : 0;
}

BOOL WINAPI IsProcessorFeaturePresent(DWORD feature)
{
    return feature == PF_XMMI64_INSTRUCTIONS_AVAILABLE &&
        AvailabilityOf(SystemFunction::IsProcessorFeaturePresent) == Availability::Answers;
}

bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

const HMODULE user32 = reinterpret_cast<HMODULE>(0x7E410000);
const HMODULE kernel32 = reinterpret_cast<HMODULE>(0x7C800000);

} // namespace

// Test controls

void ResetDesktop()
{
    desktop.~Desktop();
    new (&desktop) Desktop();
}

void PutClipboardBlock(UINT format, const std::string& bytes)
{
    PlaceAsAnotherProgram(format, BlockOf(bytes));
}

void PutClipboardFill(UINT format, SIZE_T size, char fill)
{
    HGLOBAL handle = NewBlock(size, false, true);
    // A large block repeats its first MiB: filling that fills all of it.
    std::memset(FindBlock(handle)->bytes.get(), fill, size < repeatingFrom ? size : repeatedBytes);
    PlaceAsAnotherProgram(format, handle);
}

std::string ClipboardBlock(UINT format)
{
    const Block* block = FindBlock(Placed(format));
    return block ? std::string(reinterpret_cast<const char*>(block->bytes.get()), block->size) : std::string();
}

std::string OfferedBlock(UINT format)
{
    if (Placed(format) != nullptr)
        return ClipboardBlock(format);
    if (!IsAvailable(format))
        return {};
    HGLOBAL derived = DeriveFormat(format);
    const Block* block = FindBlock(derived);
    const std::string bytes(reinterpret_cast<const char*>(block->bytes.get()), block->size);
    desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(derived));
    return bytes;
}

std::vector<UINT> ClipboardFormats()
{
    std::vector<UINT> formats;
    for (const auto& entry : desktop.clipboard)
        formats.push_back(entry.first);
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

void PlaceTextWhileBoxIsUp(const std::string& bytes)
{
    desktop.placeWhileBoxIsUp = bytes;
    desktop.placeDuringNextBox = true;
}

void MakeSystemFunction(SystemFunction function, Availability availability)
{
    desktop.systemFunctions[function] = availability;
}

HWND CreateOwnerWindow()
{
    const std::uintptr_t id = NewHandle();
    desktop.windows[id] = Window{{"owner", "", 0, true}, DefWindowProcA};
    return reinterpret_cast<HWND>(id);
}

bool ClipboardIsOpen()
{
    return desktop.open;
}

int LockedBlocks()
{
    int locked = 0;
    for (const auto& entry : desktop.blocks)
        locked += entry.second.locks > 0;
    return locked;
}

int LeakedBlocks()
{
    int leaked = 0;
    for (const auto& entry : desktop.blocks)
        leaked += entry.second.byProgram && !OnClipboard(reinterpret_cast<HGLOBAL>(entry.first));
    return leaked;
}

int BadFrees()
{
    return desktop.badFrees;
}

void HoldClipboard(int attempts)
{
    desktop.holdAttempts = attempts;
}

int OpenClipboardAttempts()
{
    return desktop.openAttempts;
}

void FailNext(FailingCall call, UINT format, int passing)
{
    desktop.failNext[call] = {format, passing};
}

std::vector<std::string> CallLog()
{
    return desktop.calls;
}

DWORD SleptMilliseconds()
{
    return desktop.slept;
}

void SetSystemLocale(LCID locale)
{
    desktop.systemLocale = locale;
    desktop.systemCodePage = CodePageOfLocale(locale);
    desktop.systemOemCodePage = OemCodePageOfLocale(locale);
    desktop.inputLocale = locale;
}

void SetInputLocale(LCID locale)
{
    desktop.inputLocale = locale;
}

void AnswerBoxes(const std::vector<int>& answers)
{
    desktop.answers.assign(answers.begin(), answers.end());
}

std::vector<ShownBox> ShownBoxes()
{
    return desktop.boxes;
}

std::vector<WindowRecord> Windows()
{
    std::vector<WindowRecord> records;
    for (const auto& entry : desktop.windows)
        records.push_back(entry.second.record);
    return records;
}

WNDCLASSEXA RegisteredClass()
{
    return desktop.windowClass;
}

std::string RegisteredClassName()
{
    return desktop.className;
}

bool MessageLoopWouldBlock()
{
    return desktop.loopWouldBlock;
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
    if (desktop.holdAttempts != 0) {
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
    if (Placed(format) != nullptr)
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
    Place(format, handle);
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

// Global memory

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (Fails(FailingCall::GlobalAlloc, "GlobalAlloc", ownBlock))
        return nullptr;
    return NewBlock(bytes, (flags & GMEM_ZEROINIT) != 0, (flags & GMEM_MOVEABLE) != 0, true);
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    const Block* block = FindBlock(handle);
    return Fails(FailingCall::GlobalSize, "GlobalSize", FormatOfBlock(handle)) || block == nullptr ? 0 : block->size;
}

// A block of size zero is a discarded one, which Windows refuses to lock.
LPVOID GlobalLock(HGLOBAL handle)
{
    Block* block = FindBlock(handle);
    if (Fails(FailingCall::GlobalLock, "GlobalLock", FormatOfBlock(handle)) || block == nullptr || block->size == 0)
        return nullptr;
    ++block->locks;
    return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    desktop.calls.push_back("GlobalUnlock");
    Block* block = FindBlock(handle);
    if (block == nullptr || block->locks == 0)
        return FALSE;
    return --block->locks > 0;
}

// Null when freed; the handle itself when it names no block. A block the clipboard owns is not the program's to
// free: Windows would let it go and leave the clipboard with a dangling handle, so here it stays and is counted.
HGLOBAL GlobalFree(HGLOBAL handle)
{
    desktop.calls.push_back("GlobalFree");
    if (FindBlock(handle) == nullptr || OnClipboard(handle)) {
        ++desktop.badFrees;
        return handle;
    }
    desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(handle));
    return nullptr;
}

// Time, locales and code pages

void Sleep(DWORD milliseconds)
{
    desktop.calls.push_back("Sleep");
    desktop.slept += milliseconds;
}

// CP_ACP and CP_OEMCP name the system's code pages.
UINT ActualCodePage(UINT codePage)
{
    return codePage == CP_ACP ? desktop.systemCodePage : codePage == CP_OEMCP ? desktop.systemOemCodePage : codePage;
}

BOOL GetCPInfo(UINT codePage, LPCPINFO info)
{
    const UINT actual = ActualCodePage(codePage);
    if (!KnowsCodePage(actual))
        return FALSE;
    *info = CodePageInfo(actual);
    return TRUE;
}

// Only the ANSI and OEM code pages are asked for; the answer is the number in decimal digits, terminated. A
// buffer too small gives 0, and a size of 0 asks how many characters are needed.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int dataSize)
{
    const UINT codePage = type == LOCALE_IDEFAULTANSICODEPAGE ? CodePageOfLocale(locale)
        : type == LOCALE_IDEFAULTCODEPAGE                     ? OemCodePageOfLocale(locale)
                                                              : 0;
    if (codePage == 0)
        return 0;
    const std::string digits = std::to_string(codePage);
    const int needed = static_cast<int>(digits.size()) + 1;
    if (dataSize == 0)
        return needed;
    if (dataSize < needed)
        return 0;
    std::memcpy(data, digits.c_str(), static_cast<std::size_t>(needed));
    return needed;
}

LCID GetSystemDefaultLCID()
{
    return desktop.systemLocale;
}

// As strict as Windows where the program depends on it: an empty input is an error (0), not an empty output;
// with a size of 0 only the needed size is measured; too small a buffer gives 0.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes, int bytesSize, LPCSTR,
                        LPBOOL usedDefaultChar)
{
    const UINT actual = ActualCodePage(codePage);
    if (Fails(FailingCall::WideCharToMultiByte, "WideCharToMultiByte") || wide == nullptr || wideLength == 0 ||
        !KnowsCodePage(actual))
        return 0;
    std::vector<unsigned> units;
    for (int at = 0; wideLength < 0 ? wide[at] != 0 : at < wideLength; ++at)
        units.push_back(wide[at]);
    if (wideLength < 0)
        units.push_back(0);
    bool usedDefault;
    const std::string encoded = EncodeUnits(actual, units, (flags & WC_NO_BEST_FIT_CHARS) == 0, usedDefault);
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault;
    const int needed = static_cast<int>(encoded.size());
    if (bytesSize == 0)
        return needed;
    if (bytesSize < needed)
        return 0;
    std::memcpy(bytes, encoded.data(), encoded.size());
    return needed;
}

// The same strictness; the bytes decode as the clipboard derives its Unicode text from them.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int bytesLength, LPWSTR wide, int wideSize)
{
    const UINT actual = ActualCodePage(codePage);
    if (Fails(FailingCall::MultiByteToWideChar, "MultiByteToWideChar") || flags != 0 || bytes == nullptr ||
        bytesLength <= 0 || !KnowsCodePage(actual))
        return 0;
    const std::vector<unsigned> units = DecodeBytes(actual, std::string(bytes, static_cast<std::size_t>(bytesLength)));
    const int needed = static_cast<int>(units.size());
    if (wideSize == 0)
        return needed;
    if (wideSize < needed)
        return 0;
    for (int at = 0; at < needed; ++at)
        wide[at] = static_cast<WCHAR>(units[static_cast<std::size_t>(at)]);
    return needed;
}

// Modules

HMODULE GetModuleHandleA(LPCSTR name)
{
    if (SameName(name, "user32.dll") || SameName(name, "user32"))
        return user32;
    if (SameName(name, "kernel32.dll") || SameName(name, "kernel32"))
        return kernel32;
    return nullptr;
}

// Each function is found only in the module that has it, and only where the system has it at all.
FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (module == user32 && std::strcmp(name, "GetClipboardSequenceNumber") == 0 &&
        AvailabilityOf(SystemFunction::GetClipboardSequenceNumber) != Availability::Missing)
        return reinterpret_cast<FARPROC>(GetClipboardSequenceNumber);
    if (module == kernel32 && std::strcmp(name, "IsProcessorFeaturePresent") == 0 &&
        AvailabilityOf(SystemFunction::IsProcessorFeaturePresent) != Availability::Missing)
        return reinterpret_cast<FARPROC>(IsProcessorFeaturePresent);
    return nullptr;
}

// Windows and messages

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (windowClass->cbSize != sizeof(WNDCLASSEXA))
        return 0;
    desktop.windowClass = *windowClass;
    desktop.className = windowClass->lpszClassName;
    desktop.menuName = windowClass->lpszMenuName ? windowClass->lpszMenuName : "";
    desktop.windowClass.lpszClassName = desktop.className.c_str();
    desktop.windowClass.lpszMenuName = windowClass->lpszMenuName ? desktop.menuName.c_str() : nullptr;
    return 1;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int, int, int, int, HWND, HMENU,
                     HINSTANCE, LPVOID)
{
    if (Fails(FailingCall::CreateWindowExA, "CreateWindowExA") || desktop.windowClass.cbSize == 0 ||
        desktop.className != className)
        return nullptr;
    const std::uintptr_t id = NewHandle();
    HWND handle = reinterpret_cast<HWND>(id);
    desktop.windows[id] = Window{{className, windowName, style, true}, desktop.windowClass.lpfnWndProc};
    // Like Windows, the procedure sees WM_CREATE before this returns; a window gone by then yields no handle.
    if (desktop.windows[id].procedure(handle, WM_CREATE, 0, 0) == -1)
        DestroyWindow(handle);
    return FindWindow(handle) ? handle : nullptr;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = FindWindow(handle);
    return window == nullptr ? 0 : window->procedure(handle, message, wParam, lParam);
}

// The program posts nothing to its own queue, so a message loop would wait here forever: this records that and
// returns -1, the platform's error result, so that the test ends.
BOOL GetMessageA(LPMSG, HWND, UINT, UINT)
{
    desktop.loopWouldBlock = true;
    return -1;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    return reinterpret_cast<HICON>(reinterpret_cast<std::uintptr_t>(instance) + reinterpret_cast<std::uintptr_t>(name));
}

// Icons and cursors get distinct handles, so a test can tell which call gave which.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    return reinterpret_cast<HCURSOR>(0x40000000 + reinterpret_cast<std::uintptr_t>(instance) +
                                     reinterpret_cast<std::uintptr_t>(name));
}

HGDIOBJ GetStockObject(int object)
{
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x8000 + object));
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (!IsNullOrWindow(owner))
        return 0;
    desktop.boxes.push_back(ShownBox{owner, text, caption, type, desktop.open});
    if (desktop.placeDuringNextBox) {
        desktop.placeDuringNextBox = false;
        FreeClipboardBlocks();
        PlaceAsAnotherProgram(CF_TEXT, BlockOf(desktop.placeWhileBoxIsUp));
    }
    if (desktop.answers.empty())
        return (type & 0xF) == MB_OK ? IDOK : 0;
    const int answer = desktop.answers.front();
    desktop.answers.pop_front();
    return answer;
}
