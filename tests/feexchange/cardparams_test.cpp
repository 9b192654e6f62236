// The card parameter dialogs of the NASTRAN export, opened with Parameters as
// a user opens them: the defaults of a new export, fields shown and stored
// back, refused fields that keep the dialog open, Cancel that stores nothing,
// and the enabling rules of the MAT, PSHELL and PSOLID variants.
#include "feexchange_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>

namespace {

using namespace fe_test;

constexpr int CardList = 224;
constexpr int ParametersButton = 353;

// Metres a displayed thickness unit stands for.
double MetresPer(const std::string& unit)
{
    static const std::map<std::string, double> metres = {{"m", 1.0}, {"mm", 1e-3}, {"cm", 1e-2}, {"in", 0.0254}};
    const auto found = metres.find(unit);
    EXPECT_NE(found, metres.end()) << unit;
    return found != metres.end() ? found->second : 1.0;
}

class CardParamsTest : public FeExchangeTest {
protected:
    void SetUp() override
    {
        FeExchangeTest::SetUp();
        LoadShippedMacros({"fxna_pcomp", "fxna_pshell", "fxna_mat", "fxna_psolid"});
    }

    // Opens the export of `type`, picks card row `row`, presses Parameters
    // (`presses` times) with `params` driving the parameter dialog, and
    // cancels the export.
    void OpenParams(int type, int row, const std::string& templateName, Driver params, int presses = 1)
    {
        Drivers drivers = {
            {"SELECTDLG",
             [](kvDialog* dialog) {
                 AppListBox_Select(0, AppGetControl(dialog, 106));
                 Click(dialog, 220);
                 Click(dialog, DLG_OK);
             }},
            {"FEXPORTNASTRANDLG",
             [=](kvDialog* dialog) {
                 AppDeliverPostedMessages();
                 AppListBox_Select(row, AppGetControl(dialog, CardList));
                 for (int i = 0; i < presses; ++i)
                     Click(dialog, ParametersButton);
                 Click(dialog, DLG_CANCEL);
             }},
            {templateName, [this, params](kvDialog* dialog) {
                 ++shown;
                 title = AppGetWindowTitle(AnyWidget(dialog));
                 params(dialog);
                 stayedOpen = dialog->endCode == 0;
                 if (stayedOpen)
                     Click(dialog, DLG_CANCEL);
             }}};
        RunDriven(drivers, [&] { return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportNastranDlgProc, type); });
    }

    Handle Options() { return GetCurrentItem(IT_FEXPORT); }

    int shown = 0;
    std::string title;
    bool stayedOpen = false;
};

