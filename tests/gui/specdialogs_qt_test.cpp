// The laminate specification dialogs and the analysis options on real
// widgets (offscreen): clicks and typing reach the store, and every dialog
// is rendered for scripts/dialog-screenshots.sh.
#include "analysis/spec_fixture.h"

#include "gui/dialog_internal.h"
#include "support/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

namespace {

QWidget* WidgetOf(kvDialog* dialog, int id)
{
    return AppGetControl(dialog, id)->asQWidget();
}

void ClickOn(kvDialog* dialog, int id)
{
    static_cast<QAbstractButton*>(WidgetOf(dialog, id))->click();
    SettleEvents();
}

void TypeInto(kvDialog* dialog, int id, const char* text)
{
    auto* edit = static_cast<QLineEdit*>(WidgetOf(dialog, id));
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(text));
    SettleEvents();
}

class SpecDialogQtTest : public SpecDialogTest {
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
        // Each test closes its modeless dialogs, which delete themselves.
        Opened() = nullptr;
        SettleEvents();
        CloseOpenResultWindows();
        RunMode = savedMode_;
        AppUseHeadlessPlatform();
        SpecDialogTest::TearDown();
    }

    // Runs a modal dialog on widgets; the body acts on it once shown.
    static int RunShown(const char* name, DialogProc proc, std::function<void(kvDialog*)> body, intptr_t value = 0)
    {
        AppHooks.dialogShown = [body](kvDialog* dialog) {
            SettleEvents();
            body(dialog);
        };
        const int closed = AppRunDialog(nullptr, name, proc, value);
        AppHooks.dialogShown = nullptr;
        return closed;
    }

    static void CloseOpened()
    {
        ClickOn(Opened(), DLG_CANCEL);
        Opened() = nullptr;
        SettleEvents();
    }

    int savedMode_ = 0;
};

// The load response dialog takes clicks and typing: FPF enables the options,
// "Load response" and a typed theta reach the store through OK.
TEST_F(SpecDialogQtTest, LoadResponseTakesClicksAndTyping)
{
    AddMacro(34, 1, "Laminate load response", std::string(KORVAN_BIN_DIR) + "/macros/lamloadrsp.kmf");
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    ASSERT_TRUE(AppDialogHasWindow(Opened()));
    SettleEvents();
    ClickOn(Opened(), 549);
    EXPECT_TRUE(WidgetOf(Opened(), 357)->isEnabled());
    SaveDialogScreenshot(Opened(), "DEFLAMLRSP");
    ClickOn(Opened(), 488);
    EXPECT_FALSE(WidgetOf(Opened(), 357)->isEnabled());
    TypeInto(Opened(), 358, "30");
    ClickOn(Opened(), DLG_OK);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), 30.0);
    EXPECT_EQ(GetCurrentItem(IT_LOADING), loading);
    ClickOn(Opened(), DLG_CANCEL);
}

// The analysis options on widgets: a typed factor and a chosen combo entry
// are stored on OK.
TEST_F(SpecDialogQtTest, AnalysisOptionsStoreWhatWasTyped)
{
    const int closed = RunShown("LAMADLG", OptionDlgCallback, [](kvDialog* dialog) {
        SaveDialogScreenshot(dialog, "LAMADLG");
        TypeInto(dialog, 341, "1.5");
        static_cast<QComboBox*>(WidgetOf(dialog, 1483))->setCurrentIndex(3);
        ClickOn(dialog, 197);
        ClickOn(dialog, DLG_OK);
    });
    EXPECT_EQ(closed, DLG_OK);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, options), 1.5);
    EXPECT_EQ(OptionInt(VRG_NL_substeps), 3);
    EXPECT_EQ(OptionInt(VRG_DLFBase), 0);
}

