// Stays alive as a wine GUI process until stdin closes: wine drops the clipboard about a second after its last GUI
// process ends.
#include "helper_io.h"

namespace {

DWORD WINAPI QuitWhenStdinCloses(void* mainThread)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(input, chunk, sizeof chunk, &got, nullptr) && got > 0) {}
    PostThreadMessageA(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(mainThread)), WM_QUIT, 0, 0);
    return 0;
}

} // namespace

int main()
{
    HWND window = CreateHelperWindow("stay_idle");
    if (!window)
        return Fail("CreateWindow");
    // The window keeps answering messages so that broadcasts from other programs never wait on it.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    void* mainThread = reinterpret_cast<void*>(static_cast<UINT_PTR>(GetCurrentThreadId()));
    HANDLE watcher = CreateThread(nullptr, 0, QuitWhenStdinCloses, mainThread, 0, nullptr);
    if (!watcher)
        return Fail("CreateThread");
    std::printf("idle\n");
    std::fflush(stdout);
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyWindow(window);
    return 0;
}
