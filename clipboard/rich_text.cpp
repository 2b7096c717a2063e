// The text's formatted forms, HTML and RTF: copied beside it, inverted as it is, and placed back with it, or
// dropped when they cannot be followed with certainty.
#include "clipboard/rich_text.h"

#include "clipboard/own_block.h"
#include "clipboard/text_source.h"
#include "core/case_rule.h"
#include "core/html_case.h"
#include "core/rtf_case.h"

namespace {

// The names Windows programs register these forms under; a Linux program's text/html and text/rtf reach Windows
// programs under them too.
const char* const formNames[2] = {"HTML Format", "Rich Text Format"};
constexpr int notListed = -1;

// The whole block is copied, byte for byte, whatever follows the form's text: a Linux program's RTF has no zero
// after it, WordPad's has two, and a paste must get back what was copied. A block larger than a signed 32-bit
// length is not copied. RTF's \bin data may hold zeros, so its reader is given the whole block (`wholeBlock`) and
// finds the text's end itself.
bool CopyForm(RichBlock& form, bool wholeBlock)
{
    HANDLE offered = GetClipboardData(form.format);
    const SIZE_T size = offered ? GlobalSize(offered) : 0;
    const char* bytes = size && size <= 0x7FFFFFFF ? static_cast<const char*>(GlobalLock(offered)) : nullptr;
    if (bytes == nullptr)
        return false;
    const auto whole = static_cast<std::int32_t>(size);
    form.length = wholeBlock ? whole : MeasureText(bytes, whole).length;
    form.block = NewBlockHolding(bytes, size);
    GlobalUnlock(offered);
    return form.block != nullptr;
}

void Drop(RichBlock& form)
{
    if (form.block != nullptr)
        GlobalFree(form.block);
    form.block = nullptr;
}

} // namespace

void ReadRichTexts(RichTexts& rich)
{
    rich.textListedAt = notListed;
    for (int i = 0; i < 2; ++i)
        rich.forms[i] = RichBlock{RegisterClipboardFormatA(formNames[i]), nullptr, 0, notListed};
    int at = 0;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format), ++at) {
        if (IsTextFormat(format) && rich.textListedAt == notListed)
            rich.textListedAt = at;
        for (RichBlock& form : rich.forms)
            if (format == form.format && form.listedAt == notListed)
                form.listedAt = at;
    }
    for (int i = 0; i < 2; ++i)
        if (rich.forms[i].listedAt != notListed && !CopyForm(rich.forms[i], i == 1))
            Drop(rich.forms[i]);
}

void InvertRichTexts(RichTexts& rich)
{
    for (int i = 0; i < 2; ++i) {
        RichBlock& form = rich.forms[i];
        char* bytes = form.block ? static_cast<char*>(GlobalLock(form.block)) : nullptr;
        if (bytes == nullptr) {
            Drop(form);
            continue;
        }
        const bool followed = i == 0 ? InvertHtmlFormatCase(bytes, form.length) : InvertRtfCase(bytes, form.length);
        GlobalUnlock(form.block);
        if (!followed)
            Drop(form);
    }
}

void PlaceRichTexts(RichTexts& rich, bool beforeText)
{
    // Two forms at most: the one listed first goes first.
    const int first = rich.forms[1].listedAt < rich.forms[0].listedAt ? 1 : 0;
    for (int step = 0; step < 2; ++step) {
        RichBlock& form = rich.forms[step == 0 ? first : 1 - first];
        if (form.block == nullptr || (form.listedAt < rich.textListedAt) != beforeText)
            continue;
        // Refused, the form is still the program's, and the text is whole without it.
        if (SetClipboardData(form.format, form.block) == nullptr)
            Drop(form);
        form.block = nullptr;
    }
}

void DiscardRichTexts(RichTexts& rich)
{
    for (RichBlock& form : rich.forms)
        Drop(form);
}
