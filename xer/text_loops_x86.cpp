// The text loops written for x86 processors, 32-bit and 64-bit. Each version
// is compiled for its instruction set alone (a target attribute), so the build
// still runs on any x86 processor; the processor says at run time which it has.
//
// Widening stores whole groups and looks for the LF in the same pass; what it
// stores past the LF lies below the end of the run, where the caller allows it.
// Finding the LF alone is the same pass without the stores.
// Narrowing packs with unsigned saturation, which keeps every code unit up to
// 0xFF as its byte; a larger one is caught by the OR of all code units, whatever
// byte it became. Both end a run with a whole group that overlaps the one
// before it, as the portable loops do. Runs shorter than the smallest group are
// handled a byte at a time here, or by the portable loops where those call no
// C library function: the Windows program takes that from a system library of
// any speed.
#include "portable_text_loops.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kSse2Group = 16;  // bytes widened, or characters narrowed, per step
constexpr std::size_t kAvx2Group = 32;

// A run shorter than a group: it is seldom long enough for a call to pay.
std::size_t WidenShortRunToLineFeed(const unsigned char* bytes, std::size_t count, char16_t* characters)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            return i;
        }
        characters[i] = bytes[i];
    }
    return count;
}

unsigned FirstMarked(unsigned marks)
{
    return static_cast<unsigned>(__builtin_ctz(marks));
}

// A bit for each LF in a group already loaded.
__attribute__((target("sse2"))) unsigned LineFeedsSse2(__m128i group)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(group, _mm_set1_epi8('\n'))));
}

__attribute__((target("avx2"))) unsigned LineFeedsAvx2(__m256i group)
{
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(group, _mm256_set1_epi8('\n'))));
}

// Widens the group at `bytes`; a bit for each LF among them.
__attribute__((target("sse2"))) unsigned WidenGroupSse2(const unsigned char* bytes, char16_t* characters)
{
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(characters), _mm_unpacklo_epi8(group, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(characters + 8), _mm_unpackhi_epi8(group, zero));
    return LineFeedsSse2(group);
}

__attribute__((target("sse2"))) std::size_t Sse2WidenToLineFeed(const unsigned char* bytes, std::size_t count,
                                                                 char16_t* characters)
{
    if (count < kSse2Group) {
        return WidenShortRunToLineFeed(bytes, count, characters);
    }
    const std::size_t last = count - kSse2Group;
    for (std::size_t done = 0; done < last; done += kSse2Group) {
        if (const unsigned lineFeeds = WidenGroupSse2(bytes + done, characters + done)) {
            return done + FirstMarked(lineFeeds);
        }
    }
    // The bytes that this group shares with the one before held no LF.
    const unsigned lineFeeds = WidenGroupSse2(bytes + last, characters + last);
    return lineFeeds ? last + FirstMarked(lineFeeds) : count;
}

__attribute__((target("sse2"))) unsigned LineFeedsInGroupSse2(const unsigned char* bytes)
{
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return LineFeedsSse2(group);
}

__attribute__((target("sse2"))) std::size_t Sse2FindLineFeed(const unsigned char* bytes, std::size_t count)
{
    if (count < kSse2Group) {
        // Inline, where the portable version would call the C library.
        std::size_t length = 0;
        while (length < count && bytes[length] != '\n') {
            ++length;
        }
        return length;
    }
    const std::size_t last = count - kSse2Group;
    for (std::size_t done = 0; done < last; done += kSse2Group) {
        if (const unsigned lineFeeds = LineFeedsInGroupSse2(bytes + done)) {
            return done + FirstMarked(lineFeeds);
        }
    }
    const unsigned lineFeeds = LineFeedsInGroupSse2(bytes + last);
    return lineFeeds ? last + FirstMarked(lineFeeds) : count;
}

__attribute__((target("sse2"))) void CopyGroupSse2(const unsigned char* bytes, unsigned char* target)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

