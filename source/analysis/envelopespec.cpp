// The failure/design envelope specification DEFENVFD (kind 45), modeless:
// the laminates, the load type and the two axis components of the envelope
// plane, the envelope type and an envelope parameter (laminates, layers, a
// load component over a range, failure criteria), written into the case's
// envelope specification item for the report macro that draws the envelope,
// and the modal range dialog ENVLOADPARADLG of the load parameter.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "results/results.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

enum EnvelopeControl : int {
    ID_LAMINATES = 206,
    ID_SELECT = 350,
    ID_TYPE_DESIGN = 298,
    ID_LOAD_PARAMETER = 563,
    ID_RANGE = 562,
    ID_CRITERIA = 351,
    ID_CRITERIA_LABEL = 1313,
    ID_OPTIONS = 357,
    ID_SUMMARY = 100,
    ID_MACRO = 1137,
    MSG_STORE = 1150,
};

constexpr int KindEnvelope = 45;
constexpr int HelpEnvelope = 170;
constexpr int ViewTypeNone = 1;
constexpr int ViewTypeLam = 18;

// Parameters: 4 none, 5 laminates, 6 layers, 7 load, 8 failure criteria.
constexpr int ParNone = 4, ParLaminates = 5, ParLayers = 6, ParLoad = 7, ParCriteria = 8;
// Envelope types: FPF, DLF, FPF+DLF, design DLF/FPF.
constexpr int TypeFpfDlf = 2, TypeDesign = 3;

// Goes in step with LoadTypeOfRadio: control 535 is at index 2, and index 2 there gives load type
// 1.
const int LoadTypeRadios[4] = {533, 534, 535, 536}; // load types 2, 3, 1, 4
const int LoadTypeOfRadio[4] = {2, 3, 1, 4};
// The place in this array is the component position, 0 to 5, and VerticalRadios follows the same
// order.
const int HorizontalRadios[6] = {555, 557, 558, 559, 560, 561};
const int VerticalRadios[6] = {543, 544, 545, 546, 547, 548};
// The index is the envType value itself, so control 755 at index 2 is TypeFpfDlf.
const int TypeRadios[4] = {482, 483, 755, 554};
// Index 0 serves both ParNone and ParLaminates. From index 1 on, the parameter is ParLaminates
// plus the index, so control 552 at index 2 means ParLoad.
const int ParameterRadios[4] = {550, 551, 552, 556};

struct EnvelopeSpecState {
    int loadType = 2;
    int horizontal = 0;
    int vertical = 1;
    int envType = 0;
    // An extra flag for types 0 to 2. The design type has its own radio and does not use it.
    int design = 0;
    int parameter = ParNone;
    // A row in the load parameter combo, not a component. Under load type 1 the moments are not
    // listed, so row 3 is temperature there and M_x under load type 2.
    int loadParameter = 2;
};

struct EnvelopeDialogState {
    EnvelopeSpecState spec;
    EnvelopeParameterRange range;
    // Null until the first MSG_STORE with an open case finds or creates the item.
    Handle item = nullptr;
    SpecMacroChoice macros;
    SpecSnapshot lastRun;
    SpecSnapshot current;
};
EnvelopeDialogState State;

int LaminateCount()
{
    return AnalysisSelection.laminates != nullptr ? AnalysisSelection.laminates->count : 0;
}

double FoSv()
{
    Handle options = OptionsItem();
    // With no options item the 0.0 is neither equal to nor above 1, so TypeControls disables the
    // design choices without clearing them.
    return options != nullptr ? GetItemDoubleVar(VRG_FoSv, options) : 0.0;
}

void SetOption(int var, int value)
{
    if (Handle options = OptionsItem())
        SetItemIntVar(var, value, options);
}

// The component position of a load-parameter list position: the list of
// the zero-curvature type leaves out the three moments.
int ComponentOfLoadParameter(int position, int loadType)
{
    // For load type 1, row 3 becomes component 6 (temperature) and row 4 becomes 7 (moisture).
    // Rows 0 to 2 and the other load types pass unchanged.
    return loadType == 1 && position >= 3 ? position + 3 : position;
}

// The axis position the load parameter takes, or -1 for temperature and
// moisture.
int AxisOfLoadParameter()
{
    const int component = ComponentOfLoadParameter(State.spec.loadParameter, State.spec.loadType);
    return component <= 5 ? component : -1;
}

