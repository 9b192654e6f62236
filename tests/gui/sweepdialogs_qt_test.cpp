// The sweep specification dialogs (ply-property sensitivity, carpet plot) on
// real widgets (offscreen): typing and picks reach the store, and each dialog
// is rendered for scripts/dialog-screenshots.sh.
#include "analysis/spec_fixture.h"

#include "gui/dialog_internal.h"
#include "support/qtdialogs.h"
#include "rules/rules.h"
#include "support/failuresetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

#include <optional>
#include <string>

namespace {

QWidget* WidgetOf(kvDialog* dialog, int id)
{
    return AppGetControl(dialog, id)->asQWidget();
}

void TypeInto(kvDialog* dialog, int id, const char* text)
{
    auto* edit = static_cast<QLineEdit*>(WidgetOf(dialog, id));
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(text));
    AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
    SettleEvents();
}

class QtSweepDialogTest : public SpecDialogTest {
protected:
    void SetUp() override
    {
        SpecDialogTest::SetUp();
        recorder.reset(); // messages would show as boxes: none are expected
        AppUseQtPlatform();
        savedMode_ = RunMode;
        RunMode = RUN_WINDOWED;
    }
    void TearDown() override
    {
        CloseOpened();
        Opened() = nullptr;
        SettleEvents();
        RunMode = savedMode_;
        AppUseHeadlessPlatform();
        for (int kind : {29, 30})
            RegisterAnalysisSpecOpener(kind, nullptr);
        RegisterAnalysisSpecDialog(63, nullptr);
        SpecDialogTest::TearDown();
    }
    int savedMode_ = 0;
};

// Tolerances typed into the ply-property sensitivity reach the laminate;
// the dialog is rendered with the failure analysis chosen.
TEST_F(QtSweepDialogTest, TheTemplateOfThePlyPropertySensitivityRenders)
{
    Open<LamSensPlyPropDlgProc>("DEFLAMSENPLP", 0);
    SettleEvents();
    ASSERT_TRUE(AppDialogHasWindow(Opened()));
    TypeInto(Opened(), 569, "2");
    TypeInto(Opened(), 570, "3");
    EXPECT_EQ(GetItemDoubleTblVar(VRL_TolMax, laminate, 0), ConvertFromUnit(GetVarQuantity(VRP_E_1), 3.0));
    AppSetCheck(Opened(), 347, 1);
    AppDispatchMessage(AnyWidget(Opened()), 347, EV_CLICKED);
    SettleEvents();
    SaveDialogScreenshot(Opened(), "DEFLAMSENPLP");
}

// A picked strength property of the carpet plot reaches the options; the
// dialog is rendered with it.
TEST_F(QtSweepDialogTest, TheTemplateOfTheCarpetPlotRenders)
{
    Open<CarpetPlotDlgProc>("DEFPLYCARPLOT", IT_PLY);
    SettleEvents();
    ASSERT_TRUE(AppDialogHasWindow(Opened()));
    auto* property = static_cast<QComboBox*>(WidgetOf(Opened(), 577));
    property->setCurrentIndex(9);
    emit property->activated(9);
    SettleEvents();
    EXPECT_EQ(GetItemIntVar(options, VRG_crp_resitem), VRG_crp_sigxt);
    TypeInto(Opened(), 136, "30");
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), 30.0);
    SaveDialogScreenshot(Opened(), "DEFPLYCARPLOT");
}

// The "Create ply" dialog on widgets: the created ply's name shows; Cancel
// removes the ply again.
TEST_F(QtSweepDialogTest, TheTemplateOfCreatePlyRenders)
{
    const int pliesBefore = GetItemCount(IT_PLY);
    AppHooks.dialogShown = [pliesBefore](kvDialog* dialog) {
        SettleEvents();
        EXPECT_EQ(GetItemCount(IT_PLY), pliesBefore + 1);
        SaveDialogScreenshot(dialog, "MICROMECHCREATEPLY");
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "MICROMECHCREATEPLY", CreatePlyDlgProc, 0), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(GetItemCount(IT_PLY), pliesBefore);
}

const std::string ShippedData = KORVAN_TEST_DATA_DIR "/../../data";

std::optional<std::string> ShippedRules(int index)
{
    return index == 0 ? std::optional<std::string>(ShippedData + "/rules") : std::nullopt;
}

// The visible top-level window whose title holds the text; null when none.
QWidget* WindowTitled(const char* text)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().contains(text))
            return widget;
    return nullptr;
}

void PicturePage(QWidget* page, const char* name)
{
    const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    if (page == nullptr || folder.isEmpty())
        return;
    page->resize(900, 560);
    SettleEvents();
    page->grab().save(QDir(folder).filePath(QString(name) + ".png"));
}

// OK with the shipped rules and reports opens the page of each analysis
// type in a result window; both are pictured.
TEST_F(QtSweepDialogTest, ThePlyPropertyReportsOpenTheirPages)
{
    for (const char* file : {"lamsen_ppro25d.kmf", "lamsen_pprofpf.kmf"})
        MacroRegistry.push_back(MacroFileEntry{0, -1, ShippedData + "/macros/" + file, {}, {}});
    ASSERT_EQ(LoadMacroHeaders(2), 2);
    ASSERT_EQ(CreateClipsEnvironment(), 0);
    ClearClipsEnvironment();
    SetClipsPathSource(ShippedRules);
    for (Handle ply : {plyA, plyB}) {
        MakeUnidirectionalPly(ply);
        AddCarbonStrengthSets(ply);
    }
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    AddVariableForces(loading, 100e3, 20e3);

    Open<LamSensPlyPropDlgProc>("DEFLAMSENPLP", 0);
    SettleEvents();
    TypeInto(Opened(), 569, "10");
    TypeInto(Opened(), 570, "20");
    AppDispatchMessage(AnyWidget(Opened()), DLG_OK, EV_CLICKED);
    SettleEvents();
    QWidget* behaviour = WindowTitled("Sensitivity to a ply property");
    ASSERT_NE(behaviour, nullptr);
    PicturePage(behaviour, "RESULT_lamsen_ppro25d");

    AppSetCheck(Opened(), 347, 1);
    AppDispatchMessage(AnyWidget(Opened()), 347, EV_CLICKED);
    AppDispatchMessage(AnyWidget(Opened()), DLG_OK, EV_CLICKED);
    SettleEvents();
    QWidget* failure = WindowTitled("Failure sensitivity to a ply property");
    ASSERT_NE(failure, nullptr);
    PicturePage(failure, "RESULT_lamsen_pprofpf");
    SetClipsPathSource(nullptr);
    CloseOpenResultWindows();
}

} // namespace
