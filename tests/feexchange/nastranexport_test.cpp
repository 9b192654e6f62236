// The NASTRAN export: the dialog run as a user runs it (selection, file
// dialog, OK), the writer's failures, and the shipped output macros' decks
// read back by a small bulk-data checker and compared with the store's values
// in FE units.
#include "deck_checker.h"
#include "feexchange_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace fe_test;
using namespace deck_checker;

constexpr int SelectButton = 350;
constexpr int ItemList = 106;
constexpr int CardList = 224;
constexpr int CandidateList = 106;
constexpr int AddButton = 220;

class NastranExportTest : public FeExchangeTest {
protected:
    // Drivers that pick the laminate in the selection dialog (after
    // `emptyOks` confirmations of an empty choice) and answer the file dialog
    // with `chosen`, then press OK in the export dialog.
    Drivers ExportDrivers(const std::string& chosen, int emptyOks = 0)
    {
        AppHooks.fileDialog = [chosen](const std::string&, const std::string&, const std::string&,
                                       const std::string&) { return chosen; };
        auto remaining = std::make_shared<int>(emptyOks);
        return {
            {"SELECTDLG",
             [this, remaining](kvDialog* dialog) {
                 ++selections;
                 if ((*remaining)-- <= 0) {
                     AppListBox_Select(0, AppGetControl(dialog, CandidateList));
                     Click(dialog, AddButton);
                 }
                 Click(dialog, DLG_OK);
             }},
            {"FEXPORTNASTRANDLG",
             [this](kvDialog* dialog) {
                 AppDeliverPostedMessages();
                 listed = DlgGetListStrings(AppGetControl(dialog, ItemList));
                 cards = DlgGetListStrings(AppGetControl(dialog, CardList));
                 Click(dialog, DLG_OK);
             }},
        };
    }

    int RunExport(const std::string& chosen, int type = IT_LAMINATE, int emptyOks = 0)
    {
        return RunDriven(ExportDrivers(chosen, emptyOks), [&] {
            return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportNastranDlgProc, type);
        });
    }

    int selections = 0;
    std::vector<std::string> listed, cards;
};

// A macro that writes the export file name it sees and the laminate's name.
constexpr const char* NameMacro = "menuid fxlaminates\ntitle \"t\"\ntype fxna_pcomp\n"
                                  "\"file \" fx.FileName\n\"laminate \" laminate.Name\n";

TEST_F(NastranExportTest, OkWritesThePageIntoTheChosenFileAndRemembersItsName)
{
    const std::string macro = scratch.Write("name.kmf", NameMacro);
    MacroRegistry = {MacroFileEntry{0, -1, macro, {}, {}}};
    ASSERT_EQ(LoadMacroHeaders(1), 1);
    MacroRegistryExists = true;
    const std::string path = scratch / "deck.bdf";

    EXPECT_EQ(RunExport(path, IT_LAMINATE, 1), DLG_OK);

    // An empty choice confirmed with OK said so and opened the selection again.
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(messages.Lines().size(), 1u) << ::testing::PrintToString(messages.Lines());
    EXPECT_EQ(listed, std::vector<std::string>{"L"});
    EXPECT_EQ(cards, std::vector<std::string>{"PCOMP"});
    // The macro saw the name of the dialog's start, the item stores the chosen one.
    EXPECT_EQ(ReadDeckFile(path), "file Laminates\nlaminate L\n");
    EXPECT_STREQ(GetItemStringVar(VRX_FileName, GetCurrentItem(IT_FEXPORT)), "deck.bdf");
    EXPECT_EQ(ExportFileNameSlots[0], "deck.bdf");
}

