// The one-shot run: read the clipboard text, ask when it is mostly lowercase, invert it, write it back, and
// close the window. Message boxes are the program's only user interface.
#include "app/main_window.h"

#include "app/messages.h"
#include "clipboard/clipboard_text.h"

const char mainWindowClass[] = "qUENTAro";

namespace {

bool UserAgreesToInvert(HWND window)
{
    return MessageBoxA(window, mostlyLowercaseQuestion, boxCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The reader swaps the case while it copies a text that needs no question; a mostly lowercase one is swapped
// here, once the user agrees. The clipboard is closed while the question is up.
void RunOnce(HWND window)
{
    ClipboardText text = ReadClipboardText(window, CopyCase::InvertedUnlessMostlyLowercase);
    if (text.block == nullptr) {
        MessageBoxA(window, noTextMessage, boxCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Writing back what is there already would only drop the copying program's other formats.
    if (text.changesNothing || (text.mostlyLowercase && !UserAgreesToInvert(window))) {
        DiscardClipboardText(text);
        return;
    }
    if (!text.inverted)
        InvertClipboardText(text);
    if (!WriteClipboardText(text, window))
        MessageBoxA(window, cannotWriteMessage, boxCaption, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        RunOnce(window);
        SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
