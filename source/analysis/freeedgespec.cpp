// The laminate free-edge analysis specification FESDLG: the laminates and
// x-direction loads to analyse and the mesh summary; OK has the input macro
// write fes.in into the case folder for every laminate-load pair, runs the FE
// solver on the analysis worker and reads its result file into free-edge
// result items, one pair after another, then opens the result dialog.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "fes/fes.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

enum FreeEdgeControl : int {
    ID_LAMINATES = 206,
    ID_SELECT_LAMINATES = 350,
    ID_LOADS = 214,
    ID_SELECT_LOADS = 351,
    ID_TEXT = 250,
    ID_MESH = 107,
};

constexpr int HELP_LAMFESOL = 186;
constexpr int KindFreeEdge = 36;
constexpr int MenuSlotInput = 36;
constexpr int ViewTypeLamPload = 20;
constexpr int RunKindFreeEdge = 2;

// The pairs of one OK: copies of the selections it started with, the next
// pair to run and whether a pair's solver step is on the worker now.
struct FreeEdgeRun {
    std::vector<Handle> laminates;
    std::vector<Handle> loads;
    size_t next = 0;
    bool active = false;
    bool solving = false;
    bool tooLarge = false; // the solver refused the size of a pair's model
};
FreeEdgeRun Run;

void SetList(Array** cell, const std::vector<Handle>& items)
{
    Array* list = EnsureSelectionList(cell);
    ClearArray(list);
    for (size_t i = 0; i < items.size(); ++i)
        SetHandleArrayElem(static_cast<int>(i), list, items[i]);
}

std::vector<Handle> ListHandles(const Array* list)
{
    std::vector<Handle> handles;
    for (int i = 0; list != nullptr && i < list->count; ++i)
        handles.push_back(GetHandleArrayElem(list, i));
    return handles;
}

// Keeps in the selection list only the items the filter accepts, in order.
void FilterSelection(Array** cell, ItemFilter filter)
{
    std::vector<Handle> kept;
    for (Handle item : ListHandles(*cell))
        if (item != nullptr && filter(item) == 0)
            kept.push_back(item);
    SetList(cell, kept);
}

// Removes a file of the run folder: an input or result file left by an
// earlier pair must not be solved or read as this pair's.
void RemoveRunFile(const char* name)
{
    std::error_code ignored;
    std::filesystem::remove(FesRunDirectory + "/" + name, ignored);
}

void RemoveResultFile()
{
    RemoveRunFile("fes.rfe");
}

void ShowLists(kvDialog* dialog)
{
    FillListWithItemNames(dialog, ID_LAMINATES, AnalysisSelection.laminates, FreeEdgeLaminateFilter, VRL_Name);
    FillListWithItemNames(dialog, ID_LOADS, AnalysisSelection.loadings, FreeEdgeLoadFilter, VRD_Name);
    if (AnyFreeEdgeLoad() == 0) {
        AppListBox_Insert("No applicable loads in the active case", AppGetControl(dialog, ID_LOADS), 0);
        DlgEnable(dialog, DLG_OK, 0);
        DlgEnable(dialog, ID_SELECT_LOADS, 0);
    }
}

void Initialise(kvDialog* dialog)
{
    AutoSelectSingleItem(IT_LOADING);
    ShowLists(dialog);
    DlgSetLabelText(dialog, ID_TEXT, FormatFreeEdgeMeshText().c_str());
    SetAnalysisRunState(dialog, RunKindFreeEdge, ID_TEXT);
}

// Puts the selections back as the OK found them and forgets the run.
void EndRun()
{
    SetList(&AnalysisSelection.laminates, Run.laminates);
    SetList(&AnalysisSelection.loadings, Run.loads);
    Run = FreeEdgeRun{};
}

// Step g: the result dialog, or why there is none.
void ShowOutcome(kvDialog* dialog, bool tooLarge)
{
    if (GetItemCount(IT_FESRES) > 0)
        OpenFreeEdgeResults(false);
    else if (tooLarge)
        AppMessage(dialog, "Analysis failed. FE model was too large.");
    else
        AppMessage(dialog, "Analysis failed.");
}

// Runs the input macro of the next pairs until one starts its solver step on
// the worker; after the last pair the selections are restored and the
// outcome shown.
void StartNextPair(kvDialog* dialog)
{
    const size_t pairs = Run.laminates.size() * Run.loads.size();
    while (Run.next < pairs) {
        const size_t pair = Run.next++;
        SetList(&AnalysisSelection.laminates, {Run.laminates[pair / Run.loads.size()]});
        SetList(&AnalysisSelection.loadings, {Run.loads[pair % Run.loads.size()]});
        const int macro = LookupMacroBySlotType(MenuSlotInput, ViewTypeLamPload);
        if (macro < 0) {
            AppMessage(dialog, "No macro for creating FES input file");
            continue;
        }
        FesRunDirectory = AppGetCurrentDir();
        RemoveRunFile("fes.in");
        RemoveResultFile();
        // The input macro picks the load response it needs; the one the
        // options show stays the user's.
        Handle options = OptionsItem();
        const int shownResponse = options != nullptr ? GetItemIntVar(options, VRG_LoadResponse) : 0;
        RunReportMacro(dialog, macro, 1);
        if (options != nullptr && OptionsItem() == options)
            SetItemIntVar(VRG_LoadResponse, shownResponse, options);
        FesPlateMode = 0;
        Run.solving = true;
        StartAnalysisRunThread(dialog, RunKindFreeEdge, ID_TEXT);
        return;
    }
    const bool tooLarge = Run.tooLarge;
    EndRun();
    ShowOutcome(dialog, tooLarge);
}