void ShowComponentTexts(kvDialog* dialog)
{
    for (int i = 0; i < 6; ++i) {
        // Load type 1 has empty names at positions 3 to 5, so those radios lose their text, and
        // AxisGroup disables them.
        const char* name = GetEnvelopeComponentName(i, State.spec.loadType);
        AppButton_SetText(AppGetControl(dialog, HorizontalRadios[i]), name);
        AppButton_SetText(AppGetControl(dialog, VerticalRadios[i]), name);
    }
}

void CheckOnly(kvDialog* dialog, const int* radios, int count, int chosen)
{
    for (int i = 0; i < count; ++i)
        if (DlgIsChecked(dialog, radios[i]) != (i == chosen ? 1 : 0))
            AppSetCheck(dialog, radios[i], i == chosen);
}

// One axis group: its own component checked; the other axis's component, the
// load parameter (while it is the envelope parameter) and, without
// curvature, the moments disabled.
void AxisGroup(kvDialog* dialog, const int* radios, int own, int other)
{
    CheckOnly(dialog, radios, 6, own);
    const int parameterAxis = State.spec.parameter == ParLoad ? AxisOfLoadParameter() : -1;
    for (int i = 0; i < 6; ++i) {
        // With N_xy as load parameter, for example, position 2 is disabled in both groups, next to
        // the component that the other axis holds.
        const bool disabled = i == other || i == parameterAxis || (State.spec.loadType == 1 && i >= 3);
        DlgEnable(dialog, radios[i], !disabled);
    }
}

void AxisControls(kvDialog* dialog)
{
    // Each group receives the other's component, so moving one axis means that both have to be
    // redrawn.
    AxisGroup(dialog, HorizontalRadios, State.spec.horizontal, State.spec.vertical);
    AxisGroup(dialog, VerticalRadios, State.spec.vertical, State.spec.horizontal);
}

void TypeControls(kvDialog* dialog)
{
    EnvelopeSpecState& s = State.spec;
    const double fosv = FoSv();
    // Corrects the spec as well as the controls: the combined type is allowed only without a
    // parameter and falls back to type 0.
    if (s.parameter != ParNone && s.envType == TypeFpfDlf)
        s.envType = 0;
    // With a factor of exactly 1, every design choice is dropped from the spec and not merely
    // disabled.
    if (fosv == 1.0) {
        if (s.envType == TypeDesign)
            s.envType = 0;
        s.design = 0;
    }
    DlgEnable(dialog, TypeRadios[TypeFpfDlf], s.parameter == ParNone);
    DlgEnable(dialog, ID_TYPE_DESIGN, fosv > 1.0 && s.envType != TypeDesign);
    DlgEnable(dialog, TypeRadios[TypeDesign], fosv > 1.0);
    // If the design type is still set while the factor is not above 1, the -1 leaves all four
    // radios unchecked.
    CheckOnly(dialog, TypeRadios, 4, s.envType == TypeDesign && !(fosv > 1.0) ? -1 : s.envType);
    const int designShown = fosv > 1.0 && s.envType != TypeDesign && s.design != 0 ? 1 : 0;
    if (DlgIsChecked(dialog, ID_TYPE_DESIGN) != designShown)
        AppSetCheck(dialog, ID_TYPE_DESIGN, designShown);
}

void ParameterControls(kvDialog* dialog)
{
    EnvelopeSpecState& s = State.spec;
    const int n = LaminateCount();
    // Layers cannot be combined with the design type. This reads envType, so after a type click
    // TypeControls runs first to settle it.
    if (s.envType == TypeDesign && s.parameter == ParLayers)
        s.parameter = ParNone;
    DlgEnable(dialog, ParameterRadios[1], n < 2 && s.envType != TypeFpfDlf && s.envType != TypeDesign);
    DlgEnable(dialog, ParameterRadios[2], n < 2);
    DlgEnable(dialog, ParameterRadios[3], n < 2);
    DlgEnable(dialog, ID_LOAD_PARAMETER, s.parameter == ParLoad);
    DlgEnable(dialog, ID_RANGE, s.parameter == ParLoad);
    AppButton_SetText(AppGetControl(dialog, ParameterRadios[0]), n > 1 ? "Laminate" : "None");
    // Parameters 4 and 5 share radio 0, whose text tells them apart. ParLoad, 7, gives radio 2.
    const int chosen = s.parameter <= ParLaminates ? 0 : s.parameter - ParLaminates;
    CheckOnly(dialog, ParameterRadios, 4, chosen);
    // Choosing failure criteria as the parameter only makes sense with several of them, so the
    // option is switched on here each time the controls are updated.
    if (s.parameter == ParCriteria)
        SetOption(VRG_MultipleCrit, 1);
    AppCombo_SetIndex(AppGetControl(dialog, ID_LOAD_PARAMETER), s.loadParameter);
}

