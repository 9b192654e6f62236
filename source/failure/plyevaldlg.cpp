// The dialogs of the ply evaluation and laminate creation: LAMCENVDLG asks for
// the reference environments of the plies a ply evaluation rates, and
// LAMCPLYEVALDLG shows the evaluated plies with their representative
// laminates and runs the laminate creation.
#include "failure/failure.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "editors/editors.h"
#include "macro/macro.h"
#include "results/results.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives two dialogs, each through a procedure that switches on a message code and a file-wide
// state record that its init step resets. The reference dialog writes each edited value straight
// into the ply shown and closes with OK only when no listed ply lacks a value the loads need. The
// creation dialog sets the user's ply selection aside while it is open, can run the creation
// repeatedly, and on closing restores the selection and deletes the created objects.
// ShowPlyEvaluation fills the labels for one ply and makes it the current item.
constexpr int ID_PLIES = 106;
constexpr int ID_TEMPERATURE = 121;
constexpr int ID_MOISTURE = 123;
constexpr int ID_TEMPERATURE_CAPTION = 491;
constexpr int ID_MOISTURE_CAPTION = 492;
constexpr int ID_TEMPERATURE_UNIT = 288;
constexpr int ID_MOISTURE_UNIT = 289;
constexpr int ID_CURE_CAPTION = 337;
constexpr int ID_CURE_VALUE = 652;
constexpr int ID_CLOSE = 149;
constexpr int ID_PVALUE = 572;
constexpr int ID_CORE = 655;
constexpr int ID_MACRO = 1137;
constexpr int ID_THICKNESS_CAPTION = 733;
constexpr int ID_THICKNESS = 661;
constexpr int ID_CORE_RATIO = 662;
// The dialog posts this code to itself. It arrives in the same switch as the control ids, so its
// number must differ from theirs.
constexpr int MSG_NO_CANDIDATES = 656;
// Has the same number as ID_PLIES without a clash, because it is passed just to ShowHelpTopic and
// is never a message code.
constexpr int HELP_LAMINATE_CREATION = 106;
constexpr int VIEW_TYPE_NONE = 1;
constexpr int VIEW_TYPE_PLY = 2;
// Filling the combo box, running the chosen macro and the macro selection dialog must all use this
// same slot.
constexpr int CREATION_SLOT = 48;

bool IsDefined(double value)
{
    return std::fabs(value) != DBL_MAX;
}

std::vector<Handle> Handles(const Array* list)
{
    std::vector<Handle> items;
    for (int i = 0; list != nullptr && i < list->count; ++i)
        items.push_back(GetHandleArrayElem(list, i));
    return items;
}

std::string UnitLabel(int quantity)
{
    const char* label = GetUnitLabel(quantity);
    // A std::string must not be built from a null pointer, so a missing label becomes empty text.
    return label != nullptr ? label : "";
}

// ---- reference environments ----

struct ReferenceEnvState {
    // Entry i belongs to row i of the list box; both are filled in the same pass and must stay
    // parallel.
    std::vector<Handle> plies;
    // The ply that receives the edited values; null until a row has been shown.
    Handle current = nullptr;
    bool thermal = false;
    bool moisture = false;
};
ReferenceEnvState Env;

void ShowReferenceEnvironment(kvDialog* dialog)
{
    const int row = AppListBox_GetSelectedRow(AppGetControl(dialog, ID_PLIES));
    // No selection or an empty list leaves the fields and Env.current as they are.
    if (row < 0 || row >= static_cast<int>(Env.plies.size()))
        return;
    Handle ply = Env.plies[static_cast<std::size_t>(row)];
    Env.current = ply;
    DlgSetEditDouble(dialog, ID_TEMPERATURE, QC_TEMPERATURE, GetItemDoubleVar(VRP_Tr, ply));
    // An undefined moisture becomes 0 in the ply item itself, not just in the field, as soon as
    // the ply is shown. The temperature gets no such default and has to be entered.
    if (!IsDefined(GetItemDoubleVar(VRP_mr, ply)))
        SetItemDoubleVar(0.0, VRP_mr, ply);
    DlgSetEditDouble(dialog, ID_MOISTURE, QC_MOISTURE, GetItemDoubleVar(VRP_mr, ply));
    const double cure = GetItemDoubleVar(VRP_temp, ply);
    const std::string caption = "T_cure (" + UnitLabel(QC_TEMPERATURE) + ") = ";
    // The caption is blanked when the ply has no cure temperature.
    DlgSetLabelText(dialog, ID_CURE_CAPTION, IsDefined(cure) ? caption.c_str() : "");
    DlgSetLabelDouble(dialog, ID_CURE_VALUE, QC_TEMPERATURE, cure);
}

