// Tests of whole report macros over a small case: loops over the selected
// laminates, loads and layers printing attributes in the user's units in
// aligned tables, and the words of layout, selection and page data.
#include "macro/words_fixture.h"
#include "macro_support.h"

#include "fes/fes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <functional>

namespace {

using Rows = std::vector<std::string>;

// Runs whole macros over the laminates and loads of the words fixture and compares the page with
// rows computed straight from the store. The macro and the expected rows thus share the data but
// not the path to the page.
class MacroReportTest : public MacroWordsTest {
protected:
    // A value as the report shows it: in the user's unit, in its quantity's
    // format or in the given one.
    static std::string Shown(int var, const char* format = nullptr)
    {
        // The value is evaluated for the objects that are current now, so callers must select the
        // laminate, load and layer first.
        EvaluateVar(var);
        double value = ConvertToUnit(GetVarQuantity(var), GetDoubleVar(var));
        char text[64];
        std::snprintf(text, sizeof text, format != nullptr ? format : GetUnitFormat(GetVarQuantity(var)), value);
        return text;
    }

    // The rows the layer table of the report should hold, read from the
    // store layer by layer.
    Rows ExpectedReport(const char* numberFormat)
    {
        // Two laminates with two loads each give four groups of a heading and three layer rows, 16
        // rows in all, in the order of the macro's nested loops.
        Rows rows;
        for (Handle laminate : {first, second}) {
            SetCurrentItem(laminate);
            for (Handle load : {loadA, loadB}) {
                SetCurrentItem(load);
                rows.push_back(std::string(GetStringVar(VRL_Name)) + "|" + GetStringVar(VRD_Name));
                for (int n = 0; n < 3; ++n) {
                    // Results held for the previous layer or load are dropped before the next
                    // layer becomes current, so that the stress is computed for this one.
                    ClearLoadResultItems();
                    SetCurrentItem(GetNthItem(n, IT_LAYER));
                    // Layers are counted from 1 on the page but from 0 in GetNthItem. The unit
                    // follows the stress without a "|" because the macro joins the two into one
                    // text.
                    rows.push_back(std::to_string(n + 1) + "|" + Shown(VRY_Ltheta, numberFormat) + "|" +
                                   Shown(VRY_Lt, numberFormat) + "|" + Shown(VRY_sig_1m, numberFormat) + " MPa");
                }
            }
        }
        return rows;
    }

