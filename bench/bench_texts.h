// The texts the speed measurements share: single-byte and code page 932 texts of 64 MiB, made from fixed seeds so
// that every build and every run sees the same bytes.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/case_rule.h"

constexpr std::int32_t largeText = 64 << 20;
constexpr std::int32_t cachedText = 256 << 10;

enum TextKind { mixed, mixedDoubleBytes, japanese, fewDoubleBytes, leadRuns, textKinds };

using Random = std::mt19937;

inline unsigned Pick(Random& random, unsigned first, unsigned last)
{
    return first + random() % (last - first + 1);
}

// A code page 932 character of two bytes: hiragana, katakana or kanji, and their trail bytes, which include
// the letter ranges.
inline void PutDoubleByte(std::vector<char>& text, Random& random)
{
    const unsigned kind = random() % 4;
    const unsigned lead = kind == 0 ? 0x82
        : kind == 1                 ? 0x83
        : random() % 2              ? Pick(random, 0x88, 0x9F)
                                    : Pick(random, 0xE0, 0xEA);
    unsigned trail = lead == 0x82 ? Pick(random, 0x9F, 0xF1)
        : lead == 0x83            ? Pick(random, 0x40, 0x96)
                                  : Pick(random, 0x40, 0xFC);
    if (trail == 0x7F)
        trail = 0x80;
    text.push_back(static_cast<char>(lead));
    text.push_back(static_cast<char>(trail));
}

inline void PutWord(std::vector<char>& text, Random& random)
{
    static const char* const words[] = {"Windows", "OK", "PDF", "2026", "qUENTAro", "USB", "Excel", "e-mail", "ver. 3"};
    for (const char* c = words[random() % (sizeof words / sizeof *words)]; *c; ++c)
        text.push_back(*c);
}

// Letters of both cases, digits, blanks, punctuation, line breaks and bytes from 0x80 up; no zero. With
// `doubleBytes`, about one character in twenty is a double-byte character, and the other high bytes are
// single-byte katakana (0xA1-0xDF).
inline void PutMixed(std::vector<char>& text, Random& random, bool doubleBytes)
{
    const char ascii[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789     .,;:!?-()\r\n";
    const unsigned roll = random() % 100;
    if (roll < 90)
        text.push_back(ascii[random() % (sizeof ascii - 1)]);
    else if (doubleBytes && roll < 95)
        PutDoubleByte(text, random);
    else
        text.push_back(static_cast<char>(doubleBytes ? Pick(random, 0xA1, 0xDF) : Pick(random, 0x80, 0xFF)));
}

// Japanese prose: about four characters in five are double-byte, with ASCII words and line breaks between.
inline void PutJapanese(std::vector<char>& text, Random& random)
{
    const unsigned roll = random() % 100;
    if (roll < 2) {
        text.push_back('\r');
        text.push_back('\n');
    } else if (roll < 6) {
        PutWord(text, random);
    } else {
        PutDoubleByte(text, random);
    }
}

// English prose with now and then a Japanese word of one to four characters.
inline void PutFewDoubleBytes(std::vector<char>& text, Random& random)
{
    const char ascii[] = "etaoinshrdlucmfwypvbgkjqxzETAOINSHRDLU       ,.\r\n";
    if (random() % 100 == 0) {
        for (unsigned n = Pick(random, 1, 4); n > 0; --n)
            PutDoubleByte(text, random);
    } else {
        text.push_back(ascii[random() % (sizeof ascii - 1)]);
    }
}

// The worst case for finding where characters begin: runs of lead bytes of every length up to 40, each ended
// by a letter or a high byte that cannot lead.
inline void PutLeadRun(std::vector<char>& text, Random& random)
{
    for (unsigned n = Pick(random, 1, 40); n > 0; --n)
        text.push_back(static_cast<char>(random() % 2 ? Pick(random, 0x81, 0x9F) : Pick(random, 0xE0, 0xFC)));
    text.push_back(static_cast<char>(random() % 2 ? Pick(random, 0x41, 0x5A) : Pick(random, 0xA0, 0xDF)));
}

// `largeText` bytes of the kind and a terminating zero.
inline std::vector<char> MakeText(TextKind kind)
{
    Random random(1998 + kind);
    std::vector<char> text;
    text.reserve(largeText + 64);
    while (static_cast<std::int32_t>(text.size()) < largeText) {
        if (kind == mixed || kind == mixedDoubleBytes)
            PutMixed(text, random, kind == mixedDoubleBytes);
        else if (kind == japanese)
            PutJapanese(text, random);
        else if (kind == fewDoubleBytes)
            PutFewDoubleBytes(text, random);
        else
            PutLeadRun(text, random);
    }
    text.resize(largeText);
    text.push_back('\0');
    return text;
}

// Made once per kind and shared: 64 MiB of random text takes a while to make.
inline const std::vector<char>& Text(TextKind kind)
{
    static std::vector<char> texts[textKinds];
    if (texts[kind].empty())
        texts[kind] = MakeText(kind);
    return texts[kind];
}

inline const unsigned char* ShiftJisLeadBytes()
{
    static const std::vector<unsigned char> table = [] {
        const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
        std::vector<unsigned char> leadBytes(256);
        MarkLeadByteRanges(ranges, sizeof ranges, leadBytes.data());
        return leadBytes;
    }();
    return table.data();
}
