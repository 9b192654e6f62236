// Tests of the metal sandwich dialogs, driven headless through their
// procedures: the editor derives the gap of a flanged core, builds and
// commits the lay-up with its core ply, and leaves the stored laminate and
// its core ply alone when OK is refused and the dialog is cancelled; the
// local-load dialog checks the allowed deflection and the application areas
// and deletes the plate FE results only when it stores new settings.
#include "laminate/laminate_fixture.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "special/special.h"
#include "support/messages.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Young's modulus in Pa and Poisson's ratio of the wall ply. They are isotropic, so its shear
// modulus must be E / (2 (1 + nu)), which for nu = 0.3 is the E / 2.6 in SetUp.
constexpr double Ew = 210e9, NuW = 0.3;

class MetalSandwichDialogTest : public LaminateTest {
protected:
    // Prepares the wall ply that the dialogs offer. Mind the argument order of the item setters:
    // SetItemIntVar takes the variable before the value, SetItemDoubleVar the value before the
    // variable.
    void SetUp() override
    {
        LaminateTest::SetUp();
        RegisterSpecialAnalysisDialogs();
        savedBank = AppSettings.DataBankDir;
        // AppSettings is global, so the previous directory is kept here and put back in TearDown;
        // otherwise later tests would read this data bank.
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        // The last constant is left undefined (DBL_MAX), because the dialog itself supplies the
        // wall thicknesses.
        Handle steel = MakePly("Steel", {Ew, Ew, Ew / 2.6, NuW, DBL_MAX});
        SetItemIntVar(VRP_Physical, 3, steel);
        SetItemIntVar(VRP_Mechanical, 1, steel);
        // The load dialog stores its settings in this item; the derived fixture's tests read them
        // back through it.
        options = GetCurrentItem(IT_GENERAL);
    }

    void TearDown() override
    {
        AppSettings.DataBankDir = savedBank;
        LaminateTest::TearDown();
    }

    // A new sandwich laminate named as given, current.
    Handle NewSandwich(const char* name, int coreType = MSCT_I)
    {
        // The new laminate has to be the current one, since Run hands no item to the dialog, only
        // the item type.
        Handle laminate = MakeLaminate(name);
        SetItemIntVar(VRL_Type, 3, laminate);
        SetItemIntVar(VRL_MS_CoreType, coreType, laminate);
        return laminate;
    }

    // Runs the dialog on the current item with the driver.
    static int Run(const char* name, DialogProc proc, intptr_t value, std::function<void(kvDialog*)> driver)
    {
        // The driver runs from the shown hook and has to end the dialog by a click, as there is no
        // user to do it. The hook is cleared afterwards because drivers capture locals of the test
        // by reference, which must not be called once the test is over.
        AppHooks.dialogShown = [driver](kvDialog* dialog) { driver(dialog); };
        const int code = AppRunDialog(nullptr, name, proc, value);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    // Types the SI value into the field in its display unit and leaves it
    // (an undefined value empties the field).
    static void Type(kvDialog* dialog, int id, double value, int quantity = QC_THICKNESS)
    {
        // The buffer starts empty, so DBL_MAX skips the formatting and clears the field. QC_PLAIN
        // values such as ratios and angles are written without conversion.
        char text[64] = "";
        if (value != DBL_MAX)
            std::snprintf(text, sizeof text, "%.12g", quantity == QC_PLAIN ? value : ConvertToUnit(quantity, value));
        AppEdit_SetText(text, AppGetControl(dialog, id));
        // Setting the text alone tells the procedure nothing here; the focus-out event makes it
        // take over the value and derive the dependent fields.
        AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
    }

    static void Click(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }

    static bool Enabled(kvDialog* dialog, int id) { return AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id))); }

    // The thicknesses of the I-core example typed in.
    static void TypeThicknesses(kvDialog* dialog)
    {
        // The numbers fix the values expected later: the height 0.04 less two faces of 0.003
        // leaves a core of 0.034, and the last entry, 0.1, is 2p, which is stored as p = 0.05.
        Type(dialog, 1071, 0.003);
        Type(dialog, 1171, 0.003);
        Type(dialog, 1085, 0.005);
        Type(dialog, 1077, 0.04);
        Type(dialog, 1059, 0.1);
    }

    Handle options = nullptr;
    std::string savedBank;
};

