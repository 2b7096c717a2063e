// Tests of the text rule: the lowercase count, the "mostly lowercase" judgement and the case swap, on every
// implementation the processor offers, with and without a double-byte code page.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/case_paths.h"
#include "core/case_rule.h"
#include "tests/case_names.h"

namespace {

std::vector<unsigned char> LeadByteTable(std::vector<unsigned char> ranges)
{
    ranges.resize(12);
    std::vector<unsigned char> table(256);
    MarkLeadByteRanges(ranges.data(), static_cast<int>(ranges.size()), table.data());
    return table;
}

// Code page 932 (Japanese): lead bytes 0x81-0x9F and 0xE0-0xFC, as GetCPInfo lists them.
const std::vector<unsigned char> shiftJis = LeadByteTable({0x81, 0x9F, 0xE0, 0xFC});
// Code pages 936, 949 and 950 have a single range.
const std::vector<unsigned char> oneRange = LeadByteTable({0x81, 0xFE});
// The most ranges the block test holds, single bytes and the top byte among them; one more range and the
// SSE2 path walks the text as the portable one does.
const std::vector<unsigned char> fourRanges = LeadByteTable({0x80, 0x80, 0x84, 0xD3, 0xD8, 0xDE, 0xE0, 0xFF});
const std::vector<unsigned char> fiveRanges =
    LeadByteTable({0x81, 0x84, 0x86, 0x9F, 0xA1, 0xA1, 0xB0, 0xC8, 0xE0, 0xFC});

struct LeadTable {
    const char* name;
    const unsigned char* leadBytes;
};

const LeadTable leadTables[] = {{"no code page", nullptr},
                                {"code page 932", shiftJis.data()},
                                {"one range", oneRange.data()},
                                {"four ranges", fourRanges.data()},
                                {"five ranges", fiveRanges.data()}};

struct Path {
    const char* name;
    std::int32_t (*count)(const unsigned char*, std::int32_t, const unsigned char*);
    void (*invert)(unsigned char*, std::int32_t, const unsigned char*);
};

// The entry points as the program calls them, once it has told the core that the system supports SSE2.
std::int32_t CountThroughApi(const unsigned char* text, std::int32_t length, const unsigned char* leadBytes)
{
    AllowSse2(true);
    return CountLowercase(reinterpret_cast<const char*>(text), length, leadBytes);
}

void InvertThroughApi(unsigned char* text, std::int32_t length, const unsigned char* leadBytes)
{
    AllowSse2(true);
    InvertCase(reinterpret_cast<char*>(text), length, leadBytes);
}

std::vector<Path> Paths()
{
    std::vector<Path> paths = {
        {"api", CountThroughApi, InvertThroughApi},
        {"portable, 64-bit words", CountLowercasePortable<std::uint64_t>, InvertCasePortable<std::uint64_t>},
        {"portable, 32-bit words", CountLowercasePortable<std::uint32_t>, InvertCasePortable<std::uint32_t>}};
    if (HasSse2Path()) {
        paths.push_back({"sse2, 64-byte blocks", CountLowercaseSse2<std::uint64_t>, InvertCaseSse2<std::uint64_t>});
        paths.push_back({"sse2, 32-byte blocks", CountLowercaseSse2<std::uint32_t>, InvertCaseSse2<std::uint32_t>});
    }
    return paths;
}

// The rule stated the slow way, one character at a time, as the oracle for the fast paths.
std::string ReferenceInvert(std::string text, const unsigned char* leadBytes, std::int32_t* lowercase)
{
    *lowercase = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = text[i];
        if (leadBytes && leadBytes[byte] && i + 1 < text.size()) {
            ++i;
        } else if (byte >= 'a' && byte <= 'z') {
            ++*lowercase;
            text[i] = static_cast<char>(byte - 0x20);
        } else if (byte >= 'A' && byte <= 'Z') {
            text[i] = static_cast<char>(byte + 0x20);
        }
    }
    return text;
}

struct Case {
    const char* name;
    std::string text; // the bytes before the zero
    bool shiftJis;
    std::int32_t lowercase;
    bool mostlyLowercase;
    std::string inverted;
};

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    while (times-- > 0)
        text += piece;
    return text;
}

