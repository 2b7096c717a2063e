// The SSE2 implementation: sixteen bytes at a time, double-byte texts in blocks of 32 or 64. The program is built
// for any i686, so this file is compiled for SSE2 function by function and only called once SSE2 is allowed.
#include "core/case_paths.h"

#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

#include <cpuid.h>

#include "core/byte_rule.h"

// The program is built for size, which would leave the small helpers out of line; the block loops need them
// inlined to keep their vectors in registers.
#define INLINE inline __attribute__((always_inline))

// 32-bit Windows keeps the stack only 4-byte aligned; SSE2 spills need 16.
#if defined(__i386__)
#define SSE2_FUNCTION __attribute__((target("sse2"), force_align_arg_pointer))
#define SSE2_INLINE INLINE __attribute__((target("sse2")))
#define POPCNT_FUNCTION __attribute__((target("sse2,popcnt"), force_align_arg_pointer))
#else
#define SSE2_FUNCTION
#define SSE2_INLINE INLINE
#define POPCNT_FUNCTION __attribute__((target("popcnt")))
#endif

namespace {

// Signed compares only: shifting [first, first + 25] to [-128, -103] makes "below -102" the range test.
SSE2_INLINE __m128i InRange(__m128i bytes, char first)
{
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - first)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(-128 + 26));
}

SSE2_INLINE __m128i Load(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

SSE2_INLINE void Store(unsigned char* at, __m128i bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
}

SSE2_INLINE __m128i Letters(__m128i bytes)
{
    return InRange(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 0x61);
}

// Flips bit 0x20 of the bytes that `selected` marks with 0xFF.
SSE2_INLINE __m128i SwapCase(__m128i bytes, __m128i selected)
{
    return _mm_xor_si128(bytes, _mm_and_si128(selected, _mm_set1_epi8(0x20)));
}

SSE2_INLINE void InvertBlockInto(unsigned char* destination, const unsigned char* source)
{
    const __m128i bytes = Load(source);
    Store(destination, SwapCase(bytes, Letters(bytes)));
}

SSE2_INLINE std::int32_t SumLanes(__m128i counters)
{
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}

SSE2_FUNCTION std::int32_t CountWholeBlocks(const unsigned char* text, std::int32_t blocks)
{
    std::int32_t count = 0;
    while (blocks > 0) {
        // Each byte lane counts down from zero by one per small letter; 255 blocks fill it at most.
        const std::int32_t batch = blocks < 255 ? blocks : 255;
        __m128i counters = _mm_setzero_si128();
        for (std::int32_t i = 0; i < batch; ++i, text += 16)
            counters = _mm_sub_epi8(counters, InRange(Load(text), 0x61));
        count += SumLanes(counters);
        blocks -= batch;
    }
    return count;
}

// Double-byte texts, a block of as many bytes as `Mask` has bits at a time (one bit per byte). Every byte that
// cannot lead ends a character, so a byte is the second byte of a double-byte character exactly when the run
// of lead-capable bytes just before it, counted from such a byte, has odd length; masks find all of them in a
// block at once, and a carry of one bit takes a character that straddles two blocks into the next.
//
// Worked example in code page 932 (lead bytes 0x81-0x9F, 0xE0-0xFC), eight bytes of a block shown; each mask is
// written with byte 0's bit first, so the "<< 1" of SecondBytes moves every mark one byte to the right here:
//
//   byte                    0    1    2    3    4    5    6    7
//   text                    83   62   61   83   83   83   41   63     characters: 83 62 | a | 83 83 | 83 41 | c
//   leadCapable             1    0    0    1    1    1    0    0      runs {0} and {3,4,5}
//   carry in                0                                         nothing straddles from the block before
//   lead                    1    0    0    1    1    1    0    0      leadCapable without the carried byte
//   follows = lead<<1|carry 0    1    0    0    1    1    1    0      bytes right after a lead-capable byte
//   oddStarts               0    0    0    1    0    0    0    0      run {3,4,5} starts on an odd bit
//   sum = lead + oddStarts  1    0    0    0    0    0    1    0      that run cleared, its carry lands on byte 6
//   evenBits ^ sum<<1       1    1    1    0    1    0    1    1      parity flipped after the even run {0}
//   second (& follows)      0    1    0    0    1    0    1    0      62, the second 83 and 41 are second bytes
//   small letters           0    1    1    0    0    0    0    1      b, a, c
//   small & ~second         0    0    1    0    0    0    0    1      a and c are counted, b is not
//
// Had byte 7 been a lead byte starting a run of its own (an odd bit), sum would have carried out of the top: the
// carry is then 1, and the next block's byte 0 is a second byte.
template <typename Mask>
constexpr int blockBytes = 8 * sizeof(Mask);

// Real code pages list one to four ranges of lead bytes.
constexpr int maxLeadRanges = 4;

// Each range tested in two additions and no comparison: `shift` moves its first byte to -128, and adding `bias`
// (128 minus its length) with saturation then leaves exactly the range's bytes below zero, where a movemask reads
// them.
struct LeadRanges {
    int count;
    char shift[maxLeadRanges], bias[maxLeadRanges];
};

// False when a lead byte lies below 0x80 (then a letter could lead), when there is none, or when the lead bytes form
// more ranges than the block test holds.
bool FindLeadRanges(const unsigned char* leadBytes, LeadRanges& ranges)
{
    if (HasAsciiLeadByte(leadBytes))
        return false;
    ranges.count = 0;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        if (!leadBytes[byte])
            continue;
        const int first = byte;
        while (byte + 1 < 0x100 && leadBytes[byte + 1])
            ++byte;
        if (ranges.count == maxLeadRanges)
            return false;
        ranges.shift[ranges.count] = static_cast<char>(0x80 - first);
        ranges.bias[ranges.count] = static_cast<char>(128 - (byte + 1 - first));
        ++ranges.count;
    }
    if (ranges.count == 0)
        return false;
    // Unused tests repeat the first.
    for (int k = ranges.count; k < maxLeadRanges; ++k) {
        ranges.shift[k] = ranges.shift[0];
        ranges.bias[k] = ranges.bias[0];
    }
    return true;
}

