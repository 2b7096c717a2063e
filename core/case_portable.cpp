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
void InvertWordInto(unsigned char* destination, const unsigned char* source)
{
    const Word word = Load<Word>(source);
    Store<Word>(destination, word ^ (Letters(word) >> 2));
}

template <typename Word>
bool IsAsciiWord(const unsigned char* at)
{
    return (Load<Word>(at) & highBits<Word>) == 0;
}

// Exact for the question "is any byte zero": a borrow can set a top bit only above a byte that is zero itself.
template <typename Word>
bool HasZeroByte(Word word)
{
    const Word borrowed = word - ones<Word>;
    return (borrowed & ~word & highBits<Word>) != 0;
}

// The small letters of one word: each lane holds 0 or 1, so one multiplication gathers them in the top byte.
template <typename Word>
std::int32_t CountWordLetters(Word word)
{
    return static_cast<std::int32_t>(((SmallLetters(word) >> 7) * ones<Word>) >> (8 * (sizeof(Word) - 1)));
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

// Whole words up to the word that holds the first zero, then byte by byte; nothing at or past `limit` is read.
template <typename Word>
TextMeasure MeasureSingleByteText(const unsigned char* text, std::int32_t limit)
{
    constexpr std::int32_t wordBytes = sizeof(Word);
    std::int32_t i = 0, count = 0;
    bool zeroAhead = false;
    while (!zeroAhead && limit - i >= wordBytes) {
        // Each byte of `counters` counts one lane; 255 words fill it at most.
        Word counters = 0;
        for (int words = 0; words < 255 && limit - i >= wordBytes; ++words, i += wordBytes) {
            const Word word = Load<Word>(text + i);
            zeroAhead = HasZeroByte(word);
            if (zeroAhead)
                break;
            counters += SmallLetters(word) >> 7;
        }
        count += SumBytes(counters);
    }
    return MeasureSingles(text, i, limit, nullptr, count);
}

// As the double-byte walk above, with the zero found on the way: a word that holds none is counted whole when
// it is ASCII and walked one character at a time otherwise (a character may end one byte past it).
template <typename Word>
TextMeasure MeasureDoubleByteText(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes)
{
    constexpr std::int32_t wordBytes = sizeof(Word);
    const bool wordsAllowed = !HasAsciiLeadByte(leadBytes);
    TextMeasure walked{0, 0};
    while (limit - walked.length >= wordBytes) {
        const Word word = Load<Word>(text + walked.length);
        if (HasZeroByte(word))
            break;
        if (wordsAllowed && (word & highBits<Word>) == 0) {
            walked.lowercase += CountWordLetters(word);
            walked.length += wordBytes;
        } else {
            // The word holds no zero, so only the byte after it can end the text, for a character that starts on
            // the word's last byte: the count's walk, told where the text ends as far as this word can tell.
            const std::int32_t stop = walked.length + wordBytes;
            const std::int32_t end = stop < limit && text[stop] != 0 ? stop + 1 : stop;
            walked.length = WalkSingles(text, walked.length, stop, end, leadBytes,
                                        [&](const unsigned char* at) { walked.lowercase += IsSmallLetter(*at); });
        }
    }
    return MeasureSingles(text, walked.length, limit, leadBytes, walked.lowercase);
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
            [&](const unsigned char* at) { count += CountWordLetters(Load<Word>(at)); },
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
    InvertCaseIntoPortable<Word>(text, text, length, leadBytes);
}

template <typename Word>
void InvertCaseIntoPortable(unsigned char* destination, const unsigned char* source, std::int32_t length,
                            const unsigned char* leadBytes)
{
    constexpr std::int32_t wordBytes = sizeof(Word);
    std::int32_t i = 0;
    if (leadBytes == nullptr) {
        for (; length - i >= wordBytes; i += wordBytes)
            InvertWordInto<Word>(destination + i, source + i);
        CopyStretch(destination, source, i, length);
        for (; i < length; ++i)
            InvertSingle(destination + i);
        return;
    }
    const bool wordsAllowed = !HasAsciiLeadByte(leadBytes);
    while (i < length) {
        if (wordsAllowed && length - i >= wordBytes && IsAsciiWord<Word>(source + i)) {
            InvertWordInto<Word>(destination + i, source + i);
            i += wordBytes;
            continue;
        }
        // At most one word check per `wordBytes` bytes, however dense the double-byte characters are. The stretch
        // is copied first and swapped where it lies, with the byte after it for a character that straddles its end.
        const std::int32_t stop = length - i > wordBytes ? i + wordBytes : length;
        CopyStretch(destination, source, i, stop < length ? stop + 1 : length);
        i = WalkSingles(destination, i, stop, length, leadBytes, InvertSingle);
    }
}

template <typename Word>
TextMeasure MeasureTextPortable(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes)
{
    return leadBytes == nullptr ? MeasureSingleByteText<Word>(text, limit)
                                : MeasureDoubleByteText<Word>(text, limit, leadBytes);
}

TextMeasure MeasureWideTextPortable(const char16_t* text, std::int32_t limit)
{
    TextMeasure measure{0, 0};
    for (; measure.length < limit && text[measure.length] != 0; ++measure.length)
        measure.lowercase += static_cast<char16_t>(text[measure.length] - u'a') < 26;
    return measure;
}

void InvertWideCaseIntoPortable(char16_t* destination, const char16_t* source, std::int32_t length)
{
    for (std::int32_t at = 0; at < length; ++at) {
        const char16_t unit = source[at];
        const bool letter = static_cast<char16_t>((unit | 0x20) - u'a') < 26;
        destination[at] = letter ? static_cast<char16_t>(unit ^ 0x20) : unit;
    }
}

template std::int32_t CountLowercasePortable<std::uint32_t>(const unsigned char*, std::int32_t, const unsigned char*);
template std::int32_t CountLowercasePortable<std::uint64_t>(const unsigned char*, std::int32_t, const unsigned char*);
template void InvertCasePortable<std::uint32_t>(unsigned char*, std::int32_t, const unsigned char*);
template void InvertCasePortable<std::uint64_t>(unsigned char*, std::int32_t, const unsigned char*);
template void InvertCaseIntoPortable<std::uint32_t>(unsigned char*, const unsigned char*, std::int32_t,
                                                    const unsigned char*);
template void InvertCaseIntoPortable<std::uint64_t>(unsigned char*, const unsigned char*, std::int32_t,
                                                    const unsigned char*);
template TextMeasure MeasureTextPortable<std::uint32_t>(const unsigned char*, std::int32_t, const unsigned char*);
template TextMeasure MeasureTextPortable<std::uint64_t>(const unsigned char*, std::int32_t, const unsigned char*);
