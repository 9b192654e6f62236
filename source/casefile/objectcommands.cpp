// The object commands of the main window that act on the objects of the
// current case: New and Duplicate, the result views and the information pane.
#include "casefile/casefile.h"
#include "special/special.h"

#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"
#include "analysis/analysis.h"
#include "feexchange/feexchange.h"
#include "laminate/laminate.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

int NeedsLaminate(void* parent)
{
    if (GetItemCount(IT_LAMINATE) > 0)
        return 1;
    AppMessage(parent, "No laminates in the active case");
    return 0;
}

int NeedsPly(void* parent)
{
    if (GetItemCount(IT_PLY) > 0)
        return 1;
    AppMessage(parent, "No plies in the active case");
    return 0;
}

// A bonded joint needs a laminate and an adhesive ply (VRP_Physical 5) or a
// matrix material; the laminate message wins when both are missing.
int CheckBondedJointPrerequisites(void* parent)
{
    const bool adhesive = FindItemByIntVar(5, IT_PLY, VRP_Physical) != nullptr || GetItemCount(IT_MATRIX) > 0;
    if (NeedsLaminate(parent) == 0)
        return 0;
    if (!adhesive) {
        AppMessage(parent, "No adhesive plies or matrix materials in the active case");
        return 0;
    }
    return 1;
}

// A plate needs a laminate of the normal or the metal sandwich kind
// (VRL_Type 0 or 3).
int CheckPlateLaminatesAvailable(void* parent)
{
    if (FindItemByIntVar(0, IT_LAMINATE, VRL_Type) != nullptr || FindItemByIntVar(3, IT_LAMINATE, VRL_Type) != nullptr)
        return 1;
    AppMessage(parent, "No suitable laminates in the active case");
    return 0;
}

// A cylindrical shell or a panel needs a laminate of any kind.
int CheckLaminatesForCylinder(void* parent)
{
    if (GetItemCount(IT_LAMINATE) > 0)
        return 1;
    AppMessage(parent, "No suitable laminates in the active case");
    return 0;
}

// A metal sandwich needs a homogeneous isotropic ply (VRP_Physical 3,
// VRP_Mechanical 1) for its faces.
int NeedsMetalPly(void* parent)
{
    Handle cases = GetCurrentItem(IT_CASE);
    for (Handle child = cases ? FirstChild(cases) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_PLY && GetItemIntVar(child, VRP_Physical) == 3 && GetItemIntVar(child, VRP_Mechanical) == 1)
            return 1;
    AppMessage(parent, "No applicable plies in the active case");
    return 0;
}

// What a new object of a type must find in the case before it is made.
struct NewPrerequisite {
    int type;
    int (*check)(void* parent);
};

const NewPrerequisite NewPrerequisites[] = {
    {IT_JOINT, CheckBondedJointPrerequisites},
    {IT_MJOINT, NeedsLaminate},
    {IT_LAMINATE, NeedsPly},
    {IT_THETA_LAMINATE, NeedsPly},
    {IT_P_LAMINATE, NeedsPly},
    {IT_PLATE, CheckPlateLaminatesAvailable},
    {IT_CPLATE, CheckLaminatesForCylinder},
    {IT_CROSSEC, NeedsLaminate},
    {IT_MS_LAMINATE, NeedsMetalPly},
    {IT_CYLSHELL, CheckLaminatesForCylinder},
    {IT_DELAM, NeedsLaminate},
};

// The int defaults of a new object beyond its name.
struct NewDefault {
    int type;
    int var;
    int value;
};

const NewDefault NewDefaults[] = {
    {IT_PLY, VRP_Mechanical, 4},   {IT_PLY, VRP_Physical, 4}, {IT_PLY, VRP_PriceUnit, 1},
    {IT_LOADING, VRD_Type, 2},     {IT_MS_LAMINATE, VRL_Type, 3},
};

// The items of the store type under the current item of its parent type.
std::unordered_set<Handle> ItemsOfType(int type)
{
    std::unordered_set<Handle> items;
    Handle parent = GetCurrentItem(ItemTypes[type].parentType);
    for (Handle child = parent ? FirstChild(parent) : nullptr; child != nullptr; child = child->next)
        if (child->type == type)
            items.insert(child);
    return items;
}

// Deletes the items of the type that were not there before.
void DeleteItemsAddedSince(int type, const std::unordered_set<Handle>& before)
{
    for (Handle item : ItemsOfType(type))
        if (before.count(item) == 0)
            DeleteStoreItem(item);
}

// The list a new laminate shows in: by its kind after the laminate editor.
int LaminateListType(Handle laminate, int requested)
{
    switch (GetItemIntVar(laminate, VRL_Type)) {
    case 0:
        return IT_LAMINATE;
    case 1:
        return IT_THETA_LAMINATE;
    case 2:
        return IT_P_LAMINATE;
    default:
        return requested;
    }
}

