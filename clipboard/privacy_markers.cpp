// The formats a copying program places beside a secret to keep it out of clipboard history, cloud sync and
// clipboard managers: copied with the text and placed back with it, byte for byte, never inverted.
#include "clipboard/privacy_markers.h"

#include "clipboard/own_block.h"

namespace {

// Password managers and other programs that copy secrets mark the copy with these. Windows' clipboard history and
// cloud clipboard skip a copy that holds the first three (the two "Can..." ones as a DWORD 0, the first with any
// data); clipboard managers and viewers honour the first and the older "Clipboard Viewer Ignore". A rewrite without
// them would hand the secret, case-swapped and so trivially recovered, to all of these.
const char* const markerNames[privacyMarkerCount] = {
    "ExcludeClipboardContentFromMonitorProcessing",
    "CanIncludeInClipboardHistory",
    "CanUploadToCloudClipboard",
    "Clipboard Viewer Ignore",
};

// The marker's bytes as the clipboard holds them; its safe value where they cannot be had.
HGLOBAL CopyMarker(UINT format)
{
    HANDLE offered = GetClipboardData(format);
    const SIZE_T size = offered ? GlobalSize(offered) : 0;
    const void* bytes = size ? GlobalLock(offered) : nullptr;
    if (bytes == nullptr) {
        const DWORD keepOut = 0;
        return NewBlockHolding(&keepOut, sizeof keepOut);
    }
    HGLOBAL copy = NewBlockHolding(bytes, size);
    GlobalUnlock(offered);
    return copy;
}

} // namespace

void ReadPrivacyMarkers(PrivacyMarkers& markers)
{
    markers.lost = false;
    for (int i = 0; i < privacyMarkerCount; ++i) {
        markers.formats[i] = RegisterClipboardFormatA(markerNames[i]);
        const bool placed = markers.formats[i] != 0 && IsClipboardFormatAvailable(markers.formats[i]);
        markers.blocks[i] = placed ? CopyMarker(markers.formats[i]) : nullptr;
        markers.lost |= placed && markers.blocks[i] == nullptr;
    }
}

bool PlacePrivacyMarkers(PrivacyMarkers& markers)
{
    for (int i = 0; i < privacyMarkerCount; ++i) {
        if (markers.blocks[i] == nullptr)
            continue;
        if (SetClipboardData(markers.formats[i], markers.blocks[i]) == nullptr)
            return false;
        markers.blocks[i] = nullptr;
    }
    return true;
}

void DiscardPrivacyMarkers(PrivacyMarkers& markers)
{
    for (HGLOBAL& block : markers.blocks) {
        if (block != nullptr)
            GlobalFree(block);
        block = nullptr;
    }
}
