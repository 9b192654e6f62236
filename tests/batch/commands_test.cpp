// Tests of the batch commands run line by line on a case of the process: their
// messages and results, cases opened and saved, objects read, selected, set and
// deleted, and lay-ups edited.
#include "batch/batch_support.h"

#include "analysis/analysis.h"
#include "fes/fes.h"
#include "batch/batch.h"
#include "casefile/casefile.h"
#include "gui/app.h"
#include "laminate/laminate.h"
#include "startup/startup.h"
#include "store/store.h"

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The outcome of one command line: the handler's result and the log lines it
// wrote after the echo of the line.
struct Outcome {
    int result;
    std::string messages;
};

class BatchCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder_ = AppGetCurrentDir();
        FreshCase();
    }
    void TearDown() override
    {
        CloseBatchLog();
        AppChangeDir(savedFolder_.c_str());
    }

    // A new empty current case whose folder is the batch folder, the current
    // folder too.
    void FreshCase()
    {
        CloseBatchLog();
        RunMode = 0;
        BatchVariables = {};
        BatchLengthScale = BatchForceScale = BatchMassScale = 1;
        AppSetResource("WorkBatchPath", folder_.path().c_str());
        AppChangeDir(folder_.path().c_str());
        if (CurrentCase != nullptr)
            DeleteStoreItem(CurrentCase);
        SetCurrentItem(AllocItem(IT_CASE));
        SetStringVar(VRC_CaseDir, folder_.path().c_str());
        folder_.Write("ply.txt", "name CFRP\nphys unidirectional\nmech orthotropic\nt 0.125\n"
                                 "E_1 1.4e5\nE_2 9000\nG_12 4600\nnu_12 0.3\n");
        folder_.Write("alu.txt", "name Alu\nphys homogenous\nmech isotropic\nE_1 70000\nnu_12 0.3\n");
    }

    Outcome Run(const std::string& line)
    {
        CloseBatchLog();
        std::filesystem::remove(folder_ / "batch_log.txt");
        std::istringstream file(line + "\n");
        const int result = RunBatchLine(file, 1);
        CloseBatchLog();
        const std::string log = ReadWholeFile(folder_ / "batch_log.txt");
        const size_t echo = log.find("(  1) ");
        std::string messages = echo == std::string::npos ? log : log.substr(log.find('\n', echo) + 1);
        return {result, messages};
    }

    // Runs lines that must succeed without any message but the name of a file
    // saved.
    void RunQuietly(std::initializer_list<std::string> lines)
    {
        for (const std::string& line : lines) {
            const Outcome outcome = Run(line);
            ASSERT_EQ(outcome.result, 1) << line << "\n" << outcome.messages;
            if (outcome.messages.rfind("Case saved to '", 0) != 0) {
                ASSERT_EQ(outcome.messages, "") << line;
            }
        }
    }

    // The plies and a laminate whose lay-up is given in laminate-file lines.
    void MakeLaminate(const std::string& layup)
    {
        folder_.Write("laminate.txt", "name T\n" + layup);
        RunQuietly({"read ply ply.txt", "read ply alu.txt", "read laminate laminate.txt", "select laminate T"});
    }

    // The current laminate's lay-up rows as "ply/angle" for layers and "#m" for
    // modifiers m.
    static std::vector<std::string> LayupRows()
    {
        std::vector<std::string> rows;
        for (int n = 0; n < GetItemCount(IT_FLAYER); ++n) {
            Handle row = GetNthItem(n, IT_FLAYER);
            const int modifier = GetItemIntVar(row, VRY_FModifier);
            if (modifier != MOD_REAL_LAYER) {
                rows.push_back("#" + std::to_string(modifier));
                continue;
            }
            char angle[32];
            std::snprintf(angle, sizeof angle, "%g", GetItemDoubleVar(VRY_Ftheta, row));
            rows.push_back(std::string(GetItemStringVar(VRY_FPly, row)) + "/" + angle);
        }
        return rows;
    }

    ScratchFolder folder_;
    std::string savedFolder_;
};

using RowList = std::vector<std::string>;

