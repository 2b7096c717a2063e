// The simulated desktop behind the stand-in: one clipboard, global memory blocks with real sizes, windows
// with their procedures, a message queue and message boxes, all in this process and steered by tests.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "standin/desktop_control.h"

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> bytes; // exactly `size` bytes, so a sanitizer sees any overrun
    SIZE_T size;
    int locks;
    bool moveable; // Windows takes only moveable blocks onto the clipboard
};

struct Window {
    WindowRecord record;
    WNDPROC procedure;
};

// Handles are never reused, not even across desktops, so a handle kept from an earlier test names nothing.
std::uintptr_t nextHandle = 0x1000;

struct Desktop {
    std::map<std::uintptr_t, Block> blocks;
    std::map<UINT, HGLOBAL> clipboard;
    // Formats Windows made from a placed text format when a program asked for them.
    std::map<UINT, HGLOBAL> derived;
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
    std::map<FailingCall, bool> failNext;
    std::vector<std::string> calls;
    DWORD slept = 0;
    CPINFO codePage = {1, {'?', 0}, {0}};
    std::deque<int> answers;
    std::vector<ShownBox> boxes;
    std::map<std::uintptr_t, Window> windows;
    WNDCLASSEXA windowClass = {};
    std::string className;
    std::string menuName;
    std::deque<MSG> queue;
    bool loopWouldBlock = false;
    std::vector<void*> heap;
};

Desktop desktop;

std::uintptr_t NewHandle()
{
    return nextHandle += 0x10;
}

bool Fails(FailingCall call, const char* name)
{
    desktop.calls.push_back(name);
    const bool fails = desktop.failNext[call];
    desktop.failNext[call] = false;
    return fails;
}

Block* FindBlock(HGLOBAL handle)
{
    auto found = desktop.blocks.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == desktop.blocks.end() ? nullptr : &found->second;
}

HGLOBAL NewBlock(SIZE_T size, bool zeroed, bool moveable)
{
    const std::uintptr_t handle = NewHandle();
    Block& block = desktop.blocks[handle];
    block.bytes.reset(new unsigned char[size]);
    // Fresh memory that is not asked to be zeroed is not zero, so reliance on it shows.
    std::memset(block.bytes.get(), zeroed ? 0 : 0xCD, size);
    block.size = size;
    block.locks = 0;
    block.moveable = moveable;
    return reinterpret_cast<HGLOBAL>(handle);
}

void FreeClipboardBlocks()
{
    for (auto* formats : {&desktop.clipboard, &desktop.derived}) {
        for (const auto& entry : *formats)
            desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(entry.second));
        formats->clear();
    }
}

// Another program places a block beside what is there; what Windows derived before is dropped, and the
// sequence number moves on.
void PlaceAsAnotherProgram(UINT format, HGLOBAL handle)
{
    desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(desktop.clipboard[format]));
    for (const auto& entry : desktop.derived)
        desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(entry.second));
    desktop.derived.clear();
    desktop.clipboard[format] = handle;
    ++desktop.sequence;
}

HGLOBAL BlockOf(const std::string& bytes)
{
    HGLOBAL handle = NewBlock(bytes.size(), true, true);
    std::memcpy(FindBlock(handle)->bytes.get(), bytes.data(), bytes.size());
    return handle;
}

