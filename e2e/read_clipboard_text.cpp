// Prints the clipboard's formats, its CF_TEXT block as exact bytes (the whole block, zeros included) and its locale
// (CF_LOCALE); with "unicode", its CF_UNICODETEXT block too.
#include "helper_io.h"

namespace {

void PrintBlock(const char* label, UINT format)
{
    std::printf("%s: ", label);
    HANDLE block = GetClipboardData(format);
    if (!block) {
        std::printf("none\n");
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    PrintHex(bytes, GlobalSize(block));
    GlobalUnlock(block);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const bool withUnicode = argc > 1 && std::strcmp(argv[1], "unicode") == 0;
    HWND window = CreateHelperWindow("read_clipboard_text");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    std::printf("formats:");
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        char name[256];
        // Registered formats get numbers that differ from run to run; their names do not.
        if (format >= 0xC000 && GetClipboardFormatNameA(format, name, sizeof name) > 0)
            std::printf(" '%s'", name);
        else
            std::printf(" %u", format);
    }
    std::printf("\n");
    // Asked for last: asking for a format makes wine render it, and the list above is of what was there before.
    PrintBlock("text", CF_TEXT);
    if (withUnicode)
        PrintBlock("unicode", CF_UNICODETEXT);
    HANDLE locale = GetClipboardData(CF_LOCALE);
    const LCID* id =
        locale && GlobalSize(locale) >= sizeof(LCID) ? static_cast<const LCID*>(GlobalLock(locale)) : nullptr;
    if (id) {
        std::printf("locale: %04lx\n", static_cast<unsigned long>(*id));
        GlobalUnlock(locale);
    } else {
        std::printf("locale: none\n");
    }
    CloseClipboard();
    return 0;
}
