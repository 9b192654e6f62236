// The dialog templates of the editors folder and the one function that
// registers them.
#include "editors/editors_internal.h"

namespace {

// A template row hands over only the address of its control array, without a count, so this entry
// has to close every array. A control placed after it would lie beyond the end mark.
#define END_OF_CONTROLS {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}
// The fixed heights of 14, 8 and 12 set how a row is lined up: a label goes 2 below its edit field
// and a button 1 above it. In FIBERDLG the label at 8, the field at 6 and the button at 5 all have
// their middle at 12.
#define BUTTON(id, name, x, y, w, text) {CT_PUSHBUTTON, id, name, x, y, w, 14, 0, text}
// The name is the same for every label made here, so only the id tells them apart. Labels whose
// text stays as written take -1; one that code must find again needs an id of its own.
#define LABEL(id, x, y, w, text) {CT_LABEL, id, "IDC_STATIC", x, y, w, 8, 0, text}
// The text is null because the field gets its content at run time. The multi-line comment field of
// PROCESSINGDLG is written out in full, as it needs another height and CS_MULTI.
#define EDIT(id, name, x, y, w) {CT_EDIT, id, name, x, y, w, 12, 0, nullptr}

// HandleIdentControls relies on the ids 314 (name) and 313 (keywords). Every ">>" label has its
// own id, so one row's mark can change without the others, but the ids follow no fixed offset: 323
// goes with 328, while 603 goes with 604. The fibre wording is only the starting text, since
// ConstituentVars carries a caption and a window title per type.
const ControlTemplate FiberControls[] = {
    LABEL(130, 6, 8, 40, "Fiber:"),
    EDIT(314, "DLG_IDENTIFICATION", 48, 6, 150),
    BUTTON(313, "DLG_KEYWORDS", 204, 5, 60, "Keywords..."),
    BUTTON(323, "DLG_PHYSICAL", 6, 26, 100, "Composition"),
    LABEL(328, 110, 29, 12, ">>"),
    BUTTON(324, "DLG_MECHANICAL", 6, 44, 100, "Mechanical data"),
    LABEL(329, 110, 47, 12, ">>"),
    BUTTON(603, "DLG_OPERENV", 6, 62, 100, "Operating environment"),
    LABEL(604, 110, 65, 12, ">>"),
    BUTTON(325, "DLG_PROCESSING", 6, 80, 100, "Processing data"),
    LABEL(330, 110, 83, 12, ">>"),
    BUTTON(326, "DLG_PRODUCT", 6, 98, 100, "Product data"),
    LABEL(331, 110, 101, 12, ">>"),
    BUTTON(327, "DLG_COMMENT", 6, 116, 100, "Comment"),
    LABEL(332, 110, 119, 12, ">>"),
    {CT_GROUPBOX, -1, "IDC_STATIC", 130, 24, 134, 106, 0, "Description"},
    LABEL(100, 136, 36, 122, ""),
    LABEL(101, 136, 50, 122, ""),
    LABEL(102, 136, 64, 122, ""),
    LABEL(650, 136, 78, 122, ""),
    BUTTON(DLG_OK, "DLG_OK", 116, 138, 46, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 167, 138, 46, "Cancel"),
    BUTTON(DLG_HELP, "DLG_HELP", 218, 138, 46, "Help"),
    END_OF_CONTROLS,
};

// OK, Cancel, Units... and Help in a row at height y.
#define UNIT_BUTTONS(y)                                                                                              \
    BUTTON(DLG_OK, "DLG_OK", 6, y, 44, "OK"), BUTTON(DLG_CANCEL, "DLG_CANCEL", 54, y, 44, "Cancel"),                   \
        BUTTON(155, "DLG_UNITS", 102, y, 44, "Units..."), BUTTON(DLG_HELP, "DLG_HELP", 150, y, 44, "Help")

// Ids are unique only within one dialog: 314 is a plain label here but the name field in FIBERDLG.
// The "Units..." button must keep the id 155, which RunPropertyDialog answers by reading the
// fields first and refilling them afterwards.
const ControlTemplate FiberCompControls[] = {
    LABEL(314, 6, 6, 188, ""),
    LABEL(-1, 6, 24, 70, "Diameter d:"),
    EDIT(658, "DLG_TEXT1", 80, 22, 60),
    LABEL(491, 144, 24, 50, ""),
    LABEL(-1, 6, 40, 70, "Density:"),
    EDIT(659, "DLG_TEXT2", 80, 38, 60),
    LABEL(337, 144, 40, 50, ""),
    UNIT_BUTTONS(60),
    END_OF_CONTROLS,
};

// Field 658 holds the density here but the diameter in the fibre layout, where the density is 659.
// Code serving both layouts must therefore pick the variable by item type, not by field id.
const ControlTemplate MatrixCompControls[] = {
    LABEL(314, 6, 6, 188, ""),
    LABEL(-1, 6, 24, 70, "Density:"),
    EDIT(658, "DLG_TEXT1", 80, 22, 60),
    LABEL(491, 144, 24, 50, ""),
    UNIT_BUTTONS(44),
    END_OF_CONTROLS,
};

// The caption label has the id 658 instead of -1 so that its "Fiber:" can be replaced when another
// constituent type uses the layout. The three radio buttons name the basis of the one price in
// field 244.
const ControlTemplate ProductControls[] = {
    LABEL(658, 6, 6, 40, "Fiber:"),
    LABEL(314, 48, 6, 146, ""),
    LABEL(-1, 6, 24, 60, "Manufacturer:"),
    EDIT(242, "DLG_MANUFACTURER", 70, 22, 124),
    LABEL(-1, 6, 40, 60, "Type:"),
    EDIT(130, "DLG_TYPE", 70, 38, 124),
    LABEL(-1, 6, 56, 60, "Specification:"),
    EDIT(243, "DLG_SPECIFICATION", 70, 54, 124),
    LABEL(-1, 6, 74, 60, "Price:"),
    EDIT(244, "DLG_PRICE", 70, 72, 60),
    {CT_COMBOBOX, 1491, "DLG_CURRENCY", 134, 72, 60, 80, 0, nullptr},
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 90, 188, 26, 0, "Price per"},
    {CT_RADIOBUTTON, 605, "DLG_PERAREA", 12, 101, 56, 10, 0, "area"},
    {CT_RADIOBUTTON, 606, "DLG_PERVOLUME", 72, 101, 56, 10, 0, "volume"},
    {CT_RADIOBUTTON, 607, "DLG_PERMASS", 132, 101, 56, 10, 0, "mass"},
    UNIT_BUTTONS(124),
    END_OF_CONTROLS,
};

