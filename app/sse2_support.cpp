// Asking Windows whether SSE2 may be used, on systems old and new.
#include "app/sse2_support.h"

#include "platform/win.h"

bool SystemSupportsSse2()
{
    // Windows NT 4.0 has no IsProcessorFeaturePresent; a system that cannot be asked is taken as saying no.
    typedef BOOL(WINAPI * FeatureFunction)(DWORD);
    const auto isFeaturePresent = FindSystemFunction<FeatureFunction>("kernel32.dll", "IsProcessorFeaturePresent");
    return isFeaturePresent && isFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE);
}
