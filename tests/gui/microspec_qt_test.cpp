// The micromechanics specification on real widgets (offscreen): fibres
// chosen through the item selection, a multiple fraction and a typed areal
// mass reach the specification, and the dialog and the page of the report
// over a fraction range are rendered for scripts/dialog-screenshots.sh.
#include "analysis/spec_fixture.h"

#include "gui/dialog_internal.h"
#include "support/qtdialogs.h"
#include "rules/rules.h"
#include "scratch.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

#include <optional>
#include <string>

namespace {

// Drives the micromechanics specification on real widgets, from choosing fibres to the finished
// report pages. SetUp fills the store with two fibres and a matrix and defines two models by hand,
// which is enough for the first test. The report test replaces these models with those from the
// shipped rules and adds the elastic constants. Dialogs that open on top of the specification are
// driven through the dialogShown hook, which has to be set before the click that opens them. The
// specification state, the models and the selections are global, so TearDown clears them.
class QtMicroSpecDialogTest : public SpecDialogTest {
protected:
    void SetUp() override
    {
        SpecDialogTest::SetUp();
        recorder.reset(); // messages would show as boxes: none are expected
        AppUseQtPlatform();
        savedMode_ = RunMode;
        RunMode = RUN_WINDOWED;
        for (const char* name : {"T300", "E-glass"}) {
            Handle fiber = CreateStoreItem(IT_FIBER);
            SetItemStringVar(VRFI_Name, fiber, name);
            SetItemDoubleVar(1800.0, VRFI_rho, fiber);
        }
        Handle matrix = CreateStoreItem(IT_MATRIX);
        SetItemStringVar(VRMA_Name, matrix, "Epoxy");
        SetItemDoubleVar(1200.0, VRMA_rho, matrix);
        MicSpecState = MicromechanicsSpecState{};
        // Models are kept in a global list, so it is emptied before the two are added.
        MicMecFreeModels();
        MicMecDefineModel("Rule of mixtures", "mm-rule-of-mixtures", MICMEC_RULES);
        MicMecDefineModel("Halpin-Tsai", "mm-halpin-tsai", MICMEC_RULES);
    }
    void TearDown() override
    {
        CloseOpened();
        Opened() = nullptr;
        // Events still pending for the closed dialog are handled while the Qt platform is in
        // place, before the switch to the headless one.
        SettleEvents();
        RunMode = savedMode_;
        AppUseHeadlessPlatform();
        ForgetAllSelected();
        DeleteArray(&AnalysisSelection.fractions);
        DeleteArray(&AnalysisSelection.directionalities);
        MicSpecState = MicromechanicsSpecState{};
        MicMecFreeModels();
        SpecDialogTest::TearDown();
    }
    int savedMode_ = 0;
};

// Adds the fibre of that candidate row through "Select" and OK.
void SelectFiber(kvDialog* dialog, int row)
{
    // The selection dialog runs inside the click on 669, so the hook does the work: it marks the
    // row, moves it over with 220 and accepts with OK.
    AppHooks.dialogShown = [row](kvDialog* select) {
        SettleEvents();
        AppListBox_Select(row, AppGetControl(select, 106));
        AppDispatchMessage(AnyWidget(select), 220, EV_CLICKED);
        AppDispatchMessage(AnyWidget(select), DLG_OK, EV_CLICKED);
    };
    AppDispatchMessage(AnyWidget(dialog), 669, EV_CLICKED);
    AppHooks.dialogShown = nullptr;
}

TEST_F(QtMicroSpecDialogTest, TheTemplateOfTheMicromechanicsSpecificationRenders)
{
    Open<MicromechanicsSpecProc>("MICROMECHANICSPEC", 0);
    SettleEvents();
    ASSERT_TRUE(AppDialogHasWindow(Opened()));
    // Halpin-Tsai is shown although it was defined second, so the choice does not simply follow
    // the order of definition.
    EXPECT_EQ(AppCombo_GetText(AppGetControl(Opened(), 678)).value_or(""), "Halpin-Tsai");
    // The matrix is listed without having been selected; the store holds only this one.
    EXPECT_EQ(ListRows(653), std::vector<std::string>{"Epoxy"});
    SelectFiber(Opened(), 0);
    EXPECT_EQ(ListRows(668), std::vector<std::string>{"T300"});
    Press(696);
    auto* mass = static_cast<QLineEdit*>(AppGetControl(Opened(), 729)->asQWidget());
    // The text is typed into the widget itself, and the focus-out then makes the dialog take it
    // over into the specification.
    mass->setFocus();
    mass->insert("250");
    AppDispatchMessage(AnyWidget(Opened()), 729, EV_EDIT_FOCUS_OUT);
    SettleEvents();
    EXPECT_EQ(Text(673), "Variable: V_f = 30.0 to 70.0 step 1.0");
    EXPECT_EQ(GetItemDoubleVar(VRPM_FValueSel, GetNthItem(0, IT_PLYMIC)), 1.0);
    EXPECT_GT(GetItemDoubleVar(VRPM_m_Af, GetNthItem(0, IT_PLYMIC)), 0.0);
    SaveDialogScreenshot(Opened(), "MICROMECHANICSPEC");
}

// The visible top-level window whose title holds the text; null when none.
QWidget* WindowTitled(const char* text)
{
    // The title only has to contain the text. The title of the first report page is also the start
    // of the per-fibre one, so that page has to be looked up before the second one opens.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().contains(text))
            return widget;
    return nullptr;
}

// The result window of that title, which must be open, pictured when
// KORVAN_SCREENSHOT_DIR names a folder.
void PicturePage(const char* title, const char* name)
{
    // Checked before the folder is looked at, so a missing page fails the test even when no
    // pictures are wanted.
    QWidget* page = WindowTitled(title);
    ASSERT_NE(page, nullptr) << title;
    const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // The events are settled after the resize so that the layout has its new size before the
    // picture is taken.
    page->resize(900, 1000);
    SettleEvents();
    page->grab().save(QDir(folder).filePath(QString(name) + ".png"));
}

// Index 0 gives the shipped rules folder and any other index gives nothing, so there is one folder
// to search.
std::optional<std::string> ShippedRules(int index)
{
    return index == 0 ? std::optional<std::string>(KORVAN_TEST_DATA_DIR "/../../data/rules") : std::nullopt;
}

// OK over a fraction range of 30 to 70 % opens the shipped report's page:
// the table of ply constants and the line plot of the moduli.
TEST_F(QtMicroSpecDialogTest, TheReportOverAFractionRangeOpensItsPage)
{
    const std::string macros = KORVAN_TEST_DATA_DIR "/../../data/macros";
    // HOME points to a scratch folder with its own settings file, so the macro path comes from
    // there and not from the settings of whoever runs the test.
    ScratchFolder home;
    EnvSetting homeSetting("HOME", home.path().c_str());
    home.Write("korvanrc", "MacroPath=\"" + macros + "\"\n");
    ReadSettingsFile();
    for (const char* file : {"micromech_fraction.kmf", "micromech_fraction_fibers.kmf"})
        MacroRegistry.push_back(MacroFileEntry{0, -1, macros + "/" + file, {}, {}});
    ASSERT_EQ(LoadMacroHeaders(2), 2);
    ASSERT_EQ(CreateClipsEnvironment(), 0);
    SetClipsPathSource(ShippedRules);
    // Drops the two models SetUp defined before the extension is started on the shipped rules. The
    // CLIPS environment and the path source are set up first.
    MicMecFreeModels();
    ASSERT_EQ(InitMicromechanicsExtension(), 1);
    // One row per fibre in the order SetUp created them, T300 then E-glass, with columns in the
    // order of vars below. The glass is isotropic: 72e9 / (2 * 1.22) gives about 29.5e9 for the
    // shear modulus.
    const double fibres[2][5] = {{230e9, 15e9, 24e9, 0.2, 0.3}, {72e9, 72e9, 29.5e9, 0.22, 0.22}};
    for (int n = 0; n < 2; ++n) {
        const int vars[] = {VRFI_E_l, VRFI_E_t, VRFI_G_lt, VRFI_nu_lt, VRFI_nu_tt};
        for (int k = 0; k < 5; ++k)
            SetItemDoubleVar(fibres[n][k], vars[k], GetNthItem(n, IT_FIBER));
    }
    Handle matrix = GetNthItem(0, IT_MATRIX);
    // The first entry spells out std::pair, which fixes the type for the shorter entries after it.
    for (auto [var, value] : {std::pair{VRMA_E, 3.5e9}, {VRMA_G, 1.3e9}, {VRMA_nu, 0.35}})
        SetItemDoubleVar(value, var, matrix);

    Open<MicromechanicsSpecProc>("MICROMECHANICSPEC", 0);
    SettleEvents();
    SelectFiber(Opened(), 0);
    Press(696);
    // The range is typed in percent; 30 to 70 in steps of 10 gives five fractions.
    AppHooks.dialogShown = [](kvDialog* range) {
        SettleEvents();
        AppEdit_SetText("30", AppGetControl(range, DLG_FROM));
        AppEdit_SetText("70", AppGetControl(range, DLG_TO));
        AppEdit_SetText("10", AppGetControl(range, DLG_STEP));
        AppDispatchMessage(AnyWidget(range), DLG_OK, EV_CLICKED);
    };
    Click(675);
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(MicSpecViewType(), 115);
    EXPECT_EQ(Text(673), "Variable: V_f = 30.0 to 70.0 step 10.0");
    Click(656);
    SettleEvents();
    PicturePage("Ply constants over the fibre fraction", "RESULT_micromech_fraction");

    // Both fibres: one curve per fibre.
    SelectFiber(Opened(), 1);
    // With a second fibre the view type changes from 115 to 120, and with it the report that 656
    // opens.
    EXPECT_EQ(MicSpecViewType(), 120);
    Click(656);
    SettleEvents();
    PicturePage("Ply constants over the fibre fraction, per fibre", "RESULT_micromech_fraction_fibers");
    CloseOpenResultWindows();
    MicMecFreeModels();
    // The path source is global and is not reset by TearDown.
    SetClipsPathSource(nullptr);
}

} // namespace