void FillLoadParameterCombo(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, ID_LOAD_PARAMETER);
    AppCombo_Clear(combo);
    for (int i = 0; i < 8; ++i) {
        const std::string name = GetEnvelopeComponentName(i, State.spec.loadType);
        // Skipping the empty names gives load type 1 five rows instead of eight.
        // ComponentOfLoadParameter and SetLoadType count on this shift of three.
        if (name.empty())
            continue;
        AppCombo_Insert(name == "temp" ? "temperature" : name == "moist" ? "moisture" : name.c_str(), combo, -1);
    }
    AppCombo_SetIndex(combo, State.spec.loadParameter);
}

// The laminate count decides between "none" and "laminates".
void ParameterFromLaminates()
{
    if (LaminateCount() > 1 && State.spec.parameter != ParLaminates)
        State.spec.parameter = ParLaminates;
    else if (LaminateCount() <= 1 && State.spec.parameter == ParLaminates)
        State.spec.parameter = ParNone;
}

std::vector<double> SnapshotNumbers()
{
    std::vector<double> numbers;
    // The numbers are read back from the stored item and not from State, so the spec must have
    // been stored before a snapshot is taken. The order has to stay fixed, because two snapshots
    // are compared entry by entry.
    if (State.item != nullptr) {
        for (int var : {VRE_ExtLoadType, VRE_XComponent, VRE_YComponent, VRE_EnvType, VRE_EnvPara, VRE_EnvLoadPara})
            numbers.push_back(GetItemIntVar(State.item, var));
        for (int var : {VRE_EnvParaFrom, VRE_EnvParaTo, VRE_EnvParaStep})
            numbers.push_back(GetItemDoubleVar(var, State.item));
    }
    if (Handle options = OptionsItem()) {
        numbers.push_back(GetItemIntVar(options, VRG_DLF));
        numbers.push_back(GetItemDoubleVar(VRG_env_temp, options));
        numbers.push_back(GetItemDoubleVar(VRG_env_moist, options));
    }
    return numbers;
}

void Refresh(kvDialog* dialog, bool first)
{
    // Stores first, since both the item and the snapshot built from it would otherwise hold the
    // previous choices.
    AppSendMessage(AnyWidget(dialog), MSG_STORE, 0);
    // Several laminates ask for macros of the laminate view type, a single one for those without a
    // view type.
    RefreshSpecMacros(dialog, State.macros, KindEnvelope, LaminateCount() > 1 ? ViewTypeLam : ViewTypeNone, first);
    TakeSpecSnapshot(State.current, AnalysisSelection.laminates, nullptr, nullptr, SnapshotNumbers(), true);
    if (!SameSpecSnapshot(State.current, State.lastRun))
        MarkSpecificationChanged();
}

void SetLoadType(int loadType)
{
    // Shifts the combo row so that temperature stays temperature: row 6 under load type 2 becomes
    // row 3 under type 1, and goes back to 6 later. A moment falls to the force in the same
    // direction, so M_y at 4 becomes N_y at 1.
    int& p = State.spec.loadParameter;
    if (loadType == 1 && State.spec.loadType != 1 && p > 2)
        p -= 3;
    else if (loadType != 1 && State.spec.loadType == 1 && p > 2)
        p += 3;
    // Assigned last, because the tests above need the old load type to see which way the change
    // goes.
    State.spec.loadType = loadType;
}

void LoadParameterPicked(kvDialog* dialog)
{
    const int position = DlgGetComboIndex(dialog, ID_LOAD_PARAMETER);
    const int component = ComponentOfLoadParameter(position, State.spec.loadType);
    if (component == State.spec.horizontal || component == State.spec.vertical) {
        AppMessage(dialog, "Horizontal/vertical axis component cannot be used as load parameter");
        // The refused pick is undone in the combo, which then shows the row still held in the
        // spec.
        AppCombo_SetIndex(AppGetControl(dialog, ID_LOAD_PARAMETER), State.spec.loadParameter);
        return;
    }
    State.spec.loadParameter = position;
    // The new load component must be disabled on both axes and the former one released.
    AxisControls(dialog);
}

bool Undefined(double value)
{
    return value == DBL_MAX || value == -DBL_MAX || std::isnan(value);
}

