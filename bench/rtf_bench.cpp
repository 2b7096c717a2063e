// Speed of the RTF reader on documents as Word, WordPad and a Japanese RichEdit write them, at the sizes the text
// rule is measured at (compare with BM_Memcpy in the same run of case_bench).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_texts.h"
#include "core/rtf_case.h"

namespace {

const char* const wordHead =
    R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff31507\deff0\stshfdbch31505\deflang1033)"
    R"({\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;})"
    R"({\f37\fbidi \fswiss\fcharset0\fprq2{\*\panose 020f0502020204030204}Calibri;}})"
    R"({\colortbl;\red0\green0\blue0;\red5\green99\blue193;}{\info{\title Report}{\author Jane Doe}})"
    "\r\n";

// Dense: short runs, each in a group of its own with the formatting Word repeats for it, a link, escapes and \u.
const char* const wordParagraph =
    R"(\pard\plain \ltrpar\ql \li0\ri0\sa160\sl259\slmult1\f37\fs22\lang1033 {\rtlch\fcs1 \af31507 \ltrch\fcs0 )"
    R"(\b\insrsid6045913 The Quick}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid6045913  brown fox \u8220\'93Jumps)"
    R"(\u8221\'94 over the caf\'e9 }{\field{\*\fldinst {\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid6045913 HYPERLINK )"
    R"("https://Example.com/Lazy" }}{\fldrslt {\rtlch\fcs1 \af31507 \ltrch\fcs0 \ul\cf2\insrsid6045913 Lazy Dog}}})"
    R"({\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid6045913 , and So On.}\par)"
    "\r\n";

// Mostly text: long paragraphs with a little formatting, as WordPad writes them.
const char* const wordPadParagraph =
    R"(\pard\sa200\sl276\slmult1\f0\fs22\lang9 The Quick brown fox jumps over the Lazy Dog, and so on, while )"
    R"(the \b quick\b0  brown fox keeps jumping over the lazy dog until the Page is full of Text to read; )"
    R"(caf\'e9 5\u8364? \i once more\i0  and again, The Quick brown fox jumps over the Lazy Dog.\par)"
    "\r\n";

// Double-byte: a Japanese RichEdit's escapes in a charset 128 font, with Latin words between.
const char* const japaneseHead =
    R"({\rtf1\ansi\ansicpg932\deff0{\fonttbl{\f0\fcharset128 System;}{\f1\fcharset0 Arial;}}\uc1)"
    "\r\n";
const char* const japaneseParagraph =
    R"(\pard\f0 \'83\'8bName \'92\'86\'95\'b6ABC \'82\'b1\'82\'ea\'82\'cd Test \'82\'c5\'82\'b7\'81\'42 )"
    R"({\f1 Caf\'e9 na\'efve} \'93\'fa\'96\'7b\'8c\'ea Text\par)"
    "\r\n";

std::vector<char> Document(const char* head, const char* paragraph, std::int64_t bytes)
{
    std::string rtf = head;
    const std::string piece = paragraph;
    while (rtf.size() + piece.size() + 1 < static_cast<std::size_t>(bytes))
        rtf += piece;
    rtf += "}";
    return std::vector<char>(rtf.begin(), rtf.end());
}

void InvertRtfBench(benchmark::State& state, const char* head, const char* paragraph)
{
    std::vector<char> bytes = Document(head, paragraph, state.range(0));
    for (auto _ : state) {
        if (!InvertRtfCase(bytes.data(), static_cast<std::int32_t>(bytes.size())))
            state.SkipWithError("the block was refused");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_InvertRtf(benchmark::State& state, int kind)
{
    if (kind == 0)
        InvertRtfBench(state, wordHead, wordParagraph);
    else if (kind == 1)
        InvertRtfBench(state, wordHead, wordPadParagraph);
    else
        InvertRtfBench(state, japaneseHead, japaneseParagraph);
}

} // namespace

BENCHMARK_CAPTURE(BM_InvertRtf, dense, 0)->Arg(largeText)->Arg(cachedText);
BENCHMARK_CAPTURE(BM_InvertRtf, text, 1)->Arg(largeText)->Arg(cachedText);
BENCHMARK_CAPTURE(BM_InvertRtf, japanese, 2)->Arg(largeText)->Arg(cachedText);
