// The Draventis export: the card types of each item type, the defaults it
// shares with the NASTRAN target, the card parameter dialogs in their
// Draventis modes, the macro lookup by menu slot, and the shipped decks read
// back by the small-field checker in FE units.
#include "deck_checker.h"
#include "feexchange_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace fe_test;
using namespace deck_checker;

constexpr int CardList = 224;
constexpr int ParametersButton = 353;
constexpr int PreviewButton = 394;

class DraventisExportTest : public FeExchangeTest {
protected:
    void TearDown() override
    {
        ExportFileNameSlots[11] = "Korvan export.fem";
        FeExchangeTest::TearDown();
    }

    // Runs the export of `type` with the first `count` candidates selected;
    // `driver` works the export dialog, `more` drives the dialogs it opens.
    int RunExport(int type, Driver driver, Drivers more = {}, const std::string& chosen = "", int count = 1)
    {
        return RunExportDialog(
            FeExportDraventisDlgProc, type,
            [this, driver](kvDialog* dialog) {
                cards = DlgGetListStrings(AppGetControl(dialog, CardList));
                title = AppGetWindowTitle(AnyWidget(dialog));
                driver(dialog);
            },
            std::move(more), chosen, count);
    }

    static void Cancel(kvDialog* dialog) { Click(dialog, DLG_CANCEL); }
    Handle Options() { return GetCurrentItem(IT_FEXPORT); }

    std::vector<std::string> cards;
    std::string title;
};

TEST_F(DraventisExportTest, CardTypesAndTheDefaultsItSharesWithNastran)
{
    RunExport(IT_LAMINATE, Cancel);
    EXPECT_EQ(title, "FE Export - Draventis Bulk Data");
    EXPECT_EQ(cards, (std::vector<std::string>{"PCOMP", "PCOMPG", "PCOMPP", "PCOMPEXT", "PSHELL"}));
    for (int var : {VRX_na_pid, VRX_na_gplyid, VRX_na_plyid, VRX_na_mid, VRX_dv_defaults})
        EXPECT_EQ(GetItemIntVar(Options(), var), 1) << var;
    EXPECT_EQ(GetItemIntVar(Options(), VRX_na_defaults), 0);
    EXPECT_EQ(GetItemDoubleVar(VRX_theta, Options()), 0.0);
    EXPECT_STREQ(GetItemStringVar(VRX_FileName, Options()), "Korvan export.fem");

    // A second opening keeps the user's options; after the NASTRAN target
    // applied its defaults the Draventis ones come back.
    SetItemIntVar(VRX_na_gplyid, 40, Options());
    RunExport(IT_PLY, Cancel);
    EXPECT_EQ(cards, (std::vector<std::string>{"MAT (for shell elements)", "PSOLID (MAT9)", "PSOLID (MAT9OR)"}));
    EXPECT_EQ(GetItemIntVar(Options(), VRX_na_gplyid), 40);
    LoadShippedMacros({"fxna_pcomp"});
    RunDriven({{"SELECTDLG", [](kvDialog* d) { Click(d, DLG_CANCEL); }}, {"FEXPORTNASTRANDLG", Cancel}},
              [] { return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportNastranDlgProc, IT_LAMINATE); });
    EXPECT_EQ(GetItemIntVar(Options(), VRX_dv_defaults), 0);
    RunExport(IT_LAMINATE, Cancel);
    EXPECT_EQ(GetItemIntVar(Options(), VRX_na_gplyid), 1);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

