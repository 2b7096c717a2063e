// Runs one of the HTML and RTF readers on a whole file, as the clipboard code runs it on a block, so that tests can
// judge the readers on documents from elsewhere with readers that share no code with this program.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/html_case.h"
#include "core/rtf_case.h"

namespace {

constexpr int accepted = 0, refused = 1, usageOrInputOutput = 2;

bool ReadWhole(const char* path, std::vector<char>& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    return whole;
}

bool WriteWhole(const char* path, const std::vector<char>& bytes)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    const bool html = argc == 4 && std::strcmp(argv[1], "html") == 0;
    const bool rtf = argc == 4 && std::strcmp(argv[1], "rtf") == 0;
    std::vector<char> bytes;
    if (!(html || rtf) || !ReadWhole(argv[2], bytes) || bytes.size() > 0x7FFFFFFF) {
        std::fprintf(stderr, "usage: invert_rich_file html|rtf IN OUT (IN readable, below 2 GiB)\n");
        return usageOrInputOutput;
    }
    const auto length = static_cast<std::int32_t>(bytes.size());
    if (!(html ? InvertHtmlFormatCase(bytes.data(), length) : InvertRtfCase(bytes.data(), length)))
        return refused;
    return WriteWhole(argv[3], bytes) ? accepted : usageOrInputOutput;
}