// This dialog shows no quantities, so it has no "Units..." button and does not use UNIT_BUTTONS.
// Its three buttons move right to end at 150 + 44 = 194, level with the heading label at 6 + 188.
// The marks are not in id order: 370 belongs to the first button, 368 to the second.
const ControlTemplate MechanicalControls[] = {
    LABEL(314, 6, 6, 188, ""),
    BUTTON(369, "DLG_ENGINEERING", 6, 22, 120, "Engineering constants..."),
    LABEL(370, 132, 25, 12, ">>"),
    BUTTON(375, "DLG_EXPANSION", 6, 40, 120, "Expansion coefficients..."),
    LABEL(368, 132, 43, 12, ">>"),
    BUTTON(DLG_OK, "DLG_OK", 54, 62, 44, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 102, 62, 44, "Cancel"),
    BUTTON(DLG_HELP, "DLG_HELP", 150, 62, 44, "Help"),
    END_OF_CONTROLS,
};

// The captions 256 and 265 have ids because their unit changes with the user's choice; GPa is just
// the initial text. In the isotropic TT-plane E_T = 2 G_TT (1 + nu_TT), so the related fields 260,
// 270 and 276 span both group boxes: G_TT = 5 and nu_TT = 0.4 give E_T = 14.
const ControlTemplate FiberEngConstControls[] = {
    LABEL(314, 6, 6, 188, ""),
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 18, 188, 82, 0, "LT-plane"},
    LABEL(256, 12, 28, 170, "Moduli (GPa)"),
    LABEL(-1, 12, 42, 60, "E_L:"),
    EDIT(258, "DLG_E1", 76, 40, 70),
    LABEL(-1, 12, 56, 60, "E_T:"),
    EDIT(260, "DLG_E2", 76, 54, 70),
    LABEL(-1, 12, 70, 60, "G_LT:"),
    EDIT(261, "DLG_G12", 76, 68, 70),
    LABEL(-1, 12, 84, 60, "nu_LT:"),
    EDIT(263, "DLG_N12", 76, 82, 70),
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 104, 188, 54, 0, "TT-plane"},
    LABEL(265, 12, 114, 170, "Moduli (GPa)"),
    LABEL(-1, 12, 128, 60, "G_TT:"),
    EDIT(270, "DLG_G23", 76, 126, 70),
    LABEL(-1, 12, 142, 60, "nu_TT:"),
    EDIT(276, "DLG_N23", 76, 140, 70),
    UNIT_BUTTONS(166),
    END_OF_CONTROLS,
};