TEST_F(BatchCommandTest, ErrorsAndWarningsOfTheCommandsAndWhetherTheyInterrupt)
{
    MakeLaminate("CFRP 0\nCFRP 90\n");
    const std::string folder = folder_.path();
    struct Case {
        std::string line;
        int result;
        std::string messages;
    };
    const Case cases[] = {
        {"open", 0, "Error: Case not opened (missing name)\n"},
        {"read", 0, "Error: ´Missing parameter (object type and file needed)\n"},
        {"read gadget ply.txt", 0,
         "Error: Correct syntax is: read <OBJECT> [name] 'file name' , where\n <OBJECT> is one of: laminate, "
         "load, ply, plate, plateload, beamcrosssec, beamload, metalsw, msclm\n"},
        {"read ply", 0, "Error: File not read (missing file name)\n"},
        {"read ply missing.txt", 0, "Error: Error opening input file '" + folder + "/missing.txt'\n"},
        {"select ply", 0, "Error: Object not selected (missing parameters)\n"},
        {"select gadget x", 0, "Error: Object type 'GADGET' does not exist\n"},
        {"select load nosuch", 0, "Error: Load 'nosuch' does not exist\n"},
        {"select ply Steel", 0, "Error: Ply 'Steel' does not exist\n"},
        {"select ply all", 1, "Error: Keyword 'all' is usable with laminates only.\n"},
        {"select loadpart sometimes", 0,
         "Error: Check syntax\n       use 'select loadpart constant' or 'select loadpart variable'\n"},
        {"set VRP_t", 0, "Error: Name and value required - variable not set\n"},
        {"set VRX_nothing 1", 0, "Error: Variable 'VRX_nothing' not found\n"},
        {"set VRG_Units 1", 0, "Error: Unsupported variable type in 'set'\n"},
        {"set VRP_t thick", 0, "Error: Variable 'VRP_t' not set (value 'thick' is no number)\n"},
        {"delete ply", 0, "Error: Object not deleted (missing parameters)\n"},
        {"delete gadget x", 0, "Error: Object type 'GADGET' does not exist\n"},
        {"delete ply Steel", 0, "Error: Ply 'Steel' does not exist\n"},
        {"add_layer 1 CFRP", 0, "Error: Layer not added (index and angle required)\n"},
        {"add_layer 1 Steel 0", 0, "Error: Ply 'Steel' not found\n"},
        {"add_layer 1 Alu 0", 0, "Error: Ply 'Alu' thickness missing - layer not added\n"},
        {"add_layer 1 CFRP 0 0.3", 1, "Warning: Ply 'CFRP' thickness overrides given layer thickness\n"},
        {"add_layer 1 CFRP 200", 1, "Warning: Angle 200 out of range [-90, 90]\n"},
        {"delete_layer 0", 0, "Error: Layer not deleted (positive index required)\n"},
        {"delete_layer 9", 0, "Error: Layer 9 not found\n"},
        {"modify_layer x", 0, "Error: Layer not modified (positive index required)\n"},
        {"modify_layer 9 CFRP", 0, "Error: Layer 9 not found\n"},
        {"modify_layer 1", 1, "Warning: No parameters given for layer 1 modification\n"},
        {"modify_layer 1 Steel", 0, "Error: Ply 'Steel' not found\n"},
        {"modify_layer 1 - - 0.2", 1, "Warning: Thickness not modified because ply has one\n"},
        {"do", 0, "Error: Macro not run (parameters 'macro' and 'output file' required)\n"},
        {"do nomacro out.txt", 0, "Error: Macro not run (macro 'nomacro' not found)\n"},
        {"initanalysis frobnicate", 0, "Error: Unknown analysis type 'frobnicate'\n"},
        {"initanalysis plate_tload_lrsp P1 L1", 0, "Error: Plate 'P1' does not exist\n"},
        {"initanalysis feimport_set_fpf X", 0, "Error: FEImport 'X' does not exist\n"},
        {"read_ilss", 0, "Error: Command 'read_ilss' requires filename as a parameter\n"},
        {"read_ilss none.txt", 0, "Error: Command 'read_ilss': file '" + folder + "/none.txt' not found\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.line);
        EXPECT_EQ(outcome.result, c.result) << c.line;
        EXPECT_EQ(outcome.messages, c.messages) << c.line;
    }
}

TEST_F(BatchCommandTest, OpenFindsACaseOfTheBatchFolderByItsName)
{
    RunQuietly({"read ply ply.txt"});
    SetStringVar(VRC_Name, "Wing");
    SetStringVar(VRC_CaseFile, "stored.kdf");
    RunQuietly({"save"});

    const Outcome outcome = Run("open Wing");

    EXPECT_EQ(outcome.result, 1) << outcome.messages;
    EXPECT_STREQ(GetStringVar(VRC_CaseFile), "stored.kdf");
    EXPECT_NE(FindItemByTypeName(IT_PLY, "CFRP"), nullptr);
}

TEST_F(BatchCommandTest, SaveUnderABareNameThenInPlaceAndReadBack)
{
    RunQuietly({"read ply ply.txt", "read ply alu.txt", "save Panel"});
    ASSERT_TRUE(std::filesystem::exists(folder_ / "Panel.kdf"));

    RunQuietly({"open Panel.kdf", "delete ply Alu", "save"});
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Panel1.kdf"));
    RunQuietly({"open Panel.kdf"});

    EXPECT_NE(FindItemByTypeName(IT_PLY, "CFRP"), nullptr);
    EXPECT_EQ(FindItemByTypeName(IT_PLY, "Alu"), nullptr);
    EXPECT_EQ(GetIntVar(VRC_Modified), 0);
}

TEST_F(BatchCommandTest, SaveKeepsTheUsersCopyNamedLikeATemporaryFile)
{
    RunQuietly({"read ply ply.txt", "save case"});
    std::filesystem::copy_file(folder_ / "case.kdf", folder_ / "case.kdf.backup");

    RunQuietly({"open case.kdf", "delete ply CFRP", "save"});

    ASSERT_TRUE(std::filesystem::exists(folder_ / "case.kdf.backup"));
    RunQuietly({"open case.kdf.backup"});
    EXPECT_NE(FindItemByTypeName(IT_PLY, "CFRP"), nullptr);
}

TEST_F(BatchCommandTest, ABeamLoadReadFromAFileCanBeSetAtOnce)
{
    folder_.Write("beam.txt", "name B\nendsupport SS\nL 1\nP_z 1000\na 0.5\ntype transverse\n");
    RunQuietly({"read beamload beam.txt", "set VRB_qa 5"});
    Handle part = GetCurrentItem(IT_BEAMLOAD);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->parent, FindItemByTypeName(IT_BEAM, "B"));
    EXPECT_EQ(GetItemDoubleVar(VRB_qa, part), 5.0);
}

