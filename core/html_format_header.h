// The header of a Windows "HTML Format" block: where the HTML part lies.
#pragma once

#include <cstdint>

// Reads the header at the start of the first `length` bytes as Windows' own readers and browsers read it and finds
// the HTML part: StartHTML to EndHTML, or the fragment when both are -1 (no context). False when a key the part
// depends on is missing, repeated or not a number, or the offsets are out of order or past the block.
bool FindHtmlPart(const unsigned char* bytes, std::int32_t length, std::int32_t* begin, std::int32_t* end);
