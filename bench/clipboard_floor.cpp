// The floor of a whole run: the least any program must do to replace the clipboard's text with a text of the same
// length. It reads CF_TEXT, finds its length, copies it into a new moveable block and places that block. The
// measurement beside it shows what qUENTAro.exe spends beyond this.
// Exit code: 0 when the copy was placed, otherwise the number of the step that failed.
#include <windows.h>

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace {

enum Failure { placed, noWindow, notOpened, noText, noCopy, notSet };

// The length is found as fast as the processor allows, 16 bytes at a time, so that the floor is not slowed by the
// C runtime's byte loops; every machine it is measured on has SSE2. It never reads past `size`.
__attribute__((target("sse2"))) SIZE_T TextLengthWithin(const char* bytes, SIZE_T size)
{
    SIZE_T at = 0;
    while (at < size && reinterpret_cast<std::uintptr_t>(bytes + at) % 16 != 0) {
        if (bytes[at] == 0)
            return at;
        ++at;
    }
    const __m128i zero = _mm_setzero_si128();
    for (; size - at >= 16; at += 16) {
        const __m128i chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero)));
        if (zeros != 0)
            return at + static_cast<SIZE_T>(__builtin_ctz(zeros));
    }
    while (at < size && bytes[at] != 0)
        ++at;
    return at;
}

// A moveable block holding a copy of the clipboard's text and its terminator, or nullptr.
HGLOBAL CopyOfText(HGLOBAL received)
{
    const SIZE_T size = GlobalSize(received);
    const char* bytes = size ? static_cast<const char*>(GlobalLock(received)) : nullptr;
    if (bytes == nullptr)
        return nullptr;
    const SIZE_T length = TextLengthWithin(bytes, size);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    char* target = copy ? static_cast<char*>(GlobalLock(copy)) : nullptr;
    if (target != nullptr) {
        std::memcpy(target, bytes, length);
        target[length] = 0;
        GlobalUnlock(copy);
    }
    GlobalUnlock(received);
    return target ? copy : nullptr;
}

Failure ReplaceText(HWND owner)
{
    if (!OpenClipboard(owner))
        return notOpened;
    HGLOBAL received = GetClipboardData(CF_TEXT);
    HGLOBAL copy = received ? CopyOfText(received) : nullptr;
    Failure result = received == nullptr ? noText : copy == nullptr ? noCopy : placed;
    if (result == placed) {
        EmptyClipboard();
        if (SetClipboardData(CF_TEXT, copy) == nullptr) {
            GlobalFree(copy);
            result = notSet;
        }
    }
    CloseClipboard();
    return result;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The clipboard needs an owner window: emptied without one, it refuses the new data.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "clipboard_floor";
    RegisterClassA(&windowClass);
    HWND window =
        CreateWindowA(windowClass.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return noWindow;
    const Failure result = ReplaceText(window);
    DestroyWindow(window);
    return result;
}
