// Memory for blocks too large to back with real memory: every MiB of the range shows the same bytes, and only the
// few MiB a pass last touched are resident, so a test can prove a bound of gigabytes on a small machine.
#pragma once

#include <cstddef>

// The bytes every MiB of a range repeats.
constexpr std::size_t repeatedBytes = std::size_t{1} << 20;

// A range of `size` bytes whose every 1 MiB shows one shared MiB, at first all `fill`; a write to any MiB shows in
// all of them. Null when the system refuses. Chunks are mapped when touched and unmapped a few chunks later.
unsigned char* ReserveRepeating(std::size_t size, unsigned char fill);

// Gives the range back; false when `bytes` is not one.
bool ReleaseRepeating(unsigned char* bytes);
