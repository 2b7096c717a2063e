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

namespace {

// Bytes converted at a time; each makes at most one UTF-16 unit.
constexpr std::int32_t pieceBytes = 0x10000;

// Where the piece from `from` ends: after `pieceBytes` bytes, or one more where that would split a character.
std::int32_t PieceEnd(const char* bytes, std::int32_t from, std::int32_t end, const unsigned char* leadBytes)
{
    if (end - from <= pieceBytes)
        return end;
    if (leadBytes == nullptr)
        return from + pieceBytes;
    std::int32_t at = from;
    while (at < from + pieceBytes)
        at += leadBytes[static_cast<unsigned char>(bytes[at])] ? 2 : 1;
    return at;
}

Derivation ComparePieces(const char16_t* units, std::int32_t unitCount, const char* bytes, std::int32_t byteCount,
                         UINT codePage, const unsigned char* leadBytes, LPWSTR piece)
{
    std::int32_t unitAt = 0;
    for (std::int32_t from = 0; from < byteCount;) {
        const std::int32_t to = PieceEnd(bytes, from, byteCount, leadBytes);
        const int made = MultiByteToWideChar(codePage, 0, bytes + from, to - from, piece, pieceBytes + 1);
        if (made <= 0)
            return Derivation::Unknown;
        if (made > unitCount - unitAt || std::memcmp(piece, units + unitAt, static_cast<std::size_t>(made) * 2) != 0)
            return Derivation::Different;
        unitAt += made;
        from = to;
    }
    return unitAt == unitCount ? Derivation::Same : Derivation::Different;
}

} // namespace

Derivation CompareWithDerived(const char16_t* units, std::int32_t unitCount, const char* bytes, std::int32_t byteCount,
                              UINT codePage, const unsigned char* leadBytes)
{
    // Windows refuses to convert nothing.
    if (unitCount == 0 || byteCount == 0)
        return unitCount == byteCount ? Derivation::Same : Derivation::Different;
    HGLOBAL buffer = GlobalAlloc(GMEM_MOVEABLE, (pieceBytes + 1) * sizeof(WCHAR));
    auto* piece = buffer ? static_cast<LPWSTR>(GlobalLock(buffer)) : nullptr;
    const Derivation derivation = piece != nullptr
        ? ComparePieces(units, unitCount, bytes, byteCount, codePage, leadBytes, piece)
        : Derivation::Unknown;
    if (piece != nullptr)
        GlobalUnlock(buffer);
    if (buffer != nullptr)
        GlobalFree(buffer);
    return derivation;
}
