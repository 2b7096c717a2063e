// The HTML reader: finds the HTML part through the "HTML Format" header, then walks it once as a browser
// tokenizes it, swapping the case of the letters in text.
#include "core/html_case.h"

#include <cstring>

#include "core/byte_rule.h"

namespace {

using Bytes = unsigned char*;

bool IsDigit(unsigned char byte)
{
    return static_cast<unsigned char>(byte - '0') < 10;
}

bool IsHexDigit(unsigned char byte)
{
    return IsDigit(byte) || static_cast<unsigned char>((byte | 0x20) - 'a') < 6;
}

// The bytes HTML separates attributes with.
bool IsSpace(unsigned char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
}

// The keys the reader needs, in the order of the values below. Keys are matched whatever their case.
const char* const offsetKeys[] = {"version",     "starthtml",      "endhtml",     "startfragment",
                                  "endfragment", "startselection", "endselection"};
enum { Version, StartHtml, EndHtml, StartFragment, EndFragment, StartSelection, EndSelection, KeyCount };
// A key the header did not give; -1 is a value, "no context" for StartHTML and EndHTML.
constexpr std::int32_t absent = -2;

bool SameKey(const unsigned char* key, std::int32_t length, const char* lowercase)
{
    for (std::int32_t k = 0; k < length; ++k) {
        if ((key[k] | 0x20) != static_cast<unsigned char>(lowercase[k]))
            return false;
    }
    return lowercase[length] == 0;
}

// An offset: -1 or decimal digits up to the largest 32-bit number (producers pad them with zeros), nothing else on
// the line.
std::int32_t ParseOffset(const unsigned char* value, std::int32_t length)
{
    const bool negative = length > 0 && value[0] == '-';
    if (length == negative)
        return absent;
    std::int32_t number = 0;
    for (std::int32_t k = negative; k < length; ++k) {
        const int digit = value[k] - '0';
        if (!IsDigit(value[k]) || number > (INT32_MAX - digit) / 10)
            return absent;
        number = number * 10 + digit;
    }
    if (negative)
        return number == 1 ? -1 : absent;
    return number;
}

// Reads the header's `Key:Value` lines into `values` and returns where the header ends: at the first line that is
// not one, or at the first offset already read. -1 when a line is malformed or a key the reader needs repeats.
std::int32_t ReadHeader(const unsigned char* bytes, std::int32_t length, std::int32_t values[KeyCount])
{
    std::int32_t stop = length;
    std::int32_t at = 0;
    while (at < stop) {
        std::int32_t colon = at;
        while (colon < length && IsLetter(bytes[colon]))
            ++colon;
        if (colon == at || colon == length || bytes[colon] != ':')
            break;
        std::int32_t lineEnd = colon + 1;
        while (lineEnd < length && bytes[lineEnd] != '\r' && bytes[lineEnd] != '\n')
            ++lineEnd;
        if (lineEnd == length)
            return -1;
        for (int key = 0; key < KeyCount; ++key) {
            if (!SameKey(bytes + at, colon - at, offsetKeys[key]))
                continue;
            if (values[key] != absent)
                return -1;
            // The version's value is not checked: 0.9 and 1.0 are both in use and read alike.
            values[key] = key == Version ? 0 : ParseOffset(bytes + colon + 1, lineEnd - colon - 1);
            if (values[key] == absent)
                return -1;
            if (key != Version && values[key] >= 0 && values[key] < stop)
                stop = values[key];
        }
        at = lineEnd + (bytes[lineEnd] == '\r' && lineEnd + 1 < length && bytes[lineEnd + 1] == '\n') + 1;
    }
    return at;
}

// The part of the block a reader takes as HTML, from the header's offsets: StartHTML to EndHTML, or the fragment
// when both are -1. False when the header is missing a key or its offsets are out of order or past the block.
bool FindHtml(const unsigned char* bytes, std::int32_t length, std::int32_t* begin, std::int32_t* end)
{
    std::int32_t values[KeyCount];
    for (std::int32_t& value : values)
        value = absent;
    const std::int32_t headerEnd = ReadHeader(bytes, length, values);
    for (int key = Version; key <= EndFragment; ++key) {
        if (values[key] == absent)
            return false;
    }
    if (values[StartHtml] == -1 || values[EndHtml] == -1) {
        if (values[StartHtml] != values[EndHtml])
            return false;
        values[StartHtml] = values[StartFragment];
        values[EndHtml] = values[EndFragment];
    }
    if ((values[StartSelection] == absent) != (values[EndSelection] == absent))
        return false;
    const bool selection = values[StartSelection] != absent;
    if (headerEnd < 0 || values[StartHtml] < headerEnd || values[StartFragment] < values[StartHtml] ||
        values[EndFragment] < values[StartFragment] || values[EndHtml] < values[EndFragment] ||
        values[EndHtml] > length)
        return false;
    if (selection &&
        (values[StartSelection] < values[StartFragment] || values[EndSelection] < values[StartSelection] ||
         values[EndFragment] < values[EndSelection]))
        return false;
    *begin = values[StartHtml];
    *end = values[EndHtml];
    return true;
}

// Where the text goes on after the '&' at `at`: past a character reference, or just past the '&' when there is none.
// Numeric references (&#74, &#x4A) count with or without their ';', as browsers read them; a named one counts only
// with its ';' (&Eacute;), which every program that places HTML writes. Without the browser's list of names, any
// such name is kept: an unknown one then keeps its case, while a known one inverted would show another character.
std::int32_t SkipReference(const unsigned char* bytes, std::int32_t at, std::int32_t end)
{
    std::int32_t next = at + 1;
    if (next < end && bytes[next] == '#') {
        const bool hex = next + 1 < end && (bytes[next + 1] | 0x20) == 'x';
        const std::int32_t digits = next + 1 + hex;
        std::int32_t k = digits;
        while (k < end && (hex ? IsHexDigit(bytes[k]) : IsDigit(bytes[k])))
            ++k;
        return k > digits ? k : next + 1;
    }
    std::int32_t k = next;
    while (k < end && (IsLetter(bytes[k]) || IsDigit(bytes[k])))
        ++k;
    return k > next && IsLetter(bytes[next]) && k < end && bytes[k] == ';' ? k + 1 : next;
}

// The index after the first `byte` at or after `from`, -1 when there is none before `end`.
std::int32_t After(const unsigned char* bytes, std::int32_t from, std::int32_t end, unsigned char byte)
{
    if (from >= end)
        return -1;
    const void* found = std::memchr(bytes + from, byte, static_cast<std::size_t>(end - from));
    return found ? static_cast<std::int32_t>(static_cast<const unsigned char*>(found) - bytes) + 1 : -1;
}

// Elements whose content is raw text up to their end tag: code and style rules, which a reader is not shown.
const char* const rawTextElements[] = {"script", "style"};

// The index after a start or end tag whose name starts at `at`, -1 when the tag is left open. Attributes are
// followed as browsers follow them: a quote opens a value only right after '=', and a quoted value may hold '>'.
std::int32_t SkipTag(const unsigned char* bytes, std::int32_t at, std::int32_t end)
{
    while (at < end && !IsSpace(bytes[at]) && bytes[at] != '/' && bytes[at] != '>')
        ++at;
    for (;;) {
        while (at < end && (IsSpace(bytes[at]) || bytes[at] == '/'))
            ++at;
        if (at == end)
            return -1;
        if (bytes[at] == '>')
            return at + 1;
        // An attribute's name, whose first byte may be '='.
        ++at;
        while (at < end && !IsSpace(bytes[at]) && bytes[at] != '/' && bytes[at] != '>' && bytes[at] != '=')
            ++at;
        while (at < end && IsSpace(bytes[at]))
            ++at;
        if (at == end || bytes[at] != '=')
            continue;
        ++at;
        while (at < end && IsSpace(bytes[at]))
            ++at;
        if (at < end && (bytes[at] == '"' || bytes[at] == '\'')) {
            at = After(bytes, at + 1, end, bytes[at]);
            if (at < 0)
                return -1;
        } else {
            while (at < end && !IsSpace(bytes[at]) && bytes[at] != '>')
                ++at;
        }
    }
}

// True when the `length` bytes at `at` spell `lowercase` in any case.
bool SameName(const unsigned char* bytes, std::int32_t at, std::int32_t end, const char* lowercase, std::int32_t length)
{
    return end - at >= length && SameKey(bytes + at, length, lowercase);
}

// Where the raw text of a <script> or <style> ends: at the '<' of the first end tag of the same name, -1 when
// there is none.
std::int32_t SkipRawText(const unsigned char* bytes, std::int32_t at, std::int32_t end, const char* name,
                         std::int32_t length)
{
    for (;;) {
        at = After(bytes, at, end, '<');
        if (at < 0)
            return -1;
        const std::int32_t next = at + 1 + length;
        if (at < end && bytes[at] == '/' && SameName(bytes, at + 1, end, name, length) && next < end &&
            (IsSpace(bytes[next]) || bytes[next] == '/' || bytes[next] == '>'))
            return at - 1;
    }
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

// Where the text goes on after the '<' at `at`: past the tag, end tag, comment, declaration or processing
// instruction it opens (and past a script's or style's raw text), or just past the '<' when it is text itself.
// -1 when what it opens is left open.
std::int32_t SkipMarkup(const unsigned char* bytes, std::int32_t at, std::int32_t end)
{
    const std::int32_t next = at + 1;
    if (next == end)
        return end;
    if (IsLetter(bytes[next])) {
        const std::int32_t after = SkipTag(bytes, next, end);
        if (after < 0)
            return -1;
        for (const char* name : rawTextElements) {
            const auto length = static_cast<std::int32_t>(std::strlen(name));
            const std::int32_t nameEnd = next + length;
            if (SameName(bytes, next, end, name, length) && nameEnd < end &&
                (IsSpace(bytes[nameEnd]) || bytes[nameEnd] == '/' || bytes[nameEnd] == '>'))
                return SkipRawText(bytes, after, end, name, length);
        }
        return after;
    }
    if (bytes[next] == '/') {
        if (next + 1 < end && IsLetter(bytes[next + 1]))
            return SkipTag(bytes, next + 1, end);
        // "</" at the end is text; "</>" and "</" before anything else but a letter are skipped up to '>'.
        return next + 1 == end ? end : After(bytes, next + 1, end, '>');
    }
    if (bytes[next] == '!' && next + 2 < end && bytes[next + 1] == '-' && bytes[next + 2] == '-')
        return SkipComment(bytes, at, end);
    if (bytes[next] == '!' || bytes[next] == '?')
        return After(bytes, next + 1, end, '>');
    return next;
}

} // namespace

bool InvertHtmlFormatCase(char* text, std::int32_t length)
{
    const auto bytes = reinterpret_cast<Bytes>(text);
    std::int32_t at, end;
    if (length < 0 || !FindHtml(bytes, length, &at, &end))
        return false;
    while (at < end) {
        if (bytes[at] == '&') {
            at = SkipReference(bytes, at, end);
        } else if (bytes[at] == '<') {
            at = SkipMarkup(bytes, at, end);
            if (at < 0)
                return false;
        } else {
            InvertSingle(bytes + at);
            ++at;
        }
    }
    return true;
}