TEST_F(NastranExportTest, FailuresWriteNothingAndKeepTheOldFile)
{
    const std::string old = scratch.Write("old.bdf", "previous export\n");
    struct Case {
        const char* what;
        const char* macroText; // null: no macro of the card type
        std::string chosen;
        std::string message;
    };
    const std::string locked = scratch / "no such folder";
    const Case cases[] = {
        // A choice nobody can answer ends the run without a page.
        {"failing macro",
         "menuid fxlaminates\ntitle \"t\"\ntype fxna_pcomp\nselect \"Values\"\nlaminate.h \"first\"\n"
         "selectend\nfor.select\nselect.text\nforend.select\n",
         old, "Error running macro"},
        {"no PCOMP macro", nullptr, old, "Error running macro"},
        {"folder that cannot be written", NameMacro, locked + "/x.bdf", locked + "/x.bdf: "},
        {"full disk", NameMacro, old, old + ": No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedMessages().clear();
        const bool diskFull = std::string(c.what) == "full disk";
        if (diskFull)
            FileIo.write = [](int, const void*, size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            };
        if (c.macroText != nullptr) {
            MacroRegistry = {MacroFileEntry{0, -1, scratch.Write("m.kmf", c.macroText), {}, {}}};
        } else {
            // Only the extended card has a macro: PCOMPEXT_short_format is
            // listed without one of its own.
            MacroRegistry = {MacroFileEntry{0, -1,
                                            scratch.Write("m.kmf", "menuid fxlaminates\ntitle \"t\"\n"
                                                                   "type fxna_pcomp_ext\n\"x\"\n"),
                                            {}, {}},
                             MacroFileEntry{0, -1, scratch.Write("p.kmf", "menuid fxlaminates\ntitle \"p\"\n"
                                                                          "type fxna_pshell\n\"x\"\n"),
                                            {}, {}}};
        }
        LoadMacroHeaders(static_cast<int>(MacroRegistry.size()));
        MacroRegistryExists = true;
        Drivers drivers = ExportDrivers(c.chosen);
        if (c.macroText == nullptr)
            drivers["FEXPORTNASTRANDLG"] = [](kvDialog* dialog) {
                AppDeliverPostedMessages();
                AppListBox_Select(1, AppGetControl(dialog, CardList));
                Click(dialog, DLG_OK);
            };
        RunDriven(drivers, [&] {
            return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportNastranDlgProc, IT_LAMINATE);
        });
        FileIo = SystemFileIo;
        ASSERT_FALSE(messages.Lines().empty());
        EXPECT_EQ(messages.Lines().back().rfind(c.message, 0), 0u) << messages.Lines().back();
        EXPECT_EQ(ReadDeckFile(old), "previous export\n");
        EXPECT_FALSE(std::filesystem::exists(locked + "/x.bdf"));
    }
}

TEST_F(NastranExportTest, WithoutPcompOrPshellMacroTheDialogClosesAtOnce)
{
    MacroRegistry = {MacroFileEntry{
        0, -1, scratch.Write("m.kmf", "menuid fxlaminates\ntitle \"t\"\ntype fxna_pcomp_ext\n\"x\"\n"), {}, {}}};
    LoadMacroHeaders(1);
    MacroRegistryExists = true;
    EXPECT_NE(RunExport(scratch / "x.bdf"), DLG_OK);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"No output macros for PCOMP or PSHELL"});
}

TEST_F(NastranExportTest, PreviewSetsTheLayUpRotationAlsoWhenTheExportIsCancelled)
{
    LoadShippedMacros({"fxna_pcomp"});
    Handle options = CreateStoreItem(IT_FEXPORT);
    SetItemIntVar(VRX_na_defaults, 1, options);
    SetItemDoubleVar(30.0, VRX_theta, options);
    Drivers drivers = ExportDrivers(scratch / "unused.bdf");
    drivers["FEXPORTNASTRANDLG"] = [](kvDialog* dialog) {
        AppDeliverPostedMessages();
        Click(dialog, 394);
        Click(dialog, DLG_CANCEL);
    };
    EXPECT_EQ(RunDriven(drivers, [] {
                  return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportNastranDlgProc, IT_LAMINATE);
              }),
              DLG_CANCEL);
    EXPECT_EQ(GetDoubleVar(VRG_LamAngle), 30.0);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), 30.0);
    EXPECT_FALSE(std::filesystem::exists(scratch / "unused.bdf"));
}

TEST_F(NastranExportTest, SlotNamesThatAreAbsoluteStandForThemselves)
{
    ExportFolder = "/work/out";
    const std::pair<std::string, std::string> cases[] = {
        {"Korvan export.bdf", std::string("/work/out") + AppDirSeparator() + "Korvan export.bdf"},
        {"/tmp/x.bdf", "/tmp/x.bdf"},
        {"D:\\x.bdf", "D:\\x.bdf"},
    };
    for (const auto& [name, path] : cases) {
        ExportFileNameSlots[0] = name;
        EXPECT_EQ(ExportFilePath(0), path);
    }
}