void InitReferenceEnvironments(kvDialog* dialog)
{
    // Env outlives the dialog, so handles and flags of an earlier opening are cleared first.
    Env = ReferenceEnvState{};
    kvWidget* list = AppGetControl(dialog, ID_PLIES);
    AppListBox_Clear(list);
    for (Handle ply : Handles(AnalysisSelection.plies)) {
        if (ply == nullptr)
            continue;
        const int physical = GetItemIntVar(ply, VRP_Physical);
        // Cores need no reference values and are left out, as in NeedsReferenceEnvironments.
        if (physical == 1 || physical == 2)
            continue;
        Env.plies.push_back(ply);
        AppListBox_Insert(GetItemStringVar(VRP_Name, ply), list, -1);
    }
    for (Handle load : Handles(AnalysisSelection.loadings)) {
        if (load == nullptr)
            continue;
        // The load queries read the current item, so each load is made current before they are
        // called.
        SetCurrentItem(load);
        Env.moisture = Env.moisture || HasConstMoistureLoad() || HasVarMoistureLoad();
        Env.thermal = Env.thermal || HasVarThermalLoad() || HasConstThermalLoad();
        if (Env.thermal && Env.moisture)
            break;
    }
    // Fields for a part that no selected load has are disabled; AcceptReferenceEnvironments does
    // not ask for them either.
    for (int id : {ID_TEMPERATURE_CAPTION, ID_TEMPERATURE, ID_TEMPERATURE_UNIT, ID_CURE_CAPTION, ID_CURE_VALUE})
        DlgEnable(dialog, id, Env.thermal);
    for (int id : {ID_MOISTURE_CAPTION, ID_MOISTURE, ID_MOISTURE_UNIT})
        DlgEnable(dialog, id, Env.moisture);
    DlgSetLabelText(dialog, ID_TEMPERATURE_UNIT, UnitLabel(QC_TEMPERATURE).c_str());
    DlgSetLabelText(dialog, ID_MOISTURE_UNIT, UnitLabel(QC_MOISTURE).c_str());
    AppListBox_Select(0, list);
    // The first ply is shown through the dialog procedure, on the same path as a row picked by the
    // user.
    AppPostMessage(AnyWidget(dialog), ID_PLIES, EV_SELECTION);
}

void TakeReferenceValue(kvDialog* dialog, int field)
{
    if (Env.current == nullptr)
        return;
    const QuantityCode quantity = field == ID_TEMPERATURE ? QC_TEMPERATURE : QC_MOISTURE;
    const double value = DlgGetEditDouble(dialog, field, quantity, FieldReport::Report);
    // -DBL_MAX means the field gave no usable value; the ply then keeps the one it had.
    if (value != -DBL_MAX)
        SetItemDoubleVar(value, field == ID_TEMPERATURE ? VRP_Tr : VRP_mr, Env.current);
}

// Stops at the first ply that lacks a needed value, selects its row and leaves the dialog open. If
// both values are missing, the focus goes to the temperature.
void AcceptReferenceEnvironments(kvDialog* dialog)
{
    for (std::size_t row = 0; row < Env.plies.size(); ++row) {
        Handle ply = Env.plies[row];
        const bool noTemperature = Env.thermal && !IsDefined(GetItemDoubleVar(VRP_Tr, ply));
        const bool noMoisture = Env.moisture && !IsDefined(GetItemDoubleVar(VRP_mr, ply));
        if (!noTemperature && !noMoisture)
            continue;
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
        AppListBox_Select(static_cast<int>(row), AppGetControl(dialog, ID_PLIES));
        AppPostMessage(AnyWidget(dialog), ID_PLIES, EV_SELECTION);
        DlgSetFocus(dialog, noTemperature ? ID_TEMPERATURE : ID_MOISTURE);
        return;
    }
    // Reached only when every listed ply has the values the loads use.
    AppSetEndCode(dialog, DLG_OK);
}

// ---- laminate creation ----

struct CreationState {
    // Null when the list has no selected ply.
    Handle chosen = nullptr;
    // Holds the user's ply selection while the dialog is open; EndLaminateCreation hands it back.
    Array* savedPlies = nullptr;
    // Indices into MacroRegistry, in the order of the combo box rows.
    std::vector<int> macros;
    // A row of the combo box, not a registry index: with macros {4, 9}, the value 1 stands for
    // registry entry 9.
    int chosenMacro = 0;
};
CreationState Creation;

void SetLabelOrDash(kvDialog* dialog, int id, const std::string& text)
{
    DlgSetLabelText(dialog, id, text.empty() ? "-" : text.c_str());
}