TEST_F(BatchCommandTest, SaveOfANameWithTheCaseExtensionKeepsIt)
{
    // "save x.kdf" wrote x.kdf.kdf; the extension counts in any letter case.
    RunQuietly({"read ply ply.txt"});
    for (const char* typed : {"Wing.kdf", "Tail.KDF"}) {
        RunQuietly({std::string("save ") + typed});
        const std::string caseName = std::string(typed).substr(0, 4);
        EXPECT_STREQ(GetStringVar(VRC_Name), caseName.c_str());
        EXPECT_TRUE(std::filesystem::exists(folder_ / typed)) << typed;
        EXPECT_FALSE(std::filesystem::exists(folder_ / (std::string(typed) + ".kdf"))) << typed;
    }
}

TEST_F(BatchCommandTest, ReadLoadTakesATypeKeywordOrAName)
{
    // Without a name on the command the load takes the name of its file.
    folder_.Write("values.txt", "name FromFile\n1 2\n3 4\n");
    RunQuietly({"read load NS values.txt"});
    ASSERT_EQ(GetItemCount(IT_LOADING), 1);
    Handle typed = FindItemByTypeName(IT_LOADING, "FromFile");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(GetItemIntVar(typed, VRD_Type), 3);

    folder_.Write("bare.txt", "1 2\n3 4\n");
    RunQuietly({"read load Wind bare.txt"});
    Handle named = FindItemByTypeName(IT_LOADING, "Wind");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(GetItemIntVar(named, VRD_Type), 2);

    RunQuietly({"read load Gust F0 bare.txt"});
    Handle both = FindItemByTypeName(IT_LOADING, "Gust");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(GetItemIntVar(both, VRD_Type), 1);
}