int Initialise(kvDialog* dialog)
{
    RefreshOptionsSummaryLabel(dialog);
    FillListWithItemNames(dialog, ID_LAMINATES, AnalysisSelection.laminates, nullptr, VRL_Name);
    // Settles none or laminates before any control is drawn, as the type and parameter controls
    // depend on it.
    ParameterFromLaminates();
    for (int i = 0; i < 4; ++i)
        AppSetCheck(dialog, LoadTypeRadios[i], LoadTypeOfRadio[i] == State.spec.loadType);
    ShowComponentTexts(dialog);
    AxisControls(dialog);
    TypeControls(dialog);
    ParameterControls(dialog);
    FillLoadParameterCombo(dialog);
    CommitMultipleCriteria();
    ShowMultipleCriteriaLabel(dialog);
    ResetSpecSnapshot(State.lastRun);
    ResetSpecSnapshot(State.current);
    // Forgets the item of an earlier opening. The store inside Refresh then picks up the current
    // envelope item of the case or creates one.
    State.item = nullptr;
    Refresh(dialog, true);
    return 0;
}

void Run(kvDialog* dialog)
{
    if (PrepareSelectedLaminates(dialog, KindEnvelope, false) == 0)
        return;
    // The macro works on the current item, so this dialog's own item is made current before the
    // run.
    if (State.item != nullptr)
        SetCurrentItem(State.item);
    SaveAnalysisSelection();
    TakeSpecSnapshot(State.current, AnalysisSelection.laminates, nullptr, nullptr, SnapshotNumbers(), true);
    // Recorded before the macro starts, so later changes are compared with exactly what was run.
    CopySpecSnapshot(State.lastRun, State.current);
    RunSpecMacro(dialog, State.macros);
    RestoreAnalysisSelection();
}

void LeaveCriteria()
{
    // The multiple criteria option belongs to this dialog's parameter and is switched off on both
    // ways out, Cancel and close.
    SetOption(VRG_MultipleCrit, 0);
    FormatFailureParamsText();
}

int IndexOf(const int* ids, int count, int id)
{
    for (int i = 0; i < count; ++i)
        if (ids[i] == id)
            return i;
    return -1;
}

int Clicked(kvDialog* dialog, int code)
{
    EnvelopeSpecState& s = State.spec;
    if (int i = IndexOf(LoadTypeRadios, 4, code); i >= 0) {
        // The load types have different units, so the old limits mean nothing under the new one.
        // Three zeros count as an undefined range when OK is pressed.
        State.range.from = State.range.to = State.range.step = 0.0;
        // Must come before the texts, axes and combo are redrawn, as all three read the new load
        // type.
        SetLoadType(LoadTypeOfRadio[i]);
        ShowComponentTexts(dialog);
        AxisControls(dialog);
        FillLoadParameterCombo(dialog);
    } else if (int h = IndexOf(HorizontalRadios, 6, code); h >= 0) {
        s.horizontal = h;
        AxisControls(dialog);
    } else if (int v = IndexOf(VerticalRadios, 6, code); v >= 0) {
        s.vertical = v;
        AxisControls(dialog);
    } else if (int t = IndexOf(TypeRadios, 4, code); t >= 0) {
        s.envType = t;
        TypeControls(dialog);
        ParameterControls(dialog);
    } else if (code == ID_TYPE_DESIGN) {
        s.design = s.design != 0 ? 0 : 1;
        TypeControls(dialog);
        ParameterControls(dialog);
    } else if (int p = IndexOf(ParameterRadios, 4, code); p >= 0) {
        // Radio 0 is resolved by the laminate count. Radio 3 gives 5 + 3 = 8, which is
        // ParCriteria.
        s.parameter = p == 0 ? (LaminateCount() > 1 ? ParLaminates : ParNone) : ParLaminates + p;
        // FPF+DLF is drawn for one laminate without parameter only.
        TypeControls(dialog);
        ParameterControls(dialog);
        // Choosing or leaving the load parameter changes which component is blocked on the axes.
        AxisControls(dialog);
        Refresh(dialog, false);
        if (code == ParameterRadios[3]) {
            SetOption(VRG_MultipleCrit, 1);
            RefreshOptionsSummaryLabel(dialog);
        } else {
            SetOption(VRG_MultipleCrit, 0);
            std::string text;
            FormatAnalysisOptionsText(text, 0, 0, 0);
            DlgSetLabelText(dialog, ID_SUMMARY, text.c_str());
        }
        FormatFailureParamsText();
        // Leaves here because this branch has already refreshed, and must not do so again below.
        return 0;
    } else {
        // Codes that belong to no group end here without a refresh.
        return 0;
    }
    Refresh(dialog, false);
    return 0;
}

} // namespace

