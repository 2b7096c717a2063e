// Prints the clipboard's sequence number, its formats in the order listed and each format's block (or only those of
// the formats named): its size and its exact bytes, as hex, or into a file of a folder given ("@folder"), for blocks
// of many MiB.
#include "helper_io.h"

#include <algorithm>

namespace {

// These hold a GDI or other handle rather than memory: their blocks have no bytes to print.
bool HoldsHandle(UINT format)
{
    switch (format) {
    case CF_BITMAP:
    case CF_METAFILEPICT:
    case CF_PALETTE:
    case CF_ENHMETAFILE:
    case CF_OWNERDISPLAY:
    case CF_DSPBITMAP:
    case CF_DSPMETAFILEPICT:
    case CF_DSPENHMETAFILE:
        return true;
    }
    return (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) ||
        (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST);
}

void PrintFormat(UINT format)
{
    char name[256];
    // Registered formats get numbers that differ from run to run; their names do not.
    if (format >= 0xC000 && GetClipboardFormatNameA(format, name, sizeof name) > 0)
        std::printf("'%s'", name);
    else
        std::printf("%u", format);
}

// A format named on the command line: its number, or the name of a registered one.
UINT FormatNamed(const char* argument)
{
    if (std::strspn(argument, "0123456789") == std::strlen(argument))
        return static_cast<UINT>(std::strtoul(argument, nullptr, 10));
    return RegisterClipboardFormatA(argument);
}

bool SaveBytes(const std::string& path, const unsigned char* bytes, size_t count)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, count, file) == count;
    return std::fclose(file) == 0 && written;
}

// One line: "block FORMAT: SIZE HEX", "block FORMAT: SIZE" with the bytes in FOLDER\NUMBER.bin (NUMBER: the
// format's place in the list, from 0), "block FORMAT: handle" or "block FORMAT: none".
bool PrintBlock(UINT format, const char* folder, int number)
{
    std::printf("block ");
    PrintFormat(format);
    if (HoldsHandle(format)) {
        std::printf(": handle\n");
        return true;
    }
    HANDLE block = GetClipboardData(format);
    if (!block) {
        std::printf(": none\n");
        return true;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    const size_t size = GlobalSize(block);
    std::printf(": %llu", static_cast<unsigned long long>(size));
    bool done = true;
    if (folder) {
        done = SaveBytes(std::string(folder) + "\\" + std::to_string(number) + ".bin", bytes, size);
    } else {
        std::printf(" ");
        PrintHex(bytes, size);
    }
    GlobalUnlock(block);
    std::printf("\n");
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = argc > 1 && argv[1][0] == '@' ? argv[1] + 1 : nullptr;
    const int firstNamed = folder ? 2 : 1;
    UINT named[64];
    const int namedCount = argc - firstNamed;
    if (namedCount > 64) {
        std::printf("usage: read_clipboard_blocks [@FOLDER] [FORMAT...]\n");
        return 2;
    }
    for (int i = 0; i < namedCount; ++i)
        named[i] = FormatNamed(argv[firstNamed + i]);
    HWND window = CreateHelperWindow("read_clipboard_blocks");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    std::printf("sequence: %lu\nformats:", static_cast<unsigned long>(GetClipboardSequenceNumber()));
    UINT formats[1024];
    int count = 0;
    for (UINT format = EnumClipboardFormats(0); format && count < 1024; format = EnumClipboardFormats(format)) {
        formats[count++] = format;
        std::printf(" ");
        PrintFormat(format);
    }
    std::printf("\n");
    // Asked for after the list: asking for a format makes wine render it, and the list is of what was there before.
    for (int i = 0; i < count; ++i) {
        const bool wanted = namedCount == 0 || std::find(named, named + namedCount, formats[i]) != named + namedCount;
        if (wanted && !PrintBlock(formats[i], folder, i)) {
            CloseClipboard();
            return Fail("writing a block's file");
        }
    }
    CloseClipboard();
    return 0;
}
