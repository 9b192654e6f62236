// The ABAQUS results file import through the new FE import dialog: the
// element sets offered, the data points written with the FE unit system and
// the reference distance, and bad files refused with the item unchanged.
#include "feexchange_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace fe_test;

// These ids have to match the controls of the dialogs the drivers open. The first four belong to
// FEIMPORTNEWDLG, while SetCombo belongs to FEIMPORTELSETDLG, so a lookup in the wrong dialog
// would not find the control.
constexpr int AbaqusRadio = 920;
constexpr int AnsysRadio = 921;
constexpr int FileEdit = 620;
constexpr int DistanceEdit = 926;
constexpr int SetCombo = 627;

// The full path is returned, and the refusal tests reuse the same string as the expected start of
// a message.
std::string Fixture(const std::string& name)
{
    return std::string(KORVAN_TEST_DATA_DIR) + "/feimport/abaqus/" + name;
}

// Import drives the dialogs and leaves its findings in `sets`, `stayedOpen` and
// `pointsWhenRefused`; Points reads the stored tables back through `item`. A test normally calls
// Import first and then compares these members with Points.
class AbaqusImportTest : public FeExchangeTest {
protected:
    void SetUp() override
    {
        FeExchangeTest::SetUp();
        NewItem();
    }

    // Runs the new-import dialog: ABAQUS, the file, the reference distance
    // (metres), OK; the element set dialog picks row `setRow` (-1: Cancel).
    // Returns the dialog's end code; `sets` gets the offered set names.
    int Import(const std::string& path, double dz, int setRow = 0, std::function<int()> run = {})
    {
        // Drivers are keyed by dialog name. They capture the parameters of Import by reference, so
        // they must not be kept beyond this call.
        Drivers drivers = {
            {"FEIMPORTNEWDLG",
             [&](kvDialog* dialog) {
                 Click(dialog, AbaqusRadio);
                 Type(dialog, FileEdit, path.c_str());
                 DlgSetEditDouble(dialog, DistanceEdit, QC_THICKNESS, dz);
                 Click(dialog, DLG_OK);
                 // The OK click runs the whole import, including the nested element set dialog, so
                 // the outcome is settled here. An end code of 0 means that the dialog is still
                 // open because the import was refused or the set choice was cancelled.
                 if (AppGetEndCode(dialog) == 0) {
                     // What the item holds while the dialog stays open; its
                     // Cancel then deletes the new item.
                     stayedOpen = true;
                     pointsWhenRefused = Points();
                     AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
                 }
             }},
            {"FEIMPORTELSETDLG",
             [&](kvDialog* dialog) {
                 // The list is cleared only when this dialog opens. After an import refused
                 // earlier than that, `sets` still holds the names of the previous call.
                 sets.clear();
                 for (int i = 0; i < AppCombo_Count(AppGetControl(dialog, SetCombo)); ++i) {
                     // The text is read from the selected row, so each row is selected in turn.
                     // This leaves the last row selected, which is why the wanted row is set again
                     // before OK.
                     AppCombo_SetIndex(AppGetControl(dialog, SetCombo), i);
                     sets.push_back(*AppCombo_GetText(AppGetControl(dialog, SetCombo)));
                 }
                 // The return keeps a negative row from reaching the selection and the OK click
                 // below.
                 if (setRow < 0) {
                     Click(dialog, DLG_CANCEL);
                     return;
                 }
                 AppCombo_SetIndex(AppGetControl(dialog, SetCombo), setRow);
                 Click(dialog, DLG_OK);
             }},
        };
        // Without this reset a refusal in an earlier call would show up in this one.
        // `pointsWhenRefused` is not reset, so it is meaningful only while `stayedOpen` is true.
        stayedOpen = false;
        // By default the dialog is opened directly. A caller that passes its own `run` gets the
        // result of that function instead of the dialog's end code.
        if (!run)
            run = [] { return AppRunDialog(nullptr, "FEIMPORTNEWDLG", FeImportNewDlgProc, IT_FEIMPORT); };
        return RunDriven(drivers, run);
    }

