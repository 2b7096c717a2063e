// The RTF reader: swaps the case of the text a reader is shown in a "Rich Text Format" block.
#pragma once

#include <cstdint>

// Swaps the case of the ASCII letters (A-Z <-> a-z) that a reader of the block is shown, in place, among the first
// `length` bytes (the whole block as the clipboard holds it): the plain text of the document's shown groups, field
// results, footnotes, headers and footers, comments and text boxes included, whether or not \* stands before them.
// Control words with their parameters, control symbols, \'hh escapes, the characters that stand in for a \uN,
// \binN data, double-byte characters and every group that is not shown text (font, colour and style tables,
// document information, pictures, field instructions, objects, a shape's properties, every other \* group) stay as
// they were, and so do the bytes after the group that \rtf opens. Double-byte characters are read in the code page
// of the current font (its \fcharset or \cpg in the font table, else \ansicpg), raw and escaped bytes alike: the
// second byte of one is never a letter. The text ends at its first zero byte outside \bin data, which may hold
// zeros; what follows the zero is not RTF. The length never changes.
// False when the block cannot be followed with certainty (it does not start with {\rtf, a group is left open at
// the end or at a zero, a \bin runs past the end, an escape or a \uc is malformed, more than 31 nested groups each
// set \uc or a font, the font table declares more than 1024 fonts): then its content is unspecified, and the
// caller, which works on its own copy, drops it.
bool InvertRtfCase(char* bytes, std::int32_t length);
