// libFuzzer target for the text rule: any bytes, any set of lead bytes. The first 32 input bytes pick the
// lead bytes (one bit each), the next how many times the rest is repeated to make the text, so that texts
// reach the lengths where the fast paths' counters fill. Every implementation must keep the rule's promises, and
// the one-pass operations must give what the two-pass ones give.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/case_paths.h"
#include "core/case_rule.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool InLetterRange(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// Marks the bytes that belong to a double-byte character, walking from the start as the code page does.
std::vector<bool> DoubleByteParts(const unsigned char* text, std::size_t length, const unsigned char* leadBytes)
{
    std::vector<bool> parts(length);
    for (std::size_t i = 0; leadBytes && i < length; ++i) {
        if (leadBytes[text[i]] && i + 1 < length) {
            parts[i] = parts[i + 1] = true;
            ++i;
        }
    }
    return parts;
}

void CheckPaths(const std::vector<unsigned char>& original, const unsigned char* leadBytes)
{
    const auto length = static_cast<std::int32_t>(original.size());
    const std::vector<bool> parts = DoubleByteParts(original.data(), original.size(), leadBytes);
    std::int32_t recount = 0;
    for (std::size_t i = 0; i < original.size(); ++i)
        recount += !parts[i] && original[i] >= 'a' && original[i] <= 'z';

    std::vector<unsigned char> portable = original, narrow = original, sse2 = original, api = original;
    Check(CountLowercasePortable<std::uint64_t>(original.data(), length, leadBytes) == recount);
    InvertCasePortable<std::uint64_t>(portable.data(), length, leadBytes);
    Check(portable.size() == original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        const bool changes = !parts[i] && InLetterRange(original[i]);
        Check(portable[i] == (changes ? (original[i] ^ 0x20) : original[i]));
    }
    Check(CountLowercasePortable<std::uint32_t>(original.data(), length, leadBytes) == recount);
    InvertCasePortable<std::uint32_t>(narrow.data(), length, leadBytes);
    Check(narrow == portable);
    if (HasSse2Path()) {
        Check(CountLowercaseSse2<std::uint64_t>(original.data(), length, leadBytes) == recount);
        InvertCaseSse2<std::uint64_t>(sse2.data(), length, leadBytes);
        Check(sse2 == portable);
        sse2 = original;
        Check(CountLowercaseSse2<std::uint32_t>(original.data(), length, leadBytes) == recount);
        InvertCaseSse2<std::uint32_t>(sse2.data(), length, leadBytes);
        Check(sse2 == portable);
    }
    Check(CountLowercase(reinterpret_cast<const char*>(original.data()), length, leadBytes) == recount);
    InvertCase(reinterpret_cast<char*>(api.data()), length, leadBytes);
    Check(api == portable);
    // Inverting twice restores the text unless a letter is itself a lead byte (no real code page has one):
    // then the first inversion changes where characters begin.
    bool letterLeads = false;
    for (int byte = 0; leadBytes && byte < 256; ++byte)
        letterLeads |= leadBytes[byte] && InLetterRange(static_cast<unsigned char>(byte));
    InvertCasePortable<std::uint64_t>(portable.data(), length, leadBytes);
    Check(letterLeads || portable == original);
}

using Bytes = std::vector<unsigned char>;

bool operator==(TextMeasure a, TextMeasure b)
{
    return a.length == b.length && a.lowercase == b.lowercase;
}

