// Drives the identification dialog through the main path on the current ply:
// the keyword tree of tests/data/keywords, Expand, a child keyword added to
// the identification, OK. Used headless and with real widgets.
#pragma once

#include "casefile/casefile.h"
#include "gui/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct IdentDlgRun {
    std::vector<std::string> topRows;      // list 313 when shown
    std::vector<std::string> expandedRows; // list 313 after Expand on T300
    std::vector<std::string> idRows;       // list 106 after adding Carbon
    std::vector<std::string> descRows;     // list 224 after adding Carbon
    int closedCode = 0;
};

inline std::vector<std::string> ListRows(kvDialog* dialog, int id)
{
    return DlgGetListStrings(AppGetControl(dialog, id));
}

// Runs IDENTDLG on the current ply with the data bank folder of the fixture.
inline IdentDlgRun RunIdentDlgMainPath()
{
    IdentDlgRun run;
    AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
    AppHooks.dialogShown = [&run](kvDialog* dialog) {
        run.topRows = ListRows(dialog, 313);
        AppListBox_Select(0, AppGetControl(dialog, 313));
        AppDispatchMessage(AnyWidget(dialog), 219, EV_CLICKED);
        run.expandedRows = ListRows(dialog, 313);
        AppListBox_Select(1, AppGetControl(dialog, 313));
        AppDispatchMessage(AnyWidget(dialog), 220, EV_CLICKED);
        run.idRows = ListRows(dialog, 106);
        run.descRows = ListRows(dialog, 224);
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    run.closedCode = RunIdentDlg(nullptr, IT_PLY);
    AppHooks.dialogShown = nullptr;
    return run;
}

// What the main path must give on a ply named "P" without keys.
inline void ExpectMainPath(const IdentDlgRun& run, Handle ply)
{
    EXPECT_EQ(run.topRows, (std::vector<std::string>{"+T300", " Kevlar"}));
    EXPECT_EQ(run.expandedRows, (std::vector<std::string>{"-T300", "    Carbon", "    Glass", " Kevlar"}));
    EXPECT_EQ(run.idRows, (std::vector<std::string>{"Carbon", " "}));
    EXPECT_EQ(run.descRows, (std::vector<std::string>{"T300", " "}));
    EXPECT_EQ(run.closedCode, DLG_OK);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, ply), "Carbon;P");
    EXPECT_STREQ(GetItemStringVar(VRP_Keys, ply), "T300;");
}