TEST_F(BatchCommandTest, SelectTakesTheTypeWordInAnyLetterCase)
{
    RunQuietly({"read ply ply.txt", "read ply alu.txt"});
    for (const char* word : {"ply", "PLY", "Ply"}) {
        RunQuietly({std::string("select ") + word + " CFRP"});
        EXPECT_STREQ(GetStringVar(VRP_Name), "CFRP") << word;
        RunQuietly({std::string("select ") + word + " Alu"});
        EXPECT_STREQ(GetStringVar(VRP_Name), "Alu") << word;
    }
}

TEST_F(BatchCommandTest, SelectLaminateAllListsEveryLaminateInOrder)
{
    folder_.Write("three.txt", "name L1\nCFRP 0\nname L2\nCFRP 45\nname L3\nCFRP 90\n");
    RunQuietly({"read ply ply.txt", "read laminate three.txt", "select laminate all"});

    ASSERT_NE(AnalysisSelection.laminates, nullptr);
    ASSERT_EQ(AnalysisSelection.laminates->count, 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, n), GetNthItem(n, IT_LAMINATE));
}

TEST_F(BatchCommandTest, SetStoresTheValueAsWrittenAndStampsTheTypeTime)
{
    RunQuietly({"read ply ply.txt", "select ply CFRP"});
    SetTimeVar(VRP_Time, 0);

    RunQuietly({"set VRP_t 0.25", "set VRP_Name Carbon"});

    EXPECT_EQ(GetDoubleVar(VRP_t), 0.25);
    EXPECT_STREQ(GetStringVar(VRP_Name), "Carbon");
    EXPECT_GT(GetTimeVar(VRP_Time), 0);
}

TEST_F(BatchCommandTest, AddLayerPlacesTheLayerByIndex)
{
    struct Case {
        const char* layup;
        const char* line;
        RowList rows;
        std::string messages;
    };
    const Case cases[] = {
        {"CFRP 0\nCFRP 90\n", "add_layer 2 CFRP 45", {"CFRP/0", "CFRP/45", "CFRP/90"}, ""},
        {"CFRP 0\nCFRP 90\n", "add_layer 9 CFRP 45", {"CFRP/0", "CFRP/90", "CFRP/45"},
         "Warning: Index overflow (9/2) => layer added as last one\n"},
        {"CFRP 0\nCFRP 90\n", "add_layer 3 CFRP -90", {"CFRP/0", "CFRP/90", "CFRP/90"}, ""},
    };
    for (const Case& c : cases) {
        FreshCase();
        MakeLaminate(c.layup);
        const Outcome outcome = Run(c.line);
        EXPECT_EQ(outcome.result, 1) << c.line;
        EXPECT_EQ(outcome.messages, c.messages) << c.line;
        EXPECT_EQ(LayupRows(), c.rows) << c.line;
        EXPECT_EQ(GetIntVar(VRL_n), 3) << c.line;
        EXPECT_DOUBLE_EQ(GetDoubleVar(VRL_h), 3 * 0.125) << c.line;
    }
}

TEST_F(BatchCommandTest, AddLayerAtIndexZeroGoesInFrontOfASymmetryModifier)
{
    MakeLaminate("CFRP 0\nCFRP 45\nS\n");
    const RowList before = LayupRows();
    ASSERT_EQ(before.front()[0], '#');

    const Outcome outcome = Run("add_layer 0 CFRP 90");

    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.messages, "Warning: Layer added in front of all (possible) modifiers\n");
    RowList expected = before;
    expected.insert(expected.begin(), "CFRP/90");
    EXPECT_EQ(LayupRows(), expected);
}

TEST_F(BatchCommandTest, ModifyAndDeleteLayers)
{
    MakeLaminate("CFRP 0\nCFRP 90\n");
    SetTimeVar(VRL_Time, 0);

    RunQuietly({"modify_layer 1 - - -"});
    EXPECT_EQ(LayupRows(), (RowList{"CFRP/0", "CFRP/90"}));
    EXPECT_EQ(GetTimeVar(VRL_Time), 0);

    RunQuietly({"modify_layer 2 - 30"});
    EXPECT_EQ(LayupRows(), (RowList{"CFRP/0", "CFRP/30"}));
    EXPECT_LT(GetDoubleVar(VRL_E_x), 1.4e5);
    EXPECT_GT(GetTimeVar(VRL_Time), 0);

    // A lay-up of two plies at 0 degrees is as stiff along x as the ply
    // along its fibres.
    RunQuietly({"modify_layer 2 - 0"});
    EXPECT_NEAR(GetDoubleVar(VRL_E_x), 1.4e5, 1e-6 * 1.4e5);

    RunQuietly({"delete_layer 1"});
    EXPECT_EQ(LayupRows(), (RowList{"CFRP/0"}));
    EXPECT_EQ(GetIntVar(VRL_n), 1);
}