TEST_F(MetalSandwichDialogTest, AFlangedCoreDerivesItsGapAndOkBuildsTheLayup)
{
    NewSandwich("O1", MSCT_O);
    const int code = Run("METALSANDWICHDLG", HandleMetalSandwichDlg, IT_LAMINATE, [&](kvDialog* dialog) {
        EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Metal sandwich specification");
        EXPECT_TRUE(DlgIsChecked(dialog, 1056));
        EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 1079)), "Steel");
        EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 1178)), "none");
        TypeThicknesses(dialog);
        // The core height follows from the others and is not typed.
        EXPECT_FALSE(Enabled(dialog, 318));
        // With f_1 = 0.04 the gap is what remains of 2p: 0.1 - 0.04 = 0.06. Field 1065 shows half
        // of it, 0.03.
        Type(dialog, 1091, 0.04);
        // While the dialog is open, its working values are read through the current laminate item.
        Handle copy = GetCurrentItem(IT_LAMINATE);
        EXPECT_NEAR(GetItemDoubleVar(VRL_MS_g, copy), 0.06, 1e-12);
        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 1065)),
                  std::to_string(static_cast<int>(ConvertToUnit(QC_THICKNESS, 0.03) + 0.5)));
        EXPECT_FALSE(Enabled(dialog, 1065));
        EXPECT_FALSE(Enabled(dialog, 1088)); // f_2 and theta belong to the V core
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(code, DLG_OK);
    // The laminate is looked up by name after OK, so the test does not depend on the item created
    // above surviving the commit.
    Handle laminate = FindItemByTypeName(IT_LAMINATE, "O1");
    ASSERT_NE(laminate, nullptr);
    // Three layers but, below, two distinct plies: the faces share the steel ply and the core has
    // its own, named after the laminate.
    EXPECT_EQ(ChildrenOf(laminate, IT_FLAYER).size(), 3u);
    Handle core = FindItemByTypeName(IT_PLY, "Metal core O1");
    ASSERT_NE(core, nullptr);
    EXPECT_NEAR(GetItemDoubleVar(VRP_t, core), 0.034, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_MS_p, laminate), 0.05, 1e-12);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_nplies), 2);
}

