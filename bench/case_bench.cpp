// Speed of the text rule against memcpy of the same bytes and a naive per-byte loop, on single-byte and
// double-byte (code page 932) texts, each at 64 MiB (from memory) and at 256 KiB (in cache).
// Run, and compare the medians:
//   build/host/bench/case_bench --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/case_rule.h"

namespace {

constexpr std::int32_t largeText = 64 << 20;
constexpr std::int32_t cachedText = 256 << 10;

enum TextKind { mixed, mixedDoubleBytes, japanese, fewDoubleBytes, leadRuns, textKinds };

using Random = std::mt19937;

unsigned Pick(Random& random, unsigned first, unsigned last)
{
    return first + random() % (last - first + 1);
}

// A code page 932 character of two bytes: hiragana, katakana or kanji, and their trail bytes, which include
// the letter ranges.
void PutDoubleByte(std::vector<char>& text, Random& random)
{
    const unsigned kind = random() % 4;
    const unsigned lead = kind == 0 ? 0x82
        : kind == 1                 ? 0x83
        : random() % 2              ? Pick(random, 0x88, 0x9F)
                                    : Pick(random, 0xE0, 0xEA);
    unsigned trail = lead == 0x82 ? Pick(random, 0x9F, 0xF1)
        : lead == 0x83            ? Pick(random, 0x40, 0x96)
                                  : Pick(random, 0x40, 0xFC);
    if (trail == 0x7F)
        trail = 0x80;
    text.push_back(static_cast<char>(lead));
    text.push_back(static_cast<char>(trail));
}

void PutWord(std::vector<char>& text, Random& random)
{
    static const char* const words[] = {"Windows", "OK", "PDF", "2026", "qUENTAro", "USB", "Excel", "e-mail", "ver. 3"};
    for (const char* c = words[random() % (sizeof words / sizeof *words)]; *c; ++c)
        text.push_back(*c);
}

// Letters of both cases, digits, blanks, punctuation, line breaks and bytes from 0x80 up; no zero. With
// `doubleBytes`, about one character in twenty is a double-byte character, and the other high bytes are
// single-byte katakana (0xA1-0xDF).
void PutMixed(std::vector<char>& text, Random& random, bool doubleBytes)
{
    const char ascii[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789     .,;:!?-()\r\n";
    const unsigned roll = random() % 100;
    if (roll < 90)
        text.push_back(ascii[random() % (sizeof ascii - 1)]);
    else if (doubleBytes && roll < 95)
        PutDoubleByte(text, random);
    else
        text.push_back(static_cast<char>(doubleBytes ? Pick(random, 0xA1, 0xDF) : Pick(random, 0x80, 0xFF)));
}

// Japanese prose: about four characters in five are double-byte, with ASCII words and line breaks between.
void PutJapanese(std::vector<char>& text, Random& random)
{
    const unsigned roll = random() % 100;
    if (roll < 2) {
        text.push_back('\r');
        text.push_back('\n');
    } else if (roll < 6) {
        PutWord(text, random);
    } else {
        PutDoubleByte(text, random);
    }
}

// English prose with now and then a Japanese word of one to four characters.
void PutFewDoubleBytes(std::vector<char>& text, Random& random)
{
    const char ascii[] = "etaoinshrdlucmfwypvbgkjqxzETAOINSHRDLU       ,.\r\n";
    if (random() % 100 == 0) {
        for (unsigned n = Pick(random, 1, 4); n > 0; --n)
            PutDoubleByte(text, random);
    } else {
        text.push_back(ascii[random() % (sizeof ascii - 1)]);
    }
}

// The worst case for finding where characters begin: runs of lead bytes of every length up to 40, each ended
// by a letter or a high byte that cannot lead.
void PutLeadRun(std::vector<char>& text, Random& random)
{
    for (unsigned n = Pick(random, 1, 40); n > 0; --n)
        text.push_back(static_cast<char>(random() % 2 ? Pick(random, 0x81, 0x9F) : Pick(random, 0xE0, 0xFC)));
    text.push_back(static_cast<char>(random() % 2 ? Pick(random, 0x41, 0x5A) : Pick(random, 0xA0, 0xDF)));
}

std::vector<char> MakeText(TextKind kind)
{
    Random random(1998 + kind);
    std::vector<char> text;
    text.reserve(largeText + 64);
    while (static_cast<std::int32_t>(text.size()) < largeText) {
        if (kind == mixed || kind == mixedDoubleBytes)
            PutMixed(text, random, kind == mixedDoubleBytes);
        else if (kind == japanese)
            PutJapanese(text, random);
        else if (kind == fewDoubleBytes)
            PutFewDoubleBytes(text, random);
        else
            PutLeadRun(text, random);
    }
    text.resize(largeText);
    text.push_back('\0');
    return text;
}

// Made once per kind and shared: 64 MiB of random text takes a while to make.
const std::vector<char>& Text(TextKind kind)
{
    static std::vector<char> texts[textKinds];
    if (texts[kind].empty())
        texts[kind] = MakeText(kind);
    return texts[kind];
}

const unsigned char* ShiftJisLeadBytes()
{
    static const std::vector<unsigned char> table = [] {
        const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
        std::vector<unsigned char> leadBytes(256);
        MarkLeadByteRanges(ranges, sizeof ranges, leadBytes.data());
        return leadBytes;
    }();
    return table.data();
}

std::int32_t Bytes(const benchmark::State& state)
{
    return static_cast<std::int32_t>(state.range(0));
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<char>& text = Text(mixed);
    std::vector<char> copy(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), Bytes(state));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Bytes(state));
}