TEST_F(BatchCommandTest, InitAnalysisPreparesAPlateRunWithALaminateLoad)
{
    MakeLaminate("CFRP 0\nCFRP 90\n");
    folder_.Write("plate.txt", "name P1\nlaminate T\nedgesupport csfs\na 2\nb 1\n");
    folder_.Write("load.txt", "name Squeeze\n1 2\n");
    RunQuietly({"read plate plate.txt", "read load load.txt"});
    FesPlateMode = 0;

    RunQuietly({"initanalysis plate_iload_buckling P1 Squeeze"});

    EXPECT_EQ(FesPlateMode.load(), 1);
    EXPECT_EQ(PlateAnalysisKind.load(), 2);
    EXPECT_EQ(AnalysisRunState.runKind, 5);
    EXPECT_STREQ(GetStringVar(VRT_Name), "P1");
    EXPECT_STREQ(GetStringVar(VRD_Name), "Squeeze");
    EXPECT_EQ(GetIntVar(VRG_plate_shear), 1);
}

TEST_F(BatchCommandTest, LaminateEvaluationListsTheLoadsOfTheDesignSpecification)
{
    folder_.Write("three.txt", "name L1\nCFRP 0\nname L2\nCFRP 45\nname L3\nCFRP 90\n");
    folder_.Write("load.txt", "name Squeeze\n1 2\n");
    RunQuietly({"read ply ply.txt", "read laminate three.txt", "read load load.txt", "select laminate all",
                "select laminate L3"});
    CreateStoreItem(IT_DESSPEC);
    SetStrTblVar(VRDS_Loadings, 0, "nosuch");
    SetStrTblVar(VRDS_Loadings, 1, "Squeeze");

    RunQuietly({"initanalysis laminate_evaluation"});

    ASSERT_NE(AnalysisSelection.loadings, nullptr);
    ASSERT_EQ(AnalysisSelection.loadings->count, 2);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.loadings, 0), nullptr);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.loadings, 1), FindItemByTypeName(IT_LOADING, "Squeeze"));
    EXPECT_STREQ(GetStringVar(VRL_Name), "L1");
}

TEST_F(BatchCommandTest, ReadIlssScalesTheValueIntoEveryInterface)
{
    MakeLaminate("CFRP 0\nCFRP 90\nCFRP 0\n");
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(1.0, VRG_fescale_force, options);
    SetItemDoubleVar(0.001, VRG_fescale_length, options);
    folder_.Write("ilss.txt", "\n40\n\n");

    RunQuietly({"select laminate T", "read_ilss ilss.txt"});

    ASSERT_GT(GetItemCount(IT_PLYINTERFACE), 0);
    for (int n = 0; n < GetItemCount(IT_PLYINTERFACE); ++n)
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRPI_ILSS, GetNthItem(n, IT_PLYINTERFACE)), 4e-05);
}

TEST_F(BatchCommandTest, ReadIlssWithPlyNamesSetsOnlyTheInterfacesBetweenThem)
{
    MakeLaminate("CFRP 0\nAlu 0 0.2\nCFRP 90\nCFRP 0\n");
    folder_.Write("ilss.txt", "7, Alu , CFRP\n");

    RunQuietly({"read_ilss ilss.txt"});

    ASSERT_EQ(GetItemCount(IT_PLYINTERFACE), 3);
    int between = 0;
    for (int n = 0; n < 3; ++n) {
        Handle interface = GetNthItem(n, IT_PLYINTERFACE);
        const bool withAlu = std::strcmp(GetItemStringVar(VRPI_TopPlyName, interface), "Alu") == 0
                             || std::strcmp(GetItemStringVar(VRPI_BottomPlyName, interface), "Alu") == 0;
        between += withAlu;
        EXPECT_EQ(GetItemDoubleVar(VRPI_ILSS, interface) == 7.0, withAlu) << n;
    }
    EXPECT_EQ(between, 2);
}

