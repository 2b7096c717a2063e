// Tests of the text rule: the lowercase count, the "mostly lowercase" judgement and the case swap, and the one-pass
// measure and copying swap, on every implementation the processor offers, with and without a double-byte code page;
// and the UTF-16 length and swap.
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

const LeadTable leadTables[] = {{.name = "no code page", .leadBytes = nullptr},
                                {.name = "code page 932", .leadBytes = shiftJis.data()},
                                {.name = "one range", .leadBytes = oneRange.data()},
                                {.name = "four ranges", .leadBytes = fourRanges.data()},
                                {.name = "five ranges", .leadBytes = fiveRanges.data()}};

struct Path {
    const char* name;
    std::int32_t (*count)(const unsigned char*, std::int32_t, const unsigned char*);
    void (*invert)(unsigned char*, std::int32_t, const unsigned char*);
    TextMeasure (*measure)(const unsigned char*, std::int32_t, const unsigned char*);
    void (*invertInto)(unsigned char*, const unsigned char*, std::int32_t, const unsigned char*);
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

TextMeasure MeasureThroughApi(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes)
{
    AllowSse2(true);
    return MeasureText(reinterpret_cast<const char*>(text), limit, leadBytes);
}

void InvertIntoThroughApi(unsigned char* destination, const unsigned char* source, std::int32_t length,
                          const unsigned char* leadBytes)
{
    AllowSse2(true);
    InvertCaseInto(reinterpret_cast<char*>(destination), reinterpret_cast<const char*>(source), length, leadBytes);
}

std::vector<Path> Paths()
{
    std::vector<Path> paths = {{.name = "api",
                                .count = CountThroughApi,
                                .invert = InvertThroughApi,
                                .measure = MeasureThroughApi,
                                .invertInto = InvertIntoThroughApi},
                               {.name = "portable, 64-bit words",
                                .count = CountLowercasePortable<std::uint64_t>,
                                .invert = InvertCasePortable<std::uint64_t>,
                                .measure = MeasureTextPortable<std::uint64_t>,
                                .invertInto = InvertCaseIntoPortable<std::uint64_t>},
                               {.name = "portable, 32-bit words",
                                .count = CountLowercasePortable<std::uint32_t>,
                                .invert = InvertCasePortable<std::uint32_t>,
                                .measure = MeasureTextPortable<std::uint32_t>,
                                .invertInto = InvertCaseIntoPortable<std::uint32_t>}};
    if (HasSse2Path()) {
        paths.push_back({.name = "sse2, 64-byte blocks",
                         .count = CountLowercaseSse2<std::uint64_t>,
                         .invert = InvertCaseSse2<std::uint64_t>,
                         .measure = MeasureTextSse2<std::uint64_t>,
                         .invertInto = InvertCaseIntoSse2<std::uint64_t>});
        paths.push_back({.name = "sse2, 32-byte blocks",
                         .count = CountLowercaseSse2<std::uint32_t>,
                         .invert = InvertCaseSse2<std::uint32_t>,
                         .measure = MeasureTextSse2<std::uint32_t>,
                         .invertInto = InvertCaseIntoSse2<std::uint32_t>});
        // Processors without POPCNT count the measure's bits by halves.
        paths.push_back({.name = "sse2, 64-byte blocks, no POPCNT",
                         .count = CountLowercaseSse2<std::uint64_t>,
                         .invert = InvertCaseSse2<std::uint64_t>,
                         .measure = MeasureTextSse2WithoutPopcnt<std::uint64_t>,
                         .invertInto = InvertCaseIntoSse2<std::uint64_t>});
        paths.push_back({.name = "sse2, 32-byte blocks, no POPCNT",
                         .count = CountLowercaseSse2<std::uint32_t>,
                         .invert = InvertCaseSse2<std::uint32_t>,
                         .measure = MeasureTextSse2WithoutPopcnt<std::uint32_t>,
                         .invertInto = InvertCaseIntoSse2<std::uint32_t>});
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

using Bytes = std::vector<unsigned char>;

// A heap block exactly as long as the string, so that the sanitizer flags a read one byte past its end.
Bytes ExactBlock(const std::string& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

std::string Describe(TextMeasure measure)
{
    return "{length " + std::to_string(measure.length) + ", lowercase " + std::to_string(measure.lowercase) + "}";
}

// How `path`'s one-pass operations differ from the rule, empty when they agree: the measure where a zero ends the
// text and small letters follow it, and where the limit ends it (a block that goes on without a zero, and one that
// ends at the limit); the copying swap into another buffer at another alignment, and in place.
std::string OnePassDisagreement(const Path& path, const std::string& text, const unsigned char* leadBytes,
                                std::size_t offset, const std::string& expected, std::int32_t lowercase)
{
    const auto length = static_cast<std::int32_t>(text.size());
    const std::string name = std::string(path.name) + " ";
    const std::string before(offset, '#'), afterZero("\0guard\x83", 7);
    const TextMeasure wanted{length, lowercase};
    struct Layout {
        const char* what;
        std::string after;
        std::int32_t limit;
    };
    const Layout layouts[] = {{.what = "zero-ended", .after = afterZero, .limit = length + 7},
                              {.what = "limited", .after = "guard", .limit = length},
                              {.what = "block-ended", .after = "", .limit = length}};
    for (const Layout& layout : layouts) {
        const Bytes block = ExactBlock(before + text + layout.after);
        const TextMeasure found = path.measure(block.data() + offset, layout.limit, leadBytes);
        if (found.length != wanted.length || found.lowercase != wanted.lowercase)
            return name + "measures the " + layout.what + " text as " + Describe(found) + ", not " + Describe(wanted);
    }
    const Bytes source = ExactBlock(before + text);
    const std::string destinationBefore((offset * 5 + 3) % 16, '%');
    std::string destination = destinationBefore + std::string(text.size(), '?') + afterZero;
    path.invertInto(reinterpret_cast<unsigned char*>(&destination[destinationBefore.size()]), source.data() + offset,
                    length, leadBytes);
    if (destination != destinationBefore + expected + afterZero)
        return name + "inverts into another buffer wrongly";
    if (source != ExactBlock(before + text))
        return name + "changes the source it copies";
    Bytes inPlace = ExactBlock(before + text);
    path.invertInto(inPlace.data() + offset, inPlace.data() + offset, length, leadBytes);
    if (inPlace != ExactBlock(before + expected))
        return name + "inverts in place wrongly";
    return "";
}

struct Case {
    const char* name;
    bool shiftJis;
    std::int32_t lowercase;
    bool mostlyLowercase;
    std::string text; // the bytes before the zero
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
    {.name = "empty", .shiftJis = false, .lowercase = 0, .mostlyLowercase = false,
     .text = "", .inverted = ""},
    {.name = "lone small letter", .shiftJis = false, .lowercase = 1, .mostlyLowercase = true,
     .text = "q", .inverted = "Q"},
    {.name = "lone capital", .shiftJis = false, .lowercase = 0, .mostlyLowercase = false,
     .text = "Q", .inverted = "q"},
    {.name = "lone digit", .shiftJis = false, .lowercase = 0, .mostlyLowercase = false,
     .text = "7", .inverted = "7"},
    {.name = "four bytes, two small: exactly half", .shiftJis = false, .lowercase = 2, .mostlyLowercase = false,
     .text = "abCD", .inverted = "ABcd"},
    {.name = "four bytes, three small", .shiftJis = false, .lowercase = 3, .mostlyLowercase = true,
     .text = "abcD", .inverted = "ABCd"},
    {.name = "hELLO wORLD", .shiftJis = false, .lowercase = 2, .mostlyLowercase = false,
     .text = "hELLO wORLD", .inverted = "Hello World"},
    {.name = "Hello world", .shiftJis = false, .lowercase = 9, .mostlyLowercase = true,
     .text = "Hello world", .inverted = "hELLO WORLD"},
    {.name = "typical text", .shiftJis = false, .lowercase = 4, .mostlyLowercase = false,
     .text = "tHE qUICK bROWN fOX", .inverted = "The Quick Brown Fox"},
    {.name = "no letters", .shiftJis = false, .lowercase = 0, .mostlyLowercase = false,
     .text = "0123 456,.;:!?-\r\n\t", .inverted = "0123 456,.;:!?-\r\n\t"},
    // Long enough to pass through the block paths, not only the byte-by-byte tail.
    {.name = "neighbours of the letter ranges", .shiftJis = false, .lowercase = 0, .mostlyLowercase = false,
     .text = Repeat("@[`{", 10), .inverted = Repeat("@[`{", 10)},
    {.name = "letters and their neighbours", .shiftJis = false, .lowercase = 10, .mostlyLowercase = false,
     .text = Repeat("@AZ[`az{", 5), .inverted = Repeat("@az[`AZ{", 5)},
    {.name = "range ends", .shiftJis = false, .lowercase = 2, .mostlyLowercase = false,
     .text = "AZaz", .inverted = "azAZ"},
    {.name = "accented letters stay", .shiftJis = false, .lowercase = 1, .mostlyLowercase = false,
     .text = "\xC9t\xE9", .inverted = "\xC9T\xE9"},
    {.name = "every byte from 0x80 up", .shiftJis = false, .lowercase = 0, .mostlyLowercase = false,
     .text = AllHighBytes(), .inverted = AllHighBytes()},
    {.name = "mostly non-letters weigh against", .shiftJis = false, .lowercase = 2, .mostlyLowercase = false,
     .text = "ab\xE9\xE9", .inverted = "AB\xE9\xE9"},
    // Code page 932: katakana a, i, u are 0x83 0x41, 0x83 0x43, 0x83 0x45.
    {.name = "double-byte characters stay whole", .shiftJis = true, .lowercase = 0, .mostlyLowercase = false,
     .text = "\x83\x41\x83\x43\x83\x45", .inverted = "\x83\x41\x83\x43\x83\x45"},
    {.name = "same bytes without a code page", .shiftJis = false, .lowercase = 0, .mostlyLowercase = false,
     .text = "\x83\x41\x83\x43\x83\x45", .inverted = "\x83\x61\x83\x63\x83\x65"},
    {.name = "small-letter trail byte is not counted", .shiftJis = true, .lowercase = 1, .mostlyLowercase = false,
     .text = "\x83\x61x", .inverted = "\x83\x61X"},
    {.name = "letters beside double-byte characters", .shiftJis = true, .lowercase = 2, .mostlyLowercase = false,
     .text = "a\x83\x41" "b", .inverted = "A\x83\x41" "B"},
    {.name = "lead byte at the end stands alone", .shiftJis = true, .lowercase = 2, .mostlyLowercase = true,
     .text = "ab\x83", .inverted = "AB\x83"},
    {.name = "lead byte as trail byte", .shiftJis = true, .lowercase = 1, .mostlyLowercase = false,
     .text = "\x83\x83" "a", .inverted = "\x83\x83" "A"},
    {.name = "high bytes that are not lead bytes", .shiftJis = true, .lowercase = 2, .mostlyLowercase = false,
     .text = "\xA0" "a\xA1" "b", .inverted = "\xA0" "A\xA1" "B"},
    // More blocks of small letters in a row than a byte-wide counter can count (255), for every block size.
    {.name = "more small letters than a byte counts", .shiftJis = false, .lowercase = 4200, .mostlyLowercase = true,
     .text = Repeat("q", 4200), .inverted = Repeat("Q", 4200)},
    {.name = "as many in a double-byte text", .shiftJis = true, .lowercase = 4200, .mostlyLowercase = true,
     .text = Repeat("q", 4200) + "\x83\x41", .inverted = Repeat("Q", 4200) + "\x83\x41"},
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
        EXPECT_EQ(OnePassDisagreement(path, c.text, leadBytes, 0, c.inverted, c.lowercase), "");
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
    } table[] = {{.length = 0, .lowercase = 0, .mostly = false}, {.length = 1, .lowercase = 0, .mostly = false},
                 {.length = 1, .lowercase = 1, .mostly = true},  {.length = 4, .lowercase = 2, .mostly = false},
                 {.length = 4, .lowercase = 3, .mostly = true},  {.length = 7, .lowercase = 3, .mostly = false},
                 {.length = 7, .lowercase = 4, .mostly = true},  {.length = 8, .lowercase = 4, .mostly = false},
                 {.length = 8, .lowercase = 5, .mostly = true}};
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

// The first path whose count, inversion or one-pass operations differ from the rule stated the slow way, and how;
// empty when all agree. The text starts `offset` bytes into its buffer, and the bytes after it must survive
// untouched.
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
        const std::string onePass = OnePassDisagreement(path, text, leadBytes, offset, expected, lowercase);
        if (!onePass.empty())
            return onePass;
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

// A copy too large for the cache is written past it, which needs an aligned destination: every alignment of the
// destination, each against another alignment of the source, with bytes on both sides that must survive.
TEST(FastPaths, CopyTextsLargerThanTheCacheAtEveryAlignment)
{
    std::mt19937 random(1 << 20);
    std::string text((1 << 20) + 37, ' ');
    for (char& byte : text)
        byte = static_cast<char>(1 + random() % 255);
    const auto length = static_cast<std::int32_t>(text.size());
    for (const LeadTable& table : {leadTables[0], leadTables[1]}) {
        std::int32_t lowercase;
        const std::string expected = ReferenceInvert(text, table.leadBytes, &lowercase);
        for (std::size_t offset = 0; offset < 16; ++offset) {
            const std::string before(offset, '#'), sourceBefore(offset * 7 % 16, '#');
            const std::string after("\0guard", 6);
            const std::string source = sourceBefore + text;
            for (const Path& path : Paths()) {
                std::string destination = before + std::string(text.size(), '?') + after;
                path.invertInto(reinterpret_cast<unsigned char*>(&destination[offset]),
                                reinterpret_cast<const unsigned char*>(&source[sourceBefore.size()]), length,
                                table.leadBytes);
                ASSERT_TRUE(destination == before + expected + after)
                    << path.name << ", " << table.name << ", " << offset;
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
    // Ending in a letter that leads: before the zero, and at the limit.
    EXPECT_EQ(Disagreement(text, table.data()), "");
}

struct WidePath {
    const char* name;
    TextMeasure (*measure)(const char16_t*, std::int32_t);
    void (*invertInto)(char16_t*, const char16_t*, std::int32_t);
};

TextMeasure MeasureWideThroughApi(const char16_t* text, std::int32_t limit)
{
    AllowSse2(true);
    return MeasureWideText(text, limit);
}

void InvertWideThroughApi(char16_t* destination, const char16_t* source, std::int32_t length)
{
    AllowSse2(true);
    InvertWideCaseInto(destination, source, length);
}

std::vector<WidePath> WidePaths()
{
    std::vector<WidePath> paths = {
        {.name = "api", .measure = MeasureWideThroughApi, .invertInto = InvertWideThroughApi},
        {.name = "portable", .measure = MeasureWideTextPortable, .invertInto = InvertWideCaseIntoPortable}};
    if (HasSse2Path())
        paths.push_back({.name = "sse2", .measure = MeasureWideTextSse2, .invertInto = InvertWideCaseIntoSse2});
    return paths;
}

std::u16string ReferenceWideInvert(std::u16string text)
{
    for (char16_t& unit : text) {
        if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'))
            unit ^= 0x20;
    }
    return text;
}

using Units = std::vector<char16_t>;

Units ExactUnits(const std::u16string& units)
{
    return Units(units.begin(), units.end());
}

// Every code unit once: the letter ranges' neighbours, units whose low byte is a letter, surrogates.
TEST(WideText, OnlyAsciiLettersChangeAmongEveryCodeUnit)
{
    std::u16string every;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit)
        every += static_cast<char16_t>(unit);
    const std::u16string expected = ReferenceWideInvert(every);
    const auto length = static_cast<std::int32_t>(every.size());
    for (const WidePath& path : WidePaths()) {
        SCOPED_TRACE(path.name);
        std::u16string copy(every.size(), u'?');
        path.invertInto(&copy[0], every.data(), length);
        EXPECT_TRUE(copy == expected);
        path.invertInto(&copy[0], copy.data(), length);
        EXPECT_TRUE(copy == every) << "inverting twice in place restores";
    }
}

std::int32_t WideSmallLetters(const std::u16string& text)
{
    std::int32_t count = 0;
    for (const char16_t unit : text)
        count += unit >= u'a' && unit <= u'z';
    return count;
}

// Lengths around the vector size at every alignment: the zero at every place with letters after it, and the
// limit at every place without one, in a block that goes on and in one that ends there; the small letters are
// counted up to the end found and no further. The swap into another buffer at another alignment and in place
// leaves the units around the text alone.
TEST(WideText, MeasureAndSwapAtEveryLengthAndAlignment)
{
    const char16_t kinds[] = {u'a', u'z', u'A', u'Z', u'@', u'[', u'`', u'{', u'5', 0x0141, 0x0161, 0xFF21, 0xD83D};
    std::mt19937 random(1252);
    std::u16string pool(48, u' ');
    for (char16_t& unit : pool)
        unit = kinds[random() % (sizeof kinds / sizeof *kinds)];
    const std::u16string afterZero(u"\0ab", 3);
    for (const WidePath& path : WidePaths()) {
        for (std::size_t offset = 0; offset < 8; ++offset) {
            const std::u16string before(offset, u'#');
            for (std::size_t size = 0; size + offset <= pool.size(); ++size) {
                SCOPED_TRACE(std::string(path.name) + ", " + std::to_string(offset) + "+" + std::to_string(size));
                const std::u16string text = pool.substr(offset, size);
                const auto length = static_cast<std::int32_t>(size);
                const TextMeasure expected{length, WideSmallLetters(text)};
                const Units zeroEnded = ExactUnits(before + text + afterZero);
                EXPECT_EQ(Describe(path.measure(zeroEnded.data() + offset, length + 3)), Describe(expected));
                const Units limited = ExactUnits(before + text + u"xy");
                EXPECT_EQ(Describe(path.measure(limited.data() + offset, length)), Describe(expected));
                const Units blockEnded = ExactUnits(before + text);
                EXPECT_EQ(Describe(path.measure(blockEnded.data() + offset, length)), Describe(expected));

                const std::u16string destinationBefore((offset * 3 + 1) % 8, u'%');
                std::u16string destination = destinationBefore + std::u16string(size, u'?') + afterZero;
                path.invertInto(&destination[destinationBefore.size()], blockEnded.data() + offset, length);
                EXPECT_TRUE(destination == destinationBefore + ReferenceWideInvert(text) + afterZero);
                Units inPlace = blockEnded;
                path.invertInto(inPlace.data() + offset, inPlace.data() + offset, length);
                EXPECT_TRUE(inPlace == ExactUnits(before + ReferenceWideInvert(text)));
            }
        }
    }
}

// Counters kept in narrow lanes must be emptied before they wrap: more small letters than a 16-bit lane holds
// eight times over, then a zero.
TEST(WideText, CountsMoreSmallLettersThanANarrowCounterHolds)
{
    const std::int32_t letters = 8 * 0x10000 + 40;
    std::u16string text(static_cast<std::size_t>(letters), u'q');
    text += u'\0';
    for (const WidePath& path : WidePaths()) {
        SCOPED_TRACE(path.name);
        EXPECT_EQ(Describe(path.measure(text.data(), letters + 1)), Describe(TextMeasure{letters, letters}));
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
