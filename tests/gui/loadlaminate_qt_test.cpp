// The laminate load editor and the laminate editor on real Qt widgets
// (offscreen): buttons and pages take clicks and typed text, OK commits;
// every page is rendered for scripts/dialog-screenshots.sh.
#include "dialog_fixture.h"
#include "widget_input.h"
#include "support/qtdialogs.h"

#include "editors/editors.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "rules/rules.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <map>

namespace {

// The shipped rule files, for the lay-up simplification.
std::optional<std::string> ShippedRules(int index)
{
    return index == 0 ? std::optional<std::string>(KORVAN_TEST_DATA_DIR "/../../data/rules") : std::nullopt;
}

class QtLoadLaminateEditorTest : public DialogTest {
protected:
    QtLoadLaminateEditorTest() : oldRunMode_(RunMode)
    {
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        InitStore();
        ResetUnitCategories();
        RegisterMainWindowTemplates();
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
    }
    ~QtLoadLaminateEditorTest() override
    {
        AppSettings.DataBankDir = savedBank_;
        ResetUnitCategories();
        FreeStore();
        AppUseHeadlessPlatform();
        RunMode = oldRunMode_;
    }

    // Runs the editor on the current item; each page is settled, saved as a
    // picture (the constant part's components as VARIABLE1DLG_constant) and
    // driven by the driver of its template, or cancelled.
    static int Run(std::map<std::string, std::function<void(kvDialog*)>> drivers, const char* editor = "LOADDLG",
                   DialogProc proc = LoadDlgProc)
    {
        AppHooks.dialogShown = [drivers](kvDialog* dialog) {
            SettleDialog(dialog);
            std::string name = dialog->templateName;
            if (name == "VARIABLE1DLG" && !AppIsWidgetEnabled(AppGetControl(dialog, 198)))
                name += "_constant";
            SaveDialogScreenshot(dialog, name.c_str());
            const auto driver = drivers.find(name);
            if (driver != drivers.end())
                driver->second(dialog);
            else
                AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        };
        const int code = AppRunDialog(nullptr, editor, proc, 0);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    TextTableLoaded texts;
    std::string savedBank_;
    int oldRunMode_;
};

TEST_F(QtLoadLaminateEditorTest, TheLoadEditorTakesClicksAndEditsOnWidgets)
{
    Handle loading = CreateStoreItem(IT_LOADING);
    SetItemStringVar(VRD_Name, loading, "Biaxial");
    SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
    SetCurrentItem(loading);
    EXPECT_EQ(Run({{"LOADDLG",
                    [](kvDialog* dialog) {
                        EXPECT_TRUE(AppDialogHasWindow(dialog));
                        ClickWidget(dialog, 279);
                        EXPECT_EQ(DlgIsChecked(dialog, 278), 0);
                        for (int button : {284, 286, 1227})
                            ClickWidget(dialog, button);
                        EXPECT_EQ(AppGetText(AppGetControl(dialog, 283)), GetTxiText(TXI_GEN_DATAMARK_YES));
                        TypeWidget(dialog, 314, "Biaxial 2");
                        ClickWidget(dialog, DLG_OK);
                    }},
                   {"VARIABLE1DLG",
                    [](kvDialog* dialog) {
                        TypeWidget(dialog, 258, "120");
                        TypeWidget(dialog, 260, "-40");
                        ClickWidget(dialog, 198);
                        ClickWidget(dialog, DLG_OK);
                    }},
                   {"THERMALLOADDLG",
                    [](kvDialog* dialog) {
                        TypeWidget(dialog, 181, "-50");
                        ClickWidget(dialog, 198);
                        EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 184)));
                        ClickWidget(dialog, 341);
                        SaveDialogScreenshot(dialog, "THERMALLOADDLG_filled");
                        ClickWidget(dialog, DLG_OK);
                    }},
                   {"LAMLOADSTATDLG",
                    [](kvDialog* dialog) {
                        auto* combo = qobject_cast<QComboBox*>(AppGetControl(dialog, 1298)->asQWidget());
                        ASSERT_NE(combo, nullptr);
                        combo->setCurrentIndex(3);
                        emit combo->activated(3);
                        TypeWidget(dialog, 1300, "0.08");
                        ClickWidget(dialog, DLG_OK);
                    }}}),
              DLG_OK);
    Handle stored = GetCurrentItem(IT_LOADING);
    EXPECT_STREQ(GetItemStringVar(VRD_Name, stored), "Biaxial 2");
    EXPECT_EQ(GetItemIntVar(stored, VRD_Type), LOAD_NORMALIZED);
    Handle variable = FindChildItemByIntVar(stored, VRD_Part, IT_LOADPART, LOAD_PART_VARIABLE);
    ASSERT_NE(variable, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f1, variable), 120e6) << "MPa";
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f2, variable), -40e6);
    EXPECT_EQ(GetItemDoubleVar(VRD_tt, variable), -50.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_tb, variable), -50.0);
    EXPECT_EQ(GetItemIntVar(variable, VRD_Distribution), 3);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_CoeffOfVar, variable), 0.08);
}

