// The carpet plot specification DEFPLYCARPLOT: for one fibre-reinforced ply,
// the angle theta of the (0/+-theta/90)s family, the laminate property to plot
// and the grid steps of the 0-degree, 90-degree and +-theta lines, written
// into the options item for the carpet plot macro.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "failure/failure.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "store/store.h"

#include <cfloat>
#include <cstdlib>
#include <vector>

namespace {

// Ties the dialog's controls to the options item and to a saved copy of the last run. A change of
// ply, property, step or theta goes through Refresh, which has Apply write the controls out,
// reloads the macro list and then compares a new snapshot with the last run to decide whether the
// specification counts as changed. OK applies once more and runs the macro only when theta was
// accepted. The ply and theta travel to the run through the shared AnalysisSelection lists, so
// these must be filled before RunCarpetPlotSpec reads them. State outlives the dialog, which is
// how earlier choices come back when it is opened again.
enum CarpetControl : int {
    ID_PLY = 202,
    ID_THETA = 136,
    ID_PROPERTY = 577,
    ID_STEP0 = 574,
    ID_STEP90 = 575,
    ID_STEPTHETA = 576,
    ID_MACRO = 1137,
    ID_CRITERION = 100,
    ID_OPTIONS = 357,
    MSG_APPLY = 1150,
};

constexpr int HELP_PLYCARPET_ADEF = 176;
constexpr int ViewTypeNone = 1;
constexpr int CarpetKind = 63;
constexpr int FibreReinforced = 4;

// One row of the property list: the text shown and stored, the variable the macro is told to plot,
// and whether the value depends on a failure criterion.
struct CarpetProperty {
    const char* text;
    int var;
    bool criterion;
};

// The row order is the combo order, and State.property is an index into it. Rows 0 to 8 are
// stiffness and expansion values, rows 9 to 18 need a failure criterion.
const CarpetProperty CarpetProperties[] = {
    {"E_x", VRL_E_k_0_x, false},           {"E_y", VRL_E_k_0_y, false},
    {"G_xy", VRL_G_k_0_xy, false},         {"nu_xy", VRL_nu_k_0_xy, false},
    {"nu_yx", VRL_nu_k_0_yx, false},       {"alpha_x", VRL_alpha_k_0_x, false},
    {"alpha_y", VRL_alpha_k_0_y, false},   {"beta_x", VRL_beta_k_0_x, false},
    {"beta_y", VRL_beta_k_0_y, false},     {"sig_xt,FPF", VRG_crp_sigxt, true},
    {"sig_xc,FPF", VRG_crp_sigxc, true},   {"sig_yt,FPF", VRG_crp_sigyt, true},
    {"sig_yc,FPF", VRG_crp_sigyc, true},   {"tau_xy,FPF", VRG_crp_tauxy, true},
    {"eps_xt,FPF", VRG_crp_epsxt, true},   {"eps_xc,FPF", VRG_crp_epsxc, true},
    {"eps_yt,FPF", VRG_crp_epsyt, true},   {"eps_yc,FPF", VRG_crp_epsyc, true},
    {"gam_xy,FPF", VRG_crp_gamxy, true},
};
constexpr int PropertyCount = static_cast<int>(sizeof CarpetProperties / sizeof CarpetProperties[0]);

// Apply turns the chosen text into a number and checks the index against a literal 5 here and 3
// for ThetaSteps, so a changed list needs a changed count there. The null ends the list for the
// combo filler.
const char* const LineIntervals[] = {"10", "20", "25", "50", "100", nullptr};
const char* const ThetaSteps[] = {"2.5", "5", "10", nullptr};

// What the dialog keeps from program start to exit.
struct CarpetSpecState {
    int property = 0;
    // Indexes into LineIntervals, not percentages: 4 selects "100". In the same way stepTheta 0
    // selects "2.5".
    int step0 = 4;
    int step90 = 4;
    int stepTheta = 0;
    double theta = 45.0;
    // Apply raises this on entry and lowers it only for an accepted angle, so it also stays up
    // when the ply or the options are missing.
    bool thetaRefused = false;
    // Kept in the same order as the ply combo, so a combo row leads straight to its handle.
    std::vector<Handle> plies;
    SpecMacroChoice macros;
    // What the macro last ran with, against what the dialog holds now. Refresh compares the two.
    SpecSnapshot lastRun;
    SpecSnapshot current;
};
CarpetSpecState State;

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

const char* PropertyTexts(int index)
{
    // The index one past the last row gives null, which Initialise uses as the end mark of the
    // list.
    return index < PropertyCount ? CarpetProperties[index].text : nullptr;
}

Handle ChosenPly(kvDialog* dialog)
{
    const int index = DlgGetComboIndex(dialog, ID_PLY);
    // The bounds check also covers the message row shown when there are no plies: its index is 0
    // while State.plies is empty, so the result is null.
    return index >= 0 && index < static_cast<int>(State.plies.size()) ? State.plies[static_cast<size_t>(index)]
                                                                        : nullptr;
}

int ChosenIndex(kvDialog* dialog, int comboId, int count, int fallback)
{
    const int index = DlgGetComboIndex(dialog, comboId);
    // With nothing picked the combo index falls outside the range, and the caller's fallback,
    // usually the previous choice, stays in force.
    return index >= 0 && index < count ? index : fallback;
}

// The criterion the options select for the ply's class.
int PlyCriterionVar(Handle ply)
{
    // A missing ply is treated as fibre reinforced and reaches the default branch, where its
    // reinforcement counts as 0 and VRG_FFuncN results.
    switch (ply != nullptr ? GetItemIntVar(ply, VRP_Physical) : FibreReinforced) {
    case 1:
        return VRG_FFuncNC;
    case 2:
        return VRG_FFuncNCH;
    case 3:
        return VRG_FFuncNH;
    case 5:
        return VRG_FFuncNADH;
    default: {
        const int reinforcement = ply != nullptr ? GetItemIntVar(ply, VRP_Reinforcement) : 0;
        return reinforcement >= 1 && reinforcement <= 3 ? VRG_FFuncNUD : VRG_FFuncN;
    }
    }
}

void ShowCarpetCriterion(kvDialog* dialog)
{
    // Read from the combo and not from State.property, because this runs before Apply has stored a
    // new pick.
    const bool needsCriterion = CarpetProperties[ChosenIndex(dialog, ID_PROPERTY, PropertyCount, 0)].criterion;
    DlgEnable(dialog, ID_OPTIONS, needsCriterion);
    Handle options = OptionsItem();
    if (!needsCriterion || options == nullptr) {
        DlgSetLabelText(dialog, ID_CRITERION, " ");
        return;
    }
    // Takes the ply from the selection list, so SelectChosenPly has to run first after a ply
    // change.
    Handle ply = Count(AnalysisSelection.plies) > 0 ? GetHandleArrayElem(AnalysisSelection.plies, 0) : nullptr;
    const char* name = FailureCriterionName(GetItemIntVar(options, PlyCriterionVar(ply)));
    DlgSetLabelText(dialog, ID_CRITERION, name != nullptr ? name : " ");
}

double StepOf(const char* const* texts, int index)
{
    return std::atof(texts[index]);
}

// Apply (message 1150): the ply, the property and the steps into the options
// item; theta into the value list when it lies strictly between 0 and 90.
void Apply(kvDialog* dialog)
{
    Handle ply = ChosenPly(dialog);
    Handle options = OptionsItem();
    // Set ahead of the early returns below, so OK runs nothing when no ply or options item is
    // there.
    State.thetaRefused = true;
    if (ply == nullptr || options == nullptr)
        return;
    // The property and the steps are stored before theta is read. A refused angle therefore still
    // leaves them up to date in State and in the options item.
    State.property = ChosenIndex(dialog, ID_PROPERTY, PropertyCount, State.property);
    State.step0 = ChosenIndex(dialog, ID_STEP0, 5, State.step0);
    State.step90 = ChosenIndex(dialog, ID_STEP90, 5, State.step90);
    State.stepTheta = ChosenIndex(dialog, ID_STEPTHETA, 3, State.stepTheta);
    const CarpetProperty& property = CarpetProperties[State.property];
    SetItemStringVar(VRG_crp_PlyName, options, GetItemStringVar(VRP_Name, ply));
    const int reinforcement = GetItemIntVar(ply, VRP_Reinforcement);
    // The criterion number itself is copied, chosen by the same reinforcement rule as in
    // PlyCriterionVar. The other ply classes need no branch because FillPlyCombo lists
    // fibre-reinforced plies only.
    SetItemIntVar(VRG_crp_failurefunc,
                  GetItemIntVar(options, reinforcement >= 1 && reinforcement <= 3 ? VRG_FFuncNUD : VRG_FFuncN),
                  options);
    SetItemIntVar(VRG_crp_resitem, property.var, options);
    SetItemStringVar(VRG_crp_resname, options, property.text);
    SetItemDoubleVar(StepOf(LineIntervals, State.step0), VRG_crp_delta0, options);
    SetItemDoubleVar(StepOf(LineIntervals, State.step90), VRG_crp_delta90, options);
    SetItemDoubleVar(StepOf(ThetaSteps, State.stepTheta), VRG_crp_deltath, options);
    const double theta = DlgGetEditDouble(dialog, ID_THETA, QC_PLAIN, FieldReport::Report);
    // The field gave no usable number. The previous State.theta and value list stay as they were,
    // and thetaRefused remains true.
    if (theta == -DBL_MAX)
        return;
    // Both ends are excluded: 45 passes, while 0 and 90 get the message and the focus goes back to
    // the field.
    if (theta > 0.0 && theta < 90.0) {
        State.thetaRefused = false;
        State.theta = theta;
        ResetSpecValueList(theta);
    } else {
        AppMessage(dialog, "Angle must be in range: 0\xC2\xB0 < angle < 90\xC2\xB0");
        DlgSetFocus(dialog, ID_THETA);
    }
}

void TakeCurrentSnapshot()
{
    std::vector<double> numbers;
    // Without an options item the list stays empty. Theta needs no entry here since it is part of
    // the values list handed over below.
    if (Handle options = OptionsItem())
        numbers = {static_cast<double>(GetItemIntVar(options, VRG_crp_resitem)),
                   GetItemDoubleVar(VRG_crp_delta0, options), GetItemDoubleVar(VRG_crp_delta90, options),
                   GetItemDoubleVar(VRG_crp_deltath, options)};
    TakeSpecSnapshot(State.current, AnalysisSelection.plies, nullptr, AnalysisSelection.values, std::move(numbers),
                     false);
}

void Refresh(kvDialog* dialog, bool first)
{
    // Apply must come first, as the snapshot below reads the options item and the selection lists
    // that it writes.
    AppSendMessage(AnyWidget(dialog), MSG_APPLY, 0);
    RefreshSpecMacros(dialog, State.macros, CarpetKind, ViewTypeNone, first);
    TakeCurrentSnapshot();
    if (SameSpecSnapshot(State.current, State.lastRun))
        return;
    SaveOpenResultWindowList();
    MarkSpecificationChanged();
}

// The chosen ply alone becomes the ply selection.
void SelectChosenPly(kvDialog* dialog)
{
    Handle ply = ChosenPly(dialog);
    if (ply == nullptr)
        return;
    Array* list = EnsureSelectionList(&AnalysisSelection.plies);
    // Emptied before the write so that an earlier selection of several plies shrinks to one entry.
    ClearArray(list);
    SetHandleArrayElem(0, list, ply);
}

void FillPlyCombo(kvDialog* dialog)
{
    State.plies.clear();
    for (Handle ply : GetItemsOfType(IT_PLY))
        if (GetItemIntVar(ply, VRP_Physical) == FibreReinforced)
            State.plies.push_back(ply);
    kvWidget* combo = AppGetControl(dialog, ID_PLY);
    AppCombo_Clear(combo);
    // The message row has no handle behind it. OK is disabled, and the ply selection is left
    // untouched.
    if (State.plies.empty()) {
        AppCombo_Insert("No applicable plies in the case", combo, -1);
        AppCombo_SetIndex(combo, 0);
        DlgEnable(dialog, DLG_OK, 0);
        return;
    }
    // An earlier selection is kept if its first ply is in the list. Otherwise row 0 is chosen, and
    // SelectChosenPly then replaces the selection with that ply.
    Handle first = Count(AnalysisSelection.plies) > 0 ? GetHandleArrayElem(AnalysisSelection.plies, 0) : nullptr;
    int current = 0;
    for (size_t i = 0; i < State.plies.size(); ++i) {
        AppCombo_Insert(GetItemStringVar(VRP_Name, State.plies[i]), combo, -1);
        if (State.plies[i] == first)
            current = static_cast<int>(i);
    }
    AppCombo_SetIndex(combo, current);
    SelectChosenPly(dialog);
}

void Initialise(kvDialog* dialog)
{
    // Goes first because the criterion label further down depends on the selected ply. All the
    // controls must be filled before Refresh, since Apply reads every one of them back.
    FillPlyCombo(dialog);
    std::vector<const char*> properties;
    // Runs one step past the last property on purpose, to add the closing null.
    for (int i = 0; i <= PropertyCount; ++i)
        properties.push_back(PropertyTexts(i));
    FillComboWithTexts(dialog, ID_PROPERTY, properties.data(), State.property);
    FillComboWithTexts(dialog, ID_STEP0, LineIntervals, State.step0);
    FillComboWithTexts(dialog, ID_STEP90, LineIntervals, State.step90);
    FillComboWithTexts(dialog, ID_STEPTHETA, ThetaSteps, State.stepTheta);
    DlgSetEditDouble(dialog, ID_THETA, QC_PLAIN, State.theta);
    ShowCarpetCriterion(dialog);
    // Both snapshots start empty, so the first Refresh does not compare with a run from an earlier
    // opening of the dialog.
    ResetSpecSnapshot(State.lastRun);
    ResetSpecSnapshot(State.current);
    State.macros.macros.clear();
    Refresh(dialog, true);
}

// OK: the carpet plot macro run on the first selected ply at theta.
void RunCarpetPlotSpec(kvDialog* dialog)
{
    const double theta = Count(AnalysisSelection.values) > 0 ? GetDoubleArrayElem(AnalysisSelection.values, 0) : 0.0;
    if (Handle options = OptionsItem())
        SetItemDoubleVar(theta, VRG_PlyAngle, options);
    ClearCurrentItemTree(IT_PLY);
    ClearCurrentItemTree(IT_STRESS);
    if (Count(AnalysisSelection.plies) == 0)
        return;
    SetItemByHandle(GetHandleArrayElem(AnalysisSelection.plies, 0));
    // A failed check leaves before lastRun is touched, so the specification is still compared with
    // the run before it.
    if (CheckAnalysisPrerequisites(dialog, CarpetKind) == 0)
        return;
    SetTransformationAngle(theta);
    // The selection is saved here and restored after the macro, which keeps the dialog's ply and
    // theta whatever the macro selects. The snapshot is taken in between, before the macro can
    // change anything.
    SaveAnalysisSelection();
    TakeCurrentSnapshot();
    CopySpecSnapshot(State.lastRun, State.current);
    RunSpecMacro(dialog, State.macros);
    RestoreAnalysisSelection();
}

} // namespace

int CarpetPlotDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog);
        return 0;
    case MSG_APPLY:
        Apply(dialog);
        return 0;
    case ID_PLY:
        if (value == EV_COMBO_PICKED) {
            SelectChosenPly(dialog);
            ShowCarpetCriterion(dialog);
            Refresh(dialog, false);
        }
        return 0;
    case ID_PROPERTY:
        if (value == EV_COMBO_PICKED) {
            ShowCarpetCriterion(dialog);
            Refresh(dialog, false);
        }
        return 0;
    case ID_STEP0:
    case ID_STEP90:
    case ID_STEPTHETA:
        if (value == EV_COMBO_PICKED)
            Refresh(dialog, false);
        return 0;
    case ID_THETA:
        // Theta is applied when the field loses focus, so a half-typed angle does not raise the
        // range message.
        if (value == EV_EDIT_FOCUS_OUT)
            Refresh(dialog, false);
        return 0;
    case ID_OPTIONS:
        if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) == DLG_OK) {
            ShowCarpetCriterion(dialog);
            Refresh(dialog, false);
        }
        return 0;
    case ID_MACRO:
        // Only the choice is noted. The macro is not part of the snapshot, so picking another one
        // does not mark the specification as changed.
        if (value == EV_COMBO_PICKED)
            State.macros.selected = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case DLG_OK:
        // A refused angle stays in the field: nothing runs at the old one.
        AppSendMessage(AnyWidget(dialog), MSG_APPLY, 0);
        if (!State.thetaRefused)
            RunCarpetPlotSpec(dialog);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_PLYCARPET_ADEF);
        return 0;
    case DLG_CANCEL:
        EndSpecDialog(dialog, code);
        return 0;
    case MSG_CLOSE:
        CloseOpenResultWindows();
        EndSpecDialog(dialog, code);
        return 0;
    default:
        return 0;
    }
}

void ResetCarpetSpecState()
{
    // The options in both snapshots are released before the assignment below overwrites them.
    FreeAnalysisOptions(&State.lastRun.options);
    FreeAnalysisOptions(&State.current.options);
    State = CarpetSpecState{};
}