__attribute__((target("sse2"))) void Sse2CopyBytes(const unsigned char* bytes, std::size_t count, unsigned char* target)
{
    if (count < kSse2Group) {
        // Inline, where the portable version would call the C library.
        for (std::size_t i = 0; i < count; ++i) {
            target[i] = bytes[i];
        }
        return;
    }
    const std::size_t last = count - kSse2Group;
    for (std::size_t done = 0; done < last; done += kSse2Group) {
        CopyGroupSse2(bytes + done, target + done);
    }
    CopyGroupSse2(bytes + last, target + last);
}

// Narrows the group at `text`; a mark wherever it was not plain.
__attribute__((target("sse2"))) __m128i NarrowGroupSse2(const char16_t* text, unsigned char* bytes)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8));
    const __m128i packed = _mm_packus_epi16(first, second);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), packed);
    const __m128i high = _mm_and_si128(_mm_or_si128(first, second), _mm_set1_epi16(static_cast<short>(0xFF00)));
    return _mm_or_si128(high, _mm_cmpeq_epi8(packed, _mm_set1_epi8('\n')));
}

__attribute__((target("sse2"))) bool Sse2NarrowPlainText(const char16_t* text, std::size_t count,
                                                         unsigned char* bytes)
{
    if (count < kSse2Group) {
        return PortableNarrowPlainText(text, count, bytes);
    }
    __m128i marks = _mm_setzero_si128();
    const std::size_t last = count - kSse2Group;
    for (std::size_t done = 0; done < last; done += kSse2Group) {
        marks = _mm_or_si128(marks, NarrowGroupSse2(text + done, bytes + done));
    }
    marks = _mm_or_si128(marks, NarrowGroupSse2(text + last, bytes + last));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(marks, _mm_setzero_si128())) == 0xFFFF;
}

__attribute__((target("avx2"))) unsigned WidenGroupAvx2(const unsigned char* bytes, char16_t* characters)
{
    const __m256i group = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(characters), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(group)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(characters + 16),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(group, 1)));
    return LineFeedsAvx2(group);
}

__attribute__((target("avx2"))) std::size_t Avx2WidenToLineFeed(const unsigned char* bytes, std::size_t count,
                                                                 char16_t* characters)
{
    if (count < kAvx2Group) {
        return Sse2WidenToLineFeed(bytes, count, characters);
    }
    const std::size_t last = count - kAvx2Group;
    for (std::size_t done = 0; done < last; done += kAvx2Group) {
        if (const unsigned lineFeeds = WidenGroupAvx2(bytes + done, characters + done)) {
            return done + FirstMarked(lineFeeds);
        }
    }
    const unsigned lineFeeds = WidenGroupAvx2(bytes + last, characters + last);
    return lineFeeds ? last + FirstMarked(lineFeeds) : count;
}

__attribute__((target("avx2"))) unsigned LineFeedsInGroupAvx2(const unsigned char* bytes)
{
    const __m256i group = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    return LineFeedsAvx2(group);
}

__attribute__((target("avx2"))) std::size_t Avx2FindLineFeed(const unsigned char* bytes, std::size_t count)
{
    if (count < kAvx2Group) {
        return Sse2FindLineFeed(bytes, count);
    }
    const std::size_t last = count - kAvx2Group;
    for (std::size_t done = 0; done < last; done += kAvx2Group) {
        if (const unsigned lineFeeds = LineFeedsInGroupAvx2(bytes + done)) {
            return done + FirstMarked(lineFeeds);
        }
    }
    const unsigned lineFeeds = LineFeedsInGroupAvx2(bytes + last);
    return lineFeeds ? last + FirstMarked(lineFeeds) : count;
}

__attribute__((target("avx2"))) void CopyGroupAvx2(const unsigned char* bytes, unsigned char* target)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)));
}