template <int Ranges>
struct LeadTests {
    __m128i shift[Ranges], bias[Ranges];
};

template <int Ranges>
SSE2_INLINE LeadTests<Ranges> MakeLeadTests(const LeadRanges& ranges)
{
    LeadTests<Ranges> tests;
    for (int k = 0; k < Ranges; ++k) {
        tests.shift[k] = _mm_set1_epi8(ranges.shift[k]);
        tests.bias[k] = _mm_set1_epi8(ranges.bias[k]);
    }
    return tests;
}

template <int Ranges>
SSE2_INLINE unsigned LeadCapableBits(__m128i bytes, const LeadTests<Ranges>& tests)
{
    __m128i lead = _mm_adds_epi8(_mm_add_epi8(bytes, tests.shift[0]), tests.bias[0]);
    for (int k = 1; k < Ranges; ++k)
        lead = _mm_or_si128(lead, _mm_adds_epi8(_mm_add_epi8(bytes, tests.shift[k]), tests.bias[k]));
    return static_cast<unsigned>(_mm_movemask_epi8(lead));
}

// Bit k is set for each byte k that is the second byte of a double-byte character, given the block's
// lead-capable bytes. `carry` (0 or 1) comes in as bit 0 when the block's first byte ends a character begun in
// the block before, and goes out the same way for the next block.
template <typename Mask>
INLINE Mask SecondBytes(Mask leadCapable, Mask& carry)
{
    constexpr Mask evenBits = ~Mask{0} / 3; // 0x55...55
    // A first byte that ends a character cannot start one.
    const Mask lead = leadCapable & ~carry;
    const Mask follows = (lead << 1) | carry;
    // Adding one at the start of each run that starts on an odd bit clears the run and sets the bit after it;
    // the runs that start on an even bit stay. The bit that runs off the top is the next block's carry.
    const Mask oddStarts = lead & ~(lead << 1) & ~evenBits;
    const Mask sum = lead + oddStarts;
    carry = sum < lead;
    // After a run that starts on an even bit the odd bits are second bytes, after one on an odd bit the even.
    return (evenBits ^ (sum << 1)) & follows;
}

