// Writes generated clipboards that Wine can be given, one JSON object a line, each with what the stand-in shows
// after the run: the boxes, and every format a reader sees with its block. The end-to-end suite places the same
// clipboards under Wine and compares. With --check FILE it says whether FILE is what it would write now.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/generated_clipboard.h"
#include "tests/run_promises.h"

namespace {

// The seeds the suite runs: enough to place every kind of form in every order many times, in a few minutes of Wine.
constexpr std::uint64_t firstSeed = 1;
constexpr std::uint64_t seedCount = 300;

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// A format as the suite names it: its number, or a registered format's name.
std::string Label(UINT format, const std::map<UINT, std::string>& names)
{
    const auto found = names.find(format);
    return "\"" + (found == names.end() ? std::to_string(format) : found->second) + "\"";
}

std::string BoxName(const std::string& text)
{
    if (text.rfind("Clipboard contains mostly lowercase", 0) == 0)
        return "\"question\"";
    return text.rfind("Error:  Could not set", 0) == 0 ? "\"not_set\"" : "\"no_text\"";
}

std::string Describe(std::uint64_t seed)
{
    Choices choices = ChoicesFromSeed(seed);
    const GeneratedClipboard clipboard = GenerateClipboard(choices, true);
    std::map<UINT, std::string> names;
    for (const char* name : {"HTML Format", "Rich Text Format"})
        names[FormatNumber(0, name)] = name;
    for (const PlacedForm& form : clipboard.forms)
        if (!form.name.empty())
            names[FormatNumber(0, form.name)] = form.name;
    std::ostringstream line;
    line << "{\"seed\": " << seed << ", \"code_page\": " << (clipboard.systemLocale == 0x411 ? 932 : 1252)
         << ", \"answer\": \"" << (clipboard.answers[0] == IDYES ? "yes" : "no") << "\", \"placed\": [";
    for (std::size_t i = 0; i < clipboard.forms.size(); ++i) {
        const PlacedForm& form = clipboard.forms[i];
        line << (i ? ", " : "") << "[" << Label(FormatNumber(form.format, form.name), names) << ", \""
             << Hex(form.bytes) << "\"]";
    }
    RunAndCheckPromises(clipboard);
    line << "], \"boxes\": [";
    const std::vector<ShownBox> boxes = ShownBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        line << (i ? ", " : "") << BoxName(boxes[i].text);
    line << "], \"after\": [";
    const std::vector<UINT> formats = OfferedFormats();
    for (std::size_t i = 0; i < formats.size(); ++i)
        line << (i ? ", " : "") << "[" << Label(formats[i], names) << ", \"" << Hex(OfferedBlock(formats[i])) << "\"]";
    line << "]}\n";
    ResetDesktop();
    return line.str();
}

std::string DescribeAll()
{
    std::string all;
    for (std::uint64_t seed = firstSeed; seed < firstSeed + seedCount; ++seed)
        all += Describe(seed);
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    SimulateWine(true);
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::ifstream file(argv[2], std::ios::binary);
        std::stringstream held;
        held << file.rdbuf();
        if (held.str() == DescribeAll())
            return 0;
        std::printf("%s is not what the generator makes now: write it again with describe_generated > %s\n", argv[2],
                    argv[2]);
        return 1;
    }
    if (argc != 1) {
        std::printf("usage: describe_generated [--check FILE]\n");
        return 2;
    }
    std::fputs(DescribeAll().c_str(), stdout);
    return 0;
}
