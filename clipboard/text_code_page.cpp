// Which code page the clipboard's ANSI text is in, and whether that code page can hold a Unicode text.
#include "clipboard/text_code_page.h"

#include "core/case_rule.h"

UINT AnsiCodePageOf(LCID locale)
{
    char digits[8];
    if (locale == 0 || GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits) == 0)
        return CP_ACP;
    // A locale written only in Unicode (Hindi, say) names code page 0, which is CP_ACP: the clipboard then
    // converts with the system's code page.
    UINT codePage = 0;
    for (const char* digit = digits; *digit >= '0' && *digit <= '9'; ++digit)
        codePage = codePage * 10 + static_cast<UINT>(*digit - '0');
    return codePage;
}

bool ReadLeadBytes(UINT codePage, unsigned char leadBytes[256])
{
    CPINFO info;
    if (!GetCPInfo(codePage, &info) || info.MaxCharSize < 2)
        return false;
    MarkLeadByteRanges(info.LeadByte, MAX_LEADBYTES, leadBytes);
    return true;
}

bool LosesCharactersInCodePage(const char16_t* units, std::int32_t length, UINT codePage)
{
    // Windows refuses to convert nothing, and nothing is lost in an empty text.
    if (length == 0)
        return false;
    // Without WC_NO_BEST_FIT_CHARS, Omega would pass as the letter O and never count as lost. Measuring only (no
    // output buffer) costs no memory; a conversion that fails cannot vouch for the ANSI text, so the text is
    // taken as one that would lose characters and stays Unicode, which loses nothing.
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWSTR>(units), length,
                                          nullptr, 0, nullptr, &usedDefault);
    return bytes == 0 || usedDefault;
}