TEST_F(BatchCommandTest, DeletedLaminatesLeaveTheSharedLaminateList)
{
    folder_.Write("three.txt", "name L1\nCFRP 0\nname L2\nCFRP 45\nname L3\nCFRP 90\n");
    RunQuietly({"read ply ply.txt", "read laminate three.txt", "select laminate all", "save Three",
                "delete laminate L2"});

    ASSERT_EQ(AnalysisSelection.laminates->count, 2);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 0), FindItemByTypeName(IT_LAMINATE, "L1"));
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 1), FindItemByTypeName(IT_LAMINATE, "L3"));

    RunQuietly({"open Three.kdf", "initanalysis laminate_evaluation"});
    EXPECT_EQ(AnalysisSelection.laminates->count, 0);

    RunQuietly({"select laminate all", "delete laminate ALL"});
    EXPECT_EQ(AnalysisSelection.laminates->count, 0);
}

TEST_F(BatchCommandTest, OpenPassesOverListedCasesWithoutAName)
{
    // The nameless save writes a case file that lists without a name.
    Run("save");
    folder_.Write("odd.kdf", "not a case\n");

    const Outcome outcome = Run("open missing.kdf");

    EXPECT_EQ(outcome.result, 0);
    EXPECT_NE(outcome.messages.find("Error: Failed to open case 'missing.kdf'\n"), std::string::npos)
        << outcome.messages;
}

