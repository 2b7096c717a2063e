// Prints the clipboard's sequence number, its formats in the order listed and each format's block: its size and its
// exact bytes, as hex, or into a file of a folder given ("@folder"), for blocks of many MiB.
#include "helper_io.h"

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

bool SaveBytes(const std::string& path, const unsigned char* bytes, size_t count)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, count, file) == count;
    return std::fclose(file) == 0 && written;
}

// One line: "block FORMAT: SIZE HEX", "block FORMAT: SIZE" with the bytes in FOLDER\NUMBER.bin, "block FORMAT:
// handle" or "block FORMAT: none".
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
    if (argc > 2 || (argc == 2 && argv[1][0] != '@')) {
        std::printf("usage: read_clipboard_blocks [@FOLDER]\n");
        return 2;
    }
    const char* folder = argc == 2 ? argv[1] + 1 : nullptr;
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
    for (int i = 0; i < count; ++i)
        if (!PrintBlock(formats[i], folder, i)) {
            CloseClipboard();
            return Fail("writing a block's file");
        }
    CloseClipboard();
    return 0;
}
