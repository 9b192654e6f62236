// The micromechanics specification MICROMECHANICSPEC: fibres and matrices,
// the fibre fraction and the directionality as single values or ranges, the
// fibre areal mass, the correction factors and the micromechanical model; OK
// runs the report macro of the roles' view type, "Create ply..." turns the
// result into a ply. The state lives in MicSpecState (laminate.h) and in the
// case's specification item.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "python/python.h"
#include "results/results.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum MicSpecControl : int {
    ID_V_F = 693,
    ID_W_F = 694,
    ID_FRACTION_SINGLE = 695,
    ID_FRACTION_MULTIPLE = 696,
    ID_DIRECTION_SINGLE = 697,
    ID_DIRECTION_MULTIPLE = 699,
    ID_SELECT_FIBERS = 669,
    ID_SELECT_MATRICES = 351,
    ID_FIBER_LIST = 668,
    ID_MATRIX_LIST = 653,
    ID_FRACTION_LABEL = 727,
    ID_FRACTION = 698,
    ID_FRACTION_RANGE = 675,
    ID_VARIABLE = 673,
    ID_PARAMETER = 674,
    ID_SWITCH = 356,
    ID_DIRECTION_LABEL = 728,
    ID_F_1 = 700,
    ID_DIRECTION_RANGE = 676,
    ID_MASS_LABEL = 687,
    ID_M_AF = 729,
    ID_C_1 = 730,
    ID_C_2 = 731,
    ID_RESULT = 656,
    ID_CREATE = 245,
    ID_CLOSE = 149,
    ID_MODEL = 678,
    ID_MACRO = 1137,
    ID_KSI = 1460,
    MSG_STORE = 1150,
};

constexpr int MicromechanicsKind = 61;
constexpr int HelpMicromechanics = 188;
constexpr int HelpSelectObjects = 180;

#define GROUP(id, text, x, y, width, height) {CT_GROUPBOX, id, "DLG_GROUP", x, y, width, height, 0, text}
#define BUTTON(id, text, x, y, width) {CT_PUSHBUTTON, id, "DLG_BUTTON", x, y, width, 14, 0, text}
#define RADIO(id, text, x, y, width) {CT_RADIOBUTTON, id, "DLG_RADIO", x, y, width, 10, 0, text}
#define LABEL(id, text, x, y, width) {CT_LABEL, id, "DLG_LABEL", x, y, width, 8, 0, text}
#define EDIT(id, x, y, width) {CT_EDIT, id, "DLG_EDIT", x, y, width, 12, 0, nullptr}
#define COMBO(id, x, y, width) {CT_COMBOBOX, id, "DLG_COMBO", x, y, width, 60, 0, nullptr}
#define LIST(id, x, y, width, height) {CT_LISTBOX, id, "DLG_LIST", x, y, width, height, 0, nullptr}