void ChooseListedPly(kvDialog* dialog)
{
    // The list box holds names alone, so the ply is looked up again by its name.
    const std::optional<std::string> name = DlgGetListSelectionText(dialog, ID_PLIES);
    Creation.chosen = name ? FindItemByTypeName(IT_PLY, name->c_str()) : nullptr;
}

void FillCreationMacroCombo(kvDialog* dialog)
{
    // Copied before the refill so the lists can be compared: a picked row keeps its meaning only
    // while the list is unchanged, otherwise the choice returns to row 0.
    const std::vector<int> old = Creation.macros;
    kvWidget* combo = AppGetControl(dialog, ID_MACRO);
    FillMacroComboBox(combo, CREATION_SLOT, VIEW_TYPE_NONE, Creation.macros);
    AppCombo_Clear(combo);
    for (int index : Creation.macros)
        AppCombo_Insert(MacroRegistry[static_cast<std::size_t>(index)].title.c_str(), combo, -1);
    if (Creation.macros != old)
        Creation.chosenMacro = 0;
    AppCombo_SetIndex(combo, Creation.chosenMacro);
}

void DiscardCreatedObjects()
{
    LamListDeleteResults();
    DeleteCreatedDesignObjects();
}

// Lists the plies that can be chosen, shows the first and then swaps the ply selection for an
// empty one. The swap has to come last, because the list is filled from the selection.
void InitLaminateCreation(kvDialog* dialog)
{
    // Releases a saved selection that was not handed back, before the reset below would lose its
    // pointer.
    DeleteArray(&Creation.savedPlies);
    Creation = CreationState{};
    kvWidget* list = AppGetControl(dialog, ID_PLIES);
    AppListBox_Clear(list);
    for (Handle ply : Handles(AnalysisSelection.plies)) {
        if (ply == nullptr || GetItemIntVar(ply, VRP_Status) == 0)
            continue;
        const int physical = GetItemIntVar(ply, VRP_Physical);
        // Only physical kinds 3 to 5 with a nonzero status are offered, so a core of kind 2 is
        // skipped and a ply of kind 4 is listed.
        if (physical >= 3 && physical <= 5)
            AppListBox_Insert(GetItemStringVar(VRP_Name, ply), list, -1);
    }
    AppListBox_Select(0, list);
    ChooseListedPly(dialog);
    if (Creation.chosen != nullptr)
        ShowPlyEvaluation(dialog, Creation.chosen);
    else
        AppPostMessage(AnyWidget(dialog), MSG_NO_CANDIDATES, 0);
    // ShowPlyEvaluation has just made the chosen ply current, so this reads that ply's core.
    // Without a candidate it is whichever ply was current before.
    Handle current = GetCurrentItem(IT_PLY);
    const char* core = current != nullptr ? GetItemStringVar(VRP_SelectedCore, current) : nullptr;
    SetLabelOrDash(dialog, ID_CORE, core != nullptr && core != NullText ? core : "");
    FillCreationMacroCombo(dialog);
    // The pointer moves here without a copy, so the selection must get a new array at once; two
    // owners would free the same list.
    Creation.savedPlies = AnalysisSelection.plies;
    AnalysisSelection.plies = CreateArray(0, SK_HND_TBL);
}

// Frees the temporary selection and puts the user's back before the created objects are deleted,
// so that their handles are dropped from the restored list too.
void EndLaminateCreation(kvDialog* dialog, int code)
{
    DeleteArray(&AnalysisSelection.plies);
    AnalysisSelection.plies = Creation.savedPlies;
    // Cleared because the list belongs to AnalysisSelection again; otherwise the next
    // InitLaminateCreation would free it.
    Creation.savedPlies = nullptr;
    DiscardCreatedObjects();
    AppSetEndCode(dialog, code);
}

} // namespace

