// The shared selection lists of the analysis specification dialogs: reset,
// filled from the main window's selection, and saved and restored around a
// run, and the load filter of the free-edge analysis.
#include "analysis/analysis.h"

#include "gui/gui.h"

#include <cfloat>

namespace {

// The list of the analysed class: laminates for the laminate classes.
Array** ClassListCell(int type)
{
    if (type == IT_THETA_LAMINATE || type == IT_P_LAMINATE || type == IT_MS_LAMINATE)
        type = IT_LAMINATE;
    return SelectionListCell(type);
}

void ResetList(Array** cell, int kind)
{
    if (*cell != nullptr)
        ClearArray(*cell);
    else
        *cell = CreateArray(0, kind);
}

// Refills the list from the main window's selection of the type; the filter
// (null: none) rejects an item with nonzero. Non-zero when a selection
// source was available.
int Collect(Array** cell, int type, int (*filter)(Handle))
{
    ResetList(cell, SK_HND_TBL);
    const Array* source = nullptr;
    Array* treeSelection = nullptr;
    const int tab = AppGetMainTab();
    if (tab == MAIN_TAB_ACTIVE_CASE) {
        source = FindItemViewSelection(type);
    } else if (tab == MAIN_TAB_DATABASE && CaseListFocus == 2) {
        treeSelection = CaseBrowserGetSelectionOfType(type);
        source = treeSelection;
    }
    for (int i = 0; source != nullptr && i < source->count; ++i) {
        Handle item = GetHandleArrayElem(source, i);
        if (filter == nullptr || filter(item) == 0)
            SetHandleArrayElem((*cell)->count, *cell, item);
    }
    const int available = source != nullptr;
    DeleteArray(&treeSelection);
    return available;
}

// Copies the list into its saved copy.
void SaveList(Array* list, Array** copy)
{
    DeleteArray(copy);
    if (list != nullptr)
        *copy = CopyArray(nullptr, list);
}

void RestoreList(Array** list, Array** copy)
{
    if (*copy == nullptr)
        return;
    if (*list != nullptr)
        CopyArray(*list, *copy);
    else
        *list = CopyArray(nullptr, *copy);
    DeleteArray(copy);
}

} // namespace

AnalysisSelectionLists AnalysisSelection = {};

Array* EnsureSelectionList(Array** cell)
{
    if (*cell == nullptr)
        *cell = CreateArray(0, SK_HND_TBL);
    return *cell;
}

void ResetClassSelectionLists(int itemClass)
{
    switch (itemClass) {
    case IT_FIBER:
        ResetList(&AnalysisSelection.fractions, SK_DBL_TBL);
        ResetList(&AnalysisSelection.directionalities, SK_DBL_TBL);
        break;
    case IT_PLY:
        ResetList(&AnalysisSelection.plies, SK_HND_TBL);
        ResetList(&AnalysisSelection.values, SK_DBL_TBL);
        break;
    case IT_LAMINATE:
    case IT_THETA_LAMINATE:
    case IT_P_LAMINATE:
    case IT_MS_LAMINATE:
        ResetList(&AnalysisSelection.values, SK_DBL_TBL);
        ResetList(&AnalysisSelection.laminates, SK_HND_TBL);
        ResetList(&AnalysisSelection.loadings, SK_HND_TBL);
        break;
    default:
        break;
    }
}

void ResetSpecValueList(double value)
{
    ResetList(&AnalysisSelection.values, SK_DBL_TBL);
    SetDoubleArrayElem(0, AnalysisSelection.values, value);
}

int CollectSelectedItems(int type)
{
    Array** cell = ClassListCell(type);
    return cell != nullptr ? Collect(cell, type, nullptr) : 0;
}

int CollectSelectedPlies()
{
    return Collect(&AnalysisSelection.plies, IT_PLY, nullptr);
}

int CollectSelectedLoads(int filterFlag)
{
    return Collect(&AnalysisSelection.loadings, IT_LOADING, filterFlag != 0 ? FreeEdgeLoadFilter : nullptr);
}

int CollectSelectedJoints()
{
    return Collect(&AnalysisSelection.joints, IT_JOINT, nullptr);
}

void SaveAnalysisSelection()
{
    SaveList(AnalysisSelection.laminates, &AnalysisSelection.savedLaminates);
    SaveList(AnalysisSelection.loadings, &AnalysisSelection.savedLoadings);
    SaveList(AnalysisSelection.plies, &AnalysisSelection.savedPlies);
}

void ForgetAllSelected()
{
    for (Array* list : {AnalysisSelection.fibers, AnalysisSelection.matrices, AnalysisSelection.joints,
                        AnalysisSelection.jointLoads, AnalysisSelection.mechanicalJoints,
                        AnalysisSelection.plies, AnalysisSelection.laminates, AnalysisSelection.loadings,
                        AnalysisSelection.beams, AnalysisSelection.plates, AnalysisSelection.plateLoads,
                        AnalysisSelection.crossSections, AnalysisSelection.feImports})
        if (list != nullptr)
            ClearArray(list);
}

void RestoreAnalysisSelection()
{
    RestoreList(&AnalysisSelection.laminates, &AnalysisSelection.savedLaminates);
    RestoreList(&AnalysisSelection.loadings, &AnalysisSelection.savedLoadings);
    RestoreList(&AnalysisSelection.plies, &AnalysisSelection.savedPlies);
}

int FreeEdgeLoadFilter(Handle load)
{
    if (load == nullptr || load->type != IT_LOADING)
        return 1;
    SetCurrentItem(load);
    const int type = GetItemIntVar(load, VRD_Type);
    if (type < 1 || type > 3)
        return 1;
    int parts = 0;
    for (Handle part = FirstChild(load); part != nullptr; part = part->next) {
        if (part->type != IT_LOADPART)
            continue;
        ++parts;
        for (int var : {VRD_f2, VRD_f3, VRD_m2, VRD_m3}) {
            const double value = GetItemDoubleVar(var, part);
            if (value != DBL_MAX && value != 0.0)
                return 1;
        }
    }
    return parts > 0 ? 0 : 1;
}

namespace {

constexpr int ThetaDimension = 3;

// The variable and parameter ranges of one item class.
struct BehaviorRangePair {
    BehaviorParamRange variable;
    BehaviorParamRange parameter;
};

BehaviorRangePair PlyRanges = {{0, 90, 1}, {0, 90, 45}};
BehaviorRangePair LaminateRanges = {{-90, 90, 1}, {-90, 90, 45}};
BehaviorRangePair ThetaLaminateRanges = {{-90, 90, 1}, {-90, 90, 45}};
BehaviorRangePair PLaminateRanges = {{0, 100, 1}, {0, 100, 50}};

} // namespace

BehaviorParamRange* GetBehaviorParamRange(int type, int variable, int parameter)
{
    BehaviorRangePair* pair = nullptr;
    switch (type) {
    case IT_PLY:
        pair = &PlyRanges;
        break;
    case IT_LAMINATE:
    case IT_MS_LAMINATE:
        pair = &LaminateRanges;
        break;
    case IT_THETA_LAMINATE:
        pair = &ThetaLaminateRanges;
        break;
    case IT_P_LAMINATE:
        pair = &PLaminateRanges;
        break;
    default:
        return nullptr;
    }
    if (variable == ThetaDimension)
        return &pair->variable;
    return parameter == ThetaDimension ? &pair->parameter : nullptr;
}