    // As a member it redirects HOME before SetUp runs and puts it back after TearDown, and each
    // test gets a folder of its own.
    MacroFolder macros;
};

// The ";" keeps the row open, so the laminate's and the load's names share one row. In the layer
// line "+" ties the stress, a blank and the unit into a single cell, which makes four columns, of
// which the second and fourth are right-aligned.
constexpr const char* LayerReport = "for.laminate\n"
                                    "for.load\n"
                                    "laminate.Name ;\n"
                                    "load.Name\n"
                                    "block\n"
                                    "align.right 2\n"
                                    "align.right 4\n"
                                    "for.layer\n"
                                    "index.layer layer.Ltheta layer.Lt layer.sig_1m + \" \" + unit.stress\n"
                                    "forend.layer\n"
                                    "blockend\n"
                                    "forend.load\n"
                                    "forend.laminate\n";

TEST_F(MacroReportTest, LayerTablesPerLaminateAndLoadShowTheStoresValuesInUserUnits)
{
    Rows report = macros.Run(LayerReport);
    EXPECT_EQ(report, ExpectedReport(nullptr));
    // The first nine characters are "1|0|0.12|", and the rest of the row is compared with itself.
    // This pins the units of angle and thickness with literal text, which the check above cannot
    // do because it uses the same conversions as the report.
    EXPECT_EQ(report[1], "1|0|0.12|" + report[1].substr(9)); // angles in degrees, thicknesses in mm
}

// The layer index stays a plain whole number under "%.4e"; only the attribute values take the
// format. After "format auto" the same 2.5 changes from "2.50" to "2.500000".
TEST_F(MacroReportTest, FormatAppliesToEveryPrintedNumberUntilAuto)
{
    Rows report = macros.Run(std::string("format %.4e\n") + LayerReport);
    EXPECT_EQ(report, ExpectedReport("%.4e"));
    EXPECT_EQ(macros.Run("format %.2f\n2.5\nformat auto\n2.5\n"), (Rows{"2.50", "2.500000"}));
}

TEST_F(MacroReportTest, BlocksRightAlignTheirColumns)
{
    // The comma operator writes the macro file first and then runs it, within one initializer.
    ResultPage* page = (macros.Put("t.kmf", "block\nalign.right 2\n\"a\" \"b\"\nblockend\n\"c\" \"d\"\n"),
                        ExecuteMacro(0, nullptr));
    ASSERT_NE(page, nullptr);
    std::vector<int> flags;
    for (int n = 0; n < page->count; ++n)
        if (page->Element(n).kind == RE_TEXT)
            flags.push_back(page->Element(n).textFlags);
    FreeResultPage(page);
    // Both texts inside the block carry 0x100, and the one in column 2 has 2 added for its right
    // alignment. After blockend the flags are 0 again, so the alignment does not leak into later
    // rows.
    EXPECT_EQ(flags, (std::vector<int>{0x100, 0x102, 0, 0}));
}

// A macro that does not compile still yields a page, whose first row is the error message.
TEST_F(MacroReportTest, LayoutWordsThatFailTheCompile)
{
    // Besides column numbers outside 1 to 100, the list holds blocks that are nested or closed
    // without being opened, words with an unknown ending and a negative cut length.
    const char* bodies[] = {
        "align.right 3\n",                 // outside a block
        "block\nalign.right 101\nblockend\n", // only 100 columns
        "block\nalign.right 0\nblockend\n",
        "block\nblock\nblockend\n",
        "blockend\n",
        "font.bold\n",
        "conversion.m\n",
        "color.pink\n",
        "stringcut gen.FailureFunc -1\n",
        "index.nothing\n",
        "laminate.nothing\n",
        "adhesive.Layer1\n",
    };
    for (const char* body : bodies) {
        Rows rows = macros.Run(body);
        ASSERT_FALSE(rows.empty()) << body;
        // rfind with position 0 tests only the start of the row, since the line number that
        // follows differs between the bodies.
        EXPECT_EQ(rows[0].rfind("Error in file $F on line ", 0), 0u) << body;
    }
}

// The format statement knows its text at compile time and fails there. sprintf takes its format
// from the stack, so the same rule is applied when the macro runs.
TEST_F(MacroReportTest, FormatsThatAreNotOneDoubleConversionFailTheCompile)
{
    // The last format has one good conversion and a literal percent sign, but the "%s" after them
    // makes a second conversion.
    for (const char* format : {"%s", "%n", "%f%f", "%d", "%.2f%%%s"}) {
        Rows rows = macros.Run(std::string("format ") + format + "\n");
        ASSERT_GE(rows.size(), 2u) << format;
        EXPECT_EQ(rows[0], "Bad format type.") << format;
        EXPECT_EQ(rows[1], "Error in file $F on line 1:") << format;
    }
    // The failed run dumps the stack from the top down, with the string at 1 before the number at
    // 0, followed by the reason and the closing error row.
    EXPECT_EQ(macros.Run("( 2.5 \"%s\" sprintf )\n"),
              (Rows{"Stack dumped.", " string stack[1] = %s", " double stack[0] = 2.5", "Bad format type.", "RUNTIME ERROR"}));
    EXPECT_EQ(macros.Run("( 2.5 \"%.2f\" sprintf )\n"), (Rows{"2.50"}));
}

TEST_F(MacroReportTest, LoopCountersInStatementsAndExpressions)
{
    // As a statement the counter starts at 1, inside parentheses at 0, hence "1|0" and "2|1". The
    // statement after the loop prints nothing, so there is no third row.
    EXPECT_EQ(macros.Run("for.laminate\nindex.laminate ( index.laminate )\nforend.laminate\nindex.laminate\n"),
              (Rows{"1|0", "2|1"}));
    EXPECT_EQ(macros.Run("( index.ply )\n"), (Rows{"Stack dumped.", "Empty stack.", "Unknown index.", "RUNTIME ERROR"}));
    // Once the loop has ended there is no current angle, and reading it in an expression stops the
    // run.
    EXPECT_EQ(macros.Run("for.angle\nvalue.angle\nforend.angle\n( value.angle )\n"),
              (Rows{"0", "45", "RUNTIME ERROR"}));
}

// An entry is a list of attributes followed by its text, and for.select makes one pass per
// attribute of each chosen entry.
TEST_F(MacroReportTest, SelectBlocksChooseEntries)
{
    const std::string entries = "select \"Values\"\nlaminate.h laminate.Name \"first\"\nlaminate.Name laminate.h \"second\"\n";
    // The select block is met once for each of the two laminates, yet the result has four rows and
    // not eight: two entries with two attributes each.
    EXPECT_EQ(macros.Run("for.laminate\n" + entries +
                         "selectend.all\nforend.laminate\nfor.select\n( select.text ) ( select.id )\nforend.select\n"),
              (Rows{"first|" + std::to_string(VRL_h), "first|" + std::to_string(VRL_Name),
                    "second|" + std::to_string(VRL_Name), "second|" + std::to_string(VRL_h)}));
    // Without a person the preselected entry is taken; without one the run
    // ends with no page.
    EXPECT_EQ(macros.Run(entries + "def\nselectend\nfor.select\nselect.text\nforend.select\n"),
              (Rows{"second", "second"}));
    // Starts as true, so the false below must have been written by Run.
    bool made = true;
    macros.Run(entries + "selectend\n\"after\"\n", &made);
    EXPECT_FALSE(made);
    // The first entry has two attributes and the second only one. Entries of one block must have
    // the same number.
    EXPECT_EQ(macros.Run("select \"x\"\nlaminate.h laminate.Name \"a\"\nlaminate.h \"b\"\nselectend.all\n"),
              (Rows{"RUNTIME ERROR"}));
}

// A person at the window chooses in SELECTDLG or SELECT1DLG; the test's hook
// stands in for the person, one step per opening of the dialog.
class MacroSelectDialogTest : public MacroReportTest {
protected:
    // The old mode is saved in the initializer list, before the body switches to windowed mode. In
    // that mode the select words open their dialog and do not settle for the preselected entry.
    MacroSelectDialogTest() : savedMode_(RunMode) { RunMode = RUN_WINDOWED; }
    ~MacroSelectDialogTest() override
    {
        // The hook captures this fixture, so it must be gone before the object is.
        AppHooks.dialogShown = nullptr;
        RunMode = savedMode_;
    }

