// Reading the clipboard's text into a private buffer, and replacing the clipboard's content with one text.
#include "clipboard/clipboard_text.h"

#include <cstring>

namespace {

// Clipboard managers and remote-desktop agents hold the clipboard for a few milliseconds at a time. Ten
// retries 20 ms apart ride that out and give up after 200 ms, before a failed run feels slow.
constexpr int openRetries = 10;
constexpr DWORD retryPauseMs = 20;

// The text the caller works on is measured in a signed 32-bit length; a longer one could not be written back
// whole.
constexpr SIZE_T longestText = 0x7FFFFFFF;

// The window that read the clipboard last and the clipboard's sequence number just after that read; 0 where
// the system keeps no number.
HWND readBy = nullptr;
DWORD sequenceAtRead = 0;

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

// Called with the clipboard open, so nobody can change it between this look and the write.
bool ChangedSinceRead(HWND owner)
{
    return owner == readBy && sequenceAtRead != 0 && ClipboardSequenceNumber() != sequenceAtRead;
}

// Copies the block's text up to its first zero, or all of it when it has none, and always ends the copy
// with a zero. A block whose size reads as 0 is a failure (GlobalSize's only way of saying so), never an
// empty text: the clipboard must not be replaced by nothing.
char* CopyBlockText(HGLOBAL block)
{
    const SIZE_T size = GlobalSize(block);
    const char* bytes = size ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (bytes == nullptr)
        return nullptr;
    const void* zero = std::memchr(bytes, 0, size);
    // Unsigned arithmetic: a large-address-aware process may have blocks above 2 GiB.
    const SIZE_T length = zero
        ? static_cast<SIZE_T>(reinterpret_cast<std::uintptr_t>(zero) - reinterpret_cast<std::uintptr_t>(bytes))
        : size;
    char* text = length <= longestText ? static_cast<char*>(AllocateBuffer(length + 1)) : nullptr;
    if (text != nullptr) {
        std::memcpy(text, bytes, length);
        text[length] = 0;
    }
    GlobalUnlock(block);
    return text;
}

// A moveable, zero-filled block holding the text and, from the zero fill, its terminator.
HGLOBAL MakeTextBlock(const char* text, std::int32_t length)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(length) + 1);
    if (block == nullptr)
        return nullptr;
    void* bytes = GlobalLock(block);
    if (bytes == nullptr)
        return nullptr;
    std::memcpy(bytes, text, static_cast<std::size_t>(length));
    GlobalUnlock(block);
    return block;
}

} // namespace

char* ReadClipboardText(HWND owner)
{
    readBy = nullptr;
    sequenceAtRead = 0;
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboardPatiently(owner))
        return nullptr;
    HGLOBAL block = GetClipboardData(CF_TEXT);
    char* text = block ? CopyBlockText(block) : nullptr;
    // Taken after the fetch: handing over text that another program renders on demand may itself count as
    // a change.
    if (text != nullptr) {
        readBy = owner;
        sequenceAtRead = ClipboardSequenceNumber();
    }
    CloseClipboard();
    return text;
}

int WriteClipboardText(const char* text, std::int32_t length, HWND owner)
{
    HGLOBAL block = MakeTextBlock(text, length);
    if (block == nullptr || !OpenClipboardPatiently(owner))
        return 0;
    // What the user copied after the read is newer than our text and stays.
    if (ChangedSinceRead(owner)) {
        CloseClipboard();
        return 0;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    return placed ? 1 : 0;
}
