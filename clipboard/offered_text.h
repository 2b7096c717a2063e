// A text block the clipboard offers, locked and measured where it lies.
#pragma once

#include "core/case_rule.h"
#include "platform/win.h"

struct OfferedText {
    HANDLE block;
    // Bytes (CF_TEXT, CF_OEMTEXT) or UTF-16 units (CF_UNICODETEXT).
    const void* units;
    // Units before the first zero unit, or all of the block when it has none; and the small letters among them.
    TextMeasure measure;
};

// Locks the clipboard's block of `format` (the clipboard is open) and measures its text, with the lead bytes of
// its code page for the byte forms. False, with nothing left locked, when the clipboard gives no block, its size
// reads as 0 (GlobalSize's only way of saying it failed: never taken for an empty text, which would replace the
// clipboard by nothing), it cannot be locked, or its text is longer than a signed 32-bit length.
bool LockOfferedText(UINT format, const unsigned char* leadBytes, OfferedText& offered);

void UnlockOfferedText(const OfferedText& offered);