// An isotropic material needs one E, G and nu, which reuse the ids 258, 261 and 263 of the fibre
// layout. Fields 260, 270 and 276 do not exist here. The three depend on each other: E = 3 and nu
// = 0.25 give G = 3 / 2.5 = 1.2.
const ControlTemplate MatrixEngConstControls[] = {
    LABEL(314, 6, 6, 188, ""),
    LABEL(256, 6, 20, 188, "Moduli (GPa)"),
    LABEL(-1, 6, 34, 60, "E:"),
    EDIT(258, "DLG_E1", 70, 32, 70),
    LABEL(-1, 6, 50, 60, "G:"),
    EDIT(261, "DLG_G12", 70, 48, 70),
    LABEL(-1, 6, 66, 60, "nu:"),
    EDIT(263, "DLG_N12", 70, 64, 70),
    UNIT_BUTTONS(86),
    END_OF_CONTROLS,
};

// The empty labels right of the fields have ids so that they can follow the chosen units: 288 and
// 289 stand beside the thermal coefficients, 745 and 746 beside the moisture ones.
const ControlTemplate FiberExpCoefControls[] = {
    LABEL(314, 6, 6, 188, ""),
    LABEL(-1, 6, 24, 60, "alpha_L:"),
    EDIT(163, "DLG_THERMAL1", 70, 22, 70),
    LABEL(288, 144, 24, 50, ""),
    LABEL(-1, 6, 40, 60, "alpha_T:"),
    EDIT(165, "DLG_THERMAL2", 70, 38, 70),
    LABEL(289, 144, 40, 50, ""),
    LABEL(-1, 6, 56, 60, "beta_L:"),
    EDIT(168, "DLG_MOISTURE1", 70, 54, 70),
    LABEL(745, 144, 56, 50, ""),
    LABEL(-1, 6, 72, 60, "beta_T:"),
    EDIT(170, "DLG_MOISTURE2", 70, 70, 70),
    LABEL(746, 144, 72, 50, ""),
    UNIT_BUTTONS(92),
    END_OF_CONTROLS,
};

// Label 289 stands beside the moisture coefficient here, whereas in the fibre layout it belongs to
// the thermal alpha_T. Filling it by id alone, without regard to the type, would show the wrong
// unit.
const ControlTemplate MatrixExpCoefControls[] = {
    LABEL(314, 6, 6, 188, ""),
    LABEL(-1, 6, 24, 60, "alpha:"),
    EDIT(163, "DLG_THERMAL1", 70, 22, 70),
    LABEL(288, 144, 24, 50, ""),
    LABEL(-1, 6, 40, 60, "beta:"),
    EDIT(168, "DLG_MOISTURE1", 70, 38, 70),
    LABEL(289, 144, 40, 50, ""),
    UNIT_BUTTONS(60),
    END_OF_CONTROLS,
};

// Neither captions nor fields are numbered in reading order: the minimum temperature is 237 with
// caption 609, the maximum 235 with caption 611. Pair them by position, not by counting ids.
const ControlTemplate OperEnvControls[] = {
    LABEL(658, 6, 6, 40, "Fiber:"),
    LABEL(314, 48, 6, 146, ""),
    LABEL(609, 6, 24, 110, ""),
    EDIT(237, "DLG_TMIN", 120, 22, 70),
    LABEL(611, 6, 40, 110, ""),
    EDIT(235, "DLG_TMAX", 120, 38, 70),
    LABEL(608, 6, 56, 110, ""),
    EDIT(241, "DLG_PMIN", 120, 54, 70),
    LABEL(610, 6, 72, 110, ""),
    EDIT(239, "DLG_PMAX", 120, 70, 70),
    UNIT_BUTTONS(92),
    END_OF_CONTROLS,
};

