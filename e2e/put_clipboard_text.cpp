// Places exact CF_TEXT bytes on the clipboard, with or without a terminating zero, alone or beside a format of ours.
#include "helper_io.h"

namespace {

const char markerFormat[] = "qUENTAro e2e marker";
const char markerBytes[] = "marker";

HGLOBAL GlobalCopy(const void* bytes, size_t count)
{
    // A zero-sized block cannot be allocated movable, and the empty text without a zero is still one byte of nothing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count ? count : 1);
    if (!block)
        return nullptr;
    void* target = GlobalLock(block);
    if (count)
        std::memcpy(target, bytes, count);
    GlobalUnlock(block);
    return block;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: put_clipboard_text HEX|@FILE [no-zero] [beside-marker]\n");
        return 2;
    }
    std::string text;
    if (!ReadBytesArgument(argv[1], text))
        return Fail("bad text argument");
    bool withZero = true;
    bool besideMarker = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "no-zero") == 0)
            withZero = false;
        else if (std::strcmp(argv[i], "beside-marker") == 0)
            besideMarker = true;
        else
            return Fail("unknown option");
    }
    if (withZero)
        text.push_back('\0');

    HWND window = CreateHelperWindow("put_clipboard_text");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    EmptyClipboard();
    HGLOBAL block = GlobalCopy(text.data(), text.size());
    if (!block || !SetClipboardData(CF_TEXT, block))
        return Fail("SetClipboardData CF_TEXT");
    if (besideMarker) {
        UINT format = RegisterClipboardFormatA(markerFormat);
        HGLOBAL marker = GlobalCopy(markerBytes, sizeof markerBytes);
        if (!marker || !SetClipboardData(format, marker))
            return Fail("SetClipboardData marker");
    }
    CloseClipboard();
    std::printf("placed %u bytes\n", static_cast<unsigned>(text.size()));
    return 0;
}
