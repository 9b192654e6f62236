// Tests of reading whole case files: the byte-identical round trip of a real
// case, damaged files, newer and older formats, case names, saved options,
// scenarios, the start-up case and the corpus of malformed files.
#include "casefile_support.h"

#include "editors/editors.h"
#include "laminate/laminate.h"

#include <filesystem>

namespace {

class CaseReadTest : public CaseFileTest {
protected:
    // A case as an engineer builds it: two plies, one with a second
    // environment, a laminate and a theta laminate with their lay-ups, a
    // loading with both load parts, a fibre, and options saved with the case.
    Handle BuildWingCase(const std::string& file)
    {
        Handle caseItem = NewCurrentCase(folder_.path(), file);
        SetItemStringVar(VRC_Name, caseItem, file.substr(0, file.size() - 4).c_str());
        SetItemIntVar(VRC_Scenario, 206, caseItem);
        SetItemStringVar(VRC_Comment, caseItem, "Upper skin, bay 3.\r\nChecked against test 42.\nA line\rof notes");
        SetItemDoubleVar(20.0, VRC_Env_Temp_top, caseItem);
        Handle options = GetCurrentItem(IT_GENERAL);
        SetItemIntVar(VRG_SaveCaseOpt, 1, options);
        SetItemDoubleVar(1.5, VRG_FoSv, options);
        SetItemStringVar(VRG_FailureFunc, options, "Tsai-Wu");
        for (int n = 0; n < 3; ++n)
            SetItemIntTblVar(VRG_Units, n, options, n % 2);

        MakePly("Carbon UD", 181e9, 10.3e9, 7.17e9, 0.28, 0.125e-3);
        Handle glass = MakePly("Glass fabric", 25e9, 25e9, 4e9, 0.12, 0.25e-3);
        SetItemStringVar(VRP_Comment, glass, "Woven roving, 7781 style");
        SetItemStrTblVar(VRP_StatVarName, glass, 0, "VRP_E_1");
        SetItemIntTblVar(VRP_Distribution, 0, glass, 1);
        SetItemDoubleTblVar(0, 1.2e9, VRP_StdDev, glass);

        Handle laminate = CreateStoreItem(IT_LAMINATE);
        SetItemStringVar(VRL_Name, laminate, "Quasi-isotropic");
        for (double angle : {0.0, 45.0, -45.0, 90.0})
            NewItemWithValues("Carbon UD", MOD_REAL_LAYER, 0, 0.0, angle);
        NewItemWithValues("Glass fabric", MOD_REAL_LAYER, 0, 0.0, 0.0);
        NewItemWithValues(nullptr, MOD_SYMM_EVEN, 0, 0.0, 0.0);
        NewItemWithValues(nullptr, MOD_STOP, 0, 0.0, 0.0);
        Handle theta = CreateStoreItem(IT_LAMINATE);
        SetItemStringVar(VRL_Name, theta, "Angle ply");
        NewItemWithValues("Carbon UD", MOD_REAL_LAYER, 0, 0.0, LAYUP_THETA);
        NewItemWithValues("Carbon UD", MOD_REAL_LAYER, 0, 0.0, -LAYUP_THETA);
        NewItemWithValues(nullptr, MOD_STOP, 0, 0.0, 0.0);

        Handle loading = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, loading, "Gust");
        Handle variable = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, 0, variable);
        SetItemDoubleVar(-120e3, VRD_f1, variable);
        SetCurrentItem(loading);
        Handle constant = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, 1, constant);
        SetItemDoubleVar(-55.0, VRD_tt, constant);

        SetItemStringVar(VRFI_Name, CreateStoreItem(IT_FIBER), "T300");

        // The second environment of the glass ply, at 80 °C and 1 % moisture.
        SetCurrentItem(glass);
        SetNominalStrengthSetFromPly(EnsureDefaultPlyEnvironment(glass));
        Handle hot = CreateStoreItem(IT_PLYENVIRON);
        SetItemStringVar(VRPV_Name, hot, "Hot/wet");
        SetItemDoubleVar(80.0, VRPV_temperature, hot);
        SetItemDoubleVar(0.01, VRPV_moisture, hot);
        SetItemDoubleVar(21e9, VRPV_E_1, hot);
        CreateDefaultStrengthSets(hot);
        // What a case looks like once it has been read: the repairs are part
        // of the model, so a read case is their fixed point.
        ReadCase_PostProcess();
        return caseItem;
    }

    static Handle MakePly(const char* name, double E1, double E2, double G12, double nu12, double t)
    {
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, name);
        const std::pair<int, double> values[] = {{VRP_E_1, E1}, {VRP_E_2, E2}, {VRP_G_12, G12},
                                                 {VRP_nu_12, nu12}, {VRP_t, t}, {VRP_rho, 1600.0}};
        for (auto [var, value] : values)
            SetItemDoubleVar(value, var, ply);
        Handle firstFailure = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, 1, firstFailure);
        SetItemDoubleVar(1.5e9, VRS_is1t, firstFailure);
        SetItemDoubleVar(0.012, VRS_ie1c, firstFailure);
        SetCurrentItem(ply);
        Handle ultimate = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, 0, ultimate);
        SetItemDoubleVar(1.8e9, VRS_is1t, ultimate);
        return ply;
    }

    // Expects the current case to hold no objects: nothing but its options.
    static void ExpectNoObjects()
    {
        Handle caseItem = GetCurrentItem(IT_CASE);
        ASSERT_NE(caseItem, nullptr);
        for (Handle child = FirstChild(caseItem); child != nullptr; child = child->next)
            EXPECT_EQ(child->type, IT_GENERAL) << ItemTypes[child->type].name;
    }

    static std::string DataFile(const std::string& name) { return std::string(KORVAN_TEST_DATA_DIR) + "/" + name; }
};