// Two ways to count a block's bits: by halves in plain instructions, and with POPCNT, one instruction where the
// halves take a dozen in the measure's loop.
struct HalvingCount {
    template <typename Mask>
    static INLINE int Of(Mask bits)
    {
        constexpr Mask all = ~Mask{0};
        bits -= bits >> 1 & all / 3;
        bits = (bits & all / 5) + (bits >> 2 & all / 5);
        bits = (bits + (bits >> 4)) & all / 17;
        return static_cast<int>(bits * (all / 255) >> (8 * sizeof(Mask) - 8));
    }
};

// Only for functions compiled for POPCNT, and called once the processor has said it has it.
struct PopcntCount {
    template <typename Mask>
    static INLINE int Of(Mask bits)
    {
        if constexpr (sizeof(Mask) == 8)
            return __builtin_popcountll(bits);
        else
            return __builtin_popcount(bits);
    }
};

// POPCNT came to processors after SSE2, so the program asks.
bool HasPopcnt()
{
    unsigned eax, ebx, ecx, edx;
    static const bool has = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_POPCNT) != 0;
    return has;
}

// For each byte of a block's second-byte bits, the eight bytes to OR into the text's: 0xFF where the bit is set,
// which no letter is, and 0x20 where it is not, which folds capitals onto small letters; one letter test then finds
// the letters to swap. A table, read two entries per sixteen bytes, because spreading bits to bytes in SSE2 takes
// more vector instructions than the rest of the swap. Each swap makes it on the stack (a few hundred instructions):
// 2 KiB the executable does not hold.
struct SpreadTable {
    std::uint64_t bytes[256];
};

void FillSpreadTable(SpreadTable& table)
{
    // Entry b is entry b / 2 moved up a byte, over the byte for b's lowest bit.
    table.bytes[0] = 0x2020202020202020;
    for (int bits = 1; bits < 256; ++bits)
        table.bytes[bits] = table.bytes[bits >> 1] << 8 | ((bits & 1) != 0 ? 0xFF : 0x20);
}

SSE2_INLINE __m128i LoadSpread(const SpreadTable& table, unsigned bits)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&table.bytes[bits & 0xFF]));
}

// The spread of bits k to k + 15.
template <typename Mask>
SSE2_INLINE __m128i SpreadBits(const SpreadTable& table, Mask bits, int k)
{
    return _mm_unpacklo_epi64(LoadSpread(table, static_cast<unsigned>(bits >> k)),
                              LoadSpread(table, static_cast<unsigned>(bits >> (k + 8))));
}

// Swaps the bytes that are letters once `spread` is OR-ed in.
SSE2_INLINE __m128i SwapSpreadLetters(__m128i bytes, __m128i spread)
{
    return SwapCase(bytes, InRange(_mm_or_si128(bytes, spread), 0x61));
}

// Fetches the line 2 KiB ahead. Measured in the program's i686 build under Wine on this project's machines, which
// are shared, so each number is compared only with others from the same run. Double-byte passes (code page 932 texts
// with 5% and with 80% double-byte characters, every distance interleaved in one run, best of 15): at 64 MiB the
// count, the swap and the measure run at 1.9-2.1 GB/s without a prefetch, 3.2-3.5 with one 512 bytes ahead,
// 4.3-5.7 at 1 KiB, 5.5-6.1 at 2 KiB and 5.4-6.1 at 4 KiB; at 256 KiB (in the cache) at 6.6-7.3 GB/s with and
// without. Single-byte passes at 64 MiB, three runs with and three without: the measure went from 0.87-1.10 times
// CountLowercase's speed to 1.13-1.64, the swap in place from 0.81-0.99 to 1.43-1.54, the streaming copy from
// 0.84-0.95 times memcpy's to 0.94-1.29; unchanged at 256 KiB.
SSE2_INLINE void Prefetch(const unsigned char* at)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) + 2048), _MM_HINT_T0);
}

// Loads a block and finds its lead-capable bytes.
template <typename Mask, int Ranges>
SSE2_INLINE Mask LoadBlock(const unsigned char* at, __m128i* bytes, const LeadTests<Ranges>& tests)
{
    Prefetch(at);
    Mask leadCapable = 0;
    for (int k = 0; k < blockBytes<Mask> / 16; ++k) {
        bytes[k] = Load(at + 16 * k);
        leadCapable |= static_cast<Mask>(LeadCapableBits(bytes[k], tests)) << 16 * k;
    }
    return leadCapable;
}

