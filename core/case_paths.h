// The interchangeable implementations behind the text rule: a portable one for any processor and an SSE2
// one picked at run time. Tests and the fuzzer call each of them to prove they agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/case_rule.h"

// The portable path works on whole machine words of type `Word`; it is built for 32- and 64-bit words, so
// that a 64-bit host can test what a 32-bit processor runs.
template <typename Word>
std::int32_t CountLowercasePortable(const unsigned char* text, std::int32_t length, const unsigned char* leadBytes);
template <typename Word>
void InvertCasePortable(unsigned char* text, std::int32_t length, const unsigned char* leadBytes);

extern template std::int32_t CountLowercasePortable<std::uint32_t>(const unsigned char*, std::int32_t,
                                                                   const unsigned char*);
extern template std::int32_t CountLowercasePortable<std::uint64_t>(const unsigned char*, std::int32_t,
                                                                   const unsigned char*);
extern template void InvertCasePortable<std::uint32_t>(unsigned char*, std::int32_t, const unsigned char*);
extern template void InvertCasePortable<std::uint64_t>(unsigned char*, std::int32_t, const unsigned char*);

// The one-pass operations behind MeasureText and InvertCaseInto. `limit` is never read past.
template <typename Word>
TextMeasure MeasureTextPortable(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes);
template <typename Word>
void InvertCaseIntoPortable(unsigned char* destination, const unsigned char* source, std::int32_t length,
                            const unsigned char* leadBytes);

extern template TextMeasure MeasureTextPortable<std::uint32_t>(const unsigned char*, std::int32_t,
                                                               const unsigned char*);
extern template TextMeasure MeasureTextPortable<std::uint64_t>(const unsigned char*, std::int32_t,
                                                               const unsigned char*);
extern template void InvertCaseIntoPortable<std::uint32_t>(unsigned char*, const unsigned char*, std::int32_t,
                                                           const unsigned char*);
extern template void InvertCaseIntoPortable<std::uint64_t>(unsigned char*, const unsigned char*, std::int32_t,
                                                           const unsigned char*);

TextMeasure MeasureWideTextPortable(const char16_t* text, std::int32_t limit);
void InvertWideCaseIntoPortable(char16_t* destination, const char16_t* source, std::int32_t length);

// The word the program itself uses: as wide as a pointer.
using MachineWord = std::conditional_t<sizeof(std::size_t) == 8, std::uint64_t, std::uint32_t>;

// False where the processor (or this build's target) has no SSE2; the SSE2 functions must not be called then.
bool HasSse2Path();

// The SSE2 path takes double-byte texts in blocks of as many bytes as `BlockMask` has bits, 32 or 64.
template <typename BlockMask>
std::int32_t CountLowercaseSse2(const unsigned char* text, std::int32_t length, const unsigned char* leadBytes);
template <typename BlockMask>
void InvertCaseSse2(unsigned char* text, std::int32_t length, const unsigned char* leadBytes);

extern template std::int32_t CountLowercaseSse2<std::uint32_t>(const unsigned char*, std::int32_t,
                                                               const unsigned char*);
extern template std::int32_t CountLowercaseSse2<std::uint64_t>(const unsigned char*, std::int32_t,
                                                               const unsigned char*);
extern template void InvertCaseSse2<std::uint32_t>(unsigned char*, std::int32_t, const unsigned char*);
extern template void InvertCaseSse2<std::uint64_t>(unsigned char*, std::int32_t, const unsigned char*);

template <typename BlockMask>
TextMeasure MeasureTextSse2(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes);
template <typename BlockMask>
void InvertCaseIntoSse2(unsigned char* destination, const unsigned char* source, std::int32_t length,
                        const unsigned char* leadBytes);

extern template TextMeasure MeasureTextSse2<std::uint32_t>(const unsigned char*, std::int32_t, const unsigned char*);
extern template TextMeasure MeasureTextSse2<std::uint64_t>(const unsigned char*, std::int32_t, const unsigned char*);
// The measure as processors without POPCNT run it; MeasureTextSse2 counts with POPCNT where the processor has it.
template <typename BlockMask>
TextMeasure MeasureTextSse2WithoutPopcnt(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes);
extern template TextMeasure MeasureTextSse2WithoutPopcnt<std::uint32_t>(const unsigned char*, std::int32_t,
                                                                        const unsigned char*);
extern template TextMeasure MeasureTextSse2WithoutPopcnt<std::uint64_t>(const unsigned char*, std::int32_t,
                                                                        const unsigned char*);
extern template void InvertCaseIntoSse2<std::uint32_t>(unsigned char*, const unsigned char*, std::int32_t,
                                                       const unsigned char*);
extern template void InvertCaseIntoSse2<std::uint64_t>(unsigned char*, const unsigned char*, std::int32_t,
                                                       const unsigned char*);

TextMeasure MeasureWideTextSse2(const char16_t* text, std::int32_t limit);
void InvertWideCaseIntoSse2(char16_t* destination, const char16_t* source, std::int32_t length);

// The program's blocks: 32 bytes on i686, where a 64-bit mask takes two of its eight registers, and 64 bytes on
// x86-64; each measured the faster there.
using Sse2BlockMask = std::conditional_t<sizeof(std::size_t) == 8, std::uint64_t, std::uint32_t>;