// Shows the preference value and the first evaluation item of the ply. A null ply changes nothing;
// a ply without an evaluation updates just the preference and leaves the other labels as they
// were.
void ShowPlyEvaluation(kvDialog* dialog, Handle ply)
{
    if (ply == nullptr)
        return;
    SetCurrentItem(ply);
    const double preference = GetItemDoubleVar(VRP_PValue, ply);
    if (IsDefined(preference))
        DlgSetLabelQuantity(dialog, ID_PVALUE, QC_PREFERENCE, preference);
    else
        DlgSetLabelText(dialog, ID_PVALUE, "-");
    Handle evaluation = nullptr;
    for (Handle child = FirstChild(ply); child != nullptr && evaluation == nullptr; child = child->next)
        if (child->type == IT_PLYEVAL)
            evaluation = child;
    if (evaluation == nullptr)
        return;
    const int angleCount = GetItemTblCount(VRPE_DoubleTbl1, evaluation);
    // An index past the end of the table yields DBL_MAX, which the texts show as a dash. With a
    // count of 4, index 3 is read and index 5 is not.
    auto element = [evaluation](int var, int count, int index) {
        return index < count ? GetItemDoubleTblVar(var, evaluation, index) : DBL_MAX;
    };
    if (angleCount > 0) {
        const int captions[3] = {381, 728, 732};
        // Elements 0 to 2 are angles, and the share of angle k is element k + 3. The labels show
        // them in the order 0, 2, 1, so the second row pairs elements 2 and 5.
        const int angleIndex[3] = {0, 2, 1};
        const int values[3] = {658, 659, 660};
        const int shareIndex[3] = {3, 5, 4};
        for (int i = 0; i < 3; ++i) {
            DlgSetLabelText(dialog, captions[i],
                            PlyEvaluationAngleCaption(element(VRPE_DoubleTbl1, angleCount, angleIndex[i])).c_str());
            DlgSetLabelText(dialog, values[i],
                            PlyEvaluationShareText(element(VRPE_DoubleTbl1, angleCount, shareIndex[i])).c_str());
        }
    }
    const int sizeCount = GetItemTblCount(VRPE_DoubleTbl2, evaluation);
    if (sizeCount > 0) {
        const std::string caption = "h (" + UnitLabel(QC_THICKNESS) + ") =";
        DlgSetLabelText(dialog, ID_THICKNESS_CAPTION, caption.c_str());
        const double h = element(VRPE_DoubleTbl2, sizeCount, 0);
        if (IsDefined(h))
            DlgSetLabelQuantity(dialog, ID_THICKNESS, QC_THICKNESS, h);
        else
            DlgSetLabelText(dialog, ID_THICKNESS, "-");
        const double ratio = element(VRPE_DoubleTbl2, sizeCount, 3);
        // The dash stays in place unless a defined ratio overwrites it.
        char text[64] = "-";
        if (IsDefined(ratio))
            std::snprintf(text, sizeof text, "%.2f", ratio);
        DlgSetLabelText(dialog, ID_CORE_RATIO, text);
    }
}

void RunCreationResultMacro(kvDialog* dialog)
{
    RunDesignMacroChoice(dialog, CREATION_SLOT, Creation.macros, Creation.chosenMacro);
}

int ReferenceEnvDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitReferenceEnvironments(dialog);
        return 0;
    case ID_PLIES:
        if (value == EV_SELECTION)
            ShowReferenceEnvironment(dialog);
        return 0;
    case ID_TEMPERATURE:
    case ID_MOISTURE:
        // Values are taken when the field loses focus and go directly into the ply, so cancelling
        // does not undo them.
        if (value == EV_EDIT_FOCUS_OUT)
            TakeReferenceValue(dialog, code);
        return 0;
    case DLG_OK:
        AcceptReferenceEnvironments(dialog);
        return 0;
    case DLG_CANCEL:
    case ID_CLOSE:
    case MSG_CLOSE:
        // The code that closed the dialog becomes its result: ID_CLOSE returns 149, which
        // CheckDesignToolRun sees as not MSG_OK and stops.
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_LAMINATE_CREATION);
        return 0;
    default:
        return 0;
    }
}

int LaminateCreationDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitLaminateCreation(dialog);
        return 0;
    case ID_PLIES:
        if (value == EV_SELECTION) {
            ChooseListedPly(dialog);
            ShowPlyEvaluation(dialog, Creation.chosen);
        }
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            Creation.chosenMacro = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    // The dialog stays open, so the creation can be repeated with another ply; each run first
    // deletes the objects of the one before.
    case DLG_OK: {
        // The wait cursor object lives to the end of this block and so covers the result macro as
        // well.
        AppWaitCursor wait;
        RunLaminateCreation(Creation.chosen);
        RunCreationResultMacro(dialog);
        return 0;
    }
    case ID_CLOSE:
    case DLG_CANCEL:
    case MSG_CLOSE:
        EndLaminateCreation(dialog, code);
        return 0;
    case MSG_NO_CANDIDATES: {
        MacroSelectRequest request{CREATION_SLOT, VIEW_TYPE_PLY, 0, nullptr};
        AppRunDialog(dialog, "SELECTMACRODLG", SelectMacroDlgProc, reinterpret_cast<intptr_t>(&request));
        return 0;
    }
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_LAMINATE_CREATION);
        return 0;
    default:
        return 0;
    }
}