TEST_F(CaseReadTest, ACaseIsWrittenReadAndWrittenAgainByteForByte)
{
    BuildWingCase("Wing skin.kdf");
    ASSERT_EQ(SaveCaseFile(), 1);
    const std::string first = ReadWholeFile(folder_ / "Wing skin.kdf");
    std::filesystem::rename(folder_ / "Wing skin.kdf", folder_ / "first.kdf");

    std::filesystem::copy_file(folder_ / "first.kdf", folder_ / "Wing skin.kdf");
    ASSERT_EQ(ReadIntoNewCase("Wing skin.kdf"), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Reverting to saved option settings of this case"});
    ASSERT_EQ(SaveCaseFile(), 1);
    EXPECT_EQ(ReadWholeFile(folder_ / "Wing skin.kdf"), first);

    Handle read = GetCurrentItem(IT_CASE);
    EXPECT_EQ(TextOf(VRC_Comment, read), "Upper skin, bay 3.\r\nChecked against test 42.\nA line\rof notes");
    std::vector<Handle> laminates = ChildrenOfType(read, IT_LAMINATE);
    ASSERT_EQ(laminates.size(), 2u);
    EXPECT_EQ(TextOf(VRL_Name, laminates[0]), "Angle ply");
    EXPECT_EQ(GetItemIntVar(laminates[0], VRL_Type), 1);
    EXPECT_EQ(GetItemIntVar(laminates[1], VRL_Type), 0);
    EXPECT_EQ(GetItemIntVar(laminates[1], VRL_n), 10);
    EXPECT_EQ(GetItemIntVar(laminates[1], VRL_ntheta), 4);
    ASSERT_EQ(GetItemTblCount(VRL_PlyRefList, laminates[1]), 2);
    Handle carbon = FindChildItemByName(read, IT_PLY, VRP_Name, "Carbon UD");
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, laminates[1], 0), carbon);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_h, laminates[1]), 2 * (4 * 0.125e-3 + 0.25e-3));
    Handle glass = FindChildItemByName(read, IT_PLY, VRP_Name, "Glass fabric");
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, glass), 25e9);
    EXPECT_EQ(CountChildItemsOfType(glass, IT_PLYENVIRON), 2);
    EXPECT_EQ(GetItemDoubleVar(VRS_is1t, FindChildItemByIntVar(glass, VRS_Type, IT_STRESS, 1)), 1.5e9);
    EXPECT_EQ(GetItemDoubleVar(VRS_is1t, FindChildItemByIntVar(glass, VRS_Type, IT_STRESS, 0)), 1.8e9);
    EXPECT_EQ(CountChildItemsOfType(FirstOfType(read, IT_LOADING), IT_LOADPART), 2);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, GetCurrentItem(IT_GENERAL)), 1.5);
}