// Several ids mean something else in other layouts: 241 is the vacuum here but the minimum
// pressure in PLYOPERENV, and 327 is the comment field here but a button in FIBERDLG. Label 399 is
// written out because it is 48 high, to hold several lines of text.
const ControlTemplate ProcessingControls[] = {
    LABEL(314, 6, 6, 188, ""),
    LABEL(-1, 6, 20, 100, "Applicability:"),
    {CT_LISTBOX, 106, "DLG_LIST", 6, 30, 120, 70, 0, nullptr},
    BUTTON(383, "DLG_SET", 132, 30, 62, "Set/Clear"),
    {CT_LABEL, 399, "DLG_APPLICABILITY", 132, 50, 62, 48, 0, ""},
    LABEL(-1, 6, 106, 100, "Curing:"),
    LABEL(234, 6, 120, 110, ""),
    EDIT(235, "DLG_TEMP", 120, 118, 70),
    LABEL(238, 6, 136, 110, ""),
    EDIT(239, "DLG_PRESSURE", 120, 134, 70),
    LABEL(240, 6, 152, 110, ""),
    EDIT(241, "DLG_VACUUM", 120, 150, 70),
    LABEL(-1, 6, 168, 188, "Processing specification comment:"),
    {CT_EDIT, 327, "DLG_COMMENT", 6, 178, 188, 36, CS_MULTI, nullptr},
    UNIT_BUTTONS(220),
    END_OF_CONTROLS,
};

// The ids 1337, 1338, 572 and 1327 are repeated as constants in extvardialogs.cpp, so a change
// must be made in both places. The lists get their columns from that code at MSG_INIT, not from
// here.
const ControlTemplate UserExtVarControls[] = {
    {CT_LISTVIEW, 1337, "DLG_OBJECTS", 6, 6, 150, 150, 0, nullptr},
    {CT_LISTVIEW, 1338, "DLG_VARIABLES", 162, 6, 292, 150, 0, nullptr},
    LABEL(-1, 162, 164, 30, "Value:"),
    EDIT(572, "DLG_VALUE", 194, 162, 208),
    BUTTON(1327, "DLG_APPLY", 408, 161, 46, "Apply"),
    BUTTON(DLG_OK, "DLG_OK", 306, 182, 46, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 357, 182, 46, "Cancel"),
    BUTTON(DLG_HELP, "DLG_HELP", 408, 182, 46, "Help"),
    END_OF_CONTROLS,
};

// The variable list, value field and Apply button keep the ids of USEREXTVARDLG, which lets both
// dialogs share their fill and read functions. While box 252 is not ticked, the list leaves out
// variables that are not saved.
const ControlTemplate ObjExtVarControls[] = {
    {CT_LISTVIEW, 1338, "DLG_VARIABLES", 6, 6, 292, 130, 0, nullptr},
    {CT_CHECKBOX, 252, "DLG_SHOW", 6, 142, 80, 10, 0, "Show all"},
    LABEL(-1, 6, 160, 30, "Value:"),
    EDIT(572, "DLG_VALUE", 38, 158, 208),
    BUTTON(1327, "DLG_APPLY", 252, 157, 46, "Apply"),
    BUTTON(DLG_OK, "DLG_OK", 150, 178, 46, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 201, 178, 46, "Cancel"),
    BUTTON(DLG_HELP, "DLG_HELP", 252, 178, 46, "Help"),
    END_OF_CONTROLS,
};

// Fields and the labels to their right are numbered differently: the fields 1402 to 1405 run T_t,
// m_t, T_b, m_b, but the labels 1406 to 1409 run T_t, T_b, m_t, m_b. Adding 4 to a field id
// therefore fails for the middle two: 1403 + 4 = 1407 is the label of T_b.
const ControlTemplate CaseEnvironmentControls[] = {
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 4, 228, 96, 0, "Environment"},
    {CT_COMBOBOX, 1401, "DLG_CASE", 12, 16, 216, 80, 0, nullptr},
    LABEL(-1, 12, 40, 24, "T_t:"),
    EDIT(1402, "DLG_TEMP_TOP", 38, 38, 50),
    LABEL(1406, 92, 40, 20, "x"),
    LABEL(-1, 120, 40, 24, "m_t:"),
    EDIT(1403, "DLG_MOISTURE_TOP", 146, 38, 50),
    LABEL(1408, 200, 40, 20, "x"),
    LABEL(-1, 12, 58, 24, "T_b:"),
    EDIT(1404, "DLG_TEMP_BOTTOM", 38, 56, 50),
    LABEL(1407, 92, 58, 20, "x"),
    LABEL(-1, 120, 58, 24, "m_b:"),
    EDIT(1405, "DLG_MOISTURE_BOTTOM", 146, 56, 50),
    LABEL(1409, 200, 58, 20, "x"),
    {CT_CHECKBOX, 1410, "DLG_UNIFORM", 12, 78, 150, 10, 0, "Constant through the thickness"},
    BUTTON(351, "DLG_SELECT2", 182, 76, 46, "Apply"),
    {CT_GROUPBOX, -1, "IDC_STATIC", 240, 4, 178, 96, 0, "Strength set"},
    {CT_COMBOBOX, 1411, "DLG_CASE2", 246, 16, 166, 80, 0, nullptr},
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 104, 412, 124, 0, "Status for case plies"},
    {CT_LISTVIEW, 106, "DLG_LIST", 12, 116, 400, 88, 0, nullptr},
    BUTTON(383, "DLG_SET", 12, 208, 70, "Ply setting..."),
    BUTTON(DLG_OK, "DLG_OK", 270, 234, 46, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 321, 234, 46, "Cancel"),
    BUTTON(DLG_HELP, "DLG_HELP", 372, 234, 46, "Help"),
    END_OF_CONTROLS,
};

