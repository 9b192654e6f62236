// The fibre and matrix editor FIBERDLG with its composition and product
// sub-dialogs, and the helpers the constituent editors share: the table of a
// constituent's variables, the nested working copies and the data markers.
#include "editors/editors_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <cfloat>
#include <optional>
#include <string>

// ---- shared helpers ----

namespace {

// Each of these lists ends in -1, which is where AnyDefined stops; without it the loop would run
// past the array. A new variable goes before the -1.
const int FiberEngineering[] = {VRFI_E_l, VRFI_E_t, VRFI_G_lt, VRFI_G_tt, VRFI_nu_lt, VRFI_nu_tt, -1};
const int MatrixEngineering[] = {VRMA_E, VRMA_G, VRMA_nu, -1};
const int FiberExpansion[] = {VRFI_alpha_l, VRFI_alpha_t, VRFI_beta_l, VRFI_beta_t, -1};
const int MatrixExpansion[] = {VRMA_alpha, VRMA_beta, -1};
const int PlyEngineering[] = {VRP_E_1, VRP_E_2, VRP_E_3, VRP_G_12, VRP_G_23, VRP_G_31, VRP_nu_12, VRP_nu_23, VRP_nu_13, -1};
const int PlyExpansion[] = {VRP_alpha_1, VRP_alpha_2, VRP_alpha_3, VRP_beta_1, VRP_beta_2, VRP_beta_3, -1};

// The rows are filled by position, so their order must follow the fields of ConstituentVars. A
// variable number of -1 means the type has no such property: the matrix row has no thickness, and
// the fibre row has none of the five processing variables. Code that takes a number from a row
// must allow for -1 before reading through it.
const ConstituentVars Constituents[] = {
    {IT_FIBER, "Fiber", "Fiber specification", VRFI_Name, VRFI_t, VRFI_rho, VRFI_Manufacturer, VRFI_ProductType,
     VRFI_Specification, VRFI_PricePerArea, VRFI_PricePerVolume, VRFI_PricePerMass, VRFI_Currency, VRFI_Price,
     VRFI_PriceUnit, VRFI_Comment, VRFI_oper_temp_min, VRFI_oper_temp_max, VRFI_oper_pres_min, VRFI_oper_pres_max,
     FiberEngineering, FiberExpansion, HELPID_FIBER, HELPID_FIBERCOMP, HELPID_FIBERMECHANICAL,
     HELPID_FIBERENGINEERING, HELPID_FIBEREXPANSION, HELPID_FIBEROPERENV, HELPID_FIBERPRODUCT, -1, -1, -1, -1, -1,
     HELPID_FIBER},
    {IT_MATRIX, "Matrix", "Matrix material specification", VRMA_Name, -1, VRMA_rho, VRMA_Manufacturer,
     VRMA_ProductType, VRMA_Specification, VRMA_PricePerArea, VRMA_PricePerVolume, VRMA_PricePerMass,
     VRMA_Currency, VRMA_Price, VRMA_PriceUnit, VRMA_Comment, VRMA_oper_temp_min, VRMA_oper_temp_max,
     VRMA_oper_pres_min, VRMA_oper_pres_max, MatrixEngineering, MatrixExpansion, HELPID_MATRIX, HELPID_MATRIXCOMP,
     HELPID_MATRIXMECHANICAL, HELPID_MATRIXENGINEERING, HELPID_MATRIXEXPANSION, HELPID_MATRIXOPERENV,
     HELPID_MATRIXPRODUCT, VRMA_Applicability, VRMA_temp, VRMA_p, VRMA_p_vac, VRMA_ProcComment,
     HELPID_MATRIXPROCESSING},
    {IT_PLY, "Ply", "Ply specification", VRP_Name, VRP_t, VRP_rho, VRP_Manufacturer, VRP_ProductType,
     VRP_Specification, VRP_PricePerArea, VRP_PricePerVolume, VRP_PricePerMass, VRP_Currency, VRP_Price,
     VRP_PriceUnit, VRP_Comment, VRP_oper_temp_min, VRP_oper_temp_max, VRP_oper_pres_min, VRP_oper_pres_max,
     PlyEngineering, PlyExpansion, HELPID_PLY, HELPID_PLYCOMP_HOMOGENEOUS, HELPID_PLYMECHANICAL,
     HELPID_PLYENGINEERING, HELPID_PLYEXPANSION, HELPID_PLY_OPERENV, HELPID_PLYPRODUCT, VRP_Applicability, VRP_temp,
     VRP_p, VRP_p_vac, VRP_ProcComment, HELPID_PLYPROCESSING},
};

// DBL_MAX in a variable means no value was given. The test for a negative number comes first, so
// an absent property such as the thickness of a matrix counts as undefined and is never looked up.
bool Defined(int var)
{
    return var >= 0 && GetDoubleVar(var) != DBL_MAX;
}

// CurrentText turns null into an empty string, so the first character can be read without a
// further check.
bool TextSet(int var)
{
    return CurrentText(var)[0] != '\0';
}

} // namespace