TEST_F(BatchCommandTest, FailedSavesAreCountedErrorsThatNameTheFile)
{
    RunQuietly({"read ply ply.txt"});
    FileIo.write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    const Outcome fullDisk = Run("save Full");
    FileIo = SystemFileIo;
    EXPECT_EQ(fullDisk.result, 0);
    EXPECT_EQ(fullDisk.messages, "Error: Case not saved: " + folder_.path() + "/Full.kdf " + std::strerror(ENOSPC) + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Full.kdf"));

    const Outcome missingFolder = Run("save " + folder_.path() + "/gone/Panel");
    EXPECT_EQ(missingFolder.result, 0);
    EXPECT_EQ(missingFolder.messages.rfind("Error: Case not saved: " + folder_.path() + "/gone/Panel.kdf ", 0), 0u)
        << missingFolder.messages;

    // A whole batch run ends with the error counted in its totals.
    folder_.Write("run.kba", "save " + folder_.path() + "/gone/Panel\n");
    const std::string savedName = BatchFileName;
    BatchFileName = "run.kba";
    EXPECT_EQ(RunBatchFile(0), 0);
    BatchFileName = savedName;
    const std::string log = ReadWholeFile(folder_ / "batch_log.txt");
    EXPECT_EQ(log.find("(No errors or warnings:)"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: Case not saved"), std::string::npos) << log;
}

TEST_F(BatchCommandTest, SaveNamesTheFileItWrote)
{
    RunQuietly({"read ply ply.txt", "save Panel"});
    const Outcome again = Run("save Panel");
    EXPECT_EQ(again.result, 1);
    EXPECT_EQ(again.messages, "Case saved to '" + folder_.path() + "/Panel1.kdf'\n");
}

TEST_F(BatchCommandTest, ACaseOfANewerFormatIsNotSavedOverItsFile)
{
    const std::string newer = "[Korvan casefile]\r\nformat=999\r\nname=Future\r\n[ply]\r\n  name=Kept\r\n";
    folder_.Write("future.kdf", newer);

    const Outcome opened = Run("open future.kdf");
    EXPECT_EQ(opened.result, 1);
    EXPECT_NE(opened.messages.find("Warning: Case '" + folder_.path() + "/future.kdf' was read in part"),
              std::string::npos)
        << opened.messages;

    const Outcome inPlace = Run("save");
    EXPECT_EQ(inPlace.result, 0);
    EXPECT_NE(inPlace.messages.find("Error: Case not saved: " + folder_.path() + "/future.kdf was read in part"),
              std::string::npos)
        << inPlace.messages;
    EXPECT_EQ(ReadWholeFile(folder_ / "future.kdf"), newer);

    EXPECT_EQ(Run("save Present").result, 1);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Present.kdf"));
}

TEST_F(BatchCommandTest, DefinitionFilesWarnOfUnknownKeywordsAndRefuseEmptyFilesAndFolders)
{
    MakeLaminate("CFRP 0\nCFRP 90\n");
    std::filesystem::create_directory(folder_ / "folder.txt");
    folder_.Write("empty.txt", "");
    const std::string folder = folder_.path();
    struct Case {
        std::string line;
        std::string content; // written to in.txt
        int result;
        std::string messages;
    };
    const Case cases[] = {
        {"read plate in.txt", "name P\nlaminate T\nwidht 2\na 1\n", 1,
         "Warning: " + folder + "/in.txt:3: Unknown keyword 'widht' ignored\n"},
        {"read plateload in.txt", "name Q\nN_xx 1\nP 2\n", 1,
         "Warning: " + folder + "/in.txt:2: Unknown keyword 'N_xx' ignored\n"},
        {"read beamcrosssec in.txt", "name S\nlaminate1 T\ntyp rectangular\n", 1,
         "Warning: " + folder + "/in.txt:3: Unknown keyword 'typ' ignored\n"},
        {"read beamload in.txt", "name B\nLength 2\nL 1\n", 1,
         "Warning: " + folder + "/in.txt:2: Unknown keyword 'Length' ignored\n"},
        {"read plate empty.txt", "", 0, "Error: Input file '" + folder + "/empty.txt' is empty; nothing read\n"},
        {"read beamload folder.txt", "", 0,
         "Error: Error opening input file '" + folder + "/folder.txt' (not a regular file)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        folder_.Write("in.txt", c.content);
        const Outcome outcome = Run(c.line);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
    }
}

TEST_F(BatchCommandTest, ReadIlssIgnoresALineWhoseStrengthIsNoNumber)
{
    MakeLaminate("CFRP 0\nCFRP 90\n");
    folder_.Write("ilss.txt", "40\nforty, CFRP, CFRP\n12abc\n");

    const Outcome outcome = Run("read_ilss ilss.txt");

    EXPECT_EQ(outcome.result, 1);
    const std::string path = folder_.path() + "/ilss.txt";
    EXPECT_EQ(outcome.messages, "Warning: " + path + ":2: strength 'forty' is no number; the line is ignored\n"
                                "Warning: " + path + ":3: strength '12abc' is no number; the line is ignored\n");
    ASSERT_GT(GetItemCount(IT_PLYINTERFACE), 0);
    for (int n = 0; n < GetItemCount(IT_PLYINTERFACE); ++n)
        EXPECT_EQ(GetItemDoubleVar(VRPI_ILSS, GetNthItem(n, IT_PLYINTERFACE)), 40.0);
}

TEST_F(BatchCommandTest, ALineLongerThanTheLimitInterruptsTheBatchFileWithItsPlace)
{
    folder_.Write("long.kba", "# first\nset " + std::string(BATCH_MAX_LINE, 'x') + "\n");

    EXPECT_EQ(RunOwnBatchFile("long.kba", 0), 0);
    CloseBatchLog();

    const std::string log = ReadWholeFile(folder_ / "batch_log.txt");
    EXPECT_NE(log.find("Error: " + folder_.path() + "/long.kba:2: line longer than"), std::string::npos)
        << log.substr(0, 400);
    EXPECT_LT(log.size(), 4096u);
}

TEST_F(BatchCommandTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    const std::string texts[] = {std::string(100000, 'a'), std::string(100000, 'b'), std::string(100000, 'c')};
    RunQuietly({"read ply ply.txt", "save Wing", "set VRC_Comment " + texts[0], "save"});
    folder_.Write("edit.kba", "open Wing.kdf\nset VRC_Comment " + texts[1] + "\nsave\n"
                              "open Wing.kdf\nset VRC_Comment " + texts[2] + "\nsave\n");
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delay(0, 30000);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        CloseBatchLog();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                RunOwnBatchFile("edit.kba", 0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const Outcome opened = Run("open Wing.kdf");
        ASSERT_EQ(opened.result, 1) << opened.messages;
        const char* comment = GetStringVar(VRC_Comment);
        ASSERT_TRUE(comment != nullptr && comment != NullText);
        EXPECT_TRUE(comment == texts[0] || comment == texts[1] || comment == texts[2]);
        ASSERT_EQ(Run("save").result, 1);
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            EXPECT_EQ(entry.path().filename().string().rfind("Wing.kdf.", 0), std::string::npos) << entry.path();
    }
}

} // namespace