bool IsLaminateListType(int type)
{
    return type == IT_LAMINATE || type == IT_THETA_LAMINATE || type == IT_P_LAMINATE;
}

// The first "<name> (duplicate n)", n from 1 to 1000, that no object of the
// type is named; the one with 1000 when all are taken.
std::string DuplicateName(int type, int nameVar, const char* name)
{
    std::unordered_set<std::string> taken;
    for (Handle item : ItemsOfType(type)) {
        const char* itemName = GetItemStringVar(nameVar, item);
        if (itemName != nullptr && itemName != NullText)
            taken.insert(itemName);
    }
    const std::string base = name != nullptr && name != NullText ? name : "";
    std::string candidate;
    for (int n = 1; n <= 1000; ++n) {
        candidate = base + " (duplicate " + std::to_string(n) + ")";
        if (taken.count(candidate) == 0)
            break;
    }
    return candidate;
}



// The view macro types of the results of one and of several objects of a type.
struct ResultView {
    int type;
    int one;
    int several;
};

const ResultView ResultViews[] = {
    {IT_PLY, 37, 38},        {IT_FIBER, 39, 40},       {IT_MATRIX, 41, 42},       {IT_LAMINATE, 43, 44},
    {IT_LOADING, 45, 46},    {IT_JOINT, 47, 48},       {IT_MJOINT, 49, 50},       {IT_JOINTLOAD, 51, 52},
    {IT_CROSSEC, 53, 54},    {IT_BEAM, 55, 56},        {IT_PLATE, 58, 59},        {IT_PLATELOAD, 60, 61},
    {IT_CPLATE, 62, 63},     {IT_CPLATEBCOND, 64, 65}, {IT_FEIMPORT, 125, 126},   {IT_CYLSHELL, 127, 128},
    {IT_BCOND, 129, 130},    {IT_LOADCYL, 131, 132},
};

const ResultView* FindResultView(int type)
{
    const int viewType = type == IT_THETA_LAMINATE || type == IT_P_LAMINATE || type == IT_MS_LAMINATE ? IT_LAMINATE : type;
    for (const ResultView& row : ResultViews)
        if (row.type == viewType)
            return &row;
    return nullptr;
}

// The result selection array of a store type: the analysis selection's list
// where the report macros read one, else an array of the command's own.
Array* ResultSelectionArray(int storeType)
{
    if (Array** cell = SelectionListCell(storeType)) {
        if (*cell == nullptr)
            *cell = CreateArray(0, SK_HND_TBL);
        return *cell;
    }
    // Kept for the whole run and freed at its end.
    struct OwnArrays {
        std::unordered_map<int, Array*> byType;
        ~OwnArrays()
        {
            for (auto& entry : byType)
                DeleteArray(&entry.second);
        }
    };
    static OwnArrays own;
    Array*& array = own.byType[storeType];
    if (array == nullptr)
        array = CreateArray(0, SK_HND_TBL);
    return array;
}

} // namespace

int NewObject(kvWidget* parent, int type)
{
    if (type == IT_CYL_SPEC || type == IT_PANEL_SPEC)
        return 0;
    ObjectEditor* editor = FindObjectEditor(type);
    if (editor == nullptr) {
        AppMessage(parent, "%s cannot be added", GetItemTypeCaption(type, 1));
        return 0;
    }
    for (const NewPrerequisite& row : NewPrerequisites)
        if (row.type == type && row.check(parent) == 0)
            return 0;
    const int storeType = ItemViewStoreType(type);
    const std::unordered_set<Handle> before = ItemsOfType(storeType);
    Handle item = CreateStoreItem(storeType);
    if (item == nullptr)
        return 0;
    SetItemStringVar(GetItemIdentVar(storeType, IDENT_NAME), item, GetTxiText(TXI_GEN_UNTITLED));
    for (const NewDefault& row : NewDefaults)
        if (row.type == type || row.type == storeType)
            SetItemIntVar(row.var, row.value, item);

    int endCode = DLG_OK;
    if (storeType == IT_FEIMPORT)
        endCode = MainRunDialog(FeImportNewDlgProc, parent, "FEIMPORTNEWDLG", IT_FEIMPORT);
    Handle created = GetCurrentItem(storeType);
    const bool importOfData = storeType == IT_FEIMPORT && created != nullptr && GetItemIntVar(created, VRIM_Type) == 11;
    // provisional: the FE import's own editor is not built yet; its "not
    // available" ends as a cancel, which would delete the import just read,
    // so a read import is kept as it stands.
    const bool importEditorMissing = storeType == IT_FEIMPORT && editor->proc == CommandNotAvailableDlgProc;
    if (endCode == DLG_OK && !importOfData && !importEditorMissing)
        endCode = MainRunDialog(editor->proc, parent, editor->name, editor->newValue != 0 ? editor->newValue : editor->value);

    // Whatever the editor left behind goes unless it ended with OK.
    if (endCode != DLG_OK) {
        DeleteItemsAddedSince(storeType, before);
        return 0;
    }
    created = GetCurrentItem(storeType);
    int listType = type;
    if (IsLaminateListType(type) && created != nullptr) {
        listType = LaminateListType(created, type);
        if (CurrentScenarioType == IT_LAMINATE)
            MainUpdateLayout();
    }
    if (created != nullptr) {
        SetItemViewSelection({created}, listType);
        ShowBrowserItemInfo(listType);
    }
    return 1;
}

