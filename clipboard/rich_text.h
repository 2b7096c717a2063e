// The text's formatted forms, HTML and RTF: copied beside it, inverted as it is, and placed back with it, or
// dropped when they cannot be followed with certainty.
#pragma once

#include <cstdint>

#include "platform/win.h"

// One formatted form the copying program placed, as a block of the program's own.
struct RichBlock {
    // The registered format ("HTML Format" or "Rich Text Format").
    UINT format;
    // Moveable, a byte for byte copy of the clipboard's block; null when the clipboard has no such form, or it was
    // dropped.
    HGLOBAL block;
    // The bytes its reader is given: for HTML those before the block's first zero, or all of them when it has none;
    // for RTF the whole block.
    std::int32_t length;
    // Where the copying program placed it among the formats, so that it goes back in the same order.
    int listedAt;
};

struct RichTexts {
    RichBlock forms[2];
    // Where the text form itself was listed.
    int textListedAt;
};

// With the clipboard open: copies each formatted form the clipboard holds into a block of the program's own. A
// form that cannot be copied whole is left out, and so is dropped by the write, as every other format is.
void ReadRichTexts(RichTexts& rich);

// Swaps the case of the text each form shows, as the plain text's is swapped. A form that cannot be followed with
// certainty is dropped now, so that it can never be placed half inverted or stale beside the inverted text.
void InvertRichTexts(RichTexts& rich);

// With the clipboard emptied and open: places the forms listed before the text (`beforeText`) or after it, in the
// order the copying program placed them. A form the clipboard refuses is dropped: the text comes back without it.
// A block the clipboard took is its own.
void PlaceRichTexts(RichTexts& rich, bool beforeText);

// Frees every form not placed.
void DiscardRichTexts(RichTexts& rich);
