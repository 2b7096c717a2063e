// Which of the clipboard's text forms holds the most of what the user copied, and in which code page.
#include "clipboard/text_source.h"

#include <cstring>

#include "clipboard/offered_text.h"

namespace {

// What the order of the clipboard's formats tells. Windows lists the formats a program placed first, in its
// order, and after them the text forms and locale it derives from the first text placed, CF_UNICODETEXT last of
// those: CF_TEXT placed alone lists 1 16 7 13, Unicode alone 13 16 1 7. So a Unicode text listed anywhere but
// last was placed by the program. Listed last it may be either: one the system derived, or one the program placed
// after all its other formats (7 1 16 13 is both); only its content tells.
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

// The clipboard's locale in `locale`. False when it cannot be had whole (no data, a block too small to hold one, no
// lock): then the text's code page is unknown.
bool ReadClipboardLocale(LCID& locale)
{
    HANDLE block = GetClipboardData(CF_LOCALE);
    const SIZE_T size = block ? GlobalSize(block) : 0;
    const void* bytes = size >= sizeof locale ? GlobalLock(block) : nullptr;
    if (bytes == nullptr)
        return false;
    std::memcpy(&locale, bytes, sizeof locale);
    GlobalUnlock(block);
    return true;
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

// Reading a Unicode text that the system derives makes it derive the whole text, two bytes a character, beside the
// clipboard's bytes and the program's copy. Up to this many bytes that is cheap, and the text read is the one that
// can lose nothing; beyond it a Unicode text listed last is taken as derived, so that a large ANSI text still costs
// one copy of itself.
constexpr std::int32_t largestTextComparedWithLastUnicode = 4 << 20;

// Whether the Unicode text beside the bytes holds anything they lack: characters the code page has no byte for, or
// bytes in an encoding of the program's own (UTF-8 in CF_TEXT, say); it does exactly when it is not what the
// system derives from them. `placed`: the program surely placed it. A text that cannot be read is no reason to
// leave the bytes; one that cannot be compared is, when the program surely placed it, since it then loses nothing.
bool UnicodeHoldsMore(const TextSource& source, bool placed)
{
    OfferedText bytes;
    if (!LockOfferedText(ClipboardFormatOf(source.form), LeadBytesOf(source), bytes))
        return false;
    OfferedText wide;
    bool holdsMore = false;
    if ((placed || bytes.measure.length <= largestTextComparedWithLastUnicode) &&
        LockOfferedText(CF_UNICODETEXT, nullptr, wide)) {
        const Derivation derivation = CompareWithDerived(static_cast<const char16_t*>(wide.units), wide.measure.length,
                                                         static_cast<const char*>(bytes.units), bytes.measure.length,
                                                         source.codePage, LeadBytesOf(source));
        holdsMore = derivation == Derivation::Different || (derivation == Derivation::Unknown && placed);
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
    // Windows offers a locale beside every text. One that cannot be read whole leaves the text's code page unknown:
    // read in another, a double-byte character's trail byte could be taken for a letter and swapped, and the text
    // could not go back with the locale that describes it.
    if (!ReadClipboardLocale(source.locale))
        return false;
    source.form = FormOfFormat(listed.firstText);
    FindCodePage(source);
    // Bytes in a code page the system cannot describe are left for a Unicode text the program surely placed beside
    // them; one the system may have derived from them is no better than they are.
    const bool unicodePlaced = listed.unicodeListed && listed.last != CF_UNICODETEXT;
    const bool unicodeHoldsMore = source.form != TextForm::Wide && listed.unicodeListed &&
        (source.kind == CodePageKind::Unknown ? unicodePlaced : UnicodeHoldsMore(source, unicodePlaced));
    if (unicodeHoldsMore) {
        source.form = TextForm::Wide;
        FindCodePage(source);
    }
    return source.form == TextForm::Wide || source.kind != CodePageKind::Unknown;
}
