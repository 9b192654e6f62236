// Tests of the case environment dialog, driven headlessly through its
// procedure: the environments and strength sets offered, the ply statuses
// after Apply, the checks of the fields, hand-set plies, and what OK and
// Cancel leave in the case.
#include "gui/dialog_fixture.h"
#include "support/messages.h"
#include "support/plyenvironments.h"

#include "casefile/casefile.h"
#include "editors/editors.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"

#include <string>
#include <vector>

namespace {

// Runs the case environment dialog without a person: Run installs a hook that receives each dialog
// as it is shown and hands it to a driver. The driver fills fields, sends clicks and combo picks,
// reads the ply list back and closes the dialog with OK or Cancel, whose code Run returns. The
// constructor builds the plies P1, P2 and P3, whose differing environments and strength sets lead
// to the different statuses. After the dialog is closed, the tests check what was left in the case
// and its plies.
constexpr int CaseCombo = 1401, TempTop = 1402, MoistTop = 1403, TempBottom = 1404, MoistBottom = 1405,
              Uniform = 1410, Apply = 351, SetCombo = 1411, PlyList = 106, PlySetting = 383;

// The message carries the id of the control, so any widget of the dialog will do for reaching its
// procedure.
void Click(kvDialog* dialog, int id)
{
    AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

void Type(kvDialog* dialog, int id, const char* text)
{
    AppEdit_SetText(text, AppGetControl(dialog, id));
}

// The text is read from the selected entry, so the loop selects each entry in turn and then puts
// the earlier selection back. An entry without text becomes an empty string.
std::vector<std::string> Combo(kvDialog* dialog, int id)
{
    std::vector<std::string> entries;
    kvWidget* combo = AppGetControl(dialog, id);
    const int selected = AppCombo_GetIndex(combo);
    for (int i = 0; i < AppCombo_Count(combo); ++i) {
        AppCombo_SetIndex(combo, i);
        entries.push_back(AppCombo_GetText(combo).value_or(""));
    }
    AppCombo_SetIndex(combo, selected);
    return entries;
}

std::string Cell(kvDialog* dialog, int row, int column)
{
    return AppTree_GetCellText(AppGetControl(dialog, PlyList), row, column);
}

bool Enabled(kvDialog* dialog, int id)
{
    return AppIsWidgetEnabled(AppGetControl(dialog, id));
}

// Columns of the ply list.
enum Column { NAME, TEMPERATURE, MOISTURE, COMMENT, STATUS, SET, LOCKED };

class CaseEnvironmentTest : public DialogTest {
protected:
    // The store has to exist before Ply creates items in it, and the templates have to be
    // registered before a test can run the dialog by name.
    CaseEnvironmentTest()
    {
        InitStore();
        ResetUnitCategories();
        RegisterEditorTemplates();
        RegisterSharedDialogTemplates();
        // P1: data at 20 and 70 degrees (E_1 100 and 80 GPa), all default sets.
        p1 = Ply("P1");
        SetItemDoubleVar(100e9, VRPV_E_1, Environment(p1, 20.0, 0.0, "RT"));
        SetItemDoubleVar(80e9, VRPV_E_1, Environment(p1, 70.0, 0.0, "Hot"));
        // P2: data (nominal sets only) at 20 degrees; P3 without environments.
        p2 = Ply("P2");
        // Without the default sets P2 has no B-values, which later keeps it from matching at 20
        // degrees when that set is chosen.
        Environment(p2, 20.0, 0.0, "Room", false);
        Ply("P3");
        // Starts both plies without a condition of their own, DBL_MAX being the value the nominal
        // environment also has for temperature and moisture.
        for (Handle ply : {p1, p2}) {
            SetItemDoubleVar(DBL_MAX, VRP_Env_Temp, ply);
            SetItemDoubleVar(DBL_MAX, VRP_Env_Moist, ply);
        }
    }
    ~CaseEnvironmentTest() override
    {
        ResetUnitCategories();
        FreeStore();
    }

    static Handle Ply(const char* name)
    {
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, name);
        return ply;
    }

    // An environment with the default strength sets; a ply's first is the
    // nominal one.
    static Handle Environment(Handle ply, double temperature, double moisture, const char* name,
                              bool defaultSets = true)
    {
        // Only the first call for a ply adds the nominal environment, so P1 ends with Nominal, RT
        // and Hot, and P2 with Nominal and Room.
        if (CountChildItemsOfType(ply, IT_PLYENVIRON) == 0)
            CreateDefaultStrengthSets(AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal"));
        Handle environment = AddPlyEnvironment(ply, temperature, moisture, name);
        if (defaultSets) {
            CreateDefaultStrengthSets(environment);
        } else {
            AddStrengthSet(environment, "Nominal", 1);
            AddStrengthSet(environment, "Nominal", 0);
        }
        return environment;
    }

    // Gives the current case as the text the case file writer makes of it, so that comparing two
    // such texts covers all that is written.
    static std::string StoredState()
    {
        CaseFileWriter writer;
        WriteItemTree(CurrentCase, writer);
        return writer.text;
    }

    // Returns the code the dialog was closed with. The driver has to close the dialog itself; a
    // dialog that has no driver is closed at once, so it cannot keep the test waiting.
    int Run(std::function<void(kvDialog*)> driver, std::function<void(kvDialog*)> plySetting = nullptr)
    {
        // The hook also sees dialogs opened from within the first one, so the template name
        // decides which driver gets the dialog.
        AppHooks.dialogShown = [driver, plySetting](kvDialog* dialog) {
            if (dialog->templateName == "CASEENVIRONMENTDLG")
                driver(dialog);
            else if (dialog->templateName == "CASEENVPLYSETDLG" && plySetting)
                plySetting(dialog);
            else
                AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        };
        const int code = AppRunDialog(nullptr, "CASEENVIRONMENTDLG", CaseEnvironmentDlgProc, 0);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    // The bottom fields receive the same text as the top ones, so both sides agree even though the
    // bottom ones are disabled while the condition is constant.
    static void Constant(kvDialog* dialog, const char* temperature, const char* moisture)
    {
        AppSetCheck(dialog, Uniform, 1);
        Type(dialog, TempTop, temperature);
        Type(dialog, MoistTop, moisture);
        Type(dialog, TempBottom, temperature);
        Type(dialog, MoistBottom, moisture);
    }

    // The position in the list of names is also the index in the combo. A missing name fails the
    // test and leaves the selection alone.
    static void ChooseSet(kvDialog* dialog, const char* name)
    {
        const std::vector<std::string> sets = Combo(dialog, SetCombo);
        const auto at = std::find(sets.begin(), sets.end(), name);
        ASSERT_NE(at, sets.end()) << name;
        AppCombo_SetIndex(AppGetControl(dialog, SetCombo), static_cast<int>(at - sets.begin()));
    }

    TextTableLoaded texts;
    Handle p1 = nullptr;
    Handle p2 = nullptr;
};

TEST_F(CaseEnvironmentTest, OpeningOffersTheDistinctEnvironmentsAndListsThePliesWithEnvironments)
{
    const std::string before = StoredState();
    EXPECT_EQ(Run([](kvDialog* dialog) {
                  const std::vector<std::string> environments = Combo(dialog, CaseCombo);
                  // The entries are the user's own condition, Nominal, RT and Hot; Room has the
                  // same 20 degrees and zero moisture as RT and adds none.
                  ASSERT_EQ(environments.size(), 4u) << "P2's 20 degrees are P1's";
                  EXPECT_EQ(environments[0], "User specified");
                  EXPECT_EQ(environments[1], "- / - - Nominal");
                  // The two dashes stand for a temperature and a moisture that are not given.
                  EXPECT_EQ(environments[2].substr(environments[2].size() - 5), " - RT");
                  // Only the end is compared, which leaves the format of the numbers in front of
                  // the name open.
                  EXPECT_EQ(environments[3].substr(environments[3].size() - 6), " - Hot");
                  EXPECT_EQ(AppCombo_GetIndex(AppGetControl(dialog, CaseCombo)), 1)
                      << "no case environment yet: the nominal one";
                  EXPECT_EQ(Combo(dialog, SetCombo),
                            (std::vector<std::string>{"Nominal", "A-values", "B-values", "Minimum"}));
                  // P3 has no environments and therefore no row.
                  ASSERT_EQ(AppTree_Count(AppGetControl(dialog, PlyList)), 2);
                  EXPECT_EQ(Cell(dialog, 0, NAME), "P1");
                  EXPECT_EQ(Cell(dialog, 0, COMMENT), "Nominal");
                  EXPECT_EQ(Cell(dialog, 1, NAME), "P2");
                  EXPECT_FALSE(Enabled(dialog, DLG_OK)) << "OK waits for Apply";
                  // OK is sent although it is disabled; the dialog must ignore it, so that the
                  // Cancel after it determines the code returned.
                  Click(dialog, DLG_OK);
                  Click(dialog, DLG_CANCEL);
              }),
              DLG_CANCEL);
    EXPECT_EQ(StoredState(), before);
}

TEST_F(CaseEnvironmentTest, ApplyChecksTheFieldsAndChangesNothingOnARefusal)
{
    struct Case {
        const char* tt;
        const char* tb;
        const char* mt;
        const char* mb;
        const char* message; // null: accepted
    };
    // A top value without its bottom value is refused first, and a temperature pair without
    // moisture next. In the third row the bottom value is missing too, yet the message is about
    // abc, so unreadable text is reported before a missing partner. Four empty fields are a valid
    // condition.
    const Case cases[] = {
        {"20", "", "", "", "Corresponding top / bottom values must be given"},
        {"20", "20", "", "", "Temperature and moisture values must be defined"},
        {"abc", "", "", "", "abc"},
        {"", "", "", "", nullptr},
    };
    MessageRecorder recorder;
    Run([&](kvDialog* dialog) {
        AppCombo_SetIndex(AppGetControl(dialog, CaseCombo), 0);
        // The pick is dispatched by hand after the index is set, so that the dialog procedure acts
        // on the user's own condition.
        AppDispatchMessage(AnyWidget(dialog), CaseCombo, EV_COMBO_PICKED);
        // With the constant condition switched off, top and bottom can be entered separately, as
        // the rows of the table need.
        AppSetCheck(dialog, Uniform, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tt);
            RecordedMessages().clear();
            Type(dialog, TempTop, c.tt);
            Type(dialog, TempBottom, c.tb);
            Type(dialog, MoistTop, c.mt);
            Type(dialog, MoistBottom, c.mb);
            Click(dialog, Apply);
            if (c.message == nullptr) {
                EXPECT_TRUE(recorder.Lines().empty());
                EXPECT_TRUE(Enabled(dialog, DLG_OK));
            } else {
                ASSERT_EQ(recorder.Lines().size(), 1u);
                EXPECT_NE(recorder.Lines()[0].find(c.message), std::string::npos) << recorder.Lines()[0];
                EXPECT_FALSE(Enabled(dialog, DLG_OK));
            }
        }
        Click(dialog, DLG_CANCEL);
    });
}

TEST_F(CaseEnvironmentTest, StatusesFollowTheConditionAndOkSelectsOrGeneratesEnvironments)
{
    const int code = Run([](kvDialog* dialog) {
        AppCombo_SetIndex(AppGetControl(dialog, CaseCombo), 0);
        AppDispatchMessage(AnyWidget(dialog), CaseCombo, EV_COMBO_PICKED);
        EXPECT_TRUE(Enabled(dialog, TempTop));
        EXPECT_FALSE(Enabled(dialog, TempBottom)) << "constant through the thickness";

        // Top and bottom differ: every ply is interpolated, no condition shown.
        AppSetCheck(dialog, Uniform, 0);
        Type(dialog, TempTop, "20");
        Type(dialog, TempBottom, "70");
        Type(dialog, MoistTop, "0");
        Type(dialog, MoistBottom, "0");
        Click(dialog, Apply);
        for (int row : {0, 1}) {
            EXPECT_EQ(Cell(dialog, row, STATUS), "interp./extrap.");
            EXPECT_EQ(Cell(dialog, row, TEMPERATURE), "-");
            EXPECT_EQ(Cell(dialog, row, MOISTURE), "-");
        }

        // 20 degrees with B-values: P1 matches RT; P2 has 20 degrees without the set.
        Constant(dialog, "20", "0");
        ChooseSet(dialog, "B-values");
        Click(dialog, Apply);
        EXPECT_EQ(Cell(dialog, 0, STATUS), "match");
        EXPECT_EQ(Cell(dialog, 0, COMMENT), "RT");
        EXPECT_EQ(Cell(dialog, 0, SET), "B-values");
        EXPECT_EQ(Cell(dialog, 1, STATUS), "interp./extrap.");
        // The environment at 20 degrees is still named, although its lack of B-values makes the
        // ply interpolated.
        EXPECT_EQ(Cell(dialog, 1, COMMENT), "Room");

        // 45 degrees, nominal: both interpolated.
        Constant(dialog, "45", "0");
        ChooseSet(dialog, "Nominal");
        Click(dialog, Apply);
        EXPECT_EQ(Cell(dialog, 0, STATUS), "interp./extrap.");
        // No environment lies at 45 degrees, so there is no name to show.
        EXPECT_EQ(Cell(dialog, 0, COMMENT), "-");
        Click(dialog, DLG_OK);
    });
    ASSERT_EQ(code, DLG_OK);
    Handle caseItem = CurrentCase;
    EXPECT_STREQ(GetItemStringVar(VRC_EnvironmentName, caseItem), "User specified");
    EXPECT_STREQ(GetItemStringVar(VRC_StrengthSetName, caseItem), "Nominal");
    // Read from the case, so the checks below follow the stored value. For 45 the interpolation
    // gives 100 GPa + 20 GPa x 25 / -50 = 90 GPa.
    const double temperature = GetItemDoubleVar(VRC_Env_Temp_top, caseItem);
    EXPECT_EQ(GetItemDoubleVar(VRC_Env_Temp_bottom, caseItem), temperature);
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, p1), temperature);
    // P1 had data at 20 and 70 degrees only, so an environment found at the stored condition was
    // added by OK.
    Handle generated = FindPlyEnvironment(p1, temperature, GetItemDoubleVar(VRC_Env_Moist_top, caseItem));
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(GetItemIntVar(generated, VRPV_type), 1);
    // Hand interpolation between 20 degrees (100 GPa) and 70 degrees (80 GPa).
    EXPECT_NEAR(GetItemDoubleVar(VRP_E_1, p1), 100e9 + (100e9 - 80e9) * (temperature - 20.0) / (20.0 - 70.0), 1.0);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, p2), DBL_MAX) << "one data point determines nothing";
}

