// The dialog templates of the laminate load editor: the loading itself, its
// thermal and moisture loads, the statistical distributions of its parts and
// the external load components.
#include "editors/editors_internal.h"

namespace {

// Describes the four load dialogs as static tables of controls, built with short macros that fix
// the height of each control kind. LoadEditorTemplates at the end ties each table to the name
// under which a dialog is run. The ids are the link to the dialog procedures, which repeat them as
// their own constants, so an id must be changed in both places. Every control list has to finish
// with the entry defined here, as the tables carry no count.
#define END_OF_CONTROLS {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}
#define BUTTON(id, name, x, y, w, text) {CT_PUSHBUTTON, id, name, x, y, w, 14, 0, text}
#define LABEL(id, x, y, w, text) {CT_LABEL, id, "IDC_STATIC", x, y, w, 8, 0, text}
#define EDIT(id, name, x, y, w) {CT_EDIT, id, name, x, y, w, 12, 0, nullptr}
#define RADIO(id, name, x, y, w, text) {CT_RADIOBUTTON, id, name, x, y, w, 10, 0, text}
#define FRAME(id, x, y, w, h, text) {CT_GROUPBOX, id, "IDC_STATIC", x, y, w, h, 0, text}
// Three buttons 46 wide at steps of 51. Starting at x = 116 they stand at 116, 167 and 218 and end
// at 264, flush with the 258 wide frame that starts at 6.
#define OK_CANCEL_HELP(x, y)                                                                                          \
    BUTTON(DLG_OK, "DLG_OK", x, y, 46, "OK"), BUTTON(DLG_CANCEL, "DLG_CANCEL", x + 51, y, 46, "Cancel"),             \
        BUTTON(DLG_HELP, "DLG_HELP", x + 102, y, 46, "Help")

// The ">>" labels are the marks that UpdateLoadDlgMarkers handles, each placed beside the button
// it belongs to. Controls with id -1 are fixed text and frames that the dialog code does not
// address.
const ControlTemplate LoadControls[] = {
    LABEL(-1, 6, 8, 40, "Load:"),
    EDIT(314, "DLG_IDENTIFICATION", 48, 6, 150),
    BUTTON(313, "DLG_KEYWORDS", 204, 5, 60, "Keywords..."),
    FRAME(-1, 6, 24, 258, 40, "External load type"),
    RADIO(278, "DLG_FORCEM", 12, 36, 120, "Forces and moments"),
    RADIO(279, "DLG_NORMALIZED", 138, 36, 120, "Normalized stresses"),
    RADIO(280, "DLG_FORCE0", 12, 50, 120, "Forces, zero-curvature"),
    RADIO(281, "DLG_STRAINS", 138, 50, 120, "Strains and curvatures"),
    BUTTON(284, "DLG_EXTERNAL", 6, 72, 104, "External loads (E)..."),
    LABEL(283, 114, 75, 14, ">>"),
    BUTTON(286, "DLG_THERMAL", 6, 90, 104, "Thermal loads (T)..."),
    LABEL(285, 114, 93, 14, ">>"),
    BUTTON(123, "DLG_MOISTURE", 6, 108, 104, "Moisture loads (m)..."),
    LABEL(122, 114, 111, 14, ">>"),
    BUTTON(1227, "DLG_PROBABILISTIC", 6, 126, 104, "Statistical distributions..."),
    LABEL(1228, 114, 129, 14, ">>"),
    BUTTON(327, "DLG_COMMENT", 6, 144, 104, "Comment..."),
    LABEL(332, 114, 147, 14, ">>"),
    FRAME(-1, 134, 70, 130, 88, "Description"),
    LABEL(100, 140, 84, 118, ""),
    LABEL(101, 140, 98, 118, ""),
    LABEL(102, 140, 112, 118, ""),
    OK_CANCEL_HELP(116, 166),
    END_OF_CONTROLS,
};

// Serves moisture as well as temperature. The title and the two captions are replaced when the
// dialog opens, with the unit added. Ids need to be unique only within one dialog: 198 is a check
// box here and a push button in the component dialog.
const ControlTemplate ThermalLoadControls[] = {
    LABEL(314, 6, 6, 188, ""),
    LABEL(180, 6, 24, 70, "T_t"),
    EDIT(181, "DLG_T1", 80, 22, 70),
    LABEL(183, 6, 40, 70, "T_b"),
    EDIT(184, "DLG_T2", 80, 38, 70),
    {CT_CHECKBOX, 198, "DLG_CONSTANT", 6, 56, 188, 10, 0, "Constant through the thickness"},
    FRAME(-1, 6, 70, 188, 28, "Load vector"),
    RADIO(342, "DLG_CONST_VAR", 12, 82, 80, "Constant"),
    RADIO(341, "DLG_VARIABLE", 100, 82, 80, "Variable"),
    OK_CANCEL_HELP(48, 106),
    END_OF_CONTROLS,
};

// The combo boxes start without entries; InitLoadStatisticsDlg inserts the distribution names.
// Each combo and edit pair must match its row in StatisticsRows.
const ControlTemplate LoadStatisticsControls[] = {
    FRAME(1091, 6, 6, 188, 46, "Constant load"),
    LABEL(-1, 12, 20, 80, "Distribution:"),
    {CT_COMBOBOX, 402, "DLG_DISTRIBUTION", 96, 18, 90, 80, 0, nullptr},
    LABEL(-1, 12, 36, 80, "Coeff. of variation:"),
    EDIT(1231, "DLG_COEFFICIENT", 96, 34, 60),
    FRAME(1299, 6, 58, 188, 46, "Variable load"),
    LABEL(-1, 12, 72, 80, "Distribution:"),
    {CT_COMBOBOX, 1298, "DLG_DISTRIBUTION2", 96, 70, 90, 80, 0, nullptr},
    LABEL(-1, 12, 88, 80, "Coeff. of variation:"),
    EDIT(1300, "DLG_COEFFICIENT2", 96, 86, 60),
    OK_CANCEL_HELP(48, 112),
    END_OF_CONTROLS,
};

// The empty labels get their text and units at run time from the load type and component set. Each
// label and edit pair must match an entry of ComponentFields, which also decides the order in
// which the fields are read.
const ControlTemplate LoadComponentControls[] = {
    LABEL(314, 6, 6, 258, ""),
    FRAME(-1, 6, 18, 128, 104, "In-plane and shear"),
    LABEL(288, 62, 30, 66, ""),
    LABEL(181, 12, 44, 46, ""),
    EDIT(258, "DLG_E1", 62, 42, 66),
    LABEL(184, 12, 60, 46, ""),
    EDIT(260, "DLG_E2", 62, 58, 66),
    LABEL(187, 12, 76, 46, ""),
    EDIT(267, "DLG_E3", 62, 74, 66),
    LABEL(296, 12, 92, 46, ""),
    EDIT(297, "DLG_E7", 62, 90, 66),
    LABEL(333, 12, 108, 46, ""),
    EDIT(334, "DLG_E8", 62, 106, 66),
    FRAME(-1, 138, 18, 126, 104, "Bending"),
    LABEL(289, 194, 30, 66, ""),
    LABEL(290, 144, 44, 46, ""),
    EDIT(291, "DLG_E4", 194, 42, 64),
    LABEL(292, 144, 60, 46, ""),
    EDIT(293, "DLG_E5", 194, 58, 64),
    LABEL(294, 144, 76, 46, ""),
    EDIT(295, "DLG_E6", 194, 74, 64),
    BUTTON(198, "DLG_CONSTANT", 6, 130, 80, "Constant part..."),
    BUTTON(DLG_OK, "DLG_OK", 70, 150, 46, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 120, 150, 46, "Cancel"),
    BUTTON(155, "DLG_UNITS", 170, 150, 46, "Units..."),
    BUTTON(DLG_HELP, "DLG_HELP", 220, 150, 44, "Help"),
    END_OF_CONTROLS,
};

} // namespace

// The first column must equal the names passed to AppRunDialog. The titles of THERMALLOADDLG and
// VARIABLE1DLG are only initial ones, as their dialogs set new titles on opening. The row of null
// pointers ends the table.
const DialogTemplate LoadEditorTemplates[] = {
    {"LOADDLG", "Laminate load specification", LoadControls, 0},
    {"THERMALLOADDLG", "Thermal loads", ThermalLoadControls, 0},
    {"LAMLOADSTATDLG", "Statistical distributions", LoadStatisticsControls, 0},
    {"VARIABLE1DLG", "External loads", LoadComponentControls, 0},
    {nullptr, nullptr, nullptr, 0},
};
