// A text block the clipboard offers, locked and measured where it lies.
#include "clipboard/offered_text.h"

namespace {

// The text is measured in a signed 32-bit length; a longer one could not be written back whole.
constexpr SIZE_T longestText = 0x7FFFFFFF;

} // namespace

bool LockOfferedText(UINT format, const unsigned char* leadBytes, OfferedText& offered)
{
    offered.block = GetClipboardData(format);
    const bool wide = format == CF_UNICODETEXT;
    const SIZE_T units = offered.block ? GlobalSize(offered.block) / (wide ? 2 : 1) : 0;
    offered.units = units ? GlobalLock(offered.block) : nullptr;
    if (offered.units == nullptr)
        return false;
    const std::int32_t limit = static_cast<std::int32_t>(units < longestText ? units : longestText);
    offered.measure = wide ? MeasureWideText(static_cast<const char16_t*>(offered.units), limit)
                           : MeasureText(static_cast<const char*>(offered.units), limit, leadBytes);
    // The longest text that fits ends at the last unit a signed 32-bit length can count; one unit more is too long.
    const bool tooLong = offered.measure.length == limit && units > longestText &&
        (wide ? static_cast<const char16_t*>(offered.units)[limit] != 0
              : static_cast<const char*>(offered.units)[limit] != 0);
    if (tooLong)
        GlobalUnlock(offered.block);
    return !tooLong;
}

void UnlockOfferedText(const OfferedText& offered)
{
    GlobalUnlock(offered.block);
}