// A damaged file: its bytes, and what reading it shows.
struct DamagedFile {
    const char* name;
    std::string bytes;
    int result;
    std::string message; // after the file's path
};

TEST_F(CaseReadTest, DamagedFilesSayWhatIsWrongAndLeaveNoHalfBuiltCase)
{
    BuildWingCase("whole.kdf");
    ASSERT_EQ(SaveCaseFile(), 1);
    const std::string whole = ReadWholeFile(folder_ / "whole.kdf");
    size_t cut = whole.size() / 2;
    while (whole[cut - 1] == '\n')
        ++cut;
    const int cutLine = static_cast<int>(std::count(whole.begin(), whole.begin() + static_cast<long>(cut), '\n')) + 1;
    std::string binary;
    for (int n = 0; n < 3000; ++n)
        binary += static_cast<char>((n * 7919) % 256);
    const DamagedFile files[] = {
        {"cut in the middle", whole.substr(0, cut), 0,
         ":" + std::to_string(cutLine) + ": the last line has no line end: the file was cut short; it is not read"},
        {"cut in a long text", "[Korvan casefile]\r\ncomment=\r\n  +first piece\\\r\n", 0,
         ":3: a long text breaks off at the end of the file: the file was cut short; it is not read"},
        {"binary", binary, 0, " is not Korvan casefile"},
        {"binary after the header", "[Korvan casefile]\r\nname=x\r\n" + binary + "\r\n", 0,
         ":3: the file holds binary data (a zero byte); it is not read"},
        {"empty", "", 0, " is not Korvan casefile"},
        {"another text file", "Dear reader,\r\n", 0, " is not Korvan casefile"},
        {"a line of 100000 characters", "[Korvan casefile]\r\n[ply]\r\n  name=P\r\n" + std::string(100000, '#') + "\r\n"
             + "[" + std::string(100000, 'x') + "\r\n", -1, ""},
    };
    for (const DamagedFile& file : files) {
        SCOPED_TRACE(file.name);
        RecordedMessages().clear();
        const std::string path = folder_.Write("damaged.kdf", file.bytes);
        Handle before = NewCurrentCase(folder_.path(), "damaged.kdf");
        const uint64_t beforeSerial = GetItemSerial(before);
        EXPECT_EQ(ReadCaseFile(0, 0), file.result);
        ExpectNoObjects();
        if (file.result == 0) {
            EXPECT_EQ(GetCurrentItem(IT_CASE), before);
            EXPECT_EQ(Messages(), std::vector<std::string>{path + file.message});
        } else {
            EXPECT_EQ(Messages(), std::vector<std::string>{"Unknown keyword at line 5 : [" + std::string(59, 'x') + "..."});
            // Another case: its serial, as the new case may take the freed one's place.
            EXPECT_NE(GetItemSerial(GetCurrentItem(IT_CASE)), beforeSerial);
        }
        RecordedMessages().clear();
        NewCurrentCase(folder_.path(), "damaged.kdf");
        ReadCaseFile(1, 0);
        EXPECT_TRUE(Messages().empty());
    }
    EXPECT_EQ(ReadIntoNewCase("whole.kdf"), 1);
}

