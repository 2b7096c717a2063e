// The one place that chooses the Windows API: the real <windows.h> on Windows, the in-process stand-in on
// other hosts, so the clipboard code and the program build and run in both.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "standin/windows_standin.h"
#endif

// A function that Windows NT 4.0 lacks, looked up when it is needed so that the program still loads there;
// null where the system has none. `module` is one the program imports from, so it is always loaded.
template <typename Function>
Function FindSystemFunction(const char* module, const char* name)
{
    HMODULE handle = GetModuleHandleA(module);
    FARPROC found = handle ? GetProcAddress(handle, name) : nullptr;
    // Through the generic function pointer type, which compilers accept as a cast between any two.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}
