// The property sub-dialogs of the fibre and matrix editor: the mechanical
// data hub, the engineering constants (with the completion of a transversely
// isotropic triple and the elastic check), the expansion coefficients, the
// operating environment and the processing data of matrices. Each edits a
// nested working copy: Cancel undoes everything it changed, OK hands the copy
// to the enclosing dialog.
#include "editors/editors_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int NameLabel = 314;
// RunPropertyDialog handles this code for most of the dialogs; the mechanical hub and the
// processing dialog catch it before it gets there.
constexpr int UnitsButton = 155;

} // namespace

// Drives the property dialogs by their PropertyDialog state, which supplies the fill and read
// functions and the help topic. The type argument counts for MSG_INIT alone; later messages use
// the type stored then.
int RunPropertyDialog(PropertyDialog& state, kvDialog* dialog, int code, int type)
{
    switch (code) {
    case MSG_INIT:
        state.type = type;
        // The fields are filled after the copy has become current. If no copy can be made, Open
        // has already set the cancel code and nothing is shown.
        if (state.copy.Open(dialog, type))
            state.fill(dialog, type);
        break;
    case DLG_OK:
        // A refused read keeps the dialog open with the nested copy still in place, so values
        // stored before the bad field can still be undone by Cancel.
        if (state.read(dialog, state.type)) {
            state.copy.Accept();
            AppSetEndCode(dialog, DLG_OK);
        }
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        state.copy.Drop();
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        // The help member points to a field of ConstituentVars, so one state finds the right topic
        // for whichever type is open.
        ShowHelpTopic(dialog, ConstituentOf(state.type)->*state.help);
        break;
    case UnitsButton:
        // Reading first puts the values into the nested copy under the old units, and filling then
        // shows them in the new ones. Cancel still undoes them, as the copy is not accepted here.
        if (state.read(dialog, state.type) && RunUnitsFromEditor(dialog))
            state.fill(dialog, state.type);
        break;
    default:
        break;
    }
    return 0;
}

// The caption format of the text table with one unit label in it.
std::string UnitCaption(int txi, QuantityCode quantity)
{
    return FormatTxiText(txi, GetUnitLabel(quantity));
}

// Each entry ties a control to a variable and a quantity; the quantity decides the unit in which
// the value is shown.
void FillFields(kvDialog* dialog, const FieldVar* fields, size_t count)
{
    for (size_t n = 0; n < count; ++n)
        DlgSetEditDouble(dialog, fields[n].id, fields[n].quantity, GetDoubleVar(fields[n].var));
}

// Reads the fields in order, each stored at once; the id of the first bad
// field (it has the focus and its message), else 0.
int ReadFields(kvDialog* dialog, const FieldVar* fields, size_t count)
{
    for (size_t n = 0; n < count; ++n) {
        const double value = DlgGetEditDouble(dialog, fields[n].id, fields[n].quantity, FieldReport::Report);
        if (value == -DBL_MAX)
            return fields[n].id;
        // An emptied field gives DBL_MAX, and storing that clears the variable. Fields before a
        // refused one have been stored by then; the callers work on a nested copy, so Cancel
        // removes them.
        SetDoubleVar(fields[n].var, value);
    }
    return 0;
}

namespace {

void ShowName(kvDialog* dialog, int type)
{
    DlgSetLabelText(dialog, NameLabel, CurrentText(ConstituentOf(type)->name));
}

// ---- engineering constants ----

const FieldVar FiberEngFields[] = {
    {258, VRFI_E_l, QC_MODULUS},  {260, VRFI_E_t, QC_MODULUS},    {261, VRFI_G_lt, QC_MODULUS},
    {270, VRFI_G_tt, QC_MODULUS}, {263, VRFI_nu_lt, QC_POISSON}, {276, VRFI_nu_tt, QC_POISSON},
};
// Poisson's ratio is left out, because ReadMatrixEngConst reads it on its own with a range of 0 to
// below 0.5.
const FieldVar MatrixModulusFields[] = {{258, VRMA_E, QC_MODULUS}, {261, VRMA_G, QC_MODULUS}};

// The ids of E, G and nu in this order. For a fibre they are the transverse E_t, G_tt and nu_tt;
// the longitudinal constants take no part in the completion.
constexpr IsotropyTriple FiberTriple = {260, 270, 276};
// Field 263 is the ratio of the triple here, while for a fibre the same id holds nu_lt, which is
// outside its triple.
constexpr IsotropyTriple MatrixTriple = {258, 261, 263};

// Whether a field of the engineering constants was typed into since it took
// the focus.
bool FieldChanged = false;

} // namespace