// The decks of the shipped PCOMP and MAT8 macros hold the store's values in
// FE units: moduli and failure stresses times F / L^2, thicknesses times L,
// density in FE mass per FE volume, angles in degrees, material ids from the
// first id on; asked for strain allowables, MAT8 holds the failure strains.
TEST_F(NastranExportTest, ShippedDecksReadBackAsTheStoreValuesInFeUnits)
{
    LoadShippedMacros({"fxna_pcomp", "fxna_mat", "fxna_pshell", "fxna_psolid"});
    const Handle plies[] = {cfrp, gfrp, gfrp, cfrp};
    const double angles[] = {0.0, 45.0, -45.0, 90.0};
    struct System {
        const char* name;
        double L, F;
    };
    for (const System& system : {System{"m, N", 1.0, 1.0}, System{"mm, N", 1000.0, 1.0}}) {
        SCOPED_TRACE(system.name);
        SetFeUnitScales(system.L, system.F, 1.0, 0.0, 1.0 / system.L);
        const double modulus = system.F / (system.L * system.L);
        const double density = 1.0 / (system.L / system.F) / std::pow(system.L, 3);
        auto expectMat8 = [&](const Card& card, Handle ply) {
            ASSERT_EQ(card.name, "MAT8");
            ASSERT_GE(card.fields.size(), 8u);
            ExpectValue(GetItemDoubleVar(VRP_E_1, ply) * modulus, card.fields[1], "E1");
            ExpectValue(GetItemDoubleVar(VRP_E_2, ply) * modulus, card.fields[2], "E2");
            ExpectValue(GetItemDoubleVar(VRP_nu_12, ply), card.fields[3], "nu12");
            ExpectValue(GetItemDoubleVar(VRP_G_12, ply) * modulus, card.fields[4], "G12");
            ExpectValue(GetItemDoubleVar(VRP_G_31, ply) * modulus, card.fields[5], "G1Z");
            ExpectValue(GetItemDoubleVar(VRP_G_23, ply) * modulus, card.fields[6], "G2Z");
            ExpectValue(GetItemDoubleVar(VRP_rho, ply) * density, card.fields[7], "RHO");
            const Limits& limits = LimitsOf(ply);
            double stresses[5];
            for (int k = 0; k < 5; ++k)
                stresses[k] = limits.stress[k] * modulus;
            ExpectMat8Limits(card, stresses, false);
        };

        const std::string pcompPath = scratch / "pcomp.bdf";
        ASSERT_EQ(RunExport(pcompPath), DLG_OK);
        std::vector<std::string> faults;
        const std::vector<Card> deck = ReadDeck(ReadDeckFile(pcompPath), faults);
        EXPECT_EQ(faults, std::vector<std::string>{});
        ASSERT_EQ(deck.size(), 5u);
        const Card& pcomp = deck[0];
        ASSERT_EQ(pcomp.name, "PCOMP");
        EXPECT_EQ(Integer(pcomp.fields[0]), 1);
        // The property id and the blank options Z0 NSM SB FT TREF GE, then one
        // layer (MID, T, THETA) a continuation line.
        ASSERT_EQ(pcomp.fields.size(), 7u + 4u * 3u);
        EXPECT_EQ(std::vector<std::string>(pcomp.fields.begin() + 1, pcomp.fields.begin() + 7),
                  std::vector<std::string>(6));
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const std::string* layer = &pcomp.fields[7 + 3 * k];
            EXPECT_EQ(Integer(layer[0]), 1 + k);
            ExpectValue(GetItemDoubleVar(VRP_t, plies[k]) * system.L, layer[1], "T");
            ExpectValue(angles[k], layer[2], "THETA");
            EXPECT_EQ(Integer(deck[1 + k].fields[0]), 1 + k);
            expectMat8(deck[1 + k], plies[k]);
        }

        // The plies' MAT8 cards.
        SetItemViewSelection({}, IT_PLY);
        const std::string matPath = scratch / "mat.bdf";
        Drivers drivers = ExportDrivers(matPath);
        drivers["SELECTDLG"] = [](kvDialog* dialog) {
            AppListBox_Select(0, AppGetControl(dialog, CandidateList));
            Click(dialog, AddButton);
            AppListBox_Select(1, AppGetControl(dialog, CandidateList));
            Click(dialog, AddButton);
            Click(dialog, DLG_OK);
        };
        ASSERT_EQ(RunDriven(drivers, [&] {
                      return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportNastranDlgProc, IT_PLY);
                  }),
                  DLG_OK);
        faults.clear();
        const std::vector<Card> mat = ReadDeck(ReadDeckFile(matPath), faults);
        EXPECT_EQ(faults, std::vector<std::string>{});
        ASSERT_EQ(mat.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(Integer(mat[k].fields[0]), 1 + k);
            expectMat8(mat[k], k == 0 ? cfrp : gfrp);
        }
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
    }

    // Strain allowables asked for.
    SetItemIntVar(VRX_na_fstress, 1, GetCurrentItem(IT_FEXPORT));
    const std::string path = scratch / "strains.bdf";
    ASSERT_EQ(RunExport(path), DLG_OK);
    std::vector<std::string> faults;
    const std::vector<Card> deck = ReadDeck(ReadDeckFile(path), faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    ASSERT_EQ(deck.size(), 5u);
    for (int k = 0; k < 4; ++k)
        ExpectMat8Limits(deck[1 + k], LimitsOf(plies[k]).strain, true);

    // A ply without a first-ply failure set leaves the limits blank.
    SetItemIntVar(VRX_na_fstress, 0, GetCurrentItem(IT_FEXPORT));
    DeleteChildItems(gfrp, IT_STRESS);
    const std::string blank = scratch / "blank.bdf";
    ASSERT_EQ(RunExport(blank), DLG_OK);
    const std::vector<Card> none = ReadDeck(ReadDeckFile(blank), faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    ASSERT_EQ(none.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(none[2].fields.begin() + 8, none[2].fields.end()), std::vector<std::string>(8));
    double cfrpStresses[5];
    for (int k = 0; k < 5; ++k)
        cfrpStresses[k] = CfrpLimits.stress[k] * 1e-6;
    ExpectMat8Limits(none[1], cfrpStresses, false);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// The PSOLID deck: MAT9 holds the inverse of the ply's orthotropic compliance
// (checked against Cramer's rule here) in MPa for mm and N; a ply without
// out-of-plane constants leaves those fields blank rather than writing a
// value that is none.
TEST_F(NastranExportTest, SolidDeckHoldsTheInverseOfTheCompliance)
{
    LoadShippedMacros({"fxna_psolid", "fxna_mat"});
    SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 0.001);
    SetItemDoubleVar(9e9, VRP_E_3, cfrp);
    SetItemDoubleVar(0.3, VRP_nu_13, cfrp);
    SetItemDoubleVar(0.45, VRP_nu_23, cfrp);
    const std::string path = scratch / "solid.bdf";
    Drivers drivers = ExportDrivers(path);
    drivers["SELECTDLG"] = [](kvDialog* dialog) {
        for (int row : {0, 1}) {
            AppListBox_Select(row, AppGetControl(dialog, CandidateList));
            Click(dialog, AddButton);
        }
        Click(dialog, DLG_OK);
    };
    drivers["FEXPORTNASTRANDLG"] = [](kvDialog* dialog) {
        AppDeliverPostedMessages();
        AppListBox_Select(1, AppGetControl(dialog, CardList));
        Click(dialog, DLG_OK);
    };
    ASSERT_EQ(RunDriven(drivers, [] {
                  return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportNastranDlgProc, IT_PLY);
              }),
              DLG_OK);
    std::vector<std::string> faults;
    const std::vector<Card> deck = ReadDeck(ReadDeckFile(path), faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    ASSERT_EQ(deck.size(), 4u);

    // Compliance in 1/MPa, inverted by cofactors.
    const double E1 = 140e3, E2 = 10e3, E3 = 9e3, nu12 = 0.3, nu13 = 0.3, nu23 = 0.45;
    const double S[3][3] = {{1 / E1, -nu12 / E1, -nu13 / E1}, {-nu12 / E1, 1 / E2, -nu23 / E2},
                            {-nu13 / E1, -nu23 / E2, 1 / E3}};
    auto minor = [&](int i, int j) {
        const int r0 = i == 0 ? 1 : 0, r1 = i == 2 ? 1 : 2, c0 = j == 0 ? 1 : 0, c1 = j == 2 ? 1 : 2;
        return S[r0][c0] * S[r1][c1] - S[r0][c1] * S[r1][c0];
    };
    const double det = S[0][0] * minor(0, 0) - S[0][1] * minor(0, 1) + S[0][2] * minor(0, 2);
    auto C = [&](int i, int j) { return ((i + j) % 2 == 0 ? 1 : -1) * minor(j, i) / det; };

    ASSERT_EQ(deck[0].name, "PSOLID");
    EXPECT_EQ(Integer(deck[0].fields[0]), 1);
    EXPECT_EQ(Integer(deck[0].fields[1]), 1);
    const Card& mat9 = deck[1];
    ASSERT_EQ(mat9.name, "MAT9");
    ASSERT_EQ(mat9.fields.size(), 1u + 21u + 1u);
    // G11 G12 G13 G14 G15 G16 G22 G23 G24 G25 G26 G33 ... G44 G45 G46 G55 G56 G66 RHO
    const std::pair<int, double> expected[] = {
        {1, C(0, 0)}, {2, C(0, 1)}, {3, C(0, 2)}, {4, 0.0},   {7, C(1, 1)},   {8, C(1, 2)},
        {12, C(2, 2)}, {16, 3e3},   {19, 4e3},    {21, 5e3},  {22, 1.6e-9},
    };
    for (const auto& [field, value] : expected)
        EXPECT_NEAR(Number(mat9.fields[field]), value, std::fabs(value) * 0.005) << "field " << field + 1;
    // GFRP has no E3: the coupling terms stay blank, the shear moduli are written.
    const Card& glass = deck[3];
    ASSERT_EQ(glass.name, "MAT9");
    for (int field : {1, 2, 3, 7, 8, 12})
        EXPECT_EQ(glass.fields[field], "") << field;
    EXPECT_EQ(Number(glass.fields[21]), 4e3);
}

} // namespace
