// The ANSYS MAPDL and LS-DYNA exports with real widgets under the offscreen platform: the
// KEYOPT dialogs and the LS-DYNA parameters show a new export's defaults and
// close, and the export frame lists the element types; a picture of each is saved for
// scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "feexchange/feexchange.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "startup/startup.h"
#include "support/qtdialogs.h"

#include <string>

namespace {

class QtAnsysParamsTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        if (GetCurrentItem(IT_CASE) == nullptr)
            CreateStoreItem(IT_CASE);
        RegisterFeExchangeDialogs();
        MakePly("CFRP");
        MakeLaminate("Quasi-isotropic");
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.plies, &AnalysisSelection.values})
            DeleteArray(list);
        LaminateTest::TearDown();
    }

    // Runs the export dialog of `type` with the element type of `row`, opens
    // its KEYOPT dialog and saves pictures of both as `picture` and
    // `keyoptPicture` (none when empty); returns the KEYOPT dialog's title.
    std::string RunPictured(int type, int row, const std::string& picture, const std::string& keyoptPicture)
    {
        std::string title;
        AppHooks.dialogShown = [&](kvDialog* dialog) {
            SettleDialog(dialog);
            if (AppGetWindowTitle(AnyWidget(dialog)) == "FE Export - ANSYS MAPDL") {
                AppListBox_Select(row, AppGetControl(dialog, 224));
                if (!picture.empty())
                    SaveDialogScreenshot(dialog, picture.c_str());
                AppDispatchMessage(AnyWidget(dialog), 353, EV_CLICKED);
            } else if (title.empty() && AppGetWindowTitle(AnyWidget(dialog)).rfind("FE Export ANSYS", 0) == 0) {
                title = AppGetWindowTitle(AnyWidget(dialog));
                SaveDialogScreenshot(dialog, keyoptPicture.c_str());
            }
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        };
        EXPECT_EQ(AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportAnsysDlgProc, type), DLG_CANCEL);
        AppHooks.dialogShown = nullptr;
        return title;
    }

    int savedRunMode = 0;
};

TEST_F(QtAnsysParamsTest, TheTemplatesOfTheKeyoptDialogsShowTheirFields)
{
    struct Case {
        int type;
        int row;
        const char* picture;
        const char* keyopt;
        const char* title;
    };
    const Case cases[] = {
        {IT_PLY, 0, "FEXPORTNASTRANDLG_ANSYS_PLIES", "ANSYSSOLID64", "FE Export ANSYS SOLID64 parameters"},
        {IT_LAMINATE, 0, "FEXPORTNASTRANDLG_ANSYS", "ANSYSSHELL91", "FE Export ANSYS SHELL91 parameters"},
        {IT_LAMINATE, 1, "", "ANSYSSHELL99", "FE Export ANSYS SHELL99 parameters"},
        {IT_LAMINATE, 2, "", "ANSYSSHELL131", "FE Export ANSYS SHELL 131 parameters"},
        {IT_LAMINATE, 3, "", "ANSYSSHELL181", "FE Export ANSYS SHELL181 parameters"},
        {IT_LAMINATE, 5, "", "ANSYSSHELL281", "FE Export ANSYS SHELL281 parameters"},
        {IT_LAMINATE, 6, "", "ANSYSSOLID46", "FE Export ANSYS SOLID46 parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyopt);
        EXPECT_EQ(RunPictured(c.type, c.row, c.picture, c.keyopt), c.title);
    }
}

// The LS-DYNA export and its parameter dialog.
TEST_F(QtAnsysParamsTest, TheTemplateOfTheLsDynaParametersShowsItsFields)
{
    std::string title;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        SettleDialog(dialog);
        if (AppGetWindowTitle(AnyWidget(dialog)) == "FE Export - LS-DYNA") {
            SaveDialogScreenshot(dialog, "FEXPORTNASTRANDLG_LSDYNA");
            AppDispatchMessage(AnyWidget(dialog), 353, EV_CLICKED);
        } else if (AppGetWindowTitle(AnyWidget(dialog)) == "FE Export LS-DYNA Parameters") {
            title = AppGetWindowTitle(AnyWidget(dialog));
            SaveDialogScreenshot(dialog, "LSDYNADLG");
        }
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportLsDynaDlgProc, IT_LAMINATE), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(title, "FE Export LS-DYNA Parameters");
}

} // namespace
