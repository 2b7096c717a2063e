// Windows of the simulated desktop: the registered class, windows with their procedures and messages, icons,
// cursors and stock objects.
#include "standin/desktop_state.h"

namespace simulated {

namespace {

Window* FindWindow(HWND handle)
{
    auto found = desktop.windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == desktop.windows.end() || !found->second.record.alive ? nullptr : &found->second;
}

void DestroyWindow(HWND handle)
{
    Window* window = FindWindow(handle);
    if (window == nullptr)
        return;
    window->procedure(handle, WM_DESTROY, 0, 0);
    window->record.alive = false;
}

} // namespace

bool IsNullOrWindow(HWND handle)
{
    return handle == nullptr || FindWindow(handle) != nullptr;
}

} // namespace simulated

using namespace simulated;

// Test controls

HWND CreateOwnerWindow()
{
    const std::uintptr_t id = NewHandle();
    desktop.windows[id] = Window{{"owner", "", 0, true}, DefWindowProcA};
    return reinterpret_cast<HWND>(id);
}

std::vector<WindowRecord> Windows()
{
    std::vector<WindowRecord> records;
    for (const auto& entry : desktop.windows)
        records.push_back(entry.second.record);
    return records;
}

WNDCLASSEXA RegisteredClass()
{
    return desktop.windowClass;
}

std::string RegisteredClassName()
{
    return desktop.className;
}

bool MessageLoopWouldBlock()
{
    return desktop.loopWouldBlock;
}

// Windows and messages

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (windowClass->cbSize != sizeof(WNDCLASSEXA))
        return 0;
    desktop.windowClass = *windowClass;
    desktop.className = windowClass->lpszClassName;
    desktop.menuName = windowClass->lpszMenuName ? windowClass->lpszMenuName : "";
    desktop.windowClass.lpszClassName = desktop.className.c_str();
    desktop.windowClass.lpszMenuName = windowClass->lpszMenuName ? desktop.menuName.c_str() : nullptr;
    return 1;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int, int, int, int, HWND, HMENU,
                     HINSTANCE, LPVOID)
{
    if (Fails(FailingCall::CreateWindowExA, "CreateWindowExA") || desktop.windowClass.cbSize == 0 ||
        desktop.className != className)
        return nullptr;
    const std::uintptr_t id = NewHandle();
    HWND handle = reinterpret_cast<HWND>(id);
    desktop.windows[id] = Window{{className, windowName, style, true}, desktop.windowClass.lpfnWndProc};
    // Like Windows, the procedure sees WM_CREATE before this returns; a window gone by then yields no handle.
    if (desktop.windows[id].procedure(handle, WM_CREATE, 0, 0) == -1)
        DestroyWindow(handle);
    return FindWindow(handle) ? handle : nullptr;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = FindWindow(handle);
    return window == nullptr ? 0 : window->procedure(handle, message, wParam, lParam);
}

// The program posts nothing to its own queue, so a message loop would wait here forever: this records that and
// returns -1, the platform's error result, so that the test ends.
BOOL GetMessageA(LPMSG, HWND, UINT, UINT)
{
    desktop.loopWouldBlock = true;
    return -1;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    return reinterpret_cast<HICON>(reinterpret_cast<std::uintptr_t>(instance) + reinterpret_cast<std::uintptr_t>(name));
}

// Icons and cursors get distinct handles, so a test can tell which call gave which.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    return reinterpret_cast<HCURSOR>(0x40000000 + reinterpret_cast<std::uintptr_t>(instance) +
                                     reinterpret_cast<std::uintptr_t>(name));
}

HGDIOBJ GetStockObject(int object)
{
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x8000 + object));
}
