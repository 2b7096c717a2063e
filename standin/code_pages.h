// The stand-in's code pages: enough of Windows-1252 and 932 (Shift JIS) for the tests, and which locale uses which.
#pragma once

#include <string>
#include <vector>

#include "standin/windows_standin.h"

// The ANSI code page of a locale the stand-in knows; 0 for any other.
UINT CodePageOfLocale(LCID locale);
// Its OEM code page; 0 for any other.
UINT OemCodePageOfLocale(LCID locale);
bool KnowsCodePage(UINT codePage);
// What GetCPInfo reports for a known code page.
CPINFO CodePageInfo(UINT codePage);

// Bytes to UTF-16 units, as the clipboard derives its Unicode text.
std::vector<unsigned> DecodeBytes(UINT codePage, const std::string& bytes);

// UTF-16 units to bytes. A character the code page lacks becomes its best-fit letter where `bestFit` allows and
// the code page has one, and "?" otherwise; a surrogate pair is one character. `usedDefault` says whether a "?"
// was needed.
std::string EncodeUnits(UINT codePage, const std::vector<unsigned>& units, bool bestFit, bool& usedDefault);
