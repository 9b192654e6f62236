// The bonded joint dialogs with real widgets under the offscreen platform:
// the object dialog opens the lay-out of every joint type with its picture
// from the data beside the program, and the analysis specification dialog
// opens from the analysis menu; a picture of each is saved for
// scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "joint/joint.h"
#include "macro/macro.h"
#include "startup/startup.h"
#include "support/qtdialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>

#include <cfloat>
#include <set>

namespace {

class QtBondedJointDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        savedFolder = ApplicationFolder;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        ApplicationFolder = KORVAN_BIN_DIR;
        savedBank = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        RegisterSharedDialogTemplates();
        RegisterJointDialogs();
        ForgetBondedJointSpecState();
        MakePly("CFRP", {181e9, 10.3e9, 7.17e9, 0.28, 0.00025});
        Handle film = MakePly("Film adhesive", {3e9, 3e9, 1.1e9, 0.35, 0.0002});
        SetItemIntVar(VRP_Physical, 5, film);
        Handle resin = CreateStoreItem(IT_MATRIX);
        SetItemStringVar(VRMA_Name, resin, "Epoxy resin");
        for (auto [name, h] : {std::pair{"Skin 4 mm", 0.004}, std::pair{"Doubler 2 mm", 0.002}}) {
            Handle laminate = MakeLaminate(name);
            Layer("CFRP", 0.0);
            SetItemDoubleVar(h, VRL_h, laminate);
        }
        joint = CreateStoreItem(IT_JOINT);
        SetItemStringVar(VRJ_Name, joint, "Wing splice");
        SetItemStringVar(VRJ_Adh1, joint, "Epoxy resin");
        SetItemDoubleVar(0.0002, VRJ_Adh1Ta, joint);
        SetItemDoubleVar(0.0002, VRJ_Adh2Ta, joint);
        SetItemDoubleVar(0.03, VRJ_Length, joint);
        SetItemDoubleVar(0.0, VRJ_t1, joint);
        SetItemDoubleVar(0.001, VRJ_input_t_2b, joint);
        Handle load = CreateStoreItem(IT_JOINTLOAD);
        SetItemStringVar(VRJL_Name, load, "Tension 100 N/mm");
    }
    void TearDown() override
    {
        if (kvDialog* dialog = BondedJointSpecDialog())
            AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        ForgetBondedJointSpecState();
        for (Array** list : {&AnalysisSelection.joints, &AnalysisSelection.jointLoads})
            DeleteArray(list);
        AppHooks = AppHookTable();
        AppUseHeadlessPlatform();
        AppSettings.DataBankDir = savedBank;
        ApplicationFolder = savedFolder;
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    Handle joint = nullptr;
    int savedRunMode = 0;
    std::string savedFolder;
    std::string savedBank;
};

} // namespace

TEST_F(QtBondedJointDialogTest, TheTemplatesOfTheBondedJointDialogsShowTheirControls)
{
    std::set<std::string> shown;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        SettleDialog(dialog);
        const std::string name = dialog->templateName;
        if (shown.insert(name).second)
            SaveDialogScreenshot(dialog, name.c_str());
        if (name == "BONDEDJOINTDLG") {
            AppDispatchMessage(AnyWidget(dialog), 793, EV_CLICKED);
        } else {
            // Every lay-out shows its picture and the joint's name.
            auto* picture = qobject_cast<QLabel*>(AnyWidget(AppGetControl(dialog, 941))->asQWidget());
            ASSERT_NE(picture, nullptr) << name;
            EXPECT_FALSE(picture->pixmap().isNull()) << name;
            EXPECT_EQ(AppGetText(AppGetControl(dialog, 314)), "Wing splice") << name;
        }
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    for (int type = JT_SINGLELAP; type <= JT_BONDEDDOUBLER; ++type) {
        SetItemIntVar(VRJ_Type, type, joint);
        SetCurrentItem(joint);
        EXPECT_EQ(AppRunDialog(nullptr, "BONDEDJOINTDLG", HandleBondedJointDlg, IT_JOINT), DLG_CANCEL);
    }
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(shown.size(), 8u);
}

TEST_F(QtBondedJointDialogTest, TheTemplateOfTheSpecificationDialogShowsItsControls)
{
    MacroRegistry = {MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/bjoint_lrsp.kmf", {}, {}}};
    LoadMacroHeaders(1);
    OpenAnalysisSpecDialog(IT_JOINT, nullptr, 1);
    kvDialog* dialog = BondedJointSpecDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AppDialogHasWindow(dialog));
    SettleDialog(dialog);
    EXPECT_TRUE(DlgIsChecked(dialog, 488));
    EXPECT_TRUE(DlgIsChecked(dialog, 764));
    SaveDialogScreenshot(dialog, "BJLRSPDLG");
    // A click on a radio of one group leaves the other group's choice.
    auto* nonlinear = qobject_cast<QAbstractButton*>(AnyWidget(AppGetControl(dialog, 765))->asQWidget());
    ASSERT_NE(nonlinear, nullptr);
    nonlinear->click();
    QApplication::processEvents();
    EXPECT_TRUE(DlgIsChecked(dialog, 765));
    EXPECT_FALSE(DlgIsChecked(dialog, 764));
    EXPECT_TRUE(DlgIsChecked(dialog, 488));
    AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    EXPECT_EQ(BondedJointSpecDialog(), nullptr);
    FreeMacroRegistry();
}