__attribute__((target("avx2"))) void Avx2CopyBytes(const unsigned char* bytes, std::size_t count, unsigned char* target)
{
    if (count < kAvx2Group) {
        Sse2CopyBytes(bytes, count, target);
        return;
    }
    const std::size_t last = count - kAvx2Group;
    for (std::size_t done = 0; done < last; done += kAvx2Group) {
        CopyGroupAvx2(bytes + done, target + done);
    }
    CopyGroupAvx2(bytes + last, target + last);
}

struct NarrowedAvx2 {
    __m256i units;
    __m256i lineFeeds;
};

__attribute__((target("avx2"))) void NarrowGroupAvx2(const char16_t* text, unsigned char* bytes,
                                                     NarrowedAvx2& seen)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 16));
    // The pack works within each 128-bit lane; the permute puts the quarters in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
    seen.units = _mm256_or_si256(seen.units, _mm256_or_si256(first, second));
    seen.lineFeeds = _mm256_or_si256(seen.lineFeeds, _mm256_cmpeq_epi8(packed, _mm256_set1_epi8('\n')));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), packed);
}

__attribute__((target("avx2"))) bool Avx2NarrowPlainText(const char16_t* text, std::size_t count,
                                                         unsigned char* bytes)
{
    if (count < kAvx2Group) {
        return Sse2NarrowPlainText(text, count, bytes);
    }
    NarrowedAvx2 seen{_mm256_setzero_si256(), _mm256_setzero_si256()};
    const std::size_t last = count - kAvx2Group;
    for (std::size_t done = 0; done < last; done += kAvx2Group) {
        NarrowGroupAvx2(text + done, bytes + done, seen);
    }
    NarrowGroupAvx2(text + last, bytes + last, seen);
    const __m256i high = _mm256_and_si256(seen.units, _mm256_set1_epi16(static_cast<short>(0xFF00)));
    return _mm256_testz_si256(_mm256_or_si256(high, seen.lineFeeds), _mm256_set1_epi8(-1)) != 0;
}

// Copying lines before a table stores a few groups at a time, finds the LFs
// among them and looks at each with the byte before it and the two after it:
// one with no CR before it ends a line that does not come out as it went in,
// one followed by "%T" or "%t" ends the last line before a table. The first
// line's own start is looked at once; from the last line that passed, the end
// of the run (the bytes that have no two after them) is measured a line at a time.

// The first line opens a table, or is empty and ends in a bare LF.
bool FirstLineStops(const unsigned char* bytes, std::size_t count)
{
    return bytes[0] == '\n' || OpensTable(bytes, count);
}

// Follows the LFs marked in `lineFeeds` (a bit for each byte from `at` on) in
// order and moves `end` past each line that they end well. False when one of
// them stops the measure. The byte before each LF, the LF and the two after it
// (which lie in the run) are read as one word, low byte first as x86 reads it.
bool PassLineFeeds(const unsigned char* bytes, std::size_t at, unsigned lineFeeds, std::size_t& end)
{
    constexpr std::uint32_t kCrLf = '\n' << 8 | '\r';
    constexpr std::uint32_t kTable = 't' << 8 | '%';  // "%t", or "%T" with the case bit set
    for (; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
        const std::size_t lineFeed = at + FirstMarked(lineFeeds);
        std::uint32_t around = 0;
        std::memcpy(&around, bytes + lineFeed - 1, sizeof around);
        if ((around & 0xFFFF) != kCrLf) {
            return false;
        }
        end = lineFeed + 1;
        if ((around >> 16 | 0x2000) == kTable) {
            return false;
        }
    }
    return true;
}

// The lines from `end` to the end of the run measured one at a time, each LF
// found by `find`; what they hold past the `stored` bytes goes across by `copy`.
// Runs too short for the groups take it whole.
std::size_t FinishLinesBeforeTable(const unsigned char* bytes, std::size_t count, unsigned char* target,
                                   std::size_t stored, std::size_t end,
                                   std::size_t (*find)(const unsigned char*, std::size_t),
                                   void (*copy)(const unsigned char*, std::size_t, unsigned char*))
{
    const std::size_t length = end + MeasureLinesBeforeTable(bytes + end, count - end, find);
    if (length > stored) {
        copy(bytes + stored, length - stored, target + stored);
    }
    return length;
}

