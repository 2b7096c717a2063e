// Speed of the text rule against memcpy of the same bytes and a naive per-byte loop, on single-byte and
// double-byte (code page 932) texts, each at 64 MiB (from memory) and at 256 KiB (in cache); and of the HTML
// reader on a page of the same sizes.
// Run, and compare the medians:
//   build/host/bench/case_bench --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_texts.h"
#include "core/case_rule.h"
#include "core/html_case.h"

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

// The HTML reader on an "HTML Format" block as a browser places a copied page: paragraphs with links, bold text,
// references, a little script and style.
namespace {

std::string HtmlFormatBlock(std::int32_t bytes)
{
    const std::string paragraph =
        "<p class=\"Body\">The <b>Quick</b> brown fox &amp; the <a href=\"https://Example.com/Lazy?Dog=1\">Lazy "
        "Dog</a> caf&eacute; &#x4A;umps, 1 &lt; 2&nbsp;and <i>So On</i>.</p>\r\n<script>if (A < B) "
        "Run(\"X\");</script><style>P { Color: Red }</style>\r\n";
    std::string html = "<html><body><!--StartFragment-->";
    while (html.size() + paragraph.size() + 40 < static_cast<std::size_t>(bytes) - 105)
        html += paragraph;
    html += "<!--EndFragment--></body></html>";
    const char* layout = "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                         "EndFragment:%010zu\r\n";
    char header[128];
    const std::size_t start = 105;
    std::snprintf(header, sizeof header, layout, start, start + html.size(), start + 32, start + html.size() - 32);
    return header + html;
}

void BM_InvertHtmlFormat(benchmark::State& state)
{
    const std::string block = HtmlFormatBlock(Bytes(state));
    std::vector<char> bytes(block.begin(), block.end());
    for (auto _ : state) {
        if (!InvertHtmlFormatCase(bytes.data(), static_cast<std::int32_t>(bytes.size())))
            state.SkipWithError("the block was refused");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_InvertHtmlFormat)->Apply(Sizes);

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
