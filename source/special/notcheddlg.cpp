// The notched laminate specification dialog NOTCHEDLAM: the laminate, a load
// of the case or a stress or strain ratio, the hole or notch, the
// characteristic distance and the analysis type; OK writes the notch settings
// and runs the chosen report macro, whose reads run the notched analysis.
// Also the openers of the notched laminate and moisture diffusion dialogs.
#include "special/notcheddlg_internal.h"

#include "special/moisturedlg_internal.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "macro/macro.h"
#include "results/results.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum NotchedControl : int {
    ID_LAMINATE = 712,
    ID_MODE_LOAD = 552,
    ID_MODE_RATIO = 706,
    ID_LOAD = 713,
    ID_RATIO_KIND = 714,
    ID_RATIO_X = 707,
    ID_RATIO_Y = 708,
    ID_RATIO_XY = 720,
    ID_LABEL_X = 183,
    ID_LABEL_Y = 186,
    ID_LABEL_XY = 744,
    ID_CIRCULAR = 719,
    ID_ELLIPTIC = 718,
    ID_R = 715,
    ID_A = 716,
    ID_B = 717,
    ID_LABEL_R = 296,
    ID_LABEL_A = 292,
    ID_LABEL_B = 294,
    ID_LOAD_RESPONSE = 722,
    ID_FAILURE = 723,
    ID_DISTANCE = 742,
    ID_DISTANCE_RATIO = 743,
    ID_LABEL_DISTANCE = 704,
    ID_OPTIONS = 357,
    ID_OPTIONS_TEXT = 100,
    ID_MACRO = 1137,
    ID_CLOSE = 149,
    ID_UNITS = 155,
    MSG_STORE = 1150,
};

constexpr int HELP_NOTCHED_LAM = 158;

