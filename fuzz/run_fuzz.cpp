// libFuzzer target for the whole run: the input drives the generator (its first eight bytes the seed, the rest
// its choices), the program runs once on the simulated desktop, and a broken promise prints the clipboard, the
// faults and the promises, and aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/generated_clipboard.h"
#include "tests/run_promises.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Choices choices = ChoicesFromBytes(data, size);
    const GeneratedClipboard clipboard = GenerateClipboard(choices);
    const std::vector<std::string> broken = RunAndCheckPromises(clipboard);
    ResetDesktop();
    if (broken.empty())
        return 0;
    std::fprintf(stderr, "%s", Describe(clipboard).c_str());
    for (const std::string& promise : broken)
        std::fprintf(stderr, "  broken: %s\n", promise.c_str());
    std::abort();
}
