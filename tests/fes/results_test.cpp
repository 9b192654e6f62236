// Reading free-edge result files back into result items.
#include "fes/fes.h"
#include "store/store_fixture.h"

#include <ctime>
#include <fstream>
#include <unistd.h>

namespace {

// Checks how a finite-element result file is read into the store, using files the fixture writes
// itself. SetUp makes a temporary run folder plus a case, a laminate and a loading with fixed time
// stamps, and WriteResult prints matching names and stamps into a file there. One test reads a
// matching file and compares the item's table row by row; the other changes one key at a time and
// checks what becomes of item and file.
std::string AscTime(int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    // %e pads a one-digit day with a space, as asctime does, but no newline is added, so
    // WriteResult writes its own.
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
    return text;
}

class FesResultTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/fesresXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        FesRunDirectory = dir;
        kase = Create(IT_CASE, "Case A", VRC_Name);
        Create(IT_LAMINATE, "Lam-1", VRL_Name);
        // The call takes no item handle, so each stamp is set straight after its item is created.
        SetTimeVar(VRL_Time, lamTime);
        Create(IT_LOADING, "Tension", VRD_Name);
        SetTimeVar(VRD_Time, loadTime);
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        StoreTest::TearDown();
    }
    // A result file of two interfaces of five nodes each.
    std::string WriteResult(const char* caseName, int64_t lamStamp)
    {
        // The name is fixed, so a second call in the same test overwrites the first file.
        std::string path = dir + "/fes.rfe";
        std::ofstream out(path);
        out << "[FES result file]\n   type = straight\n   time = Mon Dec 14 17:07:51 2026\n\n"
            << "[case]\n   name = " << caseName << "\n[laminate]\n   name = Lam-1\n   time = " << AscTime(lamStamp)
            << "\n[load]\n   name = Tension\n   time = " << AscTime(loadTime) << "\n[mesh]\n   NZE = 2\n"
            << "   Z-BIAS = 50.000000\n   Z-BIAS = 50.000000\n   NYSEC = 2\n   Y-SEC = 80.000000 10.000000\n"
            << "   Y-SEC = 20.000000 5.000000\n";
        for (int i = 0; i < 2; ++i) {
            out << "\n[interface stresses]\n   type = unsymm\n";
            for (int n = 0; n < 5; ++n) {
                // The stress is the integer followed by the text ".5": interface 1, node 2 gives
                // "12.5".
                out << "-y = " << n << ".000000\n   sig_z = " << 10 * i + n << ".5\n   sig_q = -1.000000\n"
                    << "   sig_r = 2.250000\n";
            }
        }
        out << "\n";
        return path;
    }
    std::string dir;
    Handle kase = nullptr;
    const int64_t lamTime = 1765000000;
    const int64_t loadTime = 1765100000;
};

TEST_F(FesResultTest, ResultFileBecomesAResultItemWithOneRowPerInterfaceNode)
{
    std::string path = WriteResult("Case A", lamTime);
    ReadFesResultFiles(ListFesResultFiles());
    Handle result = GetCurrentItem(IT_FESRES);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(GetStringVar(VRFR_FileName), path.c_str());
    // The Y-SEC pairs come back in reverse file order: 80/10 is written first but stands last
    // here.
    EXPECT_STREQ(GetStringVar(VRFR_MeshName), "NZE=2;Z-BIAS=50/50;YBIAS/NYE=,20/5,80/10");
    EXPECT_EQ(GetIntVar(VRFR_zn), 4);
    EXPECT_EQ(GetIntVar(VRFR_yn), 10);
    EXPECT_EQ(GetTimeVar(VRFR_LamTime), lamTime);
    for (int row = 0; row < 10; ++row) {
        // Rows run interface by interface: row 7 is interface 1, node 2, with sz 12.5.
        EXPECT_EQ(GetIntTblVar(VRFR_IF, row), row / 5);
        EXPECT_EQ(GetIntTblVar(VRFR_IFind, row), row % 5);
        EXPECT_DOUBLE_EQ(GetDoubleTblVar(VRFR_y_edge, row), row % 5);
        EXPECT_DOUBLE_EQ(GetDoubleTblVar(VRFR_sz, row), 10 * (row / 5) + row % 5 + 0.5);
        EXPECT_DOUBLE_EQ(GetDoubleTblVar(VRFR_sxz, row), 2.25);
        EXPECT_STREQ(GetStrTblVar(VRFR_IFtype, row), "unsymm");
    }
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

TEST_F(FesResultTest, StaleOrForeignResultsAreDropped)
{
    // A laminate edited after the run: item and file go.
    std::string path = WriteResult("Case A", lamTime + 60);
    // Names and load time match, so only the laminate stamp, 60 seconds off the stored one, can
    // cause the drop.
    ReadFesResultFile(path.c_str());
    EXPECT_EQ(CountChildItemsOfType(kase, IT_FESRES), 0);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // A result of another case: the item goes, the file stays.
    path = WriteResult("Case B", lamTime);
    // Both stamps match again, leaving the case name as the only difference.
    ReadFesResultFile(path.c_str());
    EXPECT_EQ(CountChildItemsOfType(kase, IT_FESRES), 0);
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

} // namespace
