// The HTML reader: swaps the case of the text a reader is shown in a Windows "HTML Format" block.
#pragma once

#include <cstdint>

// Swaps the case of the ASCII letters (A-Z <-> a-z) that a browser shows, in place, among the first `length` bytes
// (the block up to its zero), reading the HTML part the header marks as a browser's tokenizer reads it: the text
// between tags, in <textarea> and <title>, in <xmp> and after <plaintext>, in SVG and MathML and their CDATA
// sections. The header, tags with their attributes, comments, declarations, character references (and letters whose
// swap would spell one) and the content of <script>, <style>, <iframe>, <noembed>, <noframes> and <noscript> stay as
// they were, and so does every byte outside the HTML part. The length never changes, so the header's offsets still
// point where they did.
// False when the block cannot be followed with certainty (a missing or malformed header, offsets past the block or
// out of order, a tag, comment, quote, CDATA section or an element's raw text left open, foreign content nested past
// 512 elements): then its content is unspecified, and the caller, which works on its own copy, drops it.
bool InvertHtmlFormatCase(char* bytes, std::int32_t length);
