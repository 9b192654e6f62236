// What the fibre and matrix editors share inside source/editors: the table
// of a constituent's variables and help topics by item type, the nested
// working copies of the sub-dialogs, and the data markers.
#pragma once

#include "editors/editors.h"

#include <string>
#include <vector>

// The variables, captions and help topics of one constituent type; -1 where
// the type has no such variable.
struct ConstituentVars {
    int type;               // IT_FIBER, IT_MATRIX or IT_PLY
    const char* caption;    // "Fiber", "Matrix"
    const char* title;      // window title of FIBERDLG
    int name, thickness, density;
    int manufacturer, productType, specification;
    int pricePerArea, pricePerVolume, pricePerMass, currency, price, priceUnit;
    int comment;
    int operTempMin, operTempMax, operPresMin, operPresMax;
    const int* engineering; // ended by -1
    const int* expansion;   // ended by -1
    int helpEditor, helpComposition, helpMechanical, helpEngineering, helpExpansion, helpOperEnv, helpProduct;
    // The processing data (matrix and ply; -1 for a fibre).
    int applicability, cureTemperature, curePressure, vacuum, processingComment;
    int helpProcessing;
};

// The row of IT_FIBER, IT_MATRIX or IT_PLY; null for any other type.
const ConstituentVars* ConstituentOf(int type);

// A text variable of the current item of its type, "" when not set.
const char* CurrentText(int var);

// True when any variable of the -1 ended list is defined in the current item
// of the type; a missing current item counts as data.
bool AnyDefined(const int* vars, int type);

// Sets the marker label to the yes or no data mark of the text table.
void SetDataMark(kvDialog* dialog, int id, bool hasData);

// The nested working copy of a sub-dialog. Open makes a copy of the current
// item of the type current and keeps the item it replaced (the outer item);
// when no copy can be made it says so and ends the dialog as Cancel, and
// returns false. Accept frees the outer item (the copy carries on as the
// enclosing dialog's working copy); Drop frees the copy and makes the outer
// item current again.
struct NestedCopy {
    int type = 0;
    Handle outer = nullptr;
    bool Open(kvDialog* dialog, int itemType);
    void Accept();
    void Drop();
};

// The working copy of an object editor: Open keeps the type's current item
// as the stored one and makes a copy of it current in its place (as
// NestedCopy::Open, false after its message); Close makes the stored item
// current again, frees the copy and ends the dialog with the code.
struct EditorCopy {
    int type = 0;
    Handle stored = nullptr;
    bool copied = false;
    bool Open(kvDialog* dialog, int itemType);
    void Close(kvDialog* dialog, int code);
};

// The identification controls of an object editor of the type: the name
// field 314 left stores the name, the keywords button 313 runs IDENTDLG and
// shows the name and the information labels again. True when the code was
// one of them.
bool HandleIdentControls(kvDialog* dialog, int type, int code, intptr_t value);

// Runs UNITSDIALOG over the dialog; true when it ended with OK.
bool RunUnitsFromEditor(kvDialog* dialog);

// The frame every property sub-dialog of the constituent and ply editors
// shares: its nested copy, filled at message 4, read on OK and before
// "Units..." (155), refilled after the units changed; help from the row of
// its type. RunPropertyDialog answers those messages and returns 0.
struct PropertyDialog {
    int type = 0;
    NestedCopy copy;
    void (*fill)(kvDialog* dialog, int type) = nullptr;
    bool (*read)(kvDialog* dialog, int type) = nullptr;
    int ConstituentVars::*help = nullptr;
};
int RunPropertyDialog(PropertyDialog& state, kvDialog* dialog, int code, int type);

// The caption format of the text table with the quantity's unit label in it.
std::string UnitCaption(int txi, QuantityCode quantity);

// One field of a dialog and the variable of the current item it shows.
struct FieldVar {
    int id;
    int var;
    QuantityCode quantity;
};
void FillFields(kvDialog* dialog, const FieldVar* fields, size_t count);
// Reads the fields in order with the field reader, each stored at once; the
// id of the first bad field (it has the focus and its message), else 0.
int ReadFields(kvDialog* dialog, const FieldVar* fields, size_t count);

// A field's text as SI without a message: DBL_MAX empty, -DBL_MAX malformed.
double RawSi(kvDialog* dialog, int id, QuantityCode quantity);
// Neither undefined nor malformed.
bool Usable(double value);

// A value in its display unit and number format, "-" when undefined.
std::string DisplayText(int quantity, double value);

// The E, G and nu fields of an isotropic plane.
struct IsotropyTriple {
    int e, g, nu;
};
// Completes the third of E, G and nu from the other two when a field of the
// triple was left (E = 2 G (1 + nu)); with all three given the one the user
// did not just type follows: nu after E or G, G after nu. Nothing happens
// when the left field is malformed; another malformed field counts as empty.
// Nothing is stored; the fields show the result in their units.
void CompleteTransverseIsotropy(kvDialog* dialog, int left, const IsotropyTriple& triple);