// Each card opens its dialog with its title; a new export shows the defaults.
TEST_F(CardParamsTest, EachCardOpensItsDialogWithTheDefaultsOfANewExport)
{
    struct Case {
        int type, row;
        const char* templateName;
        const char* title;
        std::vector<std::pair<int, std::string>> fields; // control, text shown
    };
    const Case cases[] = {
        {IT_LAMINATE, 0, "FEPCOMPDLG", "FE Export - NASTRAN PCOMP Parameters",
         {{506, "1"}, {512, "1"}, {507, ""}, {154, ""}, {516, ""}, {510, ""}, {136, "0"}}},
        {IT_LAMINATE, 1, "FEPSHELLDLG", "FE Export - NASTRAN PSHELL Parameters",
         {{506, "1"}, {512, "1"}, {520, "0"}, {517, "1"}, {134, "1"}, {461, ""}, {463, ""}, {136, "0"}}},
        {IT_PLY, 0, "FEPCOMPDLG", "FE Export - NASTRAN MAT Parameters", {{512, "1"}, {510, ""}, {136, "0"}}},
        {IT_PLY, 1, "FEPSOLIDDLG", "FE Export - NASTRAN PSOLID Parameters",
         {{506, "1"}, {512, "1"}, {510, ""}, {136, "0"}, {218, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName + std::string(" ") + std::to_string(c.type));
        DeleteStoreItem(GetNthItem(0, IT_FEXPORT));
        std::map<int, std::string> seen;
        shown = 0;
        OpenParams(c.type, c.row, c.templateName, [&](kvDialog* dialog) {
            for (const auto& [id, text] : c.fields)
                seen[id] = Text(dialog, id);
            if (std::string(c.templateName) == "FEPCOMPDLG") {
                EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 347)), "None");
                EXPECT_EQ(DlgIsChecked(dialog, 514), 0);
            }
            if (std::string(c.templateName) == "FEPSOLIDDLG") {
                EXPECT_EQ(DlgIsChecked(dialog, 193), 1) << "base coordinates";
                EXPECT_EQ(DlgIsChecked(dialog, 190) + DlgIsChecked(dialog, 196), 0);
            }
        });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(title, c.title);
        for (const auto& [id, text] : c.fields)
            EXPECT_EQ(seen[id], text) << "control " << id;
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// What OK stores comes back at the next opening; numbers with a unit are
// typed in the display unit and stored in SI.
TEST_F(CardParamsTest, PcompFieldsAreStoredAndShownAgain)
{
    const std::string unit = GetUnitLabel(QC_THICKNESS);
    OpenParams(IT_LAMINATE, 0, "FEPCOMPDLG", [](kvDialog* dialog) {
        Type(dialog, 506, "20");
        Type(dialog, 512, "300");
        Type(dialog, 507, "2");
        Type(dialog, 510, "0.02");
        Type(dialog, 136, "15");
        AppSetCheck(dialog, 514, 1);
        AppCombo_SetIndex(AppGetControl(dialog, 347), 3);
        AppCombo_SetIndex(AppGetControl(dialog, 461), 1);
        Click(dialog, DLG_OK);
    });
    EXPECT_FALSE(stayedOpen);
    Handle options = Options();
    EXPECT_EQ(GetItemIntVar(options, VRX_na_pid), 20);
    EXPECT_EQ(GetItemIntVar(options, VRX_na_mid), 300);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRX_na_refdist, options), 2 * MetresPer(unit));
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRX_na_ge, options), 0.02);
    EXPECT_EQ(GetItemDoubleVar(VRX_theta, options), 15.0);
    EXPECT_GE(GetItemDoubleVar(VRX_na_nsm, options), DBL_MAX) << "a blank field stays undefined";
    EXPECT_EQ(GetItemIntVar(options, VRX_na_sym), 1);
    EXPECT_EQ(GetItemIntVar(options, VRX_na_sout), 0);
    EXPECT_EQ(GetItemIntVar(options, VRX_na_ft), 3);
    EXPECT_STREQ(GetItemTextCodeText(options, VRX_na_ft), GetTxiText(TXI_FF_TSAI_WU));
    EXPECT_EQ(GetItemIntVar(options, VRX_na_fstress), 1);

    OpenParams(IT_LAMINATE, 0, "FEPCOMPDLG", [&](kvDialog* dialog) {
        EXPECT_EQ(Text(dialog, 506), "20");
        EXPECT_EQ(Text(dialog, 507), "2");
        EXPECT_EQ(Text(dialog, 508), "Reference distance (" + unit + ")");
        EXPECT_EQ(Text(dialog, 136), "15");
        EXPECT_EQ(DlgIsChecked(dialog, 514), 1);
        EXPECT_EQ(DlgGetComboIndex(dialog, 347), 3);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// A refused field names its label, keeps the dialog open and leaves the fields
// before it stored; Cancel afterwards stores nothing more.
TEST_F(CardParamsTest, RefusedFieldsNameTheirLabelAndKeepTheDialogOpen)
{
    struct Case {
        const char* what;
        int type, row;
        const char* templateName;
        int field;
        const char* text;
        const char* message; // start of the message
    };
    const Case cases[] = {
        {"PCOMP damping", IT_LAMINATE, 0, "FEPCOMPDLG", 510, "x", "Damping coefficient: "},
        {"PCOMP orientation", IT_LAMINATE, 0, "FEPCOMPDLG", 136, "", "Laminate orientation (°): Value must be given"},
        {"PCOMP property id", IT_LAMINATE, 0, "FEPCOMPDLG", 506, "", "Property id number from: Value must be given"},
        {"PSHELL bending", IT_LAMINATE, 1, "FEPSHELLDLG", 517, "", "Bending stiffness: Value must be given"},
        {"PSOLID damping", IT_PLY, 1, "FEPSOLIDDLG", 510, "x", "Damping coefficient: "},
        {"PSOLID temperature", IT_PLY, 1, "FEPSOLIDDLG", 121, "1,5", "Reference temperature (°C): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteStoreItem(GetNthItem(0, IT_FEXPORT));
        RecordedMessages().clear();
        OpenParams(c.type, c.row, c.templateName, [&](kvDialog* dialog) {
            Type(dialog, 512, "77");
            Type(dialog, c.field, c.text);
            Click(dialog, DLG_OK);
            EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, c.field));
        });
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages.Lines().size(), 1u) << ::testing::PrintToString(messages.Lines());
        EXPECT_EQ(messages.Lines()[0].rfind(c.message, 0), 0u) << messages.Lines()[0];
        const bool midBefore = c.field != 506 && !(c.templateName == std::string("FEPSOLIDDLG") && c.field == 510);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_na_mid), midBefore ? 77 : 1);
    }
    // A later Cancel over edited fields stores nothing.
    DeleteStoreItem(GetNthItem(0, IT_FEXPORT));
    OpenParams(IT_LAMINATE, 0, "FEPCOMPDLG", [](kvDialog* dialog) {
        Type(dialog, 506, "9");
        AppSetCheck(dialog, 119, 1);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(GetItemIntVar(Options(), VRX_na_pid), 1);
    EXPECT_EQ(GetItemIntVar(Options(), VRX_na_sout), 0);
}

TEST_F(CardParamsTest, DisabledFieldsAreStillReadAndKeepTheirValues)
{
    // The MAT variant: only damping, material id and allowables are editable;
    // the orientation is disabled but stored as shown.
    Handle options = CreateStoreItem(IT_FEXPORT);
    OpenParams(IT_PLY, 0, "FEPCOMPDLG", [](kvDialog* dialog) {
        for (int id : {506, 507, 154, 516, 347, 136, 514, 119})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        for (int id : {510, 512, 461})
            EXPECT_TRUE(Enabled(dialog, id)) << id;
        Type(dialog, 512, "5");
        Click(dialog, DLG_OK);
    });
    EXPECT_FALSE(stayedOpen);
    options = Options();
    EXPECT_EQ(GetItemIntVar(options, VRX_na_mid), 5);
    EXPECT_EQ(GetItemDoubleVar(VRX_theta, options), 0.0);

    // PSHELL in "Heat transfer": the structural fields go grey but the bending
    // stiffness still has to hold a value, the default 1.
    OpenParams(IT_LAMINATE, 1, "FEPSHELLDLG", [](kvDialog* dialog) {
        EXPECT_TRUE(Enabled(dialog, 517));
        Pick(dialog, 160, 1);
        for (int id : {154, 517, 134, 461, 463, 510, 512, 520})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        EXPECT_TRUE(Enabled(dialog, 506));
        EXPECT_TRUE(Enabled(dialog, 136));
        EXPECT_EQ(Text(dialog, 517), "1");
        Click(dialog, DLG_OK);
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(GetItemIntVar(Options(), VRX_na_analysisType), 1);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

TEST_F(CardParamsTest, SolidCoordinateChoice)
{
    struct Case {
        int radio;
        const char* number; // typed into the system number afterwards; null: none
        int stored;         // -2: the dialog stays open
    };
    const Case cases[] = {{190, nullptr, -1}, {193, nullptr, 0}, {196, nullptr, 1}, {196, "7", 7}, {196, "", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radio) + " " + (c.number ? c.number : "-"));
        DeleteStoreItem(GetNthItem(0, IT_FEXPORT));
        RecordedMessages().clear();
        std::string shownNumber;
        OpenParams(IT_PLY, 1, "FEPSOLIDDLG", [&](kvDialog* dialog) {
            AppSetCheck(dialog, c.radio, 1);
            Click(dialog, c.radio);
            shownNumber = Text(dialog, 218);
            EXPECT_EQ(DlgIsChecked(dialog, 190) + DlgIsChecked(dialog, 193) + DlgIsChecked(dialog, 196), 1);
            if (c.number != nullptr)
                Type(dialog, 218, c.number);
            Click(dialog, DLG_OK);
        });
        EXPECT_EQ(shownNumber, c.radio == 196 ? "1" : "");
        EXPECT_EQ(stayedOpen, c.stored == -2);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_na_csys), c.stored == -2 ? 0 : c.stored);
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{}) << "an empty system number is silent";
    }
}

} // namespace
