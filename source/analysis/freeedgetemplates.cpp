// The templates of the free-edge analysis dialogs (specification, mesh
// parameters, results) and their registration with the App layer and the
// analysis menu dispatch.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"

namespace {

// These macros expand to brace initialisers in the field order type, id, class, x, y, width,
// height, style, text, so they work only inside a ControlTemplate array. Group boxes take id -1
// because no code addresses them. Button, radio, label and edit heights are fixed here; a control
// that needs another height is written out in full.
#define GROUP(text, x, y, width, height) {CT_GROUPBOX, -1, "DLG_GROUP", x, y, width, height, 0, text}
#define BUTTON(id, text, x, y, width) {CT_PUSHBUTTON, id, "DLG_BUTTON", x, y, width, 14, 0, text}
#define RADIO(id, text, x, y) {CT_RADIOBUTTON, id, "DLG_RADIO", x, y, 24, 10, 0, text}
#define LABEL(id, text, x, y, width) {CT_LABEL, id, "DLG_LABEL", x, y, width, 8, 0, text}
#define EDIT(id, x, y, width) {CT_EDIT, id, "DLG_EDIT", x, y, width, 12, 0, nullptr}
#define LIST(id, x, y, width, height, style) {CT_LISTBOX, id, "DLG_LIST", x, y, width, height, style, nullptr}
// The arrays are registered without a length, so this CT_END row has to stay last in each of them.
#define END {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}

// The ids must match the FreeEdgeControl values that the specification's dialog procedure switches
// on. The mesh summary label 250 is written out because it is 12 high where LABEL gives 8. The
// button row ends flush with the groups: 208 + 50 = 258 = 6 + 252.
const ControlTemplate SpecControls[] = {
    GROUP("Laminates", 6, 4, 252, 62),
    LIST(206, 12, 16, 170, 44, 0),
    BUTTON(350, "Select", 190, 16, 60),
    GROUP("Loads", 6, 70, 252, 62),
    LIST(214, 12, 82, 170, 44, 0),
    BUTTON(351, "Select", 190, 82, 60),
    GROUP("Mesh", 6, 136, 252, 50),
    {CT_LABEL, 250, "DLG_LABEL", 12, 148, 240, 12, 0, "Text"},
    BUTTON(107, "Mesh parameters...", 174, 166, 76),
    BUTTON(DLG_OK, "OK", 98, 192, 50),
    BUTTON(DLG_CANCEL, "Cancel", 153, 192, 50),
    BUTTON(DLG_HELP, "Help", 208, 192, 50),
    END,
};

// One row per NZE: its radio, then its thicknesses top to bottom (edits for
// what the user gives, labels for what follows).
const ControlTemplate MeshControls[] = {
    GROUP("Elements per layer ( NZE ) and their thicknesses [ % ] ( Z-BIAS ), top to bottom", 6, 4, 290, 98),
    RADIO(258, "1", 12, 18),
    LABEL(491, "100", 46, 19, 40),
    RADIO(260, "2", 12, 34),
    LABEL(492, "50", 46, 35, 40),
    LABEL(493, "50", 92, 35, 40),
    RADIO(267, "3", 12, 50),
    EDIT(494, 44, 49, 40),
    LABEL(498, " ", 92, 51, 40),
    LABEL(499, " ", 138, 51, 40),
    RADIO(291, "4", 12, 66),
    EDIT(495, 44, 65, 40),
    LABEL(500, " ", 92, 67, 40),
    LABEL(501, " ", 138, 67, 40),
    LABEL(502, " ", 184, 67, 40),
    RADIO(293, "5", 12, 82),
    EDIT(496, 44, 81, 40),
    EDIT(497, 90, 81, 40),
    LABEL(503, " ", 138, 83, 40),
    LABEL(504, " ", 184, 83, 40),
    LABEL(505, " ", 230, 83, 40),
    GROUP("Width sections", 6, 106, 290, 72),
    LABEL(-1, "Section widths [ % ] ( Y-BIAS )", 60, 118, 112),
    LABEL(-1, "Number of elements ( NYE )", 178, 118, 112),
    LABEL(-1, "1st section", 12, 132, 44),
    EDIT(181, 60, 130, 100),
    EDIT(182, 178, 130, 100),
    LABEL(-1, "2nd section", 12, 146, 44),
    EDIT(184, 60, 144, 100),
    EDIT(185, 178, 144, 100),
    LABEL(-1, "3rd section", 12, 160, 44),
    EDIT(187, 60, 158, 100),
    EDIT(188, 178, 158, 100),
    BUTTON(DLG_OK, "OK", 136, 184, 50),
    BUTTON(DLG_CANCEL, "Cancel", 191, 184, 50),
    BUTTON(DLG_HELP, "Help", 246, 184, 50),
    END,
};

// DLG_OK and DLG_CANCEL keep their codes and only read Show and Close here. The interface list 106
// is the one list with CS_MULTI, so several interfaces can be picked at once.
const ControlTemplate ResultControls[] = {
    LABEL(-1, "Laminate", 6, 4, 120),
    LIST(627, 6, 14, 124, 50, 0),
    LABEL(-1, "Load", 136, 4, 120),
    LIST(622, 136, 14, 144, 50, 0),
    LABEL(-1, "Mesh", 6, 68, 120),
    LIST(624, 6, 78, 274, 30, 0),
    LABEL(-1, "Interfaces", 6, 112, 120),
    LIST(106, 6, 122, 124, 58, CS_MULTI),
    LABEL(-1, "Report", 136, 112, 120),
    {CT_COMBOBOX, 1137, "DLG_COMBO", 136, 122, 144, 60, 0, nullptr},
    BUTTON(DLG_OK, "Show", 120, 186, 50),
    BUTTON(DLG_CANCEL, "Close", 175, 186, 50),
    BUTTON(DLG_HELP, "Help", 230, 186, 50),
    END,
};

// Dialogs are opened by the name in the first column, as FESDLG and FESOLMESHDLG are by the
// specification code, so a rename has to be made in both places. The null row ends the table, as
// no count is passed on.
const DialogTemplate FreeEdgeTemplates[] = {
    {"FESDLG", "Laminate free edge - analysis specification", SpecControls, 0},
    {"FESOLMESHDLG", "Laminate free edge - Mesh parameters", MeshControls, 0},
    {"FERESULTDLG", "Laminate free edge - FE result", ResultControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

#undef GROUP
#undef BUTTON
#undef RADIO
#undef LABEL
#undef EDIT
#undef LIST
#undef END

} // namespace

void RegisterFreeEdgeDialogs()
{
    // The templates have to be known before an opener can create a dialog from them by name.
    AppRegisterDialogTemplates(FreeEdgeTemplates);
    // Slot 36 is the number the specification code also uses as KindFreeEdge and MenuSlotInput; a
    // change here has to be made there too.
    RegisterAnalysisSpecOpener(36, OpenFreeEdgeSpecDialog);
    RegisterAnalysisSpecOpener(37, OpenFreeEdgeResultDialog);
}
