// libFuzzer target for the HTML and RTF readers: any bytes, read as each. The first input byte picks a frame for
// the rest, so that runs reach past the checks at the block's start: an "HTML Format" header whose offsets are
// right (the next two bytes place the fragment, a bit of the first picks the header's shape), and the opening of an
// RTF document with or without a double-byte code page. Whatever a reader answers, only ASCII letters may change, each
// to its other case; when it accepts, reading its own result gives the block back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/html_case.h"
#include "core/rtf_case.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsLetter(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

void CheckReader(bool (*invert)(char*, std::int32_t), const std::string& block)
{
    // An exact-size copy, so the sanitizer sees any read or write past the block.
    std::vector<char> bytes(block.begin(), block.end());
    const auto length = static_cast<std::int32_t>(bytes.size());
    const bool accepted = invert(bytes.data(), length);
    Check(bytes.size() == block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        const auto before = static_cast<unsigned char>(block[i]), after = static_cast<unsigned char>(bytes[i]);
        Check(after == before || (IsLetter(before) && after == (before ^ 0x20)));
    }
    if (accepted) {
        Check(invert(bytes.data(), length));
        Check(std::string(bytes.begin(), bytes.end()) == block);
    }
}

// The header as browsers write it, or as other writers shape it: blanks around the values, a '+' sign, no
// selection as -1 and a key of their own; each takes `start` bytes with its numbers.
std::string HtmlFormat(const std::string& html, std::size_t fragmentStart, std::size_t fragmentEnd, bool shaped)
{
    const char* layout = shaped ? "Version: 1.0\nX:\nStartHTML: %07zu\nEndHTML:+%07zu \nStartFragment:%07zu\n"
                                  "EndFragment:\t%07zu\nStartSelection:-1\nEndSelection:-1\n"
                                : "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                                  "EndFragment:%010zu\r\n";
    char header[160];
    const std::size_t start = shaped ? 130 : 105;
    std::snprintf(header, sizeof header, layout, start, start + html.size(), start + fragmentStart,
                  start + fragmentEnd);
    return header + html;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const unsigned mode = data[0];
    if (mode & 1) {
        const std::size_t a = data[1] % (rest.size() + 1), b = data[2] % (rest.size() + 1);
        CheckReader(InvertHtmlFormatCase, HtmlFormat(rest, a < b ? a : b, a < b ? b : a, mode & 8));
    } else {
        CheckReader(InvertHtmlFormatCase, rest);
    }
    const char* const openings[] = {"", "{\\rtf1 ", "{\\rtf1\\ansi\\ansicpg932 ", "{\\rtf1\\ansicpg936\\uc2 "};
    CheckReader(InvertRtfCase, openings[(mode >> 1) & 3] + rest);
    return 0;
}