const ControlTemplate MicSpecControls[] = {
    LABEL(314, "Fibers", 6, 6, 90),
    BUTTON(ID_SELECT_FIBERS, "Select", 118, 3, 44),
    LIST(ID_FIBER_LIST, 6, 19, 156, 36),
    LABEL(672, "Matrix materials", 6, 63, 90),
    BUTTON(ID_SELECT_MATRICES, "Select", 118, 60, 44),
    LIST(ID_MATRIX_LIST, 6, 76, 156, 36),
    GROUP(491, "Volume/Weight fraction", 6, 116, 156, 80),
    GROUP(679, nullptr, 12, 126, 144, 18),
    RADIO(ID_V_F, "V_f", 18, 131, 40),
    RADIO(ID_W_F, "W_f", 70, 131, 40),
    GROUP(680, nullptr, 12, 146, 144, 30),
    RADIO(ID_FRACTION_SINGLE, "Single value", 18, 151, 72),
    RADIO(ID_FRACTION_MULTIPLE, "Multiple values", 18, 163, 72),
    BUTTON(ID_FRACTION_RANGE, "Range...", 100, 155, 50),
    LABEL(ID_FRACTION_LABEL, "V_f (%)", 12, 181, 50),
    EDIT(ID_FRACTION, 70, 179, 60),
    GROUP(684, "Mass per unit area - fibers", 6, 200, 156, 30),
    LABEL(ID_MASS_LABEL, "m_Af(g/m^2)", 12, 214, 60),
    EDIT(ID_M_AF, 76, 212, 60),
    GROUP(682, "Directionality", 168, 4, 156, 62),
    GROUP(683, nullptr, 174, 14, 144, 30),
    RADIO(ID_DIRECTION_SINGLE, "Single value", 180, 19, 72),
    RADIO(ID_DIRECTION_MULTIPLE, "Multiple values", 180, 31, 72),
    BUTTON(ID_DIRECTION_RANGE, "Range...", 262, 23, 50),
    LABEL(ID_DIRECTION_LABEL, "f_1 (%)", 174, 50, 50),
    EDIT(ID_F_1, 232, 48, 60),
    GROUP(685, "Correction factors", 168, 70, 156, 30),
    LABEL(688, "c_1", 174, 84, 14),
    EDIT(ID_C_1, 190, 82, 44),
    LABEL(689, "c_2", 244, 84, 14),
    EDIT(ID_C_2, 260, 82, 44),
    GROUP(681, "Multiple analysis", 168, 104, 156, 52),
    LABEL(ID_VARIABLE, "Variable:", 174, 116, 144),
    LABEL(ID_PARAMETER, "Parameter:", 174, 127, 144),
    BUTTON(ID_SWITCH, "Switch", 268, 138, 50),
    GROUP(-1, "Micromechanical model", 168, 160, 156, 46),
    COMBO(ID_MODEL, 174, 172, 144),
    LABEL(619, "Halpin Tsai, ksi", 174, 190, 70),
    EDIT(ID_KSI, 250, 188, 50),
    LABEL(-1, "Report", 6, 240, 40),
    COMBO(ID_MACRO, 48, 238, 276),
    BUTTON(ID_RESULT, "OK", 6, 258, 50),
    BUTTON(ID_CREATE, "Create ply...", 60, 258, 60),
    BUTTON(ID_CLOSE, "Close", 219, 258, 50),
    BUTTON(DLG_HELP, "Help", 274, 258, 50),
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

#undef GROUP
#undef BUTTON
#undef RADIO
#undef LABEL
#undef EDIT
#undef COMBO
#undef LIST

const DialogTemplate MicSpecTemplates[] = {
    {"MICROMECHANICSPEC", "Fiber/matrix micromechanics - analysis specification", MicSpecControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

MicromechanicsSpecState& S = MicSpecState;

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

// ---- the selections ----

void TakeSelection(Array** cell, int type)
{
    ClearArray(EnsureSelectionList(cell));
    CollectSelectedItems(type);
    EnsureSelectionList(cell);
}

void MicSpecTakeSelectedFibers()
{
    TakeSelection(&AnalysisSelection.fibers, IT_FIBER);
}

// The one matrix of a case stands first; a selection in the main window
// takes its place.
void MicSpecTakeSelectedMatrices()
{
    TakeSelection(&AnalysisSelection.matrices, IT_MATRIX);
    Array* matrices = AnalysisSelection.matrices;
    if (matrices->count == 0 && GetItemCount(IT_MATRIX) == 1)
        SetHandleArrayElem(0, matrices, GetNthItem(0, IT_MATRIX));
}

void MicSpecResetSelectionCopies()
{
    S.fiberCopy.clear();
    S.matrixCopy.clear();
    S.snapshotFibers.clear();
    S.snapshotMatrices.clear();
}

// ---- the controls ----

void MicSpecDescribeQuantity(char* buffer, size_t size, int code)
{
    buffer[0] = '\0';
    switch (code) {
    case MICROLE_FIBERS:
        std::snprintf(buffer, size, "Fibers");
        break;
    case MICROLE_MATRICES:
        std::snprintf(buffer, size, "Matrices");
        break;
    case MICROLE_DIRECTIONALITY:
        if (S.directionalityMultiple != 0) {
            const ParameterRange& r = S.directionalityRange;
            std::snprintf(buffer, size, "f_1 = %.1f to %.1f step %.1f", r.from, r.to, r.step);
        }
        break;
    case MICROLE_FRACTION:
        if (S.fractionMultiple != 0) {
            const ParameterRange& r = MicSpecFractionRange();
            std::snprintf(buffer, size, "%s = %.1f to %.1f step %.1f", S.fractionKind != 0 ? "W_f" : "V_f", r.from,
                          r.to, r.step);
        }
        break;
    default:
        break;
    }
}

void MicSpecShowRoles(kvDialog* dialog)
{
    if (S.variable == MICROLE_NONE && S.parameter != MICROLE_NONE) {
        S.variable = S.parameter;
        S.parameter = MICROLE_NONE;
    }
    char description[128];
    std::string text = "Variable: ";
    if (S.variable != MICROLE_NONE) {
        MicSpecDescribeQuantity(description, sizeof description, S.variable);
        text += description;
    }
    DlgSetLabelText(dialog, ID_VARIABLE, text.c_str());
    text = "Parameter:";
    if (S.parameter != MICROLE_NONE) {
        MicSpecDescribeQuantity(description, sizeof description, S.parameter);
        text = std::string("Parameter: ") + description;
    }
    DlgSetLabelText(dialog, ID_PARAMETER, text.c_str());
    const bool valueVariable = S.variable == MICROLE_FRACTION || S.variable == MICROLE_DIRECTIONALITY;
    const bool itemParameter = S.parameter == MICROLE_FIBERS || S.parameter == MICROLE_MATRICES;
    DlgEnable(dialog, ID_SWITCH, !(S.parameter == MICROLE_NONE || (valueVariable && itemParameter)));
    DlgEnable(dialog, ID_CREATE, S.variable == MICROLE_NONE && S.parameter == MICROLE_NONE);
}

void MicSpecShowFraction(kvDialog* dialog)
{
    const bool weight = S.fractionKind != 0;
    AppSetCheck(dialog, ID_V_F, weight ? 0 : 1);
    AppSetCheck(dialog, ID_W_F, weight ? 1 : 0);
    DlgSetLabelText(dialog, ID_FRACTION_LABEL, weight ? "W_f (%)" : "V_f (%)");
    DlgSetEditDouble(dialog, ID_FRACTION, QC_PLAIN, weight ? S.W_f : S.V_f);
    const bool single = S.fractionMultiple == 0;
    AppSetCheck(dialog, single ? ID_FRACTION_SINGLE : ID_FRACTION_MULTIPLE, 1);
    DlgEnable(dialog, ID_FRACTION_RANGE, !single);
    DlgEnable(dialog, ID_FRACTION_LABEL, single);
    DlgEnable(dialog, ID_FRACTION, single);
}

void MicSpecShowDirectionality(kvDialog* dialog)
{
    const bool single = S.directionalityMultiple == 0;
    AppSetCheck(dialog, single ? ID_DIRECTION_SINGLE : ID_DIRECTION_MULTIPLE, 1);
    DlgEnable(dialog, ID_DIRECTION_RANGE, !single);
    DlgEnable(dialog, ID_DIRECTION_LABEL, single);
    DlgEnable(dialog, ID_F_1, single);
    DlgEnable(dialog, ID_C_1, single && S.f_1 != 100.0);
    DlgEnable(dialog, ID_C_2, single && S.f_1 != 100.0);
    DlgSetEditDouble(dialog, ID_F_1, QC_PLAIN, S.f_1);
}

void MicSpecRefreshPart(kvDialog* dialog, int part)
{
    switch (part) {
    case 0:
        FillListWithItemNames(dialog, ID_FIBER_LIST, AnalysisSelection.fibers, nullptr, VRFI_Name);
        break;
    case 1:
        FillListWithItemNames(dialog, ID_MATRIX_LIST, AnalysisSelection.matrices, nullptr, VRMA_Name);
        break;
    case 2:
        MicSpecShowDirectionality(dialog);
        break;
    case 3:
        MicSpecShowRoles(dialog);
        break;
    case 4: {
        const std::string label = std::string("m_Af (") + GetUnitLabel(QC_MASSUNIT) + ")";
        DlgSetLabelText(dialog, ID_MASS_LABEL, label.c_str());
        DlgSetEditDouble(dialog, ID_M_AF, QC_MASSUNIT, S.m_Af);
        break;
    }
    case 5:
        DlgSetEditDouble(dialog, ID_C_1, QC_PLAIN, S.c_1);
        DlgSetEditDouble(dialog, ID_C_2, QC_PLAIN, S.c_2);
        break;
    case 6:
        MicSpecShowFraction(dialog);
        break;
    default:
        break;
    }
}

void MicSpecRefreshAll(kvDialog* dialog)
{
    for (int part = 0; part <= 6; ++part)
        MicSpecRefreshPart(dialog, part);
    DlgSetEditDouble(dialog, ID_KSI, QC_PLAIN, S.ksi);
}

void MicSpecFillModelCombo(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, ID_MODEL);
    AppCombo_Clear(combo);
    const MicromechanicsModel* rows = MicMecModelTable();
    for (int i = 0; rows != nullptr && rows[i].index >= 0; ++i)
        AppCombo_Insert(rows[i].name, combo, -1);
    if (S.modelIndex < AppCombo_Count(combo))
        AppCombo_SetIndex(combo, S.modelIndex);
}

// The model of the row into the options: its display name (empty for an
// index outside the table) and the index.
void ChooseModel(int index)
{
    S.modelIndex = index;
    Handle options = OptionsItem();
    if (options == nullptr)
        return;
    const char* name = index >= 0 && index < MicMecModelCount() ? MicMecModelTable()[index].name : "";
    SetItemStringVar(VRG_MicroMechFunc, options, name);
    SetItemIntVar(VRG_MicroMechFuncN, index, options);
}

// The row of the model the options name (VRG_MicroMechFunc), -1 when none.
int ModelRowNamed()
{
    Handle options = OptionsItem();
    const char* name = options != nullptr ? GetItemStringVar(VRG_MicroMechFunc, options) : nullptr;
    const MicromechanicsModel* rows = MicMecModelTable();
    for (int i = 0; name != nullptr && rows != nullptr && rows[i].index >= 0; ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return i;
    return -1;
}

// ---- the field readers ----

// The field's number; an empty field gives DBL_MAX and a malformed one
// -DBL_MAX, which the checks of a run refuse.
double ReadField(kvDialog* dialog, int id, QuantityCode quantity)
{
    return DlgGetEditDouble(dialog, id, quantity, FieldReport::Silent);
}

void MicSpecReadFraction(kvDialog* dialog)
{
    (S.fractionKind != 0 ? S.W_f : S.V_f) = ReadField(dialog, ID_FRACTION, QC_PLAIN);
}

void MicSpecReadDirectionality(kvDialog* dialog)
{
    S.f_1 = ReadField(dialog, ID_F_1, QC_PLAIN);
}

// A malformed ksi is reported and the last one kept: no check of the run
// would catch it.
void MicSpecReadKsi(kvDialog* dialog)
{
    const double ksi = DlgGetEditDouble(dialog, ID_KSI, QC_PLAIN, FieldReport::Report);
    if (ksi != -DBL_MAX)
        S.ksi = ksi;
}

void MicSpecReadArealMass(kvDialog* dialog)
{
    S.m_Af = ReadField(dialog, ID_M_AF, QC_MASSUNIT);
}

// An empty factor is 1; a malformed one stays -DBL_MAX, which the run's
// check refuses.
void MicSpecReadCorrectionFactors(kvDialog* dialog)
{
    const double c1 = ReadField(dialog, ID_C_1, QC_PLAIN);
    const double c2 = ReadField(dialog, ID_C_2, QC_PLAIN);
    S.c_1 = c1 == DBL_MAX ? 1.0 : c1;
    S.c_2 = c2 == DBL_MAX ? 1.0 : c2;
}

// ---- state ----

void MicSpecStore(kvDialog* dialog)
{
    MicSpecReadDirectionality(dialog);
    MicSpecReadFraction(dialog);
    MicSpecReadCorrectionFactors(dialog);
    MicSpecReadArealMass(dialog);
    MicSpecStoreState();
}

// Gives the variable and parameter roles to the first two quantities with
// several values; 0 (roles unchanged) when there are more than two.
int MicSpecAssignRoles(kvDialog* dialog)
{
    int codes[4];
    int count = 0;
    if (S.fractionMultiple != 0)
        codes[count++] = MICROLE_FRACTION;
    if (S.directionalityMultiple != 0)
        codes[count++] = MICROLE_DIRECTIONALITY;
    if (Count(AnalysisSelection.fibers) > 1)
        codes[count++] = MICROLE_FIBERS;
    if (Count(AnalysisSelection.matrices) > 1)
        codes[count++] = MICROLE_MATRICES;
    if (count > 2)
        return 0;
    S.variable = count > 0 ? codes[0] : MICROLE_NONE;
    S.parameter = count > 1 ? codes[1] : MICROLE_NONE;
    if (count > 0)
        MicSpecRefreshPart(dialog, 3);
    return 1;
}

void MicSpecRefreshMacroList(kvDialog* dialog, int force)
{
    S.fiberCopy = HandlesOf(AnalysisSelection.fibers);
    S.matrixCopy = HandlesOf(AnalysisSelection.matrices);
    AppSendMessage(AnyWidget(dialog), MSG_STORE, 0);
    SpecMacroChoice choice{S.macroList, S.macroPosition};
    RefreshSpecMacros(dialog, choice, MicromechanicsKind, MicSpecViewType(), force != 0);
    S.macroList = choice.macros;
    S.macroPosition = choice.selected;
    if (MicSpecUnchanged() == 0) {
        SaveOpenResultWindowList();
        DeleteStoreItemsOfType(IT_MICRES);
    }
}

void MicSpecInit(kvDialog* dialog)
{
    MicSpecTakeSelectedFibers();
    MicSpecTakeSelectedMatrices();
    MicSpecResetSelectionCopies();
    const bool load = CurrentCase != nullptr && GetNthItem(0, IT_PLYMIC) != nullptr;
    if (load) {
        MicSpecLoad();
    } else {
        S.variable = S.parameter = MICROLE_NONE;
        if (S.V_f == 0.0 && S.W_f == 0.0 && S.f_1 == 0.0) {
            S.V_f = S.W_f = 50.0;
            S.f_1 = 100.0;
            S.m_Af = DBL_MAX;
        }
        S.modelIndex = 1;
        S.c_1 = S.c_2 = 1.0;
        S.ksi = 2.0;
    }
    S.volumeRange.kind = S.weightRange.kind = 1.0;
    S.directionalityRange.kind = 2.0;
    MicMecBuildModelTable();
    if (MicMecModelCount() == 0)
        DlgEnable(dialog, ID_MODEL, 0);
    // A case read from its file knows its model by name.
    if (const int named = load ? ModelRowNamed() : -1; named >= 0)
        S.modelIndex = named;
    ChooseModel(S.modelIndex < 0 ? 0 : S.modelIndex);
    MicSpecFillModelCombo(dialog);
    MicSpecAssignRoles(dialog);
    MicSpecRefreshAll(dialog);
}

// ---- checks and runs ----

bool WithinPercent(double value)
{
    return value >= 0.0 && value <= 100.0;
}

int Refuse(kvDialog* dialog, int id, const std::string& message)
{
    AppMessage(dialog, "%s", message.c_str());
    DlgSetFocus(dialog, id);
    return 0;
}

int MicSpecValidate(kvDialog* dialog)
{
    if (S.fiberCopy.empty() || S.matrixCopy.empty()) {
        AppMessage(dialog, "At least one fiber and matrix must be selected");
        return 0;
    }
    const std::string outOfRange = FormatTxiText(TXI_FMT_OUT_OF_RANGE, 0.0, 100.0, "(%)");
    if (S.fractionMultiple == 0 && !WithinPercent(S.fractionKind != 0 ? S.W_f : S.V_f))
        return Refuse(dialog, ID_FRACTION, outOfRange);
    if (S.directionalityMultiple == 0 && !WithinPercent(S.f_1))
        return Refuse(dialog, ID_F_1, outOfRange);
    if (S.m_Af != DBL_MAX && !(S.m_Af > 0.0))
        return Refuse(dialog, ID_M_AF, "Mass per unit area should be positive");
    if (!(S.c_1 > 0.0 && S.c_1 <= 1.0))
        return Refuse(dialog, ID_C_1, "Correction factor must be within ]0,1]");
    if (!(S.c_2 > 0.0 && S.c_2 <= 1.0))
        return Refuse(dialog, ID_C_2, "Correction factor must be within ]0,1]");
    if (CheckAnalysisPrerequisites(dialog, MicromechanicsKind) == 0)
        return 0;
    DeleteStoreItemsOfType(IT_MICRES);
    return 1;
}

void RunMicromechanicsAnalysis(kvDialog* dialog)
{
    if (CheckAnalysisPrerequisites(dialog, MicromechanicsKind) == 0)
        return;
    SaveAnalysisSelection();
    MicSpecSnapshot();
    RunSpecMacro(dialog, SpecMacroChoice{S.macroList, S.macroPosition});
    RestoreAnalysisSelection();
}

// Fibres (or matrices) chosen in the item selection; a choice that would
// make a third quantity with several values opens the selection again.
void SelectConstituents(kvDialog* dialog, int id)
{
    const bool fibers = id == ID_SELECT_FIBERS;
    const int type = fibers ? IT_FIBER : IT_MATRIX;
    Array* list = EnsureSelectionList(fibers ? &AnalysisSelection.fibers : &AnalysisSelection.matrices);
    SelectRequest request;
    request.result = list;
    request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
    request.itemType = type;
    request.helpTopic = HelpSelectObjects;
    if (RunSelectDialog(dialog, "SELECTDLG", &request) == DLG_OK) {
        if (list->count == 0)
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_SELECT_SOMETHING));
        else if (MicSpecAssignRoles(dialog) == 0)
            AppPostMessage(AnyWidget(dialog), id, EV_CLICKED);
        else
            MicSpecRefreshPart(dialog, fibers ? 0 : 1);
    }
    MicSpecRefreshPart(dialog, 3);
    MicSpecRefreshMacroList(dialog, 0);
}

// A quantity with several values: refused when it would be the third.
void MakeMultiple(kvDialog* dialog, int& multiple, int code)
{
    multiple = 1;
    if (MicSpecAssignRoles(dialog) == 0) {
        AppMessage(dialog, "Parameter already selected");
        multiple = 0;
    } else {
        MicSpecDefaultRange(code);
    }
}

// A role held by the quantity goes back to none.
void DropRole(int code)
{
    if (S.variable == code)
        S.variable = MICROLE_NONE;
    if (S.parameter == code)
        S.parameter = MICROLE_NONE;
}

// Single value or several values of the fraction or the directionality.
void ChooseValueCount(kvDialog* dialog, bool fraction, bool multiple)
{
    int& flag = fraction ? S.fractionMultiple : S.directionalityMultiple;
    const int code = fraction ? MICROLE_FRACTION : MICROLE_DIRECTIONALITY;
    if (multiple) {
        if (fraction)
            MicSpecReadFraction(dialog);
        else
            MicSpecReadDirectionality(dialog);
        MakeMultiple(dialog, flag, code);
    } else {
        DropRole(code);
        flag = 0;
    }
    MicSpecRefreshPart(dialog, fraction ? 6 : 2);
    MicSpecRefreshPart(dialog, 3);
    MicSpecRefreshMacroList(dialog, 0);
}

void EditRange(kvDialog* dialog, ParameterRange& range, double kind, Array** values)
{
    range.kind = kind;
    AppRunDialog(dialog, "PARARANGEDLG", ParameterRangeDlgProc, reinterpret_cast<intptr_t>(&range));
    if (*values == nullptr)
        *values = CreateArray(0, SK_DBL_TBL);
    FillRangeValues(*values, &range);
}

void EndRoleChange(kvDialog* dialog)
{
    MicSpecRefreshPart(dialog, 3);
    MicSpecRefreshMacroList(dialog, 0);
}

void CloseSpec(kvDialog* dialog, int code)
{
    CloseOpenResultWindows();
    EndSpecDialog(dialog, code);
}

} // namespace

int MicromechanicsSpecProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        MicSpecInit(dialog);
        MicSpecRefreshMacroList(dialog, 1);
        return 0;
    case MSG_CLOSE:
        CloseSpec(dialog, code);
        return 0;
    case MSG_STORE:
        MicSpecStore(dialog);
        return 0;
    case ID_CLOSE:
        MicSpecStore(dialog);
        AppPostRefresh();
        CloseSpec(dialog, DLG_CANCEL);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpMicromechanics);
        return 0;
    case ID_RESULT:
        MicSpecReadKsi(dialog);
        MicSpecStore(dialog);
        if (MicSpecValidate(dialog) == 0)
            return 0;
        if (IsPythonRunning())
            RunPythonScriptsWithHeader("# Korvan micromechanics");
        RunMicromechanicsAnalysis(dialog);
        return 0;
    case ID_CREATE:
        MicSpecStore(dialog);
        if (MicSpecValidate(dialog) != 0)
            AppRunDialog(dialog, "MICROMECHCREATEPLY", CreatePlyDlgProc, 0);
        return 0;
    case ID_SELECT_FIBERS:
    case ID_SELECT_MATRICES:
        SelectConstituents(dialog, code);
        return 0;
    case ID_V_F:
    case ID_W_F:
        MicSpecReadFraction(dialog);
        S.fractionKind = code == ID_W_F ? 1 : 0;
        MicSpecDefaultRange(MICROLE_FRACTION);
        MicSpecRefreshPart(dialog, 6);
        EndRoleChange(dialog); // the store refills the values of a multiple fraction
        return 0;
    case ID_FRACTION_SINGLE:
    case ID_FRACTION_MULTIPLE:
    case ID_DIRECTION_SINGLE:
    case ID_DIRECTION_MULTIPLE:
        ChooseValueCount(dialog, code == ID_FRACTION_SINGLE || code == ID_FRACTION_MULTIPLE,
                         code == ID_FRACTION_MULTIPLE || code == ID_DIRECTION_MULTIPLE);
        return 0;
    case ID_FRACTION_RANGE:
        EditRange(dialog, MicSpecFractionRange(), 1.0, &AnalysisSelection.fractions);
        EndRoleChange(dialog);
        return 0;
    case ID_DIRECTION_RANGE:
        EditRange(dialog, S.directionalityRange, 2.0, &AnalysisSelection.directionalities);
        EndRoleChange(dialog);
        return 0;
    case ID_SWITCH:
        std::swap(S.variable, S.parameter);
        EndRoleChange(dialog);
        return 0;
    case ID_MODEL:
        if (value == EV_COMBO_PICKED) {
            ChooseModel(DlgGetComboIndex(dialog, ID_MODEL));
            MicSpecRefreshMacroList(dialog, 0);
        }
        return 0;
    case ID_F_1:
        if (value == EV_EDIT_FOCUS_OUT) {
            MicSpecReadDirectionality(dialog);
            MicSpecRefreshPart(dialog, 2);
            MicSpecRefreshMacroList(dialog, 0);
        }
        return 0;
    case ID_FRACTION:
    case ID_M_AF:
    case ID_C_1:
    case ID_C_2:
        if (value == EV_EDIT_FOCUS_OUT)
            MicSpecRefreshMacroList(dialog, 0);
        return 0;
    case ID_KSI:
        if (value == EV_EDIT_FOCUS_OUT)
            MicSpecReadKsi(dialog);
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            S.macroPosition = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    default:
        return 0;
    }
}

void RegisterMicromechanicsSpecDialog()
{
    AppRegisterDialogTemplates(MicSpecTemplates);
    RegisterAnalysisSpecDialog(MicromechanicsKind, MicromechanicsSpecProc);
}