template <typename Mask>
SSE2_INLINE Mask SmallLetterBits(const __m128i* bytes)
{
    Mask small = 0;
    for (int k = 0; k < blockBytes<Mask> / 16; ++k)
        small |= static_cast<Mask>(static_cast<unsigned>(_mm_movemask_epi8(InRange(bytes[k], 0x61)))) << 16 * k;
    return small;
}

template <typename Mask>
SSE2_INLINE bool HoldsZero(const __m128i* bytes)
{
    __m128i least = bytes[0];
    for (int k = 1; k < blockBytes<Mask> / 16; ++k)
        least = _mm_min_epu8(least, bytes[k]);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
}

template <typename Mask, int Ranges>
SSE2_FUNCTION std::int32_t CountDoubleByteText(const unsigned char* text, std::int32_t length,
                                               const unsigned char* leadBytes, const LeadRanges& ranges)
{
    const LeadTests<Ranges> tests = MakeLeadTests<Ranges>(ranges);
    std::int32_t count = 0, i = 0;
    Mask carry = 0;
    for (; length - i >= blockBytes<Mask>; i += blockBytes<Mask>) {
        __m128i bytes[blockBytes<Mask> / 16];
        const Mask second = SecondBytes(LoadBlock<Mask>(text + i, bytes, tests), carry);
        count += HalvingCount::Of(SmallLetterBits<Mask>(bytes) & ~second);
    }
    WalkSingles(text, i + static_cast<std::int32_t>(carry), length, length, leadBytes,
                [&](const unsigned char* at) { count += IsSmallLetter(*at); });
    return count;
}

// The bytes after the last whole block are copied, then swapped where they lie.
template <typename Mask, int Ranges>
SSE2_FUNCTION void InvertDoubleByteTextInto(unsigned char* destination, const unsigned char* source,
                                            std::int32_t length, const unsigned char* leadBytes,
                                            const LeadRanges& ranges)
{
    const LeadTests<Ranges> tests = MakeLeadTests<Ranges>(ranges);
    SpreadTable table;
    FillSpreadTable(table);
    std::int32_t i = 0;
    Mask carry = 0;
    for (; length - i >= blockBytes<Mask>; i += blockBytes<Mask>) {
        __m128i bytes[blockBytes<Mask> / 16];
        const Mask second = SecondBytes(LoadBlock<Mask>(source + i, bytes, tests), carry);
        // A copy writes lines it has not read. Fetched ahead as the source is, a 64 MiB copy under Wine went from
        // 1.9-3.6 GB/s to 2.7-4.8 in four runs of five, and from 2.5 to 2.3 in the fifth (memcpy: 3.2-5.4). In
        // place it fetches the line the source's fetch did, which costs less than a branch.
        Prefetch(destination + i);
        for (int k = 0; k < blockBytes<Mask> / 16; ++k)
            Store(destination + i + 16 * k, SwapSpreadLetters(bytes[k], SpreadBits(table, second, 16 * k)));
    }
    CopyStretch(destination, source, i, length);
    WalkSingles(destination, i + static_cast<std::int32_t>(carry), length, length, leadBytes, InvertSingle);
}

// Whole blocks until one holds a zero; that block and the bytes after the last whole one are walked. When a
// character straddles into them, the walk starts one byte early, on that character's lead byte: no real code page
// has a lead byte below 0x80, so it is no letter, whether it leads or stands alone before the zero.
template <typename Mask, int Ranges, typename Count>
SSE2_INLINE TextMeasure MeasureDoubleByteBlocks(const unsigned char* text, std::int32_t limit,
                                                const unsigned char* leadBytes, const LeadRanges& ranges)
{
    const LeadTests<Ranges> tests = MakeLeadTests<Ranges>(ranges);
    std::int32_t count = 0, i = 0;
    Mask carry = 0;
    for (; limit - i >= blockBytes<Mask>; i += blockBytes<Mask>) {
        __m128i bytes[blockBytes<Mask> / 16];
        const Mask leadCapable = LoadBlock<Mask>(text + i, bytes, tests);
        if (HoldsZero<Mask>(bytes))
            break;
        count += Count::Of(SmallLetterBits<Mask>(bytes) & ~SecondBytes(leadCapable, carry));
    }
    return MeasureSingles(text, i - static_cast<std::int32_t>(carry), limit, leadBytes, count);
}