TEST_F(DraventisExportTest, ParametersOpenTheCardDialogsInTheirDraventisModes)
{
    struct Case {
        int type, row;
        const char* templateName;
        const char* title;
    };
    const Case cases[] = {
        {IT_LAMINATE, 0, "FEPCOMPDLG", "FE Export - Draventis PCOMP Parameters"},
        {IT_LAMINATE, 1, "FEPCOMPGDLG", "FE Export - Draventis PCOMPG Parameters"},
        {IT_LAMINATE, 2, "FEPCOMPPDLG", "FE Export - Draventis PCOMPP Parameters"},
        {IT_LAMINATE, 3, "FEPCOMPDLG", "FE Export - Draventis PCOMP Parameters"},
        {IT_LAMINATE, 4, "FEPSHELLDLG", "FE Export - Draventis PSHELL Parameters"},
        {IT_PLY, 0, "FEPCOMPDLG", "FE Export - Draventis MAT Parameters"},
        {IT_PLY, 1, "FEPSOLIDDLG", "FE Export - Draventis PSOLID Parameters"},
        {IT_PLY, 2, "FEPSOLIDDLG", "FE Export - Draventis PSOLID Parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" ") + std::to_string(c.row));
        std::string shown;
        RunExport(
            c.type,
            [&](kvDialog* dialog) {
                AppListBox_Select(c.row, AppGetControl(dialog, CardList));
                Click(dialog, ParametersButton);
                Click(dialog, DLG_CANCEL);
            },
            {{c.templateName, [&](kvDialog* dialog) {
                  shown = AppGetWindowTitle(AnyWidget(dialog));
                  Click(dialog, DLG_CANCEL);
              }}});
        EXPECT_EQ(shown, c.title);
    }

    // The ply id of PCOMPP is stored; a blank one names its field.
    RunExport(
        IT_LAMINATE,
        [](kvDialog* dialog) {
            AppListBox_Select(2, AppGetControl(dialog, CardList));
            Click(dialog, ParametersButton);
            Click(dialog, DLG_CANCEL);
        },
        {{"FEPCOMPPDLG", [](kvDialog* dialog) {
              Type(dialog, 1536, "");
              Click(dialog, DLG_OK);
              Type(dialog, 1536, "300");
              Click(dialog, DLG_OK);
          }}});
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Ply id number from: Value must be given"});
    EXPECT_EQ(GetItemIntVar(Options(), VRX_na_plyid), 300);
}

// Only a macro under the menu slot of the exported items counts; a missing one
// is told by the lookup and by the writer, and nothing is written.
TEST_F(DraventisExportTest, TheMacroLookupMatchesTheMenuSlot)
{
    MacroRegistry = {MacroFileEntry{
        0, -1, scratch.Write("m.kmf", "menuid fxlaminates\ntitle \"t\"\ntype fxdv_mat\n\"x\"\n"), {}, {}}};
    LoadMacroHeaders(1);
    MacroRegistryExists = true;
    const std::string path = scratch / "x.fem";
    RunExport(IT_PLY, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path);
    EXPECT_EQ(messages.Lines(),
              (std::vector<std::string>{"No output macro for Draventis plies", "Error running macro"}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The orientation typed into the parameters is the angle the preview's
// macro sees.
TEST_F(DraventisExportTest, TheOrientationReachesTheLaminateAngleBeforeThePreview)
{
    LoadShippedMacros({"fxdv_pcomp"});
    RunExport(
        IT_LAMINATE,
        [](kvDialog* dialog) {
            Click(dialog, ParametersButton);
            Click(dialog, PreviewButton);
            Click(dialog, DLG_CANCEL);
        },
        {{"FEPCOMPDLG", [](kvDialog* dialog) {
              Type(dialog, 136, "30");
              Click(dialog, DLG_OK);
          }}});
    EXPECT_EQ(GetDoubleVar(VRG_LamAngle), 30.0);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), 30.0);
    // The macro ran (a batch run has no window to show its page in).
    EXPECT_EQ(messages.Lines(),
              std::vector<std::string>{"Result page of macro 'Draventis PCOMP' not shown (no window)"});
}

// The PCOMPG and PCOMPP decks and the MAT9OR deck pass the small-field
// checker and hold the store's values in FE units (mm, N), the MAT8 cards the
// plies' failure stresses in MPa.
TEST_F(DraventisExportTest, ShippedDecksReadBackAsTheStoreValuesInFeUnits)
{
    LoadShippedMacros({"fxdv_pcompg", "fxdv_pcompp", "fxdv_psolid_mat9or"});
    SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 0.001);
    const Handle plies[] = {cfrp, gfrp, gfrp, cfrp};
    const double angles[] = {0.0, 45.0, -45.0, 90.0};
    struct Case {
        int row;
        const char* card;
        int firstId; // the global ply id or ply id typed in
    };
    for (const Case& c : {Case{1, "PCOMPG", 101}, Case{2, "PCOMPP", 7}}) {
        SCOPED_TRACE(c.card);
        // PCOMPP goes out with the card options set: Z0 0.5 mm, NSM 0.2 kg/m^2
        // (2e-10 t/mm^2), SB 30 MPa, FT Tsai-Wu, GE 0.01 and layer stresses.
        const bool options = c.row == 2;
        if (options) {
            Handle item = GetCurrentItem(IT_FEXPORT);
            SetItemDoubleVar(0.5e-3, VRX_na_refdist, item);
            SetItemDoubleVar(0.2, VRX_na_nsm, item);
            SetItemDoubleVar(30e6, VRX_na_sbond, item);
            SetItemIntVar(VRX_na_ft, 3, item);
            SetItemDoubleVar(0.01, VRX_na_ge, item);
            SetItemIntVar(VRX_na_sout, 1, item);
        }
        const std::string path = scratch / (std::string(c.card) + ".fem");
        ASSERT_EQ(RunExport(
                      IT_LAMINATE,
                      [&](kvDialog* dialog) {
                          AppListBox_Select(c.row, AppGetControl(dialog, CardList));
                          Click(dialog, ParametersButton);
                          AppListBox_Select(c.row, AppGetControl(dialog, CardList));
                          Click(dialog, DLG_OK);
                      },
                      {{c.row == 1 ? "FEPCOMPGDLG" : "FEPCOMPPDLG",
                        [&](kvDialog* dialog) {
                            Type(dialog, c.row == 1 ? 1535 : 1536, std::to_string(c.firstId).c_str());
                            Click(dialog, DLG_OK);
                        }}},
                      path),
                  DLG_OK);
        std::vector<std::string> faults;
        const std::vector<Card> deck = ReadDeck(ReadDeckFile(path), faults);
        EXPECT_EQ(faults, std::vector<std::string>{});
        ASSERT_EQ(deck.size(), 5u);
        ASSERT_EQ(deck[0].name, c.card);
        EXPECT_EQ(Integer(deck[0].fields[0]), 1);
        // The id, Z0 NSM SB FT TREF GE, then a continuation line a layer.
        const size_t perLayer = options ? 5 : 4;
        ASSERT_EQ(deck[0].fields.size(), 7u + 4u * perLayer);
        if (options) {
            ExpectValue(0.5, deck[0].fields[1], "Z0");
            ExpectValue(2e-10, deck[0].fields[2], "NSM");
            ExpectValue(30.0, deck[0].fields[3], "SB");
            EXPECT_EQ(deck[0].fields[4], "TSAI");
            EXPECT_EQ(deck[0].fields[5], "");
            ExpectValue(0.01, deck[0].fields[6], "GE");
        } else {
            EXPECT_EQ(std::vector<std::string>(deck[0].fields.begin() + 1, deck[0].fields.begin() + 7),
                      std::vector<std::string>(6));
        }
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const std::string* layer = &deck[0].fields[7 + perLayer * k];
            if (options)
                EXPECT_EQ(layer[4], "YES");
            EXPECT_EQ(Integer(layer[0]), c.firstId + k);
            EXPECT_EQ(Integer(layer[1]), 1 + k);
            ExpectValue(GetItemDoubleVar(VRP_t, plies[k]) * 1000.0, layer[2], "T");
            ExpectValue(angles[k], layer[3], "THETA");
            ASSERT_EQ(deck[1 + k].name, "MAT8");
            ExpectValue(GetItemDoubleVar(VRP_E_1, plies[k]) * 1e-6, deck[1 + k].fields[1], "E1");
            ExpectValue(GetItemDoubleVar(VRP_G_12, plies[k]) * 1e-6, deck[1 + k].fields[4], "G12");
            double stresses[5];
            for (int j = 0; j < 5; ++j)
                stresses[j] = LimitsOf(plies[k]).stress[j] * 1e-6;
            ExpectMat8Limits(deck[1 + k], stresses, false);
        }
    }

    SetItemDoubleVar(9e9, VRP_E_3, cfrp);
    SetItemDoubleVar(0.3, VRP_nu_13, cfrp);
    SetItemDoubleVar(0.45, VRP_nu_23, cfrp);
    const std::string path = scratch / "solid.fem";
    ASSERT_EQ(RunExport(
                  IT_PLY,
                  [](kvDialog* dialog) {
                      AppListBox_Select(2, AppGetControl(dialog, CardList));
                      Click(dialog, DLG_OK);
                  },
                  {}, path, 2),
              DLG_OK);
    std::vector<std::string> faults;
    const std::vector<Card> deck = ReadDeck(ReadDeckFile(path), faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    ASSERT_EQ(deck.size(), 4u);
    ASSERT_EQ(deck[1].name, "MAT9OR");
    // MID E1 E2 E3 NU12 NU13 NU23 G12, then G13 G23 RHO on the continuation
    const std::pair<int, double> expected[] = {{1, 140e3}, {2, 10e3}, {3, 9e3},  {4, 0.3},  {5, 0.3},
                                               {6, 0.45},  {7, 5e3},  {8, 4e3},  {9, 3e3}, {10, 1.6e-9}};
    for (const auto& [field, value] : expected)
        ExpectValue(value, deck[1].fields[field], "field " + std::to_string(field));
    // GFRP has no E3: its field stays blank.
    EXPECT_EQ(deck[3].fields[3], "");
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

} // namespace
