// Moving text between the system clipboard and the program: one read into a block of the program's own, and one
// write that places that very block.
#pragma once

#include <cstdint>

#include "platform/win.h"

// The form a text is read and written in: ANSI bytes (CF_TEXT), or UTF-16 (CF_UNICODETEXT) where the ANSI text
// would lose characters.
enum class TextForm { Ansi, Wide };

// How the reader copies the text into the block it returns. Inverting while copying saves the run a pass over
// the text; a mostly lowercase text is still copied unchanged, since the user may answer No.
enum class CopyCase { Unchanged, InvertedUnlessMostlyLowercase };

// What one read found: everything the question, the inversion and the write need.
struct ClipboardText {
    // Moveable and the program's own until the write places it; null when nothing could be read.
    HGLOBAL block;
    // The block's content, kept locked until the write: `length` bytes (Ansi) or UTF-16 units (Wide), then a
    // zero one.
    void* units;
    std::int32_t length;
    TextForm form;
    // Judged on the ANSI bytes the clipboard offers, in either form, so the user is asked exactly when the text
    // as an ANSI program sees it is mostly lowercase.
    bool mostlyLowercase;
    // Whether the block already holds the text with its case swapped.
    bool inverted;
    // The clipboard's CF_LOCALE, written back beside the text; 0 when none was offered.
    LCID locale;
    // The clipboard's sequence number just after the read; 0 where the system keeps none.
    DWORD sequence;
    // The lead bytes of the text's code page (the locale's), when it is a double-byte one.
    bool hasLeadBytes;
    unsigned char leadBytes[256];
};

// Reads the clipboard's text. The block is null when the clipboard offers no text, is held by another program,
// or the text cannot be had whole (a block whose size reads as 0, no memory, or a text longer than a signed
// 32-bit length). The ANSI text is read unless the clipboard's text was placed as Unicode first and the locale's
// code page cannot hold it. The clipboard is open only within this call.
ClipboardText ReadClipboardText(HWND owner, CopyCase copyCase);

// Swaps the case of the text's ASCII letters in place (the lead bytes' double-byte characters stay whole).
void InvertClipboardText(ClipboardText& text);

// Replaces everything on the clipboard with the text (and its locale). 1 on success, 0 on failure; a failure
// found before the clipboard was emptied leaves it as it was. When the clipboard has changed since the read
// (another program placed something), nothing is replaced and the result is 0; where the system keeps no
// sequence number the check is skipped. The text's block is given up either way: placed, or freed.
int WriteClipboardText(ClipboardText& text, HWND owner);

// Frees a text that will not be written.
void DiscardClipboardText(ClipboardText& text);