TEST_F(QtLoadLaminateEditorTest, TheLaminateEditorTakesClicksAndEditsOnWidgets)
{
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, ply, "CE");
    SetItemDoubleVar(0.125e-3, VRP_t, ply);
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, laminate, "Cross-ply");
    for (double angle : {0.0, 90.0})
        NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, angle);
    RebuildLaminateLayers(1, 0);
    ASSERT_EQ(CreateClipsEnvironment(), 0);
    SetClipsPathSource(ShippedRules);
    EXPECT_EQ(Run({{"LAMINATEDIALOG",
                    [](kvDialog* dialog) {
                        ClickWidget(dialog, 117);
                        ClickWidget(dialog, 1122);
                        ClickWidget(dialog, 400);
                        EXPECT_EQ(AppGetText(AppGetControl(dialog, 401)), GetTxiText(TXI_GEN_DATAMARK_YES));
                        TypeWidget(dialog, 314, "Cross-ply 2");
                        ClickWidget(dialog, DLG_OK);
                    }},
                   {"LAYUPDLG",
                    [](kvDialog* dialog) {
                        auto* layers = qobject_cast<QListWidget*>(AppGetControl(dialog, 146)->asQWidget());
                        ASSERT_NE(layers, nullptr);
                        EXPECT_EQ(layers->count(), 3) << "two layers and the blank row";
                        layers->clearSelection();
                        layers->item(2)->setSelected(true);
                        TypeWidget(dialog, 136, "45");
                        ClickWidget(dialog, 137);
                        layers->clearSelection();
                        for (int row : {0, 1, 2})
                            layers->item(row)->setSelected(true);
                        ClickWidget(dialog, 141);
                        SaveDialogScreenshot(dialog, "LAYUPDLG_grouped");
                        ClickWidget(dialog, 485);
                        ClickWidget(dialog, 487);
                        ClickWidget(dialog, DLG_OK);
                    }},
                   {"REFENVDLG",
                    [](kvDialog* dialog) {
                        TypeWidget(dialog, 181, "120");
                        TypeWidget(dialog, 168, "0.5");
                        SaveDialogScreenshot(dialog, "REFENVDLG_filled");
                        ClickWidget(dialog, DLG_OK);
                    }}},
                  "LAMINATEDIALOG", LaminateDlgProc),
              DLG_OK);
    Handle stored = GetCurrentItem(IT_LAMINATE);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, stored), "Cross-ply 2");
    EXPECT_EQ(GetItemDoubleVar(VRL_Tr, stored), 120.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_mr, stored), 0.005);
    EXPECT_STREQ(GetItemStringVar(VRL_LaminateCode, stored), "(0a/90a/+45a)S") << "the simplification cancelled";
    SetClipsPathSource(nullptr);
}

} // namespace
