// The text rule's entry points: measuring, judging, and handing the work to the fastest path this processor has.
#include "core/case_rule.h"

#include <cstring>

#include "core/case_paths.h"

namespace {

// Off until the program says the system saves SSE registers: before that, an SSE2 instruction could fault.
bool useSse2 = false;

} // namespace

void AllowSse2(bool systemSupportsSse2)
{
    useSse2 = systemSupportsSse2 && HasSse2Path();
}

bool UsesSse2()
{
    return useSse2;
}

std::int32_t TextLength(const char* text)
{
    return static_cast<std::int32_t>(std::strlen(text));
}

std::int32_t CountLowercase(const char* text, std::int32_t length, const unsigned char* leadBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return useSse2 ? CountLowercaseSse2<Sse2BlockMask>(bytes, length, leadBytes)
                   : CountLowercasePortable<MachineWord>(bytes, length, leadBytes);
}

TextMeasure MeasureText(const char* text, std::int32_t limit, const unsigned char* leadBytes)
{
    const void* zero = std::memchr(text, 0, static_cast<std::size_t>(limit));
    const std::int32_t length = zero ? static_cast<std::int32_t>(static_cast<const char*>(zero) - text) : limit;
    return TextMeasure{length, CountLowercase(text, length, leadBytes)};
}

bool IsMostlyLowercase(std::int32_t length, std::int32_t lowercase)
{
    return lowercase > length / 2;
}

void InvertCase(char* text, std::int32_t length, const unsigned char* leadBytes)
{
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    if (useSse2)
        InvertCaseSse2<Sse2BlockMask>(bytes, length, leadBytes);
    else
        InvertCasePortable<MachineWord>(bytes, length, leadBytes);
}

void InvertCaseInto(char* destination, const char* source, std::int32_t length, const unsigned char* leadBytes)
{
    if (destination != source)
        std::memcpy(destination, source, static_cast<std::size_t>(length));
    InvertCase(destination, length, leadBytes);
}

std::int32_t WideTextLength(const char16_t* text, std::int32_t limit)
{
    std::int32_t length = 0;
    while (length < limit && text[length] != 0)
        ++length;
    return length;
}

void InvertWideCaseInto(char16_t* destination, const char16_t* source, std::int32_t length)
{
    for (std::int32_t at = 0; at < length; ++at) {
        const char16_t unit = source[at];
        const bool letter = (unit | 0x20) >= u'a' && (unit | 0x20) <= u'z';
        destination[at] = letter ? static_cast<char16_t>(unit ^ 0x20) : unit;
    }
}

void MarkLeadByteRanges(const unsigned char* ranges, int rangeBytes, unsigned char leadBytes[256])
{
    std::memset(leadBytes, 0, 256);
    for (int i = 0; i + 1 < rangeBytes && (ranges[i] != 0 || ranges[i + 1] != 0); i += 2) {
        for (int byte = ranges[i]; byte <= ranges[i + 1]; ++byte)
            leadBytes[byte] = 1;
    }
}
