// The object lists of the Active Case tab: the item-view table (which list
// shows which objects, with which columns and selection), filling and
// refreshing a list, the selection and the current item, the relation marks,
// header-click sorting and the sort dialog SORTDLG.
#include "gui/gui.h"
#include "gui/mainwindow_internal.h"

#include "casefile/casefile.h"
#include "editors/editors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#define COLUMNS4(prefix, typeVar)                                                                  \
    {" ", prefix##_Dependency, 0}, {"Name", prefix##_Name, 0}, {"Type", typeVar, 0},                \
        {"Mod.Time", prefix##_Time, 0}, { nullptr, 0, 0 }
#define COLUMNS3(prefix)                                                                           \
    {" ", prefix##_Dependency, 0}, {"Name", prefix##_Name, 0}, {"Mod.Time", prefix##_Time, 0},      \
        { nullptr, 0, 0 }

ItemViewColumn FiberColumns[] = {COLUMNS3(VRFI)};
ItemViewColumn MatrixColumns[] = {COLUMNS3(VRMA)};
ItemViewColumn PlyColumns[] = {COLUMNS4(VRP, VRP_Physical)};
ItemViewColumn LaminateColumns[] = {COLUMNS4(VRL, VRL_LaminateClass)};
ItemViewColumn ThetaColumns[] = {COLUMNS4(VRL, VRL_LaminateClass)};
ItemViewColumn PColumns[] = {COLUMNS4(VRL, VRL_LaminateClass)};
ItemViewColumn MsColumns[] = {COLUMNS4(VRL, VRL_LaminateClass)};
ItemViewColumn FeImportColumns[] = {COLUMNS4(VRIM, VRIM_Type)};
ItemViewColumn CrossSectionColumns[] = {COLUMNS4(VRCS, VRCS_Type)};
ItemViewColumn BeamColumns[] = {COLUMNS4(VRB, VRB_ExLoadType)};
ItemViewColumn LoadingColumns[] = {COLUMNS4(VRD, VRD_Type)};
ItemViewColumn JointColumns[] = {COLUMNS4(VRJ, VRJ_Type)};
ItemViewColumn JointLoadColumns[] = {COLUMNS4(VRJL, VRJL_Type)};
ItemViewColumn MJointColumns[] = {COLUMNS4(VRMJ, VRMJ_Type)};
ItemViewColumn MJLoadColumns[] = {{" ", VRCL_Dependency, 0}, {"Name", VRCL_Name, 0}, {nullptr, 0, 0}};
ItemViewColumn CylShellColumns[] = {COLUMNS3(VRSH)};
ItemViewColumn PlateColumns[] = {COLUMNS4(VRT, VRT_Type)};
ItemViewColumn PlateLoadColumns[] = {COLUMNS4(VRTL, VRTL_Type)};
ItemViewColumn CPlateColumns[] = {COLUMNS3(VRCT)};
ItemViewColumn PanelBcColumns[] = {COLUMNS4(VRBC, VRBC_Type)};
ItemViewColumn BcColumns[] = {COLUMNS3(VRBC)};
ItemViewColumn CylLoadColumns[] = {COLUMNS3(VRLC)};
ItemViewColumn OcUnitColumns[] = {COLUMNS3(VRO)};
ItemViewColumn OcPanelColumns[] = {COLUMNS3(VROP)};
ItemViewColumn OcLoadColumns[] = {COLUMNS3(VROL)};
ItemViewColumn OcBcColumns[] = {COLUMNS3(VRBC)};
ItemViewColumn DelamColumns[] = {COLUMNS3(VRDE)};

template <int Var, int Value>
bool IntVarIs(Handle item)
{
    return GetItemIntVar(item, Var) == Value;
}

bool FeImportListed(Handle item)
{
    int kind = GetItemIntVar(item, VRIM_Type);
    return kind < 6 || kind > 8;
}

} // namespace

ItemViewEntry ItemViewTable[] = {
    {IT_FIBER, FiberColumns, nullptr, nullptr, nullptr},
    {IT_MATRIX, MatrixColumns, nullptr, nullptr, nullptr},
    {IT_PLY, PlyColumns, nullptr, nullptr, nullptr},
    {IT_LAMINATE, LaminateColumns, nullptr, nullptr, IntVarIs<VRL_Type, 0>},
    {IT_P_LAMINATE, PColumns, nullptr, nullptr, IntVarIs<VRL_Type, 2>},
    {IT_THETA_LAMINATE, ThetaColumns, nullptr, nullptr, IntVarIs<VRL_Type, 1>},
    {IT_MS_LAMINATE, MsColumns, nullptr, nullptr, IntVarIs<VRL_Type, 3>},
    {IT_FEIMPORT, FeImportColumns, nullptr, nullptr, FeImportListed},
    {IT_CROSSEC, CrossSectionColumns, nullptr, nullptr, nullptr},
    {IT_BEAM, BeamColumns, nullptr, nullptr, nullptr},
    {IT_LOADING, LoadingColumns, nullptr, nullptr, nullptr},
    {IT_JOINT, JointColumns, nullptr, nullptr, nullptr},
    {IT_JOINTLOAD, JointLoadColumns, nullptr, nullptr, nullptr},
    {IT_MJOINT, MJointColumns, nullptr, nullptr, nullptr},
    {IT_MJLOADS, MJLoadColumns, nullptr, nullptr, nullptr},
    {IT_CYLSHELL, CylShellColumns, nullptr, nullptr, nullptr},
    {IT_PLATE, PlateColumns, nullptr, nullptr, nullptr},
    {IT_PLATELOAD, PlateLoadColumns, nullptr, nullptr, nullptr},
    {IT_CPLATE, CPlateColumns, nullptr, nullptr, nullptr},
    {IT_CPLATEBCOND, PanelBcColumns, nullptr, nullptr, IntVarIs<VRBC_Type, 1>},
    {IT_BCOND, BcColumns, nullptr, nullptr, IntVarIs<VRBC_Type, 0>},
    {IT_LOADCYL, CylLoadColumns, nullptr, nullptr, nullptr},
    {IT_OC_UNIT, OcUnitColumns, nullptr, nullptr, nullptr},
    {IT_OC_PANEL, OcPanelColumns, nullptr, nullptr, nullptr},
    {IT_OC_LOAD, OcLoadColumns, nullptr, nullptr, nullptr},
    {IT_OC_BCOND, OcBcColumns, nullptr, nullptr, nullptr},
    {IT_DELAM, DelamColumns, nullptr, nullptr, nullptr},
    {-1, nullptr, nullptr, nullptr, nullptr},
};

ItemViewEntry* ActiveItemView = nullptr;

// The items of the type under the current item of its parent type, in store
// order (one walk of the parent's children).
std::vector<Handle> ItemsOfType(int type)
{
    std::vector<Handle> items;
    const int parentType = type > 0 && type < ITEM_TYPE_COUNT ? ItemTypes[type].parentType : 0;
    Handle parent = parentType > 0 ? GetCurrentItem(parentType) : nullptr;
    for (Handle child = parent ? FirstChild(parent) : nullptr; child; child = child->next)
        if (child->type == type)
            items.push_back(child);
    return items;
}


namespace {

int TypeOfView(kvWidget* view)
{
    for (ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
        if (row->widget == view && view != nullptr)
            return row->type;
    return 0;
}

bool Accepts(const ItemViewEntry& row, Handle item)
{
    return item != nullptr && (row.filter == nullptr || row.filter(item));
}

// The items of the list in store order.
std::vector<Handle> ListItems(const ItemViewEntry& row)
{
    std::vector<Handle> items;
    for (Handle item : ItemsOfType(ItemViewStoreType(row.type)))
        if (Accepts(row, item))
            items.push_back(item);
    return items;
}

std::string RowText(const ItemViewEntry& row, Handle item)
{
    std::string text;
    for (const ItemViewColumn* column = row.columns; column->header; ++column) {
        if (column != row.columns)
            text += '\t';
        char* cell = nullptr;
        FormatItemVar(column->var, item, &cell);
        if (cell) {
            text += cell;
            std::free(cell);
        }
    }
    return text;
}

Array*& SelectionOf(ItemViewEntry& row)
{
    if (row.selection == nullptr)
        row.selection = CreateArray(64, SK_HND_TBL);
    return row.selection;
}

bool SelectionHolds(const Array* selection, Handle item)
{
    for (int i = 0; selection && i < selection->count; ++i)
        if (GetHandleArrayElem(selection, i) == item)
            return true;
    return false;
}

void SetMark(Handle item, const char* mark)
{
    int var = GetItemIdentVar(item->type, IDENT_DEPENDENCY);
    if (var != 0)
        SetItemStringVar(var, item, mark);
}

void UpdateLists(std::initializer_list<int> types)
{
    for (int type : types)
        if (ItemViewEntry* row = FindItemViewColumns(type); row && row->widget)
            UpdateItemView(row->widget);
}

// Appends to `target` every item of `type` related to one of `sources`.
void CollectRelated(const std::vector<Handle>& sources, int type, std::vector<Handle>& target)
{
    for (Handle item : ItemsOfType(type)) {
        for (Handle source : sources)
            if (ItemRefersTo(item, source) || ItemRefersTo(source, item)) {
                SetMark(item, ">");
                target.push_back(item);
                break;
            }
    }
}

void ShowSelectionInfo(const ItemViewEntry& row)
{
    if (row.selection && row.selection->count == 1)
        ShowBrowserItemInfo(row.type);
    else
        ClearItemInfoPanel();
}

} // namespace

ItemViewEntry* FindItemViewColumns(int type)
{
    for (ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
        if (row->type == type)
            return row;
    return nullptr;
}

int ItemViewStoreType(int type)
{
    switch (type) {
    case IT_CPLATEBCOND:
    case IT_OC_BCOND:
        return IT_BCOND;
    case IT_THETA_LAMINATE:
    case IT_P_LAMINATE:
    case IT_MS_LAMINATE:
        return IT_LAMINATE;
    default:
        return type;
    }
}

void RegisterItemView(kvWidget* view, int type)
{
    for (ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
        if (row->type == type)
            row->widget = view;
}

int ItemViewExists(int type)
{
    const ItemViewEntry* row = FindItemViewColumns(type);
    return row && row->widget ? 1 : 0;
}

void EnableItemViews(int enabled)
{
    for (ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
        if (row->widget)
            AppEnableWidget(row->widget, enabled);
}

Array* FindItemViewSelection(int type)
{
    ItemViewEntry* row = FindItemViewColumns(type);
    return row ? row->selection : nullptr;
}

kvWidget* OpenItemView(int type)
{
    ItemViewEntry* row = FindItemViewColumns(type);
    if (!row)
        return nullptr;
    if (row->widget)
        return row->widget;
    kvWidget* view = CreateItemViewWindow(GetItemTypeCaption(type, 1), type);
    if (view && MainMenuLockCount() != 0)
        AppEnableWidget(view, 0);
    return view;
}

void FillItemView(kvWidget* view)
{
    const ItemViewEntry* row = FindItemViewColumns(TypeOfView(view));
    if (!row)
        return;
    AppTree_Clear(view);
    std::vector<int> selectedRows;
    int position = 0;
    for (Handle item : ListItems(*row)) {
        AppTree_AddRow(RowText(*row, item).c_str(), view);
        if (SelectionHolds(row->selection, item))
            selectedRows.push_back(position);
        ++position;
    }
    ItemViewSelectRows(view, selectedRows);
}

void UpdateItemView(kvWidget* view)
{
    const ItemViewEntry* row = FindItemViewColumns(TypeOfView(view));
    if (!row)
        return;
    const std::vector<Handle> items = ListItems(*row);
    const int rows = AppTree_Count(view);
    for (int position = 0; position < rows && position < static_cast<int>(items.size()); ++position)
        ItemViewSetRowText(view, position, RowText(*row, items[static_cast<size_t>(position)]).c_str());
}

void SetItemViewSelection(const std::vector<Handle>& handles, int type)
{
    ItemViewEntry* row = FindItemViewColumns(type);
    if (!row)
        return;
    Array* selection = SelectionOf(*row);
    ClearArray(selection);
    for (Handle item : handles)
        SetHandleArrayElem(selection->count, selection, item);
    if (handles.size() == 1)
        SetCurrentItem(handles.front());
}

void PruneItemViewSelection(int type)
{
    ItemViewEntry* row = FindItemViewColumns(type);
    if (!row)
        return;
    Array* selection = SelectionOf(*row);
    const int storeType = ItemViewStoreType(type);
    const std::vector<Handle> present = ItemsOfType(storeType);
    std::vector<Handle> kept;
    for (int i = 0; i < selection->count; ++i) {
        Handle item = GetHandleArrayElem(selection, i);
        if (std::find(present.begin(), present.end(), item) != present.end())
            kept.push_back(item);
    }
    ClearArray(selection);
    for (Handle item : kept)
        SetHandleArrayElem(selection->count, selection, item);
    if (selection->count > 0)
        return;
    Handle current = GetCurrentItem(storeType);
    if (!Accepts(*row, current)) {
        std::vector<Handle> accepted = ListItems(*row);
        current = accepted.empty() ? nullptr : accepted.front();
        if (current)
            SetCurrentItem(current);
    }
    if (current)
        SetHandleArrayElem(0, selection, current);
}

void ClearDependencyMarks()
{
    for (int type : {IT_LAMINATE, IT_PLY, IT_FEIMPORT, IT_CROSSEC, IT_FIBER, IT_MATRIX, IT_BEAM, IT_JOINT,
                     IT_MJOINT, IT_PLATE, IT_CPLATE, IT_CYLSHELL})
        for (Handle item : ItemsOfType(type))
            SetMark(item, " ");
}

void MarkRelatedItems(kvWidget* view)
{
    const int type = TypeOfView(view);
    ItemViewEntry* row = FindItemViewColumns(type);
    static constexpr int MarkedTypes[] = {2, 3, 4, 8, 13, 15, 17, 18, 20, 56, 64, 76, 77, 78, 82};
    if (!row || !row->selection || std::find(std::begin(MarkedTypes), std::end(MarkedTypes), type) == std::end(MarkedTypes))
        return;
    ClearDependencyMarks();
    const ItemRelationCache relations;
    std::vector<Handle> selection;
    for (int i = 0; i < row->selection->count; ++i) {
        selection.push_back(GetHandleArrayElem(row->selection, i));
        SetMark(selection.back(), "*");
    }
    std::vector<Handle> a, b;
    // The laminates, mechanical joints, plates, sections and FE imports lead
    // to their laminates and those to their plies.
    auto laminatesThenPlies = [&] {
        CollectRelated(selection, IT_LAMINATE, a);
        UpdateLists({IT_LAMINATE, IT_MS_LAMINATE});
        CollectRelated(a, IT_PLY, b);
        UpdateLists({IT_PLY});
    };
    switch (type) {
    case IT_LAMINATE:
    case IT_THETA_LAMINATE:
    case IT_P_LAMINATE:
    case IT_MS_LAMINATE:
        UpdateLists({IT_LAMINATE, IT_MS_LAMINATE, IT_THETA_LAMINATE, IT_P_LAMINATE});
        for (int related : {IT_PLY, IT_PLATE, IT_CPLATE, IT_CYLSHELL, IT_JOINT, IT_MJOINT, IT_CROSSEC, IT_FEIMPORT}) {
            CollectRelated(selection, related, a);
            UpdateLists({related});
        }
        break;
    case IT_PLY:
        UpdateLists({IT_PLY});
        CollectRelated(selection, IT_JOINT, a);
        UpdateLists({IT_JOINT});
        CollectRelated(selection, IT_LAMINATE, a);
        UpdateLists({IT_LAMINATE, IT_MS_LAMINATE, IT_P_LAMINATE, IT_THETA_LAMINATE});
        for (int related : {IT_PLATE, IT_JOINT, IT_MJOINT, IT_CROSSEC, IT_FEIMPORT}) {
            CollectRelated(a, related, b);
            UpdateLists({related});
        }
        break;
    case IT_JOINT:
        UpdateLists({IT_JOINT});
        CollectRelated(selection, IT_PLY, a);
        UpdateLists({IT_PLY});
        CollectRelated(selection, IT_MATRIX, a);
        UpdateLists({IT_MATRIX});
        a.clear();
        laminatesThenPlies();
        break;
    case IT_MJOINT:
    case IT_PLATE:
    case IT_CROSSEC:
    case IT_FEIMPORT:
        UpdateLists({type});
        laminatesThenPlies();
        break;
    case IT_CPLATE:
    case IT_CYLSHELL:
        UpdateLists({type});
        CollectRelated(selection, IT_LAMINATE, a);
        UpdateLists({IT_LAMINATE});
        break;
    case IT_MATRIX:
        UpdateLists({IT_MATRIX});
        CollectRelated(selection, IT_JOINT, a);
        UpdateLists({IT_JOINT});
        break;
    default: // fibres and beams: the selection's own marks only
        break;
    }
}

int ItemViewProc(kvWidget* view, int code, intptr_t value)
{
    // A locked list still sets itself up and leaves the table when it goes,
    // so the table never holds a view that no longer exists.
    if (MainMenuLockCount() != 0 && code != MSG_INIT && code != MSG_VIEW_CLOSING)
        return 0;
    ItemViewEntry* row = FindItemViewColumns(TypeOfView(view));
    switch (code) {
    case MSG_INIT:
        if (row) {
            std::vector<std::string> headers;
            for (const ItemViewColumn* column = row->columns; column->header; ++column)
                headers.emplace_back(column->header);
            AppTree_SetColumns(view, headers);
            PruneItemViewSelection(row->type);
            FillItemView(view);
        }
        break;
    case MSG_VIEW_CLOSING:
        for (ItemViewEntry* entry = ItemViewTable; entry->type != -1; ++entry)
            if (entry->widget == view) {
                entry->widget = nullptr;
                DeleteArray(&entry->selection);
                if (ActiveItemView == entry)
                    ActiveItemView = nullptr;
            }
        break;
    case MSG_LIST_FOCUS:
        if (row) {
            ActiveItemView = row;
            ShowSelectionInfo(*row);
        }
        break;
    case 106:
        if (!row)
            break;
        if (value == EV_SELECTION) {
            Array* selected = CreateArray(16, SK_HND_TBL);
            AppItemView_GetSelectedItems(view, selected);
            std::vector<Handle> handles;
            for (int i = 0; i < selected->count; ++i)
                handles.push_back(GetHandleArrayElem(selected, i));
            DeleteArray(&selected);
            SetItemViewSelection(handles, row->type);
            MarkRelatedItems(view);
            ShowSelectionInfo(*row);
        } else if (value == EV_DOUBLE_CLICK && MainWindow) {
            AppPostMessage(MainWindow, 2035, 0);
        }
        break;
    case MSG_REFRESH:
        if (row) {
            PruneItemViewSelection(row->type);
            FillItemView(view);
        }
        break;
    case 395:
        if (row) {
            int count = 0;
            while (row->columns[count].header)
                ++count;
            if (value >= 0 && value < count) {
                ItemViewColumn& column = row->columns[value];
                SortItemsByVar(column.var, column.toggle);
                column.toggle = !column.toggle;
                FillItemView(view);
            }
        }
        break;
    default:
        break;
    }
    return 0;
}

namespace {

// The labels the sort dialog shows for the sort keys.
struct SortKeyLabel {
    int var;
    const char* label;
};

const SortKeyLabel SortKeyLabels[] = {
    {VRL_Name, "identification"}, {VRL_PricePerUnit, "material cost"}, {VRL_Time, "modification time"},
    {VRL_Tr, "T_ref"}, {VRL_h, "h"}, {VRL_mr, "m_ref"}, {VRL_n, "n"}, {VRL_nplies, "n_p"},
    {VRL_ntheta, "n_theta"}, {VRL_rho, "rho"}, {VRL_m_A, "m_A"}, {VRL_LaminateClass, "ply types"},
    {VRL_LayUpClassif, "lay-up"}, {VRL_SMClassif, "const. behavior"},
    {VRP_Name, "identification"}, {VRP_Time, "modification time"}, {VRP_E_1, "E_1"}, {VRP_E_2, "E_2"},
    {VRP_E_3, "E_3"}, {VRP_G_12, "G_12"}, {VRP_G_23, "G_23"}, {VRP_G_31, "G_31"}, {VRP_Price, "price"},
    {VRP_V_f, "V_f"}, {VRP_alpha_1, "alpha_1"}, {VRP_alpha_2, "alpha_2"}, {VRP_alpha_3, "alpha_3"},
    {VRP_beta_1, "beta_1"}, {VRP_beta_2, "beta_2"}, {VRP_beta_3, "beta_3"}, {VRP_f_1, "f_1"}, {VRP_f_2, "f_2"},
    {VRP_m_A, "m_A"}, {VRP_nu_12, "nu_12"}, {VRP_nu_13, "nu_13"}, {VRP_nu_23, "nu_23"}, {VRP_rho, "rho"},
    {VRP_t, "t"}, {VRP_Physical, "physical nature"}, {VRP_Mechanical, "mech. behavior"},
    {VRP_Reinforcement, "form of reinf."},
    {VRD_Name, "identification"}, {VRD_Time, "modification time"}, {VRD_Type, "load type"},
    {VRMA_E, "E"}, {VRMA_G, "G"}, {VRMA_nu, "nu"}, {VRMA_alpha, "alpha"}, {VRMA_beta, "beta"},
    {VRMA_Name, "identification"}, {VRMA_Time, "modification time"}, {VRMA_Price, "price"}, {VRMA_rho, "rho"},
    {VRFI_E_l, "E_L"}, {VRFI_E_t, "E_T"}, {VRFI_G_lt, "G_LT"}, {VRFI_G_tt, "G_TT"}, {VRFI_nu_lt, "nu_LT"},
    {VRFI_nu_tt, "nu_TT"}, {VRFI_alpha_l, "alpha_L"}, {VRFI_alpha_t, "alpha_T"}, {VRFI_beta_l, "beta_L"},
    {VRFI_beta_t, "beta_T"}, {VRFI_Name, "identification"}, {VRFI_Time, "modification time"},
    {VRFI_Price, "price"}, {VRFI_rho, "rho"},
    {VRIM_Name, "identification"}, {VRIM_Time, "modification time"}, {VRJ_Name, "identification"},
    {VRJ_Time, "modification time"}, {VRMJ_Name, "identification"}, {VRMJ_Time, "modification time"},
    {VRJL_Name, "identification"}, {VRJL_Time, "modification time"}, {VRT_Name, "identification"},
    {VRT_Time, "modification time"}, {VRTL_Name, "identification"}, {VRTL_Time, "modification time"},
    {VRB_Name, "identification"}, {VRB_Time, "modification time"}, {VRCS_Name, "identification"},
    {VRCS_Time, "modification time"},
};
static_assert(sizeof SortKeyLabels / sizeof SortKeyLabels[0] == 83, "the 83 sort key labels");

const char* SortKeyLabelOf(int var)
{
    for (const SortKeyLabel& row : SortKeyLabels)
        if (row.var == var)
            return row.label;
    return nullptr;
}

constexpr int SortByCombo = 160, DescendingBox = 398, ApplyButton = 395;

const ControlTemplate SortControls[] = {
    {CT_LABEL, -1, "IDC_STATIC", 6, 8, 40, 8, 0, "Sort by"},
    {CT_COMBOBOX, SortByCombo, "DLG_COMBO", 48, 6, 120, 80, 0, nullptr},
    {CT_CHECKBOX, DescendingBox, "DLG_DESCENDING", 48, 24, 120, 10, 0, "Sort descending"},
    {CT_PUSHBUTTON, ApplyButton, "DLG_APPLY", 6, 42, 50, 14, 0, "Apply"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 62, 42, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 118, 42, 50, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate SortTemplates[] = {
    {"SORTDLG", "Sort items", SortControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The state of the open sort dialog: its type and the variable of every
// combo entry.
int SortType = 0;
std::vector<int> SortVariables;

void ApplySort(kvDialog* dialog)
{
    const int index = DlgGetComboIndex(dialog, SortByCombo);
    ItemSortSettingRow* row = FindItemSortSetting(SortType);
    if (row == nullptr || index < 0 || index >= static_cast<int>(SortVariables.size()))
        return;
    const int ascending = DlgIsChecked(dialog, DescendingBox) ? 0 : 1;
    SortItemsByVar(SortVariables[static_cast<size_t>(index)], ascending);
    AppPostRefresh();
    row->var = SortVariables[static_cast<size_t>(index)];
    row->ascending = ascending;
}

void InitSortDialog(kvDialog* dialog, int type)
{
    const ItemSortSettingRow* row = FindItemSortSetting(type);
    if (row == nullptr) {
        AppMessage(AnyWidget(dialog), "Cannot sort type %s (%d)", GetItemTypeCaption(type, 0), type);
        AppSetEndCode(dialog, DLG_CANCEL);
        return;
    }
    SortType = type;
    SortVariables.clear();
    const Array* vars = ItemTypes[type].varList;
    for (int i = 0; vars && i < vars->count; ++i) {
        const int var = GetIntArrayElem(vars, i);
        if (var < 0)
            break;
        const int kind = GetVarStorageKind(var);
        const char* name = GetVarName(var);
        const bool sortable = kind == SK_DOUBLE || kind == SK_INT || kind == SK_STRING || kind == SK_TIME;
        if (sortable && name && std::strchr(name, '_') && SortKeyLabelOf(var))
            SortVariables.push_back(var);
    }
    std::stable_sort(SortVariables.begin(), SortVariables.end(),
                     [](int a, int b) { return std::strcmp(SortKeyLabelOf(a), SortKeyLabelOf(b)) < 0; });
    kvWidget* combo = AppGetControl(dialog, SortByCombo);
    for (size_t i = 0; i < SortVariables.size(); ++i) {
        AppCombo_Insert(SortKeyLabelOf(SortVariables[i]), combo, -1);
        if (SortVariables[i] == row->var)
            AppCombo_SetIndex(combo, static_cast<int>(i));
    }
    const char* caseName = GetStringVar(VRC_Name);
    const std::string title = std::string("Sort ") + GetItemTypeCaption(type, 1) + " - " +
                              (caseName && caseName != NullText && *caseName ? caseName : GetTxiText(TXI_GEN_UNTITLED));
    AppSetWindowTitle(AnyWidget(dialog), title.c_str());
    AppSetCheck(dialog, DescendingBox, row->ascending == 0);
}

} // namespace

int SortDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitSortDialog(dialog, static_cast<int>(value));
        break;
    case ApplyButton:
        ApplySort(dialog);
        break;
    case DLG_CANCEL: // the button labelled "OK"
        AppPostMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        ApplySort(dialog);
        break;
    case MSG_CLOSE:
        SortType = 0;
        SortVariables.clear();
        AppSetEndCode(dialog, MSG_CLOSE);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_SORT);
        break;
    default:
        break;
    }
    return 0;
}

void RegisterMainWindowTemplates()
{
    RegisterSharedDialogTemplates();
    RegisterEditorTemplates();
    AppRegisterDialogTemplates(SortTemplates);
    AppRegisterDialogTemplates(PaneTemplates);
}
