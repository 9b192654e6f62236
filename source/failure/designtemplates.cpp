// The dialog templates of the laminate design tools: the design tool dialog,
// its three specification pages, the reference environments of plies and the
// laminate creation dialog.
#include "failure/failure.h"

#include "gui/app.h"

namespace {

// The design tool dialog: objects to rate, the pages with their marks, the
// hidden target structure, the options and the result macros.
const ControlTemplate DesignToolControls[] = {
    {CT_LABEL, 381, nullptr, 8, 8, 100, 10, 0, "Laminates"},
    {CT_LISTBOX, 206, "DLG_LIST_OBJECTS", 8, 20, 112, 142, 0, nullptr},
    {CT_PUSHBUTTON, 350, "DLG_SELECT", 8, 166, 60, 14, 0, "Select..."},
    {CT_GROUPBOX, -1, nullptr, 128, 4, 196, 180, 0, "Design specification"},
    {CT_PUSHBUTTON, 117, "DLG_PAGE_LAYUP", 136, 18, 120, 14, 0, "Laminate lay-up"},
    {CT_LABEL, 116, "DLG_MARK_LAYUP", 262, 20, 56, 10, 0, " "},
    {CT_PUSHBUTTON, 578, "DLG_PAGE_LOADS", 136, 36, 120, 14, 0, "Load carrying capab."},
    {CT_LABEL, 587, "DLG_MARK_LOADS", 262, 38, 56, 10, 0, " "},
    {CT_PUSHBUTTON, 369, "DLG_PAGE_ENGCONST", 136, 54, 120, 14, 0, "Engineering constants"},
    {CT_LABEL, 370, "DLG_MARK_ENGCONST", 262, 56, 56, 10, 0, " "},
    {CT_PUSHBUTTON, 579, "DLG_PAGE_DEFORM", 136, 72, 120, 14, 0, "Deformations"},
    {CT_LABEL, 586, "DLG_MARK_DEFORM", 262, 74, 56, 10, 0, " "},
    {CT_PUSHBUTTON, 375, "DLG_PAGE_EXPANSION", 136, 90, 120, 14, 0, "Expansion coefficients"},
    {CT_LABEL, 368, "DLG_MARK_EXPANSION", 262, 92, 56, 10, 0, " "},
    {CT_PUSHBUTTON, 580, "DLG_PAGE_QUANT", 136, 108, 120, 14, 0, "Other quantitative attr."},
    {CT_LABEL, 584, "DLG_MARK_QUANT", 262, 110, 56, 10, 0, " "},
    {CT_PUSHBUTTON, 347, "DLG_PAGE_STRENGTH", 136, 126, 120, 14, 0, "Strength"},
    {CT_LABEL, 583, "DLG_MARK_STRENGTH", 262, 128, 56, 10, 0, " "},
    {CT_PUSHBUTTON, 581, "DLG_PAGE_QUAL", 136, 144, 120, 14, 0, "Other qualitative attr."},
    {CT_LABEL, 582, "DLG_MARK_QUAL", 262, 146, 56, 10, 0, " "},
    {CT_PUSHBUTTON, 394, "DLG_VIEW", 136, 164, 60, 14, 0, "View"},
    {CT_GROUPBOX, 1091, nullptr, 128, 188, 196, 36, 0, "Target structure"},
    {CT_RADIOBUTTON, 550, "DLG_RB_LAMINATE", 136, 204, 56, 12, 0, "Laminate"},
    {CT_RADIOBUTTON, 766, "DLG_RB_PLATE", 194, 204, 40, 12, 0, "Plate"},
    {CT_PUSHBUTTON, 1101, "DLG_DIMENSIONS", 236, 202, 50, 14, 0, "Dimensions"},
    {CT_LABEL, 1102, "DLG_MARK_DIMENSIONS", 290, 204, 30, 10, 0, " "},
    {CT_GROUPBOX, -1, nullptr, 4, 188, 320, 40, 0, "Analysis"},
    {CT_LABEL, 100, "DLG_OPTIONS_TEXT", 10, 200, 200, 24, 0, " "},
    {CT_PUSHBUTTON, 357, "DLG_OPTIONS", 216, 204, 102, 14, 0, "Analysis options..."},
    {CT_LABEL, -1, nullptr, 8, 238, 30, 10, 0, "Report"},
    {CT_COMBOBOX, 1137, "DLG_RESULTMACRO", 40, 236, 284, 60, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 8, 258, 56, 14, 0, "OK"},
    {CT_PUSHBUTTON, 149, "DLG_CLOSE", 70, 258, 56, 14, 0, "Close"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 132, 258, 56, 14, 0, "Help"},
    {CT_PUSHBUTTON, 657, "DLG_OPTIMIZE", 268, 258, 56, 14, 0, "Optimize..."},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The lay-up page: ply types, stacking rules and layer angles.
const ControlTemplate LayupPageControls[] = {
    {CT_GROUPBOX, -1, nullptr, 4, 4, 110, 92, 0, "Ply types"},
    {CT_CHECKBOX, 315, "DLG_CB_REINFORCED", 10, 18, 100, 12, 0, "Reinforced"},
    {CT_CHECKBOX, 316, "DLG_CB_HOMOGENEOUS", 10, 33, 100, 12, 0, "Homogeneous"},
    {CT_CHECKBOX, 317, "DLG_CB_HONEYCOMB", 10, 48, 100, 12, 0, "Honeycomb core"},
    {CT_CHECKBOX, 318, "DLG_CB_HOMCORE", 10, 63, 100, 12, 0, "Homogeneous core"},
    {CT_CHECKBOX, 751, "DLG_CB_ADHESIVE", 10, 78, 100, 12, 0, "Adhesive"},
    {CT_GROUPBOX, -1, nullptr, 4, 100, 110, 48, 0, "Stacking"},
    {CT_CHECKBOX, 588, "DLG_CB_SYMMETRIC", 10, 114, 100, 12, 0, "Symmetric"},
    {CT_CHECKBOX, 589, "DLG_CB_BALANCED", 10, 130, 100, 12, 0, "Balanced"},
    {CT_GROUPBOX, -1, nullptr, 120, 4, 206, 144, 0, "Layer angles"},
    {CT_RADIOBUTTON, 383, "DLG_RB_ANGLESET", 128, 18, 80, 12, 0, "Angle set"},
    {CT_RADIOBUTTON, 590, "DLG_RB_ANGLERANGE", 214, 18, 80, 12, 0, "Angle range"},
    {CT_LABEL, -1, nullptr, 128, 34, 70, 10, 0, "Layer angles"},
    {CT_LISTBOX, 106, "DLG_LIST_ANGLES", 128, 46, 60, 62, 0, nullptr},
    {CT_LABEL, -1, nullptr, 256, 34, 66, 10, 0, "Allowed angles (±)"},
    {CT_LISTBOX, 224, "DLG_LIST_ALLOWED", 256, 46, 62, 62, 0, nullptr},
    {CT_PUSHBUTTON, 220, "DLG_ADD", 194, 56, 56, 14, 0, "Add ->"},
    {CT_PUSHBUTTON, 221, "DLG_REMOVE", 194, 74, 56, 14, 0, "<- Remove"},
    {CT_LABEL, -1, nullptr, 128, 114, 50, 10, 0, "Layer angle"},
    {CT_EDIT, 136, "DLG_ANGLE", 180, 112, 40, 13, 0, nullptr},
    {CT_LABEL, -1, nullptr, 128, 132, 24, 10, 0, "From"},
    {CT_EDIT, 358, "DLG_FROM", 154, 130, 40, 13, 0, nullptr},
    {CT_LABEL, -1, nullptr, 206, 132, 16, 10, 0, "To"},
    {CT_EDIT, 359, "DLG_TO", 224, 130, 40, 13, 0, nullptr},
    {CT_LABEL, -1, nullptr, 270, 132, 40, 10, 0, "degrees"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 148, 156, 56, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 210, 156, 56, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 270, 156, 56, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The attribute page of a quantitative group: criteria with constraint and
// objective.
const ControlTemplate AttributePageControls[] = {
    {CT_LABEL, -1, nullptr, 8, 6, 90, 10, 0, "Design attributes"},
    {CT_LISTBOX, 106, "DLG_LIST_ATTRIBUTES", 8, 18, 90, 80, 0, nullptr},
    {CT_PUSHBUTTON, 220, "DLG_ADD", 104, 34, 56, 14, 0, "Add ->"},
    {CT_PUSHBUTTON, 221, "DLG_REMOVE", 104, 54, 56, 14, 0, "<- Remove"},
    {CT_LABEL, -1, nullptr, 166, 6, 90, 10, 0, "Selected attributes"},
    {CT_LISTBOX, 224, "DLG_LIST_SELECTED", 166, 18, 90, 80, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 4, 104, 256, 34, 0, "Constraint"},
    {CT_LABEL, -1, nullptr, 10, 120, 22, 10, 0, "From"},
    {CT_EDIT, 358, "DLG_CONSTR_FROM", 34, 118, 54, 13, 0, nullptr},
    {CT_LABEL, 567, "DLG_UNIT_CFROM", 92, 120, 34, 10, 0, " "},
    {CT_LABEL, -1, nullptr, 132, 120, 14, 10, 0, "To"},
    {CT_EDIT, 359, "DLG_CONSTR_TO", 148, 118, 54, 13, 0, nullptr},
    {CT_LABEL, 565, "DLG_UNIT_CTO", 206, 120, 50, 10, 0, " "},
    {CT_GROUPBOX, -1, nullptr, 4, 142, 256, 82, 0, "Objective"},
    {CT_CHECKBOX, 590, "DLG_CB_OBJRANGE", 10, 156, 80, 12, 0, "Objective range"},
    {CT_LABEL, -1, nullptr, 10, 174, 22, 10, 0, "From"},
    {CT_EDIT, 593, "DLG_OBJ_FROM", 34, 172, 54, 13, 0, nullptr},
    {CT_LABEL, 288, "DLG_UNIT_OFROM", 92, 174, 34, 10, 0, " "},
    {CT_LABEL, -1, nullptr, 132, 174, 14, 10, 0, "To"},
    {CT_EDIT, 594, "DLG_OBJ_TO", 148, 172, 54, 13, 0, nullptr},
    {CT_LABEL, 289, "DLG_UNIT_OTO", 206, 174, 50, 10, 0, " "},
    {CT_CHECKBOX, 241, "DLG_CB_MINIMIZE", 10, 192, 60, 12, 0, "Minimize"},
    {CT_CHECKBOX, 239, "DLG_CB_MAXIMIZE", 74, 192, 60, 12, 0, "Maximize"},
    {CT_LABEL, -1, nullptr, 10, 208, 30, 10, 0, "Weight"},
    {CT_EDIT, 592, "DLG_WEIGHT", 42, 206, 46, 13, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 8, 232, 56, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 70, 232, 56, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 132, 232, 56, 14, 0, "Help"},
    {CT_PUSHBUTTON, 155, "DLG_UNITS", 200, 232, 56, 14, 0, "Units..."},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The qualitative page: criteria with their allowed values.
const ControlTemplate QualitativePageControls[] = {
    {CT_LABEL, -1, nullptr, 8, 6, 90, 10, 0, "Design attributes"},
    {CT_LISTBOX, 106, "DLG_LIST_ATTRIBUTES", 8, 18, 90, 60, 0, nullptr},
    {CT_PUSHBUTTON, 220, "DLG_ADD", 104, 28, 56, 14, 0, "Add ->"},
    {CT_PUSHBUTTON, 221, "DLG_REMOVE", 104, 48, 56, 14, 0, "<- Remove"},
    {CT_LABEL, -1, nullptr, 166, 6, 90, 10, 0, "Selected attributes"},
    {CT_LISTBOX, 224, "DLG_LIST_SELECTED", 166, 18, 90, 60, 0, nullptr},
    {CT_LABEL, -1, nullptr, 8, 86, 90, 10, 0, "Values"},
    {CT_LISTBOX, 596, "DLG_LIST_VALUES", 8, 98, 90, 80, 0, nullptr},
    {CT_PUSHBUTTON, 598, "DLG_ADD_VALUE", 104, 110, 56, 14, 0, "Add ->"},
    {CT_PUSHBUTTON, 599, "DLG_REMOVE_VALUE", 104, 130, 56, 14, 0, "<- Remove"},
    {CT_LABEL, -1, nullptr, 166, 86, 90, 10, 0, "Allowed values"},
    {CT_LISTBOX, 597, "DLG_LIST_ALLOWED", 166, 98, 90, 80, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 76, 186, 56, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 138, 186, 56, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 200, 186, 56, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The reference environments of the plies a ply evaluation rates.
const ControlTemplate ReferenceEnvControls[] = {
    {CT_LABEL, -1, nullptr, 8, 6, 90, 10, 0, "Plies"},
    {CT_LISTBOX, 106, "DLG_LIST_PLIES", 8, 18, 100, 84, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 114, 4, 150, 98, 0, "Reference environment"},
    {CT_LABEL, 491, "DLG_TXT_TR", 120, 22, 50, 10, 0, "T_r"},
    {CT_EDIT, 121, "DLG_TR", 172, 20, 50, 13, 0, nullptr},
    {CT_LABEL, 288, "DLG_UNIT_TR", 226, 22, 34, 10, 0, " "},
    {CT_LABEL, 492, "DLG_TXT_MR", 120, 42, 50, 10, 0, "m_r"},
    {CT_EDIT, 123, "DLG_MR", 172, 40, 50, 13, 0, nullptr},
    {CT_LABEL, 289, "DLG_UNIT_MR", 226, 42, 34, 10, 0, " "},
    {CT_LABEL, 337, "DLG_TXT_TCURE", 120, 66, 60, 10, 0, " "},
    {CT_LABEL, 652, "DLG_TCURE", 182, 66, 60, 10, 0, " "},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 84, 110, 56, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 146, 110, 56, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 208, 110, 56, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The laminate creation dialog: the evaluated plies and the representative
// laminate of the chosen one.
const ControlTemplate LaminateCreationControls[] = {
    {CT_LABEL, -1, nullptr, 8, 6, 90, 10, 0, "Evaluated plies"},
    {CT_LISTBOX, 106, "DLG_LIST_PLIES", 8, 18, 100, 120, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 114, 4, 170, 134, 0, "Representative laminate"},
    {CT_LABEL, -1, nullptr, 120, 20, 80, 10, 0, "Preference value"},
    {CT_LABEL, 572, "DLG_PVALUE", 204, 20, 76, 10, 0, "-"},
    {CT_LABEL, -1, nullptr, 120, 36, 80, 10, 0, "Core ply"},
    {CT_LABEL, 655, "DLG_CORE", 204, 36, 76, 10, 0, "-"},
    {CT_LABEL, 381, "DLG_TXT_SHARE1", 120, 56, 80, 10, 0, "p_(-°) ="},
    {CT_LABEL, 658, "DLG_SHARE1", 204, 56, 76, 10, 0, "-"},
    {CT_LABEL, 728, "DLG_TXT_SHARE2", 120, 72, 80, 10, 0, "p_(-°) ="},
    {CT_LABEL, 659, "DLG_SHARE2", 204, 72, 76, 10, 0, "-"},
    {CT_LABEL, 732, "DLG_TXT_SHARE3", 120, 88, 80, 10, 0, "p_(-°) ="},
    {CT_LABEL, 660, "DLG_SHARE3", 204, 88, 76, 10, 0, "-"},
    {CT_LABEL, 733, "DLG_TXT_H", 120, 108, 80, 10, 0, "h ="},
    {CT_LABEL, 661, "DLG_H", 204, 108, 76, 10, 0, "-"},
    {CT_LABEL, -1, nullptr, 120, 122, 80, 10, 0, "h_C/h ="},
    {CT_LABEL, 662, "DLG_HC_RATIO", 204, 122, 76, 10, 0, "-"},
    {CT_LABEL, -1, nullptr, 8, 148, 30, 10, 0, "Report"},
    {CT_COMBOBOX, 1137, "DLG_RESULTMACRO", 40, 146, 244, 60, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 104, 168, 56, 14, 0, "OK"},
    {CT_PUSHBUTTON, 149, "DLG_CLOSE", 166, 168, 56, 14, 0, "Close"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 228, 168, 56, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The first column is the key by which designtools.cpp opens a dialog, so a renamed row must be
// renamed in the AppRunDialog and AppOpenModelessDialog calls too. The ids in the control arrays
// must likewise agree with the DesignToolControl values there. An id needs to be distinct just
// within its own dialog, since controls are looked up by dialog and id: 590 is a radio button on
// the lay-up page and a check box on the attribute page. In DesignToolControls the target
// structure box and the analysis box both start at y 188 and overlap; Initialise hides the target
// controls, and showing them again needs a new layout.
const DialogTemplate DesignTemplates[] = {
    {"DSPLAMEVALDLG", "Laminate evaluation", DesignToolControls, 0},
    {"DSPLAMEVALAYUPDLG", "Design specification - laminate lay-up", LayupPageControls, 0},
    {"DSPLAMEVAPARADLG", "Design specification", AttributePageControls, 0},
    {"DSPLAMEVAOQUALDLG", "Design specification - other qualitative attributes", QualitativePageControls, 0},
    {"LAMCENVDLG", "Reference enviroments of plies", ReferenceEnvControls, 0},
    {"LAMCPLYEVALDLG", "Laminate creation - optimization", LaminateCreationControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

// Makes the dialogs known by name; it has to run before the first of them is opened. The table and
// its control arrays sit in an unnamed namespace, so this call is the one way other files reach
// them. DSPLAMEVAPARADLG is registered once but serves several specification pages: RunPage passes
// the id of the pressed button as the start value, and the page procedure tells the groups apart
// by it. The title given for DSPLAMEVALDLG is a default, since Initialise sets a title for the
// laminate or the ply evaluation.
void RegisterDesignDialogTemplates()
{
    // Just the pointer is passed, without a count, so the row of null pointers must stay last in
    // the table, as CT_END must stay last in each control array. A new template goes before that
    // row. The table, the arrays and their string literals have static storage duration, so the
    // pointers stay valid until the program ends, whether or not the rows are copied on
    // registration.
    AppRegisterDialogTemplates(DesignTemplates);
}
