#include "xer/text_loops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every version this CPU runs, held against the obvious loop: all lengths from
// empty to a few vectors past the longest group, at every misalignment within a
// vector, so that each way a line can end on a group is met.
constexpr std::size_t kLongest = 200;
constexpr std::size_t kAlignments = 32;

std::vector<TextLoops> Runnable()
{
    std::size_t count = 0;
    const TextLoops* loops = RunnableTextLoops(count);
    return {loops, loops + count};
}

}  // namespace

void PrintTo(const TextLoops& loops, std::ostream* out)
{
    *out << loops.name;
}

namespace {

class TextLoopsTest : public testing::TestWithParam<TextLoops> {};

// Bytes from a small generator, no LF among them, so that narrowing them back is plain.
std::vector<unsigned char> PlainBytes(std::size_t count, std::uint32_t seed)
{
    std::vector<unsigned char> bytes(count);
    for (auto& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
        if (byte == '\n') {
            byte = '\r';
        }
    }
    return bytes;
}

TEST_P(TextLoopsTest, WideningGivesEachByteItsOwnCharacterAndTouchesNothingElse)
{
    const TextLoops& loops = GetParam();
    for (std::size_t count = 0; count <= kLongest; ++count) {
        for (std::size_t at = 0; at < kAlignments; ++at) {
            const std::vector<unsigned char> source = PlainBytes(at + count, static_cast<std::uint32_t>(count));
            std::vector<char16_t> target(at + count + 1, u'\x1234');
            ASSERT_EQ(loops.widenToLineFeed(source.data() + at, count, target.data() + at), count)
                << "no LF, yet the run stopped; count " << count << ", at " << at;
            for (std::size_t i = 0; i < at; ++i) {
                ASSERT_EQ(target[i], u'\x1234') << "written before the start; count " << count;
            }
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(target[at + i], source[at + i]) << "count " << count << ", at " << at << ", i " << i;
            }
            ASSERT_EQ(target[at + count], u'\x1234') << "written past the end; count " << count;
        }
    }
}

// Wherever the first LF stands, also with more LFs after it, widening stops there
// with every byte before it widened.
TEST_P(TextLoopsTest, WideningStopsAtTheFirstLineFeed)
{
    const TextLoops& loops = GetParam();
    for (std::size_t count = 1; count <= kLongest; ++count) {
        const std::vector<unsigned char> plain = PlainBytes(count, static_cast<std::uint32_t>(count));
        for (std::size_t position = 0; position < count; ++position) {
            for (const bool anotherAfter : {false, true}) {
                std::vector<unsigned char> bytes = plain;
                bytes[position] = '\n';
                if (anotherAfter && position + 3 < count) {
                    bytes[position + 3] = '\n';
                }
                std::vector<char16_t> target(count + 1, u'\x1234');
                ASSERT_EQ(loops.widenToLineFeed(bytes.data(), count, target.data()), position)
                    << "LF at " << position << " of " << count;
                for (std::size_t i = 0; i < position; ++i) {
                    ASSERT_EQ(target[i], bytes[i]) << "LF at " << position << " of " << count << ", i " << i;
                }
                ASSERT_EQ(target[count], u'\x1234') << "written past the end; count " << count;
            }
        }
    }
}

// Finding the LF alone, also with more LFs after it and at every misalignment.
TEST_P(TextLoopsTest, FindingTheLineFeedGivesTheFirstOneOrTheCount)
{
    const TextLoops& loops = GetParam();
    for (std::size_t count = 0; count <= kLongest; ++count) {
        for (std::size_t at = 0; at < kAlignments; at += 7) {
            std::vector<unsigned char> bytes = PlainBytes(at + count, static_cast<std::uint32_t>(count));
            ASSERT_EQ(loops.findLineFeed(bytes.data() + at, count), count) << "no LF; count " << count;
            for (std::size_t position = 0; position < count; ++position) {
                std::vector<unsigned char> withLineFeed = bytes;
                withLineFeed[at + position] = '\n';
                if (position + 5 < count) {
                    withLineFeed[at + position + 5] = '\n';
                }
                ASSERT_EQ(loops.findLineFeed(withLineFeed.data() + at, count), position)
                    << "LF at " << position << " of " << count << ", at " << at;
            }
        }
    }
}