    // The data point tables of the item: E, I, N and the eight section forces.
    struct DataPoint {
        int E, I, N;
        double f[3], q[2], m[3];
    };
    // Reads rows 0 to count - 1 of each table, so an item without data points gives an empty
    // vector. The values are the stored ones, after any unit conversion by the import.
    std::vector<DataPoint> Points() const
    {
        std::vector<DataPoint> points;
        const int count = GetItemIntVar(item, VRIM_no_data_pts);
        for (int k = 0; k < count; ++k) {
            DataPoint p{GetItemIntTblVar(VRIM_E, item, k), GetItemIntTblVar(VRIM_I, item, k),
                        GetItemIntTblVar(VRIM_N, item, k), {}, {}, {}};
            // The table ids are put in arrays so that one index serves both the id and the
            // component. There are only two q tables, hence their separate loop.
            const int f[] = {VRIM_f1, VRIM_f2, VRIM_f3}, q[] = {VRIM_q1, VRIM_q2}, m[] = {VRIM_m1, VRIM_m2, VRIM_m3};
            for (int i = 0; i < 3; ++i) {
                p.f[i] = GetItemDoubleTblVar(f[i], item, k);
                p.m[i] = GetItemDoubleTblVar(m[i], item, k);
            }
            for (int i = 0; i < 2; ++i)
                p.q[i] = GetItemDoubleTblVar(q[i], item, k);
            points.push_back(p);
        }
        return points;
    }

    // Only the handle is replaced; an earlier item is not deleted here and still counts in
    // GetItemCount if nothing else removed it.
    void NewItem()
    {
        item = CreateStoreItem(IT_FEIMPORT);
        SetItemStringVar(VRIM_Name, item, "import");
    }

    // Once a refused import has been closed, the dialog's Cancel has deleted this item, so NewItem
    // must run before the handle is used again.
    Handle item = nullptr;
    bool stayedOpen = false;
    std::vector<DataPoint> pointsWhenRefused;
    std::vector<std::string> sets;
};

TEST_F(AbaqusImportTest, AFileInMillimetresAndInMetresGiveTheSameStoredValues)
{
    // For the first data point 1e5 N/m times 0.002 m is 200 N, so the moment 6 N becomes 206 N.
    // For the second, -1e4 times 0.002 plus 0.5 gives -19.5 N, which also pins the sign of the
    // shift.
    constexpr double dz = 0.002; // m
    // Stored forces per length in N/m, moments per length in N: the first
    // data point has 100 N/mm, 20 N/mm, 3 N/mm, shear 0.4 and 0.05 N/mm and
    // moments 6, 0.7 and 0.08 N; the moments move by N dz to the reference.
    const DataPoint expected[] = {
        {101, 1, 0, {1e5, 2e4, 3e3}, {400, 50}, {1e5 * dz + 6, 2e4 * dz + 0.7, 3e3 * dz + 0.08}},
        {101, 2, 0, {5e4, -1e4, 2e3}, {200, 10}, {5e4 * dz - 3, -1e4 * dz + 0.5, 2e3 * dz + 0.04}},
    };
    // L is the number of file length units in a metre: 1000 for millimetres, 1 for metres. A force
    // of 100 N/mm times 1000 gives the stored 1e5 N/m, while a moment per length in N is the same
    // in both systems.
    struct System {
        const char* file;
        double L;
    };
    // Both files are imported into the same item, so the size check of 2 also shows that the
    // second import replaces the data points instead of appending to them.
    for (const System& system : {System{"two_sets_mm.fil", 1000.0}, System{"two_sets_m.fil", 1.0}}) {
        SCOPED_TRACE(system.file);
        // The scales have to be set before the import, because the conversion is already contained
        // in the stored values.
        SetFeUnitScales(system.L, 1.0, 1.0, 0.0, 1.0 / system.L);
        ASSERT_EQ(Import(Fixture(system.file), dz), DLG_OK);
        // Set names are eight characters wide in the file and keep their trailing blanks when
        // offered.
        EXPECT_EQ(sets, (std::vector<std::string>{"PANEL   ", "SKIN    "}));
        const std::vector<DataPoint> points = Points();
        ASSERT_EQ(points.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(points[k].E, expected[k].E);
            EXPECT_EQ(points[k].I, expected[k].I);
            EXPECT_EQ(points[k].N, 0);
            for (int i = 0; i < 3; ++i) {
                // The tolerance is relative. Without fabs a negative expected value such as -1e4
                // would give a negative tolerance that no result can meet.
                EXPECT_NEAR(points[k].f[i], expected[k].f[i], 1e-9 * std::fabs(expected[k].f[i])) << k << i;
                EXPECT_NEAR(points[k].m[i], expected[k].m[i], 1e-9 * std::fabs(expected[k].m[i])) << k << i;
            }
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR(points[k].q[i], expected[k].q[i], 1e-9 * expected[k].q[i]) << k << i;
        }
        EXPECT_EQ(GetItemIntVar(item, VRIM_Type), 0);
        EXPECT_EQ(GetItemIntVar(item, VRIM_LoadType), 2);
        EXPECT_EQ(GetItemIntVar(item, VRIM_dp_idType), 6);
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRIM_RefDist, item), dz);
        // Row 1 is the last data point, so this shows that these tables are filled beyond the
        // first row.
        EXPECT_EQ(GetItemDoubleTblVar(VRIM_RF, item, 1), DBL_MAX);
        EXPECT_STREQ(GetItemStrTblVar(VRIM_FailureMode, item, 1), "null");
    }
}