Handle DuplicateObject(Handle item)
{
    if (item == nullptr || item->type == IT_CYL_SPEC || item->type == IT_PANEL_SPEC)
        return nullptr;
    const int type = item->type;
    const int nameVar = GetItemIdentVar(type, IDENT_NAME);
    const std::string name = DuplicateName(type, nameVar, nameVar ? GetItemStringVar(nameVar, item) : nullptr);
    Handle parent = GetCurrentItem(ItemTypes[type].parentType);
    Handle copy = CopyItem(item);
    if (copy == nullptr || parent == nullptr || AppendChildItem(parent, copy) != 0) {
        FreeItem(copy);
        return nullptr;
    }
    SetCurrentItem(copy);
    if (type == IT_LAMINATE)
        RebuildMetalSandwichLayup(copy);
    if (nameVar != 0)
        SetItemStringVar(nameVar, copy, name.c_str());
    MarkItemChanged(type);
    SetCurrentItem(item);
    return copy;
}

int DuplicateSelectedObjects(kvWidget*, int)
{
    Array* selection = GetSelectedItems();
    if (selection == nullptr)
        return 0;
    for (int i = 0; i < selection->count; ++i)
        if (Handle item = GetHandleArrayElem(selection, i); IsLiveItemOfType(item))
            DuplicateObject(item);
    DeleteArray(&selection);
    return 1;
}

int CaseHasPlies(void*, int)
{
    return GetItemCount(IT_PLY) > 0 ? 1 : 0;
}

void ShowObjectResults(kvWidget* parent, int type, const Array* selection)
{
    const int count = selection != nullptr ? selection->count : 0;
    if (type == IT_CYL_SPEC || type == IT_PANEL_SPEC || type == IT_DELAM_SPEC) {
        Handle first = count > 0 ? GetHandleArrayElem(selection, 0) : nullptr;
        if (IsLiveItemOfType(first, type)) {
            SetCurrentItem(first);
            ModifyItemOfType(parent, 0, type);
        }
        return;
    }
    const ResultView* view = FindResultView(type);
    if (view == nullptr)
        return;
    const int storeType = ItemViewStoreType(type);
    Array* results = ResultSelectionArray(storeType);
    if (storeType == IT_MJOINT) {
        if (MacroFastenerList == nullptr)
            MacroFastenerList = CreateArray(0, SK_INT_TBL);
        ClearArray(MacroFastenerList);
        Handle joint = GetCurrentItem(IT_MJOINT);
        for (int i = 0, n = joint ? GetItemIntVar(joint, VRMJ_n) : 0; i < n; ++i)
            SetIntArrayElem(i, MacroFastenerList, i);
    }
    if (storeType == IT_FEIMPORT)
        CollectSelectedItems(IT_LAMINATE);

    int viewType = -1;
    if (count > 0) {
        CopyArray(results, selection);
        SetCurrentItem(GetHandleArrayElem(results, 0));
        viewType = count == 1 ? view->one : view->several;
    } else {
        SelectRequest request;
        request.result = results;
        request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
        request.helpTopic = 180;
        request.itemType = storeType;
        ClearArray(results);
        if (RunSelectDialog(parent, "SELECTDLG", &request) != DLG_OK || results->count == 0) {
            ClearArray(results);
            return;
        }
        SetCurrentItem(GetHandleArrayElem(results, 0));
        if (storeType == IT_FIBER || storeType == IT_MATRIX || storeType == IT_PLY || storeType == IT_LAMINATE ||
            storeType == IT_LOADING)
            viewType = results->count == 1 ? view->one : view->several;
    }
    // A beam's page shows the loads of its load part.
    if (storeType == IT_BEAM)
        if (Handle part = GetNthItem(0, IT_BEAMLOAD))
            SetCurrentItem(part);
    if (type == IT_LAMINATE) {
        for (int i = 0; i < results->count; ++i) {
            SetCurrentItem(GetHandleArrayElem(results, i));
            RebuildLaminateLayers(0, 0);
        }
        SetCurrentItem(GetHandleArrayElem(results, 0));
    }
    if (viewType < 0 || CountMacrosOfViewType(viewType) == 0) {
        AppMessage(parent, "No result macro for this operation");
        return;
    }
    RegisterPinUpResultWindow(static_cast<kvWidget*>(ShowViewMacro(parent, viewType, 0)));
    ClearArray(results);
}