// A field's raw text as SI: DBL_MAX empty, -DBL_MAX malformed.
double RawSi(kvDialog* dialog, int id, QuantityCode quantity)
{
    const double value = TextToDouble(AppEdit_GetText(AppGetControl(dialog, id)).c_str());
    // The two markers pass through unconverted, since scaling them would make them look like
    // ordinary numbers.
    return value == DBL_MAX || value == -DBL_MAX ? value : ConvertFromUnit(quantity, value);
}

// True for a real number, false for both an empty and a malformed field.
bool Usable(double value)
{
    return value != DBL_MAX && value != -DBL_MAX;
}

// Completes the third of E, G and nu from the other two when a field of the
// triple was left (E = 2 G (1 + nu) for an isotropic plane); with all three
// given the one the user did not just type follows: nu after E or G, G after
// nu. Nothing is stored; the fields show the result in their units.
void CompleteTransverseIsotropy(kvDialog* dialog, int left, const IsotropyTriple& triple)
{
    // Reads the texts directly and without messages, as the user may still be in the middle of
    // filling in the fields.
    double e = RawSi(dialog, triple.e, QC_MODULUS);
    double g = RawSi(dialog, triple.g, QC_MODULUS);
    double nu = RawSi(dialog, triple.nu, QC_POISSON);
    // A malformed text in the field just left stops the completion. A malformed text in another
    // field merely counts as missing and may be replaced by the result.
    const double leftValue = left == triple.e ? e : left == triple.g ? g : nu;
    if (leftValue == -DBL_MAX)
        return;
    const bool hasE = Usable(e), hasG = Usable(g), hasNu = Usable(nu);
    // E is computed when it alone is missing: G = 4 and nu = 0.25 give 2 * 4 * 1.25 = 10.
    if (hasG && hasNu && !hasE) {
        DlgSetEditDouble(dialog, triple.e, QC_MODULUS, 2 * g * (1 + nu));
    } else if (hasE && hasG && (!hasNu || left != triple.nu)) {
        // Reached when nu is missing, or when all three are given and E or G was left: E = 10 and
        // G = 4 give 10 / 8 - 1 = 0.25.
        DlgSetEditDouble(dialog, triple.nu, QC_POISSON, e / (2 * g) - 1);
    } else if (hasE && hasNu) {
        // Reached when G is missing, or when all three are given and nu was left: E = 10 and nu =
        // 0.25 give 10 / 2.5 = 4. Emptying G while the other two stand therefore fills it again.
        DlgSetEditDouble(dialog, triple.g, QC_MODULUS, e / (2 * (1 + nu)));
    }
}