TEST_F(AbaqusImportTest, NewFeImportFromTheMenuKeepsTheReadImport)
{
    // The count already includes the item made in SetUp, so the menu command must add exactly one
    // more.
    const int before = GetItemCount(IT_FEIMPORT);
    ASSERT_EQ(Import(Fixture("two_sets_m.fil"), 0.0, 0, [] { return NewObject(nullptr, IT_FEIMPORT); }), 1);
    ASSERT_EQ(GetItemCount(IT_FEIMPORT), before + 1);
    // Points would read the SetUp item, so the new one is fetched as the current item and checked
    // directly.
    Handle made = GetCurrentItem(IT_FEIMPORT);
    ASSERT_NE(made, item);
    EXPECT_GT(GetItemIntVar(made, VRIM_no_data_pts), 0);
}

TEST_F(AbaqusImportTest, EdgeCasesOfTheRecordStream)
{
    struct Case {
        const char* file;
        double dz;
        int setRow;
        std::vector<std::string> sets; // offered
        std::vector<int> elements;     // of the data points made
        double m1;                     // of the first data point
    };
    const Case cases[] = {
        // Records over several lines; the S3R set chosen; dz = 0 leaves the
        // file's moments (divided by F = 1).
        {"two_sets_mm.fil", 0.0, 1, {"PANEL   ", "SKIN    "}, {7}, 7.0},
        // One set defined twice collects the records of both definitions.
        {"same_set_twice.fil", 0.0, 0, {"PANEL   ", "OTHER   "}, {1, 3}, 1.0},
        // The record that runs to the end of the file is not read.
        {"last_record_open.fil", 0.0, 0, {"PANEL   "}, {1}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The item is reused for all cases, so each element list must come from the latest file
        // alone.
        ASSERT_EQ(Import(Fixture(c.file), c.dz, c.setRow), DLG_OK);
        EXPECT_EQ(sets, c.sets);
        std::vector<int> elements;
        for (const DataPoint& p : Points())
            elements.push_back(p.E);
        EXPECT_EQ(elements, c.elements);
        EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRIM_m1, item, 0), c.m1);
    }
}

TEST_F(AbaqusImportTest, BadFilesAreRefusedNamingFileAndLineAndTheItemStaysAsItWas)
{
    SetFeUnitScales(1.0, 1.0, 1.0, 0.0, 1.0);

    // The explicit length of 15 keeps the zero byte and the two bytes after it; building the
    // string from the literal alone would stop at the zero.
    const std::string binary = scratch.Write("binary.fil", std::string("*I 15I 41911\0\x01\x02", 15));
    // This is 2,097,152 characters without a line break, so the reader meets them as a single
    // line.
    const std::string longLine = scratch.Write("long.fil", std::string(2 << 20, 'D'));
    const std::string empty = scratch.Write("empty.fil", "");
    struct Case {
        std::string path;
        std::string message; // its start
    };
    const Case cases[] = {
        {scratch / "missing.fil", "File: " + scratch / "missing.fil" + " not found."},
        {empty, "No data points found. The file format may be incorrect.\nFile: " + empty},
        {Fixture("s4_only.fil"), "No data points found. The file format may be incorrect."},
        {binary, binary + ":1: binary data"},
        {longLine, longLine + ":1: line longer than"},
        {Fixture("header_without_point.fil"), Fixture("header_without_point.fil") + ":1: element header without"},
        {Fixture("too_few_numbers.fil"), Fixture("too_few_numbers.fil") + ":2: section force record with 5"},
        {Fixture("bad_number.fil"), Fixture("bad_number.fil") + ":1: bad number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The refused import of the previous round ended with its item deleted, so every round
        // needs a fresh one.
        NewItem();
        // A good import comes first so that the item holds data which a refused import could
        // damage.
        ASSERT_EQ(Import(Fixture("two_sets_m.fil"), 0.0), DLG_OK);
        const std::vector<DataPoint> before = Points();
        ASSERT_EQ(before.size(), 2u);
        // Drops whatever the good import reported, so that the single message expected below
        // belongs to the refusal.
        RecordedMessages().clear();
        EXPECT_NE(Import(c.path, 0.0), DLG_OK);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages.Lines().size(), 1u);
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test; a mismatch gives npos.
        EXPECT_EQ(messages.Lines()[0].rfind(c.message, 0), 0u) << messages.Lines()[0];
        ASSERT_EQ(pointsWhenRefused.size(), before.size());
        EXPECT_EQ(pointsWhenRefused[1].f[0], before[1].f[0]);
        EXPECT_EQ(pointsWhenRefused[1].m[2], before[1].m[2]);
    }
}