    // Each opening runs the next step; what the chosen list showed at each
    // opening is kept.
    void Drive(std::vector<std::function<void(kvDialog*)>> steps)
    {
        steps_ = std::move(steps);
        openings_.clear();
        // The title and both lists are recorded before the step acts, so they show what the person
        // sees on opening. An opening beyond the last step is still counted but gets no answer.
        AppHooks.dialogShown = [this](kvDialog* dialog) {
            openings_.push_back({AppGetWindowTitle(AnyWidget(dialog)), DlgGetListStrings(AppGetControl(dialog, 106)),
                                 DlgGetListStrings(AppGetControl(dialog, 224))});
            size_t step = openings_.size() - 1;
            if (step < steps_.size())
                steps_[step](dialog);
        };
    }

    struct Opening {
        std::string title;
        Rows candidates;
        Rows chosen;
    };
    // Its size tells how often the dialog was opened, which is how a repeated question is noticed.
    std::vector<Opening> openings_;

private:
    int savedMode_;
    std::vector<std::function<void(kvDialog*)>> steps_;
};

void ClickOk(kvDialog* dialog)
{
    AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
}

// No entry is marked with "def" here; each test adds it after the second entry when it wants that
// one preselected.
const std::string SelectEntries =
    "select \"Values\"\nlaminate.h laminate.Name \"first\"\nlaminate.Name laminate.h \"second\"\n";

// The two ids come in the order the entry lists its attributes, Name before h for "second".
TEST_F(MacroSelectDialogTest, OkWithoutChangesChoosesThePreselectedEntry)
{
    Drive({ClickOk});
    EXPECT_EQ(macros.Run(SelectEntries + "def\nselectend\nfor.select\n( select.text ) ( select.id )\nforend.select\n"),
              (Rows{"second|" + std::to_string(VRL_Name), "second|" + std::to_string(VRL_h)}));
    ASSERT_EQ(openings_.size(), 1u);
    EXPECT_EQ(openings_[0].title, GetTxiText(TXI_TITLE_SELECTDATA));
    EXPECT_EQ(openings_[0].candidates, (Rows{"first", "second"}));
    // The chosen list ends in a blank row after the one preselected entry.
    EXPECT_EQ(openings_[0].chosen, (Rows{"second", " "}));
}

TEST_F(MacroSelectDialogTest, NothingChosenAsksAgainAndCancelMakesNoPage)
{
    // Takes the single preselected entry out of the chosen list and presses OK with nothing left
    // in it.
    auto removeAll = [](kvDialog* dialog) {
        AppListBox_Select(0, AppGetControl(dialog, 224));
        AppDispatchMessage(AnyWidget(dialog), 221, EV_CLICKED);
        ClickOk(dialog);
    };
    auto addFirst = [](kvDialog* dialog) {
        AppListBox_Select(0, AppGetControl(dialog, 106));
        AppDispatchMessage(AnyWidget(dialog), 220, EV_CLICKED);
        ClickOk(dialog);
    };
    // The empty choice is not accepted: the dialog opens a second time, and the second step adds
    // "first" and confirms it. Two openings are therefore expected for one run.
    Drive({removeAll, addFirst});
    EXPECT_EQ(macros.Run(SelectEntries + "def\nselectend\nfor.select\nselect.text\nforend.select\n"),
              (Rows{"first", "first"}));
    EXPECT_EQ(openings_.size(), 2u);

    // Cancel ends the whole run without a page, so the text after the select block is never shown.
    Drive({[](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED); }});
    bool made = true;
    macros.Run(SelectEntries + "def\nselectend\n\"after\"\n", &made);
    EXPECT_FALSE(made);
}

