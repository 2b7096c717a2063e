// Holds the clipboard open with a window of its own: for a time, for a time after a window class appears, or until
// stdin closes.
#include "helper_io.h"

namespace {

void WaitForStdinToClose()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(input, chunk, sizeof chunk, &got, nullptr) && got > 0) {}
}

// Bounded so that a test that never starts the program cannot leave this helper behind.
bool WaitForWindowClass(const char* className)
{
    for (int waited = 0; waited < 300000; ++waited) {
        if (FindWindowA(className, nullptr))
            return true;
        Sleep(1);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: hold_clipboard stdin | MILLISECONDS [AFTER_WINDOW_CLASS]\n");
        return 2;
    }
    HWND window = CreateHelperWindow("hold_clipboard");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    std::printf("held\n");
    std::fflush(stdout);
    if (std::strcmp(argv[1], "stdin") == 0) {
        WaitForStdinToClose();
    } else {
        if (argc > 2 && !WaitForWindowClass(argv[2])) {
            CloseClipboard();
            return Fail("no window of that class appeared");
        }
        Sleep(static_cast<DWORD>(std::atoi(argv[1])));
    }
    CloseClipboard();
    std::printf("released\n");
    return 0;
}
