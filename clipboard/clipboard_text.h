// Moving text between the system clipboard and the program: one read into a block of the program's own, and one
// write that places that very block.
#pragma once

#include <cstdint>

#include "clipboard/privacy_markers.h"
#include "clipboard/rich_text.h"
#include "clipboard/text_source.h"
#include "platform/win.h"

// How the reader copies the text into the block it returns. Inverting while copying saves the run a pass over
// the text; a mostly lowercase text is still copied unchanged, since the user may answer No.
enum class CopyCase { Unchanged, InvertedUnlessMostlyLowercase };

// What one read found: everything the question, the inversion and the write need.
struct ClipboardText {
    // Moveable and the program's own until the write places it; null when nothing could be read.
    HGLOBAL block;
    // The block's content, kept locked until the write: `length` bytes or UTF-16 units, then a zero one.
    void* units;
    std::int32_t length;
    // The form, locale and code page the text was read in, and is written back in.
    TextSource source;
    // Whether more than half of the bytes of the text's ANSI form are small letters, so the user is asked exactly
    // when the text as an ANSI program sees it is mostly lowercase. For a UTF-16 text it is counted without
    // having the system make the ANSI form: a unit is a byte in a single-byte code page.
    bool mostlyLowercase;
    // Whether the block already holds the text with its case swapped.
    bool inverted;
    // The text has no ASCII letter: inverting it would change no byte, so there is nothing to write.
    bool changesNothing;
    // The clipboard's sequence number just after the read; 0 where the system keeps none.
    DWORD sequence;
    // The formatted forms the copying program placed beside the text, inverted whenever the text is.
    RichTexts rich;
    // What the copying program said about sharing its copy; it goes back with the text or the text does not go.
    PrivacyMarkers markers;
};

// Reads the clipboard's text in the form the copying program placed (see PlanTextSource). The block is null when
// the clipboard offers no text, is held by another program, or the text cannot be had whole (a block whose size
// reads as 0, no memory, a text longer than a signed 32-bit length, a locale that cannot be read, or bytes in a
// code page the system cannot describe). The clipboard is open only within this call.
ClipboardText ReadClipboardText(HWND owner, CopyCase copyCase);

// Swaps the case of the text's ASCII letters in place (the lead bytes' double-byte characters stay whole), and of
// the text its formatted forms show.
void InvertClipboardText(ClipboardText& text);

// Replaces everything on the clipboard with the text, in its form, its locale and its formatted forms, in the order
// the copying program placed them, and the privacy markers before all of them. 1 on success, 0 on failure (the
// clipboard refused to be emptied, or refused the text, its locale or a marker; a marker could not be copied); a
// failure found before the clipboard was emptied leaves it as it was. A formatted form the clipboard refuses is
// dropped alone. When the clipboard has changed since the read (another program placed
// something), nothing is replaced and the result is 0; where the system keeps no sequence number the check is
// skipped. The text's block is given up either way: placed, or freed.
int WriteClipboardText(ClipboardText& text, HWND owner);

// Frees a text that will not be written.
void DiscardClipboardText(ClipboardText& text);
