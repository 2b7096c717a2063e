// Speed of the text rule in any build, the shipped i686 one under Wine included, where Google Benchmark is not
// at hand: the texts and sizes of case_bench.cpp, against memcpy and a naive per-byte loop, timed with the
// standard clock; each line is the median of several repetitions. Run, and compare the medians:
//   case_timing [portable|sse2] [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_texts.h"
#include "core/case_rule.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a pass works on: a text of its own, and a second copy of it that ends at `length`, where copies go.
struct Work {
    std::vector<char> text;
    std::vector<char> copy;
    std::int32_t length;
    const unsigned char* leadBytes;
};

struct TimedCase {
    const char* name;
    TextKind kind;
    bool doubleBytes;
    void (*pass)(Work& work);
};

// Keeps the compiler from dropping work whose result nobody reads.
void Keep(const void* result)
{
    asm volatile("" : : "r"(result) : "memory");
}

volatile std::int32_t counted;

void Memcpy(Work& work)
{
    std::memcpy(work.copy.data(), work.text.data(), static_cast<std::size_t>(work.length));
    Keep(work.copy.data());
}

void NaiveInvert(Work& work)
{
    char* text = work.text.data();
    for (std::int32_t i = 0; i < work.length; ++i) {
        const char byte = text[i];
        if (byte >= 'A' && byte <= 'Z')
            text[i] = static_cast<char>(byte + 0x20);
        else if (byte >= 'a' && byte <= 'z')
            text[i] = static_cast<char>(byte - 0x20);
    }
    Keep(text);
}

void Invert(Work& work)
{
    InvertCase(work.text.data(), work.length, work.leadBytes);
    Keep(work.text.data());
}

void InvertInto(Work& work)
{
    InvertCaseInto(work.copy.data(), work.text.data(), work.length, work.leadBytes);
    Keep(work.copy.data());
}

void Count(Work& work)
{
    counted = CountLowercase(work.text.data(), work.length, work.leadBytes);
}

// The text's zero sits at `length` in the copy, where the measure must stop.
void Measure(Work& work)
{
    counted = MeasureText(work.copy.data(), work.length + 1, work.leadBytes).length;
}

const TimedCase cases[] = {
    {"memcpy", mixed, false, Memcpy},
    {"naive invert", mixed, false, NaiveInvert},
    {"InvertCase", mixed, false, Invert},
    {"CountLowercase", mixed, false, Count},
    {"MeasureText", mixed, false, Measure},
    {"InvertCaseInto", mixed, false, InvertInto},
    {"InvertCase 932 mixed", mixedDoubleBytes, true, Invert},
    {"CountLowercase 932 mixed", mixedDoubleBytes, true, Count},
    {"InvertCase 932 japanese", japanese, true, Invert},
    {"CountLowercase 932 japanese", japanese, true, Count},
    {"InvertCase 932 fewDoubleBytes", fewDoubleBytes, true, Invert},
    {"CountLowercase 932 fewDoubleBytes", fewDoubleBytes, true, Count},
    {"InvertCase 932 leadRuns", leadRuns, true, Invert},
    {"CountLowercase 932 leadRuns", leadRuns, true, Count},
    {"MeasureText 932 mixed", mixedDoubleBytes, true, Measure},
    {"InvertCaseInto 932 mixed", mixedDoubleBytes, true, InvertInto},
    {"MeasureText 932 japanese", japanese, true, Measure},
    {"InvertCaseInto 932 japanese", japanese, true, InvertInto},
    {"MeasureText 932 fewDoubleBytes", fewDoubleBytes, true, Measure},
    {"InvertCaseInto 932 fewDoubleBytes", fewDoubleBytes, true, InvertInto},
    {"MeasureText 932 leadRuns", leadRuns, true, Measure},
    {"InvertCaseInto 932 leadRuns", leadRuns, true, InvertInto},
};

double SecondsOf(Work& work, void (*pass)(Work&), long passes)
{
    const Clock::time_point start = Clock::now();
    for (long n = 0; n < passes; ++n)
        pass(work);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds per pass: each repetition runs enough passes to last a tenth of a second, so that the clock's grain and
// the cost of reading it do not show.
double MedianSecondsPerPass(Work& work, void (*pass)(Work&), int repetitions)
{
    long passes = 1;
    while (SecondsOf(work, pass, passes) < 0.1)
        passes *= 2;
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r)
        times.push_back(SecondsOf(work, pass, passes) / static_cast<double>(passes));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Work MakeWork(const TimedCase& timed, std::int32_t length)
{
    Work work{Text(timed.kind), Text(timed.kind), length, timed.doubleBytes ? ShiftJisLeadBytes() : nullptr};
    work.copy[static_cast<std::size_t>(length)] = 0;
    return work;
}

int Usage()
{
    std::printf("usage: case_timing [portable|sse2] [repetitions]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool sse2 = argc < 2 || std::strcmp(argv[1], "sse2") == 0;
    if (argc >= 2 && !sse2 && std::strcmp(argv[1], "portable") != 0)
        return Usage();
    const int repetitions = argc >= 3 ? std::atoi(argv[2]) : 7;
    if (repetitions < 1)
        return Usage();
    AllowSse2(sse2);
    if (UsesSse2() != sse2) {
        std::printf("this processor has no SSE2 path\n");
        return 1;
    }
    std::printf("%s path, %d-bit build, median of %d repetitions\n", sse2 ? "SSE2" : "portable",
                static_cast<int>(sizeof(void*) * 8), repetitions);
    std::printf("%-34s %8s %12s %9s %9s\n", "case", "text", "per pass", "GiB/s", "x memcpy");
    for (const std::int32_t length : {largeText, cachedText}) {
        double memcpySeconds = 0;
        for (const TimedCase& timed : cases) {
            Work work = MakeWork(timed, length);
            const double seconds = MedianSecondsPerPass(work, timed.pass, repetitions);
            if (timed.pass == Memcpy)
                memcpySeconds = seconds;
            std::printf("%-34s %5ld %s %9.1f us %9.2f %9.2f\n", timed.name,
                        static_cast<long>(length >= (1 << 20) ? length >> 20 : length >> 10),
                        length >= (1 << 20) ? "MiB" : "KiB", seconds * 1e6, length / seconds / (1 << 30),
                        seconds / memcpySeconds);
            std::fflush(stdout);
        }
    }
    return 0;
}
