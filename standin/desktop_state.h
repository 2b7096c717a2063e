// The simulated desktop's state, shared by the stand-in's parts: the clipboard, global memory, windows and boxes.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "standin/desktop_control.h"

namespace simulated {

struct BlockMemoryRelease {
    void operator()(unsigned char* bytes) const;
};

struct Block {
    // Exactly `size` bytes, so a sanitizer sees any overrun; a large block repeats one MiB.
    std::unique_ptr<unsigned char[], BlockMemoryRelease> bytes;
    SIZE_T size;
    int locks;
    bool moveable; // Windows takes only moveable blocks onto the clipboard
    bool byProgram; // allocated by the program with GlobalAlloc, so the program must place or free it
};

// A format on the clipboard. A delayed one has no block until a program asks for it; then its owner renders it
// (or fails to, and the request gets nothing).
struct ClipboardEntry {
    UINT format;
    HGLOBAL handle;
    bool delayed;
    bool renders;
    std::string rendering;
};

struct Window {
    WindowRecord record;
    WNDPROC procedure;
};

struct Desktop {
    std::map<std::uintptr_t, Block> blocks;
    // The placed formats, in the order they were placed.
    std::vector<ClipboardEntry> clipboard;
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
    // OpenClipboard attempts, counted from 1, from which on another program holds the clipboard, and how many.
    int holdFrom = 1;
    int holdAttempts = 0;
    int openAttempts = 0;
    // The calls that fail next: the format each concerns (anyFormat for any call), and how many such calls still
    // succeed first.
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

extern Desktop desktop;
// Whether it behaves as Wine's (SimulateWine).
extern bool asWine;

// A fresh handle; handles are never reused, not even across desktops, so a handle kept from an earlier test names
// nothing.
std::uintptr_t NewHandle();
// Logs the call and tells whether it must fail. `format`: the clipboard format the call concerns, ownBlock for a
// block of the program's own, 0 for neither.
bool Fails(FailingCall call, const char* name, UINT format = 0);
// Case-insensitive, as Windows compares module and format names.
bool SameName(const char* a, const char* b);

// Global memory (global_memory.cpp).
Block* FindBlock(HGLOBAL handle);
HGLOBAL NewBlock(SIZE_T size, bool zeroed, bool moveable, bool byProgram = false);
// A moveable block of exactly these bytes, not the program's.
HGLOBAL BlockOf(const std::string& bytes);
void EraseBlock(HGLOBAL handle);

// The clipboard (clipboard.cpp).
bool OnClipboard(HGLOBAL handle);
// The format a block stands under on the clipboard, placed or derived; ownBlock for one the program allocated and
// has not placed, 0 for any other.
UINT FormatOfBlock(HGLOBAL handle);
void FreeClipboardBlocks();
// Another program places a block beside what is there.
void PlaceAsAnotherProgram(UINT format, HGLOBAL handle);
// Not declared for the program, which must look it up: Windows NT 4.0 lacks it.
DWORD WINAPI GetClipboardSequenceNumber();

// Windows (windows.cpp).
// Windows refuses a handle that names no window; null is allowed and means "no window".
bool IsNullOrWindow(HWND handle);

// The system (desktop.cpp).
Availability AvailabilityOf(SystemFunction function);

} // namespace simulated
