// The RTF reader: walks the block once, group by group, swapping the case of the letters in shown text.
#include "core/rtf_case.h"

#include <cstddef>
#include <cstring>

#include "core/byte_rule.h"

namespace {

// What a control word makes the reader do.
enum class Action : unsigned char {
    bin,
    unicode,
    unicodeSkip,
    ansiCodePage,
    font,
    fontCharset,
    fontCodePage,
    defaultFont,
    fontTable,
    // A destination that holds no shown text, with or without \* before it.
    hidden,
    // A destination whose text a reader shows, even behind \*, which hides only what a reader does not know.
    shown,
};

struct Word {
    const char* name;
    Action action;
};

// Every control word the reader acts on, sorted by name. Hidden: tables and names the document refers to, document
// information, pictures and objects as hex digits, field instructions (URLs), a shape's properties, and what Word
// writes about itself. Shown: footnotes, field results (AbiWord writes them behind \*), headers and footers on every
// page, comments, text boxes (a shape's instructions hold its properties, hidden, and its text), and \ud, the
// Unicode twin of the text beside it that readers show instead. Any other destination behind \* is hidden.
constexpr Word words[] = {
    {"annotation", Action::shown},
    {"ansicpg", Action::ansiCodePage},
    {"bin", Action::bin},
    {"colorschememapping", Action::hidden},
    {"colortbl", Action::hidden},
    {"cpg", Action::fontCodePage},
    {"datastore", Action::hidden},
    {"deff", Action::defaultFont},
    {"f", Action::font},
    {"fcharset", Action::fontCharset},
    {"filetbl", Action::hidden},
    {"fldinst", Action::hidden},
    {"fldrslt", Action::shown},
    {"fonttbl", Action::fontTable},
    {"footer", Action::shown},
    {"footerf", Action::shown},
    {"footerl", Action::shown},
    {"footerr", Action::shown},
    {"footnote", Action::shown},
    {"generator", Action::hidden},
    {"header", Action::shown},
    {"headerf", Action::shown},
    {"headerl", Action::shown},
    {"headerr", Action::shown},
    {"info", Action::hidden},
    {"latentstyles", Action::hidden},
    {"listoverridetable", Action::hidden},
    {"listtable", Action::hidden},
    {"objdata", Action::hidden},
    {"object", Action::hidden},
    {"pict", Action::hidden},
    {"revtbl", Action::hidden},
    {"rsidtbl", Action::hidden},
    {"shpinst", Action::shown},
    {"shptxt", Action::shown},
    {"sn", Action::hidden},
    {"sp", Action::hidden},
    {"stylesheet", Action::hidden},
    {"sv", Action::hidden},
    {"themedata", Action::hidden},
    {"u", Action::unicode},
    {"uc", Action::unicodeSkip},
    {"ud", Action::shown},
    {"xmlnstbl", Action::hidden},
};

constexpr bool ComesBefore(const char* first, const char* second)
{
    while (*first != 0 && *first == *second)
        ++first, ++second;
    return static_cast<unsigned char>(*first) < static_cast<unsigned char>(*second);
}

constexpr bool IsSorted()
{
    for (std::size_t i = 1; i < sizeof words / sizeof words[0]; ++i) {
        if (!ComesBefore(words[i - 1].name, words[i].name))
            return false;
    }
    return true;
}

// The reader finds a word by halving the table.
static_assert(IsSorted(), "words are sorted by name");

// Double-byte code pages: their number, and the inclusive ranges of their first bytes.
struct LeadRanges {
    std::int32_t codePage;
    unsigned char ranges[6];
};

// Index 0 stands for every single-byte code page.
const LeadRanges leadRanges[] = {
    {0, {}},
    {932, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, {0x81, 0xFE}},
    {949, {0x81, 0xFE}},
    {950, {0x81, 0xFE}},
    {1361, {0x84, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}},
};

// A font's \fcharset and the code page its text is written in, where that is double-byte. Charsets 1 (the default)
// and 255 (the system's OEM code page) follow \ansicpg; every other charset is single-byte.
struct CharsetCodePage {
    std::int32_t charset;
    std::int32_t codePage;
};

const CharsetCodePage doubleByteCharsets[] = {{128, 932}, {129, 949}, {130, 1361}, {134, 936}, {136, 950}};
constexpr std::int32_t followsAnsiCodePage = -1;

// Nested groups that set their own \uc or font: the outermost level stands for the block's defaults.
constexpr int maxLevels = 32;
// Fonts the font table may declare a charset or code page for.
constexpr int maxFonts = 1024;

struct Level {
    std::int32_t depth;
    std::int32_t uc;
    // The font \f chose, or -1 for the default font (\deff).
    std::int32_t font;
    // The font's code page as an index into leadRanges.
    int lead;
};

struct Font {
    std::int32_t number;
    // An index into leadRanges, or followsAnsiCodePage.
    int lead;
    bool fromCodePage;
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
    // A \* whose destination word is still to come.
    bool starred;
    // An escaped first byte of a double-byte character waits for its second.
    bool trailDue;
    // The code page \ansicpg names, as an index into leadRanges.
    int ansiLead;
    std::int32_t defaultFont;
    // The depth of the font table while the walk is inside it, and the entry its last \f began.
    std::int32_t fontTableDepth;
    int fontEntry;
    int fontCount;
    int levelTop;
    Level levels[maxLevels];
    Font fonts[maxFonts];
};

unsigned HexValue(unsigned char digit)
{
    return IsDigit(digit) ? digit - '0' : (digit | 0x20) - 'a' + 10;
}

Level& Top(Walk& walk)
{
    return walk.levels[walk.levelTop];
}

bool IsLeadByte(const Walk& walk, unsigned char byte)
{
    const unsigned char* ranges = leadRanges[walk.levels[walk.levelTop].lead].ranges;
    for (int i = 0; i < 6 && ranges[i] != 0; i += 2) {
        if (byte >= ranges[i] && byte <= ranges[i + 1])
            return true;
    }
    return false;
}

int LeadOfCodePage(std::int32_t codePage)
{
    for (int i = 1; i < static_cast<int>(sizeof leadRanges / sizeof leadRanges[0]); ++i) {
        if (leadRanges[i].codePage == codePage)
            return i;
    }
    return 0;
}

int LeadOfCharset(std::int32_t charset)
{
    if (charset == 1 || charset == 255)
        return followsAnsiCodePage;
    for (const CharsetCodePage& entry : doubleByteCharsets) {
        if (entry.charset == charset)
            return LeadOfCodePage(entry.codePage);
    }
    return 0;
}

const Word* FindWord(const unsigned char* name, std::int32_t length)
{
    int low = 0, high = static_cast<int>(sizeof words / sizeof words[0]);
    while (low < high) {
        const int middle = (low + high) / 2;
        const char* candidate = words[middle].name;
        const std::int32_t candidateLength = static_cast<std::int32_t>(std::strlen(candidate));
        int order = std::memcmp(name, candidate, length < candidateLength ? length : candidateLength);
        if (order == 0)
            order = length < candidateLength ? -1 : length > candidateLength;
        if (order == 0)
            return &words[middle];
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

int FindFont(const Walk& walk, std::int32_t number)
{
    for (int i = 0; i < walk.fontCount; ++i) {
        if (walk.fonts[i].number == number)
            return i;
    }
    return -1;
}

// The code page of a font's text: its charset's or \cpg's, else \ansicpg's.
int LeadOfFont(const Walk& walk, std::int32_t number)
{
    const int entry = FindFont(walk, number < 0 ? walk.defaultFont : number);
    const int lead = entry < 0 ? followsAnsiCodePage : walk.fonts[entry].lead;
    return lead == followsAnsiCodePage ? walk.ansiLead : lead;
}

// After the font table, \deff or \ansicpg changed: every level's font may write in another code page now.
void ResolveFonts(Walk& walk)
{
    for (int i = 0; i <= walk.levelTop; ++i)
        walk.levels[i].lead = LeadOfFont(walk, walk.levels[i].font);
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

// The level of the current group, made when the group first sets a state of its own.
bool OwnLevel(Walk& walk)
{
    if (Top(walk).depth == walk.depth)
        return true;
    if (walk.levelTop + 1 == maxLevels)
        return false;
    walk.levels[walk.levelTop + 1] = walk.levels[walk.levelTop];
    walk.levels[++walk.levelTop].depth = walk.depth;
    return true;
}

// A font table entry: \fN begins it, \fcharsetN and \cpgN give its code page (\cpg wins).
bool DeclareFont(Walk& walk, Action action, std::int32_t parameter)
{
    if (action == Action::font) {
        walk.fontEntry = FindFont(walk, parameter);
        if (walk.fontEntry < 0) {
            if (walk.fontCount == maxFonts)
                return false;
            walk.fontEntry = walk.fontCount++;
            walk.fonts[walk.fontEntry] = Font{parameter, followsAnsiCodePage, false};
        }
    } else if (walk.fontEntry >= 0) {
        Font& font = walk.fonts[walk.fontEntry];
        if (action == Action::fontCodePage) {
            font.lead = LeadOfCodePage(parameter);
            font.fromCodePage = true;
        } else if (!font.fromCodePage) {
            font.lead = LeadOfCharset(parameter);
        }
    }
    return true;
}

// \f, \fcharset and \cpg: entries in the font table; outside it, \f chooses the font of the group's text and the
// others mean nothing.
bool ObeyFont(Walk& walk, Action action, std::int32_t parameter)
{
    if (walk.fontTableDepth != 0)
        return DeclareFont(walk, action, parameter);
    if (action != Action::font)
        return true;
    if (!OwnLevel(walk))
        return false;
    Top(walk).font = parameter;
    Top(walk).lead = LeadOfFont(walk, parameter);
    return true;
}

// Acts on a control word whose parameter, if any, is `parameter` (the delimiting space already passed).
bool Obey(Walk& walk, Action action, bool hasParameter, std::int32_t parameter)
{
    switch (action) {
    case Action::bin:
        // Raw bytes, which may look like anything, zeros included: skipped whole.
        if (parameter < 0 || parameter > walk.end - walk.at)
            return false;
        walk.at += parameter;
        return true;
    case Action::unicode:
        if (hasParameter)
            walk.fallback = Top(walk).uc;
        return true;
    case Action::unicodeSkip:
        if (!hasParameter || parameter < 0 || !OwnLevel(walk))
            return false;
        Top(walk).uc = parameter;
        return true;
    case Action::ansiCodePage:
        walk.ansiLead = LeadOfCodePage(parameter);
        ResolveFonts(walk);
        return true;
    case Action::defaultFont:
        walk.defaultFont = parameter;
        ResolveFonts(walk);
        return true;
    case Action::font:
    case Action::fontCharset:
    case Action::fontCodePage:
        return ObeyFont(walk, action, parameter);
    case Action::fontTable:
        if (walk.fontTableDepth == 0)
            walk.fontTableDepth = walk.depth;
        Hide(walk);
        return true;
    case Action::hidden:
        Hide(walk);
        return true;
    case Action::shown:
        return true;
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
    walk.trailDue = false;
    const Word* word = FindWord(bytes + start, length);
    if (walk.starred) {
        walk.starred = false;
        if (word == nullptr || word->action != Action::shown)
            Hide(walk);
    }
    return word == nullptr || Obey(walk, word->action, hasParameter, negative ? -parameter : parameter);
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
        // The second byte of a character, or a first byte whose second, escaped or plain, follows.
        walk.trailDue = !walk.trailDue && IsLeadByte(walk, static_cast<unsigned char>(value));
    } else if (symbol == 0) {
        // The text ends at its zero.
        return false;
    } else {
        ++walk.at;
        walk.trailDue = false;
        walk.starred = walk.starred || symbol == '*';
        // A \* that no control word follows hides its group whatever comes next.
        if (walk.starred && !(walk.at + 1 < walk.end && bytes[walk.at] == '\\' && IsLetter(bytes[walk.at + 1]))) {
            walk.starred = false;
            Hide(walk);
        }
    }
    CountFallback(walk);
    return true;
}

void OpenGroup(Walk& walk)
{
    ++walk.depth;
    walk.fallback = 0;
    walk.trailDue = false;
    walk.starred = false;
}

// Ends the group that `}` closes, restoring the state of the one around it.
void CloseGroup(Walk& walk)
{
    if (Top(walk).depth == walk.depth)
        --walk.levelTop;
    if (walk.hiddenDepth == walk.depth)
        walk.hiddenDepth = 0;
    if (walk.fontTableDepth == walk.depth) {
        walk.fontTableDepth = 0;
        walk.fontEntry = -1;
        ResolveFonts(walk);
    }
    --walk.depth;
    walk.fallback = 0;
    walk.trailDue = false;
    walk.starred = false;
}

// A raw first byte of a double-byte character: its second byte goes with it, escaped or plain, whatever it is, and
// each counts as a character a \uN skips. False at a zero in its place.
bool ReadDoubleByte(Walk& walk)
{
    ++walk.at;
    CountFallback(walk);
    if (walk.at == walk.end)
        return true;
    const unsigned char* next = walk.bytes + walk.at;
    if (walk.end - walk.at >= 4 && next[0] == '\\' && next[1] == '\'') {
        walk.trailDue = true;
        return true;
    }
    if (*next == 0)
        return false;
    ++walk.at;
    CountFallback(walk);
    return true;
}

// Bytes that end a run of text: braces, backslashes, line breaks (not text) and the zero that ends the block.
bool EndsText(unsigned char byte)
{
    return byte == '{' || byte == '}' || byte == '\\' || byte == '\r' || byte == '\n' || byte == 0;
}

// What a byte is to a run of plain text: a letter, another single ASCII byte, or one that stops the run.
enum PlainKind : unsigned char { plainByte, plainLetter, stopsRun };

struct PlainKinds {
    unsigned char kind[256];
};

constexpr PlainKinds MakePlainKinds()
{
    PlainKinds table{};
    for (int byte = 0; byte < 256; ++byte) {
        const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        const bool stops =
            byte >= 0x80 || byte == '{' || byte == '}' || byte == '\\' || byte == '\r' || byte == '\n' || byte == 0;
        table.kind[byte] = stops ? stopsRun : letter ? plainLetter : plainByte;
    }
    return table;
}

constexpr PlainKinds plainKinds = MakePlainKinds();

// The common stretch of text: single ASCII bytes that nothing stands in for, inverted when shown. Returns where it
// stopped: at the end, at a byte that ends the text, or at one of 0x80 and above, which may begin a double-byte
// character.
std::int32_t ReadPlainRun(unsigned char* bytes, std::int32_t at, std::int32_t end, bool shown)
{
    // A letter's case bit, when the text is shown.
    const unsigned char flip = shown ? 0x20 : 0;
    for (unsigned kind; at < end && (kind = plainKinds.kind[bytes[at]]) != stopsRun; ++at)
        bytes[at] ^= static_cast<unsigned char>(kind * flip);
    return at;
}

// A run of text bytes up to the next brace, backslash, line break or zero: each inverted when it is shown, is
// neither part of a double-byte character nor stands in for a \uN. Line breaks in the block are not text.
bool ReadText(Walk& walk)
{
    unsigned char* bytes = walk.bytes;
    while (walk.at < walk.end) {
        if (!walk.trailDue && walk.fallback == 0)
            walk.at = ReadPlainRun(bytes, walk.at, walk.end, walk.hiddenDepth == 0);
        if (walk.at == walk.end)
            break;
        const unsigned char byte = bytes[walk.at];
        if (EndsText(byte))
            return true;
        if (walk.trailDue) {
            walk.trailDue = false;
        } else if (byte >= 0x80 && IsLeadByte(walk, byte)) {
            if (!ReadDoubleByte(walk))
                return false;
            continue;
        } else if (walk.fallback == 0 && walk.hiddenDepth == 0) {
            InvertSingle(bytes + walk.at);
        }
        CountFallback(walk);
        ++walk.at;
    }
    return true;
}

bool ReadNext(Walk& walk)
{
    const unsigned char byte = walk.bytes[walk.at];
    switch (byte) {
    case '{':
        OpenGroup(walk);
        ++walk.at;
        return true;
    case '}':
        CloseGroup(walk);
        ++walk.at;
        return true;
    case '\\':
        if (++walk.at == walk.end)
            return false;
        return IsLetter(walk.bytes[walk.at]) ? ReadWord(walk) : ReadSymbol(walk);
    case '\r':
    case '\n':
        ++walk.at;
        return true;
    case 0:
        // The text ends at its first zero outside \bin data; a group is still open.
        return false;
    default:
        return ReadText(walk);
    }
}

} // namespace

bool InvertRtfCase(char* text, std::int32_t length)
{
    if (length < 5 || std::memcmp(text, "{\\rtf", 5) != 0)
        return false;
    // The font table makes the walk too large to clear at once; its fonts are set as the table declares them.
    static_assert(sizeof(Walk) < 16384, "the walk lives on the stack");
    Walk walk;
    std::memset(static_cast<void*>(&walk), 0, offsetof(Walk, fonts));
    walk.bytes = reinterpret_cast<unsigned char*>(text);
    walk.end = length;
    walk.defaultFont = -1;
    walk.fontEntry = -1;
    walk.levels[0] = Level{0, 1, -1, 0};
    while (walk.at < walk.end) {
        if (!ReadNext(walk))
            return false;
        // What follows the group that \rtf opens is not part of the document.
        if (walk.depth == 0)
            return true;
    }
    return false;
}