TEST_F(AbaqusImportTest, AFileNameWithoutFolderIsLookedForInTheWorkingFolder)
{
    // The setting is global and is restored below. The check in between is an EXPECT, because a
    // failing ASSERT would leave the test before the restore.
    const std::string saved = AppSettings.UserCaseDir;
    AppSettings.UserCaseDir = scratch.path();
    // Binary mode copies the fixture byte for byte, line ends included.
    std::ifstream fixture(Fixture("same_set_twice.fil"), std::ios::binary);
    scratch.Write("here.fil", std::string(std::istreambuf_iterator<char>(fixture), {}));
    EXPECT_EQ(Import("here.fil", 0.0), DLG_OK);
    AppSettings.UserCaseDir = saved;
    EXPECT_EQ(Points().size(), 2u);
}

TEST_F(AbaqusImportTest, TensOfThousandsOfSetsAreAllOffered)
{
    std::string text;
    for (int i = 0; i < 30000; ++i) {
        // "S", seven digits and the terminating zero fill the nine characters exactly, giving the
        // eight-character name word: i = 29999 becomes "S0029999".
        char name[9];
        std::snprintf(name, sizeof name, "S%07d", i);
        // An integer word is I, a two-character digit count and the digits, so "I 210" is 10 and
        // "I 213" is 13. The section force record thus has ten words: its length, its key and
        // eight D numbers.
        text += std::string("*I 15I 41911I 10A") + name + "AS4R     " + "*I 211I 11I 11I 11I 11*I 210I 213" +
                "D 1.0D+00D 2.0D+00D 3.0D+00D 4.0D+00D 5.0D+00D 6.0D+00D 7.0D+00D 8.0D+00\n";
    }
    // A record that runs to the end of the file is not read, so this closing record is needed for
    // the last set's section forces to count.
    text += "*I 15I 42001\n";
    const std::string path = scratch.Write("many.fil", text);
    ASSERT_EQ(Import(path, 0.0, 29999), DLG_OK);
    ASSERT_EQ(sets.size(), 30000u);
    EXPECT_EQ(sets.back(), "S0029999");
    ASSERT_EQ(Points().size(), 1u);
    // The third moment is the eighth number of the record, and a distance of 0 adds nothing to it.
    EXPECT_DOUBLE_EQ(Points()[0].m[2], 8.0);
}

TEST_F(AbaqusImportTest, CancelOfTheSetChoiceKeepsTheDialogAndCancelThereDeletesTheItem)
{
    EXPECT_NE(Import(Fixture("two_sets_m.fil"), 0.0, -1), DLG_OK);
    EXPECT_TRUE(stayedOpen);
    // The item from SetUp was the only one, so a count of 0 shows that it was deleted.
    EXPECT_EQ(GetItemCount(IT_FEIMPORT), 0);
}

