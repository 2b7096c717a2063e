// The HTML reader: swaps the case of the text a reader is shown in a Windows "HTML Format" block.
#pragma once

#include <cstdint>

// Swaps the case of the ASCII letters (A-Z <-> a-z) that a reader of the block is shown, in place, among the first
// `length` bytes (the block up to its zero): the text between the tags of the HTML part that the header's offsets
// mark. The header, tags with their attributes, comments, declarations, character references and the content of
// <script> and <style> stay as they were, and so does every byte outside the HTML part. The length never changes,
// so the header's offsets still point where they did.
// False when the block cannot be followed with certainty (a missing or malformed header, offsets past the block or
// out of order, a tag, comment, quote, script or style left open): then its content is unspecified, and the caller,
// which works on its own copy, drops it.
bool InvertHtmlFormatCase(char* bytes, std::int32_t length);
