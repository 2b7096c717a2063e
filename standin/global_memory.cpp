// Global memory on the simulated desktop: blocks of real sizes with their locks, the program's own and the
// clipboard's, and what the program left locked, leaked or freed wrongly.
#include <cstring>

#include "standin/desktop_state.h"
#include "standin/repeating_memory.h"

namespace simulated {

namespace {

// Blocks from this size on repeat one MiB of bytes (repeating_memory.h): tests of the 2 GiB bounds then need a
// few MiB of memory, not gigabytes.
constexpr SIZE_T repeatingFrom = SIZE_T{256} << 20;

} // namespace

void BlockMemoryRelease::operator()(unsigned char* bytes) const
{
    if (!ReleaseRepeating(bytes))
        delete[] bytes;
}

Block* FindBlock(HGLOBAL handle)
{
    auto found = desktop.blocks.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == desktop.blocks.end() ? nullptr : &found->second;
}

HGLOBAL NewBlock(SIZE_T size, bool zeroed, bool moveable, bool byProgram)
{
    const std::uintptr_t handle = NewHandle();
    Block& block = desktop.blocks[handle];
    // Fresh memory that is not asked to be zeroed is not zero, so reliance on it shows.
    const unsigned char fill = zeroed ? 0 : 0xCD;
    if (size >= repeatingFrom) {
        block.bytes.reset(ReserveRepeating(size, fill));
        // Out of address space, as GlobalAlloc can be.
        if (block.bytes == nullptr) {
            desktop.blocks.erase(handle);
            return nullptr;
        }
    } else {
        block.bytes.reset(new unsigned char[size]);
        std::memset(block.bytes.get(), fill, size);
    }
    block.size = size;
    block.locks = 0;
    block.moveable = moveable;
    block.byProgram = byProgram;
    return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL BlockOf(const std::string& bytes)
{
    HGLOBAL handle = NewBlock(bytes.size(), true, true);
    std::memcpy(FindBlock(handle)->bytes.get(), bytes.data(), bytes.size());
    return handle;
}

void EraseBlock(HGLOBAL handle)
{
    desktop.blocks.erase(reinterpret_cast<std::uintptr_t>(handle));
}

} // namespace simulated

using namespace simulated;

// Test controls

void PutClipboardFill(UINT format, SIZE_T size, char fill)
{
    HGLOBAL handle = NewBlock(size, false, true);
    // A large block repeats its first MiB: filling that fills all of it.
    std::memset(FindBlock(handle)->bytes.get(), fill, size < repeatingFrom ? size : repeatedBytes);
    PlaceAsAnotherProgram(format, handle);
}

int LockedBlocks()
{
    int locked = 0;
    for (const auto& entry : desktop.blocks)
        locked += entry.second.locks > 0;
    return locked;
}

int LeakedBlocks()
{
    int leaked = 0;
    for (const auto& entry : desktop.blocks)
        leaked += entry.second.byProgram && !OnClipboard(reinterpret_cast<HGLOBAL>(entry.first));
    return leaked;
}

int BadFrees()
{
    return desktop.badFrees;
}

// Global memory

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (Fails(FailingCall::GlobalAlloc, "GlobalAlloc", ownBlock))
        return nullptr;
    return NewBlock(bytes, (flags & GMEM_ZEROINIT) != 0, (flags & GMEM_MOVEABLE) != 0, true);
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    const Block* block = FindBlock(handle);
    return Fails(FailingCall::GlobalSize, "GlobalSize", FormatOfBlock(handle)) || block == nullptr ? 0 : block->size;
}

// A block of size zero is a discarded one, which Windows refuses to lock.
LPVOID GlobalLock(HGLOBAL handle)
{
    Block* block = FindBlock(handle);
    if (Fails(FailingCall::GlobalLock, "GlobalLock", FormatOfBlock(handle)) || block == nullptr || block->size == 0)
        return nullptr;
    ++block->locks;
    return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    desktop.calls.push_back("GlobalUnlock");
    Block* block = FindBlock(handle);
    if (block == nullptr || block->locks == 0)
        return FALSE;
    return --block->locks > 0;
}

// Null when freed; the handle itself when it names no block. A block the clipboard owns is not the program's to
// free: Windows would let it go and leave the clipboard with a dangling handle, so here it stays and is counted.
HGLOBAL GlobalFree(HGLOBAL handle)
{
    desktop.calls.push_back("GlobalFree");
    if (FindBlock(handle) == nullptr || OnClipboard(handle)) {
        ++desktop.badFrees;
        return handle;
    }
    EraseBlock(handle);
    return nullptr;
}