std::string AllHighBytes()
{
    std::string bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

// clang-format off
const Case cases[] = {
    {"empty", "", false, 0, false, ""},
    {"lone small letter", "q", false, 1, true, "Q"},
    {"lone capital", "Q", false, 0, false, "q"},
    {"lone digit", "7", false, 0, false, "7"},
    {"four bytes, two small: exactly half", "abCD", false, 2, false, "ABcd"},
    {"four bytes, three small", "abcD", false, 3, true, "ABCd"},
    {"hELLO wORLD", "hELLO wORLD", false, 2, false, "Hello World"},
    {"Hello world", "Hello world", false, 9, true, "hELLO WORLD"},
    {"typical text", "tHE qUICK bROWN fOX", false, 4, false, "The Quick Brown Fox"},
    {"no letters", "0123 456,.;:!?-\r\n\t", false, 0, false, "0123 456,.;:!?-\r\n\t"},
    // Long enough to pass through the block paths, not only the byte-by-byte tail.
    {"neighbours of the letter ranges", Repeat("@[`{", 10), false, 0, false, Repeat("@[`{", 10)},
    {"letters and their neighbours", Repeat("@AZ[`az{", 5), false, 10, false, Repeat("@az[`AZ{", 5)},
    {"range ends", "AZaz", false, 2, false, "azAZ"},
    {"accented letters stay", "\xC9t\xE9", false, 1, false, "\xC9T\xE9"},
    {"every byte from 0x80 up", AllHighBytes(), false, 0, false, AllHighBytes()},
    {"mostly non-letters weigh against", "ab\xE9\xE9", false, 2, false, "AB\xE9\xE9"},
    // Code page 932: katakana a, i, u are 0x83 0x41, 0x83 0x43, 0x83 0x45.
    {"double-byte characters stay whole", "\x83\x41\x83\x43\x83\x45", true, 0, false, "\x83\x41\x83\x43\x83\x45"},
    {"same bytes without a code page", "\x83\x41\x83\x43\x83\x45", false, 0, false, "\x83\x61\x83\x63\x83\x65"},
    {"small-letter trail byte is not counted", "\x83\x61x", true, 1, false, "\x83\x61X"},
    {"letters beside double-byte characters", "a\x83\x41" "b", true, 2, false, "A\x83\x41" "B"},
    {"lead byte at the end stands alone", "ab\x83", true, 2, true, "AB\x83"},
    {"lead byte as trail byte", "\x83\x83" "a", true, 1, false, "\x83\x83" "A"},
    {"high bytes that are not lead bytes", "\xA0" "a\xA1" "b", true, 2, false, "\xA0" "A\xA1" "B"},
    // More blocks of small letters in a row than a byte-wide counter can count (255), for every block size.
    {"more small letters than a byte counts", Repeat("q", 4200), false, 4200, true, Repeat("Q", 4200)},
    {"as many in a double-byte text", Repeat("q", 4200) + "\x83\x41", true, 4200, true, Repeat("Q", 4200) + "\x83\x41"},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class TextRule : public ::testing::TestWithParam<Case> {};

TEST_P(TextRule, CountsJudgesAndInvertsOnEveryPath)
{
    const Case& c = GetParam();
    const unsigned char* leadBytes = c.shiftJis ? shiftJis.data() : nullptr;
    const auto length = static_cast<std::int32_t>(c.text.size());
    for (const Path& path : Paths()) {
        SCOPED_TRACE(path.name);
        // The zero and the guard byte after it must survive untouched.
        std::string buffer = c.text + '\0' + 'g';
        auto* bytes = reinterpret_cast<unsigned char*>(&buffer[0]);
        EXPECT_EQ(path.count(bytes, length, leadBytes), c.lowercase);
        path.invert(bytes, length, leadBytes);
        EXPECT_EQ(buffer, c.inverted + '\0' + 'g');
        path.invert(bytes, length, leadBytes);
        EXPECT_EQ(buffer.substr(0, c.text.size()), c.text) << "inverting twice restores";
    }
    EXPECT_EQ(IsMostlyLowercase(length, c.lowercase), c.mostlyLowercase);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextRule, ::testing::ValuesIn(cases), RowName());

TEST(TextLength, StopsAtTheFirstZero)
{
    EXPECT_EQ(TextLength(""), 0);
    EXPECT_EQ(TextLength("abc"), 3);
    EXPECT_EQ(TextLength("ab\0cd"), 2);
}

TEST(IsMostlyLowercase, MoreThanHalfRoundedDown)
{
    const struct {
        std::int32_t length, lowercase;
        bool mostly;
    } table[] = {{0, 0, false}, {1, 0, false}, {1, 1, true},  {4, 2, false}, {4, 3, true},
                 {7, 3, false}, {7, 4, true},  {8, 4, false}, {8, 5, true}};
    for (const auto& row : table)
        EXPECT_EQ(IsMostlyLowercase(row.length, row.lowercase), row.mostly) << row.length << " " << row.lowercase;
}

TEST(MarkLeadByteRanges, MarksEachRangeAndStopsAtTheZeroPair)
{
    const unsigned char ranges[12] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0, 0x20, 0x30};
    unsigned char table[256];
    MarkLeadByteRanges(ranges, sizeof ranges, table);
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(table[byte] != 0, (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) << byte;
}

// The first path whose count or inversion differs from the rule stated the slow way, and how; empty when all
// agree. The text starts `offset` bytes into its buffer, and the bytes after it must survive untouched.
std::string Disagreement(const std::string& text, const unsigned char* leadBytes, std::size_t offset = 0)
{
    std::int32_t lowercase;
    const std::string expected = ReferenceInvert(text, leadBytes, &lowercase);
    const std::string before(offset, '#'), after("\0guard", 6);
    const auto length = static_cast<std::int32_t>(text.size());
    for (const Path& path : Paths()) {
        std::string buffer = before + text + after;
        auto* bytes = reinterpret_cast<unsigned char*>(&buffer[offset]);
        const std::int32_t count = path.count(bytes, length, leadBytes);
        if (count != lowercase)
            return std::string(path.name) + " counts " + std::to_string(count) + ", not " + std::to_string(lowercase);
        path.invert(bytes, length, leadBytes);
        if (buffer != before + expected + after)
            return std::string(path.name) + " inverts wrongly";
    }
    return "";
}

// Every length and starting offset around the block sizes, so every mix of whole blocks and tail bytes is
// met, with double-byte characters straddling block edges.
TEST(FastPaths, AgreeWithTheRuleAtEveryLengthAndAlignment)
{
    // Every byte value but zero, so the edges of the letter ranges and the lead bytes all turn up.
    std::mt19937 random(932);
    std::string pool(200, ' ');
    for (char& byte : pool)
        byte = static_cast<char>(1 + random() % 255);
    for (const LeadTable& table : leadTables) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            for (std::size_t length = 0; length <= pool.size() - offset; ++length)
                ASSERT_EQ(Disagreement(pool.substr(offset, length), table.leadBytes, offset), "")
                    << table.name << ", " << offset << "+" << length;
        }
    }
}

