// The program's entry: register the window class and create the hidden window, which runs the job and is gone
// again before its creation returns.
#include "app/main_window.h"
#include "app/sse2_support.h"
#include "core/case_rule.h"

namespace {

void RegisterMainWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = mainWindowClass;
    windowClass.hIconSm = LoadIconA(instance, IDI_APPLICATION);
    RegisterClassExA(&windowClass);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    AllowSse2(SystemSupportsSse2());
    RegisterMainWindowClass(instance);
    // Never shown: the window exists to own the clipboard and the message boxes. The whole job, its boxes'
    // modal loops included, runs while the window is being created, and the window closes itself before
    // CreateWindowExA returns, which therefore yields no window; nothing is left for a message loop to do. A
    // window that cannot be made at all ends the run the same way, at once.
    CreateWindowExA(0, mainWindowClass, mainWindowClass, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    return 0;
}