// The person's pick, row 0, wins over the entry marked with "def".
TEST_F(MacroSelectDialogTest, SelectOneTakesTheRowThePersonPicks)
{
    Drive({[](kvDialog* dialog) {
        AppListBox_Select(0, AppGetControl(dialog, 106));
        ClickOk(dialog);
    }});
    EXPECT_EQ(macros.Run(SelectEntries + "def\nselectend.one\nfor.select\n( select.id )\nforend.select\n"),
              (Rows{std::to_string(VRL_h), std::to_string(VRL_Name)}));
    ASSERT_EQ(openings_.size(), 1u);
    EXPECT_EQ(openings_[0].chosen, Rows{}) << "SELECT1DLG has no chosen list";
}

// The name is longer than every cut tried here, so the length of the result is set by the cut
// alone. A length of 0 does not give an empty text but one of eight characters.
TEST_F(MacroReportTest, TextWordsCutAndNumberTheirOutput)
{
    const std::string longName(300, 'x');
    SetItemStringVar(VRL_Name, first, longName.c_str());
    SetCurrentItem(first);
    const struct {
        const char* body;
        Rows rows;
    } cases[] = {
        {"stringcut VRL_Name 3\n", {"xxx"}},
        {"stringcut VRL_Name 0\n", {"xxxxxxxx"}},
        {"stringcut VRL_Name 280\n", {std::string(280, 'x')}}, // longer texts are not cut at 255
        {"stringcut VRL_E_x 2\n", {"RUNTIME ERROR"}},          // not a text variable
        {"stringcut nothing 2\n", {"RUNTIME ERROR"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(macros.Run(c.body), c.rows) << c.body;

    // The section counter goes on from run to run.
    SetCurrentItem(second);
    Rows rows = macros.Run("section\nsection\n");
    // The third number comes from a separate run, which shows that the counter is not reset when a
    // macro starts.
    rows.push_back(macros.Run("section\n").at(0));
    ASSERT_EQ(rows.size(), 3u);
    // Earlier tests may have moved the counter, so its start is read from the first row, after the
    // two characters of "L2". With a start of 1 the rows are "L2 1", "L2 2" and "L2 3", as "%2d"
    // pads to two places.
    const int start = std::stoi(rows[0].substr(2));
    for (int n = 0; n < 3; ++n) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "L2%2d", start + n);
        EXPECT_EQ(rows[static_cast<size_t>(n)], expected);
    }
}

// A choice word makes its object current, and the following line reads from it. If the object does
// not exist, the word stops the run as a statement but counts as false in an if condition.
TEST_F(MacroReportTest, ObjectChoiceWordsMakeTheirObjectCurrent)
{
    BuildLaminate("L3", {{"CE", 0.0}});
    // The section refers to its laminates by name. The fixture already holds L1 and L2, so only L3
    // has to be built for it.
    Handle section = CreateStoreItem(IT_CROSSEC);
    SetItemStringVar(VRCS_lm1, section, "L1");
    SetItemStringVar(VRCS_lm2, section, "L2");
    SetItemStringVar(VRCS_lm3, section, "L3");
    SetCurrentItem(loadA);
    const struct {
        const char* body;
        Rows rows;
    } cases[] = {
        // flange1, flange2 and web: the first, third and second laminate
        {"stiffenerselect.flange1\nlaminate.Name\n", {"L1"}},
        {"stiffenerselect.flange2\nlaminate.Name\n", {"L3"}},
        {"stiffenerselect.web\nlaminate.Name\n", {"L2"}},
        // the load has only its variable part
        {"loadpart.variable\n\"found\"\n", {"found"}},
        {"loadpart.constant\n\"found\"\n", {"RUNTIME ERROR"}},
        {"if loadpart.constant then \"yes\" else \"no\" endif\n", {"no"}},
        {"if loadpart.variable then \"yes\" else \"no\" endif\n", {"yes"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(macros.Run(c.body), c.rows) << c.body;
}

// The word for type 1 comes twice, so its second run has to find the group that the first one made
// or found.
TEST_F(MacroReportTest, StressGroupWordsFindOrMakeTheGroupOfTheirType)
{
    SetCurrentItem(carbon);
    // Reads the types of carbon's stress groups from its child list afresh at each call, so the
    // states before and after the runs can be compared.
    auto groups = [&] {
        std::vector<int> types;
        for (Handle item = FirstChild(carbon); item != nullptr; item = item->next)
            if (item->type == IT_STRESS)
                types.push_back(GetItemIntVar(item, VRS_Type));
        return types;
    };
    const std::vector<int> before = groups();
    const struct {
        const char* word;
        int type;
    } cases[] = {{"plystressgroup.first", 1}, {"plystressgroup.ultimate", 0}, {"plystressgroup.first", 1}};
    for (const auto& c : cases) {
        macros.Run(std::string(c.word) + "\n");
        // The group stays current after the macro has ended and its page has been freed.
        Handle current = GetCurrentItem(IT_STRESS);
        ASSERT_NE(current, nullptr) << c.word;
        EXPECT_EQ(GetItemIntVar(current, VRS_Type), c.type) << c.word;
    }
    std::vector<int> after = groups();
    for (int type : {0, 1})
        EXPECT_EQ(std::count(after.begin(), after.end(), type), 1) << "one group of type " << type << " made or kept";
    // At most one new group per type may appear, so the runs add no more than two.
    EXPECT_LE(after.size(), before.size() + 2);
}

// View type 57 changes how the macro's loops run: both laminates are visited although only the
// second is selected, and for.angle makes no pass at all.
TEST_F(MacroReportTest, ACaseViewWalksEveryLaminateAndNoAngles)
{
    // The old array is released before the pointer is replaced; the new one then belongs to the
    // selection.
    DeleteArray(&AnalysisSelection.laminates);
    AnalysisSelection.laminates = Handles({second});
    // The pointer itself is kept, so the later check shows that the very same array was put back
    // and not a copy.
    Array* angles = AnalysisSelection.values;
    macros.Put("case.kmf", "for.laminate\nlaminate.Name\nforend.laminate\nfor.angle\nvalue.angle\nforend.angle\n", 57);
    ResultPage* page = ExecuteMacro(0, nullptr);
    EXPECT_EQ(PageRows(page), (Rows{"L1", "L2"}));
    FreeResultPage(page);
    EXPECT_EQ(AnalysisSelection.values, angles) << "the angle list is back";
    ASSERT_EQ(AnalysisSelection.laminates->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 0), second);
}

// A plain output file name is joined to the working folder. The FE variant makes a folder of its
// own, enters it in TempDirList and sets FesRunDirectory to it.
TEST_F(MacroReportTest, OutputFilesGoToTheWorkingFolderOrANewFreeEdgeFolder)
{
    macros.Put("out.kmf", "outputfile report.txt\n\"x\"\n");
    ResultPage* page = ExecuteMacro(0, nullptr);
    EXPECT_EQ(page->outputFile, AppGetCurrentDir() + "/report.txt");
    FreeResultPage(page);

    macros.Put("fe.kmf", "feoutputfile fes.in\n\"x\"\n");
    page = ExecuteMacro(0, nullptr);
    ASSERT_FALSE(TempDirList.empty());
    const std::string folder = TempDirList.back();
    EXPECT_EQ(page->outputFile, folder + "/fes.in");
    EXPECT_EQ(FesRunDirectory, folder);
    // The process id in the folder's name keeps programs running at the same time apart.
    EXPECT_NE(folder.find("FreeEdge-" + std::to_string(getpid())), std::string::npos) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    FreeResultPage(page);
    // The folder, its list entry and the run directory are undone together, so that nothing later
    // refers to a folder that no longer exists.
    std::filesystem::remove_all(folder);
    TempDirList.pop_back();
    FesRunDirectory.clear();

    // The page goes into the given folder: a path is refused.
    EXPECT_EQ(macros.Run("feoutputfile ../fes.in\n").at(0).rfind("Error in file", 0), 0u);
}

// The word with a name sets the load response that gen.LoadResponse reads back, and the name may
// be in lower or upper case.
TEST_F(MacroReportTest, LoadResponsesInsideAndOutsideConditions)
{
    EXPECT_EQ(macros.Run("loadres.res_temp_res\n( gen.LoadResponse )\n"), (Rows{"35"}));
    EXPECT_EQ(macros.Run("loadres.VAR_TEMP\n( gen.LoadResponse )\n"), (Rows{"9"}));
    EXPECT_EQ(macros.Run("( 40 loadres )\n"),
              (Rows{"Stack dumped.", " double stack[0] = 40", "Value out of allowed range for this operation.", "RUNTIME ERROR"}));
    // Inside an if condition the same out-of-range number counts as false, with no stack dump and
    // no error row.
    EXPECT_EQ(macros.Run("if ( 40 loadres ) then \"yes\" else \"no\" endif\n"), (Rows{"no"}));
}

// The word takes its angle from the stack and pushes 1 for success; without an angle the stack
// underflows. The next expression then reads an attribute from the calculated result.
TEST_F(MacroReportTest, StiffnessAtAnAngleThenAnAttributeRead)
{
    SetCurrentItem(first);
    Rows rows = macros.Run("( 0 lamcalc2dstiff )\n( laminate.E_x )\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "1");
    EvaluateVar(VRL_E_x);
    // "%g" keeps six significant digits, which is a relative error of at most 5e-6, so the
    // tolerance of 1e-5 leaves room for the rounding.
    EXPECT_NEAR(std::stod(rows[1]), GetDoubleVar(VRL_E_x), 1e-5 * GetDoubleVar(VRL_E_x)); // printed with "%g"
    EXPECT_EQ(macros.Run("( lamcalc2dstiff )\n"),
              (Rows{"Stack dumped.", "Empty stack.", "Stack underflow.", "RUNTIME ERROR"}));
}

// toarray takes a name, an index and a value, totable a name, a row, a column and a value. An
// array comes into being on first use, whereas a table must be declared with data.table.
TEST_F(MacroReportTest, PageDataArraysAndTables)
{
    ResultPage* page = (macros.Put("t.kmf", "( \"s\" 0 2.5 toarray )\n( \"s\" 1 3.5 toarray )\ndata.table t\n"
                                            "( \"t\" 2 3 7 totable )\n( \"n\" 0 \"x\" toarray )\n"),
                        ExecuteMacro(0, nullptr));
    ASSERT_NE(page, nullptr);
    GraphSeries* numbers = FindGraphSeries(page, "s");
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->values, (std::vector<double>{2.5, 3.5}));
    GraphSeries* table = FindGraphSeries(page, "t");
    ASSERT_NE(table, nullptr);
    // Writing to row 2 makes three rows.
    ASSERT_EQ(table->rows.size(), 3u);
    EXPECT_EQ((*table->rows[2])[3], 7.0);
    EXPECT_STREQ(GraphSeriesText(FindGraphSeries(page, "n"), 0), "x");
    FreeResultPage(page);
    // The extra 9 is left on the stack after toarray has taken its three operands, and that is an
    // error rather than a printed value.
    EXPECT_EQ(macros.Run("( 9 \"s\" 0 2.5 toarray )\n"), (Rows{"RUNTIME ERROR"}));
    EXPECT_EQ(macros.Run("( \"none\" 0 0 1 totable )\n"), (Rows{"RUNTIME ERROR"}));
}

} // namespace

namespace {

// The first run shows the item marked "def", with -1 for the plain menuselection as nothing has
// been picked yet. After a choice the rerun shows that item and its value.
TEST_F(MacroReportTest, PageMenusKeepTheirChoiceOverARerun)
{
    const char* body = "menuselect \"Component\"\n\"sigma 1\" 1 \"sigma 2\" 2 def\nmenuselectend.component\n"
                       "menutext.component ( menuselection.component ) ( menuselection )\n";
    macros.Put("t.kmf", body);
    ResultPage* page = ExecuteMacro(0, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageRows(page), (Rows{"sigma 2|2|-1"}));
    const MacroPageMenus* menus = GetMacroPageMenus(page);
    ASSERT_NE(menus, nullptr);
    ASSERT_EQ(menus->menus.size(), 1u);
    EXPECT_EQ(menus->menus[0].title, "Component");
    ASSERT_EQ(menus->menus[0].items.size(), 2u);
    // Commands are numbered from MACRO_MENU_FIRST_COMMAND on in item order, so the second item has
    // the first command plus 1.
    EXPECT_EQ(menus->menus[0].items[1].command, MACRO_MENU_FIRST_COMMAND + 1);

    // Choosing only records the item on the page. RefreshMacroPage then runs the macro again with
    // that choice and returns a second page, and both pages are freed by the caller.
    ASSERT_EQ(ChooseMacroMenuItem(page, MACRO_MENU_FIRST_COMMAND), 1);
    ResultPage* rerun = RefreshMacroPage(page, nullptr);
    ASSERT_NE(rerun, nullptr);
    EXPECT_EQ(PageRows(rerun), (Rows{"sigma 1|1|1"}));
    FreeResultPage(rerun);
    FreeResultPage(page);

    // Menu names are compared without regard to case, so "m" and "M" are the same menu defined
    // twice and the compile fails.
    EXPECT_EQ(macros.Run("menuselect \"a\"\n\"x\" 1\nmenuselectend.m\nmenuselect \"b\"\n\"y\" 2\nmenuselectend.M\n")
                  .at(0)
                  .rfind("Error in file", 0),
              0u);
    // Texts and values must pair up; three texts with two values do not compile.
    EXPECT_EQ(macros.Run("menuselect \"a\"\n\"x\" \"y\" \"z\" 1 2\nmenuselectend.m\n").at(0).rfind("Error in file", 0), 0u);
    // Without "def" and without a choice there is no selected item, and its text prints as
    // "(NULL)".
    EXPECT_EQ(macros.Run("menuselect \"a\"\n\"x\" 1\nmenuselectend.m\nmenutext.m\n"), (Rows{"(NULL)"}));
}

} // namespace
