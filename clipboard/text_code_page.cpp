// Which code page a clipboard text is in, its lead bytes, and how its Unicode form compares with its bytes.
#include "clipboard/text_code_page.h"

#include <cstring>

#include "core/case_rule.h"

UINT CodePageOf(LCID locale, LCTYPE which)
{
    const UINT system = which == LOCALE_IDEFAULTCODEPAGE ? CP_OEMCP : CP_ACP;
    char digits[8];
    if (locale == 0 || GetLocaleInfoA(locale, which, digits, sizeof digits) == 0)
        return system;
    // A locale written only in Unicode (Hindi, say) names code page 0, and so CP_ACP or CP_OEMCP: the clipboard
    // then converts with the system's code page.
    UINT codePage = 0;
    for (const char* digit = digits; *digit >= '0' && *digit <= '9'; ++digit)
        codePage = codePage * 10 + static_cast<UINT>(*digit - '0');
    return codePage ? codePage : system;
}

CodePageKind ReadLeadBytes(UINT codePage, unsigned char leadBytes[256])
{
    CPINFO info;
    if (!GetCPInfo(codePage, &info))
        return CodePageKind::Unknown;
    if (info.MaxCharSize < 2)
        return CodePageKind::SingleByte;
    MarkLeadByteRanges(info.LeadByte, MAX_LEADBYTES, leadBytes);
    return CodePageKind::DoubleByte;
}

std::int32_t BytesInCodePage(const char16_t* units, std::int32_t length, UINT codePage, std::int32_t fallback)
{
    // Windows refuses to convert nothing.
    if (length == 0)
        return 0;
    const int bytes =
        WideCharToMultiByte(codePage, 0, reinterpret_cast<LPCWSTR>(units), length, nullptr, 0, nullptr, nullptr);
    return bytes > 0 ? bytes : fallback;
}

bool SameTextInCodePage(const char16_t* units, std::int32_t unitCount, const char* bytes, std::int32_t byteCount,
                        UINT codePage)
{
    if (unitCount == 0 || byteCount == 0)
        return unitCount == byteCount;
    // Without WC_NO_BEST_FIT_CHARS, Omega would pass as the letter O and the two texts would seem the same.
    BOOL usedDefault = FALSE;
    const auto wide = reinterpret_cast<LPCWSTR>(units);
    const int needed =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, unitCount, nullptr, 0, nullptr, &usedDefault);
    if (needed != byteCount || usedDefault)
        return false;
    // Same size: only the bytes themselves can tell (a program that placed its own, differently encoded, text).
    HGLOBAL converted = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(byteCount));
    auto* made = converted ? static_cast<char*>(GlobalLock(converted)) : nullptr;
    const bool same = made != nullptr &&
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, unitCount, made, byteCount, nullptr, nullptr) ==
            byteCount &&
        std::memcmp(made, bytes, static_cast<std::size_t>(byteCount)) == 0;
    if (made != nullptr)
        GlobalUnlock(converted);
    if (converted != nullptr)
        GlobalFree(converted);
    return same;
}