TEST_F(CaseReadTest, AnUnknownSectionLeavesANewEmptyUntitledCase)
{
    folder_.Write("u.kdf", "[Korvan casefile]\r\nname=half\r\nscenario=0\r\n[ply]\r\n  name=P\r\n[plyy]\r\n  name=Q\r\n");
    const uint64_t before = GetItemSerial(NewCurrentCase(folder_.path(), "u.kdf"));
    EXPECT_EQ(ReadCaseFile(0, 0), -1);
    Handle after = GetCurrentItem(IT_CASE);
    EXPECT_NE(GetItemSerial(after), before);
    ExpectNoObjects();
    EXPECT_EQ(TextOf(VRC_Name, after), "<none>");
    EXPECT_EQ(TextOf(VRC_CaseDir, after), AppGetCurrentDir());
    EXPECT_EQ(GetItemIntVar(after, VRC_Scenario), 0);
    EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_SaveCaseOpt), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unknown keyword at line 6 : [plyy]"});
}

TEST_F(CaseReadTest, ANewerFormatIsReadOnlyUpToItsCaseSectionEvenQuietly)
{
    std::filesystem::copy_file(DataFile("casefiles/newer_451.kdf"), folder_ / "newer.kdf");
    for (int quiet : {0, 1}) {
        RecordedMessages().clear();
        EXPECT_EQ(ReadIntoNewCase("newer.kdf", quiet), 1);
        EXPECT_EQ(Messages(), std::vector<std::string>{GetTxiText(TXI_GEN_VERSION_CONFLICT)});
        ExpectNoObjects();
        EXPECT_EQ(TextOf(VRC_Name, GetCurrentItem(IT_CASE)), "newer");
    }
}

TEST_F(CaseReadTest, AnOlderCaseKeepsItsNameAndTakesTheBuiltInOptions)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(1.25, VRG_FoSv, options);
    KeepSystemOptionsSnapshot();
    std::filesystem::copy_file(DataFile("casefiles/legacy_399.kdf"), folder_ / "legacy.kdf");
    folder_.Write("legacy_options.kdf", ReadWholeFile(folder_ / "legacy.kdf")
                                            + "[options]\r\n  FoSv=9\r\n  FileFormat=300\r\n");
    EXPECT_EQ(ReadIntoNewCase("legacy.kdf"), 1);
    Handle read = GetCurrentItem(IT_CASE);
    EXPECT_EQ(TextOf(VRC_Name, read), "Old wing");
    EXPECT_EQ(Messages(), std::vector<std::string>{"File name and case name are not the same. Save file to resolve the conflict."});
    EXPECT_EQ(GetItemIntVar(read, VRC_Scenario), ItemTypeScenario(IT_CPLATE));
    Handle glass = FirstOfType(read, IT_PLY);
    EXPECT_EQ(GetItemDoubleVar(VRP_PricePerArea, glass), 12.5);
    Handle fiber = FirstOfType(read, IT_FIBER);
    EXPECT_EQ(GetItemDoubleVar(VRFI_PricePerMass, fiber), 3.0);
    EXPECT_EQ(GetItemDoubleVar(VRFI_Price, fiber), DBL_MAX);
    EXPECT_EQ(CountChildItemsOfType(FirstOfType(read, IT_LOADING), IT_LOADPART), 2);

    RecordedMessages().clear();
    EXPECT_EQ(ReadIntoNewCase("legacy_options.kdf"), 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"File name and case name are not the same. Save file to resolve the conflict.",
                                                    "Case options ignored. Using current 4.0 options instead."}));
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, GetCurrentItem(IT_GENERAL)), 1.25);
}

