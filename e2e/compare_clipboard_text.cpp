// Compares the clipboard's CF_TEXT with the bytes of a file plus a zero, for texts too large to print as hex; given
// `unicode`, its CF_UNICODETEXT with a file of UTF-16LE bytes plus a zero unit.
#include "helper_io.h"

int main(int argc, char** argv)
{
    const bool unicode = argc == 3 && std::strcmp(argv[2], "unicode") == 0;
    if (argc != 2 && !unicode) {
        std::printf("usage: compare_clipboard_text @FILE [unicode]\n");
        return 2;
    }
    std::string expected;
    if (!ReadBytesArgument(argv[1], expected))
        return Fail("bad file argument");
    expected.append(unicode ? 2 : 1, '\0');
    HWND window = CreateHelperWindow("compare_clipboard_text");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    HANDLE block = GetClipboardData(unicode ? CF_UNICODETEXT : CF_TEXT);
    if (!block) {
        CloseClipboard();
        std::printf("no text\n");
        return 0;
    }
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    const size_t size = GlobalSize(block);
    size_t same = 0;
    while (same < size && same < expected.size() && bytes[same] == expected[same])
        ++same;
    if (same == size && same == expected.size())
        std::printf("same %llu bytes\n", static_cast<unsigned long long>(size));
    else
        std::printf("differs from byte %llu; %llu bytes on the clipboard, %llu expected\n",
                    static_cast<unsigned long long>(same), static_cast<unsigned long long>(size),
                    static_cast<unsigned long long>(expected.size()));
    GlobalUnlock(block);
    CloseClipboard();
    return 0;
}