TEST_F(MetalSandwichDialogTest, ARefusedCorePlyNameThenCancelLeavesTheStoredSandwich)
{
    NewSandwich("A");
    // A first run commits a complete sandwich, so that the second one has a stored laminate and
    // core ply to lose.
    ASSERT_EQ(Run("METALSANDWICHDLG", HandleMetalSandwichDlg, IT_LAMINATE, [&](kvDialog* dialog) {
                  TypeThicknesses(dialog);
                  Click(dialog, DLG_OK);
              }),
              DLG_OK);
    Handle stored = FindItemByTypeName(IT_LAMINATE, "A");
    Handle core = FindItemByTypeName(IT_PLY, "Metal core A");
    ASSERT_NE(core, nullptr);
    // Occupies the name that the dialog would give the core ply once the laminate is renamed to B.
    Handle foreign = MakePly("Metal core B");
    SetCurrentItem(stored);
    // Created after the first run, so the count below covers the second run alone.
    MessageRecorder messages;
    const int code = Run("METALSANDWICHDLG", HandleMetalSandwichDlg, IT_LAMINATE, [&](kvDialog* dialog) {
        AppEdit_SetText("B", AppGetControl(dialog, 314));
        AppDispatchMessage(AnyWidget(dialog), 314, EV_EDIT_FOCUS_OUT);
        // The refused OK leaves the dialog open; that is why the Cancel after it still decides the
        // end code.
        Click(dialog, DLG_OK);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(code, DLG_CANCEL);
    ASSERT_EQ(messages.Lines().size(), 1u);
    EXPECT_EQ(messages.Lines()[0], "Ply named 'Metal core B' already exist");
    // Handles are compared, not just names: an item deleted and rebuilt under the same name would
    // fail here.
    EXPECT_EQ(FindItemByTypeName(IT_LAMINATE, "A"), stored);
    EXPECT_EQ(FindItemByTypeName(IT_PLY, "Metal core A"), core);
    EXPECT_EQ(FindItemByTypeName(IT_PLY, "Metal core B"), foreign);
    EXPECT_STREQ(GetItemStringVar(VRL_MS_core, stored), "Metal core A");
    EXPECT_EQ(ChildrenOf(stored, IT_FLAYER).size(), 3u);
}

TEST_F(MetalSandwichDialogTest, EmptyDimensionsAndABadAngleAreRefused)
{
    NewSandwich("V1", MSCT_V);
    MessageRecorder messages;
    const int code = Run("METALSANDWICHDLG", HandleMetalSandwichDlg, IT_LAMINATE, [&](kvDialog* dialog) {
        // Nothing is typed yet, so this OK gives the first of the three messages; the thicknesses
        // are checked before the other dimensions.
        Click(dialog, DLG_OK);
        TypeThicknesses(dialog);
        // Two of f_2 and theta open: nothing is derived.
        Type(dialog, 1091, 0.02);
        // The field takes half the gap, so 0.01 means g = 0.02 in the angle formula below.
        Type(dialog, 1065, 0.01);
        EXPECT_TRUE(Enabled(dialog, 1088));
        EXPECT_TRUE(Enabled(dialog, 1068));
        Click(dialog, DLG_OK);
        // With f_2 the angle follows from 2p = f1 + 2 f2 + g + 2 hc/tan(theta).
        Type(dialog, 1088, 0.01);
        EXPECT_FALSE(Enabled(dialog, 1068));
        Handle copy = GetCurrentItem(IT_LAMINATE);
        // In numbers: 0.068 / (0.1 - 0.02 - 0.02 - 0.02) = 1.7, an angle of about 59.5 degrees.
        EXPECT_NEAR(GetItemDoubleVar(VRL_MS_theta, copy), std::atan(2.0 * 0.034 / (0.1 - 0.02 - 0.02 - 0.02)) * 180.0 / PI,
                    1e-9);
        // The derived angle field is disabled, so it is enabled by force to get an out-of-range
        // value past the derivation and up to the check at OK.
        AppEnableWidget(AnyWidget(AppGetControl(dialog, 1068)), 1);
        Type(dialog, 1068, 95.0, QC_PLAIN);
        Click(dialog, DLG_OK);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(code, DLG_CANCEL);
    ASSERT_EQ(messages.Lines().size(), 3u);
    EXPECT_NE(messages.Lines()[0].find("Thicknesses must be defined"), std::string::npos);
    EXPECT_NE(messages.Lines()[1].find("Dimensions must be defined"), std::string::npos);
    EXPECT_NE(messages.Lines()[2].find("Value must be in range theta 0 ... 90"), std::string::npos);
    EXPECT_EQ(FindItemByTypeName(IT_PLY, "Metal core V1"), nullptr);
}

// ---- local-load dialog ----

class MetalSwLoadDialogTest : public MetalSandwichDialogTest {
protected:
    void SetUp() override
    {
        MetalSandwichDialogTest::SetUp();
        plate = CreateStoreItem(IT_PLATE);
        // The plate names its laminate "S"; each test has to create a sandwich of that name before
        // it runs the dialog.
        SetItemStringVar(VRT_Lam, plate, "S");
        SetItemDoubleVar(1.0, VRT_a, plate);
        SetItemDoubleVar(1.0, VRT_b, plate);
        load = CreateStoreItem(IT_PLATELOAD);
        SetItemIntVar(VRTL_Type, 1, load);
        SetItemIntVar(VRG_MS_approach, 0, CurrentCase);
    }

    // The messages of an OK with the deflection ratio and c_a = c_b typed.
    std::vector<std::string> Ok(double ratio, double ca, int* code = nullptr)
    {
        // A recorder per call keeps the messages of successive runs apart; the lines are returned
        // as a copy, since it ends with the call.
        MessageRecorder messages;
        const int end = Run("METALSWLOADDLG", HandleMetalSwLoadDlg, IT_PLATE, [&](kvDialog* dialog) {
            Type(dialog, 1098, ratio, QC_PLAIN);
            Type(dialog, 1096, ca, QC_LENGTH);
            Type(dialog, 1097, ca, QC_LENGTH);
            Click(dialog, DLG_OK);
            // An end code of 0 means that OK was refused and the dialog is still open. Cancel then
            // ends it, so callers see DLG_CANCEL for a refusal.
            if (AppGetEndCode(dialog) == 0)
                Click(dialog, DLG_CANCEL);
        });
        if (code != nullptr)
            *code = end;
        return messages.Lines();
    }

    Handle plate = nullptr;
    Handle load = nullptr;
};

TEST_F(MetalSwLoadDialogTest, TheAllowedDeflectionAndTheAreaAreChecked)
{
    Handle sandwich = NewSandwich("S", MSCT_O);
    SetItemDoubleVar(0.05, VRL_MS_p, sandwich);
    const struct {
        int coreType;
        double ratio, ca;
        const char* message; // null: stored
    } cases[] = {
        {MSCT_O, 0.0, 0.04, "Allowed range: 0 < delta/h <= 1"},
        {MSCT_O, 1.5, 0.04, "Allowed range: 0 < delta/h <= 1"},
        {MSCT_O, DBL_MAX, 0.04, "Delta/h must be defined"},
        {MSCT_O, 1.0, DBL_MAX, "Load application area must be defined"},
        {MSCT_O, 1.0, 0.06, "Requirement for load application area: c_a <= p and c_b <= p"},
        {MSCT_I, 1.0, 0.06, nullptr},
        {MSCT_O, 1.0, 0.04, nullptr},
    };
    for (const auto& c : cases) {
        // The same laminate changes its core type from case to case, so the plate's reference by
        // name stays valid. Each case types all three fields, so values stored by an earlier one
        // do not matter.
        SetItemIntVar(VRL_MS_CoreType, c.coreType, sandwich);
        int code = 0;
        const std::vector<std::string> lines = Ok(c.ratio, c.ca, &code);
        if (c.message == nullptr) {
            EXPECT_EQ(code, DLG_OK) << c.ratio << " " << c.ca;
            EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines[0]);
            EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRG_MS_c_a, options), c.ca);
            EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRG_MS_deflection, options), c.ratio);
        } else {
            EXPECT_EQ(code, DLG_CANCEL) << c.message;
            // Exactly one message: the checks stop at the first failure.
            ASSERT_EQ(lines.size(), 1u) << c.message;
            EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
        }
    }
}

