// The seeded mutation run of every reader: each input of the reader's corpus
// under tests/data/fuzz/<reader>/ as it is, then a fixed number of mutations
// of them. A crash, a hang or a sanitizer report fails the run; a refused
// input must be named in a message. With KORVAN_FUZZ_SECONDS set (see
// scripts/fuzz.sh) the mutations go on for that long from KORVAN_FUZZ_SEED,
// each input written to KORVAN_FUZZ_LAST before it runs.
#include "fuzz/fuzz_readers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class MutationTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { SetUpFuzzProcess(); }

    // Runs one input and checks that a refusal names the file.
    void RunOne(const FuzzReader& reader, const std::string& input, const std::string& what)
    {
        const std::string last = Environment("KORVAN_FUZZ_LAST");
        if (!last.empty())
            std::ofstream(last, std::ios::binary | std::ios::trunc) << input;
        const FuzzOutcome outcome = reader.run(input);
        if (!reader.refusalNamesFile || !outcome.refused)
            return;
        bool named = false;
        for (const std::string& message : outcome.messages)
            named = named || message.find(outcome.path) != std::string::npos;
        EXPECT_TRUE(named) << what << ": refused without naming " << outcome.path << "\n"
                           << ::testing::PrintToString(outcome.messages);
    }
};

TEST_P(MutationTest, CorpusAndMutationsRunWithoutFaults)
{
    const FuzzReader* reader = FindFuzzReader(GetParam());
    ASSERT_NE(reader, nullptr);
    const std::vector<std::string> corpus =
        LoadFuzzCorpus(std::string(KORVAN_TEST_DATA_DIR) + "/fuzz/" + reader->name);
    ASSERT_FALSE(corpus.empty()) << "no corpus for " << reader->name;
    for (size_t n = 0; n < corpus.size(); ++n)
        RunOne(*reader, corpus[n], "corpus input " + std::to_string(n));

    const std::string seconds = Environment("KORVAN_FUZZ_SECONDS");
    const std::string seedText = Environment("KORVAN_FUZZ_SEED");
    const uint64_t readerIndex = static_cast<uint64_t>(reader - FuzzReaders().data());
    const uint64_t seed = seedText.empty() ? 20261214 + readerIndex : std::strtoull(seedText.c_str(), nullptr, 10);
    FuzzMutator mutator(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds.c_str()));
    for (int n = 0; seconds.empty() ? n < reader->mutations : std::chrono::steady_clock::now() < end; ++n) {
        const std::string input = mutator.Mutate(corpus[static_cast<size_t>(n) % corpus.size()], corpus);
        RunOne(*reader, input, "mutation " + std::to_string(n) + " of seed " + std::to_string(seed));
        if (HasFailure())
            return;
    }
}

std::vector<const char*> ReaderNames()
{
    std::vector<const char*> names;
    for (const FuzzReader& reader : FuzzReaders())
        names.push_back(reader.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Readers, MutationTest, ::testing::ValuesIn(ReaderNames()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
