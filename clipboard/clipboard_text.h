// Moving text between the system clipboard (CF_TEXT) and the program.
#pragma once

#include <cstdint>

#include "platform/win.h"

// A private, zero-terminated copy of the clipboard's text, or null when no text could be read or the text is
// longer than a signed 32-bit length can hold. The caller owns the copy.
// The module remembers which window read last and the clipboard's sequence number right after that read.
char* ReadClipboardText(HWND owner);

// Replaces everything on the clipboard with the first `length` bytes of `text`. 1 on success, 0 on failure;
// a failure found before the clipboard was emptied leaves it as it was. When `owner` made the last read and the
// clipboard has changed since (another program placed something), nothing is replaced and the result is 0.
// Where the system keeps no sequence number the check is skipped.
int WriteClipboardText(const char* text, std::int32_t length, HWND owner);