// Label 1412 starts empty and has an id, unlike the fixed captions with -1, so that the ply can be
// shown in it at run time.
const ControlTemplate CaseEnvPlySetControls[] = {
    LABEL(-1, 6, 8, 60, "Ply"),
    LABEL(1412, 70, 8, 130, ""),
    LABEL(-1, 6, 26, 60, "Environment"),
    {CT_COMBOBOX, 1232, "DLG_ENVIRONMENT", 70, 24, 130, 80, 0, nullptr},
    LABEL(-1, 6, 46, 60, "Strength set"),
    {CT_COMBOBOX, 1235, "DLG_STRENGTH", 70, 44, 130, 80, 0, nullptr},
    {CT_CHECKBOX, 1413, "DLG_CHECK", 6, 66, 150, 10, 0, "Lock for future changes"},
    BUTTON(DLG_OK, "DLG_OK", 52, 86, 46, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 103, 86, 46, "Cancel"),
    BUTTON(DLG_HELP, "DLG_HELP", 154, 86, 46, "Help"),
    END_OF_CONTROLS,
};

// Titles repeat, as with the two "Composition" dialogs, so only the name in the first column
// identifies a template. The row of null pointers ends the table, because registration receives no
// count; a new dialog must go above it.
const DialogTemplate EditorTemplates[] = {
    {"CASEENVIRONMENTDLG", "Case environment / strength set", CaseEnvironmentControls, 0},
    {"CASEENVPLYSETDLG", "Case environment - Ply settings", CaseEnvPlySetControls, 0},
    {"USEREXTVARDLG", "Edit extension variables", UserExtVarControls, 0},
    {"OBJEXTVARDLG", "Edit extension variables", ObjExtVarControls, 0},
    {"FIBERDLG", "Fiber specification", FiberControls, 0},
    {"FIBERCOMPDLG", "Composition", FiberCompControls, 0},
    {"MATRIXCOMPDLG", "Composition", MatrixCompControls, 0},
    {"PRODUCTDLG", "Product data", ProductControls, 0},
    {"FIBERMATRIXMECHDLG", "Mechanical data", MechanicalControls, 0},
    {"FIBERENGCONSTDLG", "Engineering constants", FiberEngConstControls, 0},
    {"MATRIXENGCONSTDLG", "Engineering constants", MatrixEngConstControls, 0},
    {"FIBEREXPCOEFDLG", "Expansion coefficients", FiberExpCoefControls, 0},
    {"MATRIXEXPCOEFDLG", "Expansion coefficients", MatrixExpCoefControls, 0},
    {"PLYOPERENV", "Operating environment", OperEnvControls, 0},
    {"PROCESSINGDLG", "Processing data", ProcessingControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

// The tables above are local to this source file, so this function is their only way out. They
// have static storage and stay valid for the whole run, even if the registry keeps just the
// pointers.
void RegisterEditorTemplates()
{
    AppRegisterDialogTemplates(EditorTemplates);
    // These three tables are defined in other source files. A const array at namespace scope is
    // local to its file by default, so those files need the extern declarations of the header for
    // the link to succeed.
    AppRegisterDialogTemplates(LoadEditorTemplates);
    AppRegisterDialogTemplates(LaminateEditorTemplates);
    AppRegisterDialogTemplates(PlyEditorTemplates);
}
