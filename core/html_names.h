// The names of HTML's character references: which bytes after a '&' a browser takes as one.
#pragma once

#include <cstdint>

// The length of the named reference that the `length` letters and digits at `name` (what follows a '&') start, as
// a browser's tokenizer reads it: all of them and the ';' after them when `semicolon` and they are a name; else the
// longest name at their start that counts without ';'. 0 when they start none: then they are text.
std::int32_t ReferenceNameLength(const unsigned char* name, std::int32_t length, bool semicolon);
