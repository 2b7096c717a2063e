// The HTML reader: finds the HTML part through the "HTML Format" header, then walks it once as a browser's
// tokenizer does, with the steps of tree building that switch its state, swapping the case of the text shown.
#include "core/html_case.h"

#include <cstring>

#include "core/byte_rule.h"
#include "core/html_format_header.h"
#include "core/html_names.h"

namespace {

using Bytes = unsigned char*;

// What ends each part of a tag, as bits of a table over all bytes. Spaces are the bytes HTML separates attributes
// with (a CR counts, as browsers read it as a line feed).
enum : unsigned char { space = 1, endsName = 2, endsAttributeName = 4, endsValue = 8 };

struct TagBytes {
    unsigned char ends[256];
};

constexpr TagBytes MakeTagBytes()
{
    TagBytes table{};
    const char spaces[] = " \t\n\r\f";
    for (int k = 0; spaces[k] != 0; ++k)
        table.ends[static_cast<unsigned char>(spaces[k])] = space | endsName | endsAttributeName | endsValue;
    table.ends[static_cast<unsigned char>('/')] = endsName | endsAttributeName;
    table.ends[static_cast<unsigned char>('>')] = endsName | endsAttributeName | endsValue;
    table.ends[static_cast<unsigned char>('=')] = endsAttributeName;
    return table;
}

constexpr TagBytes tagBytes = MakeTagBytes();

bool Ends(unsigned char byte, unsigned char part)
{
    return (tagBytes.ends[byte] & part) != 0;
}

bool IsSpace(unsigned char byte)
{
    return Ends(byte, space);
}

// The bytes that end a tag's name; after "</title" only these make an end tag.
bool EndsName(unsigned char byte)
{
    return Ends(byte, endsName);
}

unsigned char Lower(unsigned char byte)
{
    return static_cast<unsigned char>(byte - 'A') < 26 ? byte | 0x20 : byte;
}

// True when the `length` bytes at `at`, all before `end`, spell `lowercase` in any case.
bool SameName(const unsigned char* bytes, std::int32_t at, std::int32_t end, const char* lowercase, std::int32_t length)
{
    if (end - at < length)
        return false;
    for (std::int32_t k = 0; k < length; ++k) {
        if (Lower(bytes[at + k]) != static_cast<unsigned char>(lowercase[k]))
            return false;
    }
    return true;
}

// True when the name of `length` bytes at `at` is `lowercase` in any case.
bool NameIs(const unsigned char* bytes, std::int32_t at, std::int32_t length, const char* lowercase)
{
    return static_cast<std::size_t>(length) == std::strlen(lowercase) &&
        SameName(bytes, at, at + length, lowercase, length);
}

// True when "</" and the name `lowercase` start at `at`, followed by a byte that ends a name.
bool IsEndTag(const unsigned char* bytes, std::int32_t at, std::int32_t end, const char* lowercase, std::int32_t length)
{
    const std::int32_t nameEnd = at + 2 + length;
    return nameEnd < end && bytes[at + 1] == '/' && SameName(bytes, at + 2, end, lowercase, length) &&
        EndsName(bytes[nameEnd]);
}

// The index of the first `byte` at or after `from`, `end` when there is none before it.
std::int32_t Find(const unsigned char* bytes, std::int32_t from, std::int32_t end, unsigned char byte)
{
    if (from >= end)
        return end;
    const void* found = std::memchr(bytes + from, byte, static_cast<std::size_t>(end - from));
    return found ? static_cast<std::int32_t>(static_cast<const unsigned char*>(found) - bytes) : end;
}

// The index after the first `byte` at or after `from`, -1 when there is none before `end`.
std::int32_t After(const unsigned char* bytes, std::int32_t from, std::int32_t end, unsigned char byte)
{
    const std::int32_t found = Find(bytes, from, end, byte);
    return found < end ? found + 1 : -1;
}

// The longest name of a named reference, without its ';'.
constexpr std::int32_t longestReferenceName = 32;

// Where the text goes on after the '&' at `at`, as a browser's tokenizer reads a character reference there: past
// the reference, with the letters after it swapped, or just past the '&' when there is none. Numeric references
// (&#74, &#x4A) count with or without their ';'; a named one counts with its ';' when it is a name, and without when
// it is one of the old names that count so (&nbsp). The letters after such a name (&notit; is "¬it;") are text, and
// so is a name that is none (&xyz;). Letters whose swap would make a reference where there was none, or another
// one (&lT; to &Lt;, "≪"; &notIN; to &notin;, "∉"), keep their case: the page then shows them as they were, not
// another character.
std::int32_t SkipReference(Bytes bytes, std::int32_t at, std::int32_t end)
{
    const std::int32_t next = at + 1;
    if (next < end && bytes[next] == '#') {
        const bool hex = next + 1 < end && (bytes[next + 1] | 0x20) == 'x';
        const std::int32_t digits = next + 1 + hex;
        std::int32_t k = digits;
        while (k < end && (hex ? IsHexDigit(bytes[k]) : IsDigit(bytes[k])))
            ++k;
        return k > digits ? k : next + 1;
    }
    std::int32_t nameEnd = next;
    while (nameEnd < end && nameEnd - next <= longestReferenceName &&
           (IsLetter(bytes[nameEnd]) || IsDigit(bytes[nameEnd])))
        ++nameEnd;
    const std::int32_t length = nameEnd - next;
    const bool semicolon = nameEnd < end && bytes[nameEnd] == ';';
    const std::int32_t reference = ReferenceNameLength(bytes + next, length, semicolon);
    if (reference >= length)
        return next + reference;
    unsigned char swapped[longestReferenceName + 1];
    for (std::int32_t k = 0; k < length; ++k)
        swapped[k] = k < reference ? bytes[next + k] : bytes[next + k] ^ (IsLetter(bytes[next + k]) ? 0x20 : 0);
    if (ReferenceNameLength(swapped, length, semicolon) == reference)
        std::memcpy(bytes + next, swapped, static_cast<std::size_t>(length));
    return nameEnd;
}

// What the text walk does with each byte: swap its case (0x20), stop at it, or pass it.
constexpr unsigned char swap = 0x20, stops = 1;

struct ByteTable {
    unsigned char action[256];
};

constexpr ByteTable MakeTextActions()
{
    ByteTable table{};
    for (int byte = 'A'; byte <= 'Z'; ++byte)
        table.action[byte] = table.action[byte | 0x20] = swap;
    table.action[static_cast<unsigned char>('<')] = table.action[static_cast<unsigned char>('&')] = stops;
    return table;
}

constexpr ByteTable textActions = MakeTextActions();

// Swaps the case of the text from `at` up to `stop`, or up to its first '<' when `markup` (in RCDATA a '<' is
// text); character references stay. Returns where it stopped.
std::int32_t InvertText(Bytes bytes, std::int32_t at, std::int32_t stop, bool markup)
{
    for (;;) {
        unsigned char action = 0;
        while (at < stop && (action = textActions.action[bytes[at]]) != stops) {
            bytes[at] ^= action;
            ++at;
        }
        if (at == stop || (bytes[at] == '<' && markup))
            return at;
        at = bytes[at] == '&' ? SkipReference(bytes, at, stop) : at + 1;
    }
}

// Swaps the case of every letter from `at` to `stop`: text where '&' starts nothing.
void InvertLetters(Bytes bytes, std::int32_t at, std::int32_t stop)
{
    for (; at < stop; ++at)
        InvertSingle(bytes + at);
}

struct Tag {
    std::int32_t after; // the index after its '>', -1 when it is left open
    std::int32_t nameLength;
    bool selfClosing; // ends in "/>"
};

// A start or end tag whose name starts at `at`. Attributes are followed as browsers follow them: a quote opens a
// value only right after '=', a quoted value may hold '>', and an unquoted one takes a '/' as its own. Each is handed
// to `attribute(name, nameLength, value, valueLength)`.
template <typename Attribute>
Tag ReadTag(const unsigned char* bytes, std::int32_t at, std::int32_t end, Attribute&& attribute)
{
    const std::int32_t name = at;
    while (at < end && !EndsName(bytes[at]))
        ++at;
    const std::int32_t nameLength = at - name;
    for (;;) {
        const std::int32_t gap = at;
        while (at < end && (IsSpace(bytes[at]) || bytes[at] == '/'))
            ++at;
        if (at == end)
            return {-1, nameLength, false};
        if (bytes[at] == '>')
            return {at + 1, nameLength, at > gap && bytes[at - 1] == '/'};
        // An attribute's name, whose first byte may be '='.
        const std::int32_t attributeName = at++;
        while (at < end && !Ends(bytes[at], endsAttributeName))
            ++at;
        const std::int32_t attributeNameLength = at - attributeName;
        while (at < end && IsSpace(bytes[at]))
            ++at;
        if (at == end || bytes[at] != '=') {
            attribute(attributeName, attributeNameLength, at, 0);
            continue;
        }
        ++at;
        while (at < end && IsSpace(bytes[at]))
            ++at;
        std::int32_t value = at;
        if (at < end && (bytes[at] == '"' || bytes[at] == '\'')) {
            value = at + 1;
            at = After(bytes, value, end, bytes[at]);
            if (at < 0)
                return {-1, nameLength, false};
            attribute(attributeName, attributeNameLength, value, at - 1 - value);
        } else {
            while (at < end && !Ends(bytes[at], endsValue))
                ++at;
            attribute(attributeName, attributeNameLength, value, at - value);
        }
    }
}

Tag ReadTag(const unsigned char* bytes, std::int32_t at, std::int32_t end)
{
    return ReadTag(bytes, at, end, [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) {});
}

// Where the code of a <script> ends: at the '<' of its end tag, -1 when there is none. As in browsers, after "<!--"
// the code may write "<script>...</script>" as a string: a "</script>" after "<script>" there does not end it, and
// "-->" goes back to plain code.
std::int32_t FindScriptEnd(const unsigned char* bytes, std::int32_t at, std::int32_t end)
{
    enum { plain, escaped, doubleEscaped } state = plain;
    std::int32_t dashes = 0;
    for (; at < end; ++at) {
        // Plain code changes state only at a '<'.
        if (state == plain && (at = Find(bytes, at, end, '<')) == end)
            return -1;
        const unsigned char byte = bytes[at];
        if (byte == '-') {
            ++dashes;
            continue;
        }
        if (byte == '>' && dashes >= 2)
            state = plain;
        dashes = 0;
        if (byte != '<')
            continue;
        if (state != doubleEscaped && IsEndTag(bytes, at, end, "script", 6))
            return at;
        if (state == plain && end - at >= 4 && bytes[at + 1] == '!' && bytes[at + 2] == '-' && bytes[at + 3] == '-') {
            state = escaped;
            dashes = 2;
            at += 3;
        } else if (state == escaped && at + 7 < end && SameName(bytes, at + 1, end, "script", 6) &&
                   EndsName(bytes[at + 7])) {
            state = doubleEscaped;
        } else if (state == doubleEscaped && IsEndTag(bytes, at, end, "script", 6)) {
            state = escaped;
        }
    }
    return -1;
}

// Where the content of a raw text or RCDATA element ends: at the '<' of its end tag, -1 when there is none.
std::int32_t FindEndTag(const unsigned char* bytes, std::int32_t at, std::int32_t end, const char* lowercase,
                        std::int32_t length)
{
    for (at = Find(bytes, at, end, '<'); at < end; at = Find(bytes, at + 1, end, '<')) {
        if (IsEndTag(bytes, at, end, lowercase, length))
            return at;
    }
    return -1;
}

// The index after a comment that starts with "<!--" at `at`, -1 when it is left open. As in browsers, "<!-->" and
// "<!--->" are whole comments and "--!>" ends one too.
std::int32_t SkipComment(const unsigned char* bytes, std::int32_t at, std::int32_t end)
{
    at += 4;
    if (at < end && bytes[at] == '>')
        return at + 1;
    if (at + 1 < end && bytes[at] == '-' && bytes[at + 1] == '>')
        return at + 2;
    for (; at + 2 < end; ++at) {
        if (bytes[at] != '-' || bytes[at + 1] != '-')
            continue;
        if (bytes[at + 2] == '>')
            return at + 3;
        if (at + 3 < end && bytes[at + 2] == '!' && bytes[at + 3] == '>')
            return at + 4;
    }
    return -1;
}

// What an HTML element holds up to its end tag, for the elements whose start tag switches the tokenizer.
enum Content {
    hiddenRawText, // code or content for browsers that lack a feature: not shown
    shownRawText, // shown as written, '&' included
    shownRcdata, // shown, with its character references
    scriptCode,
    plainText, // shown as written up to the end of the page
    svgRoot,
    mathRoot,
};

struct ElementRule {
    const char* name;
    std::int32_t length;
    Content content;
};

// <noscript> as in a browser that runs scripts; <title> counts as shown: it is the page's name, which a browser
// shows in its title bar and a word processor keeps.
const ElementRule htmlElements[] = {
    {"script", 6, scriptCode},
    {"style", 5, hiddenRawText},
    {"iframe", 6, hiddenRawText},
    {"noembed", 7, hiddenRawText},
    {"noframes", 8, hiddenRawText},
    {"noscript", 8, hiddenRawText},
    {"xmp", 3, shownRawText},
    {"title", 5, shownRcdata},
    {"textarea", 8, shownRcdata},
    {"plaintext", 9, plainText},
    {"svg", 3, svgRoot},
    {"math", 4, mathRoot},
};

enum Namespace : unsigned char { svg, mathMl };

// An element open inside <svg> or <math> (foreign content), where tags are read as in XML.
struct Frame {
    std::int32_t nameAt;
    std::int32_t nameLength;
    Namespace space;
    bool integration; // start tags and text inside follow HTML's rules (<foreignObject>, <mi>, ...)
    bool hidden; // <script> or <style>: its text is code
};

struct ForeignName {
    const char* name;
    Namespace space;
};

const ForeignName integrationPoints[] = {{"foreignobject", svg}, {"desc", svg},  {"title", svg}, {"mi", mathMl},
                                         {"mo", mathMl},         {"mn", mathMl}, {"ms", mathMl}, {"mtext", mathMl}};

// HTML elements whose start tag ends the foreign content it appears in.
const char* const breakoutElements[] = {
    "b",     "big",   "blockquote", "body",   "br",   "center", "code",  "dd", "div",  "dl",   "dt",
    "em",    "embed", "h1",         "h2",     "h3",   "h4",     "h5",    "h6", "head", "hr",   "i",
    "img",   "li",    "listing",    "menu",   "meta", "nobr",   "ol",    "p",  "pre",  "ruby", "s",
    "small", "span",  "strong",     "strike", "sub",  "sup",    "table", "tt", "u",    "ul",   "var"};

// Deeper foreign content is refused; browsers too stop nesting elements at about this depth.
constexpr std::int32_t maxDepth = 512;

// The walk through the HTML part and the foreign elements open at its position.
struct Walk {
    Bytes bytes;
    std::int32_t end;
    std::int32_t depth;
    Frame frames[maxDepth];
};

// True when a start tag whose name starts at `name` follows HTML's rules: outside foreign content, and at an
// integration point, but for <mglyph> and <malignmark> in MathML's token elements (<mi>, ...), which stay MathML.
bool InHtml(const Walk& walk, std::int32_t name, std::int32_t length)
{
    if (walk.depth == 0)
        return true;
    const Frame& current = walk.frames[walk.depth - 1];
    if (!current.integration)
        return false;
    return current.space != mathMl || NameIs(walk.bytes, current.nameAt, current.nameLength, "annotation-xml") ||
        !(NameIs(walk.bytes, name, length, "mglyph") || NameIs(walk.bytes, name, length, "malignmark"));
}

bool Shown(const Walk& walk)
{
    return walk.depth == 0 || !walk.frames[walk.depth - 1].hidden;
}

// True when MathML's <annotation-xml> whose name starts at `name` holds HTML, as its first "encoding" attribute says.
bool HoldsHtml(const Walk& walk, std::int32_t name)
{
    int encodings = 0;
    bool html = false;
    ReadTag(walk.bytes, name, walk.end,
            [&](std::int32_t at, std::int32_t length, std::int32_t value, std::int32_t valueLength) {
                if (!NameIs(walk.bytes, at, length, "encoding") || encodings++ > 0)
                    return;
                html = NameIs(walk.bytes, value, valueLength, "text/html") ||
                    NameIs(walk.bytes, value, valueLength, "application/xhtml+xml");
            });
    return html;
}

bool Push(Walk& walk, std::int32_t name, std::int32_t length, Namespace space)
{
    if (walk.depth == maxDepth)
        return false;
    Frame& frame = walk.frames[walk.depth++];
    frame = {name, length, space, false,
             NameIs(walk.bytes, name, length, "script") || NameIs(walk.bytes, name, length, "style")};
    for (const ForeignName& point : integrationPoints)
        frame.integration = frame.integration || (point.space == space && NameIs(walk.bytes, name, length, point.name));
    if (space == mathMl && NameIs(walk.bytes, name, length, "annotation-xml"))
        frame.integration = HoldsHtml(walk, name);
    return true;
}

// Leaves the foreign elements up to the nearest integration point, as an HTML element that breaks out does.
void PopForeign(Walk& walk)
{
    while (walk.depth > 0 && !walk.frames[walk.depth - 1].integration)
        --walk.depth;
}

// Past the content of the element whose start tag ends at `at`, swapping the case of what is shown.
std::int32_t SkipContent(Walk& walk, std::int32_t at, const ElementRule& rule)
{
    if (rule.content == plainText) {
        InvertLetters(walk.bytes, at, walk.end);
        return walk.end;
    }
    const std::int32_t close = rule.content == scriptCode
        ? FindScriptEnd(walk.bytes, at, walk.end)
        : FindEndTag(walk.bytes, at, walk.end, rule.name, rule.length);
    if (close < 0)
        return -1;
    if (rule.content == shownRcdata)
        InvertText(walk.bytes, at, close, false);
    else if (rule.content == shownRawText)
        InvertLetters(walk.bytes, at, close);
    return ReadTag(walk.bytes, close + 2, walk.end).after;
}

// The first letters of the names in htmlElements, as bits, to pass over every other tag at once.
constexpr std::uint32_t htmlElementInitials = 1u << ('s' - 'a') | 1u << ('i' - 'a') | 1u << ('n' - 'a') |
    1u << ('x' - 'a') | 1u << ('t' - 'a') | 1u << ('p' - 'a') | 1u << ('m' - 'a');

std::int32_t HtmlStartTag(Walk& walk, std::int32_t name, const Tag& tag)
{
    if (tag.nameLength < 3 || tag.nameLength > 9 || (htmlElementInitials >> ((walk.bytes[name] | 0x20) - 'a') & 1) == 0)
        return tag.after;
    for (const ElementRule& rule : htmlElements) {
        if (rule.length != tag.nameLength || !SameName(walk.bytes, name, walk.end, rule.name, rule.length))
            continue;
        if (rule.content == svgRoot || rule.content == mathRoot) {
            const Namespace space = rule.content == svgRoot ? svg : mathMl;
            return tag.selfClosing || Push(walk, name, tag.nameLength, space) ? tag.after : -1;
        }
        return SkipContent(walk, tag.after, rule);
    }
    return tag.after;
}

// True when the start tag whose name starts at `name` ends foreign content: an HTML element's tag, and <font> with
// one of its HTML attributes.
bool BreaksOut(const Walk& walk, std::int32_t name, std::int32_t length)
{
    for (const char* breakout : breakoutElements) {
        if (NameIs(walk.bytes, name, length, breakout))
            return true;
    }
    if (!NameIs(walk.bytes, name, length, "font"))
        return false;
    bool html = false;
    ReadTag(walk.bytes, name, walk.end, [&](std::int32_t at, std::int32_t nameLength, std::int32_t, std::int32_t) {
        html = html || NameIs(walk.bytes, at, nameLength, "color") || NameIs(walk.bytes, at, nameLength, "face") ||
            NameIs(walk.bytes, at, nameLength, "size");
    });
    return html;
}

std::int32_t ForeignStartTag(Walk& walk, std::int32_t name, const Tag& tag)
{
    if (BreaksOut(walk, name, tag.nameLength)) {
        PopForeign(walk);
        return HtmlStartTag(walk, name, tag);
    }
    if (tag.selfClosing)
        return tag.after;
    const Frame& current = walk.frames[walk.depth - 1];
    // <svg> in MathML's <annotation-xml> starts SVG; every other element is in its parent's namespace.
    const bool svgRootInMath = current.space == mathMl &&
        NameIs(walk.bytes, current.nameAt, current.nameLength, "annotation-xml") &&
        NameIs(walk.bytes, name, tag.nameLength, "svg");
    return Push(walk, name, tag.nameLength, svgRootInMath ? svg : current.space) ? tag.after : -1;
}

bool SameNames(const unsigned char* bytes, std::int32_t first, std::int32_t second, std::int32_t length)
{
    for (std::int32_t k = 0; k < length; ++k) {
        if (Lower(bytes[first + k]) != Lower(bytes[second + k]))
            return false;
    }
    return true;
}

// An end tag closes the nearest open foreign element of its name, if any; </br> and </p> end foreign content.
void EndTag(Walk& walk, std::int32_t name, std::int32_t length)
{
    if (walk.depth == 0)
        return;
    if (NameIs(walk.bytes, name, length, "br") || NameIs(walk.bytes, name, length, "p")) {
        PopForeign(walk);
        return;
    }
    for (std::int32_t k = walk.depth; k-- > 0;) {
        const Frame& frame = walk.frames[k];
        if (frame.nameLength == length && SameNames(walk.bytes, frame.nameAt, name, length)) {
            walk.depth = k;
            return;
        }
    }
}

// Where the text goes on after the '<' at `at`: past the tag, end tag, comment, declaration, processing
// instruction or CDATA section it opens (and past the content of an element that switches the tokenizer), or just
// past the '<' when it is text itself. -1 when what it opens is left open.
std::int32_t SkipMarkup(Walk& walk, std::int32_t at)
{
    const unsigned char* bytes = walk.bytes;
    const std::int32_t end = walk.end, next = at + 1;
    if (next == end)
        return end;
    if (IsLetter(bytes[next])) {
        const Tag tag = ReadTag(bytes, next, end);
        if (tag.after < 0)
            return -1;
        return InHtml(walk, next, tag.nameLength) ? HtmlStartTag(walk, next, tag) : ForeignStartTag(walk, next, tag);
    }
    if (bytes[next] == '/') {
        if (next + 1 < end && IsLetter(bytes[next + 1])) {
            const Tag tag = ReadTag(bytes, next + 1, end);
            if (tag.after >= 0)
                EndTag(walk, next + 1, tag.nameLength);
            return tag.after;
        }
        // "</" at the end is text; "</>" and "</" before anything else but a letter are skipped up to '>'.
        return next + 1 == end ? end : After(bytes, next + 1, end, '>');
    }
    if (bytes[next] == '!' && next + 2 < end && bytes[next + 1] == '-' && bytes[next + 2] == '-')
        return SkipComment(bytes, at, end);
    // Only in foreign content is "<![CDATA[" text up to "]]>"; elsewhere it is skipped up to '>'.
    if (bytes[next] == '!' && walk.depth > 0 && end - next > 8 && std::memcmp(bytes + next, "![CDATA[", 8) == 0) {
        std::int32_t close = next + 8;
        while (close + 2 < end && !(bytes[close] == ']' && bytes[close + 1] == ']' && bytes[close + 2] == '>'))
            ++close;
        if (close + 2 >= end)
            return -1;
        if (Shown(walk))
            InvertLetters(walk.bytes, next + 8, close);
        return close + 3;
    }
    if (bytes[next] == '!' || bytes[next] == '?')
        return After(bytes, next + 1, end, '>');
    return next;
}

} // namespace

bool InvertHtmlFormatCase(char* text, std::int32_t length)
{
    Walk walk;
    walk.bytes = reinterpret_cast<Bytes>(text);
    walk.depth = 0;
    std::int32_t at;
    if (length < 0 || !FindHtmlPart(walk.bytes, length, &at, &walk.end))
        return false;
    while (at < walk.end) {
        const std::int32_t markup =
            Shown(walk) ? InvertText(walk.bytes, at, walk.end, true) : Find(walk.bytes, at, walk.end, '<');
        if (markup == walk.end)
            return true;
        at = SkipMarkup(walk, markup);
        if (at < 0)
            return false;
    }
    return true;
}
