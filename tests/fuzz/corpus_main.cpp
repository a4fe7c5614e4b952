// Runs the fuzz target over every file of a corpus folder, and over every golden
// input with several choices of buffer sizes, as an ordinary test that needs no
// fuzzer: natively, and under Wine for the Windows build. A fault ends the run with
// the target's message; the file at fault is named first.
#include "clean_fuzz.h"
#include "test_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

void RunTarget(const std::string& bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::size_t RunCorpus(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() != ".md") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::fprintf(stderr, "%s\n", file.filename().string().c_str());
        RunTarget(ReadBytes(file));
    }
    return files.size();
}

// The buffer sizes and places of the character without a byte that every golden
// input runs with: those that the hand-made fuzz seeds carried before they became
// golden cases, which put CR LF, long lines and that character on block boundaries.
struct HeaderChoice {
    std::size_t readBufferSize;
    std::size_t writeBufferSize;
    std::size_t unmappablePlace;
};

constexpr HeaderChoice kHeaderChoices[] = {
    {1, 1, 0},     {1, 2, 0},       {2, 1, 0},          {2, 3, 0},         {2, 5, 0},          {3, 1, 40},
    {3, 2, 0},     {3, 7, 3},       {4, 4, 0},          {5, 4096, 0},      {7, 4096, 900},     {13, 17, 3000},
    {4096, 3, 17}, {4096, 16, 8},   {4096, 4096, 48},   {4096, 4096, 4095},
};

std::size_t RunGoldenInputs(const std::filesystem::path& folder)
{
    const std::vector<GoldenCase> cases = ReadGoldenCases(folder);
    for (const GoldenCase& golden : cases) {
        std::fprintf(stderr, "golden case %s\n", golden.name.c_str());
        for (const HeaderChoice& choice : kHeaderChoices) {
            RunTarget(FuzzInputHeader(choice.readBufferSize, choice.writeBufferSize, choice.unmappablePlace) +
                      golden.input);
        }
    }
    return cases.size();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER GOLDEN_CASES_FOLDER\n", argv[0]);
        return 2;
    }
    const std::size_t corpusFiles = RunCorpus(FromUnixPath(argv[1]));
    if (corpusFiles == 0) {
        std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
        return 1;
    }
    const std::size_t goldenInputs = RunGoldenInputs(FromUnixPath(argv[2]));
    std::printf("%zu corpus files and %zu golden inputs (%zu buffer choices each) cleaned as the reference says\n",
                corpusFiles, goldenInputs, std::size(kHeaderChoices));
    return 0;
}
