#include "test_support.h"
#include "xer/pobs_filter.h"
#include "xer/stdio_file.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The golden cases of tests/cases, each through the real filter on real files and
// through the reference that the fuzz target and the conversion's tests compare with.
class GoldenCaseTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenCaseTest, FilterWritesTheExpectedBytes)
{
    ScratchFolder folder;
    WriteBytes(folder / "in.xer", GetParam().input);
    // Blocks of other sizes on the two sides move the output's block boundaries
    // across the lines that go over together.
    const struct {
        std::size_t input;
        std::size_t output;
    } kBufferSizes[] = {{1, 1}, {3, 3}, {37, 37}, {CStdioFile::kBufferSize, CStdioFile::kBufferSize},
                        {CStdioFile::kBufferSize, 70}, {70, CStdioFile::kBufferSize}, {100, 3}};
    for (const auto& bufferSize : kBufferSizes) {
        fs::remove(folder / "out.xer");
        CStdioFile input(bufferSize.input);
        CStdioFile output(bufferSize.output);
        ASSERT_TRUE(input.Open(ToCString(folder / "in.xer"), OpenMode::Read));
        ASSERT_TRUE(output.Open(ToCString(folder / "out.xer"), OpenMode::Create, input.GetEncoding()));
        CopyWithoutPobs(input, output);
        output.Close();
        EXPECT_EQ(ReadBytes(folder / "out.xer"), GetParam().expected)
            << "buffer sizes " << bufferSize.input << " and " << bufferSize.output;
    }
}

TEST_P(GoldenCaseTest, ReferenceCleanAgrees)
{
    EXPECT_EQ(ReferenceClean(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCaseTest, testing::ValuesIn(ReadGoldenCases(FromUnixPath(KESTRIMO_CASES_DIR))),
                         [](const auto& test) { return CaseName(test.param.name); });

}  // namespace
