// Dialog data maps and the field reader over laminate and option variables:
// controls filled in display units, values stored in SI on OK, and bad
// fields reported with their text and label, focused, and not stored. Runs on
// the headless side; the Qt side shares the control access that it uses.
#include "dialog_fixture.h"

#include "store/store.h"

#include <cfloat>
#include <climits>

namespace {

// A dialog for the maps: a length field, an int field with limits, a
// text-code combo and a check box, each after its label.
enum : int { LEN_LABEL = 401, LEN_EDIT, INT_LABEL, INT_EDIT, ROLE_COMBO, CODE_CHECK };

// "Offset f1:" ends in a colon and "Height" does not, yet the messages expected below read "Offset
// f1: ..." and "Height: ...", so the two labels check that a report carries one colon either way.
const ControlTemplate MapControls[] = {
    {CT_LABEL, LEN_LABEL, "-1", 5, 5, 60, 10, 0, "Offset f1:"},
    {CT_EDIT, LEN_EDIT, "DLG_LEN", 70, 5, 60, 12, 0, nullptr},
    {CT_LABEL, INT_LABEL, "-1", 5, 20, 60, 10, 0, "Height"},
    {CT_EDIT, INT_EDIT, "DLG_INT", 70, 20, 60, 12, 0, nullptr},
    {CT_COMBOBOX, ROLE_COMBO, "DLG_ROLE", 70, 35, 60, 40, 0, nullptr},
    {CT_CHECKBOX, CODE_CHECK, "DLG_CODE", 70, 50, 60, 10, 0, "Code"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 70, 65, 40, 14, 0, "OK"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};
const DialogTemplate MapTemplates[] = {{"TESTDATAMAP", "Map", MapControls, 0}, {nullptr, nullptr, nullptr, 0}};

// The last two numbers are the bounds for the height, both inclusive: the tests accept 2000 and
// refuse 9 and 2001.
const DataMapLimit HeightLimits = {1, 1, 10, 2000};
// Each row ties a control to the variable it shows and stores, and the row with kind -1 ends the
// table. Row order matters to the tests: the length comes before the height, so a bad height
// leaves a new length already stored.
const DataMapEntry Map[] = {
    {CT_EDIT, LEN_EDIT, VRL_MS_f1, nullptr},
    {CT_EDIT, INT_EDIT, VRG_ROA_Height, &HeightLimits},
    {CT_COMBOBOX, ROLE_COMBO, VRL_Role, nullptr},
    {CT_CHECKBOX, CODE_CHECK, VRG_ROA_Code, nullptr},
    {-1, 0, 0, nullptr},
};

class DataMapTest : public DialogTest {
protected:
    // texts_ is a member, so it is constructed before this body runs and is destroyed only after
    // the destructor body has freed the store. The store must be set up before the laminate is
    // created in it.
    DataMapTest()
    {
        AppRegisterDialogTemplates(MapTemplates);
        EXPECT_EQ(InitStore(), 0);
        laminate_ = CreateStoreItem(IT_LAMINATE);
        SetDoubleVar(VRL_MS_f1, 0.0125); // 12.5 mm
        SetIntVar(VRG_ROA_Height, 300);
        SetIntVar(VRL_Role, 0);
        SetIntVar(VRG_ROA_Code, 1);
    }
    ~DataMapTest() override { FreeStore(); }

    // Opens the map dialog, fills it, lets `edit` change the fields and
    // presses OK; returns AppDataMapOK's result.
    int FillEditAndConfirm(std::function<void(kvDialog*)> edit)
    {
        int ok = -1;
        // The hook refers to locals of this call and stays installed after the return. The next
        // call replaces it and ~DialogTest clears it, so a test must not open another dialog in
        // between without setting its own hook.
        AppHooks.dialogShown = [&](kvDialog* dialog) {
            EXPECT_EQ(AppInitDataMap(dialog, Map), 1);
            edit(dialog);
            // The map's OK step is called directly instead of through a click on the button, so
            // that its result can be kept and returned.
            ok = AppDataMapOK(dialog, Map);
            focus_ = AppGetFocusControl(dialog) ? AppGetFocusControl(dialog) : nullptr;
            // Gives LEN_EDIT when the length field has the focus, 0 when nothing has it, and
            // INT_EDIT for any other control, so INT_EDIT here does not prove by itself which
            // other control is focused.
            focusId_ = focus_ ? AppGetControl(dialog, LEN_EDIT) == focus_ ? LEN_EDIT : INT_EDIT : 0;
            // The dialog is ended whether or not the fields were accepted; otherwise a refused
            // field would leave the modal run waiting.
            AppSetEndCode(dialog, DLG_OK);
        };
        AppRunDialog(nullptr, "TESTDATAMAP", TestDialogProc, 0);
        return ok;
    }

    TextTableLoaded texts_;
    Handle laminate_ = nullptr;
    kvWidget* focus_ = nullptr;
    int focusId_ = 0;
};

TEST_F(DataMapTest, ControlsShowDisplayUnitsAndOkStoresSi)
{
    std::string shownLength, shownHeight, shownRole;
    int shownCheck = -1;
    // The shown values are read first and the new ones written afterwards, so one run checks both
    // directions of the map.
    EXPECT_EQ(FillEditAndConfirm([&](kvDialog* dialog) {
                  shownLength = AppEdit_GetText(AppGetControl(dialog, LEN_EDIT));
                  shownHeight = AppEdit_GetText(AppGetControl(dialog, INT_EDIT));
                  shownRole = AppCombo_GetText(AppGetControl(dialog, ROLE_COMBO)).value_or("");
                  shownCheck = DlgIsChecked(dialog, CODE_CHECK);
                  // Blanks around the number and an exponent are accepted: " 2.5e1 " is 25 mm,
                  // which is stored as 0.025.
                  AppEdit_SetText(" 2.5e1 ", AppGetControl(dialog, LEN_EDIT));
                  AppEdit_SetText("2000", AppGetControl(dialog, INT_EDIT)); // the maximum itself
                  AppCombo_SetIndex(AppGetControl(dialog, ROLE_COMBO), 1);
                  AppSetCheck(dialog, CODE_CHECK, 0);
              }),
              1);
    EXPECT_EQ(shownLength, "12.5"); // mm
    EXPECT_EQ(shownHeight, "300");
    EXPECT_EQ(shownRole, GetTextN(VRL_Role, 0));
    EXPECT_EQ(shownCheck, 1);
    EXPECT_DOUBLE_EQ(GetDoubleVar(VRL_MS_f1), 0.025);
    EXPECT_EQ(GetIntVar(VRG_ROA_Height), 2000);
    EXPECT_EQ(GetIntVar(VRL_Role), 1);
    EXPECT_EQ(GetIntVar(VRG_ROA_Code), 0);
}

TEST_F(DataMapTest, ABadFieldIsReportedWithItsTextAndLabelFocusedAndNotStored)
{
    // The first three rows fail at the length, so it keeps 0.0125 and the height is never stored.
    // The last four have a good length of 20 mm, stored as 0.020, and fail at the height. An empty
    // length is refused without a message, while an empty height is reported.
    struct Case {
        const char* length;
        const char* height;
        std::vector<std::string> messages;
        int focusId;
        double storedLength; // the length is stored before the int is read
        int storedHeight;
    } cases[] = {
        {"12,5", "300", {"Offset f1: '12,5' is not a valid number"}, LEN_EDIT, 0.0125, 300},
        {"2e6", "300", {"Offset f1: Value must be between 0.001 and 1e+06 mm"}, LEN_EDIT, 0.0125, 300},
        {"", "300", {}, LEN_EDIT, 0.0125, 300}, // empty: no message
        {"20", "abc", {"Height: 'abc' is not a valid number"}, INT_EDIT, 0.020, 300},
        {"20", "9", {"Height: Value must at least 10"}, INT_EDIT, 0.020, 300},
        {"20", "2001", {"Height: Value must less than 2000"}, INT_EDIT, 0.020, 300},
        {"20", "", {"Height: Value must be given"}, INT_EDIT, 0.020, 300},
    };
    for (const Case& c : cases) {
        // Some rows store 20 mm, so the length is put back each time. The height needs no reset,
        // because no row gets a new one stored.
        SetDoubleVar(VRL_MS_f1, 0.0125);
        RecordedMessages log;
        EXPECT_EQ(FillEditAndConfirm([&](kvDialog* dialog) {
                      AppEdit_SetText(c.length, AppGetControl(dialog, LEN_EDIT));
                      AppEdit_SetText(c.height, AppGetControl(dialog, INT_EDIT));
                  }),
                  0)
            << c.length << " " << c.height;
        EXPECT_EQ(log.texts(), c.messages) << c.length << " " << c.height;
        EXPECT_EQ(focusId_, c.focusId) << c.length << " " << c.height;
        EXPECT_DOUBLE_EQ(GetDoubleVar(VRL_MS_f1), c.storedLength) << c.length;
        EXPECT_EQ(GetIntVar(VRG_ROA_Height), c.storedHeight) << c.height;
    }
}

TEST_F(DataMapTest, NumbersAreWrittenWithFourteenDecimals)
{
    // Lengths are given in metres and shown in mm. The first sum comes out slightly above 0.3 in
    // binary, and rounding to fourteen decimals and dropping the trailing zeros gives "0.3".
    // DBL_MAX of either sign stands for no value and leaves the field blank.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {(0.1 + 0.2) / 1000, "0.3"},
        {1.0 / 3 / 1000, "0.33333333333333"},
        {DBL_MAX, ""},
        {-DBL_MAX, ""},
    };
    RunWith(TestDialogProc, "TESTDATAMAP", [&](kvDialog* dialog) {
        for (const Case& c : cases) {
            DlgSetEditDouble(dialog, LEN_EDIT, QC_LENGTH, c.value);
            EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, LEN_EDIT)), c.text) << c.value;
        }
        // A label shows words in place of the number for the two special values RF_CRIT and
        // DBL_INF, and nothing for DBL_MAX.
        DlgSetLabelQuantity(dialog, LEN_LABEL, QC_LENGTH, RF_CRIT);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, LEN_LABEL)), GetTxiText(TXI_RCLA_RFCRITICAL));
        DlgSetLabelQuantity(dialog, LEN_LABEL, QC_LENGTH, DBL_INF);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, LEN_LABEL)), GetTxiText(TXI_RCLA_INFINITE));
        DlgSetLabelQuantity(dialog, LEN_LABEL, QC_LENGTH, DBL_MAX);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, LEN_LABEL)), "");
        // The silent reader takes leading digits, so "12ab" gives 12, and it tells its failures
        // apart by value: INT_MAX for an empty field, INT_MIN for text that does not start with a
        // number.
        AppEdit_SetText("12ab", AppGetControl(dialog, INT_EDIT));
        EXPECT_EQ(DlgGetEditInt(dialog, INT_EDIT, FieldReport::Silent), 12);
        AppEdit_SetText("", AppGetControl(dialog, INT_EDIT));
        EXPECT_EQ(DlgGetEditInt(dialog, INT_EDIT, FieldReport::Silent), INT_MAX);
        AppEdit_SetText("x", AppGetControl(dialog, INT_EDIT));
        EXPECT_EQ(DlgGetEditInt(dialog, INT_EDIT, FieldReport::Silent), INT_MIN);
        AppSetEndCode(dialog, DLG_OK);
    });
}

} // namespace
