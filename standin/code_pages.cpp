// The stand-in's code pages: Windows-1252 and the OEM code pages 437 and 850 whole, enough of 932 (Shift JIS) for
// the tests, and which locale uses which.
#include "standin/code_pages.h"

namespace {

// Double-byte characters of 932 that the tests use, with their UTF-16 units.
const struct {
    unsigned bytes;
    unsigned unit;
} shiftJisPairs[] = {
    {0x8341, 0x30A2}, // katakana a
    {0x8343, 0x30A4}, // katakana i
    {0x8345, 0x30A6}, // katakana u
    {0x93FA, 0x65E5}, // the first kanji of "Japanese"
    {0x967B, 0x672C}, // the second
    {0x8261, 0xFF22}, // full-width B
    {0x83B6, 0x03A9}, // Omega, which 932 holds and 1252 does not
    {0x8145, 0x30FB}, // the katakana middle dot, which also stands for a pair 932 has no character for
};

// The UTF-16 units of 1252's bytes 0x80-0x9F; the five it leaves undefined stand for the units of their own
// value, as Windows converts them.
const unsigned short windows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The UTF-16 units of the OEM code pages' bytes 0x80-0xFF.
const unsigned short oem437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const unsigned short oem850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The letters 1252 puts in place of characters it lacks, unless asked not to: box drawing, Omega.
const struct {
    unsigned unit;
    char letter;
} bestFitsIn1252[] = {
    {0x2502, '\xA6'}, {0x2557, '+'}, {0x255D, '+'}, {0x255A, '+'}, {0x2554, '+'}, {0x2550, '-'}, {0x03A9, 'O'},
};

// The bytes the OEM code pages put in place of Windows-1252's characters they lack, unless asked not to: look-alike
// letters, and for some the graphics of control bytes. Read off Wine, whose tables are Windows' own.
const struct {
    UINT codePage;
    unsigned unit;
    unsigned char byte;
} bestFitsInOem[] = {
    {437, 0x201A, 0x2C}, {437, 0x201E, 0x2C}, {437, 0x2026, 0x2E}, {437, 0x2020, 0x2B}, {437, 0x2021, 0xD8},
    {437, 0x02C6, 0x5E}, {437, 0x2030, 0x25}, {437, 0x0160, 0x53}, {437, 0x2039, 0x3C}, {437, 0x0152, 0x4F},
    {437, 0x017D, 0x5A}, {437, 0x2018, 0x60}, {437, 0x2019, 0x27}, {437, 0x201C, 0x22}, {437, 0x201D, 0x22},
    {437, 0x2022, 0x07}, {437, 0x2013, 0x2D}, {437, 0x2014, 0x2D}, {437, 0x02DC, 0x7E}, {437, 0x2122, 0x54},
    {437, 0x0161, 0x73}, {437, 0x203A, 0x3E}, {437, 0x0153, 0x6F}, {437, 0x017E, 0x7A}, {437, 0x0178, 0x59},
    {437, 0x00A4, 0x0F}, {437, 0x00A6, 0xDD}, {437, 0x00A7, 0x15}, {437, 0x00A8, 0x22}, {437, 0x00A9, 0x63},
    {437, 0x00AD, 0x2D}, {437, 0x00AE, 0x72}, {437, 0x00AF, 0x5F}, {437, 0x00B3, 0x33}, {437, 0x00B4, 0x27},
    {437, 0x00B6, 0x14}, {437, 0x00B8, 0x2C}, {437, 0x00B9, 0x31}, {437, 0x00BE, 0x5F}, {437, 0x00C0, 0x41},
    {437, 0x00C1, 0x41}, {437, 0x00C2, 0x41}, {437, 0x00C3, 0x41}, {437, 0x00C8, 0x45}, {437, 0x00CA, 0x45},
    {437, 0x00CB, 0x45}, {437, 0x00CC, 0x49}, {437, 0x00CD, 0x49}, {437, 0x00CE, 0x49}, {437, 0x00CF, 0x49},
    {437, 0x00D0, 0x44}, {437, 0x00D2, 0x4F}, {437, 0x00D3, 0x4F}, {437, 0x00D4, 0x4F}, {437, 0x00D5, 0x4F},
    {437, 0x00D7, 0x78}, {437, 0x00D8, 0x4F}, {437, 0x00D9, 0x55}, {437, 0x00DA, 0x55}, {437, 0x00DB, 0x55},
    {437, 0x00DD, 0x59}, {437, 0x00DE, 0x5F}, {437, 0x00E3, 0x61}, {437, 0x00F0, 0x64}, {437, 0x00F5, 0x6F},
    {437, 0x00F8, 0x6F}, {437, 0x00FD, 0x79}, {437, 0x00FE, 0x5F}, {850, 0x201A, 0x27}, {850, 0x201E, 0x22},
    {850, 0x2026, 0x2E}, {850, 0x2020, 0xC5}, {850, 0x2021, 0xCE}, {850, 0x02C6, 0x5E}, {850, 0x2030, 0x25},
    {850, 0x0160, 0x53}, {850, 0x2039, 0x3C}, {850, 0x0152, 0x4F}, {850, 0x017D, 0x5A}, {850, 0x2018, 0x27},
    {850, 0x2019, 0x27}, {850, 0x201C, 0x22}, {850, 0x201D, 0x22}, {850, 0x2022, 0x07}, {850, 0x2013, 0x2D},
    {850, 0x2014, 0x2D}, {850, 0x02DC, 0x7E}, {850, 0x2122, 0x54}, {850, 0x0161, 0x73}, {850, 0x203A, 0x3E},
    {850, 0x0153, 0x6F}, {850, 0x017E, 0x7A}, {850, 0x0178, 0x59},
};

bool IsOem(UINT codePage)
{
    return codePage == 437 || codePage == 850;
}

// What Windows' 932 table gives for a pair it has no character for (the katakana middle dot).
constexpr unsigned unmappedPair = 0x30FB;

bool IsShiftJisLead(unsigned byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Half-width katakana: single bytes 0xA1-0xDF.
bool IsHalfWidthKatakana(unsigned byte)
{
    return byte >= 0xA1 && byte <= 0xDF;
}

const unsigned short* OemTable(UINT codePage)
{
    return codePage == 437 ? oem437 : oem850;
}

// One UTF-16 unit in 1252, 932 or an OEM code page, as bytes; empty when the code page has no character for it.
std::string EncodeUnit(UINT codePage, unsigned unit)
{
    if (unit < 0x80)
        return std::string(1, static_cast<char>(unit));
    if (IsOem(codePage)) {
        for (unsigned byte = 0x80; byte < 0x100; ++byte)
            if (OemTable(codePage)[byte - 0x80] == unit)
                return std::string(1, static_cast<char>(byte));
        return {};
    }
    if (codePage == 1252) {
        for (unsigned byte = 0x80; byte < 0xA0; ++byte)
            if (windows1252[byte - 0x80] == unit)
                return std::string(1, static_cast<char>(byte));
        if (unit >= 0xA0 && unit <= 0xFF)
            return std::string(1, static_cast<char>(unit));
        return {};
    }
    if (unit >= 0xFF61 && unit <= 0xFF9F)
        return std::string(1, static_cast<char>(unit - 0xFF61 + 0xA1));
    for (const auto& pair : shiftJisPairs)
        if (pair.unit == unit)
            return {static_cast<char>(pair.bytes >> 8), static_cast<char>(pair.bytes & 0xFF)};
    return {};
}

// The letter 1252 puts in place of a character it lacks, unless asked not to; 0 for none. Full-width ASCII
// becomes ASCII.
char BestFitIn1252(unsigned unit)
{
    for (const auto& fit : bestFitsIn1252)
        if (fit.unit == unit)
            return fit.letter;
    return unit >= 0xFF01 && unit <= 0xFF5E ? static_cast<char>(unit - 0xFF01 + 0x21) : 0;
}

// The byte a code page puts in place of a character it lacks; 0 for none.
char BestFit(UINT codePage, unsigned unit)
{
    if (codePage == 1252)
        return BestFitIn1252(unit);
    for (const auto& fit : bestFitsInOem)
        if (fit.codePage == codePage && fit.unit == unit)
            return static_cast<char>(fit.byte);
    return 0;
}

} // namespace

UINT CodePageOfLocale(LCID locale)
{
    switch (locale & 0xFFFF) {
    case 0x0409: // English (United States)
    case 0x0809: // English (United Kingdom)
    case 0x0407: // German
    case 0x040C: // French
        return 1252;
    case 0x0411: // Japanese
        return 932;
    case 0x0804: // Chinese (PRC)
        return 936;
    }
    return 0;
}

UINT OemCodePageOfLocale(LCID locale)
{
    const UINT ansi = CodePageOfLocale(locale);
    if (ansi != 1252)
        return ansi;
    return (locale & 0xFFFF) == 0x0409 ? 437 : 850;
}

bool KnowsCodePage(UINT codePage)
{
    return codePage == 1252 || codePage == 932 || IsOem(codePage);
}

CPINFO CodePageInfo(UINT codePage)
{
    if (codePage == 932)
        return CPINFO{2, {'?', 0}, {0x81, 0x9F, 0xE0, 0xFC, 0}};
    return CPINFO{1, {'?', 0}, {0}};
}

std::vector<unsigned> DecodeBytes(UINT codePage, const std::string& bytes)
{
    std::vector<unsigned> units;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const unsigned byte = static_cast<unsigned char>(bytes[at]);
        if (IsOem(codePage)) {
            units.push_back(byte < 0x80 ? byte : OemTable(codePage)[byte - 0x80]);
        } else if (codePage == 1252) {
            units.push_back(byte >= 0x80 && byte < 0xA0 ? windows1252[byte - 0x80] : byte);
        } else if (IsShiftJisLead(byte) && at + 1 < bytes.size() && bytes[at + 1] != '\0') {
            const unsigned pairBytes = byte << 8 | static_cast<unsigned char>(bytes[++at]);
            unsigned unit = unmappedPair;
            for (const auto& pair : shiftJisPairs)
                if (pair.bytes == pairBytes)
                    unit = pair.unit;
            units.push_back(unit);
        } else {
            units.push_back(IsHalfWidthKatakana(byte) ? byte - 0xA1 + 0xFF61 : byte < 0x80 ? byte : unmappedPair);
        }
    }
    return units;
}

std::string EncodeUnits(UINT codePage, const std::vector<unsigned>& units, bool bestFit, bool& usedDefault,
                        bool pairIsOne)
{
    std::string bytes;
    usedDefault = false;
    for (std::size_t at = 0; at < units.size(); ++at) {
        const std::string encoded = EncodeUnit(codePage, units[at]);
        const char fit = bestFit ? BestFit(codePage, units[at]) : 0;
        if (!encoded.empty() || fit) {
            bytes += encoded.empty() ? std::string(1, fit) : encoded;
            continue;
        }
        const bool pair = units[at] >= 0xD800 && units[at] < 0xDC00 && at + 1 < units.size() &&
            units[at + 1] >= 0xDC00 && units[at + 1] < 0xE000;
        at += pair && pairIsOne ? 1 : 0;
        bytes += '?';
        usedDefault = true;
    }
    return bytes;
}
