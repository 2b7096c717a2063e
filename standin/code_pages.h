// The stand-in's code pages: Windows-1252, the OEM code pages 437 and 850 and 932 (Shift JIS) whole, and which
// locale uses which.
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
// the code page has one, and "?" otherwise; a surrogate pair is one character (two where `pairIsOne` is false, as
// Wine counts it). `usedDefault` says whether a "?" was needed.
std::string EncodeUnits(UINT codePage, const std::vector<unsigned>& units, bool bestFit, bool& usedDefault,
                        bool pairIsOne = true);