TEST_P(TextLoopsTest, CopyingGivesTheBytesAndTouchesNothingElse)
{
    const TextLoops& loops = GetParam();
    for (std::size_t count = 0; count <= kLongest; ++count) {
        for (std::size_t at = 0; at < kAlignments; ++at) {
            const std::vector<unsigned char> source = PlainBytes(at + count, static_cast<std::uint32_t>(count + at));
            std::vector<unsigned char> target(at + count + 1, 0xAB);
            loops.copyBytes(source.data() + at, count, target.data() + at);
            ASSERT_EQ(std::vector<unsigned char>(target.begin() + at, target.begin() + at + count),
                      std::vector<unsigned char>(source.begin() + at, source.end()))
                << "count " << count << ", at " << at;
            ASSERT_EQ(target[at + count], 0xAB) << "written past the end; count " << count;
            ASSERT_EQ(at == 0 || target[at - 1] == 0xAB, true) << "written before the start; count " << count;
        }
    }
}

TEST_P(TextLoopsTest, NarrowingPlainTextGivesTheBytesBack)
{
    const TextLoops& loops = GetParam();
    for (std::size_t count = 0; count <= kLongest; ++count) {
        for (std::size_t at = 0; at < kAlignments; ++at) {
            const std::vector<unsigned char> bytes = PlainBytes(count, static_cast<std::uint32_t>(at));
            const std::vector<char16_t> text(bytes.begin(), bytes.end());
            std::vector<char16_t> source(at, u'\n');
            source.insert(source.end(), text.begin(), text.end());
            std::vector<unsigned char> target(count + 1, 0xAB);
            ASSERT_TRUE(loops.narrowPlainText(source.data() + at, count, target.data())) << "count " << count;
            ASSERT_EQ(std::vector<unsigned char>(target.begin(), target.begin() + count), bytes) << "count " << count;
            ASSERT_EQ(target[count], 0xAB) << "written past the end; count " << count;
        }
    }
}

// Whatever the position of the one character that makes a text not plain, it is
// seen, and every character before it is stored as its byte.
TEST_P(TextLoopsTest, NarrowingSeesALineFeedOrAWideCharacterAnywhere)
{
    const TextLoops& loops = GetParam();
    const char16_t kNotPlain[] = {u'\n', u'\x0100', u'\x010A', u'\xFF0A', u'\x8000', u'\xFFFF'};
    for (const char16_t odd : kNotPlain) {
        for (std::size_t count = 1; count <= kLongest; ++count) {
            const std::vector<unsigned char> bytes = PlainBytes(count, static_cast<std::uint32_t>(odd));
            for (std::size_t position = 0; position < count; ++position) {
                std::vector<char16_t> text(bytes.begin(), bytes.end());
                text[position] = odd;
                std::vector<unsigned char> target(count);
                ASSERT_FALSE(loops.narrowPlainText(text.data(), count, target.data()))
                    << "U+" << std::hex << static_cast<int>(odd) << std::dec << " at " << position << " of " << count;
                ASSERT_EQ(std::vector<unsigned char>(target.begin(), target.begin() + position),
                          std::vector<unsigned char>(bytes.begin(), bytes.begin() + position));
            }
        }
    }
}

// The lines before a table, found the long way: split at every LF and look at
// each whole line in turn.
std::size_t LinesBeforeTableByHand(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t count)
{
    std::size_t lineStart = at;
    for (std::size_t i = at; i < at + count; ++i) {
        if (bytes[i] != '\n') {
            continue;
        }
        const std::size_t length = i - lineStart;  // CR included
        const bool endsInCrLf = length >= 1 && bytes[i - 1] == '\r';
        const bool opensTable = length >= 2 && bytes[lineStart] == '%' &&
                                (bytes[lineStart + 1] == 'T' || bytes[lineStart + 1] == 't');
        if (!endsInCrLf || opensTable) {
            break;
        }
        lineStart = i + 1;
    }
    return lineStart - at;
}

// Bytes made of short pieces, most of them ordinary text and well-ended lines,
// the rest what stops a measure or nearly does, so that CR, LF and "%T" meet every
// place in a group and at its edges.
std::vector<unsigned char> LineBytes(std::size_t count, std::uint32_t seed)
{
    static const struct {
        unsigned below;
        const char* piece;
    } kPieces[] = {{120, "abc"}, {150, "\r\n"}, {160, "%R\t"}, {166, "%T"}, {170, "%t"},
                   {176, "\n"},  {182, "\r"},   {188, "%"},    {194, "T"},  {256, "x"}};
    std::string text;
    while (text.size() < count) {
        seed = seed * 1664525u + 1013904223u;
        const unsigned draw = seed >> 24;
        for (const auto& piece : kPieces) {
            if (draw < piece.below) {
                text += piece.piece;
                break;
            }
        }
    }
    text.resize(count);
    return {text.begin(), text.end()};
}

