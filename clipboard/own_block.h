// A moveable block of the program's own, holding a copy of given bytes, ready to be placed on the clipboard.
#pragma once

#include "platform/win.h"

// Null when the memory cannot be had, with nothing left allocated.
HGLOBAL NewBlockHolding(const void* bytes, SIZE_T size);
