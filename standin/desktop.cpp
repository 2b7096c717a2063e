// The simulated desktop behind the stand-in: its state and reset, the failures tests ask for, the call log, time,
// locales and code pages, and the modules the program looks functions up in.
#include <cctype>
#include <cstring>

#include "standin/code_pages.h"
#include "standin/desktop_state.h"

namespace simulated {

Desktop desktop;
bool asWine = false;

namespace {

std::uintptr_t nextHandle = 0x1000;

} // namespace

std::uintptr_t NewHandle()
{
    return nextHandle += 0x10;
}

bool Fails(FailingCall call, const char* name, UINT format)
{
    desktop.calls.push_back(name);
    auto found = desktop.failNext.find(call);
    if (found == desktop.failNext.end() || (found->second.first != anyFormat && found->second.first != format))
        return false;
    if (found->second.second-- > 0)
        return false;
    desktop.failNext.erase(found);
    return true;
}

bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

Availability AvailabilityOf(SystemFunction function)
{
    auto found = desktop.systemFunctions.find(function);
    return found == desktop.systemFunctions.end() ? Availability::Answers : found->second;
}

} // namespace simulated

using namespace simulated;

namespace {

BOOL WINAPI IsProcessorFeaturePresent(DWORD feature)
{
    return feature == PF_XMMI64_INSTRUCTIONS_AVAILABLE &&
        AvailabilityOf(SystemFunction::IsProcessorFeaturePresent) == Availability::Answers;
}

const HMODULE user32 = reinterpret_cast<HMODULE>(0x7E410000);
const HMODULE kernel32 = reinterpret_cast<HMODULE>(0x7C800000);

// CP_ACP and CP_OEMCP name the system's code pages.
UINT ActualCodePage(UINT codePage)
{
    return codePage == CP_ACP ? desktop.systemCodePage : codePage == CP_OEMCP ? desktop.systemOemCodePage : codePage;
}

} // namespace

// Test controls

void ResetDesktop()
{
    desktop.~Desktop();
    new (&desktop) Desktop();
}

void SimulateWine(bool wine)
{
    asWine = wine;
}

void FailNext(FailingCall call, UINT format, int passing)
{
    desktop.failNext[call] = {format, passing};
}

std::vector<std::string> CallLog()
{
    return desktop.calls;
}

DWORD SleptMilliseconds()
{
    return desktop.slept;
}

void MakeSystemFunction(SystemFunction function, Availability availability)
{
    desktop.systemFunctions[function] = availability;
}

void SetSystemLocale(LCID locale)
{
    desktop.systemLocale = locale;
    desktop.systemCodePage = CodePageOfLocale(locale);
    desktop.systemOemCodePage = OemCodePageOfLocale(locale);
    desktop.inputLocale = locale;
}

void SetInputLocale(LCID locale)
{
    desktop.inputLocale = locale;
}

// Time, locales and code pages

void Sleep(DWORD milliseconds)
{
    desktop.calls.push_back("Sleep");
    desktop.slept += milliseconds;
}

BOOL GetCPInfo(UINT codePage, LPCPINFO info)
{
    const UINT actual = ActualCodePage(codePage);
    if (!KnowsCodePage(actual))
        return FALSE;
    *info = CodePageInfo(actual);
    return TRUE;
}

// Only the ANSI and OEM code pages are asked for; the answer is the number in decimal digits, terminated. A
// buffer too small gives 0, and a size of 0 asks how many characters are needed.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int dataSize)
{
    const UINT codePage = type == LOCALE_IDEFAULTANSICODEPAGE ? CodePageOfLocale(locale)
        : type == LOCALE_IDEFAULTCODEPAGE                     ? OemCodePageOfLocale(locale)
                                                              : 0;
    if (codePage == 0)
        return 0;
    const std::string digits = std::to_string(codePage);
    const int needed = static_cast<int>(digits.size()) + 1;
    if (dataSize == 0)
        return needed;
    if (dataSize < needed)
        return 0;
    std::memcpy(data, digits.c_str(), static_cast<std::size_t>(needed));
    return needed;
}

LCID GetSystemDefaultLCID()
{
    return desktop.systemLocale;
}

// As strict as Windows where the program depends on it: an empty input is an error (0), not an empty output;
// with a size of 0 only the needed size is measured; too small a buffer gives 0.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes, int bytesSize, LPCSTR,
                        LPBOOL usedDefaultChar)
{
    const UINT actual = ActualCodePage(codePage);
    if (Fails(FailingCall::WideCharToMultiByte, "WideCharToMultiByte") || wide == nullptr || wideLength == 0 ||
        !KnowsCodePage(actual))
        return 0;
    std::vector<unsigned> units;
    for (int at = 0; wideLength < 0 ? wide[at] != 0 : at < wideLength; ++at)
        units.push_back(wide[at]);
    if (wideLength < 0)
        units.push_back(0);
    bool usedDefault;
    const std::string encoded = EncodeUnits(actual, units, (flags & WC_NO_BEST_FIT_CHARS) == 0, usedDefault, !asWine);
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault;
    const int needed = static_cast<int>(encoded.size());
    if (bytesSize == 0)
        return needed;
    if (bytesSize < needed)
        return 0;
    std::memcpy(bytes, encoded.data(), encoded.size());
    return needed;
}

// The same strictness; the bytes decode as the clipboard derives its Unicode text from them.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int bytesLength, LPWSTR wide, int wideSize)
{
    const UINT actual = ActualCodePage(codePage);
    if (Fails(FailingCall::MultiByteToWideChar, "MultiByteToWideChar") || flags != 0 || bytes == nullptr ||
        bytesLength <= 0 || !KnowsCodePage(actual))
        return 0;
    const std::vector<unsigned> units = DecodeBytes(actual, std::string(bytes, static_cast<std::size_t>(bytesLength)));
    const int needed = static_cast<int>(units.size());
    if (wideSize == 0)
        return needed;
    if (wideSize < needed)
        return 0;
    for (int at = 0; at < needed; ++at)
        wide[at] = static_cast<WCHAR>(units[static_cast<std::size_t>(at)]);
    return needed;
}

// Modules

HMODULE GetModuleHandleA(LPCSTR name)
{
    if (SameName(name, "user32.dll") || SameName(name, "user32"))
        return user32;
    if (SameName(name, "kernel32.dll") || SameName(name, "kernel32"))
        return kernel32;
    return nullptr;
}

// Each function is found only in the module that has it, and only where the system has it at all.
FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (module == user32 && std::strcmp(name, "GetClipboardSequenceNumber") == 0 &&
        AvailabilityOf(SystemFunction::GetClipboardSequenceNumber) != Availability::Missing)
        return reinterpret_cast<FARPROC>(GetClipboardSequenceNumber);
    if (module == kernel32 && std::strcmp(name, "IsProcessorFeaturePresent") == 0 &&
        AvailabilityOf(SystemFunction::IsProcessorFeaturePresent) != Availability::Missing)
        return reinterpret_cast<FARPROC>(IsProcessorFeaturePresent);
    return nullptr;
}