TEST_F(MetalSwLoadDialogTest, PlateResultsGoOnlyWhenNewSettingsAreStored)
{
    Handle sandwich = NewSandwich("S", MSCT_I);
    SetItemDoubleVar(0.05, VRL_MS_p, sandwich);
    ASSERT_TRUE(Ok(0.5, 0.04).empty());
    // The reserve factor and the FE result item are set by hand to stand for a finished analysis.
    SetItemDoubleVar(2.0, VRG_MS_RF_pl, options);
    CreateStoreItem(IT_PFEARES);
    // Unchanged: kept. A refused change: kept. A stored change: gone.
    ASSERT_TRUE(Ok(0.5, 0.04).empty());
    EXPECT_NE(GetCurrentItem(IT_PFEARES), nullptr);
    EXPECT_FALSE(Ok(0.5, 0.2).empty());
    EXPECT_NE(GetCurrentItem(IT_PFEARES), nullptr);
    EXPECT_TRUE(Ok(0.5, 0.03).empty());
    EXPECT_EQ(GetCurrentItem(IT_PFEARES), nullptr);
    // Storing new settings also resets the reserve factor to undefined, not only the result items.
    EXPECT_EQ(GetItemDoubleVar(VRG_MS_RF_pl, options), DBL_MAX);
}

} // namespace
