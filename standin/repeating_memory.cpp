// Memory for blocks too large to back with real memory: every MiB of the range shows the same bytes, and only the
// few MiB a pass last touched are resident, so a test can prove a bound of gigabytes on a small machine.
#include "standin/repeating_memory.h"

#include <cstring>

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::size_t chunkSize = repeatedBytes;
// Each mapped chunk stays resident until this many later ones were touched: enough for an access that spans two
// chunks, and a copy reads one range while it writes another.
constexpr int keptChunks = 4;
constexpr int maxRanges = 4;

struct Range {
    char* base;
    std::size_t size; // reserved, a whole number of pages
    int memory; // the memfd holding the one shared MiB
    std::size_t kept[keptChunks];
    int oldest;
    int count;
};

Range ranges[maxRanges];
struct sigaction previousHandler;
bool handlerInstalled = false;

// Straight to the kernel: the fault handler must not go through a sanitizer's interceptors.
void* MapFixed(void* at, std::size_t length, int protection, int flags, int memory)
{
    // Every argument as a long: syscall() reads each as one, and an int leaves the upper half undefined.
    return reinterpret_cast<void*>(syscall(SYS_mmap, at, length, static_cast<long>(protection),
                                           static_cast<long>(flags | MAP_FIXED), static_cast<long>(memory), 0L));
}

void Unmap(Range& range, std::size_t chunk)
{
    MapFixed(range.base + chunk, chunkSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1);
}

void MapChunk(Range& range, std::size_t chunk)
{
    if (range.count == keptChunks) {
        Unmap(range, range.kept[range.oldest]);
        range.oldest = (range.oldest + 1) % keptChunks;
        --range.count;
    }
    MapFixed(range.base + chunk, chunkSize, PROT_READ | PROT_WRITE, MAP_SHARED, range.memory);
    range.kept[(range.oldest + range.count) % keptChunks] = chunk;
    ++range.count;
}

// A fault in one of the ranges maps the chunk and retries the access; any other fault goes to the handler that was
// there before (the sanitizer's report, or the default crash).
void OnFault(int signal, siginfo_t* info, void* context)
{
    char* address = static_cast<char*>(info->si_addr);
    for (Range& range : ranges) {
        if (range.base != nullptr && address >= range.base && address < range.base + range.size) {
            MapChunk(range, static_cast<std::size_t>(address - range.base) / chunkSize * chunkSize);
            return;
        }
    }
    sigaction(SIGSEGV, &previousHandler, nullptr);
    if (previousHandler.sa_flags & SA_SIGINFO)
        previousHandler.sa_sigaction(signal, info, context);
}

void InstallHandler()
{
    if (handlerInstalled)
        return;
    struct sigaction handler = {};
    handler.sa_sigaction = OnFault;
    handler.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&handler.sa_mask);
    sigaction(SIGSEGV, &handler, &previousHandler);
    handlerInstalled = true;
}

int SharedChunk(unsigned char fill)
{
    const int memory = static_cast<int>(syscall(SYS_memfd_create, "standin block", 0L));
    if (memory < 0)
        return -1;
    void* chunk = ftruncate(memory, chunkSize) == 0
        ? mmap(nullptr, chunkSize, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0)
        : MAP_FAILED;
    if (chunk == MAP_FAILED) {
        close(memory);
        return -1;
    }
    std::memset(chunk, fill, chunkSize);
    munmap(chunk, chunkSize);
    return memory;
}

} // namespace

unsigned char* ReserveRepeating(std::size_t size, unsigned char fill)
{
    Range* free = nullptr;
    for (Range& range : ranges)
        if (range.base == nullptr)
            free = &range;
    const std::size_t reserved = (size + chunkSize - 1) / chunkSize * chunkSize;
    const int memory = free ? SharedChunk(fill) : -1;
    if (memory < 0)
        return nullptr;
    void* base = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        close(memory);
        return nullptr;
    }
    InstallHandler();
    *free = Range{static_cast<char*>(base), reserved, memory, {}, 0, 0};
    return static_cast<unsigned char*>(base);
}

bool ReleaseRepeating(unsigned char* bytes)
{
    for (Range& range : ranges) {
        if (range.base != nullptr && range.base == reinterpret_cast<char*>(bytes)) {
            munmap(range.base, range.size);
            close(range.memory);
            range = Range{};
            return true;
        }
    }
    return false;
}