template <typename Mask, int Ranges>
SSE2_FUNCTION TextMeasure MeasureDoubleByteText(const unsigned char* text, std::int32_t limit,
                                                const unsigned char* leadBytes, const LeadRanges& ranges)
{
    return MeasureDoubleByteBlocks<Mask, Ranges, HalvingCount>(text, limit, leadBytes, ranges);
}

template <typename Mask, int Ranges>
POPCNT_FUNCTION TextMeasure MeasureDoubleByteTextPopcnt(const unsigned char* text, std::int32_t limit,
                                                        const unsigned char* leadBytes, const LeadRanges& ranges)
{
    return MeasureDoubleByteBlocks<Mask, Ranges, PopcntCount>(text, limit, leadBytes, ranges);
}

// Four blocks of sixteen per step with one test for a zero; the step that holds it, and the bytes after the last
// whole step, are walked byte by byte.
SSE2_FUNCTION TextMeasure MeasureSingleByteText(const unsigned char* text, std::int32_t limit)
{
    std::int32_t count = 0, i = 0;
    bool zeroAhead = false;
    while (!zeroAhead && limit - i >= 64) {
        // Each byte lane counts down from zero by one per small letter, four per step; 63 steps fill it at most.
        const std::int32_t steps = (limit - i) / 64 < 63 ? (limit - i) / 64 : 63;
        __m128i counters = _mm_setzero_si128();
        for (std::int32_t step = 0; step < steps; ++step, i += 64) {
            Prefetch(text + i);
            const __m128i a = Load(text + i), b = Load(text + i + 16), c = Load(text + i + 32), d = Load(text + i + 48);
            const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
            zeroAhead = _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
            if (zeroAhead)
                break;
            counters = _mm_sub_epi8(counters, InRange(a, 0x61));
            counters = _mm_sub_epi8(counters, InRange(b, 0x61));
            counters = _mm_sub_epi8(counters, InRange(c, 0x61));
            counters = _mm_sub_epi8(counters, InRange(d, 0x61));
        }
        count += SumLanes(counters);
    }
    return MeasureSingles(text, i, limit, nullptr, count);
}

template <typename BlockMask>
SSE2_FUNCTION TextMeasure MeasureWithSse2(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes,
                                          bool usePopcnt)
{
    if (leadBytes == nullptr)
        return MeasureSingleByteText(text, limit);
    LeadRanges ranges;
    if (!FindLeadRanges(leadBytes, ranges))
        return MeasureTextPortable<MachineWord>(text, limit, leadBytes);
    // Two loops, for the executable's size: code pages of one or two ranges (all but Johab's) on processors with
    // POPCNT, and every other case, with four range tests.
    return usePopcnt && ranges.count <= 2 ? MeasureDoubleByteTextPopcnt<BlockMask, 2>(text, limit, leadBytes, ranges)
                                          : MeasureDoubleByteText<BlockMask, 4>(text, limit, leadBytes, ranges);
}

template <typename BlockMask>
SSE2_FUNCTION std::int32_t CountWithSse2(const unsigned char* text, std::int32_t length, const unsigned char* leadBytes)
{
    if (leadBytes != nullptr) {
        LeadRanges ranges;
        if (!FindLeadRanges(leadBytes, ranges))
            return CountLowercasePortable<MachineWord>(text, length, leadBytes);
        return ranges.count <= 2 ? CountDoubleByteText<BlockMask, 2>(text, length, leadBytes, ranges)
                                 : CountDoubleByteText<BlockMask, 4>(text, length, leadBytes, ranges);
    }
    const std::int32_t blocks = length / 16;
    std::int32_t count = CountWholeBlocks(text, blocks);
    for (std::int32_t i = blocks * 16; i < length; ++i)
        count += IsSmallLetter(text[i]);
    return count;
}

// From this size on a copy cannot stay in the cache anyway (the caller's next reader meets it in memory), and
// streaming stores, which skip reading each destination line before writing it, save a third of the traffic.
constexpr std::int32_t streamFrom = 1 << 20;