TEST_F(AbaqusImportTest, AnEmptiedDistanceBlocksTheImportAndFileNamesAreKeptPerKind)
{
    // No driver is given for the element set dialog, since the import must stop before offering
    // any sets.
    int end = RunDriven({{"FEIMPORTNEWDLG",
                          [&](kvDialog* dialog) {
                              Click(dialog, AbaqusRadio);
                              Type(dialog, FileEdit, Fixture("two_sets_m.fil").c_str());
                              Type(dialog, DistanceEdit, "");
                              Click(dialog, DLG_OK);
                              // Checked before the Cancel click below, which sets an end code of
                              // its own.
                              EXPECT_EQ(AppGetEndCode(dialog), 0);
                              // ANSYS has no name yet: the ABAQUS one is shown.
                              Click(dialog, AnsysRadio);
                              EXPECT_EQ(Text(dialog, FileEdit), Fixture("two_sets_m.fil"));
                              EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, DistanceEdit)));
                              Click(dialog, DLG_CANCEL);
                          }}},
                        [] { return AppRunDialog(nullptr, "FEIMPORTNEWDLG", FeImportNewDlgProc, IT_FEIMPORT); });
    EXPECT_EQ(end, DLG_CANCEL);
    ASSERT_FALSE(messages.Lines().empty());
    EXPECT_EQ(messages.Lines()[0], "Value must be defined.");
    // ANSYS was the last kind clicked, and the choice outlives the Cancel.
    EXPECT_EQ(FeImportDialogState.kind, 1);
}

// The laminate choice of the FE import dialogs offers the plain and the metal
// sandwich laminates in case order, entry i standing for combo row i.
TEST_F(AbaqusImportTest, TheLaminateChoiceOffersPlainAndSandwichLaminates)
{
    // Both arrays are static, so they outlive this test body, and both end in a terminator entry
    // because they are passed without a count.
    static const ControlTemplate controls[] = {
        {CT_COMBOBOX, 900, "DLG_LAM", 6, 6, 100, 60, 0, nullptr},
        {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
    };
    static const DialogTemplate templates[] = {{"TESTLAMCHOICE", "t", controls, 0}, {nullptr, nullptr, nullptr, 0}};
    AppRegisterDialogTemplates(templates);
    Handle theta = MakeLaminate("theta");
    // The theta laminate is the one that must be left out: it is created between the fixture's
    // laminate and the sandwich, yet has no row in the expected list.
    SetItemIntVar(VRL_Type, LAM_TYPE_THETA, theta);
    Handle sandwich = MakeLaminate("sandwich");
    SetItemIntVar(VRL_Type, LAM_TYPE_MS, sandwich);
    std::vector<std::string> rows;
    RunDriven({{"TESTLAMCHOICE",
                [&](kvDialog* dialog) {
                    // The combo must exist to be filled, so this runs from the driver while the
                    // dialog is open.
                    FillImportLaminateChoice(dialog);
                    kvWidget* combo = AppGetControl(dialog, 900);
                    for (int i = 0; i < AppCombo_Count(combo); ++i) {
                        AppCombo_SetIndex(combo, i);
                        rows.push_back(*AppCombo_GetText(combo));
                    }
                    AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
                }}},
              [] {
                  return AppRunDialog(nullptr, "TESTLAMCHOICE",
                                      [](kvDialog* dialog, int code, intptr_t) {
                                          // Only MSG_CLOSE ends this dialog, so the driver has to
                                          // send it or the run would not finish.
                                          if (code == MSG_CLOSE)
                                              AppSetEndCode(dialog, code);
                                          return 0;
                                      },
                                      0);
              });
    EXPECT_EQ(rows, (std::vector<std::string>{"L", "sandwich"}));
    // The handles are compared in the same order as the rows, which pins entry i to row i.
    EXPECT_EQ(ImportLaminateChoice, (std::vector<Handle>{laminate, sandwich}));
}

// Counting starts at 1, and a word at the very start of the line has no blank before it. So word 1
// of "first second third" is "second", but with leading blanks it is "first". Too few words give
// nullopt.
TEST(BlankPrecededWordTest, CountsOnlyWordsAfterABlank)
{
    const std::tuple<std::string, int, std::optional<std::string>> cases[] = {
        {"first second third", 1, "second"},
        {"  first second", 1, "first"},
        {"*I 211I 11I 3101I 12", 3, "3101I"},
        {"one two", 2, std::nullopt},
        {"", 1, std::nullopt},
    };
    for (const auto& [line, n, word] : cases)
        EXPECT_EQ(GetBlankPrecededWord(line, n), word) << line << " " << n;
}

} // namespace
