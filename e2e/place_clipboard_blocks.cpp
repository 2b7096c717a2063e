// Empties the clipboard and places the blocks given, in that order: each a format (a number, or the name of a
// registered one) and its exact bytes, as hex or from a file, with a number of zero bytes after them.
#include "helper_io.h"

namespace {

HGLOBAL GlobalCopy(const std::string& bytes)
{
    // A zero-sized block cannot be allocated movable, so an empty block is one byte of nothing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (!block)
        return nullptr;
    void* target = GlobalLock(block);
    if (!bytes.empty())
        std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

struct Block {
    UINT format;
    std::string bytes;
};

// "FORMAT=DATA" or "FORMAT=DATA+ZEROS": the format is all digits, or a name to register; the data is hex or
// "@path". The split is at the last "=" and the last "+", which neither hex nor the suite's paths hold.
bool ParseBlock(const char* argument, Block& block)
{
    const std::string text = argument;
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    const std::string format = text.substr(0, equals);
    std::string data = text.substr(equals + 1);
    size_t zeros = 0;
    const size_t plus = data.rfind('+');
    if (plus != std::string::npos) {
        zeros = std::strtoul(data.c_str() + plus + 1, nullptr, 10);
        data.resize(plus);
    }
    if (format.find_first_not_of("0123456789") == std::string::npos)
        block.format = static_cast<UINT>(std::strtoul(format.c_str(), nullptr, 10));
    else
        block.format = RegisterClipboardFormatA(format.c_str());
    if (block.format == 0 || !ReadBytesArgument(data.c_str(), block.bytes))
        return false;
    block.bytes.append(zeros, '\0');
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: place_clipboard_blocks FORMAT=HEX|@FILE[+ZEROS]...\n"
                    "  FORMAT: a number (1 CF_TEXT, 13 CF_UNICODETEXT, ...) or a registered format's name\n");
        return 2;
    }
    HWND window = CreateHelperWindow("place_clipboard_blocks");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    EmptyClipboard();
    for (int i = 1; i < argc; ++i) {
        Block block;
        if (!ParseBlock(argv[i], block)) {
            CloseClipboard();
            return Fail("bad block argument");
        }
        HGLOBAL memory = GlobalCopy(block.bytes);
        if (!memory || !SetClipboardData(block.format, memory)) {
            CloseClipboard();
            return Fail("SetClipboardData");
        }
        std::printf("placed %u: %u bytes\n", block.format, static_cast<unsigned>(block.bytes.size()));
    }
    CloseClipboard();
    return 0;
}