bool IsTextFormat(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

// The text format placed, when there is one; Windows derives the other text formats and CF_LOCALE from it.
UINT PlacedTextFormat()
{
    for (UINT format : {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT})
        if (desktop.clipboard.count(format))
            return format;
    return 0;
}

// The placed text, as code units up to the first zero: bytes for CF_TEXT and CF_OEMTEXT, UTF-16 otherwise.
std::vector<unsigned> PlacedTextUnits(UINT format)
{
    const Block* block = FindBlock(desktop.clipboard[format]);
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

// Windows converts through the code pages; here the ANSI and OEM code pages are Latin-1, and characters
// beyond them become "?" as in any conversion to a single-byte code page.
HGLOBAL DeriveTextFormat(UINT format)
{
    const UINT placed = PlacedTextFormat();
    std::string bytes;
    for (unsigned unit : PlacedTextUnits(placed)) {
        if (format == CF_UNICODETEXT) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        } else {
            bytes += static_cast<char>(unit < 0x100 ? unit : '?');
        }
    }
    bytes.append(format == CF_UNICODETEXT ? 2 : 1, '\0');
    return BlockOf(bytes);
}

bool IsAvailable(UINT format)
{
    return desktop.clipboard.count(format) != 0 ||
        ((IsTextFormat(format) || format == CF_LOCALE) && PlacedTextFormat() != 0);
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
    for (void* buffer : desktop.heap)
        std::free(buffer);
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
    std::memset(FindBlock(handle)->bytes.get(), fill, size);
    PlaceAsAnotherProgram(format, handle);
}

std::string ClipboardBlock(UINT format)
{
    auto found = desktop.clipboard.find(format);
    if (found == desktop.clipboard.end())
        return {};
    const Block* block = FindBlock(found->second);
    return std::string(reinterpret_cast<const char*>(block->bytes.get()), block->size);
}

std::vector<UINT> ClipboardFormats()
{
    std::vector<UINT> formats;
    for (const auto& entry : desktop.clipboard)
        formats.push_back(entry.first);
    return formats;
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

void HoldClipboard(int attempts)
{
    desktop.holdAttempts = attempts;
}

int OpenClipboardAttempts()
{
    return desktop.openAttempts;
}

void FailNext(FailingCall call)
{
    desktop.failNext[call] = true;
}

std::vector<std::string> CallLog()
{
    return desktop.calls;
}

DWORD SleptMilliseconds()
{
    return desktop.slept;
}

void SetAnsiCodePage(UINT maxCharSize, const std::vector<BYTE>& leadByteRanges)
{
    desktop.codePage = CPINFO{maxCharSize, {'?', 0}, {0}};
    for (std::size_t i = 0; i < leadByteRanges.size() && i < MAX_LEADBYTES; ++i)
        desktop.codePage.LeadByte[i] = leadByteRanges[i];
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
    if (Fails(FailingCall::GetClipboardData, "GetClipboardData") || !desktop.open)
        return nullptr;
    auto found = desktop.clipboard.find(format);
    if (found != desktop.clipboard.end())
        return found->second;
    if (!IsTextFormat(format) || PlacedTextFormat() == 0)
        return nullptr;
    if (desktop.derived.count(format) == 0)
        desktop.derived[format] = DeriveTextFormat(format);
    return desktop.derived[format];
}

BOOL EmptyClipboard()
{
    desktop.calls.push_back("EmptyClipboard");
    if (!desktop.open)
        return FALSE;
    FreeClipboardBlocks();
    desktop.emptiedSinceOpen = true;
    desktop.owner = desktop.openedBy;
    ++desktop.sequence;
    return TRUE;
}

// As on Windows, only a window that emptied the clipboard owns it and may place data (a clipboard opened
// without a window gets no owner), and only a moveable block is taken.
HANDLE SetClipboardData(UINT format, HANDLE handle)
{
    const Block* block = FindBlock(handle);
    if (Fails(FailingCall::SetClipboardData, "SetClipboardData") || !desktop.open || !desktop.emptiedSinceOpen ||
        desktop.owner == nullptr || block == nullptr || !block->moveable)
        return nullptr;
    desktop.clipboard[format] = handle;
    ++desktop.sequence;
    return handle;
}

BOOL CloseClipboard()
{
    desktop.calls.push_back("CloseClipboard");
    const bool wasOpen = desktop.open;
    desktop.open = false;
    return wasOpen;
}

// Global memory

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (Fails(FailingCall::GlobalAlloc, "GlobalAlloc"))
        return nullptr;
    return NewBlock(bytes, (flags & GMEM_ZEROINIT) != 0, (flags & GMEM_MOVEABLE) != 0);
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    const Block* block = FindBlock(handle);
    return Fails(FailingCall::GlobalSize, "GlobalSize") || block == nullptr ? 0 : block->size;
}

// A block of size zero is a discarded one, which Windows refuses to lock.
LPVOID GlobalLock(HGLOBAL handle)
{
    Block* block = FindBlock(handle);
    if (Fails(FailingCall::GlobalLock, "GlobalLock") || block == nullptr || block->size == 0)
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

void* AllocateBuffer(SIZE_T size)
{
    if (Fails(FailingCall::AllocateBuffer, "AllocateBuffer"))
        return nullptr;
    void* buffer = std::malloc(size);
    desktop.heap.push_back(buffer);
    return buffer;
}

void FreeBuffer(void* buffer)
{
    desktop.calls.push_back("FreeBuffer");
    for (void*& owned : desktop.heap) {
        if (owned == buffer) {
            std::free(buffer);
            owned = nullptr;
        }
    }
}

// Time and code pages

void Sleep(DWORD milliseconds)
{
    desktop.calls.push_back("Sleep");
    desktop.slept += milliseconds;
}

BOOL GetCPInfo(UINT codePage, LPCPINFO info)
{
    if (codePage != CP_ACP)
        return FALSE;
    *info = desktop.codePage;
    return TRUE;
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

void PostQuitMessage(int exitCode)
{
    MSG quit = {};
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(exitCode);
    desktop.queue.push_back(quit);
}

// Returns -1, the platform's error result, instead of waiting for a message that would never come.
BOOL GetMessageA(LPMSG message, HWND, UINT, UINT)
{
    if (desktop.queue.empty()) {
        desktop.loopWouldBlock = true;
        return -1;
    }
    *message = desktop.queue.front();
    desktop.queue.pop_front();
    return message->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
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
