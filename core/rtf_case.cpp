// The RTF reader: walks the block once, group by group, swapping the case of the letters in shown text.
#include "core/rtf_case.h"

#include <cstring>

#include "core/byte_rule.h"

namespace {

// Destinations that hold no shown text, each followed by a space: tables and names the document refers to, document
// information, pictures and objects as hex digits, field instructions (URLs), and what Word writes about itself.
// Any other destination that holds no text is written behind \*, which hides it too. Headers and footers are
// shown on every page, so their text is inverted.
const char hiddenDestinations[] = "fonttbl colortbl stylesheet info pict fldinst object objdata listtable "
                                  "listoverridetable revtbl rsidtbl generator xmlnstbl themedata colorschememapping "
                                  "latentstyles datastore filetbl ";

// Nested groups that set their own \uc: the outermost level stands for the block's default of one.
constexpr int maxUcLevels = 32;

struct UcLevel {
    std::int32_t depth;
    std::int32_t count;
};

// Where the walk is, and the state each group inherits from its parent.
struct Walk {
    unsigned char* bytes;
    std::int32_t at;
    std::int32_t end;
    std::int32_t depth;
    // The depth of the outermost group that shows no text; 0 while text is shown.
    std::int32_t hiddenDepth;
    // How many characters still stand in for the last \uN.
    std::int32_t fallback;
    // The double-byte code page \ansicpg names, 0 for any other.
    std::int32_t codePage;
    int ucTop;
    UcLevel uc[maxUcLevels];
};

bool IsDigit(unsigned char byte)
{
    return static_cast<unsigned char>(byte - '0') < 10;
}

bool IsHexDigit(unsigned char byte)
{
    return IsDigit(byte) || static_cast<unsigned char>((byte | 0x20) - 'a') < 6;
}

unsigned HexValue(unsigned char digit)
{
    return IsDigit(digit) ? digit - '0' : (digit | 0x20) - 'a' + 10;
}

bool IsLeadByte(const Walk& walk, unsigned char byte)
{
    if (walk.codePage == 932)
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return walk.codePage != 0 && byte >= 0x81 && byte <= 0xFE;
}

bool IsWord(const unsigned char* word, std::int32_t length, const char* name)
{
    return static_cast<std::int32_t>(std::strlen(name)) == length && std::memcmp(word, name, length) == 0;
}

bool IsHiddenDestination(const unsigned char* word, std::int32_t length)
{
    for (const char* name = hiddenDestinations; *name;) {
        const char* nameEnd = std::strchr(name, ' ');
        if (nameEnd - name == length && std::memcmp(word, name, length) == 0)
            return true;
        name = nameEnd + 1;
    }
    return false;
}

void Hide(Walk& walk)
{
    if (walk.hiddenDepth == 0)
        walk.hiddenDepth = walk.depth;
}

// A control word or symbol, an escape or a byte that follows \uN stands for one of the characters it skips.
void CountFallback(Walk& walk)
{
    if (walk.fallback > 0)
        --walk.fallback;
}

// \ucN: the number of characters after each \uN, in this group and the ones it opens.
bool SetUc(Walk& walk, std::int32_t count)
{
    UcLevel& top = walk.uc[walk.ucTop];
    if (top.depth != walk.depth) {
        if (walk.ucTop + 1 == maxUcLevels)
            return false;
        walk.uc[++walk.ucTop].depth = walk.depth;
    }
    walk.uc[walk.ucTop].count = count;
    return true;
}

// Acts on a control word whose parameter, if any, is `parameter` (the delimiting space already passed).
bool Obey(Walk& walk, const unsigned char* word, std::int32_t length, bool hasParameter, std::int32_t parameter)
{
    if (IsWord(word, length, "bin")) {
        // Raw bytes, which may look like anything: skipped whole.
        if (parameter < 0 || parameter > walk.end - walk.at)
            return false;
        walk.at += parameter;
    } else if (IsWord(word, length, "u") && hasParameter) {
        walk.fallback = walk.uc[walk.ucTop].count;
    } else if (IsWord(word, length, "uc")) {
        return hasParameter && parameter >= 0 && SetUc(walk, parameter);
    } else if (IsWord(word, length, "ansicpg")) {
        const bool doubleByte = parameter == 932 || parameter == 936 || parameter == 949 || parameter == 950;
        walk.codePage = doubleByte ? parameter : 0;
    } else if (walk.hiddenDepth == 0 && IsHiddenDestination(word, length)) {
        Hide(walk);
    }
    return true;
}

// A control word at `at`, just past its backslash: letters, an optional signed number, an optional space.
bool ReadWord(Walk& walk)
{
    const unsigned char* bytes = walk.bytes;
    const std::int32_t start = walk.at;
    std::int32_t at = start;
    while (at < walk.end && IsLetter(bytes[at]))
        ++at;
    const std::int32_t length = at - start;
    const bool negative = at + 1 < walk.end && bytes[at] == '-' && IsDigit(bytes[at + 1]);
    at += negative;
    const bool hasParameter = at < walk.end && IsDigit(bytes[at]);
    std::int32_t parameter = 0;
    // Stops at the largest 32-bit number, more than any count in a block.
    for (; at < walk.end && IsDigit(bytes[at]); ++at)
        parameter = parameter > (INT32_MAX - 9) / 10 ? INT32_MAX : parameter * 10 + (bytes[at] - '0');
    if (at < walk.end && bytes[at] == ' ')
        ++at;
    walk.at = at;
    CountFallback(walk);
    return Obey(walk, bytes + start, length, hasParameter, negative ? -parameter : parameter);
}

// A byte in text whose code page makes it a double-byte character's first: its second byte goes with it, whatever
// it is, and each counts as a character a \uN skips.
void SkipDoubleByte(Walk& walk)
{
    ++walk.at;
    CountFallback(walk);
    if (walk.at < walk.end) {
        ++walk.at;
        CountFallback(walk);
    }
}

// A control symbol at `at`, just past its backslash: \'hh, \* or a single byte.
bool ReadSymbol(Walk& walk)
{
    const unsigned char* bytes = walk.bytes;
    const unsigned char symbol = bytes[walk.at];
    if (symbol == '\'') {
        if (walk.end - walk.at < 3 || !IsHexDigit(bytes[walk.at + 1]) || !IsHexDigit(bytes[walk.at + 2]))
            return false;
        const unsigned value = HexValue(bytes[walk.at + 1]) * 16 + HexValue(bytes[walk.at + 2]);
        walk.at += 3;
        // An escaped first byte may be followed by its second as a plain byte.
        const unsigned char next = walk.at < walk.end ? bytes[walk.at] : '\\';
        if (IsLeadByte(walk, static_cast<unsigned char>(value)) && next != '\\' && next != '{' && next != '}') {
            CountFallback(walk);
            ++walk.at;
        }
    } else {
        ++walk.at;
        // \* hides what follows, except \ud: the Unicode twin of the text beside it, which readers show instead.
        if (symbol == '*' &&
            !(walk.end - walk.at >= 4 && std::memcmp(bytes + walk.at, "\\ud", 3) == 0 && !IsLetter(bytes[walk.at + 3])))
            Hide(walk);
    }
    CountFallback(walk);
    return true;
}

// Ends the group that `}` closes, restoring the state of the one around it.
void CloseGroup(Walk& walk)
{
    if (walk.uc[walk.ucTop].depth == walk.depth)
        --walk.ucTop;
    if (walk.hiddenDepth == walk.depth)
        walk.hiddenDepth = 0;
    --walk.depth;
    walk.fallback = 0;
}

// A byte of text: inverted when it is shown and does not stand in for a \uN.
void ReadText(Walk& walk)
{
    unsigned char* byte = walk.bytes + walk.at;
    if (*byte == '\r' || *byte == '\n') {
        // Line breaks in the block are not text.
        ++walk.at;
    } else if (IsLeadByte(walk, *byte)) {
        SkipDoubleByte(walk);
    } else {
        if (walk.fallback == 0 && walk.hiddenDepth == 0)
            InvertSingle(byte);
        CountFallback(walk);
        ++walk.at;
    }
}

} // namespace

bool InvertRtfCase(char* text, std::int32_t length)
{
    if (length < 5 || std::memcmp(text, "{\\rtf", 5) != 0)
        return false;
    Walk walk{};
    walk.bytes = reinterpret_cast<unsigned char*>(text);
    walk.end = length;
    walk.uc[0] = UcLevel{0, 1};
    while (walk.at < walk.end) {
        const unsigned char byte = walk.bytes[walk.at];
        if (byte == '{') {
            ++walk.depth;
            walk.fallback = 0;
            ++walk.at;
        } else if (byte == '}') {
            CloseGroup(walk);
            ++walk.at;
            // What follows the group that \rtf opens is not part of the document.
            if (walk.depth == 0)
                return true;
        } else if (byte == '\\') {
            if (++walk.at == walk.end)
                return false;
            if (!(IsLetter(walk.bytes[walk.at]) ? ReadWord(walk) : ReadSymbol(walk)))
                return false;
        } else {
            ReadText(walk);
        }
    }
    return false;
}
