// Which code page the clipboard's ANSI text is in, and whether that code page can hold a Unicode text.
#pragma once

#include <cstdint>

#include "platform/win.h"

// The ANSI code page of the locale the clipboard offers with its text (CF_LOCALE), or CP_ACP when it offers none.
// The clipboard converts between its ANSI and Unicode text with this code page, not with the system's.
UINT AnsiCodePageOf(LCID locale);

// Fills `leadBytes` (256 entries) for a double-byte code page and says true; false for a single-byte one.
bool ReadLeadBytes(UINT codePage, unsigned char leadBytes[256]);

// True when the first `length` UTF-16 units hold a character that the code page has no byte for, so that the
// clipboard's ANSI text would carry "?" or a look-alike letter in its place.
bool LosesCharactersInCodePage(const char16_t* units, std::int32_t length, UINT codePage);
