// Speed of the text rule against memcpy of the same bytes and a naive per-byte loop, on single-byte and
// double-byte (code page 932) texts, each at 64 MiB (from memory) and at 256 KiB (in cache).
// Run, and compare the medians:
//   build/host/bench/case_bench --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_texts.h"
#include "core/case_rule.h"

namespace {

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