// The report step of a finished pair (message 2000): its result file read.
void ReadPairResult(kvDialog*)
{
    if (AnalysisRunState.solverResult.load() != 0 && FesUserStopped.load() == 0)
        ReadFesResultFiles(ListFesResultFiles());
    RemoveResultFile();
    Run.tooLarge = Run.tooLarge || FesModelTooLarge.load() != 0;
}

void PairFinished(kvDialog* dialog)
{
    Run.solving = false;
    FinishAnalysisRunThread(dialog, ReadPairResult);
    StartNextPair(dialog);
}

// A cancelled pair: its result file goes, the remaining pairs are skipped.
void PairStopped(kvDialog* dialog)
{
    Run.solving = false;
    RemoveResultFile();
    EndRun();
    RestoreAnalysisRunDialog(dialog, RunKindFreeEdge);
    DlgSetLabelText(dialog, ID_TEXT, FormatFreeEdgeMeshText().c_str());
}

void Ok(kvDialog* dialog)
{
    for (int type : {IT_LAYRES, IT_LAMRES, IT_LAMLRSP, IT_PLYRES})
        DeleteChildItems(CurrentCase, type);
    if (AppIsCurrentDirWritable() == 0) {
        AppMessage(dialog, "You must have write access to the case directory to perform the analysis");
        return;
    }
    AppPostRefresh();
    const Array* laminates = AnalysisSelection.laminates;
    const Array* loads = AnalysisSelection.loadings;
    if (laminates == nullptr || laminates->count == 0) {
        AppPostMessage(AnyWidget(dialog), ID_SELECT_LAMINATES, EV_CLICKED);
        return;
    }
    if (loads == nullptr || loads->count == 0) {
        AppPostMessage(AnyWidget(dialog), ID_SELECT_LOADS, EV_CLICKED);
        return;
    }
    if (CheckAnalysisPrerequisites(dialog, KindFreeEdge) == 0)
        return;
    DeleteStoreItemsOfType(IT_FESRES);
    RunFreeEdgeCases(dialog);
}

} // namespace

int FreeEdgeLaminateFilter(Handle laminate)
{
    if (laminate == nullptr || laminate->type != IT_LAMINATE)
        return 1;
    return GetItemIntVar(laminate, VRL_n) > 1 && GetItemIntVar(laminate, VRL_Type) == 0 ? 0 : 1;
}

int AnyFreeEdgeLoad()
{
    for (Handle load : GetItemsOfType(IT_LOADING))
        if (FreeEdgeLoadFilter(load) == 0)
            return 1;
    return 0;
}

void RunFreeEdgeCases(kvDialog* dialog)
{
    Run = FreeEdgeRun{};
    Run.laminates = ListHandles(AnalysisSelection.laminates);
    Run.loads = ListHandles(AnalysisSelection.loadings);
    Run.active = true;
    ClearArray(EnsureSelectionList(&AnalysisSelection.laminates));
    ClearArray(EnsureSelectionList(&AnalysisSelection.loadings));
    StartNextPair(dialog);
}

int FreeEdgeSpecDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog);
        return 0;
    case MSG_THREAD_DONE:
        if (Run.solving)
            PairFinished(dialog);
        return 0;
    case MSG_ANALYSIS_RUN_STOPPED:
        if (Run.solving)
            PairStopped(dialog);
        return 0;
    case MSG_ANALYSIS_RUN_DISPLAY:
        ApplyAnalysisRunDisplay(dialog);
        return 0;
    case ID_MESH:
        if (AppRunDialog(dialog, "FESOLMESHDLG", FreeEdgeMeshDlgProc, 0) == DLG_OK)
            DlgSetLabelText(dialog, ID_TEXT, FormatFreeEdgeMeshText().c_str());
        return 0;
    case ID_SELECT_LAMINATES:
    case ID_SELECT_LOADS:
        if (value != EV_CLICKED || Run.active)
            return 0;
        if (SelectSpecObjectsDialog(dialog, code,
                                    code == ID_SELECT_LAMINATES ? FreeEdgeLaminateFilter : FreeEdgeLoadFilter, 0, 0,
                                    0))
            ShowLists(dialog);
        return 0;
    case DLG_OK:
        if (!Run.active)
            Ok(dialog);
        return 0;
    case DLG_CANCEL:
        if (Run.solving)
            CancelAnalysisRun();
        else if (!Run.active)
            EndSpecDialog(dialog, DLG_CANCEL);
        return 0;
    case MSG_CLOSE:
        // The window goes: a pair on the worker is stopped and waited for,
        // so that the selections are back before the dialog is.
        if (Run.solving) {
            CancelAnalysisRun();
            AppJoinThreads();
        }
        EndSpecDialog(dialog, MSG_CLOSE);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_LAMFESOL);
        return 0;
    default:
        return 0;
    }
}

int OpenFreeEdgeSpecDialog(int, kvWidget*, int)
{
    CollectSelectedItems(IT_LAMINATE);
    FilterSelection(&AnalysisSelection.laminates, FreeEdgeLaminateFilter);
    CollectSelectedLoads(1);
    ResetSpecValueList(0.0);
    return AppOpenModelessDialog("FESDLG", "Laminate free edge - analysis specification", FreeEdgeSpecDlgProc, 0) ==
           0;
}
