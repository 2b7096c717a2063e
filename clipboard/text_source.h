// Which of the clipboard's text forms holds the most of what the user copied, and in which code page.
#pragma once

#include "clipboard/text_code_page.h"
#include "platform/win.h"

// The form a text is read and written back in: ANSI bytes (CF_TEXT), OEM bytes (CF_OEMTEXT) or UTF-16
// (CF_UNICODETEXT). The system derives the other forms from it.
enum class TextForm { Ansi, Oem, Wide };

struct TextSource {
    TextForm form;
    // The clipboard's CF_LOCALE: written back beside the text, so that the locale on the clipboard always describes
    // the text there, whatever the writer's input locale.
    LCID locale;
    // The bytes' code page (the locale's ANSI or OEM one); for UTF-16, the ANSI one, in which the question counts.
    UINT codePage;
    CodePageKind kind;
    // Filled for a double-byte code page.
    unsigned char leadBytes[256];
};

UINT ClipboardFormatOf(TextForm form);

// CF_TEXT, CF_OEMTEXT or CF_UNICODETEXT.
bool IsTextFormat(UINT format);

// The lead-byte table to measure and swap the source's bytes with; null for a single-byte code page.
const unsigned char* LeadBytesOf(const TextSource& source);

// Decides, with the clipboard open, which form to read: the text form the copying program placed first, unless
// that is a byte form beside a Unicode text the program placed too which holds more than the bytes do. False
// when the clipboard holds no text, its locale cannot be read (so neither can the text's code page), or it holds the
// text only as bytes in a code page the system cannot describe (whose double-byte characters could not be kept
// whole).
bool PlanTextSource(TextSource& source);
