// Tests of the item selection dialogs SELECTDLG and SELECT1DLG, driven
// headlessly through their procedures.
#include "dialog_fixture.h"

#include "gui/gui.h"

#include <cctype>

namespace {

using Texts = std::vector<std::string>;

Array* TextArray(const Texts& texts)
{
    Array* array = CreateArray(0, SK_STR_TBL);
    for (const std::string& text : texts)
        SetStringArrayElem(array->count, array, text.c_str());
    return array;
}

Texts ArrayTexts(const Array* array)
{
    Texts texts;
    for (int n = 0; n < array->count; ++n)
        texts.emplace_back(GetStringArrayElem(array, n));
    return texts;
}

Texts ListTexts(kvDialog* dialog, int id)
{
    return DlgGetListStrings(AppGetControl(dialog, id));
}

void SelectRows(kvDialog* dialog, int id, std::initializer_list<int> rows)
{
    for (int row : rows)
        AppListBox_Select(row, AppGetControl(dialog, id));
}

int Click(kvDialog* dialog, int id)
{
    return AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

int RefuseRemovingPlyB(const char* entry)
{
    return std::string(entry) != "Ply B";
}

class SelectDialogTest : public DialogTest {
protected:
    SelectDialogTest() { InitStore(); }
    ~SelectDialogTest() override
    {
        DeleteArray(&candidates);
        DeleteArray(&result);
        FreeStore();
    }

    int Run(const char* name, std::function<void(kvDialog*)> body)
    {
        AppHooks.dialogShown = [body](kvDialog* dialog) { body(dialog); };
        int code = RunSelectDialog(nullptr, name, &request);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    Handle NewPly(const char* name)
    {
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, name);
        return ply;
    }

    TextTableLoaded texts;
    Array* candidates = nullptr;
    Array* result = nullptr;
    SelectRequest request;
};

TEST_F(SelectDialogTest, AddInsertsNewEntriesAboveTheBlankAndOkWritesThemInOrder)
{
    candidates = TextArray({"Ply A", "ply a", "Ply B"});
    result = TextArray({"Ply B"});
    request.candidates = candidates;
    request.result = result;
    request.title = "Pick plies";
    Texts shownAtStart, afterAdd;
    int code = Run("SELECTDLG", [&](kvDialog* dialog) {
        shownAtStart = ListTexts(dialog, 224);
        EXPECT_EQ(AppListBox_GetSelectedRows(AppGetControl(dialog, 224)), std::vector<int>{1});
        EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Pick plies");
        SelectRows(dialog, 106, {2, 0, 1});
        Click(dialog, 220);
        afterAdd = ListTexts(dialog, 224);
        EXPECT_EQ(AppListBox_GetSelectedRows(AppGetControl(dialog, 224)), std::vector<int>{3});
        Click(dialog, 220); // everything is chosen already
        EXPECT_EQ(ListTexts(dialog, 224), afterAdd);
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(code, DLG_OK);
    EXPECT_EQ(shownAtStart, (Texts{"Ply B", " "}));
    // Letter case counts: "ply a" is an entry of its own.
    EXPECT_EQ(afterAdd, (Texts{"Ply B", "Ply A", "ply a", " "}));
    EXPECT_EQ(ArrayTexts(result), (Texts{"Ply B", "Ply A", "ply a"}));
}

TEST_F(SelectDialogTest, RemoveKeepsTheBlankAndWhatTheCheckRefuses)
{
    candidates = TextArray({"Ply A", "Ply B", "Ply C"});
    result = TextArray({"Ply A", "Ply B", "Ply C"});
    request.candidates = candidates;
    request.result = result;
    request.removalCheck = RefuseRemovingPlyB;
    Texts afterRemove;
    int code = Run("SELECTDLG", [&](kvDialog* dialog) {
        SelectRows(dialog, 224, {0, 1, 2});
        Click(dialog, 221);
        afterRemove = ListTexts(dialog, 224);
        AppDispatchMessage(AnyWidget(dialog), 224, EV_DOUBLE_CLICK); // "Ply B" is selected and stays
        EXPECT_EQ(ListTexts(dialog, 224), afterRemove);
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(code, DLG_OK);
    EXPECT_EQ(afterRemove, (Texts{"Ply B", " "}));
    EXPECT_EQ(ArrayTexts(result), (Texts{"Ply B"}));
}

TEST_F(SelectDialogTest, OkWithOnlyTheBlankEmptiesTheResultAndCancelLeavesIt)
{
    candidates = TextArray({"Ply A"});
    result = TextArray({"Ply A"});
    request.candidates = candidates;
    request.result = result;
    EXPECT_EQ(Run("SELECTDLG",
                  [](kvDialog* dialog) {
                      SelectRows(dialog, 224, {0});
                      Click(dialog, 221);
                      Click(dialog, DLG_CANCEL);
                  }),
              DLG_CANCEL);
    EXPECT_EQ(ArrayTexts(result), Texts{"Ply A"});
    EXPECT_EQ(Run("SELECTDLG",
                  [](kvDialog* dialog) {
                      SelectRows(dialog, 224, {0});
                      Click(dialog, 221);
                      Click(dialog, DLG_OK);
                  }),
              DLG_OK);
    EXPECT_EQ(result->count, 0);
}

TEST_F(SelectDialogTest, ItemsOfTheTypeAreOfferedByNameLessThoseTheFilterRefuses)
{
    Handle caseItem = CreateStoreItem(IT_CASE);
    SetItemStringVar(VRC_Name, caseItem, "wing");
    Handle carbon = NewPly("Carbon");
    NewPly("Glass");
    Handle refused = NewPly("Aramid");
    SetCurrentItem(carbon);
    result = CreateArray(0, SK_HND_TBL);
    SetHandleArrayElem(0, result, refused);
    request.result = result;
    request.itemType = IT_PLY;
    request.candidateFilter = [](Handle item) { return std::string(GetItemStringVar(VRP_Name, item)) == "Aramid" ? 1 : 0; };
    std::string listLabel = FormatTxiText(TXI_FMT_IN_CASE, GetItemTypeCaption(IT_PLY, 1), "wing");
    listLabel[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(listLabel[0])));
    int code = Run("SELECTDLG", [&](kvDialog* dialog) {
        EXPECT_EQ(ListTexts(dialog, 106), (Texts{"Carbon", "Glass"}));
        EXPECT_EQ(ListTexts(dialog, 224), (Texts{"Aramid", " "})) << "a refused item already chosen stays";
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 100)), listLabel);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 101)),
                  FormatTxiText(TXI_FMT_SELECTED, GetItemTypeCaption(IT_PLY, 1)));
        EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "(NULL)");
        SelectRows(dialog, 106, {1});
        AppDispatchMessage(AnyWidget(dialog), 106, EV_DOUBLE_CLICK);
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(code, DLG_OK);
    ASSERT_EQ(result->count, 2);
    EXPECT_EQ(GetHandleArrayElem(result, 0), refused);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, GetHandleArrayElem(result, 1)), "Glass");
}