// Returns a pointer into the static table, valid for the whole run, or nullptr for a type without
// a row. Many callers here dereference the result at once; they rely on the dialog having tested
// the type when it opened.
const ConstituentVars* ConstituentOf(int type)
{
    for (const ConstituentVars& row : Constituents)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Folds the two forms of a missing text, a null pointer and NullText, into "". NullText is
// recognised by its address, not by its characters.
const char* CurrentText(int var)
{
    const char* text = GetStringVar(var);
    return text == nullptr || text == NullText ? "" : text;
}

// Without a current item of the type the answer is true, given before a variable is read.
// Otherwise the first value other than DBL_MAX decides, and a list holding just the -1 gives
// false.
bool AnyDefined(const int* vars, int type)
{
    if (GetCurrentItem(type) == nullptr)
        return true;
    for (; *vars != -1; ++vars)
        if (GetDoubleVar(*vars) != DBL_MAX)
            return true;
    return false;
}

void SetDataMark(kvDialog* dialog, int id, bool hasData)
{
    DlgSetLabelText(dialog, id, GetTxiText(hasData ? TXI_GEN_DATAMARK_YES : TXI_GEN_DATAMARK_NO));
}

// Makes a copy of the current item the new current item, so that the Get and Set calls of a dialog
// work on the copy while outer keeps the item it came from. Every successful Open has to be ended
// by Accept or Drop, or one of the two items is left over.
bool NestedCopy::Open(kvDialog* dialog, int itemType)
{
    type = itemType;
    outer = GetCurrentItem(type);
    Handle copy = outer ? CopyItem(outer) : nullptr;
    if (copy == nullptr) {
        // The current item has not been switched yet, so ending with DLG_CANCEL leaves the
        // enclosing dialog with the item it had.
        AppMessage(dialog, "The object cannot be edited: no working copy of it can be made.");
        AppSetEndCode(dialog, DLG_CANCEL);
        return false;
    }
    SetCurrentItem(copy);
    return true;
}

// Keeps the current item and frees the one it was copied from. A handle to the former item is dead
// after this, so enclosing dialogs have to ask GetCurrentItem again instead of remembering their
// working copy.
void NestedCopy::Accept()
{
    // After a failed Open the current item is still outer, and freeing it would destroy the item
    // in use.
    if (outer && outer != GetCurrentItem(type))
        FreeItem(outer);
    outer = nullptr;
}

// Goes back to the item that was current before Open. The copy to free is looked up now rather
// than remembered, because a dialog nested inside this one may have replaced it through its own
// Accept.
void NestedCopy::Drop()
{
    Handle copy = GetCurrentItem(type);
    if (outer && copy != outer) {
        // The outer item becomes current before the copy is freed, so the current item is not left
        // pointing at freed memory.
        SetCurrentItem(outer);
        FreeItem(copy);
    }
    // With outer cleared, a second Accept or Drop finds nothing to free.
    outer = nullptr;
}

// Remembers the stored item before NestedCopy switches to the copy. The local NestedCopy serves
// just to make the copy; Accept and Drop are not used on it, and Close ends the edit through
// stored instead.
bool EditorCopy::Open(kvDialog* dialog, int itemType)
{
    type = itemType;
    stored = GetCurrentItem(type);
    NestedCopy copy;
    copied = copy.Open(dialog, type);
    return copied;
}

// Discards the working copy, makes the stored item current again and ends the dialog with the
// given code. The copy is fetched from GetCurrentItem because each sub-dialog closed with OK has
// put a new one in place of the old.
void EditorCopy::Close(kvDialog* dialog, int code)
{
    Handle copy = GetCurrentItem(type);
    // If Open failed or the stored item is already current, there is no separate copy, and freeing
    // would hit the stored item itself.
    if (copied && copy != stored) {
        SetCurrentItem(stored);
        FreeItem(copy);
    }
    AppSetEndCode(dialog, code);
}

// Returns true when the code belongs to one of the two identification controls, even if the event
// needed no action, so that the caller stops looking for another handler.
bool HandleIdentControls(kvDialog* dialog, int type, int code, intptr_t value)
{
    if (code == 313) {
        // The sub-dialog may have changed the identification, so the fields and the item
        // information are shown anew, but just after OK.
        if (RunIdentDlg(dialog, type) == DLG_OK) {
            InitIdentFields(dialog, type);
            ShowDialogItemInfo(type, dialog);
        }
        return true;
    }
    if (code == 314) {
        // The name is stored when the field loses the focus; the field's other events are
        // swallowed without effect.
        if (value == EV_EDIT_FOCUS_OUT)
            StoreObjectName(type, dialog);
        return true;
    }
    return false;
}

// True means that the units may have changed. Callers take over the typed values before the call
// and show them again after it, since a text left in a field would otherwise be read in the new
// unit.
bool RunUnitsFromEditor(kvDialog* dialog)
{
    return AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK;
}

// ---- FIBERDLG ----

namespace {

// The numbers of the buttons are also the codes FiberDlgProc receives, and it looks them up in
// SubDialogs.
enum FiberDlgControl : int {
    TypeLabel = 130, CompositionButton = 323, MechanicalButton = 324,
    ProcessingButton = 325, ProductButton = 326, CommentButton = 327, CompositionMark = 328,
    MechanicalMark = 329, ProcessingMark = 330, ProductMark = 331, CommentMark = 332, OperEnvButton = 603,
    OperEnvMark = 604,
};

// The open editor: its item type and the stored item it edits.
EditorCopy Editor;

// A first applicability code of 0 counts as no data, because ReadProcessing stores a single 0 when
// no row is marked. The count is tested first so that element 0 is read just when it exists.
bool MatrixHasProcessingData()
{
    return (GetTblCount(VRMA_Applicability) > 0 && GetIntTblVar(VRMA_Applicability, 0) != 0) || Defined(VRMA_temp)
           || Defined(VRMA_p) || Defined(VRMA_p_vac) || TextSet(VRMA_ProcComment);
}

// Runs after Editor.Open has succeeded for a type with a table row, which is why the result of
// ConstituentOf is dereferenced untested.
void InitFiberDlg(kvDialog* dialog)
{
    const ConstituentVars& c = *ConstituentOf(Editor.type);
    UpdateFiberDlgMarkers(dialog, Editor.type);
    InitIdentFields(dialog, Editor.type);
    ShowDialogItemInfo(Editor.type, dialog);
    DlgSetLabelText(dialog, TypeLabel, Editor.type == IT_MATRIX ? "Matrix:" : "Fiber:");
    AppSetWindowTitle(dialog, c.title);
}

// The sub-dialog of a button: template, procedure, user value.
struct FiberSubDialog {
    int button;
    const char* fiberTemplate;
    DialogProc fiberProc;
    const char* matrixTemplate;
    DialogProc matrixProc;
    // When true, the procedure gets the item type as its MSG_INIT value. The composition
    // procedures have their type built in and get 0.
    bool typeAsValue;
};

// Composition alone has a template and a procedure per type; the other sub-dialogs serve both
// types and tell them apart by the value passed.
const FiberSubDialog SubDialogs[] = {
    {CompositionButton, "FIBERCOMPDLG", FiberCompDlgProc, "MATRIXCOMPDLG", MatrixCompDlgProc, false},
    {MechanicalButton, "FIBERMATRIXMECHDLG", MechDataDlgProc, "FIBERMATRIXMECHDLG", MechDataDlgProc, true},
    {OperEnvButton, "PLYOPERENV", OperEnvDlgProc, "PLYOPERENV", OperEnvDlgProc, true},
    {ProcessingButton, "PROCESSINGDLG", ProcessingDlgProc, "PROCESSINGDLG", ProcessingDlgProc, true},
    {ProductButton, "PRODUCTDLG", ProductDlgProc, "PRODUCTDLG", ProductDlgProc, true},
    {CommentButton, "COMMENTDLG", CommentDlgProc, "COMMENTDLG", CommentDlgProc, true},
};

// Runs the sub-dialog on the editor's working copy, which is the current item at this point. The
// data markers are worked out again after OK; any other result leaves them as they are.
void RunSubDialog(kvDialog* dialog, const FiberSubDialog& sub)
{
    const bool matrix = Editor.type == IT_MATRIX;
    const int result = AppRunDialog(dialog, matrix ? sub.matrixTemplate : sub.fiberTemplate,
                                    matrix ? sub.matrixProc : sub.fiberProc, sub.typeAsValue ? Editor.type : 0);
    if (result == DLG_OK)
        UpdateFiberDlgMarkers(dialog, Editor.type);
}

} // namespace

// Works out every marker afresh from the current item, so it can be called after any change. A
// type without a table row changes nothing.
void UpdateFiberDlgMarkers(kvDialog* dialog, int type)
{
    const ConstituentVars* c = ConstituentOf(type);
    if (c == nullptr)
        return;
    // For a matrix the thickness number is -1 and counts as undefined, so the density alone
    // decides.
    SetDataMark(dialog, CompositionMark, Defined(c->thickness) || Defined(c->density));
    // The last argument 0 asks just for the answer; a nonzero one would set the markers of the
    // mechanical dialog instead.
    SetDataMark(dialog, MechanicalMark, HasMechanicalData(dialog, type, 0) != 0);
    SetDataMark(dialog, OperEnvMark,
                Defined(c->operTempMin) || Defined(c->operTempMax) || Defined(c->operPresMin)
                    || Defined(c->operPresMax));
    const bool matrix = type == IT_MATRIX;
    // The type is tested first, so the matrix variables are not read while a fibre is edited. For
    // a fibre the marker says no, and it and its button are disabled.
    SetDataMark(dialog, ProcessingMark, matrix && MatrixHasProcessingData());
    DlgEnable(dialog, ProcessingButton, matrix);
    DlgEnable(dialog, ProcessingMark, matrix);
    // A currency alone does not count as product data; a text or one of the three prices must be
    // present.
    SetDataMark(dialog, ProductMark,
                TextSet(c->manufacturer) || TextSet(c->productType) || TextSet(c->specification)
                    || Defined(c->pricePerMass) || Defined(c->pricePerVolume) || Defined(c->pricePerArea));
    SetDataMark(dialog, CommentMark, TextSet(c->comment));
}

// Handles the messages of the editor. For MSG_INIT the value is the item type, for control codes
// it is the event. The type is kept in Editor for the later messages.
int FiberDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // Clears what an earlier run left behind, so that a Close after a refused type finds
        // copied false and frees nothing.
        Editor = {};
        if (ConstituentOf(static_cast<int>(value)) == nullptr)
            AppSetEndCode(dialog, DLG_CANCEL);
        else if (Editor.Open(dialog, static_cast<int>(value)))
            InitFiberDlg(dialog);
        break;
    case DLG_OK:
        if (CheckObjectNameGiven(dialog)) {
            // The name is taken from its field before the commit, so that the item handed over
            // carries what the user typed last.
            StoreObjectName(Editor.type, dialog);
            // The edited item is asked for at this moment, since sub-dialogs may have replaced the
            // copy that Open made.
            CommitEditedObject(dialog, Editor.stored, GetCurrentItem(Editor.type));
        }
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        Editor.Close(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, ConstituentOf(Editor.type)->helpEditor);
        break;
    default:
        // The identification controls get the first look at a code; what they do not claim is
        // compared with the sub-dialog buttons.
        if (HandleIdentControls(dialog, Editor.type, code, value))
            break;
        for (const FiberSubDialog& sub : SubDialogs)
            if (sub.button == code && value == EV_CLICKED)
                RunSubDialog(dialog, sub);
        break;
    }
    return 0;
}