EnvelopeParameterRange& EnvelopeRange()
{
    return State.range;
}

const char* GetEnvelopeComponentName(int position, int loadType)
{
    static const char* const Names[4][8] = {
        {"N_x", "N_y", "N_xy", "", "", "", "temp", "moist"},
        {"N_x", "N_y", "N_xy", "M_x", "M_y", "M_xy", "temp", "moist"},
        {"sig°_x", "sig°_y", "tau°_xy", "sig^f_x", "sig^f_y", "tau^f_xy", "temp", "moist"},
        {"eps°_x", "eps°_y", "gam°_xy", "kappa_x", "kappa_y", "kappa_xy", "temp", "moist"},
    };
    // Out-of-range input gives an empty text and not null, so callers can build a std::string from
    // it directly.
    if (loadType < 1 || loadType > 4 || position < 0 || position > 7)
        return "";
    return Names[loadType - 1][position];
}

int GetLoadComponentQuantity(int position, int loadType)
{
    // Indexed by combo row, unlike the names above: in the first row temperature stands at 3 and
    // moisture at 4, where load type 1 lists them.
    static const int Codes[4][8] = {
        {QC_FORCELAM, QC_FORCELAM, QC_FORCELAM, QC_TEMPERATURE, QC_MOISTURE, 0, 0, 0},
        {QC_FORCELAM, QC_FORCELAM, QC_FORCELAM, QC_MOMENTLAM, QC_MOMENTLAM, QC_MOMENTLAM, QC_TEMPERATURE, QC_MOISTURE},
        {QC_LSTRESS, QC_LSTRESS, QC_LSTRESS, QC_LSTRESS, QC_LSTRESS, QC_LSTRESS, QC_TEMPERATURE, QC_MOISTURE},
        {QC_LSTRAIN, QC_LSTRAIN, QC_LSTRAIN, QC_CURVATURE, QC_CURVATURE, QC_CURVATURE, QC_TEMPERATURE, QC_MOISTURE},
    };
    // A combo with nothing selected gives position -1 and ends here with 0.
    if (loadType < 1 || loadType > 4 || position < 0 || position > 7)
        return 0;
    return Codes[loadType - 1][position];
}