void BM_NaiveInvert(benchmark::State& state)
{
    std::vector<char> text = Text(mixed);
    const std::int32_t length = Bytes(state);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < length; ++i) {
            const char byte = text[i];
            if (byte >= 'A' && byte <= 'Z')
                text[i] = static_cast<char>(byte + 0x20);
            else if (byte >= 'a' && byte <= 'z')
                text[i] = static_cast<char>(byte - 0x20);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * length);
}

void InvertBench(benchmark::State& state, TextKind kind, const unsigned char* leadBytes)
{
    std::vector<char> text = Text(kind);
    for (auto _ : state) {
        InvertCase(text.data(), Bytes(state), leadBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Bytes(state));
}

void CountBench(benchmark::State& state, TextKind kind, const unsigned char* leadBytes)
{
    const std::vector<char>& text = Text(kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(CountLowercase(text.data(), Bytes(state), leadBytes));
    state.SetBytesProcessed(state.iterations() * Bytes(state));
}

void BM_InvertCase(benchmark::State& state)
{
    InvertBench(state, mixed, nullptr);
}

void BM_CountLowercase(benchmark::State& state)
{
    CountBench(state, mixed, nullptr);
}

void BM_InvertCaseDbcs(benchmark::State& state, TextKind kind)
{
    InvertBench(state, kind, ShiftJisLeadBytes());
}

void BM_CountLowercaseDbcs(benchmark::State& state, TextKind kind)
{
    CountBench(state, kind, ShiftJisLeadBytes());
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(largeText)->Arg(cachedText);
}

} // namespace

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_NaiveInvert)->Apply(Sizes);
BENCHMARK(BM_InvertCase)->Apply(Sizes);
BENCHMARK(BM_CountLowercase)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InvertCaseDbcs, mixed, mixedDoubleBytes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CountLowercaseDbcs, mixed, mixedDoubleBytes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InvertCaseDbcs, japanese, japanese)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CountLowercaseDbcs, japanese, japanese)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InvertCaseDbcs, fewDoubleBytes, fewDoubleBytes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CountLowercaseDbcs, fewDoubleBytes, fewDoubleBytes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InvertCaseDbcs, leadRuns, leadRuns)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CountLowercaseDbcs, leadRuns, leadRuns)->Apply(Sizes);

// The one-pass operations: the measure finds the zero and counts in one pass (compare with CountLowercase alone, which
// is handed the length), and the copying swap writes a second buffer (compare with memcpy).
namespace {

// A text that ends in a zero after `bytes` bytes, as the clipboard gives it.
std::vector<char> ZeroEnded(TextKind kind, std::int32_t bytes)
{
    std::vector<char> text(Text(kind).begin(), Text(kind).begin() + bytes);
    text.push_back('\0');
    return text;
}

void MeasureBench(benchmark::State& state, TextKind kind, const unsigned char* leadBytes)
{
    const std::vector<char> text = ZeroEnded(kind, Bytes(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasureText(text.data(), Bytes(state) + 1, leadBytes));
    state.SetBytesProcessed(state.iterations() * Bytes(state));
}

void InvertIntoBench(benchmark::State& state, TextKind kind, const unsigned char* leadBytes)
{
    const std::vector<char>& text = Text(kind);
    std::vector<char> copy(text.size());
    for (auto _ : state) {
        InvertCaseInto(copy.data(), text.data(), Bytes(state), leadBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Bytes(state));
}

void BM_MeasureText(benchmark::State& state)
{
    MeasureBench(state, mixed, nullptr);
}

void BM_InvertCaseInto(benchmark::State& state)
{
    InvertIntoBench(state, mixed, nullptr);
}

void BM_MeasureTextDbcs(benchmark::State& state, TextKind kind)
{
    MeasureBench(state, kind, ShiftJisLeadBytes());
}

void BM_InvertCaseIntoDbcs(benchmark::State& state, TextKind kind)
{
    InvertIntoBench(state, kind, ShiftJisLeadBytes());
}

} // namespace

BENCHMARK(BM_MeasureText)->Apply(Sizes);
BENCHMARK(BM_InvertCaseInto)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_MeasureTextDbcs, mixed, mixedDoubleBytes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InvertCaseIntoDbcs, mixed, mixedDoubleBytes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_MeasureTextDbcs, japanese, japanese)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InvertCaseIntoDbcs, japanese, japanese)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_MeasureTextDbcs, fewDoubleBytes, fewDoubleBytes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InvertCaseIntoDbcs, fewDoubleBytes, fewDoubleBytes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_MeasureTextDbcs, leadRuns, leadRuns)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InvertCaseIntoDbcs, leadRuns, leadRuns)->Apply(Sizes);

int main(int argc, char** argv)
{
    // The speed that matters is the SSE2 path's, which the program takes wherever the system supports it.
    AllowSse2(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
