// What the fibre and matrix editors share inside source/editors: the table
// of a constituent's variables and help topics by item type, the nested
// working copies of the sub-dialogs, and the data markers.
#pragma once

#include "editors/editors.h"

#include <vector>

// The variables, captions and help topics of one constituent type; -1 where
// the type has no such variable.
struct ConstituentVars {
    int type;               // IT_FIBER or IT_MATRIX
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
};

// The row of IT_FIBER or IT_MATRIX; null for any other type.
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

// The help topics of the constituent editors.
enum ConstituentHelpTopic : int {
    HELPID_FIBER = 107, HELPID_FIBERCOMP = 108, HELPID_FIBERMECHANICAL = 109, HELPID_FIBERENGINEERING = 110,
    HELPID_FIBEREXPANSION = 111, HELPID_FIBEROPERENV = 112, HELPID_FIBERPRODUCT = 113, HELPID_MATRIX = 115,
    HELPID_MATRIXCOMP = 116, HELPID_MATRIXMECHANICAL = 117, HELPID_MATRIXENGINEERING = 118,
    HELPID_MATRIXEXPANSION = 119, HELPID_MATRIXOPERENV = 120, HELPID_MATRIXPRODUCT = 121,
    HELPID_MATRIXPROCESSING = 123,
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

// The ply buttons of the lay-up editor (plychange.cpp): "More plies..." runs
// SELECTDLG on the laminate's ply list (a ply a layer uses cannot leave it);
// "Change plies..." runs CHANGEPLIESDLG and brings the editor up to date
// after its OK (refusing a lay-up with p-layers).
void RunMorePlies(kvDialog* dialog);
void RunChangePlies(kvDialog* dialog, kvWidget* view);