// With check 0 the choices are written as they stand and the result is 1, which lets Refresh store
// an unfinished spec. With check 1 a failed test shows a message or reopens the selection, and
// returns 0. The callers make State.item current beforehand so that the values land in it.
int StoreEnvelopeSpec(kvDialog* dialog, const EnvelopeParameterRange* range, int check)
{
    const EnvelopeSpecState& s = State.spec;
    if (check != 0) {
        if (s.parameter == ParLoad) {
            // A range left at three zeros counts as undefined too, as that is its state after a
            // change of load type.
            if (Undefined(range->from) || Undefined(range->to) || Undefined(range->step) ||
                (range->from == 0.0 && range->to == 0.0 && range->step == 0.0)) {
                AppMessage(dialog, "Load range must be defined");
                return 0;
            }
            // A step that cannot reach the end of the range would never end
            // the envelope loop, whatever set it.
            if (!std::isfinite(range->step) || range->step <= 0.0) {
                AppMessage(dialog, "Step must be positive and greater than zero");
                return 0;
            }
            // Rows 3 and 4 of load type 1 are temperature and moisture, which cannot clash with an
            // axis. The -1 keeps them from being taken for M_x and M_y.
            const int axis = s.loadType == 1 && s.loadParameter >= 3 ? -1 : s.loadParameter;
            if (axis == s.horizontal || axis == s.vertical) {
                AppMessage(dialog, "Horizontal/vertical axis component cannot be same as load parameter");
                return 0;
            }
        }
        if (LaminateCount() == 0) {
            // Instead of a message, a click on the select button is queued, so the laminate
            // selection opens once this call has returned.
            AppPostMessage(AnyWidget(dialog), ID_SELECT, EV_CLICKED);
            return 0;
        }
        if (s.loadType == 1 && (s.horizontal >= 3 || s.vertical >= 3)) {
            AppMessage(dialog, "Moment cannot be used as horizontal/vertical axis for zero-curvature load type");
            return 0;
        }
    }
    SetIntVar(VRE_ExtLoadType, s.loadType);
    // Stores 0 to 2 for the plain types, 3 to 5 for the same types with the design flag, and 6 for
    // the design type. DLF with the flag gives 1 + 3 = 4.
    SetIntVar(VRE_EnvType, s.envType == TypeDesign ? 6 : s.envType + (s.design != 0 ? 3 : 0));
    // None and laminates are both stored as 0, layers as 1, load as 2 and criteria as 3.
    SetIntVar(VRE_EnvPara, s.parameter <= ParLaminates ? 0 : s.parameter - ParLaminates);
    if (s.parameter == ParCriteria && check != 0) {
        Handle options = OptionsItem();
        if (options == nullptr || GetItemTblCount(VRG_FailureFunctionsI, options) < 2) {
            AppMessage(dialog, "At least two failure criteria must be selected");
            return 0;
        }
    }
    SetIntVar(VRE_XComponent, s.horizontal + 1);
    SetIntVar(VRE_YComponent, s.vertical + 1);
    SetOption(VRG_DLF, s.envType >= 1 && s.envType <= 3 ? 1 : 0);
    // DBL_MAX marks temperature and moisture as not being the parameter. Both are reset on each
    // store, so an earlier choice does not linger, and the one in use is then set to 0.
    SetDoubleVar(VRG_env_temp, DBL_MAX);
    SetDoubleVar(VRG_env_moist, DBL_MAX);
    if (s.parameter == ParLoad) {
        const int position = DlgGetComboIndex(dialog, ID_LOAD_PARAMETER);
        // Prefers what the combo shows, and falls back on the spec when it has no selection.
        const int at = position >= 0 ? position : s.loadParameter;
        std::string name = GetEnvelopeComponentName(ComponentOfLoadParameter(at, s.loadType), s.loadType);
        if (name == "temp") {
            SetDoubleVar(VRG_env_temp, 0.0);
            name = "T";
        } else if (name == "moist") {
            SetDoubleVar(VRG_env_moist, 0.0);
            name = "m";
        }
        SetStringVar(VRE_EnvParaComp, name.c_str());
        // The combo row is stored, not the component, so it has to be read together with the load
        // type.
        SetIntVar(VRE_EnvLoadPara, at);
        SetDoubleVar(VRE_EnvParaFrom, range->from);
        SetDoubleVar(VRE_EnvParaTo, range->to);
        SetDoubleVar(VRE_EnvParaStep, range->step);
    }
    AssignSelectionFailureCriteria();
    // Expects components counted from 1: 1 to 3 are in-plane and 4 to 6 bending. A horizontal
    // position of 3 arrives as 4 and gets the moment unit under load types 1 and 2.
    auto unit = [&](int component) {
        if (s.loadType == 3)
            return QC_STRESS;
        if (s.loadType == 4)
            return component <= 3 ? QC_STRAIN : QC_CURVATURE;
        return component <= 3 ? QC_FORCELAM : QC_MOMENTLAM;
    };
    if (Handle options = OptionsItem()) {
        SetItemStringVar(VRG_PlotXUnit, options, GetUnitLabel(unit(s.horizontal + 1)));
        SetItemStringVar(VRG_PlotYUnit, options, GetUnitLabel(unit(s.vertical + 1)));
    }
    return 1;
}

void RunEnvelopeSpec(kvDialog* dialog)
{
    Run(dialog);
}

int EnvelopeSpecDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        return Initialise(dialog);
    case MSG_STORE:
        // Reuses the case's current envelope item if there is one. Without an open case nothing is
        // created and State.item stays null.
        if (State.item == nullptr && CurrentCase != nullptr)
            State.item = GetCurrentItem(IT_ENV) != nullptr ? GetCurrentItem(IT_ENV) : CreateStoreItem(IT_ENV);
        if (State.item != nullptr)
            SetCurrentItem(State.item);
        StoreEnvelopeSpec(dialog, &State.range, 0);
        return 0;
    case ID_LOAD_PARAMETER:
        if (value == EV_COMBO_PICKED) {
            LoadParameterPicked(dialog);
            Refresh(dialog, false);
        }
        return 0;
    case ID_RANGE:
        // Set on each opening, because the load type or the chosen row may have changed since the
        // last time. The range dialog takes its units and limits from it.
        State.range.quantity = GetLoadComponentQuantity(DlgGetComboIndex(dialog, ID_LOAD_PARAMETER),
                                                        State.spec.loadType);
        AppRunDialog(dialog, "ENVLOADPARADLG", EnvelopeRangeDlgProc, reinterpret_cast<intptr_t>(&State.range));
        Refresh(dialog, false);
        return 0;
    case ID_SELECT: {
        // The count is compared as well, so the list is refilled if the laminates changed although
        // the dialog did not return 1.
        const int before = LaminateCount();
        if (SelectSpecObjectsDialog(dialog, ID_SELECT, OrdinaryLaminateFilter, 1, 0, 0) == 1 ||
            before != LaminateCount()) {
            FillListWithItemNames(dialog, ID_LAMINATES, AnalysisSelection.laminates, nullptr, VRL_Name);
            ParameterFromLaminates();
            ParameterControls(dialog);
            TypeControls(dialog);
        }
        Refresh(dialog, false);
        return 0;
    }
    case ID_CRITERIA:
        if (AppRunDialog(dialog, "MULTIFAILCRITDLG", MultiFailCritDlgProc, 0) == DLG_OK) {
            ShowMultipleCriteriaLabel(dialog);
            RefreshOptionsSummaryLabel(dialog);
            FormatFailureParamsText();
        }
        return 0;
    case ID_OPTIONS:
        if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) == DLG_OK) {
            RefreshOptionsSummaryLabel(dialog);
            // The options hold the factor that decides on the design types, so the controls are
            // worked out anew.
            ParameterControls(dialog);
            TypeControls(dialog);
            Refresh(dialog, false);
        }
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            State.macros.selected = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case DLG_OK:
        // Creates the item if no store has managed to do so yet, for instance because no case was
        // open at the time.
        if (CurrentCase != nullptr && State.item == nullptr)
            AppSendMessage(AnyWidget(dialog), MSG_STORE, 0);
        if (State.item != nullptr)
            SetCurrentItem(State.item);
        if (StoreEnvelopeSpec(dialog, &State.range, 1) == 1)
            RunEnvelopeSpec(dialog);
        return 0;
    case DLG_CANCEL:
        LeaveCriteria();
        // Cancel removes the envelope item from the store, while closing the window leaves it
        // there.
        if (State.item != nullptr)
            DeleteStoreItem(State.item);
        // The handle must not outlive the deleted item. Null also lets a later MSG_STORE create a
        // new one.
        State.item = nullptr;
        EndSpecDialog(dialog, code);
        return 0;
    case MSG_CLOSE:
        LeaveCriteria();
        CloseOpenResultWindows();
        EndSpecDialog(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpEnvelope);
        return 0;
    default:
        // The radio buttons and the design check box have no cases of their own and are sorted out
        // by group in Clicked.
        return Clicked(dialog, code);
    }
}

