// The stand-in's code pages: enough of Windows-1252 and 932 (Shift JIS) for the tests, and which locale uses which.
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
};

// The OEM code pages' characters that the tests use; 437 and 850 agree on these.
const struct {
    unsigned byte;
    unsigned unit;
    char bestFitIn1252;
} oemCharacters[] = {
    {0x82, 0x00E9, 0},   {0x90, 0x00C9, 0},   {0xE1, 0x00DF, 0},   {0xB3, 0x2502, '\xA6'}, {0xBB, 0x2557, '+'},
    {0xBC, 0x255D, '+'}, {0xC8, 0x255A, '+'}, {0xC9, 0x2554, '+'}, {0xCD, 0x2550, '-'},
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

// One UTF-16 unit in 1252 or 932, as bytes; empty when the code page has no character for it.
std::string EncodeUnit(UINT codePage, unsigned unit)
{
    if (unit < 0x80)
        return std::string(1, static_cast<char>(unit));
    if (IsOem(codePage)) {
        for (const auto& character : oemCharacters)
            if (character.unit == unit)
                return std::string(1, static_cast<char>(character.byte));
        return {};
    }
    if (codePage == 1252) {
        if (unit == 0x20AC)
            return "\x80";
        if (unit >= 0x81 && unit <= 0xFF)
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

// The letters 1252 puts in place of characters it lacks, unless asked not to.
char BestFitIn1252(unsigned unit)
{
    for (const auto& character : oemCharacters)
        if (character.unit == unit)
            return character.bestFitIn1252;
    return unit == 0x03A9 ? 'O' : 0;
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
            unsigned unit = byte < 0x80 ? byte : 0xFFFD;
            for (const auto& character : oemCharacters)
                if (character.byte == byte)
                    unit = character.unit;
            units.push_back(unit);
        } else if (codePage == 1252) {
            units.push_back(byte == 0x80 ? 0x20AC : byte);
        } else if (IsShiftJisLead(byte) && at + 1 < bytes.size()) {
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

std::string EncodeUnits(UINT codePage, const std::vector<unsigned>& units, bool bestFit, bool& usedDefault)
{
    std::string bytes;
    usedDefault = false;
    for (std::size_t at = 0; at < units.size(); ++at) {
        const std::string encoded = EncodeUnit(codePage, units[at]);
        const char fit = codePage == 1252 && bestFit ? BestFitIn1252(units[at]) : 0;
        if (!encoded.empty() || fit) {
            bytes += encoded.empty() ? std::string(1, fit) : encoded;
            continue;
        }
        const bool pair = units[at] >= 0xD800 && units[at] < 0xDC00 && at + 1 < units.size() &&
            units[at + 1] >= 0xDC00 && units[at + 1] < 0xE000;
        at += pair ? 1 : 0;
        bytes += '?';
        usedDefault = true;
    }
    return bytes;
}
