// The rule for one byte, shared by every implementation, and the walk that keeps double-byte characters whole.
#pragma once

#include <cstdint>

#include "core/case_rule.h"

inline bool IsSmallLetter(unsigned char byte)
{
    return static_cast<unsigned char>(byte - 0x61) < 26;
}

// OR 0x20 folds capitals onto small letters and moves 0x40 and 0x5B out of reach, so one range test covers both.
inline bool IsLetter(unsigned char byte)
{
    return static_cast<unsigned char>((byte | 0x20) - 0x61) < 26;
}

inline bool IsDigit(unsigned char byte)
{
    return static_cast<unsigned char>(byte - '0') < 10;
}

inline bool IsHexDigit(unsigned char byte)
{
    return IsDigit(byte) || static_cast<unsigned char>((byte | 0x20) - 'a') < 6;
}

inline void InvertSingle(unsigned char* at)
{
    if (IsLetter(*at))
        *at ^= 0x20;
}

// Copies bytes `from` up to `to`; nothing to do when the text is inverted in place.
inline void CopyStretch(unsigned char* destination, const unsigned char* source, std::int32_t from, std::int32_t to)
{
    if (destination == source)
        return;
    for (std::int32_t i = from; i < to; ++i)
        destination[i] = source[i];
}

// True when some byte below 0x80 is a lead byte. Real code pages have none, which lets the fast paths treat
// any run of ASCII as single bytes; a table that has one falls back to the byte-by-byte walk.
inline bool HasAsciiLeadByte(const unsigned char* leadBytes)
{
    unsigned char any = 0;
    for (int byte = 0; byte < 0x80; ++byte)
        any |= leadBytes[byte];
    return any != 0;
}

// Hands the single bytes from `i` up to `stop` to `single`, stepping over double-byte characters (the pair's
// second byte may lie at `stop`). A lead byte that is the text's last byte is a single byte. Returns where
// the walk ended.
template <typename Byte, typename Single>
std::int32_t WalkSingles(Byte* text, std::int32_t i, std::int32_t stop, std::int32_t length,
                         const unsigned char* leadBytes, Single single)
{
    while (i < stop) {
        if (leadBytes[text[i]] && i + 1 < length) {
            i += 2;
        } else {
            single(text + i);
            ++i;
        }
    }
    return i;
}

// Copies and swaps bytes `from` up to `to` one at a time, for texts of single bytes.
inline void InvertStretchInto(unsigned char* destination, const unsigned char* source, std::int32_t from,
                              std::int32_t to)
{
    CopyStretch(destination, source, from, to);
    for (std::int32_t i = from; i < to; ++i)
        InvertSingle(destination + i);
}

// The same walk for a text whose length is not known yet, from `i` to the first zero or `limit`, adding the small
// letters among the single bytes to `count`: a lead byte followed by the zero, or lying just before `limit`, is a
// single byte, and no byte at or past `limit` is read. Returns the text's measure.
inline TextMeasure MeasureSingles(const unsigned char* text, std::int32_t i, std::int32_t limit,
                                  const unsigned char* leadBytes, std::int32_t count)
{
    while (i < limit && text[i] != 0) {
        if (leadBytes != nullptr && leadBytes[text[i]] && i + 1 < limit && text[i + 1] != 0) {
            i += 2;
        } else {
            count += IsSmallLetter(text[i]);
            ++i;
        }
    }
    return TextMeasure{i, count};
}