namespace {

enum RangeControl : int {
    ID_FROM = 358,
    ID_TO = 359,
    ID_STEP = 360,
    ID_FROM_LABEL = 619,
    ID_TO_LABEL = 621,
    ID_STEP_LABEL = 623,
    ID_UNITS = 155,
};

QuantityCode RangeQuantity(const EnvelopeParameterRange* range)
{
    return static_cast<QuantityCode>(static_cast<int>(range->quantity));
}

void ShowRange(kvDialog* dialog, const EnvelopeParameterRange* range)
{
    const QuantityCode quantity = RangeQuantity(range);
    DlgSetEditDouble(dialog, ID_FROM, quantity, range->from);
    DlgSetEditDouble(dialog, ID_TO, quantity, range->to);
    DlgSetEditDouble(dialog, ID_STEP, quantity, range->step);
    // The labels are built on each call, so they follow a change made in the units dialog together
    // with the numbers.
    const std::string unit = GetUnitLabel(quantity);
    DlgSetLabelText(dialog, ID_FROM_LABEL, ("From (" + unit + ")").c_str());
    DlgSetLabelText(dialog, ID_TO_LABEL, ("To (" + unit + ")").c_str());
    DlgSetLabelText(dialog, ID_STEP_LABEL, ("Step (" + unit + ")").c_str());
}

// A value the reader let through that still lies outside the quantity's
// limits (an empty field when the quantity has limits).
bool OutsideLimits(double value, QuantityCode quantity)
{
    double low = DBL_MAX, high = DBL_MAX;
    GetQuantityLimits(quantity, &low, &high);
    // DBL_MAX stands for an empty field. It is accepted only if both limits are DBL_MAX as well,
    // which means that the quantity has none.
    if (value == DBL_MAX)
        return !(low == DBL_MAX && high == DBL_MAX);
    return CheckQuantityLimits(quantity, value) != 0;
}

int Refuse(kvDialog* dialog, int id, const char* text)
{
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    AppMessage(dialog, "%s", text);
    DlgSetFocus(dialog, id);
    return 0;
}

// OK: reads the fields into the range, then checks them in order; 1 when
// the dialog may end.
int AcceptRange(kvDialog* dialog, EnvelopeParameterRange* range)
{
    const QuantityCode quantity = RangeQuantity(range);
    const double from = DlgGetEditDouble(dialog, ID_FROM, quantity, FieldReport::Report);
    const double to = DlgGetEditDouble(dialog, ID_TO, quantity, FieldReport::Report);
    const double step = DlgGetEditDouble(dialog, ID_STEP, quantity, FieldReport::Report);
    // Written before the checks, so the range also holds entries that are refused below.
    // StoreEnvelopeSpec tests for undefined values and for a bad step itself.
    range->from = from;
    range->to = to;
    range->step = step;
    // The reader could not deliver a number, and the dialog stays open without a second message
    // from here.
    if (from == -DBL_MAX)
        return 0;
    if (OutsideLimits(from, quantity))
        return Refuse(dialog, ID_FROM, GetTxiText(TXI_GEN_INVALID_PLYANGLE));
    if (to == -DBL_MAX)
        return 0;
    // Comes before the limit test, so two empty fields, both DBL_MAX, are refused as equal.
    if (to == from)
        return Refuse(dialog, ID_TO, GetTxiText(TXI_GEN_INVALID_TO));
    if (OutsideLimits(to, quantity))
        return Refuse(dialog, ID_TO, GetTxiText(TXI_GEN_INVALID_PLYANGLE));
    if (to < from)
        return Refuse(dialog, ID_TO, "Value in To field must be greater than value in From field");
    if (step == -DBL_MAX || step == DBL_MAX || step <= 0.0)
        return Refuse(dialog, ID_STEP, "Step must be positive and greater than zero");
    // The step may equal the range but not exceed it: 0 to 10 accepts a step of 10, giving two
    // envelopes, and refuses 12.
    if (std::fabs(step) > std::fabs(to - from))
        return Refuse(dialog, ID_STEP, GetTxiText(TXI_GEN_INVALID_STEP));
    // Counts steps, and there is one envelope more than steps. From 0 to 100 a step of 25 gives 4
    // and five envelopes, while a step of 20 gives 5 and is refused.
    if ((to - from) / step >= 5.0)
        return Refuse(dialog, ID_STEP, "Maximum number of parameter envelopes is five");
    return 1;
}

} // namespace

int EnvelopeRangeDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    // Holds the pointer stored by MSG_INIT, which receives it through value. The later messages
    // work on the caller's range by way of it.
    auto* range = static_cast<EnvelopeParameterRange*>(AppGetDialogData(dialog));
    switch (code) {
    case MSG_INIT:
        range = reinterpret_cast<EnvelopeParameterRange*>(value);
        AppSetDialogData(dialog, range);
        range->quantity = static_cast<int>(range->quantity);
        ShowRange(dialog, range);
        return 0;
    case ID_UNITS: {
        const QuantityCode quantity = RangeQuantity(range);
        const double from = DlgGetEditDouble(dialog, ID_FROM, quantity, FieldReport::Report);
        const double to = DlgGetEditDouble(dialog, ID_TO, quantity, FieldReport::Report);
        const double step = DlgGetEditDouble(dialog, ID_STEP, quantity, FieldReport::Report);
        // All three fields must be readable before the units change. They are read under the old
        // units and shown again under the new ones, so one bad field would break the conversion.
        if (from == -DBL_MAX || to == -DBL_MAX || step == -DBL_MAX)
            return 0;
        range->from = from;
        range->to = to;
        range->step = step;
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK)
            ShowRange(dialog, range);
        return 0;
    }
    case DLG_OK:
        // The dialog ends only when every check passed. Otherwise it stays open for a correction.
        if (AcceptRange(dialog, range) == 1)
            AppSetEndCode(dialog, DLG_OK);
        return 0;
    case DLG_CANCEL:
    case MSG_CLOSE:
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

int OpenEnvelopeSpecDialog(int, kvWidget*, int)
{
    // The selection and value lists are prepared before the dialog opens, because Initialise fills
    // its laminate list from them.
    CollectSelectedItems(IT_LAMINATE);
    ResetSpecValueList(0.0);
    AppOpenModelessDialog("DEFENVFD", "Laminate failure/design envelopes - analysis specification",
                          EnvelopeSpecDlgProc, 0);
    return 1;
}

void ResetEnvelopeSpecState()
{
    // Both snapshots give up their options first, as the new State below overwrites the members
    // that refer to them.
    FreeAnalysisOptions(&State.lastRun.options);
    FreeAnalysisOptions(&State.current.options);
    State = EnvelopeDialogState{};
}