namespace {

// The field events of the engineering constants: entering a field clears the
// changed flag, typing sets it, leaving a changed field of the triple
// completes it.
void EngineeringFieldEvent(kvDialog* dialog, int id, intptr_t event, const IsotropyTriple& triple)
{
    // Without this reset, a change made in one field would still count when the user merely passes
    // through the next, and values would be recomputed that nobody touched.
    if (event == EV_EDIT_FOCUS_IN)
        FieldChanged = false;
    else if (event == EV_EDIT_CHANGED)
        FieldChanged = true;
    else if (event == EV_EDIT_FOCUS_OUT && FieldChanged && (id == triple.e || id == triple.g || id == triple.nu))
        CompleteTransverseIsotropy(dialog, id, triple);
}

// The ids 258, 261 and 263 occur for both types but stand for different variables, so the type
// must select the field list. The fibre has a second moduli caption, label 265.
void FillEngineering(kvDialog* dialog, int type)
{
    const std::string caption = UnitCaption(TXI_FMT_MODULI, QC_MODULUS);
    DlgSetLabelText(dialog, 256, caption.c_str());
    ShowName(dialog, type);
    if (type == IT_FIBER) {
        DlgSetLabelText(dialog, 265, caption.c_str());
        FillFields(dialog, FiberEngFields, std::size(FiberEngFields));
    } else {
        FillFields(dialog, MatrixModulusFields, std::size(MatrixModulusFields));
        DlgSetEditDouble(dialog, 263, QC_POISSON, GetDoubleVar(VRMA_nu));
    }
}

// The fibre's constants, stored at once; the elastic check
// D = 1 - nu_TT^2 - A - A (1 + 2 nu_TT), A = nu_LT^2 E_T / E_L, must be
// positive.
int ReadFiberEngConst(kvDialog* dialog)
{
    if (int bad = ReadFields(dialog, FiberEngFields, std::size(FiberEngFields)))
        return bad;
    const double eL = GetDoubleVar(VRFI_E_l), eT = GetDoubleVar(VRFI_E_t);
    const double nuLT = GetDoubleVar(VRFI_nu_lt), nuTT = GetDoubleVar(VRFI_nu_tt);
    // The check needs all four values. If one is empty the constants are accepted as they are, so
    // incomplete data can be stored.
    if (eL == DBL_MAX || eT == DBL_MAX || nuLT == DBL_MAX || nuTT == DBL_MAX)
        return 0;
    // With E_L = 200, E_T = 20 and both ratios 0.25, a is 0.0625 * 20 / 200 = 0.00625 and d is 1 -
    // 0.0625 - 0.00625 - 0.009375 = 0.921875, which passes. With nu_TT = 1 the first two terms
    // cancel and d becomes -4 * a, which is refused.
    const double a = nuLT * nuLT * eT / eL;
    const double d = 1 - nuTT * nuTT - a - a * (1 + 2 * nuTT);
    if (d <= 0) {
        AppMessage(dialog, "Values of E_L, E_T, Nu_LT and Nu_TT do not meet requirement for elastic behaviour");
        // The fault lies in the combination and not in one field, so the focus goes to the first
        // of them.
        return 258;
    }
    return 0;
}

// Returns 0 or the id of the field to correct, like ReadFiberEngConst, so that ReadEngineering can
// treat both alike.
int ReadMatrixEngConst(kvDialog* dialog)
{
    if (int bad = ReadFields(dialog, MatrixModulusFields, std::size(MatrixModulusFields)))
        return bad;
    // RawSi gives no message, so the one below covers a malformed text as well as a value out of
    // range. 0 and 0.49 pass, 0.5 does not, and an empty field is stored as DBL_MAX.
    const double nu = RawSi(dialog, 263, QC_POISSON);
    if (nu == -DBL_MAX || (nu != DBL_MAX && (nu < 0 || nu >= 0.5))) {
        AppMessage(dialog, "nu must be >= 0 and < 0.5");
        return 263;
    }
    SetDoubleVar(VRMA_nu, nu);
    return 0;
}

// The readers give their own messages; this sets the focus on the field they name and turns the id
// into the yes or no that RunPropertyDialog expects.
bool ReadEngineering(kvDialog* dialog, int type)
{
    const int bad = type == IT_FIBER ? ReadFiberEngConst(dialog) : ReadMatrixEngConst(dialog);
    if (bad != 0)
        DlgSetFocus(dialog, bad);
    return bad == 0;
}

// One state serves the fibre and the matrix dialog; the type given at MSG_INIT tells them apart.
// The first two members, type and copy, are set when the dialog opens.
PropertyDialog EngineeringDialog{0, {}, FillEngineering, ReadEngineering, &ConstituentVars::helpEngineering};

// Takes the events of the number fields for the completion of the triple and passes every other
// code to RunPropertyDialog. The triple comes from the wrapper, because its ids differ between
// fibre and matrix.
int ConstituentEngDlgProc(kvDialog* dialog, int code, intptr_t value, int type, const IsotropyTriple& triple)
{
    // The flag outlives the dialog, so a change left from an earlier run is forgotten before the
    // first field event.
    if (code == MSG_INIT)
        FieldChanged = false;
    // The list covers the fields of both types. An id outside the current triple still updates the
    // changed flag but starts no completion.
    const int fields[] = {258, 260, 261, 263, 270, 276};
    for (int id : fields)
        if (code == id) {
            EngineeringFieldEvent(dialog, id, value, triple);
            return 0;
        }
    return RunPropertyDialog(EngineeringDialog, dialog, code, type);
}

// ---- expansion coefficients ----

const FieldVar FiberExpFields[] = {
    {163, VRFI_alpha_l, QC_THERMALEX},
    {165, VRFI_alpha_t, QC_THERMALEX},
    {168, VRFI_beta_l, QC_MOISTUREEX},
    {170, VRFI_beta_t, QC_MOISTUREEX},
};
// A matrix has one coefficient of each kind and uses the ids that hold the longitudinal values of
// a fibre.
const FieldVar MatrixExpFields[] = {{163, VRMA_alpha, QC_THERMALEX}, {168, VRMA_beta, QC_MOISTUREEX}};

// Label 289 changes its meaning with the type: it shows the unit of the second thermal coefficient
// of a fibre, but the moisture unit of a matrix.
void FillExpansion(kvDialog* dialog, int type)
{
    ShowName(dialog, type);
    DlgSetLabelText(dialog, 288, GetUnitLabel(QC_THERMALEX));
    if (type == IT_FIBER) {
        DlgSetLabelText(dialog, 289, GetUnitLabel(QC_THERMALEX));
        DlgSetLabelText(dialog, 745, GetUnitLabel(QC_MOISTUREEX));
        DlgSetLabelText(dialog, 746, GetUnitLabel(QC_MOISTUREEX));
        FillFields(dialog, FiberExpFields, std::size(FiberExpFields));
    } else {
        DlgSetLabelText(dialog, 289, GetUnitLabel(QC_MOISTUREEX));
        FillFields(dialog, MatrixExpFields, std::size(MatrixExpFields));
    }
}

// ReadFields returns the id of a refused field, so 0 means that every field was taken over.
bool ReadExpansion(kvDialog* dialog, int type)
{
    return type == IT_FIBER ? ReadFields(dialog, FiberExpFields, std::size(FiberExpFields)) == 0
                            : ReadFields(dialog, MatrixExpFields, std::size(MatrixExpFields)) == 0;
}

PropertyDialog ExpansionDialog{0, {}, FillExpansion, ReadExpansion, &ConstituentVars::helpExpansion};

// ---- mechanical data hub ----

void FillMechanical(kvDialog* dialog, int type)
{
    const std::string caption = std::string(ConstituentOf(type)->caption) + ": " + CurrentText(ConstituentOf(type)->name);
    DlgSetLabelText(dialog, NameLabel, caption.c_str());
    // A nonzero last argument makes the call set the two data markers of this dialog; its return
    // value is then always 0 and is ignored.
    HasMechanicalData(dialog, type, 1);
}

// The hub has no fields of its own, so OK has nothing to read or refuse.
bool ReadNothing(kvDialog*, int)
{
    return true;
}

// The hub's copy may be replaced while it is open. If the hub copied item A to B and the
// engineering dialog copied B to C, OK there frees B and leaves C current. OK in the hub then
// frees A and keeps C, while Cancel frees C and returns to A.
PropertyDialog MechanicalDialog{0, {}, FillMechanical, ReadNothing, &ConstituentVars::helpMechanical};

// ---- operating environment ----

void FillOperEnv(kvDialog* dialog, int type)
{
    const ConstituentVars& c = *ConstituentOf(type);
    DlgSetLabelText(dialog, 658, (std::string(c.caption) + ":").c_str());
    ShowName(dialog, type);
    const std::pair<int, int> captions[] = {
        {609, TXI_FMT_TEMP_MIN}, {611, TXI_FMT_TEMP_MAX}, {608, TXI_FMT_PRES_MIN}, {610, TXI_FMT_PRES_MAX}};
    for (const auto& [id, txi] : captions)
        DlgSetLabelText(dialog, id,
                        UnitCaption(txi, id == 609 || id == 611 ? QC_TEMPERATURE : QC_PRESSURE).c_str());
    // The list is built on each call because the variables depend on the type. Note the ids: 237
    // and 241 are the minima, 235 and 239 the maxima.
    const FieldVar fields[] = {{237, c.operTempMin, QC_TEMPERATURE},
                               {235, c.operTempMax, QC_TEMPERATURE},
                               {241, c.operPresMin, QC_PRESSURE},
                               {239, c.operPresMax, QC_PRESSURE}};
    FillFields(dialog, fields, std::size(fields));
}

// The temperatures come first; if they are refused the pressures are not read, so the user gets
// one message at a time. Temperatures already stored go away with the nested copy on Cancel.
bool ReadOperEnv(kvDialog* dialog, int type)
{
    const ConstituentVars& c = *ConstituentOf(type);
    return ReadMinMaxFields(dialog, 237, 235, c.operTempMin, c.operTempMax)
           && ReadMinMaxFields(dialog, 241, 239, c.operPresMin, c.operPresMax);
}

PropertyDialog OperEnvDialog{0, {}, FillOperEnv, ReadOperEnv, &ConstituentVars::helpOperEnv};

// ---- processing data ----

constexpr int ApplicabilityList = 106;
constexpr int ApplicabilitySummary = 399;
constexpr int SetClearButton = 383;
constexpr int ProcessingComment = 327;
constexpr size_t MaxProcessingComment = 200;

// The variable is a table of codes in no assumed order, so it is searched from the start; an empty
// table gives false.
bool HasApplicationCode(int var, int code)
{
    for (int n = 0; n < GetTblCount(var); ++n)
        if (GetIntTblVar(var, n) == code)
            return true;
    return false;
}

// Builds the summary from the rows on screen and not from the item, so it follows each toggle
// before anything is stored. Rows ">A", " B" and ">C" give "A;C"; with no row marked, the text of
// code 0 is shown.
void UpdateApplicabilityLabel(kvDialog* dialog, int var)
{
    std::string summary;
    for (const std::string& row : DlgGetListStrings(AppGetControl(dialog, ApplicabilityList)))
        if (!row.empty() && row[0] == '>')
            summary += (summary.empty() ? "" : ";") + row.substr(1);
    DlgSetLabelText(dialog, ApplicabilitySummary, summary.empty() ? GetTextN(var, 0) : summary.c_str());
}

// Kept apart from FillProcessing so that a change of units can renew these fields without
// resetting the list and the comment.
void FillCuringFields(kvDialog* dialog, const ConstituentVars& c)
{
    DlgSetLabelText(dialog, 234, UnitCaption(TXI_FMT_T_CURE, QC_TEMPERATURE).c_str());
    DlgSetLabelText(dialog, 238, UnitCaption(TXI_FMT_DELTA_P_CURE, QC_PRESSURE).c_str());
    DlgSetLabelText(dialog, 240, UnitCaption(TXI_FMT_DELTA_P_VACUUM, QC_VACUUM).c_str());
    const FieldVar fields[] = {
        {235, c.cureTemperature, QC_TEMPERATURE}, {239, c.curePressure, QC_PRESSURE}, {241, c.vacuum, QC_VACUUM}};
    FillFields(dialog, fields, std::size(fields));
}

void FillProcessing(kvDialog* dialog, int type)
{
    const ConstituentVars& c = *ConstituentOf(type);
    const std::string name = std::string(c.caption) + " : " + CurrentText(c.name);
    DlgSetLabelText(dialog, NameLabel, name.c_str());
    kvWidget* list = AppGetControl(dialog, ApplicabilityList);
    AppListBox_Clear(list);
    // Code 0 is left out of the list, as it stands for no marked row: ReadProcessing stores it
    // when nothing is chosen.
    for (int code = 1; code < GetTextCount(c.applicability); ++code) {
        // The first character of each row carries its state, '>' for marked and a space for not
        // marked, and the text starts at the second. Toggling, the summary and ReadProcessing all
        // depend on this form.
        const std::string row =
            (HasApplicationCode(c.applicability, code) ? ">" : " ") + std::string(GetTextN(c.applicability, code));
        AppListBox_Insert(row.c_str(), list, -1);
    }
    FillCuringFields(dialog, c);
    AppEdit_SetText(CurrentText(c.processingComment), AppGetControl(dialog, ProcessingComment));
    // Must come after the rows have been inserted, because the summary is read back from them.
    UpdateApplicabilityLabel(dialog, c.applicability);
}

// Flips the mark of the selected row in the list alone; the item learns of it when ReadProcessing
// runs. Without a selection nothing happens.
void ToggleApplicabilityRow(kvDialog* dialog, int var)
{
    kvWidget* list = AppGetControl(dialog, ApplicabilityList);
    const int row = AppListBox_GetSelectedRow(list);
    if (row < 0)
        return;
    std::string text = AppListBox_GetText(list, row);
    text[0] = text[0] == ' ' ? '>' : ' ';
    // The rows are copied out before the list is cleared, then inserted again in the same order,
    // with the changed text in its old place.
    std::vector<std::string> rows = DlgGetListStrings(list);
    rows[static_cast<size_t>(row)] = text;
    AppListBox_Clear(list);
    for (const std::string& each : rows)
        AppListBox_Insert(each.c_str(), list, -1);
    // The row is selected again so that the next toggle acts on the same one.
    AppListBox_Select(row, list);
    UpdateApplicabilityLabel(dialog, var);
}

bool ReadProcessing(kvDialog* dialog, int type)
{
    const ConstituentVars& c = *ConstituentOf(type);
    // The comment is checked first, so that a refused comment changes nothing.
    const std::string comment = AppEdit_GetText(AppGetControl(dialog, ProcessingComment));
    if (comment.size() > MaxProcessingComment) {
        AppMessage(dialog, "Max length of comment is 200 characters");
        DlgSetFocus(dialog, ProcessingComment);
        return false;
    }
    // The old codes are removed first, since the new ones are written from index 0 and a shorter
    // choice would otherwise leave old entries behind.
    ClearTblVar(c.applicability);
    int stored = 0;
    for (const std::string& row : DlgGetListStrings(AppGetControl(dialog, ApplicabilityList))) {
        if (row.empty() || row[0] != '>')
            continue;
        // The row holds no code, so it is found again by comparing texts. If two codes shared a
        // text, the first would be stored.
        for (int code = 0; code < GetTextCount(c.applicability); ++code)
            if (row.substr(1) == GetTextN(c.applicability, code)) {
                SetIntTblVar(c.applicability, stored++, code);
                break;
            }
    }
    // No marked row is stored as the single code 0, which MatrixHasProcessingData takes as no
    // data.
    if (stored == 0)
        SetIntTblVar(c.applicability, 0, 0);
    const FieldVar fields[] = {
        {235, c.cureTemperature, QC_TEMPERATURE}, {239, c.curePressure, QC_PRESSURE}, {241, c.vacuum, QC_VACUUM}};
    if (ReadFields(dialog, fields, std::size(fields)) != 0)
        return false;
    // An empty comment is stored as null, which CurrentText later gives back as an empty string.
    SetStringVar(c.processingComment, comment.empty() ? nullptr : comment.c_str());
    return true;
}

PropertyDialog ProcessingDialog{0, {}, FillProcessing, ReadProcessing, &ConstituentVars::helpProcessing};

} // namespace

