// The portable implementation: whole machine words at a time (SWAR), plain C++ for any processor.
#include <cstring>

#include "core/byte_rule.h"
#include "core/case_paths.h"

namespace {

template <typename Word>
constexpr Word ones = ~Word{0} / 0xFF; // 0x0101...01
template <typename Word>
constexpr Word highBits = ones<Word> * 0x80;
template <typename Word>
constexpr Word lowBits = ones<Word> * 0x7F;

template <typename Word>
Word Load(const unsigned char* at)
{
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

template <typename Word>
void Store(unsigned char* at, Word word)
{
    std::memcpy(at, &word, sizeof word);
}

// 0x80 in each byte of `word` that lies in [first, first + 25]; bytes from 0x80 up never match. Adding
// 0x80 - first to the low seven bits sets a byte's top bit from `first` on, adding 0x80 - (first + 26) from
// one past the range on; neither sum carries into the next byte.
template <typename Word>
Word InRange(Word word, unsigned first)
{
    const Word low = word & lowBits<Word>;
    const Word fromFirst = low + ones<Word> * (0x80 - first);
    const Word pastLast = low + ones<Word> * (0x80 - first - 26);
    return fromFirst & ~pastLast & ~word & highBits<Word>;
}

template <typename Word>
Word SmallLetters(Word word)
{
    return InRange(word, 0x61);
}

template <typename Word>
Word Letters(Word word)
{
    return InRange<Word>(word | ones<Word> * 0x20, 0x61);
}

template <typename Word>
void InvertWord(unsigned char* at)
{
    const Word word = Load<Word>(at);
    Store<Word>(at, word ^ (Letters(word) >> 2));
}

template <typename Word>
bool IsAsciiWord(const unsigned char* at)
{
    return (Load<Word>(at) & highBits<Word>) == 0;
}

template <typename Word>
std::int32_t SumBytes(Word counters)
{
    std::int32_t sum = 0;
    for (unsigned i = 0; i < sizeof(Word); ++i, counters >>= 8)
        sum += static_cast<std::int32_t>(counters & 0xFF);
    return sum;
}

template <typename Word>
std::int32_t CountWholeWords(const unsigned char* text, std::int32_t words)
{
    std::int32_t count = 0;
    while (words > 0) {
        // Each byte of `counters` counts one lane; 255 words fill it at most.
        const std::int32_t batch = words < 255 ? words : 255;
        Word counters = 0;
        for (std::int32_t i = 0; i < batch; ++i, text += sizeof(Word))
            counters += SmallLetters(Load<Word>(text)) >> 7;
        count += SumBytes(counters);
        words -= batch;
    }
    return count;
}

// Walks a text with lead bytes. Blocks of `Width` bytes that hold no byte from 0x80 up go to `block` whole;
// elsewhere the walk steps one character at a time.
template <int Width, typename Byte, typename IsAsciiBlock, typename Block, typename Single>
void WalkCharacters(Byte* text, std::int32_t length, const unsigned char* leadBytes, IsAsciiBlock isAsciiBlock,
                    Block block, Single single)
{
    const bool blocksAllowed = !HasAsciiLeadByte(leadBytes);
    std::int32_t i = 0;
    while (i < length) {
        if (blocksAllowed && length - i >= Width && isAsciiBlock(text + i)) {
            block(text + i);
            i += Width;
            continue;
        }
        // At most one block check per `Width` bytes, however dense the double-byte characters are.
        const std::int32_t stop = length - i > Width ? i + Width : length;
        i = WalkSingles(text, i, stop, length, leadBytes, single);
    }
}

} // namespace

template <typename Word>
std::int32_t CountLowercasePortable(const unsigned char* text, std::int32_t length, const unsigned char* leadBytes)
{
    constexpr int wordBytes = sizeof(Word);
    std::int32_t count = 0;
    if (leadBytes != nullptr) {
        WalkCharacters<wordBytes>(
            text, length, leadBytes, IsAsciiWord<Word>,
            [&](const unsigned char* at) { count += CountWholeWords<Word>(at, 1); },
            [&](const unsigned char* at) { count += IsSmallLetter(*at); });
        return count;
    }
    const std::int32_t words = length / wordBytes;
    count = CountWholeWords<Word>(text, words);
    for (std::int32_t i = words * wordBytes; i < length; ++i)
        count += IsSmallLetter(text[i]);
    return count;
}

template <typename Word>
void InvertCasePortable(unsigned char* text, std::int32_t length, const unsigned char* leadBytes)
{
    constexpr int wordBytes = sizeof(Word);
    if (leadBytes != nullptr) {
        WalkCharacters<wordBytes>(text, length, leadBytes, IsAsciiWord<Word>, InvertWord<Word>, InvertSingle);
        return;
    }
    std::int32_t i = 0;
    for (; length - i >= wordBytes; i += wordBytes)
        InvertWord<Word>(text + i);
    for (; i < length; ++i)
        InvertSingle(text + i);
}

template std::int32_t CountLowercasePortable<std::uint32_t>(const unsigned char*, std::int32_t, const unsigned char*);
template std::int32_t CountLowercasePortable<std::uint64_t>(const unsigned char*, std::int32_t, const unsigned char*);
template void InvertCasePortable<std::uint32_t>(unsigned char*, std::int32_t, const unsigned char*);
template void InvertCasePortable<std::uint64_t>(unsigned char*, std::int32_t, const unsigned char*);
