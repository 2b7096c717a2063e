// The RTF reader: swaps the case of the text a reader is shown in a "Rich Text Format" block.
#pragma once

#include <cstdint>

// Swaps the case of the ASCII letters (A-Z <-> a-z) that a reader of the block is shown, in place, among the first
// `length` bytes (the block up to its zero): the plain text of the document's shown groups, field results included.
// Control words with their parameters, control symbols, \'hh escapes, the characters that stand in for a \uN,
// \binN data, double-byte characters and every group that is not shown text (font, colour and style tables,
// document information, pictures, field instructions, objects, every \*\ group but \ud) stay as they were, and so
// do the bytes after the group that \rtf opens. The length never changes.
// False when the block cannot be followed with certainty (it does not start with {\rtf, a group is left open, a
// \bin runs past the end, an escape or a \uc is malformed, more than 31 nested groups each set \uc): then its
// content is unspecified, and the caller, which works on its own copy, drops it.
bool InvertRtfCase(char* bytes, std::int32_t length);