TEST_F(CaseEnvironmentTest, AHandSetLockedPlyKeepsItsChoiceThroughApplyAndOk)
{
    MessageRecorder recorder;
    const int code = Run(
        [](kvDialog* dialog) {
            // No row is selected yet, so this click brings a message and not the second dialog.
            Click(dialog, PlySetting);
            ASSERT_EQ(RecordedMessages().size(), 1u);
            EXPECT_EQ(RecordedMessages()[0], "Select a ply first");
            AppTree_SelectTopItem(0, AppGetControl(dialog, PlyList));
            // The second driver runs to its end within this click, so the row already shows its
            // choice in the checks that follow.
            Click(dialog, PlySetting);
            EXPECT_EQ(Cell(dialog, 0, STATUS), "forced");
            EXPECT_EQ(Cell(dialog, 0, COMMENT), "Hot");
            EXPECT_EQ(Cell(dialog, 0, LOCKED), "yes");
            EXPECT_TRUE(Enabled(dialog, DLG_OK)) << "a ply setting opens OK";
            AppCombo_SetIndex(AppGetControl(dialog, CaseCombo), 0);
            AppDispatchMessage(AnyWidget(dialog), CaseCombo, EV_COMBO_PICKED);
            Constant(dialog, "20", "0");
            // At 20 degrees an unlocked P1 would go to RT; the lock holds it on Hot, while P2
            // follows the condition.
            Click(dialog, Apply);
            EXPECT_EQ(Cell(dialog, 0, STATUS), "forced");
            EXPECT_EQ(Cell(dialog, 0, COMMENT), "Hot") << "a locked ply keeps its setting";
            EXPECT_EQ(Cell(dialog, 1, STATUS), "match");
            Click(dialog, DLG_OK);
        },
        [](kvDialog* dialog) {
            // This combo offers the environments of the selected ply alone, without an entry for a
            // condition of the user's own.
            const std::vector<std::string> environments = Combo(dialog, 1232);
            EXPECT_EQ(environments, (std::vector<std::string>{"Nominal", "RT", "Hot"}));
            AppCombo_SetIndex(AppGetControl(dialog, 1232), 2);
            // The strength sets in 1235 belong to the environment picked, so the pick is sent
            // before they are read.
            AppDispatchMessage(AnyWidget(dialog), 1232, EV_COMBO_PICKED);
            EXPECT_EQ(Combo(dialog, 1235), (std::vector<std::string>{"Nominal", "A-values", "B-values", "Minimum"}));
            AppSetCheck(dialog, 1413, 1);
            Click(dialog, DLG_OK);
        });
    ASSERT_EQ(code, DLG_OK);
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, p1), 70.0) << "P1 on its Hot environment";
    EXPECT_EQ(GetItemIntVar(p1, VRP_EnvLocked), 1);
    EXPECT_EQ(GetItemIntVar(p1, VRP_EnvForced), 1);
    // The modulus is the one stored for Hot, neither interpolated nor taken from the 20 degrees
    // applied to the case.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_E_1, p1), 80e9);
    EXPECT_EQ(GetItemIntVar(p2, VRP_EnvForced), 0);
}

} // namespace
