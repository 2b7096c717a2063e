// The header of a Windows "HTML Format" block: `Key:Value` lines before the HTML, whose offsets place it.
#include "core/html_format_header.h"

#include <cstdint>

#include "core/byte_rule.h"

namespace {

// The blanks writers put around a value ("StartHTML: 00000097 ", as a format string with a space writes it).
bool IsBlank(unsigned char byte)
{
    return byte == ' ' || byte == '\t';
}

// The keys the reader needs, in the order of the values below. Keys are matched whatever their case; every other
// key (SourceURL, a writer's own) is passed over, wherever it stands.
const char* const offsetKeys[] = {"version",     "starthtml",      "endhtml",     "startfragment",
                                  "endfragment", "startselection", "endselection"};
enum { Version, StartHtml, EndHtml, StartFragment, EndFragment, StartSelection, EndSelection, KeyCount };
// A key the header did not give; -1 is a value, "none" for StartHTML and EndHTML and for the selection.
constexpr std::int32_t absent = -2;

bool SameKey(const unsigned char* key, std::int32_t length, const char* lowercase)
{
    for (std::int32_t k = 0; k < length; ++k) {
        if ((key[k] | 0x20) != static_cast<unsigned char>(lowercase[k]))
            return false;
    }
    return lowercase[length] == 0;
}

// An offset: decimal digits up to the largest 32-bit number (writers pad them with zeros), with a '+' or, for -1,
// a '-' before them, and blanks around, as the C library's number readers that Windows' readers use take them.
// Anything else on the line makes it no number.
std::int32_t ParseOffset(const unsigned char* value, std::int32_t length)
{
    while (length > 0 && IsBlank(value[length - 1]))
        --length;
    std::int32_t k = 0;
    while (k < length && IsBlank(value[k]))
        ++k;
    const bool negative = k < length && value[k] == '-';
    k += k < length && (value[k] == '-' || value[k] == '+');
    if (k == length)
        return absent;
    std::int32_t number = 0;
    for (; k < length; ++k) {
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
// not one (a key holds no '<' and no line end), or at the first offset already read. -1 when a line is left open
// or a key the reader needs repeats or has no number.
std::int32_t ReadHeader(const unsigned char* bytes, std::int32_t length, std::int32_t values[KeyCount])
{
    std::int32_t stop = length;
    std::int32_t at = 0;
    while (at < stop) {
        std::int32_t colon = at;
        while (colon < length && bytes[colon] != ':' && bytes[colon] != '<' && bytes[colon] != '\r' &&
               bytes[colon] != '\n')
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

bool InOrder(std::int32_t first, std::int32_t second, std::int32_t third)
{
    return first <= second && second <= third;
}

} // namespace

bool FindHtmlPart(const unsigned char* bytes, std::int32_t length, std::int32_t* begin, std::int32_t* end)
{
    std::int32_t values[KeyCount];
    for (std::int32_t& value : values)
        value = absent;
    const std::int32_t headerEnd = ReadHeader(bytes, length, values);
    for (int key = Version; key <= EndFragment; ++key) {
        if (values[key] == absent)
            return false;
    }
    if (values[StartFragment] < 0 || values[EndFragment] < 0)
        return false;
    if (values[StartHtml] == -1 || values[EndHtml] == -1) {
        if (values[StartHtml] != values[EndHtml])
            return false;
        values[StartHtml] = values[StartFragment];
        values[EndHtml] = values[EndFragment];
    }
    // The selection is optional: both given or neither, and -1 for both says there is none.
    if ((values[StartSelection] == absent) != (values[EndSelection] == absent) ||
        (values[StartSelection] == -1) != (values[EndSelection] == -1))
        return false;
    const bool selection = values[StartSelection] >= 0;
    if (headerEnd < 0 || values[StartHtml] < headerEnd ||
        !InOrder(values[StartHtml], values[StartFragment], values[EndFragment]) ||
        !InOrder(values[EndFragment], values[EndHtml], length))
        return false;
    if (selection && !InOrder(values[StartFragment], values[StartSelection], values[EndSelection]))
        return false;
    if (selection && values[EndSelection] > values[EndFragment])
        return false;
    *begin = values[StartHtml];
    *end = values[EndHtml];
    return true;
}
