// Places exact CF_TEXT bytes on the clipboard, with or without a terminating zero, alone or beside a format of ours;
// or, as a Unicode program copies, a text given in UTF-8 (or as UTF-16 bytes, for texts too large to convert on the
// way) as CF_UNICODETEXT, with or without a CF_LOCALE beside it.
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

// The UTF-8 text as UTF-16 units, little-endian bytes, without a terminator.
bool Utf16FromUtf8(const std::string& utf8, std::string& units)
{
    units.clear();
    if (utf8.empty())
        return true;
    const int count =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (count == 0)
        return false;
    units.resize(static_cast<size_t>(count) * 2);
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), reinterpret_cast<WCHAR*>(&units[0]),
                        count);
    return true;
}

struct Options {
    bool withZero = true;
    bool besideMarker = false;
    bool unicode = false;
    bool utf8 = false;
    LCID locale = 0;
};

bool ParseOption(const char* option, Options& options)
{
    if (std::strcmp(option, "no-zero") == 0)
        options.withZero = false;
    else if (std::strcmp(option, "beside-marker") == 0)
        options.besideMarker = true;
    else if (std::strcmp(option, "unicode") == 0)
        options.unicode = options.utf8 = true;
    else if (std::strcmp(option, "utf16") == 0)
        options.unicode = true;
    else if (std::strncmp(option, "locale=", 7) == 0)
        options.locale = static_cast<LCID>(std::strtoul(option + 7, nullptr, 16));
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: put_clipboard_text HEX|@FILE [no-zero] [beside-marker] [unicode|utf16] [locale=HEX]\n"
                    "  unicode: the bytes are UTF-8, placed as CF_UNICODETEXT\n"
                    "  utf16: the bytes are UTF-16LE, placed as CF_UNICODETEXT as they are\n");
        return 2;
    }
    std::string text;
    if (!ReadBytesArgument(argv[1], text))
        return Fail("bad text argument");
    Options options;
    for (int i = 2; i < argc; ++i)
        if (!ParseOption(argv[i], options))
            return Fail("unknown option");
    if (options.utf8 && !Utf16FromUtf8(std::string(text), text))
        return Fail("the text is not UTF-8");
    if (options.withZero)
        text.append(options.unicode ? 2 : 1, '\0');

    HWND window = CreateHelperWindow("put_clipboard_text");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    EmptyClipboard();
    HGLOBAL block = GlobalCopy(text.data(), text.size());
    if (!block || !SetClipboardData(options.unicode ? CF_UNICODETEXT : CF_TEXT, block))
        return Fail("SetClipboardData text");
    if (options.locale) {
        HGLOBAL locale = GlobalCopy(&options.locale, sizeof options.locale);
        if (!locale || !SetClipboardData(CF_LOCALE, locale))
            return Fail("SetClipboardData CF_LOCALE");
    }
    if (options.besideMarker) {
        UINT format = RegisterClipboardFormatA(markerFormat);
        HGLOBAL marker = GlobalCopy(markerBytes, sizeof markerBytes);
        if (!marker || !SetClipboardData(format, marker))
            return Fail("SetClipboardData marker");
    }
    CloseClipboard();
    std::printf("placed %u bytes\n", static_cast<unsigned>(text.size()));
    return 0;
}
