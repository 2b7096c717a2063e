// Which of the clipboard's text forms holds the most of what the user copied, and in which code page.
#include "clipboard/text_source.h"

#include <cstring>

#include "clipboard/offered_text.h"

namespace {

// What the order of the clipboard's formats tells. Windows lists the formats a program placed first, in its
// order, and after them the text forms and locale it derives from the first text placed, CF_UNICODETEXT last of
// those: CF_TEXT placed alone lists 1 16 7 13, Unicode alone 13 16 1 7. So a Unicode text listed anywhere but
// last was placed by the program. Listed last it is taken as derived: the only other way is a program that
// placed ANSI, locale, OEM and Unicode in exactly the system's order, and telling the two apart would mean
// converting the whole text, which doubles the memory an ANSI text costs.
struct ListedFormats {
    UINT firstText;
    bool unicodeListed;
    UINT last;
};

ListedFormats ListFormats()
{
    ListedFormats listed = {0, false, 0};
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        if (IsTextFormat(format) && listed.firstText == 0)
            listed.firstText = format;
        listed.unicodeListed |= format == CF_UNICODETEXT;
        listed.last = format;
    }
    return listed;
}

LCID ReadClipboardLocale()
{
    HANDLE block = GetClipboardData(CF_LOCALE);
    const SIZE_T size = block ? GlobalSize(block) : 0;
    const void* bytes = size >= sizeof(LCID) ? GlobalLock(block) : nullptr;
    if (bytes == nullptr)
        return 0;
    LCID locale;
    std::memcpy(&locale, bytes, sizeof locale);
    GlobalUnlock(block);
    return locale;
}

TextForm FormOfFormat(UINT format)
{
    return format == CF_UNICODETEXT ? TextForm::Wide : format == CF_OEMTEXT ? TextForm::Oem : TextForm::Ansi;
}

void FindCodePage(TextSource& source)
{
    source.codePage =
        CodePageOf(source.locale, source.form == TextForm::Oem ? LOCALE_IDEFAULTCODEPAGE : LOCALE_IDEFAULTANSICODEPAGE);
    source.kind = ReadLeadBytes(source.codePage, source.leadBytes);
}

// Whether the Unicode text that the program placed beside its bytes holds anything they lack: characters the
// code page has no byte for, or bytes in an encoding of the program's own (UTF-8 in CF_TEXT, say). A text that
// cannot be read is no reason to leave the bytes.
bool UnicodeHoldsMore(const TextSource& source)
{
    OfferedText bytes;
    if (!LockOfferedText(ClipboardFormatOf(source.form), LeadBytesOf(source), bytes))
        return false;
    OfferedText wide;
    bool holdsMore = false;
    if (LockOfferedText(CF_UNICODETEXT, nullptr, wide)) {
        holdsMore = !SameTextInCodePage(static_cast<const char16_t*>(wide.units), wide.measure.length,
                                        static_cast<const char*>(bytes.units), bytes.measure.length, source.codePage);
        UnlockOfferedText(wide);
    }
    UnlockOfferedText(bytes);
    return holdsMore;
}

} // namespace

UINT ClipboardFormatOf(TextForm form)
{
    return form == TextForm::Wide ? CF_UNICODETEXT : form == TextForm::Oem ? CF_OEMTEXT : CF_TEXT;
}

bool IsTextFormat(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

const unsigned char* LeadBytesOf(const TextSource& source)
{
    return source.kind == CodePageKind::DoubleByte ? source.leadBytes : nullptr;
}

bool PlanTextSource(TextSource& source)
{
    const ListedFormats listed = ListFormats();
    if (listed.firstText == 0)
        return false;
    source.locale = ReadClipboardLocale();
    if (source.locale == 0)
        source.locale = GetSystemDefaultLCID();
    source.form = FormOfFormat(listed.firstText);
    FindCodePage(source);
    // Bytes in a code page the system cannot describe are left for a Unicode text the program placed beside them.
    const bool unicodePlaced = listed.unicodeListed && listed.last != CF_UNICODETEXT;
    if (source.form != TextForm::Wide && unicodePlaced &&
        (source.kind == CodePageKind::Unknown || UnicodeHoldsMore(source))) {
        source.form = TextForm::Wide;
        FindCodePage(source);
    }
    return source.form == TextForm::Wide || source.kind != CodePageKind::Unknown;
}
