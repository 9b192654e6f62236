// Choosing report macros without widgets: the macro list of a menu slot and
// view type, SELECTMACRODLG with none, one and two macros, and the lay-up
// view macro.
#include "results/results.h"

#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "macro/macro_support.h"
#include "support/messages.h"

#include <gtest/gtest.h>

namespace {

class SelectMacroTest : public ::testing::Test {
protected:
    void SetUp() override { RunMode = 0; }
    void TearDown() override { AppHooks.dialogShown = nullptr; }

    // Registers the macros as (title, menu slot, view type).
    void Register(std::vector<MacroFileEntry> entries)
    {
        const std::string path = macros_.Put("m.kmf", "\"report\"\n");
        for (MacroFileEntry& entry : entries)
            entry.path = path;
        MacroRegistry = std::move(entries);
    }

    // Runs SELECTMACRODLG and returns its end code; *listed gets the number
    // of listed macros.
    int Select(int menuSlot, int viewType, int pinUp, int* listed)
    {
        AppHooks.dialogShown = [listed](kvDialog* dialog) {
            *listed = AppListBox_Count(AppGetControl(dialog, 106));
        };
        MacroSelectRequest request{menuSlot, viewType, pinUp, nullptr};
        return RunSelectMacroDialog(nullptr, &request);
    }

    MacroFolder macros_;
};

TEST_F(SelectMacroTest, TheListHoldsTheMacrosOfTheSlotAndViewTypeInRegistryOrder)
{
    Register({{0, 5, "", "first", ""}, {1, 5, "", "other slot", ""}, {0, 6, "", "other type", ""},
              {0, 5, "", "second", ""}});
    MessageRecorder recorder;
    int listed = -1;
    Select(0, 5, 0, &listed);
    EXPECT_EQ(listed, 2);
    listed = -1;
    Select(-1, 5, 0, &listed);
    EXPECT_EQ(listed, -1); // nothing to list: the dialog ended at once
}

TEST_F(SelectMacroTest, NoMacroEndsTheDialogAndOneMacroIsShownAtOnce)
{
    Register({{0, 5, "", "only report", ""}});
    MessageRecorder recorder;
    int listed = -1;
    EXPECT_EQ(Select(0, 9, 0, &listed), 0); // ended while initialising
    EXPECT_EQ(listed, -1);
    EXPECT_FALSE(recorder.Lines().empty());

    RecordedMessages().clear();
    Select(0, 5, 0, &listed);
    EXPECT_EQ(listed, 1);
    bool shown = false;
    for (const std::string& line : RecordedMessages())
        shown = shown || line.find("only report") != std::string::npos;
    EXPECT_TRUE(shown); // the page went to the log: no widgets here
}

TEST_F(SelectMacroTest, TheOptionButtonsRunTheDisplayAndUnitDialogs)
{
    Register({{0, 5, "", "first", ""}, {0, 5, "", "second", ""}});
    MessageRecorder recorder;
    std::vector<std::string> opened;
    AppHooks.dialogShown = [&opened](kvDialog* dialog) {
        if (dialog->templateName != "SELECTMACRODLG") {
            opened.push_back(dialog->templateName);
            EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 530))) << "no defaults from here";
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
            return;
        }
        AppDispatchMessage(AnyWidget(dialog), 357, EV_CLICKED);
        AppDispatchMessage(AnyWidget(dialog), 155, EV_CLICKED);
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    MacroSelectRequest request{0, 5, 0, nullptr};
    RunSelectMacroDialog(nullptr, &request);
    EXPECT_EQ(opened, (std::vector<std::string>{"ROPTIONDLG", "UNITSDIALOG"}));
}

TEST_F(SelectMacroTest, TheLayupViewRunsItsOnlyMacro)
{
    Register({{0, 5, "", "not a lay-up", ""}});
    EXPECT_EQ(ShowLayupViewMacro(nullptr), nullptr);
    Register({{3, 17, "", "lay-up", ""}});
    MessageRecorder recorder;
    EXPECT_EQ(ShowLayupViewMacro(nullptr), nullptr);
    bool shown = false;
    for (const std::string& line : RecordedMessages())
        shown = shown || line.find("lay-up") != std::string::npos;
    EXPECT_TRUE(shown);
}

} // namespace