SSE2_FUNCTION void InvertSingleByteTextInto(unsigned char* destination, const unsigned char* source,
                                            std::int32_t length)
{
    std::int32_t i = 0;
    if (destination != source && length >= streamFrom) {
        // Streaming stores need an aligned destination.
        i = static_cast<std::int32_t>(-reinterpret_cast<std::uintptr_t>(destination) & 15);
        InvertStretchInto(destination, source, 0, i);
        for (; length - i >= 32; i += 32) {
            Prefetch(source + i);
            const __m128i first = Load(source + i), second = Load(source + i + 16);
            _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i), SwapCase(first, Letters(first)));
            _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i + 16), SwapCase(second, Letters(second)));
        }
        // They are weakly ordered: fenced, every later store and the caller's reads see them.
        _mm_sfence();
    }
    for (; length - i >= 32; i += 32) {
        Prefetch(source + i);
        InvertBlockInto(destination + i, source + i);
        InvertBlockInto(destination + i + 16, source + i + 16);
    }
    if (length - i >= 16) {
        InvertBlockInto(destination + i, source + i);
        i += 16;
    }
    InvertStretchInto(destination, source, i, length);
}

template <typename BlockMask>
SSE2_FUNCTION void InvertIntoWithSse2(unsigned char* destination, const unsigned char* source, std::int32_t length,
                                      const unsigned char* leadBytes)
{
    if (leadBytes != nullptr) {
        LeadRanges ranges;
        if (!FindLeadRanges(leadBytes, ranges))
            InvertCaseIntoPortable<MachineWord>(destination, source, length, leadBytes);
        else if (ranges.count <= 2)
            InvertDoubleByteTextInto<BlockMask, 2>(destination, source, length, leadBytes, ranges);
        else
            InvertDoubleByteTextInto<BlockMask, 4>(destination, source, length, leadBytes, ranges);
        return;
    }
    InvertSingleByteTextInto(destination, source, length);
}

// UTF-16: eight code units at a time, the same range test on 16-bit lanes.
SSE2_INLINE __m128i WideSmallLetters(__m128i units)
{
    const __m128i shifted = _mm_add_epi16(units, _mm_set1_epi16(static_cast<short>(0x8000 - 0x61)));
    return _mm_cmplt_epi16(shifted, _mm_set1_epi16(static_cast<short>(-0x8000 + 26)));
}

// Each 16-bit lane counts at most one letter a step, so a run of 0x7FFF steps cannot overflow it (nor the signed
// sum of pairs that _mm_madd_epi16 makes).
constexpr std::int32_t wideStepsPerCount = 0x7FFF;

SSE2_INLINE std::int32_t SumWideLanes(__m128i counts)
{
    const __m128i pairs = _mm_madd_epi16(counts, _mm_set1_epi16(1));
    const __m128i halves = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, 0x4E));
    return _mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_shuffle_epi32(halves, 0xB1)));
}

SSE2_FUNCTION TextMeasure MeasureWide(const char16_t* text, std::int32_t limit)
{
    std::int32_t i = 0;
    std::int32_t lowercase = 0;
    bool zeroAhead = false;
    while (!zeroAhead && limit - i >= 8) {
        const std::int32_t steps = (limit - i) / 8 < wideStepsPerCount ? (limit - i) / 8 : wideStepsPerCount;
        const std::int32_t end = i + steps * 8;
        __m128i counts = _mm_setzero_si128();
        for (; i < end; i += 8) {
            const __m128i units = Load(reinterpret_cast<const unsigned char*>(text + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(units, _mm_setzero_si128())) != 0) {
                zeroAhead = true;
                break;
            }
            counts = _mm_sub_epi16(counts, WideSmallLetters(units));
        }
        lowercase += SumWideLanes(counts);
    }
    const TextMeasure rest = MeasureWideTextPortable(text + i, limit - i);
    return TextMeasure{i + rest.length, lowercase + rest.lowercase};
}

SSE2_FUNCTION void InvertWideInto(char16_t* destination, const char16_t* source, std::int32_t length)
{
    std::int32_t i = 0;
    for (; length - i >= 8; i += 8) {
        const __m128i units = Load(reinterpret_cast<const unsigned char*>(source + i));
        const __m128i letters = WideSmallLetters(_mm_or_si128(units, _mm_set1_epi16(0x20)));
        Store(reinterpret_cast<unsigned char*>(destination + i),
              _mm_xor_si128(units, _mm_and_si128(letters, _mm_set1_epi16(0x20))));
    }
    InvertWideCaseIntoPortable(destination + i, source + i, length - i);
}

} // namespace

