// Tries once to open the clipboard, now, and says whether it could.
#include "helper_io.h"

int main()
{
    HWND window = CreateHelperWindow("try_open_clipboard");
    if (OpenClipboard(window)) {
        CloseClipboard();
        std::printf("opened\n");
        return 0;
    }
    char ownerClass[256] = "";
    HWND holder = GetOpenClipboardWindow();
    if (holder)
        GetClassNameA(holder, ownerClass, sizeof ownerClass);
    std::printf("busy, held by window of class '%s'\n", ownerClass);
    return 0;
}