TEST_F(CaseReadTest, SavedOptionsAreAnnouncedOnlyWhenTheyChangeTheSettingsInEffect)
{
    NewCurrentCase(folder_.path(), "Same options.kdf");
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemIntVar(VRG_SaveCaseOpt, 1, options);
    SetItemDoubleVar(1.0, VRG_FoSv, options);
    // The settings in effect when a case is opened are the defaults new cases
    // start from.
    OptionsDefaultsItem = CopyItem(options);
    ASSERT_EQ(SaveCaseFile(), 1);
    const std::string saved = ReadWholeFile(folder_ / "Same options.kdf");
    ASSERT_NE(saved.find("FoSv="), std::string::npos);

    EXPECT_EQ(ReadIntoNewCase("Same options.kdf"), 1);
    EXPECT_TRUE(Messages().empty());

    std::string changed = saved;
    const size_t at = changed.find("FoSv=");
    changed.replace(at, changed.find('\r', at) - at, "FoSv=1.75");
    folder_.Write("Other options.kdf", changed);
    EXPECT_EQ(ReadIntoNewCase("Other options.kdf"), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Reverting to saved option settings of this case"});
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, GetCurrentItem(IT_GENERAL)), 1.75);
}

TEST_F(CaseReadTest, ACurrentFormatNamesTheCaseAfterItsFile)
{
    folder_.Write("\"Spar\" cap.kdf", "[Korvan casefile]\r\nformat=450\r\nname=Something else\r\nscenario=893\r\n");
    EXPECT_EQ(ReadIntoNewCase("\"Spar\" cap.kdf"), 1);
    EXPECT_EQ(TextOf(VRC_Name, GetCurrentItem(IT_CASE)), "Spar cap");
    EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_CASE), VRC_Scenario), 893);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CaseReadTest, ACaseWithoutScenarioGetsTheScenarioOfTheMainWindow)
{
    folder_.Write("s.kdf", "[Korvan casefile]\r\nformat=450\r\n");
    EXPECT_EQ(ReadIntoNewCase("s.kdf"), 1);
    EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_CASE), VRC_Scenario), 206);
    CurrentScenarioType = IT_PLY;
    EXPECT_EQ(ReadIntoNewCase("s.kdf"), 1);
    EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_CASE), VRC_Scenario), 202);
    CurrentScenarioType = IT_LAMINATE;
    EXPECT_EQ(ReadIntoNewCase("missing.kdf"), 0);
    EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_CASE), VRC_Scenario), 206);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CaseReadTest, TheStartUpCaseIsOpenedFromItsPath)
{
    folder_.Write("Start.kdf", "[Korvan casefile]\r\nformat=450\r\nname=Start\r\n[ply]\r\n  name=P\r\n");
    std::string saved = StartCasePath;
    StartCasePath = folder_ / "Start.kdf";
    EXPECT_EQ(OpenCaseFromPath(), 1);
    Handle opened = GetCurrentItem(IT_CASE);
    EXPECT_EQ(TextOf(VRC_CaseDir, opened), folder_.path());
    EXPECT_EQ(TextOf(VRC_CaseFile, opened), "Start.kdf");
    EXPECT_NE(GetItemTimeVar(VRC_OpenTime, opened), 0);
    EXPECT_EQ(CaseReadContext, CRC_STARTUP_BATCH);
    EXPECT_NE(FirstOfType(opened, IT_PLY), nullptr);

    StartCasePath = folder_ / "Missing.kdf";
    EXPECT_EQ(OpenCaseFromPath(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Failed to open casefile '" + StartCasePath + "'"});
    StartCasePath = saved;
}

TEST_F(CaseReadTest, EveryMalformedFileOfTheCorpusIsReadSafely)
{
    const std::string corpus = DataFile("fuzz/casefile");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        for (int quiet : {0, 1}) {
            Handle before = NewCurrentCase(corpus, entry.path().filename().string());
            const uint64_t beforeSerial = GetItemSerial(before);
            int result = ReadCaseFile(quiet, 0);
            ASSERT_TRUE(result >= -1 && result <= 1) << result;
            if (result == 0) {
                EXPECT_EQ(GetCurrentItem(IT_CASE), before);
                ExpectNoObjects();
            } else if (result == -1) {
                EXPECT_NE(GetItemSerial(GetCurrentItem(IT_CASE)), beforeSerial);
                ExpectNoObjects();
            }
        }
    }
    EXPECT_GE(files, 20);
}

} // namespace
