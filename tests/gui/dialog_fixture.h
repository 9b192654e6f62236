// The test dialog with every control kind, the procedures that record what
// reaches them, and checks that run unchanged on the headless and the Qt side.
#pragma once

#include "scratch.h"

#include <functional>

enum TestControlId : int {
    EDIT_ID = 301, COMBO_ID = 302, EMPTY_FRAME_ID = 303, FRAME_ID = 304, LIST_ID = 305, VIEW_ID = 307,
    CHECK_ID = 308, LABEL_ID = 309, BITMAP_ID = 310, RADIO_A1 = 311, RADIO_A2 = 312, RADIO_B1 = 313,
    RADIO_B2 = 314, MULTI_ID = 315,
};

// Position decides the radio groups. RADIO_A1 at 122,12 lies inside the 40 by 40 frame at 120,3
// and RADIO_B1 at 122,90 inside the one at 120,80, and CheckRadioGroups relies on these being
// separate groups. Moving a button or a frame can merge them. CT_END closes the table.
inline const ControlTemplate TestControls[] = {
    {CT_LABEL, LABEL_ID, "DLG_LABEL", 6, 145, 50, 10, 0, "Thickness:"},
    {CT_EDIT, EDIT_ID, "DLG_EDIT", 7, 7, 146, 55, 0, nullptr},
    {CT_COMBOBOX, COMBO_ID, "DLG_COMBO", 7, 66, 100, 32, 0, nullptr},
    {CT_FRAME, EMPTY_FRAME_ID, "-1", 120, 3, 40, 40, 0, ""},
    {CT_RADIOBUTTON, RADIO_A1, "DLG_A1", 122, 12, 30, 10, 0, "A1"},
    {CT_RADIOBUTTON, RADIO_A2, "DLG_A2", 122, 24, 30, 10, 0, "A2"},
    {7, 399, "IDC_STATIC", 0, 0, 10, 10, 0, "skipped"},
    {CT_FRAME, FRAME_ID, "-1", 120, 80, 40, 40, 0, "Kind"},
    {CT_RADIOBUTTON, RADIO_B1, "DLG_B1", 122, 90, 30, 10, 0, "B1"},
    {CT_RADIOBUTTON, RADIO_B2, "DLG_B2", 122, 102, 30, 10, 0, "B2"},
    {CT_LISTBOX, LIST_ID, "DLG_LIST", 6, 100, 50, 40, 0, nullptr},
    {CT_LISTVIEW, VIEW_ID, "DLG_VIEW", 60, 100, 50, 40, 0, nullptr},
    {CT_CHECKBOX, CHECK_ID, "DLG_CHECK", 60, 145, 50, 10, 0, "Symmetric"},
    {CT_BITMAP, BITMAP_ID, "DLG_BITMAP", 170, 145, 20, 20, 0, nullptr},
    {CT_EDIT, MULTI_ID, "DLG_MULTI", 170, 3, 40, 30, CS_MULTI, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 10, 150, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 70, 150, 50, 14, 0, "Cancel"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The entry with a null name ends the list, so new templates go before it.
inline const DialogTemplate TestTemplates[] = {
    {"TESTALLCONTROLS", "All controls", TestControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

using EventList = std::vector<std::pair<int, intptr_t>>;

// What reached the procedures, in order.
inline EventList& Events()
{
    // A static inside an inline function is one object for the whole program, so test files that
    // include this header share the same list.
    static EventList events;
    return events;
}

// Hands out a reference, so that Record can lower the flag and the fixture can raise it again.
inline bool& AllOnGuiThread()
{
    static bool all = true;
    return all;
}

inline bool EventsOnGuiThread()
{
    return AllOnGuiThread();
}

// Set when a dialog receives MSG_INIT and not cleared when that dialog ends, so the pointer is for
// use only while the dialog exists. DialogTest resets it for each test.
inline kvDialog*& LastInitialisedDialog()
{
    static kvDialog* dialog = nullptr;
    return dialog;
}

inline kvWidget* LastInitialised()
{
    return AnyWidget(LastInitialisedDialog());
}

inline void Record(kvDialog* dialog, int code, intptr_t value)
{
    Events().emplace_back(code, value);
    // Once one event has arrived on another thread the flag stays false, however many follow on
    // the GUI thread, until the next fixture raises it.
    AllOnGuiThread() = AllOnGuiThread() && AppOnGuiThread();
    if (code == MSG_INIT)
        LastInitialisedDialog() = dialog;
}

// Records everything; ends on OK and Cancel clicks, not on message 2.
inline int TestDialogProc(kvDialog* dialog, int code, intptr_t value)
{
    Record(dialog, code, value);
    if ((code == DLG_OK || code == DLG_CANCEL) && value == EV_CLICKED)
        AppSetEndCode(dialog, code);
    return 0;
}

// Turns a close request into a Cancel result. With TestDialogProc, which sets no end code on
// MSG_CLOSE, the same request makes the run return MSG_CLOSE instead.
inline int CancelOnCloseProc(kvDialog* dialog, int code, intptr_t value)
{
    Record(dialog, code, value);
    if (code == MSG_CLOSE)
        AppSetEndCode(dialog, DLG_CANCEL);
    return 0;
}

// Sets the end code while still handling MSG_INIT, for runs that are to end without anybody
// driving them.
inline int EndOnInitProc(kvDialog* dialog, int code, intptr_t value)
{
    Record(dialog, code, value);
    if (code == MSG_INIT)
        AppSetEndCode(dialog, DLG_OK);
    return 0;
}

// Records nothing, so a child dialog run with it adds no entries to the events of its parent. It
// ends on any event from OK, since the value is not looked at.
inline int EndOnOkProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == DLG_OK)
        AppSetEndCode(dialog, DLG_OK);
    return 0;
}

// The message itself becomes the end code, so the result of the run shows that it was the thread's
// message that ended it.
inline int EndOnThreadDoneProc(kvDialog* dialog, int code, intptr_t value)
{
    Record(dialog, code, value);
    if (code == MSG_THREAD_DONE)
        AppSetEndCode(dialog, MSG_THREAD_DONE);
    return 0;
}

// A modeless dialog's procedure releases the menu lock when it ends.
inline int ModelessProc(kvDialog* dialog, int code, intptr_t value)
{
    Record(dialog, code, value);
    if (code == DLG_CANCEL) {
        AppSetEndCode(dialog, DLG_CANCEL);
        MainMenuEnable();
    }
    return 0;
}

// Registers the test template and puts hooks, events and the quit flag back.
class DialogTest : public testing::Test {
protected:
    // The template is registered and the shared records are emptied before each test, because they
    // are global and would otherwise still hold what the previous test left.
    DialogTest()
    {
        AppRegisterDialogTemplates(TestTemplates);
        Events().clear();
        AllOnGuiThread() = true;
        LastInitialisedDialog() = nullptr;
        QuitRequested = 0;
    }
    // The hooks are cleared first, then messages that are still queued are delivered, so that none
    // of them waits for the next test and none meets a hook whose locals are gone.
    ~DialogTest() override
    {
        AppHooks = AppHookTable();
        QuitRequested = 0;
        AppDeliverPostedMessages();
    }

    // Runs TESTALLCONTROLS (or `name`) modally with value 7; `body` drives it
    // once it is shown and must end it. Returns the run's result.
    static int RunWith(DialogProc proc, const char* name, std::function<void(kvDialog*)> body)
    {
        // The value 7 passed below arrives with MSG_INIT, which is why tests that use this helper
        // expect the pair {MSG_INIT, 7}. The hook is removed after the run so that later dialogs
        // do not execute this body.
        AppHooks.dialogShown = [body](kvDialog* dialog) { body(dialog); };
        int result = AppRunDialog(nullptr, name, proc, 7);
        AppHooks.dialogShown = nullptr;
        return result;
    }
    static int RunWith(DialogProc proc, std::function<void(kvDialog*)> body)
    {
        return RunWith(proc, "TESTALLCONTROLS", std::move(body));
    }
};

// Writes every kind of control through control access and reads it back;
// ends the dialog.
inline void CheckControlAccessRoundTrip(kvDialog* dialog)
{
    kvWidget* edit = AppGetControl(dialog, EDIT_ID);
    AppEdit_SetText("Ply 0.125 \xC2\xB5m", edit);
    EXPECT_EQ(AppEdit_GetText(edit), "Ply 0.125 \xC2\xB5m");
    // The length counts characters, not bytes: the micro sign takes two bytes in UTF-8, so the 13
    // bytes are 12 characters.
    EXPECT_EQ(AppEdit_GetTextLength(edit), 12);
    kvWidget* multi = AppGetControl(dialog, MULTI_ID);
    AppEdit_SetText("first\nsecond", multi);
    EXPECT_EQ(AppEdit_GetText(multi), "first\nsecond");

    kvWidget* list = AppGetControl(dialog, LIST_ID);
    // Index -1 appends and 0 inserts at the top, which puts "Carbon plywood" above the two rows
    // added before it.
    AppListBox_Insert("Ply A", list, -1);
    AppListBox_Insert("Ply B", list, -1);
    AppListBox_Insert("Carbon plywood", list, 0);
    EXPECT_EQ(DlgGetListStrings(list), (std::vector<std::string>{"Carbon plywood", "Ply A", "Ply B"}));
    EXPECT_EQ(AppListBox_FindText("ply", list), 0); // case-sensitive substring
    EXPECT_EQ(AppListBox_FindText("Ply", list), 1);
    EXPECT_EQ(AppListBox_FindText("Core", list), -1);
    EXPECT_EQ(AppListBox_GetSelectedRows(list), std::vector<int>{});
    AppListBox_Select(2, list);
    // The list has three rows, so 7 is out of range. The call is ignored and row 2 stays selected.
    AppListBox_Select(7, list);
    EXPECT_EQ(AppListBox_GetSelectedRow(list), 2);
    EXPECT_EQ(DlgGetListSelectionText(dialog, LIST_ID), "Ply B");

    kvWidget* view = AppGetControl(dialog, VIEW_ID);
    // Tabs separate the columns, and two tabs in a row leave an empty cell between them: column 2
    // is "" and "D" lands in column 3.
    AppTree_AddRow("A\tB\t\tD", view);
    EXPECT_EQ(AppTree_GetCellText(view, 0, 0), "A");
    EXPECT_EQ(AppTree_GetCellText(view, 0, 1), "B");
    EXPECT_EQ(AppTree_GetCellText(view, 0, 2), "");
    EXPECT_EQ(AppTree_GetCellText(view, 0, 3), "D");
    AppTree_AddRowUnique(view, "A");      // its first column is there
    AppTree_AddRowUnique(view, "A\tB");   // the whole text is compared
    // Of the two calls above only the second adds a row. "A" equals the first cell of row 0, but
    // "A\tB" does not, so it becomes row 1, whose first cell is again "A".
    EXPECT_EQ(AppTree_Count(view), 2);
    EXPECT_EQ(AppTree_GetTopItemText(1, view), "A");
    // An index below zero or past the last row gives no value, which keeps it distinct from a row
    // with empty text.
    EXPECT_EQ(AppTree_GetTopItemText(-1, view), std::nullopt);
    EXPECT_EQ(AppTree_GetTopItemText(2, view), std::nullopt);
    AppTree_SelectTopItem(1, view);
    EXPECT_EQ(AppTree_GetSelectedTopItem(view), 1);

    kvWidget* combo = AppGetControl(dialog, COMBO_ID);
    // An empty combo has index -1 and no text. The first entry inserted becomes the current one
    // without a call to select it, and adding the second does not change that.
    EXPECT_EQ(AppCombo_GetIndex(combo), -1);
    EXPECT_EQ(AppCombo_GetText(combo), std::nullopt);
    AppCombo_Insert("E-glass", combo, -1);
    AppCombo_Insert("Carbon", combo, -1);
    EXPECT_EQ(AppCombo_GetIndex(combo), 0);
    AppCombo_SetIndex(combo, 1);
    EXPECT_EQ(AppCombo_GetText(combo), "Carbon");

    Events().clear();
    AppSetCheck(dialog, CHECK_ID, 1);
    // The second call asks for the state that is already set. It must leave the box checked, which
    // a call that merely toggled would not.
    AppSetCheck(dialog, CHECK_ID, 1);
    EXPECT_EQ(DlgIsChecked(dialog, CHECK_ID), 1);
    EXPECT_EQ(Events(), EventList{}); // toggling by program is no click
    DlgSetLabelText(dialog, LABEL_ID, "Width:");
    EXPECT_EQ(AppGetText(AppGetControl(dialog, LABEL_ID)), "Width:");
    // A null text clears the caption.
    DlgSetButtonText(dialog, DLG_CANCEL, nullptr);
    EXPECT_EQ(AppGetText(AppGetControl(dialog, DLG_CANCEL)), "");
    DlgEnable(dialog, DLG_OK, 0);
    EXPECT_EQ(AppIsWidgetEnabled(AppGetControl(dialog, DLG_OK)), 0);
    DlgEnable(dialog, DLG_OK, 1);
    AppSetEndCode(dialog, DLG_OK);
}

inline void CheckRadioGroups(kvDialog* dialog)
{
    AppSetCheck(dialog, RADIO_A1, 1);
    AppSetCheck(dialog, RADIO_B1, 1);
    EXPECT_EQ(DlgIsChecked(dialog, RADIO_A1), 1); // another frame's group
    // Checking the second button of a frame clears the first one there and leaves the other
    // frame's choice alone.
    AppSetCheck(dialog, RADIO_A2, 1);
    EXPECT_EQ(DlgIsChecked(dialog, RADIO_A1), 0);
    EXPECT_EQ(DlgIsChecked(dialog, RADIO_B1), 1);
    AppSetEndCode(dialog, DLG_OK);
}

inline void CheckProgramEvents(kvDialog* dialog)
{
    // The focus change and the new row come before the events are cleared, so that whatever they
    // send is not counted below.
    DlgSetFocus(dialog, EDIT_ID);
    AppListBox_Insert("Ply A", AppGetControl(dialog, LIST_ID), -1);
    Events().clear();
    AppEdit_SetText("12", AppGetControl(dialog, EDIT_ID));
    AppEdit_SetText("12", AppGetControl(dialog, EDIT_ID)); // unchanged: no event
    AppListBox_Select(0, AppGetControl(dialog, LIST_ID));
    EXPECT_EQ(Events(), (EventList{{EDIT_ID, EV_EDIT_CHANGED}}));
    AppSetEndCode(dialog, DLG_OK);
}