// Works in two ways. With mark 0 it answers 1 if engineering constants or expansion coefficients
// are present and touches no control; with a nonzero mark it sets the two markers of the
// mechanical dialog and returns 0 whatever the data.
int HasMechanicalData(kvDialog* dialog, int type, int mark)
{
    const ConstituentVars* c = ConstituentOf(type);
    if (c == nullptr)
        return 0;
    const bool engineering = AnyDefined(c->engineering, type);
    if (mark) {
        SetDataMark(dialog, 370, engineering);
        SetDataMark(dialog, 368, AnyDefined(c->expansion, type));
        return 0;
    }
    return engineering || AnyDefined(c->expansion, type) ? 1 : 0;
}

// Reads a pair of limits and stores both or neither. The quantity is taken from the minimum's
// variable and used for both fields, so the two variables must be of the same quantity.
int ReadMinMaxFields(kvDialog* dialog, int minimumId, int maximumId, int minimumVar, int maximumVar)
{
    const auto quantity = static_cast<QuantityCode>(GetVarQuantity(minimumVar));
    const double minimum = DlgGetEditDouble(dialog, minimumId, quantity, FieldReport::Report);
    if (minimum == -DBL_MAX) {
        DlgSetFocus(dialog, minimumId);
        return 0;
    }
    const double maximum = DlgGetEditDouble(dialog, maximumId, quantity, FieldReport::Report);
    if (maximum == -DBL_MAX) {
        DlgSetFocus(dialog, maximumId);
        return 0;
    }
    // The order is tested just when both limits are given. 20 and 20 pass, 30 and 20 are refused,
    // and a single limit is accepted.
    if (minimum != DBL_MAX && maximum != DBL_MAX && maximum < minimum) {
        AppMessage(dialog, "Minimum value must not exceed maximum value");
        DlgSetFocus(dialog, minimumId);
        return 0;
    }
    SetDoubleVar(minimumVar, minimum);
    SetDoubleVar(maximumVar, maximum);
    return 1;
}

int MechDataDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    // The value is the item type for MSG_INIT alone; afterwards it describes an event, so the type
    // is taken from the state.
    const int type = code == MSG_INIT ? static_cast<int>(value) : MechanicalDialog.type;
    if (code == 369 || code == 375) {
        const bool fiber = type == IT_FIBER;
        const int result =
            code == 369 ? AppRunDialog(dialog, fiber ? "FIBERENGCONSTDLG" : "MATRIXENGCONSTDLG",
                                       fiber ? FiberEngConstDlgProc : MatrixEngConstDlgProc, 0)
                        : AppRunDialog(dialog, fiber ? "FIBEREXPCOEFDLG" : "MATRIXEXPCOEFDLG",
                                       fiber ? FiberExpCoefDlgProc : MatrixExpCoefDlgProc, 0);
        // The sub-dialog has put its accepted copy in place of the current item, and the markers
        // are worked out anew from it. Other results leave them alone.
        if (result == DLG_OK)
            HasMechanicalData(dialog, type, 1);
        return 0;
    }
    // The hub shows no quantities, so the units code is dropped before RunPropertyDialog could act
    // on it.
    if (code == UnitsButton)
        return 0;
    return RunPropertyDialog(MechanicalDialog, dialog, code, type);
}

int FiberEngConstDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return ConstituentEngDlgProc(dialog, code, value, IT_FIBER, FiberTriple);
}

int MatrixEngConstDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return ConstituentEngDlgProc(dialog, code, value, IT_MATRIX, MatrixTriple);
}

int FiberExpCoefDlgProc(kvDialog* dialog, int code, intptr_t)
{
    return RunPropertyDialog(ExpansionDialog, dialog, code, IT_FIBER);
}

int MatrixExpCoefDlgProc(kvDialog* dialog, int code, intptr_t)
{
    return RunPropertyDialog(ExpansionDialog, dialog, code, IT_MATRIX);
}

int OperEnvDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return RunPropertyDialog(OperEnvDialog, dialog, code, code == MSG_INIT ? static_cast<int>(value) : OperEnvDialog.type);
}

// Supplies the type itself for MSG_INIT, so whoever opens this dialog need not pass it; other
// messages go on with their value unchanged.
int PlyOperEnvDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return OperEnvDlgProc(dialog, code, code == MSG_INIT ? static_cast<intptr_t>(IT_PLY) : value);
}

int ProcessingDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    const int type = code == MSG_INIT ? static_cast<int>(value) : ProcessingDialog.type;
    const ConstituentVars* c = ConstituentOf(type);
    // Also turns away a fibre, whose applicability number is -1. The test runs before the number
    // is used to look up texts or codes.
    if (c == nullptr || c->applicability < 0) {
        AppSetEndCode(dialog, DLG_CANCEL);
        return 0;
    }
    // A double click on a row does the same as the button.
    if (code == SetClearButton || (code == ApplicabilityList && value == EV_DOUBLE_CLICK)) {
        ToggleApplicabilityRow(dialog, c->applicability);
        return 0;
    }
    if (code == UnitsButton) {
        // Only the curing fields and their labels show units.
        if (ReadProcessing(dialog, type) && RunUnitsFromEditor(dialog))
            FillCuringFields(dialog, *c);
        return 0;
    }
    // What is left, such as opening, OK, Cancel and help, takes the common path. The units code
    // has been caught above, since that path would refill the whole dialog.
    return RunPropertyDialog(ProcessingDialog, dialog, code, type);
}