// `block` is measured to its end, where the sanitizer watches; it often holds a zero from the input.
void CheckOnePass(const Bytes& block, const unsigned char* leadBytes)
{
    const auto limit = static_cast<std::int32_t>(block.size());
    // An empty vector's data may be null, which memchr must not be given.
    const void* zero = block.empty() ? nullptr : std::memchr(block.data(), 0, block.size());
    const std::int32_t length =
        zero ? static_cast<std::int32_t>(static_cast<const unsigned char*>(zero) - block.data()) : limit;
    const auto* text = reinterpret_cast<const char*>(block.data());
    const TextMeasure expected{length, CountLowercase(text, length, leadBytes)};
    Check(MeasureText(text, limit, leadBytes) == expected);
    Check(MeasureTextPortable<std::uint64_t>(block.data(), limit, leadBytes) == expected);
    Check(MeasureTextPortable<std::uint32_t>(block.data(), limit, leadBytes) == expected);
    if (HasSse2Path()) {
        Check(MeasureTextSse2<std::uint64_t>(block.data(), limit, leadBytes) == expected);
        Check(MeasureTextSse2<std::uint32_t>(block.data(), limit, leadBytes) == expected);
        Check(MeasureTextSse2WithoutPopcnt<std::uint64_t>(block.data(), limit, leadBytes) == expected);
        Check(MeasureTextSse2WithoutPopcnt<std::uint32_t>(block.data(), limit, leadBytes) == expected);
    }

    // Exact-size copies of the text before the zero, for the sanitizer again.
    Bytes inverted(block.begin(), block.begin() + length);
    InvertCase(reinterpret_cast<char*>(inverted.data()), length, leadBytes);
    const auto copyEquals =
        [&](void (*invertInto)(unsigned char*, const unsigned char*, std::int32_t, const unsigned char*)) {
            Bytes copy(static_cast<std::size_t>(length));
            invertInto(copy.data(), block.data(), length, leadBytes);
            Check(copy == inverted);
            Bytes inPlace(block.begin(), block.begin() + length);
            invertInto(inPlace.data(), inPlace.data(), length, leadBytes);
            Check(inPlace == inverted);
        };
    copyEquals(
        [](unsigned char* destination, const unsigned char* source, std::int32_t size, const unsigned char* leads) {
            InvertCaseInto(reinterpret_cast<char*>(destination), reinterpret_cast<const char*>(source), size, leads);
        });
    copyEquals(InvertCaseIntoPortable<std::uint64_t>);
    copyEquals(InvertCaseIntoPortable<std::uint32_t>);
    if (HasSse2Path()) {
        copyEquals(InvertCaseIntoSse2<std::uint64_t>);
        copyEquals(InvertCaseIntoSse2<std::uint32_t>);
    }
}

// The same bytes read as UTF-16 code units: every path finds the same length and makes the same swap.
void CheckWide(const Bytes& block)
{
    std::vector<char16_t> units(block.size() / 2);
    if (!units.empty())
        std::memcpy(units.data(), block.data(), units.size() * 2);
    const auto limit = static_cast<std::int32_t>(units.size());
    const TextMeasure measure = MeasureWideTextPortable(units.data(), limit);
    Check(measure == MeasureWideText(units.data(), limit));
    Check(!HasSse2Path() || measure == MeasureWideTextSse2(units.data(), limit));
    std::int32_t lowercase = 0;
    for (std::int32_t i = 0; i < measure.length; ++i)
        lowercase += units[i] >= u'a' && units[i] <= u'z';
    Check(measure.lowercase == lowercase);
    std::vector<char16_t> portable(units.size()), sse2(units.size()), inPlace = units;
    InvertWideCaseIntoPortable(portable.data(), units.data(), limit);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool letter = units[i] < 0x80 && InLetterRange(static_cast<unsigned char>(units[i]));
        Check(portable[i] == (letter ? (units[i] ^ 0x20) : units[i]));
    }
    InvertWideCaseInto(inPlace.data(), inPlace.data(), limit);
    Check(inPlace == portable);
    if (HasSse2Path()) {
        InvertWideCaseIntoSse2(sse2.data(), units.data(), limit);
        Check(sse2 == portable);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AllowSse2(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 33)
        return 0;
    unsigned char leadBytes[256];
    for (int byte = 0; byte < 256; ++byte)
        leadBytes[byte] = (data[byte / 8] >> (byte % 8)) & 1;
    // Up to 256 copies, and no more than 64 KiB, so that each run stays quick.
    const std::size_t piece = size - 33;
    std::size_t repeats = 1 + data[32];
    if (piece * repeats > 64 << 10)
        repeats = std::max<std::size_t>(1, (64 << 10) / piece);
    // An exact-size copy, so the sanitizer sees any read or write past the text.
    std::vector<unsigned char> text;
    text.reserve(piece * repeats);
    for (std::size_t k = 0; k < repeats; ++k)
        text.insert(text.end(), data + 33, data + size);
    CheckPaths(text, nullptr);
    CheckPaths(text, leadBytes);
    CheckOnePass(text, nullptr);
    CheckOnePass(text, leadBytes);
    CheckWide(text);
    return 0;
}
