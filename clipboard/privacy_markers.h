// The formats a copying program places beside a secret to keep it out of clipboard history, cloud sync and
// clipboard managers: copied with the text and placed back with it, byte for byte, never inverted.
#pragma once

#include "platform/win.h"

// The markers Windows and clipboard managers know; the table of names is in privacy_markers.cpp.
constexpr int privacyMarkerCount = 4;

struct PrivacyMarkers {
    // Moveable copies of the markers the copying program placed, by the table's order; null where it placed none.
    HGLOBAL blocks[privacyMarkerCount];
    UINT formats[privacyMarkerCount];
    // A marker the program placed could not be copied (no memory): writing the text without it would share a
    // secret wider than its copier allowed, so the write must not happen.
    bool lost;
};

// With the clipboard open: copies each marker the clipboard holds. A marker whose data cannot be had (rendered on
// demand and not rendered, or of no size) is kept as a DWORD 0, which every reader of the four takes as "keep out".
void ReadPrivacyMarkers(PrivacyMarkers& markers);

// With the clipboard emptied and open: places every marker read. False when the clipboard refuses one; a block it
// took is its own.
bool PlacePrivacyMarkers(PrivacyMarkers& markers);

// Frees every marker not placed.
void DiscardPrivacyMarkers(PrivacyMarkers& markers);
