// The floor of a whole run: the least any program must do to replace the clipboard's text with a text of the same
// length. It reads CF_TEXT (or, given `unicode`, CF_UNICODETEXT), finds its length, copies it into a new moveable
// block and places that block in the same form. The measurement beside it shows what qUENTAro.exe spends beyond this.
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

// The same for UTF-16 text, 8 units at a time; a block of odd size has a last byte that is no unit.
__attribute__((target("sse2"))) SIZE_T WideTextLengthWithin(const WCHAR* units, SIZE_T size)
{
    const SIZE_T count = size / 2;
    SIZE_T at = 0;
    while (at < count && reinterpret_cast<std::uintptr_t>(units + at) % 16 != 0) {
        if (units[at] == 0)
            return at;
        ++at;
    }
    // An odd address never becomes aligned: the loop above then ran to the end. Windows' blocks are 8-byte aligned.
    const __m128i zero = _mm_setzero_si128();
    for (; count - at >= 8; at += 8) {
        const __m128i chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(units + at));
        const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, zero)));
        if (zeros != 0)
            return at + static_cast<SIZE_T>(__builtin_ctz(zeros)) / 2;
    }
    while (at < count && units[at] != 0)
        ++at;
    return at;
}

// A moveable block holding a copy of the clipboard's text and its terminator, or nullptr; `unitSize` is 1 for
// CF_TEXT and 2 for CF_UNICODETEXT.
HGLOBAL CopyOfText(HGLOBAL received, SIZE_T unitSize)
{
    const SIZE_T size = GlobalSize(received);
    const void* units = size ? GlobalLock(received) : nullptr;
    if (units == nullptr)
        return nullptr;
    const SIZE_T length = unitSize == 1 ? TextLengthWithin(static_cast<const char*>(units), size)
                                        : WideTextLengthWithin(static_cast<const WCHAR*>(units), size);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, (length + 1) * unitSize);
    char* target = copy ? static_cast<char*>(GlobalLock(copy)) : nullptr;
    if (target != nullptr) {
        std::memcpy(target, units, length * unitSize);
        std::memset(target + length * unitSize, 0, unitSize);
        GlobalUnlock(copy);
    }
    GlobalUnlock(received);
    return target ? copy : nullptr;
}

Failure ReplaceText(HWND owner, UINT format)
{
    if (!OpenClipboard(owner))
        return notOpened;
    HGLOBAL received = GetClipboardData(format);
    HGLOBAL copy = received ? CopyOfText(received, format == CF_UNICODETEXT ? 2 : 1) : nullptr;
    Failure result = received == nullptr ? noText : copy == nullptr ? noCopy : placed;
    if (result == placed) {
        EmptyClipboard();
        if (SetClipboardData(format, copy) == nullptr) {
            GlobalFree(copy);
            result = notSet;
        }
    }
    CloseClipboard();
    return result;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int)
{
    // A Unicode text is replaced as UTF-16 alone, the least a program must do when the copying program placed it so.
    const UINT format = std::strcmp(arguments, "unicode") == 0 ? CF_UNICODETEXT : CF_TEXT;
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
    const Failure result = ReplaceText(window, format);
    DestroyWindow(window);
    return result;
}