// The other dialogs, rendered.
TEST_F(SpecDialogQtTest, TheTemplatesOfTheSpecificationDialogsRender)
{
    RunShown("FAILFUNCPARAMDLG", FailureParamsDlgProc, [](kvDialog* dialog) {
        SaveDialogScreenshot(dialog, "FAILFUNCPARAMDLG");
        ClickOn(dialog, DLG_CANCEL);
    });
    RunShown("MULTIFAILCRITDLG", MultiFailCritDlgProc, [](kvDialog* dialog) {
        AppListBox_Select(1, AppGetControl(dialog, 1315));
        ClickOn(dialog, 220);
        SaveDialogScreenshot(dialog, "MULTIFAILCRITDLG");
        ClickOn(dialog, DLG_CANCEL);
    });
    BehaviorParamRange range{-90, 90, 1};
    AppHooks.dialogShown = [](kvDialog* dialog) {
        SettleEvents();
        SaveDialogScreenshot(dialog, "ANGLEDLG");
        ClickOn(dialog, DLG_CANCEL);
    };
    EXPECT_EQ(RunAngleRangeDialog(nullptr, &range, IT_LAMINATE, 0), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;

    Open<LamStrengthDlgProc>("DEFLAMSTRENGTH", IT_LAMINATE);
    SettleEvents();
    SaveDialogScreenshot(Opened(), "DEFLAMSTRENGTH");
    CloseOpened();
    Open<BehaviorSpecDlgProc>("DEFPLY2DDLG", IT_LAMINATE);
    SettleEvents();
    SaveDialogScreenshot(Opened(), "DEFPLY2DDLG");
    CloseOpened();
    Open<BehaviorSpecDlgProc>("DEFPLAM25DDLG", IT_P_LAMINATE);
    SettleEvents();
    SaveDialogScreenshot(Opened(), "DEFPLAM25DDLG");
    CloseOpened();
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    SettleEvents();
    ClickOn(Opened(), 347);
    SaveDialogScreenshot(Opened(), "DEFLAMSENLOR");
    CloseOpened();
}

// The free-edge dialogs on widgets: a click on NZE 5 and typed thicknesses
// reach the store through OK; the specification and the result dialog are
// rendered.
TEST_F(SpecDialogQtTest, TheFreeEdgeDialogsTakeClicksAndRender)
{
    SetItemStringVar(VRD_Name, loading, "Nx");
    ResetAnalysisOptions();
    Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
    SettleEvents();
    SaveDialogScreenshot(Opened(), "FESDLG");
    const int closed = RunShown("FESOLMESHDLG", FreeEdgeMeshDlgProc, [](kvDialog* dialog) {
        ClickOn(dialog, 293);
        TypeInto(dialog, 496, "10");
        TypeInto(dialog, 497, "20");
        SaveDialogScreenshot(dialog, "FESOLMESHDLG");
        ClickOn(dialog, DLG_OK);
    });
    EXPECT_EQ(closed, DLG_OK);
    EXPECT_EQ(FormatFreeEdgeMeshText(), "NZE=5;Z-BIAS=10/20/40/20/10;Y-BIAS/NYE=2/10,8/10,90/10");
    CloseOpened();

    Handle result = CreateStoreItem(IT_FESRES);
    SetItemStringVar(VRFR_LamName, result, "L1");
    SetItemStringVar(VRFR_LoadName, result, "Nx");
    SetItemStringVar(VRFR_MeshName, result, "NZE=3;Z-BIAS=15/70/15;YBIAS/NYE=2/10,8/10,90/10");
    SetItemIntVar(VRFR_zn, 5, result);
    AddMacro(37, 67, "Interlaminar stresses at the interface");
    AddMacro(37, 68, "Interlaminar stresses at the interfaces");
    Open<FreeEdgeResultDlgProc>("FERESULTDLG", 0);
    SettleEvents();
    SaveDialogScreenshot(Opened(), "FERESULTDLG");
    CloseOpened();
}

// The range dialog on widgets: typed values reach the record through OK.
TEST_F(SpecDialogQtTest, TheRangeDialogTakesTypingAndRenders)
{
    ParameterRange range = {30.0, 70.0, 10.0, 1.0};
    const int closed = RunShown(
        "PARARANGEDLG", ParameterRangeDlgProc,
        [](kvDialog* dialog) {
            TypeInto(dialog, DLG_TO, "60");
            TypeInto(dialog, DLG_STEP, "5");
            SaveDialogScreenshot(dialog, "PARARANGEDLG");
            ClickOn(dialog, DLG_OK);
        },
        reinterpret_cast<intptr_t>(&range));
    EXPECT_EQ(closed, DLG_OK);
    EXPECT_EQ(range.from, 30.0);
    EXPECT_EQ(range.to, 60.0);
    EXPECT_EQ(range.step, 5.0);
}

// The envelope dialogs on widgets: clicks on the load type and the
// parameter reach the envelope item, typed range values come back in SI, and
// both dialogs are rendered.
class EnvelopeDialogQtTest : public SpecDialogQtTest {
protected:
    void TearDown() override
    {
        RegisterAnalysisSpecOpener(45, nullptr);
        SpecDialogQtTest::TearDown();
    }
};

TEST_F(EnvelopeDialogQtTest, TheEnvelopeDialogsTakeClicksAndRender)
{
    SetItemDoubleVar(1.5, VRG_FoSv, options);
    Open<EnvelopeSpecDlgProc>("DEFENVFD", 0);
    SettleEvents();
    ClickOn(Opened(), 534); // normalized stresses
    ClickOn(Opened(), 552); // load parameter
    EXPECT_EQ(static_cast<QAbstractButton*>(WidgetOf(Opened(), 555))->text().toStdString(), "sig°_x");
    Handle envelope = GetCurrentItem(IT_ENV);
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(GetItemIntVar(envelope, VRE_ExtLoadType), 3);
    EXPECT_EQ(GetItemIntVar(envelope, VRE_EnvPara), 2);
    SaveDialogScreenshot(Opened(), "DEFENVFD");

    EnvelopeParameterRange range = {0.0, 0.0, 0.0, QC_TEMPERATURE};
    const int closed = RunShown(
        "ENVLOADPARADLG", EnvelopeRangeDlgProc,
        [](kvDialog* dialog) {
            TypeInto(dialog, 358, "20");
            TypeInto(dialog, 359, "80");
            TypeInto(dialog, 360, "20");
            SaveDialogScreenshot(dialog, "ENVLOADPARADLG");
            ClickOn(dialog, DLG_OK);
        },
        reinterpret_cast<intptr_t>(&range));
    EXPECT_EQ(closed, DLG_OK);
    EXPECT_DOUBLE_EQ(range.to - range.from, 60.0);
    EXPECT_DOUBLE_EQ(range.step, 20.0);
    CloseOpened();
    EXPECT_TRUE(GetItemsOfType(IT_ENV).empty());
}

} // namespace
