// Case files that must not hang, crash or lose data: oversized lay-up
// multipliers, over-long lines and endless files, files of a newer format read
// in part, files named like a save's temporaries, and writes past the
// file-size limit.
#include "casefile/casefile_support.h"

#include "laminate/laminate.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/resource.h>

namespace {

// A case with one ply and the laminate "L" whose lay-up lines follow the
// laminate section line (line 9 of the file).
std::string CaseWithLayup(const std::string& layupSections)
{
    return "[Korvan casefile]\r\nformat=450\r\nname=Layup\r\n"
           "[ply]\r\n  name=P\r\n  thickness=0.125\r\n  E1=140000\r\n  E2=9000\r\n"
           "[laminate]\r\n  name=L\r\n"
           + layupSections;
}

// Builds one "-layer" section. Just the LY modifier gets ply, angle and thickness lines. A
// multiplier of 0 means that no multiplier line is written, so a multiplier of zero cannot be
// tested through this helper.
std::string Layer(const std::string& modifier, int multiplier = 0)
{
    std::string text = "-layer\r\n  modifier=" + modifier + "\r\n";
    if (modifier == "LY")
        text += "  ply=P\r\n  angle=0\r\n  thickness=0.125\r\n";
    if (multiplier != 0)
        text += "  multiplier=" + std::to_string(multiplier) + "\r\n";
    return text;
}

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int n = 0; n < times; ++n)
        repeated += text;
    return repeated;
}

// Looks for the part anywhere inside a message, so callers can leave out the text around it.
bool AnyMessageHolds(const std::vector<std::string>& messages, const std::string& part)
{
    for (const std::string& message : messages)
        if (message.find(part) != std::string::npos)
            return true;
    return false;
}

using CaseFileFaultTest = CaseFileTest;