const ControlTemplate NotchedControls[] = {
    {CT_LABEL, -1, nullptr, 8, 8, 50, 10, 0, "Laminate"},
    {CT_COMBOBOX, ID_LAMINATE, "DLG_CB_LAM", 62, 6, 160, 60, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 4, 22, 222, 88, 0, "Load"},
    {CT_RADIOBUTTON, ID_MODE_LOAD, "DLG_RB_LOAD", 10, 34, 60, 12, 0, "Load"},
    {CT_COMBOBOX, ID_LOAD, "DLG_CB_LOAD", 72, 32, 146, 60, 0, nullptr},
    {CT_RADIOBUTTON, ID_MODE_RATIO, "DLG_RB_RATIO", 10, 52, 60, 12, 0, "Load ratio"},
    {CT_COMBOBOX, ID_RATIO_KIND, "DLG_CB_RATIOKIND", 72, 50, 70, 40, 0, nullptr},
    {CT_LABEL, ID_LABEL_X, "DLG_TXT_X", 14, 70, 60, 10, 0, "sig°_x"},
    {CT_LABEL, ID_LABEL_Y, "DLG_TXT_Y", 84, 70, 60, 10, 0, "sig°_y"},
    {CT_LABEL, ID_LABEL_XY, "DLG_TXT_XY", 154, 70, 60, 10, 0, "tau°_xy"},
    {CT_EDIT, ID_RATIO_X, "DLG_RATIO_X", 14, 84, 62, 13, 0, nullptr},
    {CT_EDIT, ID_RATIO_Y, "DLG_RATIO_Y", 84, 84, 62, 13, 0, nullptr},
    {CT_EDIT, ID_RATIO_XY, "DLG_RATIO_XY", 154, 84, 62, 13, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 4, 114, 222, 66, 0, "Notch"},
    {CT_RADIOBUTTON, ID_CIRCULAR, "DLG_RB_CIRCULAR", 10, 128, 60, 12, 0, "Circular"},
    {CT_RADIOBUTTON, ID_ELLIPTIC, "DLG_RB_ELLIPTIC", 10, 146, 60, 12, 0, "Elliptic"},
    {CT_LABEL, ID_LABEL_R, "DLG_TXT_R", 86, 128, 56, 10, 0, "r"},
    {CT_EDIT, ID_R, "DLG_R", 146, 126, 70, 13, 0, nullptr},
    {CT_LABEL, ID_LABEL_A, "DLG_TXT_A", 86, 146, 56, 10, 0, "a"},
    {CT_EDIT, ID_A, "DLG_A", 146, 144, 70, 13, 0, nullptr},
    {CT_LABEL, ID_LABEL_B, "DLG_TXT_B", 86, 164, 56, 10, 0, "b"},
    {CT_EDIT, ID_B, "DLG_B", 146, 162, 70, 13, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 4, 184, 222, 34, 0, "Characteristic distance"},
    {CT_LABEL, ID_LABEL_DISTANCE, "DLG_TXT_D0", 10, 200, 50, 10, 0, "d_0"},
    {CT_EDIT, ID_DISTANCE, "DLG_D0", 60, 198, 56, 13, 0, nullptr},
    {CT_LABEL, -1, nullptr, 124, 200, 30, 10, 0, "d_0/h"},
    {CT_EDIT, ID_DISTANCE_RATIO, "DLG_D0_RATIO", 158, 198, 58, 13, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 4, 222, 222, 62, 0, "Analysis"},
    {CT_RADIOBUTTON, ID_LOAD_RESPONSE, "DLG_RB_LRSP", 10, 234, 90, 12, 0, "Load response"},
    {CT_RADIOBUTTON, ID_FAILURE, "DLG_RB_FPF", 10, 250, 90, 12, 0, "Failure, FPF"},
    {CT_PUSHBUTTON, ID_OPTIONS, "DLG_OPTIONS", 120, 248, 96, 14, 0, "Analysis options..."},
    {CT_LABEL, ID_OPTIONS_TEXT, "DLG_OPTIONS_TEXT", 10, 266, 210, 16, 0, " "},
    {CT_LABEL, -1, nullptr, 8, 292, 50, 10, 0, "Report"},
    {CT_COMBOBOX, ID_MACRO, "DLG_RESULTMACRO", 62, 290, 160, 60, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 8, 312, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, ID_CLOSE, "DLG_CLOSE", 62, 312, 50, 14, 0, "Close"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 116, 312, 50, 14, 0, "Help"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 170, 312, 56, 14, 0, "Units..."},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate NotchedTemplates[] = {
    {"NOTCHEDLAM", "Notched laminate - analysis specification", NotchedControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

NotchedSpecState State;
NotchedSpecState Snapshot;
bool HaveSnapshot = false;
std::vector<Handle> Laminates;
std::vector<Handle> Loads;
std::vector<int> MacroIndexes;
int MacroIndex = 0;
kvDialog* OpenDialog = nullptr;

bool Defined(double value)
{
    return value != DBL_MAX && value != -DBL_MAX;
}

bool SameSpec(const NotchedSpecState& a, const NotchedSpecState& b)
{
    auto same = [](const double* x, const double* y) { return std::equal(x, x + 3, y); };
    return a.laminatePosition == b.laminatePosition && a.loadPosition == b.loadPosition &&
           a.loadMode == b.loadMode && a.ratioKind == b.ratioKind && same(a.ratio, b.ratio) &&
           same(a.stressRatio, b.stressRatio) && same(a.strainRatio, b.strainRatio) && a.shape == b.shape &&
           a.r == b.r && a.a == b.a && a.b == b.b && a.analysisType == b.analysisType &&
           a.distance == b.distance && a.distanceRatio == b.distanceRatio;
}

// The macro slot of the analysis type and load mode: 56 load response with a
// load, 57 failure with a load, 58 and 59 the same with a ratio.
int MacroSlot()
{
    return 56 + (State.analysisType == 1 ? 0 : 1) + (State.loadMode == 1 ? 2 : 0);
}

Handle ChosenLaminate()
{
    return State.laminatePosition >= 0 && State.laminatePosition < static_cast<int>(Laminates.size())
               ? Laminates[static_cast<size_t>(State.laminatePosition)]
               : nullptr;
}

double LaminateThickness()
{
    Handle laminate = ChosenLaminate();
    return laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : DBL_MAX;
}

// A field as the state keeps it: the number in the display unit of the
// quantity converted to SI; empty gives undefined, a text that is no number
// the malformed value -DBL_MAX.
double ReadField(kvDialog* dialog, int id, int quantity)
{
    std::optional<std::string> text = DlgGetEditText(dialog, id);
    if (!text)
        return DBL_MAX;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    while (end != nullptr && *end == ' ')
        ++end;
    if (end == text->c_str() || (end != nullptr && *end != '\0') || !std::isfinite(value))
        return -DBL_MAX;
    return quantity == QC_PLAIN ? value : ConvertFromUnit(quantity, value);
}

void ShowField(kvDialog* dialog, int id, int quantity, double value)
{
    if (Defined(value))
        DlgSetEditDouble(dialog, id, static_cast<QuantityCode>(quantity), value);
}

void ShowLengthLabels(kvDialog* dialog)
{
    const char* unit = GetUnitLabel(QC_LENGTH);
    const std::pair<int, const char*> labels[] = {
        {ID_LABEL_R, "r (%s)"}, {ID_LABEL_A, "a (%s)"}, {ID_LABEL_B, "b (%s)"}, {ID_LABEL_DISTANCE, "d_0 (%s)"}};
    for (const auto& [id, format] : labels) {
        char text[64];
        std::snprintf(text, sizeof text, format, unit != nullptr ? unit : "");
        DlgSetLabelText(dialog, id, text);
    }
}

void ShowRatioLabels(kvDialog* dialog)
{
    const bool strain = State.ratioKind == 1;
    DlgSetLabelText(dialog, ID_LABEL_X, strain ? "eps°_x" : "sig°_x");
    DlgSetLabelText(dialog, ID_LABEL_Y, strain ? "eps°_y" : "sig°_y");
    DlgSetLabelText(dialog, ID_LABEL_XY, strain ? "gam°_xy" : "tau°_xy");
}

void ShowRatio(kvDialog* dialog)
{
    const int ids[3] = {ID_RATIO_X, ID_RATIO_Y, ID_RATIO_XY};
    for (int c = 0; c < 3; ++c)
        ShowField(dialog, ids[c], QC_PLAIN, State.ratio[c]);
}

void ApplyLoadMode(kvDialog* dialog, int mode)
{
    State.loadMode = mode;
    AppSetCheck(dialog, ID_MODE_LOAD, mode == 0);
    AppSetCheck(dialog, ID_MODE_RATIO, mode == 1);
    DlgEnable(dialog, ID_LOAD, mode == 0 && !Loads.empty());
    for (int id : {ID_RATIO_KIND, ID_RATIO_X, ID_RATIO_Y, ID_RATIO_XY})
        DlgEnable(dialog, id, mode == 1);
}

void ApplyShape(kvDialog* dialog, int shape)
{
    State.shape = shape;
    AppSetCheck(dialog, ID_CIRCULAR, shape == 0);
    AppSetCheck(dialog, ID_ELLIPTIC, shape == 1);
    DlgEnable(dialog, ID_R, shape == 0);
    DlgEnable(dialog, ID_A, shape == 1);
    DlgEnable(dialog, ID_B, shape == 1);
}

void ShowNotch(kvDialog* dialog)
{
    ShowField(dialog, ID_R, QC_LENGTH, State.r);
    ShowField(dialog, ID_A, QC_LENGTH, State.a);
    ShowField(dialog, ID_B, QC_LENGTH, State.b);
    ApplyShape(dialog, State.shape);
}

void ApplyAnalysisType(kvDialog* dialog, int type)
{
    State.analysisType = type;
    AppSetCheck(dialog, ID_LOAD_RESPONSE, type == 1);
    AppSetCheck(dialog, ID_FAILURE, type == 0);
    DlgEnable(dialog, ID_OPTIONS, type == 0);
    DlgSetLabelText(dialog, ID_OPTIONS_TEXT, type == 0 ? OptionsSummaryText(0, 0).c_str() : " ");
}

// Reads every field into the state; empty ratio components count as 0.
void ReadFields(kvDialog* dialog)
{
    const int ids[3] = {ID_RATIO_X, ID_RATIO_Y, ID_RATIO_XY};
    for (int c = 0; c < 3; ++c) {
        const double value = ReadField(dialog, ids[c], QC_PLAIN);
        State.ratio[c] = value == DBL_MAX ? 0.0 : value;
    }
    std::copy(State.ratio, State.ratio + 3, State.ratioKind == 1 ? State.strainRatio : State.stressRatio);
    State.r = ReadField(dialog, ID_R, QC_LENGTH);
    State.a = ReadField(dialog, ID_A, QC_LENGTH);
    State.b = ReadField(dialog, ID_B, QC_LENGTH);
    State.distance = ReadField(dialog, ID_DISTANCE, QC_LENGTH);
    State.distanceRatio = ReadField(dialog, ID_DISTANCE_RATIO, QC_PLAIN);
}

// The three ratio components divided by the magnitude of the largest (with
// sign; x before y before xy when equal) unless that is 0.
void NormaliseRatio()
{
    int largest = 0;
    for (int c = 1; c < 3; ++c)
        if (State.ratio[c] > State.ratio[largest])
            largest = c;
    const double scale = std::fabs(State.ratio[largest]);
    if (scale == 0.0)
        return;
    for (double& value : State.ratio)
        value /= scale;
}

void SetOnlySelected(Array** cell, Handle item)
{
    Array* list = EnsureSelectionList(cell);
    if (list == nullptr)
        return;
    ClearArray(list);
    SetHandleArrayElem(0, list, item);
}

void RefreshMacros(kvDialog* dialog, bool first);

} // namespace

int NotchedLoadFilter(Handle load)
{
    SetCurrentItem(load);
    auto definedNonZero = [](double value) { return value != DBL_MAX && value != 0.0; };
    for (Handle part = FirstChild(load); part != nullptr; part = part->next) {
        if (part->type != IT_LOADPART)
            continue;
        for (int var : {VRD_tt, VRD_tb, VRD_mt, VRD_mb})
            if (GetItemDoubleVar(var, part) != DBL_MAX)
                return 1;
        for (int var : {VRD_m1, VRD_m2, VRD_m3})
            if (definedNonZero(GetItemDoubleVar(var, part)))
                return 1;
        if (GetItemIntVar(part, VRD_Part) == 1)
            for (int var : {VRD_f1, VRD_f2, VRD_f3})
                if (definedNonZero(GetItemDoubleVar(var, part)))
                    return 1;
    }
    return 0;
}

NotchedSpecState& NotchedSpec()
{
    return State;
}

int ValidateNotchedSpec(kvDialog* dialog)
{
    auto refuse = [&](const char* text, int id) {
        AppMessage(dialog, "%s", text);
        DlgSetFocus(dialog, id);
        return 0;
    };
    auto badLength = [](double value) { return !Defined(value) || value <= 0.0 || value > 1.0; };
    if (State.shape == 1) {
        if (badLength(State.a))
            return refuse("Value must be > 0 mm and <= 1000 mm", ID_A);
        if (badLength(State.b))
            return refuse("Value must be > 0 mm and <= 1000 mm", ID_B);
        if (State.a / State.b < 0.01 || State.a / State.b > 100.0)
            return refuse("a/b must be between 1/100 and 100", ID_B);
        if (State.a == State.b) {
            State.r = State.a;
            State.shape = 0;
            ShowNotch(dialog);
        }
    } else if (badLength(State.r)) {
        return refuse("Value must be > 0 mm and <= 1000 mm", ID_R);
    }
    if (!Defined(State.distanceRatio))
        return refuse("Value must be given", ID_DISTANCE_RATIO);
    if (State.shape == 0 && (!Defined(State.distance) || State.distance < 0.0 || State.distance > 5.0 * State.r))
        return refuse("d_0 must be >= 0 and <= 5*r", ID_DISTANCE);
    if (State.shape == 1 && (!Defined(State.distance) || State.distance < 0.0 ||
                             State.distance > 5.0 * (State.a + State.b) / 2.0))
        return refuse("d_0 must be >= 0 and <= 5*(a+b)/2", ID_DISTANCE);
    if (State.loadMode == 1) {
        if (State.ratio[0] == 0.0 && State.ratio[1] == 0.0 && State.ratio[2] == 0.0)
            return refuse("All load components cannot be zero", ID_RATIO_X);
        const int ids[3] = {ID_RATIO_X, ID_RATIO_Y, ID_RATIO_XY};
        for (int c = 0; c < 3; ++c)
            if (State.ratio[c] < -1.0 || State.ratio[c] > 1.0)
                return refuse("Value must be >= -1 and <= 1", ids[c]);
    }
    return 1;
}

void StoreNotchedSpec()
{
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    if (options == nullptr)
        return;
    if (State.loadMode == 1)
        NormaliseRatio();
    SetItemDoubleVar(State.r, VRG_ntc_r, options);
    SetItemDoubleVar(State.a, VRG_ntc_a, options);
    SetItemDoubleVar(State.b, VRG_ntc_b, options);
    SetItemDoubleVar(State.distance, VRG_ntc_d0, options);
    SetItemDoubleVar(State.distanceRatio, VRG_ntc_d2, options);
    SetItemIntVar(VRG_ntc_shape, State.shape, options);
    SetItemIntVar(VRG_ntc_lrsp, State.analysisType, options);
    SetItemIntVar(VRG_ntc_loadtype, State.loadMode == 0 ? 0 : State.ratioKind == 1 ? 4 : 3, options);
    SetItemDoubleVar(State.ratio[0], VRG_ntc_load_x, options);
    SetItemDoubleVar(State.ratio[1], VRG_ntc_load_y, options);
    SetItemDoubleVar(State.ratio[2], VRG_ntc_load_xy, options);
    SetItemDoubleVar(DBL_MAX, VRG_ntc_n, options);
    if (Handle laminate = ChosenLaminate()) {
        SetCurrentItem(laminate);
        SetOnlySelected(&AnalysisSelection.laminates, laminate);
    }
    if (!Loads.empty() && State.loadPosition >= 0 && State.loadPosition < static_cast<int>(Loads.size())) {
        Handle load = Loads[static_cast<size_t>(State.loadPosition)];
        SetCurrentItem(load);
        SetOnlySelected(&AnalysisSelection.loadings, load);
    }
}

namespace {

void RefreshMacros(kvDialog* dialog, bool first)
{
    AppDispatchMessage(dialog, MSG_STORE, 0);
    std::vector<int> previous = MacroIndexes;
    FillMacroComboBox(AppGetControl(dialog, ID_MACRO), MacroSlot(), 1, MacroIndexes);
    if (MacroIndexes != previous || first) {
        if (MacroIndexes != previous)
            MacroIndex = 0;
        AppCombo_SetIndex(AppGetControl(dialog, ID_MACRO), MacroIndex);
    }
    DlgEnable(dialog, ID_MACRO, MacroIndexes.size() > 1);
    if (HaveSnapshot && !SameSpec(State, Snapshot)) {
        SaveOpenResultWindowList();
        if (Handle options = GetCurrentItem(IT_GENERAL))
            SetItemIntVar(VRG_IsComputed, 0, options);
    }
}

// Initialisation: the candidate lists, then every control from the state.
void InitialiseNotchedDialog(kvDialog* dialog)
{
    Laminates.clear();
    Loads.clear();
    Handle currentLaminate = GetCurrentItem(IT_LAMINATE);
    Handle currentLoad = GetCurrentItem(IT_LOADING);
    for (Handle laminate : GetItemsOfType(IT_LAMINATE))
        if (GetItemIntVar(laminate, VRL_Type) == 0)
            Laminates.push_back(laminate);
    for (Handle load : GetItemsOfType(IT_LOADING))
        if (NotchedLoadFilter(load) == 0)
            Loads.push_back(load);
    kvWidget* laminateCombo = AppGetControl(dialog, ID_LAMINATE);
    AppCombo_Clear(laminateCombo);
    for (size_t k = 0; k < Laminates.size(); ++k) {
        AppCombo_Insert(GetItemStringVar(VRL_Name, Laminates[k]), laminateCombo, -1);
        if (currentLaminate != nullptr &&
            std::string(GetItemStringVar(VRL_Name, Laminates[k])) == GetItemStringVar(VRL_Name, currentLaminate))
            State.laminatePosition = static_cast<int>(k);
    }
    kvWidget* loadCombo = AppGetControl(dialog, ID_LOAD);
    AppCombo_Clear(loadCombo);
    for (size_t k = 0; k < Loads.size(); ++k) {
        AppCombo_Insert(GetItemStringVar(VRD_Name, Loads[k]), loadCombo, -1);
        if (currentLoad != nullptr &&
            std::string(GetItemStringVar(VRD_Name, Loads[k])) == GetItemStringVar(VRD_Name, currentLoad))
            State.loadPosition = static_cast<int>(k);
    }
    if (currentLoad == nullptr)
        State.loadMode = 1;
    if (Loads.empty()) {
        AppCombo_Insert("No applicable loads in the active case", loadCombo, -1);
        State.loadMode = 1;
    }
    DlgEnable(dialog, ID_MODE_LOAD, !Loads.empty());
    if (currentLaminate != nullptr)
        SetCurrentItem(currentLaminate);
    if (currentLoad != nullptr)
        SetCurrentItem(currentLoad);
    kvWidget* kindCombo = AppGetControl(dialog, ID_RATIO_KIND);
    AppCombo_Clear(kindCombo);
    AppCombo_Insert("Stress", kindCombo, -1);
    AppCombo_Insert("Strain", kindCombo, -1);
    AppCombo_SetIndex(laminateCombo, State.laminatePosition);
    AppCombo_SetIndex(loadCombo, Loads.empty() ? 0 : State.loadPosition);
    AppCombo_SetIndex(kindCombo, State.ratioKind);
    ShowRatio(dialog);
    ApplyLoadMode(dialog, State.loadMode);
    ShowRatioLabels(dialog);
    ShowLengthLabels(dialog);
    ShowNotch(dialog);
    ShowField(dialog, ID_DISTANCE, QC_LENGTH, State.distance);
    ShowField(dialog, ID_DISTANCE_RATIO, QC_PLAIN, State.distanceRatio);
    ApplyAnalysisType(dialog, State.analysisType);
}

// The distance ratio from the distance, or the distance from the ratio,
// with the thickness of the chosen laminate.
void CoupleDistance(kvDialog* dialog, bool fromDistance)
{
    const double h = LaminateThickness();
    ReadFields(dialog);
    if (!Defined(h) || h <= 0.0)
        return;
    if (fromDistance && Defined(State.distance)) {
        State.distanceRatio = State.distance / h;
        DlgSetEditDouble(dialog, ID_DISTANCE_RATIO, QC_PLAIN, State.distanceRatio);
    } else if (!fromDistance && Defined(State.distanceRatio)) {
        State.distance = State.distanceRatio * h;
        DlgSetEditDouble(dialog, ID_DISTANCE, QC_LENGTH, State.distance);
    }
}

// The run: the old notch results go, the lists of the report loops are set,
// the laminates are rebuilt, the checks run and the macro runs into a result
// window.
void RunNotchedSpec(kvDialog* dialog)
{
    DeleteNotchResults();
    if (MacroCoordinateLists[0] == nullptr)
        MacroCoordinateLists[0] = CreateArray(64, SK_DBL_TBL);
    Array* angles = MacroCoordinateLists[0];
    if (angles == nullptr)
        return;
    ClearArray(angles);
    for (int k = 0; k <= 36; ++k)
        SetDoubleArrayElem(k, angles, -90.0 + 5.0 * k);
    BuildNotchDistanceList();
    Handle options = GetCurrentItem(IT_GENERAL);
    const Array* values = AnalysisSelection.values;
    SetItemDoubleVar(values != nullptr && values->count > 0 ? GetDoubleArrayElem(values, 0) : 0.0, VRG_LamAngle,
                     options);
    ClearCurrentItemTree(IT_LAMRES);
    const int kind = MacroSlot();
    {
        AppWaitCursor wait;
        Array* laminates = AnalysisSelection.laminates;
        for (int k = 0; laminates != nullptr && k < laminates->count; ++k) {
            SetCurrentItem(GetHandleArrayElem(laminates, k));
            RebuildLaminateLayers(1, 0);
        }
        if (laminates != nullptr && laminates->count > 0)
            SetCurrentItem(GetHandleArrayElem(laminates, 0));
        if (CheckAnalysisPrerequisites(dialog, kind) == 0)
            return;
    }
    SaveAnalysisSelection();
    Snapshot = State;
    HaveSnapshot = true;
    RunChosenResultMacro(dialog, MacroIndexes, MacroIndex);
    RestoreAnalysisSelection();
}

void CloseNotchedDialog(kvDialog* dialog, int code)
{
    CloseAnalysisSpecDialog(dialog, code, OpenDialog);
}

} // namespace

int NotchedSpecDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        OpenDialog = dialog;
        InitialiseNotchedDialog(dialog);
        RefreshMacros(dialog, true);
        return 0;
    case MSG_STORE:
        ReadFields(dialog);
        StoreNotchedSpec();
        return 0;
    case ID_MODE_LOAD:
    case ID_MODE_RATIO:
        ApplyLoadMode(dialog, code == ID_MODE_LOAD ? 0 : 1);
        break;
    case ID_LAMINATE:
        if (value != EV_COMBO_PICKED)
            return 0;
        State.laminatePosition = DlgGetComboIndex(dialog, ID_LAMINATE);
        if (Handle laminate = ChosenLaminate())
            SetCurrentItem(laminate);
        CoupleDistance(dialog, true);
        break;
    case ID_LOAD:
        if (value != EV_COMBO_PICKED)
            return 0;
        if (!Loads.empty())
            State.loadPosition = DlgGetComboIndex(dialog, ID_LOAD);
        break;
    case ID_RATIO_KIND: {
        if (value != EV_COMBO_PICKED)
            return 0;
        ReadFields(dialog);
        State.ratioKind = DlgGetComboIndex(dialog, ID_RATIO_KIND) == 1 ? 1 : 0;
        const double* ratio = State.ratioKind == 1 ? State.strainRatio : State.stressRatio;
        std::copy(ratio, ratio + 3, State.ratio);
        ShowRatio(dialog);
        ShowRatioLabels(dialog);
        break;
    }
    case ID_RATIO_X:
    case ID_RATIO_Y:
    case ID_RATIO_XY:
    case ID_R:
    case ID_A:
    case ID_B:
        if (value != EV_EDIT_FOCUS_OUT)
            return 0;
        break;
    case ID_DISTANCE:
    case ID_DISTANCE_RATIO:
        if (value != EV_EDIT_FOCUS_OUT)
            return 0;
        CoupleDistance(dialog, code == ID_DISTANCE);
        break;
    case ID_CIRCULAR:
    case ID_ELLIPTIC:
        ApplyShape(dialog, code == ID_CIRCULAR ? 0 : 1);
        break;
    case ID_LOAD_RESPONSE:
    case ID_FAILURE:
        ApplyAnalysisType(dialog, code == ID_LOAD_RESPONSE ? 1 : 0);
        break;
    case ID_OPTIONS:
        // The laminate analysis options dialog.
        if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) == DLG_OK)
            ApplyAnalysisType(dialog, State.analysisType);
        break;
    case ID_UNITS:
        ReadFields(dialog);
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK) {
            ShowLengthLabels(dialog);
            ShowNotch(dialog);
            ShowField(dialog, ID_DISTANCE, QC_LENGTH, State.distance);
            ShowField(dialog, ID_DISTANCE_RATIO, QC_PLAIN, State.distanceRatio);
        }
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            MacroIndex = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case DLG_OK:
        ReadFields(dialog);
        if (ValidateNotchedSpec(dialog) == 0)
            return 0;
        StoreNotchedSpec();
        RunNotchedSpec(dialog);
        return 0;
    case ID_CLOSE:
        CloseNotchedDialog(dialog, DLG_CANCEL);
        return 0;
    case MSG_CLOSE:
        CloseNotchedDialog(dialog, MSG_CLOSE);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_NOTCHED_LAM);
        return 0;
    default:
        return 0;
    }
    RefreshMacros(dialog, false);
    return 0;
}

kvDialog* NotchedSpecDialog()
{
    return OpenDialog;
}

int OpenNotchedSpecDialog(int, kvWidget*, int)
{
    ResetSpecValueList(0.0);
    EnsureSelectionList(&AnalysisSelection.laminates);
    EnsureSelectionList(&AnalysisSelection.loadings);
    for (Array*& list : MacroCoordinateLists) {
        if (list == nullptr)
            list = CreateArray(64, SK_DBL_TBL);
        else
            ClearArray(list);
    }
    AppRegisterDialogTemplates(NotchedTemplates);
    AppOpenModelessDialog("NOTCHEDLAM", "Notched laminate - analysis specification", NotchedSpecDlgProc, 0);
    return OpenDialog != nullptr;
}

void RegisterSpecialAnalysisDialogs()
{
    AppRegisterDialogTemplates(NotchedTemplates);
    RegisterAnalysisSpecOpener(55, OpenNotchedSpecDialog);
    RegisterMoistureDialogTemplates();
    RegisterMetalSandwichDialogs();
}
