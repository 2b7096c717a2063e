// A moveable block of the program's own, holding a copy of given bytes, ready to be placed on the clipboard.
#include "clipboard/own_block.h"

#include <cstring>

HGLOBAL NewBlockHolding(const void* bytes, SIZE_T size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* copy = block ? GlobalLock(block) : nullptr;
    if (copy == nullptr) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(copy, bytes, size);
    GlobalUnlock(block);
    return block;
}
