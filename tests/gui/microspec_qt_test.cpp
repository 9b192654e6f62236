// The micromechanics specification on real widgets (offscreen): fibres
// chosen through the item selection, a multiple fraction and a typed areal
// mass reach the specification, and the dialog is rendered for
// scripts/dialog-screenshots.sh.
#include "analysis/spec_fixture.h"

#include "gui/dialog_internal.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

namespace {

void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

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
        MicMecFreeModels();
        MicMecDefineModel("Rule of mixtures", "mm-rule-of-mixtures", MICMEC_RULES);
        MicMecDefineModel("Halpin-Tsai", "mm-halpin-tsai", MICMEC_RULES);
    }
    void TearDown() override
    {
        CloseOpened();
        Opened() = nullptr;
        Settle();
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

void Screenshot(kvDialog* dialog, const char* name)
{
    const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        AnyWidget(dialog)->asQWidget()->grab().save(QDir(folder).filePath(QString(name) + ".png"));
}

TEST_F(QtMicroSpecDialogTest, TheTemplateOfTheMicromechanicsSpecificationRenders)
{
    Open<MicromechanicsSpecProc>("MICROMECHANICSPEC", 0);
    Settle();
    ASSERT_TRUE(AppDialogHasWindow(Opened()));
    EXPECT_EQ(AppCombo_GetText(AppGetControl(Opened(), 678)).value_or(""), "Halpin-Tsai");
    EXPECT_EQ(ListRows(653), std::vector<std::string>{"Epoxy"});
    AppHooks.dialogShown = [](kvDialog* select) {
        Settle();
        AppListBox_Select(0, AppGetControl(select, 106));
        AppDispatchMessage(AnyWidget(select), 220, EV_CLICKED);
        AppDispatchMessage(AnyWidget(select), DLG_OK, EV_CLICKED);
    };
    Click(669);
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(ListRows(668), std::vector<std::string>{"T300"});
    Press(696);
    auto* mass = static_cast<QLineEdit*>(AppGetControl(Opened(), 729)->asQWidget());
    mass->setFocus();
    mass->insert("250");
    AppDispatchMessage(AnyWidget(Opened()), 729, EV_EDIT_FOCUS_OUT);
    Settle();
    EXPECT_EQ(Text(673), "Variable: V_f = 30.0 to 70.0 step 1.0");
    EXPECT_EQ(GetItemDoubleVar(VRPM_FValueSel, GetNthItem(0, IT_PLYMIC)), 1.0);
    EXPECT_GT(GetItemDoubleVar(VRPM_m_Af, GetNthItem(0, IT_PLYMIC)), 0.0);
    Screenshot(Opened(), "MICROMECHANICSPEC");
}

} // namespace