// Copies the group at `bytes`; a bit for each LF in it.
__attribute__((target("sse2"))) unsigned CopyGroupMarkingLineFeedsSse2(const unsigned char* bytes,
                                                                       unsigned char* target)
{
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), group);
    return LineFeedsSse2(group);
}

__attribute__((target("sse2"))) std::size_t Sse2CopyLinesBeforeTable(const unsigned char* bytes, std::size_t count,
                                                                     unsigned char* target)
{
    constexpr std::size_t kStep = 2 * kSse2Group;
    if (count < kStep + 3) {
        return FinishLinesBeforeTable(bytes, count, target, 0, 0, Sse2FindLineFeed, Sse2CopyBytes);
    }
    if (FirstLineStops(bytes, count)) {
        return 0;
    }
    target[0] = bytes[0];
    std::size_t end = 0;
    std::size_t at = 1;
    for (; at + kStep + 2 <= count; at += kStep) {
        const unsigned lineFeeds = CopyGroupMarkingLineFeedsSse2(bytes + at, target + at) |
                                   CopyGroupMarkingLineFeedsSse2(bytes + at + kSse2Group, target + at + kSse2Group)
                                       << 16;
        if (!PassLineFeeds(bytes, at, lineFeeds, end)) {
            return end;
        }
    }
    return FinishLinesBeforeTable(bytes, count, target, at, end, Sse2FindLineFeed, Sse2CopyBytes);
}

__attribute__((target("avx2"))) unsigned CopyGroupMarkingLineFeedsAvx2(const unsigned char* bytes,
                                                                       unsigned char* target)
{
    const __m256i group = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), group);
    return LineFeedsAvx2(group);
}

__attribute__((target("avx2"))) std::size_t Avx2CopyLinesBeforeTable(const unsigned char* bytes, std::size_t count,
                                                                     unsigned char* target)
{
    constexpr std::size_t kStep = 2 * kAvx2Group;
    if (count < kStep + 3) {
        return Sse2CopyLinesBeforeTable(bytes, count, target);
    }
    if (FirstLineStops(bytes, count)) {
        return 0;
    }
    target[0] = bytes[0];
    std::size_t end = 0;
    std::size_t at = 1;
    for (; at + kStep + 2 <= count; at += kStep) {
        // Two groups at a time, with one test where neither holds an LF, which is most.
        const unsigned first = CopyGroupMarkingLineFeedsAvx2(bytes + at, target + at);
        const unsigned second = CopyGroupMarkingLineFeedsAvx2(bytes + at + kAvx2Group, target + at + kAvx2Group);
        if ((first | second) != 0 && (!PassLineFeeds(bytes, at, first, end) ||
                                      !PassLineFeeds(bytes, at + kAvx2Group, second, end))) {
            return end;
        }
    }
    return FinishLinesBeforeTable(bytes, count, target, at, end, Avx2FindLineFeed, Avx2CopyBytes);
}

// From the portable version to the best: those that a processor runs are the first few.
const TextLoops kX86TextLoops[] = {
    kPortableTextLoops,
    {"SSE2", Sse2WidenToLineFeed, Sse2NarrowPlainText, Sse2FindLineFeed, Sse2CopyBytes, Sse2CopyLinesBeforeTable},
    {"AVX2", Avx2WidenToLineFeed, Avx2NarrowPlainText, Avx2FindLineFeed, Avx2CopyBytes, Avx2CopyLinesBeforeTable},
};

}  // namespace

const TextLoops* RunnableTextLoops(std::size_t& count)
{
    __builtin_cpu_init();
    count = !__builtin_cpu_supports("sse2") ? 1 : !__builtin_cpu_supports("avx2") ? 2 : 3;
    return kX86TextLoops;
}
