// Which code page a clipboard text is in, its lead bytes, and how its Unicode form compares with its bytes.
#pragma once

#include <cstdint>

#include "platform/win.h"

// The code page of the locale the clipboard offers with its text (CF_LOCALE): its ANSI one for CF_TEXT, its OEM
// one for CF_OEMTEXT (`which` is LOCALE_IDEFAULTANSICODEPAGE or LOCALE_IDEFAULTCODEPAGE). The clipboard converts
// between its text forms with these, not with the system's. Without a locale, the system's (CP_ACP or CP_OEMCP).
UINT CodePageOf(LCID locale, LCTYPE which);

// What the program knows of a code page's characters.
enum class CodePageKind { SingleByte, DoubleByte, Unknown };

// Fills `leadBytes` (256 entries) for a double-byte code page. Unknown when the system cannot describe the code
// page: a text in it cannot be told apart from one in a single-byte code page, so its bytes must not be changed.
CodePageKind ReadLeadBytes(UINT codePage, unsigned char leadBytes[256]);

// The bytes the first `length` UTF-16 units make in the code page, as the clipboard converts them (look-alike
// letters for characters it lacks, where the code page has them); `fallback` when the system cannot say.
std::int32_t BytesInCodePage(const char16_t* units, std::int32_t length, UINT codePage, std::int32_t fallback);

// How a Unicode text compares with what the clipboard derives from bytes in a code page: the same (then the bytes
// hold all of it, and a Unicode text the copying program placed adds nothing to them), different in any way (a
// character the code page lacks, a look-alike, bytes in another encoding), or not known because the system could
// not convert or give the memory.
enum class Derivation { Same, Different, Unknown };

// The bytes are converted piece by piece, so the comparison costs a fixed amount of memory; `leadBytes` (null for a
// single-byte code page) keeps every piece's characters whole.
Derivation CompareWithDerived(const char16_t* units, std::int32_t unitCount, const char* bytes, std::int32_t byteCount,
                              UINT codePage, const unsigned char* leadBytes);