// The help topics of the constituent editors.
enum ConstituentHelpTopic : int {
    HELPID_FIBER = 107, HELPID_FIBERCOMP = 108, HELPID_FIBERMECHANICAL = 109, HELPID_FIBERENGINEERING = 110,
    HELPID_FIBEREXPANSION = 111, HELPID_FIBEROPERENV = 112, HELPID_FIBERPRODUCT = 113, HELPID_MATRIX = 115,
    HELPID_MATRIXCOMP = 116, HELPID_MATRIXMECHANICAL = 117, HELPID_MATRIXENGINEERING = 118,
    HELPID_MATRIXEXPANSION = 119, HELPID_MATRIXOPERENV = 120, HELPID_MATRIXPRODUCT = 121,
    HELPID_MATRIXPROCESSING = 123, HELPID_PLY = 124, HELPID_PLYCOMP_HOMOGENEOUS = 126,
    HELPID_PLYCOMP_COREHONEY = 127, HELPID_PLYCOMP_REINFORCED = 128, HELPID_PLYMECHANICAL = 129,
    HELPID_PLYENGINEERING = 130, HELPID_PLYSTRESSSTRAIN = 131, HELPID_PLYULTIMATE = 132, HELPID_PLYEXPANSION = 133,
    HELPID_PLYTHERMAL = 134, HELPID_PLYMOISTURE = 135, HELPID_PLY_OPERENV = 136, HELPID_PLY_FRACTOUGH = 137,
    HELPID_PLYPROCESSING = 138, HELPID_PLYPRODUCT = 139, HELPID_PLYSTATISTICALDIST = 201,
};

// The natural-neighbour value at (xTarget, yTarget) of the points (x_i, y_i,
// z_i), extrapolated outside their convex hull, as the natgrid library grids
// it with its default settings. The caller passes at least four points with
// pairwise different (x, y) that do not all lie on one line (the library
// stops the process on coinciding points). Returns 1 and sets *value; 0,
// leaving *value unchanged, when the library reports an error or gives no
// finite value.
int NaturalNeighbourValue(std::vector<double> x, std::vector<double> y, std::vector<double> z, double xTarget,
                          double yTarget, double* value);

// The first load part of the loading with that VRD_Part (LOAD_PART_CONSTANT or
// LOAD_PART_VARIABLE); when there is none and create is set, a new part with
// zero components appended under the loading, which must be the current
// IT_LOADING (the new part becomes current). Null for a null loading.
Handle LoadPartOf(Handle loading, int which, bool create);

// The templates of the load editor (loadtemplates.cpp) and of the laminate
// editor (laminatetemplates.cpp).
extern const DialogTemplate LoadEditorTemplates[];
extern const DialogTemplate LaminateEditorTemplates[];
// Clears the ultimate allowables (entered and completed) that the tests of
// the allowables find below the first-failure values (stress, then strain)
// or with too large a secant modulus, after completing both items; each
// kind announced once ("Some ultimate stress values will be cleared", "Some
// ultimate strain values will be cleared"). Nothing when either item is null.
void ClearInconsistentUltimateValues(kvDialog* dialog, Handle firstFailure, Handle ultimate);

// STRAINDLG on the current allowables item and USTRAINDLG on the current
// ply's ultimate item (plyallowablespages.cpp): the stresses and strains of
// the nine components in the case's units, a typed first-failure value
// showing its partner from the ply's modulus with "(c)", the components the
// behaviour ties copied, the strength sets of the selected environment
// (1235) switched after the page is saved into the one left. Ultimate OK
// refuses values below the first-failure ones and too large a secant
// modulus, naming the field.
int FirstFailureStressDlgProc(kvDialog* dialog, int code, intptr_t value);
int UltimateStressDlgProc(kvDialog* dialog, int code, intptr_t value);

// PLYENVIRONMENTDLG (plyenvpages.cpp). PlyEnvironmentDlgProc lists the
// current ply's data environments on a nested copy: Create adds "unnamed"
// with the default strength sets, Delete removes the selected one, leaving a
// field stores it (a value the field reader refuses stays as it was and is
// named in the message). OK refuses a ply without environments, an
// environment without name or with only one of temperature and moisture and
// two at one condition, then selects the chosen environment on the ply.
// StrengthSetDlgProc lists the strength-set names of the ply's selected
// environment: Create adds an "unnamed" pair, Delete removes the sets of a
// name, renaming refuses a name the environment already uses. Both change
// the current ply at once.
int PlyEnvironmentDlgProc(kvDialog* dialog, int code, intptr_t value);
int StrengthSetDlgProc(kvDialog* dialog, int code, intptr_t value);
// FRACTOUGHDLG: G_IC, G_IIC, G_IIIC and the mixed-mode parameter of the
// current ply, read with the field reader on a nested copy.
int FractureToughnessDlgProc(kvDialog* dialog, int code, intptr_t value);

// PLYPROPABDLG (plystatpage.cpp): the distribution and standard deviation
// or coefficient of variation of each constant and first-failure strength of
// the current ply the behaviour lets vary (of an isotropic triple at most two
// members), each completing the other; OK refuses a deviation without
// distribution and a coefficient outside (0, 1], then writes the ply's
// statistical tables.
int PlyStatDistDlgProc(kvDialog* dialog, int code, intptr_t value);

// The ply the open ply editor edits a copy of (it stays in the case until
// OK); null when no ply editor is open.
Handle PlyBeingEdited();

// The templates of the ply editor and its pages (plytemplates.cpp).
extern const DialogTemplate PlyEditorTemplates[];

// The ply buttons of the lay-up editor (plychange.cpp): "More plies..." runs
// SELECTDLG on the laminate's ply list (a ply a layer uses cannot leave it);
// "Change plies..." runs CHANGEPLIESDLG and brings the editor up to date
// after its OK (refusing a lay-up with p-layers).
void RunMorePlies(kvDialog* dialog);
void RunChangePlies(kvDialog* dialog, kvWidget* view);
