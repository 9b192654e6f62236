// The case file of the quick-start example saved after its analyses (laminate
// properties, load response, first-ply failure) is pinned byte for byte: a
// change to how the analyses compute or keep their results must not change
// what a saved case holds. Only the lines that name the program version, the
// author and the time of saving are left out of the comparison, and the work
// folder that the comments name is written as <folder>.
#include "batchrun_support.h"

#include <regex>

namespace {

std::string WithoutRunLines(std::string text, const std::string& folder)
{
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.replace(at, folder.size(), "<folder>");
    static const std::regex runLine(R"(((?:^|\n)[ \t]*(?:time|author|version)=)[^\r\n]*)");
    return std::regex_replace(text, runLine, "$1*");
}

class AnalysedCaseTest : public ProgramBatchRun {};

TEST_F(AnalysedCaseTest, TheQuickStartCaseSavedAfterItsAnalysesIsThePinnedOne)
{
    const std::string examples = std::string(KORVAN_TEST_DATA_DIR) + "/../../examples/";
    for (const char* name : {"quickstart_ply.txt", "quickstart_laminate.txt", "quickstart_load.txt"})
        work_.Write(name, ReadWholeFile(examples + name));

    ASSERT_EQ(RunBatch("read ply quickstart_ply.txt\n"
                       "read laminate quickstart_laminate.txt\n"
                       "read load quickstart_load.txt\n"
                       "select laminate QI-8\n"
                       "select load Biaxial\n"
                       "do \"Laminate properties\" report.txt\n"
                       "do \"Laminate load response\" +report.txt\n"
                       "do \"First-ply failure\" +report.txt\n"
                       "save Analysed\n"),
              0)
        << Log();
    ASSERT_NE(Log().find("(No errors or warnings:)"), std::string::npos) << Log();

    const std::string saved = ReadWholeFile(work_ / "Analysed.kdf");
    const std::string pinned =
        ReadWholeFile(std::string(KORVAN_TEST_DATA_DIR) + "/casefiles/quickstart_analysed.kdf");
    ASSERT_FALSE(pinned.empty());
    EXPECT_EQ(WithoutRunLines(saved, work_.path()), pinned);
}

} // namespace