TEST_F(SelectDialogTest, SingleSelectionStartsOnTheLastMatchingRowOrTheFirst)
{
    candidates = TextArray({"0", "45", "90", "45"});
    result = TextArray({});
    request.candidates = candidates;
    request.result = result;
    std::vector<int> selected;
    auto pickSelected = [&](kvDialog* dialog) {
        selected = AppListBox_GetSelectedRows(AppGetControl(dialog, 106));
        AppDispatchMessage(AnyWidget(dialog), 106, EV_DOUBLE_CLICK);
    };
    EXPECT_EQ(Run("SELECT1DLG", pickSelected), DLG_OK);
    EXPECT_EQ(selected, std::vector<int>{0});
    EXPECT_EQ(ArrayTexts(result), Texts{"0"});

    SetStringArrayElem(0, result, "45");
    EXPECT_EQ(Run("SELECT1DLG", pickSelected), DLG_OK);
    EXPECT_EQ(selected, std::vector<int>{3});
    EXPECT_EQ(ArrayTexts(result), Texts{"45"});

    EXPECT_EQ(Run("SELECT1DLG", [](kvDialog* dialog) { Click(dialog, DLG_CANCEL); }), DLG_CANCEL);
    EXPECT_EQ(ArrayTexts(result), Texts{"45"});
}

} // namespace