// Each lay-up is read from a file and the layers of the expanded stack are counted. A refused
// lay-up must leave the laminate in place with no layers at all, not with the layers made before
// the limit was met.
TEST_F(CaseFileFaultTest, LayupMultipliersAreBoundedAndCountedIn64Bits)
{
    struct Case {
        const char* what;
        std::string layup;
        // The expected size of the expanded stack, not the number of "-layer" sections in the
        // file.
        int layers; // -1: refused
    };
    // Two plies times 3 give 6 layers. 70000 * 70000 is 4900000000, which does not fit in 32 bits.
    // 30 * 30 * 30 is 27000, past the limit of 10000, although the inner two groups give just 900.
    // A group without plies stays at 0 layers whatever its multiplier, so the ply after it makes
    // the total 1. The last case has no multiplier: the depth of its open groups alone gets it
    // refused.
    const Case cases[] = {
        {"small multiplier", Layer("BS") + Layer("LY") + Layer("LY") + Layer("MU", 3), 6},
        {"huge multiplier", Layer("BS") + Layer("LY") + Layer("MU", INT32_MAX), -1},
        {"product past 32 bits", Layer("BS") + Layer("BS") + Layer("LY") + Layer("MU", 70000) + Layer("MU", 70000), -1},
        {"nested products past the limit",
         Layer("BS") + Layer("BS") + Layer("BS") + Layer("LY") + Layer("MU", 30) + Layer("MU", 30) + Layer("MU", 30),
         -1},
        {"huge multiplier of an empty group", Layer("BS") + Layer("MU", INT32_MAX) + Layer("LY"), 1},
        {"groups nested past the limit", Repeated(Layer("BS"), MAX_GROUP_DEPTH + 5) + Layer("LY"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the refusal message of an earlier case would still be in the list and
        // decide the checks of a later one.
        RecordedMessages().clear();
        folder_.Write("layup.kdf", CaseWithLayup(c.layup));
        // The read succeeds for the refused lay-ups too; the refusal concerns the laminate and not
        // the file.
        ASSERT_EQ(ReadIntoNewCase("layup.kdf"), 1);
        Handle laminate = FindItemByTypeName(IT_LAMINATE, "L");
        ASSERT_NE(laminate, nullptr);
        // The sections of the file are stored as IT_FLAYER items; the IT_LAYER children counted
        // here are the stack expanded from them.
        const size_t stack = ChildrenOfType(laminate, IT_LAYER).size();
        const std::string refusal = folder_ / "layup.kdf" + ":9: laminate 'L' expands to more than 10000 layers";
        if (c.layers < 0) {
            EXPECT_EQ(stack, 0u);
            EXPECT_EQ(GetItemIntVar(laminate, VRL_n), 0);
            EXPECT_TRUE(AnyMessageHolds(Messages(), refusal)) << ::testing::PrintToString(Messages());
        } else {
            EXPECT_EQ(stack, static_cast<size_t>(c.layers));
            EXPECT_FALSE(AnyMessageHolds(Messages(), "expands to more than"));
        }
    }
}

// Two inputs that a reader must give up on early: one line above the length limit, and a device
// that delivers bytes without end and without a line break.
TEST_F(CaseFileFaultTest, OverLongLinesAndEndlessFilesAreRefusedBeforeTheyAreRead)
{
    // The long line is the second of the file, hence the ":2:" in the expected message.
    const std::string longLine = "[Korvan casefile]\r\nname=" + std::string(CASE_FILE_MAX_LINE + 10, 'x') + "\r\n";
    folder_.Write("long.kdf", longLine);
    EXPECT_EQ(ReadIntoNewCase("long.kdf"), 0);
    EXPECT_TRUE(AnyMessageHolds(Messages(), folder_ / "long.kdf" + ":2: a line is longer than"))
        << ::testing::PrintToString(Messages());

    RecordedMessages().clear();
    // The current case gets the folder /dev and the file name zero, so that ReadCaseFile works on
    // /dev/zero. A reader that waits for the end of the file or of the line would never return
    // from it.
    NewCurrentCase("/dev", "zero");
    EXPECT_EQ(ReadCaseFile(0, 0), 0);
    EXPECT_TRUE(AnyMessageHolds(Messages(), "/dev/zero")) << ::testing::PrintToString(Messages());

    // The line reader on its own stops at the limit too.
    CaseFileReader reader;
    ASSERT_TRUE(OpenCaseFileReader(reader, "/dev/zero"));
    EXPECT_FALSE(ReadCaseLine(reader));
    ASSERT_EQ(reader.warnings.size(), 1u);
    EXPECT_NE(reader.warnings[0].find("/dev/zero:1: line longer than"), std::string::npos);
}

// Saving over a file of which a part was not understood would lose that part. The case therefore
// remembers the path it was read from, and WriteCaseFile refuses that path while accepting others.
TEST_F(CaseFileFaultTest, ACaseReadInPartIsNotWrittenOverItsOwnFile)
{
    // The format number 999 and the section [hologram] are unknown to the reader, yet the read
    // returns 1 and the case is usable.
    const std::string newer = "[Korvan casefile]\r\nformat=999\r\nname=Future\r\n[ply]\r\n  name=Kept\r\n"
                              "[hologram]\r\n  name=beyond this program\r\n";
    const std::string path = folder_.Write("future.kdf", newer);
    ASSERT_EQ(ReadIntoNewCase("future.kdf"), 1);
    EXPECT_EQ(CasePartlyReadFrom(GetCurrentItem(IT_CASE)), path);
    EXPECT_EQ(GetIntVar(VRC_ReadOnly), 1);

    std::string error;
    EXPECT_EQ(WriteCaseFile(path.c_str(), &error), 0);
    EXPECT_NE(error.find(path + " was read in part"), std::string::npos) << error;
    // The refusal must come before the file is touched, so its content is compared byte for byte.
    EXPECT_EQ(ReadWholeFile(path), newer);

    // Another name works, and a whole case read afterwards carries no mark.
    const std::string copy = folder_ / "copy.kdf";
    EXPECT_EQ(WriteCaseFile(copy.c_str(), &error), 1) << error;
    // The copy holds just what the program understood, so reading it gives a whole case, and that
    // case may be saved over its own file.
    ASSERT_EQ(ReadIntoNewCase("copy.kdf"), 1);
    EXPECT_EQ(CasePartlyReadFrom(GetCurrentItem(IT_CASE)), "");
    EXPECT_EQ(WriteCaseFile(copy.c_str(), &error), 1) << error;
}

TEST_F(CaseFileFaultTest, FilesNamedLikeTemporariesAreTheUsersAndSurviveSaveAndOpen)
{
    // A copy the user made ("backup" is six letters) and names a save's
    // temporary file could have: none is touched by a save or an open, and
    // the save leaves no temporary of its own.
    const std::vector<std::string> names = {"t.kdf.backup", "t.kdf.Ab12Cd", "t.kdf.000000", "t.kdf.bak"};
    for (const std::string& name : names)
        folder_.Write(name, "[Korvan casefile]\r\nname=copy");
    NewCurrentCase(folder_.path(), "t.kdf");
    ASSERT_EQ(WriteCaseFile((folder_ / "t.kdf").c_str()), 1);
    ASSERT_EQ(ReadIntoNewCase("t.kdf"), 1);
    for (const std::string& name : names)
        EXPECT_EQ(ReadWholeFile(folder_ / name), "[Korvan casefile]\r\nname=copy") << name;
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        entries += entry.is_regular_file() ? 1 : 0;
    // Four user files and t.kdf make 5; a temporary left behind by the save would make 6.
    EXPECT_EQ(entries, static_cast<int>(names.size()) + 1);
}

// On POSIX systems a write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default.
// The write gives the error EFBIG instead when that signal is ignored or blocked, and this is the
// error text expected below.
TEST_F(CaseFileFaultTest, AWritePastTheFileSizeLimitFailsWithoutEndingTheProcess)
{
    const std::string path = folder_.Write("limited.kdf", "old");
    NewCurrentCase(folder_.path(), "limited.kdf");
    // A comment of 4096 characters makes the case file larger than the limit of 512 bytes set
    // below.
    SetStringVar(VRC_Comment, std::string(4096, 'c').c_str());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Just the soft limit is lowered. An unprivileged process may raise it again up to the hard
    // limit, which the restoring call needs.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const int result = WriteCaseFile(path.c_str(), &error);
    // The limit holds for the whole process, so it is put back before the first check, which may
    // fail and write output of its own.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(result, 0);
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(path), "old");
    // The old file must be the one entry left, which shows that the failed save also removed its
    // temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

} // namespace
