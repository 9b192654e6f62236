// What the main window tells the rest of the program about the user's
// selection: the current main tab, the selected item type and objects, the
// analysis menu that serves them and the Analyze menu built from it.
#include "gui/gui.h"
#include "gui/mainwindow_internal.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"

int CaseListFocus = 0;

namespace {

// The type of the current FE import's analysis in the 3D Viewer tab.
int ViewerItemType()
{
    Handle import = GetCurrentItem(IT_FEIMPORT);
    if (import == nullptr || GetItemIntVar(import, VRIM_Type) != 7)
        return IT_FEIMPORT;
    const int result = GetItemIntVar(import, VRIM_ResultType);
    if (result >= 1 && result <= 6)
        return IT_CYL_SPEC;
    if (result >= 8 && result <= 13)
        return IT_PANEL_SPEC;
    return IT_FEIMPORT;
}

} // namespace

int GetSelectedItemType()
{
    switch (AppGetMainTab()) {
    case MAIN_TAB_ACTIVE_CASE:
        return ActiveItemView ? ActiveItemView->type : 0;
    case MAIN_TAB_DATABASE:
        return CaseListFocus == 2 ? CaseBrowserGetSelectedType() : 0;
    case MAIN_TAB_VIEWER:
        return ViewerItemType();
    default:
        return 0;
    }
}

Array* GetSelectedItems()
{
    switch (AppGetMainTab()) {
    case MAIN_TAB_ACTIVE_CASE:
        return ActiveItemView && ActiveItemView->selection ? CopyArray(nullptr, ActiveItemView->selection) : nullptr;
    case MAIN_TAB_DATABASE:
        return CaseListFocus == 2 ? CaseBrowserGetActiveCaseSelection() : CaseBrowserGetDatabaseSelection();
    default:
        return nullptr;
    }
}

int GetAnalysisMenuType(int type)
{
    switch (type) {
    case IT_MATRIX:
        return IT_FIBER;
    case IT_JOINTLOAD:
        return IT_JOINT;
    case IT_BEAM:
        return IT_CROSSEC;
    case IT_PLATELOAD:
        return IT_CPLATE;
    case IT_LOADING: {
        const int tab = AppGetMainTab();
        if (tab == MAIN_TAB_ACTIVE_CASE)
            return CurrentScenarioType;
        if (tab == MAIN_TAB_DATABASE) {
            Handle laminate = GetCurrentItem(IT_LAMINATE);
            const int kind = laminate ? GetItemIntVar(laminate, VRL_Type) : 0;
            return kind == 1 ? IT_THETA_LAMINATE : kind == 2 ? IT_P_LAMINATE : IT_LAMINATE;
        }
        return IT_LOADING;
    }
    default:
        return type;
    }
}

void FillAnalyzeMenu(kvWidget* menu)
{
    const int type = GetSelectedItemType();
    Array* selection = AppGetMainTab() == MAIN_TAB_ACTIVE_CASE || AppGetMainTab() == MAIN_TAB_DATABASE
                           ? GetSelectedItems()
                           : nullptr;
    if (selection == nullptr)
        return;
    const int count = selection->count;
    DeleteArray(&selection);
    AppClearMenu(menu);
    FillAnalyzeMenuRows(menu, type, count);
}

namespace {

// The filter configuration the last export filter built, so that the next one
// takes its place instead of piling up in the case.
Handle ExportFilter = nullptr;
uint64_t ExportFilterSerial = 0;

// Replaces the previous export filter by the configuration and makes it the
// case's first filter configuration, the one the XML export applies.
void InstallExportFilter(Handle config)
{
    if (ExportFilter != nullptr && IsLiveItem(ExportFilter, ExportFilterSerial) && ExportFilter != config)
        DeleteStoreItem(ExportFilter);
    ExportFilter = config;
    ExportFilterSerial = GetItemSerial(config);
    Handle caseItem = config->parent;
    for (Handle child = caseItem ? FirstChild(caseItem) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_FILTERCONF) {
            if (child != config) {
                UnlinkChildItem(config);
                InsertChildItem(caseItem, config, child);
            }
            break;
        }
    ApplyFilterConfig(config);
}

// The filter lists an exported object type brings along: its own and those of
// the child objects that travel with it.
struct ExportTypeLists {
    int type;
    int children[2];
};

const ExportTypeLists ExportTypes[] = {
    {IT_FIBER, {}},     {IT_MATRIX, {}},    {IT_JOINT, {}},          {IT_JOINTLOAD, {}},
    {IT_MJOINT, {}},    {IT_PLY, {IT_STRESS}}, {IT_LAMINATE, {IT_FLAYER, IT_PLYINTERFACE}},
    {IT_BEAM, {IT_BEAMLOAD}}, {IT_PLATE, {}}, {IT_PLATELOAD, {}},    {IT_CPLATE, {}},
    {IT_LOADING, {IT_LOADPART}}, {IT_CROSSEC, {}}, {IT_FEIMPORT, {}}, {IT_CYLSHELL, {}},
    {IT_BCOND, {}},     {IT_LOADCYL, {}},
};

} // namespace

void BuildSelectionExportFilter(Array* selection)
{
    Handle config = CreateStoreItem(IT_FILTERCONF);
    if (config == nullptr || selection == nullptr)
        return;
    CollectUsedItems(selection);
    for (const ExportTypeLists& row : ExportTypes) {
        bool present = false;
        for (int i = 0; i < selection->count && !present; ++i)
            present = IsLiveItemOfType(GetHandleArrayElem(selection, i), row.type) != 0;
        if (!present)
            continue;
        AddDefaultFilterVars(config, row.type);
        for (int child : row.children)
            if (child != 0)
                AddDefaultFilterVars(config, child);
    }
    for (int i = 0; i < selection->count; ++i) {
        Handle item = GetHandleArrayElem(selection, i);
        const int nameVar = IsLiveItemOfType(item) ? GetItemIdentVar(item->type, IDENT_NAME) : 0;
        if (nameVar == 0)
            continue;
        const int n = GetItemTblCount(VRFC_itemType, config);
        SetItemIntTblVar(VRFC_itemType, n, config, item->type);
        SetItemIntTblVar(VRFC_variable, n, config, nameVar);
        SetItemStrTblVar(VRFC_critVal, config, n, GetItemStringVar(nameVar, item));
    }
    InstallExportFilter(config);
}

void BuildFullExportFilter()
{
    if (Handle config = CreateDefaultFilterConfig())
        InstallExportFilter(config);
}