bool HasSse2Path()
{
#if defined(__i386__)
    unsigned eax, ebx, ecx, edx;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & bit_SSE2) != 0;
#else
    return true;
#endif
}

// Only the bodies are compiled for SSE2: GCC keeps no target attribute on a function template declared without
// one in a header.
template <typename BlockMask>
std::int32_t CountLowercaseSse2(const unsigned char* text, std::int32_t length, const unsigned char* leadBytes)
{
    return CountWithSse2<BlockMask>(text, length, leadBytes);
}

template <typename BlockMask>
void InvertCaseSse2(unsigned char* text, std::int32_t length, const unsigned char* leadBytes)
{
    InvertIntoWithSse2<BlockMask>(text, text, length, leadBytes);
}

template <typename BlockMask>
TextMeasure MeasureTextSse2(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes)
{
    return MeasureWithSse2<BlockMask>(text, limit, leadBytes, HasPopcnt());
}

template <typename BlockMask>
TextMeasure MeasureTextSse2WithoutPopcnt(const unsigned char* text, std::int32_t limit, const unsigned char* leadBytes)
{
    return MeasureWithSse2<BlockMask>(text, limit, leadBytes, false);
}

template <typename BlockMask>
void InvertCaseIntoSse2(unsigned char* destination, const unsigned char* source, std::int32_t length,
                        const unsigned char* leadBytes)
{
    InvertIntoWithSse2<BlockMask>(destination, source, length, leadBytes);
}

TextMeasure MeasureWideTextSse2(const char16_t* text, std::int32_t limit)
{
    return MeasureWide(text, limit);
}

void InvertWideCaseIntoSse2(char16_t* destination, const char16_t* source, std::int32_t length)
{
    InvertWideInto(destination, source, length);
}

#else

bool HasSse2Path()
{
    return false;
}

template <typename BlockMask>
std::int32_t CountLowercaseSse2(const unsigned char*, std::int32_t, const unsigned char*)
{
    return 0;
}

template <typename BlockMask>
void InvertCaseSse2(unsigned char*, std::int32_t, const unsigned char*)
{
}

template <typename BlockMask>
TextMeasure MeasureTextSse2(const unsigned char*, std::int32_t, const unsigned char*)
{
    return TextMeasure{0, 0};
}

template <typename BlockMask>
TextMeasure MeasureTextSse2WithoutPopcnt(const unsigned char*, std::int32_t, const unsigned char*)
{
    return TextMeasure{0, 0};
}

template <typename BlockMask>
void InvertCaseIntoSse2(unsigned char*, const unsigned char*, std::int32_t, const unsigned char*)
{
}

TextMeasure MeasureWideTextSse2(const char16_t*, std::int32_t)
{
    return TextMeasure{0, 0};
}

void InvertWideCaseIntoSse2(char16_t*, const char16_t*, std::int32_t) {}

#endif

template std::int32_t CountLowercaseSse2<std::uint32_t>(const unsigned char*, std::int32_t, const unsigned char*);
template std::int32_t CountLowercaseSse2<std::uint64_t>(const unsigned char*, std::int32_t, const unsigned char*);
template void InvertCaseSse2<std::uint32_t>(unsigned char*, std::int32_t, const unsigned char*);
template void InvertCaseSse2<std::uint64_t>(unsigned char*, std::int32_t, const unsigned char*);
template TextMeasure MeasureTextSse2<std::uint32_t>(const unsigned char*, std::int32_t, const unsigned char*);
template TextMeasure MeasureTextSse2<std::uint64_t>(const unsigned char*, std::int32_t, const unsigned char*);
template TextMeasure MeasureTextSse2WithoutPopcnt<std::uint32_t>(const unsigned char*, std::int32_t,
                                                                 const unsigned char*);
template TextMeasure MeasureTextSse2WithoutPopcnt<std::uint64_t>(const unsigned char*, std::int32_t,
                                                                 const unsigned char*);
template void InvertCaseIntoSse2<std::uint32_t>(unsigned char*, const unsigned char*, std::int32_t,
                                                const unsigned char*);
template void InvertCaseIntoSse2<std::uint64_t>(unsigned char*, const unsigned char*, std::int32_t,
                                                const unsigned char*);