// Copies the lines before a table into a target of its own, guarded on both
// sides, and checks that the lines measured went across and nothing outside the
// run was touched; returns their length.
std::size_t CopyLinesBeforeTable(const TextLoops& loops, const unsigned char* bytes, std::size_t count)
{
    constexpr std::size_t kGuard = 40;
    constexpr unsigned char kUntouched = 0xA5;
    std::vector<unsigned char> target(kGuard + count + kGuard, kUntouched);
    const std::size_t length = loops.copyLinesBeforeTable(bytes, count, target.data() + kGuard);
    EXPECT_LE(length, count);
    for (std::size_t i = 0; i < length && i < count; ++i) {
        if (target[kGuard + i] != bytes[i]) {
            ADD_FAILURE() << "byte " << i << " of " << length << " copied wrong";
            break;
        }
    }
    for (std::size_t i = 0; i < kGuard; ++i) {
        if (target[i] != kUntouched || target[kGuard + count + i] != kUntouched) {
            ADD_FAILURE() << "stored outside the run";
            break;
        }
    }
    return length;
}

TEST_P(TextLoopsTest, CopyingLinesBeforeATableAgreesWithSplittingThemByHand)
{
    const TextLoops& loops = GetParam();
    for (std::uint32_t seed = 0; seed < 400; ++seed) {
        for (std::size_t count = 0; count <= kLongest; count += 1 + seed % 5) {
            const std::size_t at = seed % kAlignments;
            const std::vector<unsigned char> bytes = LineBytes(at + count, seed * 7919u + static_cast<std::uint32_t>(count));
            ASSERT_EQ(CopyLinesBeforeTable(loops, bytes.data() + at, count), LinesBeforeTableByHand(bytes, at, count))
                << "seed " << seed << ", count " << count << ", at " << at;
            ASSERT_FALSE(HasFailure()) << "seed " << seed << ", count " << count << ", at " << at;
        }
    }
}

// Long runs of well-ended lines, so that a measure crosses many groups, then one
// line that stops it wherever it stands: a table, a bare LF, or a last line
// without its LF. A line with CRs of its own passes.
TEST_P(TextLoopsTest, CopyingStopsAtTheFirstLineThatDoesNotPass)
{
    const TextLoops& loops = GetParam();
    const std::string kLines = "%R\tabc\r\n\r\n%E x\r\n%%T\r\nT\r\n%\r\n";
    const struct {
        const char* stop;
        bool passes;
    } kStops[] = {{"%T\tPOBS\r\n", false}, {"%t\r\n", false}, {"%R\n", false}, {"\n", false},
                  {"%R\r\r\n", true},     {"%Tx", false},     {"%R\r", false}};
    for (std::size_t before = 0; before <= 120; ++before) {
        for (const auto& stop : kStops) {
            std::string text;
            while (text.size() < before) {
                text += kLines;
            }
            text.resize(before);
            // Cut to whole lines: the run before the stop is what passes.
            const std::size_t lastLineFeed = text.rfind('\n');
            text.resize(lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1);
            const std::size_t passing = text.size();
            text += stop.stop;
            if (text.back() == '\n') {
                text += "after\r\n";
            }
            const std::vector<unsigned char> bytes(text.begin(), text.end());
            const std::size_t expected = stop.passes ? bytes.size() : passing;
            ASSERT_EQ(CopyLinesBeforeTable(loops, bytes.data(), bytes.size()), expected)
                << "before " << before << ", stop " << testing::PrintToString(std::string(stop.stop));
            ASSERT_FALSE(HasFailure()) << "before " << before;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRunnableVersion, TextLoopsTest, testing::ValuesIn(Runnable()),
                         [](const testing::TestParamInfo<TextLoops>& version) { return std::string(version.param.name); });

TEST(TextLoops, TheChosenVersionIsTheBestThisCpuRuns)
{
    const std::vector<TextLoops> runnable = Runnable();
    ASSERT_FALSE(runnable.empty());
    EXPECT_EQ(std::string(runnable.front().name), "portable");
    EXPECT_EQ(std::string(ChosenTextLoops().name), runnable.back().name);
}

}  // namespace
