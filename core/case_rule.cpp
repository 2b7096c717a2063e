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
    // Both must hold: the program's word that the system saves SSE registers, and HasSse2Path,
    // which is false when the processor or the build's target lacks SSE2.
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
    // The SSE2 path runs in blocks sized by Sse2BlockMask (64 bytes on 64-bit builds, 32
    // otherwise); the portable path uses pointer-wide words.
    return useSse2 ? CountLowercaseSse2<Sse2BlockMask>(bytes, length, leadBytes)
                   : CountLowercasePortable<MachineWord>(bytes, length, leadBytes);
}

TextMeasure MeasureText(const char* text, std::int32_t limit, const unsigned char* leadBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return useSse2 ? MeasureTextSse2<Sse2BlockMask>(bytes, limit, leadBytes)
                   : MeasureTextPortable<MachineWord>(bytes, limit, leadBytes);
}

bool IsMostlyLowercase(std::int32_t length, std::int32_t lowercase)
{
    // Worked example: for length 7, 7 / 2 is 3, so 4 small letters are needed; for length 0 the
    // answer is always false.
    return lowercase > length / 2;
}

void InvertCase(char* text, std::int32_t length, const unsigned char* leadBytes)
{
    // The same pointer serves as source and destination, the one overlap InvertCaseInto accepts.
    InvertCaseInto(text, text, length, leadBytes);
}

void InvertCaseInto(char* destination, const char* source, std::int32_t length, const unsigned char* leadBytes)
{
    auto* to = reinterpret_cast<unsigned char*>(destination);
    const auto* from = reinterpret_cast<const unsigned char*>(source);
    if (useSse2)
        InvertCaseIntoSse2<Sse2BlockMask>(to, from, length, leadBytes);
    else
        InvertCaseIntoPortable<MachineWord>(to, from, length, leadBytes);
}

TextMeasure MeasureWideText(const char16_t* text, std::int32_t limit)
{
    return useSse2 ? MeasureWideTextSse2(text, limit) : MeasureWideTextPortable(text, limit);
}

void InvertWideCaseInto(char16_t* destination, const char16_t* source, std::int32_t length)
{
    if (useSse2)
        InvertWideCaseIntoSse2(destination, source, length);
    else
        InvertWideCaseIntoPortable(destination, source, length);
}

void MarkLeadByteRanges(const unsigned char* ranges, int rangeBytes, unsigned char leadBytes[256])
{
    // Cleared first, so no mark from an earlier code page survives in a reused table.
    std::memset(leadBytes, 0, 256);
    // An odd trailing byte without a partner is ignored.
    for (int i = 0; i + 1 < rangeBytes && (ranges[i] != 0 || ranges[i + 1] != 0); i += 2) {
        // `byte` is an int, so a range ending at 0xFF still stops instead of wrapping; for example
        // (0x81, 0x9F) marks 31 entries.
        for (int byte = ranges[i]; byte <= ranges[i + 1]; ++byte)
            leadBytes[byte] = 1;
    }
}
