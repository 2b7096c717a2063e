// Empties the clipboard.
#include "helper_io.h"

int main()
{
    HWND window = CreateHelperWindow("empty_clipboard");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    if (!EmptyClipboard())
        return Fail("EmptyClipboard");
    CloseClipboard();
    std::printf("emptied\n");
    return 0;
}