// Runs of lead bytes of every length, from every start around the block edges: the byte after a run of odd
// length is the second byte of a character, after a run of even length a character of its own, and the run's
// parity carries from block to block and into the bytes after the last whole block. A text that ends with the
// run ends with a lead byte standing alone when the run is odd.
TEST(FastPaths, FindDoubleByteCharactersAfterRunsOfLeadBytesOfEveryLength)
{
    const unsigned char leads[] = {0x81, 0x9F, 0xE0, 0xFC}; // the ends of code page 932's ranges
    for (const unsigned char* leadBytes : {shiftJis.data(), oneRange.data()}) {
        for (std::size_t start = 0; start <= 70; ++start) {
            for (std::size_t run = 0; run <= 140; ++run) {
                std::string text = Repeat("xY", 35).substr(0, start);
                for (std::size_t k = 0; k < run; ++k)
                    text += static_cast<char>(leads[k % 4]);
                // A letter right after the run, at the end or further blocks before it.
                for (const std::string& after : {std::string(), std::string("a"), "aB" + Repeat("cD", 40)})
                    ASSERT_EQ(Disagreement(text + after, leadBytes), "") << start << "+" << run << "+" << after.size();
            }
        }
    }
}

// A table with a lead byte below 0x80 is not a real code page, but the rule must still hold for it.
TEST(FastPaths, HandleLeadBytesBelow0x80)
{
    std::vector<unsigned char> table(256);
    table['a'] = 1;
    std::string text = "xaaBaQ" + std::string(40, 'k') + "a";
    std::int32_t lowercase;
    const std::string expected = ReferenceInvert(text, table.data(), &lowercase);
    for (const Path& path : Paths()) {
        std::string buffer = text;
        auto* bytes = reinterpret_cast<unsigned char*>(&buffer[0]);
        EXPECT_EQ(path.count(bytes, static_cast<std::int32_t>(text.size()), table.data()), lowercase) << path.name;
        path.invert(bytes, static_cast<std::int32_t>(text.size()), table.data());
        EXPECT_EQ(buffer, expected) << path.name;
    }
}

// Taken before any test runs: until the program has spoken, even an SSE2 processor gets the portable path.
const bool usesSse2AtStart = UsesSse2();

// Only the program can ask the system whether it saves SSE registers; the core takes its word for it.
TEST(AllowSse2, TakesTheSse2PathOnlyWhenTheSystemSupportsIt)
{
    EXPECT_FALSE(usesSse2AtStart);
    AllowSse2(true);
    EXPECT_EQ(UsesSse2(), HasSse2Path());
    AllowSse2(false);
    EXPECT_FALSE(UsesSse2());
}

} // namespace