// ---- FIBERCOMPDLG and MATRIXCOMPDLG ----

namespace {

// Both templates share these numbers with different meanings: the first field is the thickness of
// a fibre but the density of a matrix, and the second field is used for a fibre alone.
constexpr int CompFirstField = 658;
constexpr int CompSecondField = 659;
constexpr int CompFirstUnit = 491;
constexpr int CompSecondUnit = 337;
constexpr int CompNameLabel = 314;

// Shows values together with their unit labels, so calling it again after a change of units brings
// both up to date.
void FillComposition(kvDialog* dialog, int type)
{
    const ConstituentVars& c = *ConstituentOf(type);
    const std::string caption = std::string(type == IT_MATRIX ? "Matrix material: " : "Fiber: ") + CurrentText(c.name);
    DlgSetLabelText(dialog, CompNameLabel, caption.c_str());
    if (type == IT_FIBER) {
        DlgSetEditDouble(dialog, CompFirstField, QC_THICKNESS, GetDoubleVar(VRFI_t));
        DlgSetLabelText(dialog, CompFirstUnit, GetUnitLabel(QC_THICKNESS));
        DlgSetEditDouble(dialog, CompSecondField, QC_DENSITY, GetDoubleVar(VRFI_rho));
        DlgSetLabelText(dialog, CompSecondUnit, GetUnitLabel(QC_DENSITY));
    } else {
        DlgSetEditDouble(dialog, CompFirstField, QC_DENSITY, GetDoubleVar(VRMA_rho));
        DlgSetLabelText(dialog, CompFirstUnit, GetUnitLabel(QC_DENSITY));
    }
}

// Reads the fields into the current item; false after a field's message.
bool ReadComposition(kvDialog* dialog, int type)
{
    const ConstituentVars& c = *ConstituentOf(type);
    // The density sits in field 658 for a matrix and in 659 for a fibre, whose first field holds
    // the diameter.
    int densityField = CompFirstField;
    if (type == IT_FIBER) {
        const double diameter = DlgGetEditDouble(dialog, CompFirstField, QC_THICKNESS, FieldReport::Report);
        if (diameter == -DBL_MAX)
            return false;
        SetDoubleVar(VRFI_t, diameter);
        densityField = CompSecondField;
    }
    const double density = DlgGetEditDouble(dialog, densityField, QC_DENSITY, FieldReport::Report);
    if (density == -DBL_MAX)
        return false;
    SetDoubleVar(c.density, density);
    // Emptying the density while a price is held under price unit 0 clears that price, sets the
    // unit to 2 and tells the user. With another price unit, or with a density given, the price
    // stays.
    if (density == DBL_MAX && GetIntVar(c.priceUnit) == 0 && Defined(c.price)) {
        SetIntVar(c.priceUnit, 2);
        SetDoubleVar(c.price, DBL_MAX);
        AppMessage(dialog, type == IT_MATRIX ? "Matrix price will be cleared" : "Fiber price will be cleared");
    }
    return true;
}

// Shared by both composition dialogs. The type comes from the wrapper with each message, so no
// state has to be kept between calls.
int ConstituentCompDlgProc(kvDialog* dialog, int code, int type)
{
    switch (code) {
    case MSG_INIT:
        FillComposition(dialog, type);
        DlgSetFocus(dialog, CompFirstField);
        break;
    case DLG_OK:
        if (ReadComposition(dialog, type))
            AppSetEndCode(dialog, DLG_OK);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, ConstituentOf(type)->helpComposition);
        break;
    case 155:
        // The fields are read while their old units still apply, and then shown in the new ones. A
        // refused field stops this before the units dialog opens.
        if (ReadComposition(dialog, type) && RunUnitsFromEditor(dialog))
            FillComposition(dialog, type);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

int FiberCompDlgProc(kvDialog* dialog, int code, intptr_t)
{
    return ConstituentCompDlgProc(dialog, code, IT_FIBER);
}

int MatrixCompDlgProc(kvDialog* dialog, int code, intptr_t)
{
    return ConstituentCompDlgProc(dialog, code, IT_MATRIX);
}

// ---- PRODUCTDLG ----

namespace {

// The three ids PerArea, PerVolume and PerMass also serve as the value of a basis throughout this
// dialog, with 0 for none checked.
enum ProductControl : int {
    ProductName = 314, ProductKind = 658, Manufacturer = 242, ProductType = 130, Specification = 243,
    PriceField = 244, PerArea = 605, PerVolume = 606, PerMass = 607, CurrencyCombo = 1491,
};

// The open product dialog: its type, its nested copy, and the price field and
// basis as shown, so that OK leaves the prices alone when neither changed.
struct ProductState {
    int type = 0;
    NestedCopy copy;
    // Holds the text of the field and not a number, so that an untouched price is not rewritten
    // from its displayed form.
    std::string shownPrice;
    // One of the three basis ids, or -1 after a change of units, which matches no button and so
    // makes OK store the price.
    int shownBasis = 0;
};
ProductState Product;

int CheckedBasis(kvDialog* dialog)
{
    for (int id : {PerArea, PerMass, PerVolume})
        if (DlgIsChecked(dialog, id))
            return id;
    return 0;
}

// Any basis other than PerArea and PerMass, including 0, is treated as volume. ReadProductData
// picks the variable to store by the same rule, and the two must stay in step.
QuantityCode BasisQuantity(int basis)
{
    return basis == PerArea ? QC_AREA_PRICE : basis == PerMass ? QC_MASS_PRICE : QC_VOLUME_PRICE;
}

// False for a property the type lacks, otherwise true when the value passes the limits of its
// quantity.
bool Accepted(int var, QuantityCode quantity)
{
    return var >= 0 && CheckQuantityLimits(quantity, GetDoubleVar(var)) == 0;
}

// Shows a price given in base units in the unit of its basis, and renews the unit labels on the
// three buttons, so it also serves after a change of units.
void ShowPriceField(kvDialog* dialog, int basis, double price)
{
    const ConstituentVars& c = *ConstituentOf(Product.type);
    AppCombo_SetIndex(AppGetControl(dialog, CurrencyCombo), GetIntVar(c.currency));
    DlgSetEditDouble(dialog, PriceField, BasisQuantity(basis), price);
    DlgSetButtonText(dialog, PerArea, GetUnitLabel(QC_AREA_PRICE));
    DlgSetButtonText(dialog, PerVolume, GetUnitLabel(QC_VOLUME_PRICE));
    DlgSetButtonText(dialog, PerMass, GetUnitLabel(QC_MASS_PRICE));
}

void CheckBasis(kvDialog* dialog, int basis)
{
    for (int id : {PerArea, PerVolume, PerMass})
        AppSetCheck(dialog, id, id == basis);
}

// Picks the basis by the first price found: per area, then per mass, else per volume. With both an
// area and a mass price defined, the area price is shown.
void ShowProductData(kvDialog* dialog)
{
    const ConstituentVars& c = *ConstituentOf(Product.type);
    AppEdit_SetText(CurrentText(c.manufacturer), AppGetControl(dialog, Manufacturer));
    AppEdit_SetText(CurrentText(c.productType), AppGetControl(dialog, ProductType));
    AppEdit_SetText(CurrentText(c.specification), AppGetControl(dialog, Specification));
    int basis = PerVolume;
    int priceVar = c.pricePerVolume;
    if (Defined(c.pricePerArea)) {
        basis = PerArea;
        priceVar = c.pricePerArea;
    } else if (Defined(c.pricePerMass)) {
        basis = PerMass;
        priceVar = c.pricePerMass;
    }
    ShowPriceField(dialog, basis, GetDoubleVar(priceVar));
    int checked = basis;
    // A mass price needs an accepted density and an area price an accepted thickness. A fibre with
    // a mass price but no accepted density gets an empty field and the volume button; shownPrice
    // is then empty and shownBasis 606, so an untouched OK keeps the mass price.
    if (basis == PerMass && !Accepted(c.density, QC_DENSITY))
        checked = 0;
    if (basis == PerArea && !Accepted(c.thickness, QC_THICKNESS))
        checked = 0;
    if (checked == 0) {
        // The price cannot be shown on its basis: the volume basis is offered
        // and the field left empty, while OK keeps the stored price until the
        // user types one.
        checked = PerVolume;
        AppEdit_SetText("", AppGetControl(dialog, PriceField));
    }
    CheckBasis(dialog, checked);
    // Taken last, after the field may have been emptied, because OK compares against exactly what
    // the user saw.
    Product.shownPrice = AppEdit_GetText(AppGetControl(dialog, PriceField));
    Product.shownBasis = checked;
}

void InitProductDlg(kvDialog* dialog)
{
    const ConstituentVars& c = *ConstituentOf(Product.type);
    DlgSetLabelText(dialog, ProductName, CurrentText(c.name));
    DlgSetLabelText(dialog, ProductKind, (std::string(c.caption) + ":").c_str());
    DlgEnable(dialog, PriceField, 1);
    // The area basis is offered for plies alone, and just while their thickness is accepted.
    DlgEnable(dialog, PerArea, Product.type == IT_PLY && Accepted(c.thickness, QC_THICKNESS));
    DlgEnable(dialog, PerVolume, 1);
    DlgEnable(dialog, PerMass, Accepted(c.density, QC_DENSITY));
    // A price unit outside 0 to 2 is set to 2. This happens in the nested copy, so Cancel takes it
    // back.
    if (GetIntVar(c.priceUnit) < 0 || GetIntVar(c.priceUnit) > 2)
        SetIntVar(c.priceUnit, 2);
    kvWidget* currencies = AppGetControl(dialog, CurrencyCombo);
    AppCombo_Clear(currencies);
    // Rows go in by ascending code, so a row's index equals its currency code; the combo index is
    // stored as the code on OK.
    for (int code = 0; code < GetTextCount(VRP_Currency); ++code)
        AppCombo_Insert(GetTextN(VRP_Currency, code), currencies, -1);
    ShowProductData(dialog);
}

void StoreText(int var, kvDialog* dialog, int id)
{
    const std::optional<std::string> text = DlgGetEditText(dialog, id);
    SetStringVar(var, text ? text->c_str() : nullptr);
}

// Stores the product data; false after the price field's message.
bool ReadProductData(kvDialog* dialog)
{
    const ConstituentVars& c = *ConstituentOf(Product.type);
    // The price is checked before anything is stored, so a malformed one leaves the texts and the
    // currency as they were.
    if (DlgGetEditDouble(dialog, PriceField, QC_CURRENCY, FieldReport::Report) == -DBL_MAX)
        return false;
    StoreText(c.manufacturer, dialog, Manufacturer);
    StoreText(c.productType, dialog, ProductType);
    StoreText(c.specification, dialog, Specification);
    SetIntVar(c.currency, DlgGetComboIndex(dialog, CurrencyCombo));
    const int basis = CheckedBasis(dialog);
    if (basis == Product.shownBasis && AppEdit_GetText(AppGetControl(dialog, PriceField)) == Product.shownPrice)
        return true; // neither price nor basis changed: the stored prices stay
    const double price = DlgGetEditDouble(dialog, PriceField, BasisQuantity(basis), FieldReport::Report);
    if (price == -DBL_MAX)
        return false;
    // The three prices are cleared before one is set, so a single basis holds a price. An old area
    // price left standing would win over the new one when the dialog opens next.
    SetDoubleVar(c.pricePerArea, DBL_MAX);
    SetDoubleVar(c.pricePerMass, DBL_MAX);
    SetDoubleVar(c.pricePerVolume, DBL_MAX);
    SetDoubleVar(basis == PerArea ? c.pricePerArea : basis == PerMass ? c.pricePerMass : c.pricePerVolume, price);
    return true;
}

} // namespace

int ProductDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Product.type = static_cast<int>(value);
        if (ConstituentOf(Product.type) == nullptr) {
            AppSetEndCode(dialog, DLG_CANCEL);
            break;
        }
        if (Product.copy.Open(dialog, Product.type))
            InitProductDlg(dialog);
        break;
    case DLG_OK:
        // When a field is refused the dialog stays open. What has been written so far is in the
        // nested copy, which Cancel still discards.
        if (ReadProductData(dialog)) {
            Product.copy.Accept();
            AppSetEndCode(dialog, DLG_OK);
        }
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        Product.copy.Drop();
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, ConstituentOf(Product.type)->helpProduct);
        break;
    case 155: {
        // The typed price is turned into base units with the factor valid before the units dialog
        // runs, then shown with the new one. With a factor of 1000, a typed 12 is carried over as
        // 12000.
        const int basis = CheckedBasis(dialog);
        double price = TextToDouble(AppEdit_GetText(AppGetControl(dialog, PriceField)).c_str());
        // The markers for an empty and a malformed text are not numbers to be scaled and are kept
        // as they are.
        if (price != DBL_MAX && price != -DBL_MAX)
            price *= GetUnitFactor(BasisQuantity(basis));
        if (RunUnitsFromEditor(dialog)) {
            ShowPriceField(dialog, basis, price == -DBL_MAX ? DBL_MAX : price);
            Product.shownBasis = -1; // the field now shows the price anew: OK stores it
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// ---- the ply dialog's core cell forms ----

int FillCoreCellFormCombo(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, 392);
    AppCombo_Clear(combo);
    // Rows are inserted in code order, so the stored code can be used directly as the index to
    // select.
    for (int code = 0; code < GetTextCount(VRP_CoreCellForm); ++code)
        AppCombo_Insert(GetTextN(VRP_CoreCellForm, code), combo, -1);
    AppCombo_SetIndex(combo, GetIntVar(VRP_CoreCellForm));
    return 0;
}
