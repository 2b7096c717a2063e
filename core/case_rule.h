// The text rule: measuring a clipboard text, judging whether it is mostly lowercase, and swapping its case.
#pragma once

#include <cstdint>

// Whether the system saves SSE registers (only the program can ask it). The SSE2 path is used only when
// this was said and the processor has SSE2 too; until then every call takes the portable path.
void AllowSse2(bool systemSupportsSse2);
// True when calls go to the SSE2 path.
bool UsesSse2();

// A lead-byte table has 256 entries, nonzero for each byte that starts a double-byte character in the
// text's code page. Passing none (nullptr) treats every byte by itself.

// Number of bytes before the first zero byte.
std::int32_t TextLength(const char* text);

// What one pass over a clipboard text finds: its length, the bytes before its first zero or `limit` when none of
// the first `limit` bytes is zero, and how many of those bytes are ASCII small letters (as CountLowercase counts).
// Nothing at or past `limit` is read, so the caller's block may end there; bytes after the zero are read only up
// to the end of the step that found it (at most 64 bytes) and never past `limit`.
struct TextMeasure {
    std::int32_t length;
    std::int32_t lowercase;
};
TextMeasure MeasureText(const char* text, std::int32_t limit, const unsigned char* leadBytes = nullptr);

// Bytes among the first `length` that are ASCII small letters (0x61-0x7A). Second bytes of double-byte
// characters are not letters.
std::int32_t CountLowercase(const char* text, std::int32_t length, const unsigned char* leadBytes = nullptr);

// True when more than half of the text's bytes (half rounded down) are small letters.
bool IsMostlyLowercase(std::int32_t length, std::int32_t lowercase);

// Swaps the case of every ASCII letter among the first `length` bytes, in place. Double-byte characters
// stay whole; a lead byte that ends the text stands alone.
void InvertCase(char* text, std::int32_t length, const unsigned char* leadBytes = nullptr);

// The same while copying: the first `length` bytes of `source` go to `destination` with their case swapped as
// InvertCase swaps it. `destination` may be `source` itself; the two may not overlap otherwise.
void InvertCaseInto(char* destination, const char* source, std::int32_t length,
                    const unsigned char* leadBytes = nullptr);

// UTF-16 text, as MeasureText measures bytes: its length, the code units before the first zero unit or `limit` when
// none of the first `limit` is zero, and how many of them are U+0061-U+007A. Nothing at or past `limit` is read.
TextMeasure MeasureWideText(const char16_t* text, std::int32_t limit);
// Copies `length` code units, swapping the case of U+0041-U+005A and U+0061-U+007A; every other unit, surrogates
// included, is copied unchanged. `destination` may be `source` itself; no other overlap.
void InvertWideCaseInto(char16_t* destination, const char16_t* source, std::int32_t length);

// Fills a lead-byte table from inclusive (first, last) pairs as code-page information lists them; the list
// ends at a zero pair or after `rangeBytes` bytes.
void MarkLeadByteRanges(const unsigned char* ranges, int rangeBytes, unsigned char leadBytes[256]);
