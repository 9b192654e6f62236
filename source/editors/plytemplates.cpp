// The dialog templates of the ply editor and its pages.
#include "editors/editors_internal.h"

namespace {

// Closes a control table. The templates pass a table as a bare pointer without a count, so each
// table needs this row last.
#define END_OF_CONTROLS {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}
// All row macros fill the same fields in the same order: type, id, name, x, y, width, height, a
// zero and the text. Buttons are 14 high throughout.
#define BUTTON(id, name, x, y, w, text) {CT_PUSHBUTTON, id, name, x, y, w, 14, 0, text}
// Labels given -1 have fixed text. Those with an empty text carry an id of their own, so that code
// can address them and set it.
#define LABEL(id, x, y, w, text) {CT_LABEL, id, "IDC_STATIC", x, y, w, 8, 0, text}
// The tables place a field 2 units above its label, as with label y 24 and field y 22, so that the
// 8-high text sits in the middle of the 12-high field.
#define EDIT(id, name, x, y, w) {CT_EDIT, id, name, x, y, w, 12, 0, nullptr}
// Stacked 12 apart in the tables, which leaves 2 units between buttons.
#define RADIO(id, name, x, y, w, text) {CT_RADIOBUTTON, id, name, x, y, w, 10, 0, text}
// Only a frame: the controls inside are separate rows with dialog coordinates, not offsets from
// the box. The box at 162, 24 in PlyControls has its first radio button at 168, 36. Moving a box
// means moving its contents as well.
#define GROUP(x, y, w, h, text) {CT_GROUPBOX, -1, "IDC_STATIC", x, y, w, h, 0, text}

// OK, Cancel, Units... and Help in a row at height y.
#define UNIT_BUTTONS(x, y)                                                                                         \
    BUTTON(DLG_OK, "DLG_OK", x, y, 44, "OK"), BUTTON(DLG_CANCEL, "DLG_CANCEL", x + 48, y, 44, "Cancel"),             \
        BUTTON(155, "DLG_UNITS", x + 96, y, 44, "Units..."), BUTTON(DLG_HELP, "DLG_HELP", x + 144, y, 44, "Help")
// The row without Units..., where Help takes that place at x + 96. It is 140 wide, against 188 for
// UNIT_BUTTONS. Both leave out the last comma, which the table using them must add.
#define OK_BUTTONS(x, y)                                                                                           \
    BUTTON(DLG_OK, "DLG_OK", x, y, 44, "OK"), BUTTON(DLG_CANCEL, "DLG_CANCEL", x + 48, y, 44, "Cancel"),             \
        BUTTON(DLG_HELP, "DLG_HELP", x + 96, y, 44, "Help")

// The radio button ids do not follow the order on screen: the behaviour column runs 319, 321, 320,
// 322. A choice must therefore be found by its id, not by counting from the first. The data
// buttons step by 18 and the last ends at y 256, so one more needs the bottom row at 262 moved.
// Ids need to be unique only within one table: 314 is the name field here and a heading label on
// the other pages.
const ControlTemplate PlyControls[] = {
    LABEL(-1, 6, 8, 30, "Ply:"),
    EDIT(314, "DLG_IDENTIFICATION", 38, 6, 200),
    BUTTON(313, "DLG_KEYWORDS", 244, 5, 60, "Keywords..."),
    GROUP(6, 24, 150, 84, "Physical nature"),
    RADIO(1309, "DLG_REINFORCED_UNI", 12, 36, 140, "Reinforced ply, unidirectional"),
    RADIO(315, "DLG_REINFORCED", 12, 48, 140, "Reinforced ply, other"),
    RADIO(316, "DLG_HOMOGENEOUS", 12, 60, 140, "Homogeneous ply"),
    RADIO(751, "DLG_ADHESIVE", 12, 72, 140, "Adhesive ply"),
    RADIO(317, "DLG_HONEYCOMB", 12, 84, 140, "Core ply, honeycomb"),
    RADIO(318, "DLG_CORE", 12, 96, 140, "Core ply, foam / other"),
    GROUP(162, 24, 142, 60, "Mechanical behavior"),
    RADIO(319, "DLG_ORTHOTROPIC", 168, 36, 130, "Orthotropic"),
    RADIO(321, "DLG_TRANS23", 168, 48, 130, "23 Transversely isotropic"),
    RADIO(320, "DLG_TRANS12", 168, 60, 130, "12 Transversely isotropic"),
    RADIO(322, "DLG_ISOTROPIC", 168, 72, 130, "Isotropic"),
    BUTTON(323, "DLG_PHYSICAL", 6, 116, 110, "Composition"),
    LABEL(328, 120, 119, 14, ">>"),
    BUTTON(324, "DLG_MECHANICAL", 6, 134, 110, "Mechanical data"),
    LABEL(329, 120, 137, 14, ">>"),
    BUTTON(123, "DLG_MOISTURE", 6, 152, 110, "Moisture diffusion"),
    LABEL(122, 120, 155, 14, ">>"),
    BUTTON(603, "DLG_OPERENV", 6, 170, 110, "Operating environment"),
    LABEL(604, 120, 173, 14, ">>"),
    BUTTON(325, "DLG_PROCESSING", 6, 188, 110, "Processing data"),
    LABEL(330, 120, 191, 14, ">>"),
    BUTTON(326, "DLG_PRODUCT", 6, 206, 110, "Product data"),
    LABEL(331, 120, 209, 14, ">>"),
    BUTTON(327, "DLG_COMMENT", 6, 224, 110, "Comment"),
    LABEL(332, 120, 227, 14, ">>"),
    BUTTON(1461, "DLG_EXTVAR", 6, 242, 110, "Extension variables..."),
    LABEL(1462, 120, 245, 14, ">>"),
    GROUP(162, 114, 142, 142, "Description"),
    LABEL(100, 168, 126, 130, ""),
    LABEL(101, 168, 140, 130, ""),
    LABEL(102, 168, 154, 130, ""),
    LABEL(650, 168, 168, 130, ""),
    BUTTON(DLG_OK, "DLG_OK", 162, 262, 44, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 211, 262, 44, "Cancel"),
    BUTTON(DLG_HELP, "DLG_HELP", 260, 262, 44, "Help"),
    END_OF_CONTROLS,
};

// The thickness, density and areal-mass rows every composition page has.
#define COMPOSITION_ROWS                                                                                           \
    LABEL(314, 6, 6, 200, ""), LABEL(150, 6, 24, 110, "Thickness"), EDIT(134, "DLG_THICKNESS", 120, 22, 70),          \
        LABEL(151, 6, 40, 110, "Density"), EDIT(152, "DLG_DENSITY", 120, 38, 70),                                  \
        LABEL(153, 6, 56, 110, "Mass per unit area"), EDIT(154, "DLG_MASS", 120, 54, 70)

// Just the shared rows. The last shared field ends at y 66, and the buttons follow at 76.
const ControlTemplate PlyPhysicalControls[] = {
    COMPOSITION_ROWS,
    UNIT_BUTTONS(6, 76),
    END_OF_CONTROLS,
};

// The added rows start at y 72, below the shared ones, and must avoid the shared ids 314, 134 and
// 150 to 154. The combo box is given a height of 90, which reaches y 224 and passes the buttons at
// 156, so that height says nothing about where the next control can go.
const ControlTemplate ReinforcedControls[] = {
    COMPOSITION_ROWS,
    LABEL(-1, 6, 74, 110, "Fiber volume fraction V_f (%)"),
    EDIT(157, "DLG_FIBER", 120, 72, 70),
    LABEL(-1, 6, 90, 110, "Directionality f_1 (%)"),
    EDIT(158, "DLG_DIR1", 120, 88, 70),
    LABEL(-1, 6, 106, 110, "Directionality f_2 (%)"),
    EDIT(159, "DLG_DIR2", 120, 104, 70),
    LABEL(-1, 6, 124, 110, "Form of reinforcement:"),
    {CT_COMBOBOX, 160, "DLG_COMBO", 6, 134, 184, 90, 0, nullptr},
    UNIT_BUTTONS(6, 156),
    END_OF_CONTROLS,
};

// Has the same shared ids as the other two composition pages, so thickness, density and mass can
// be handled alike on all three. The labels of the two cell dimensions have ids, unlike the extra
// labels of the reinforced page.
const ControlTemplate HoneycombControls[] = {
    COMPOSITION_ROWS,
    LABEL(388, 6, 74, 110, "Cell diameter"),
    EDIT(389, "DLG_CELL", 120, 72, 70),
    LABEL(390, 6, 90, 110, "Cell wall thickness"),
    EDIT(391, "DLG_WALL", 120, 88, 70),
    LABEL(-1, 6, 108, 110, "Cell form"),
    {CT_COMBOBOX, 392, "DLG_CELLFORM", 120, 106, 70, 80, 0, nullptr},
    UNIT_BUTTONS(6, 128),
    END_OF_CONTROLS,
};

// Each page button has its own ">>" label 3 units lower on the same row. The two ids have no fixed
// distance: 369 goes with 370, 372 with 371, 375 with 368. Code that changes a mark must pair them
// explicitly. The page has no number fields of its own, hence the button row without Units....
const ControlTemplate MechanicalControls[] = {
    LABEL(314, 6, 6, 230, ""),
    LABEL(-1, 6, 22, 50, "Environment"),
    {CT_COMBOBOX, 1232, "DLG_ENVIRONMENT", 6, 32, 180, 90, 0, nullptr},
    BUTTON(245, "DLG_CREATE", 190, 31, 46, "Define..."),
    BUTTON(369, "DLG_ENGINEERING", 6, 52, 200, "Engineering constants..."),
    LABEL(370, 212, 55, 14, ">>"),
    BUTTON(372, "DLG_FIRSTSTRESS", 6, 70, 200, "First failure stresses and strains..."),
    LABEL(371, 212, 73, 14, ">>"),
    BUTTON(374, "DLG_FINALSTRESS", 6, 88, 200, "Ultimate stresses and strains..."),
    LABEL(373, 212, 91, 14, ">>"),
    BUTTON(375, "DLG_EXPANSION", 6, 106, 200, "Expansion coefficients..."),
    LABEL(368, 212, 109, 14, ">>"),
    BUTTON(286, "DLG_THERMAL", 6, 124, 200, "Thermal conductivity..."),
    LABEL(285, 212, 127, 14, ">>"),
    BUTTON(1227, "DLG_PROBABILISTIC", 6, 142, 200, "Statistical distributions..."),
    LABEL(1228, 212, 145, 14, ">>"),
    BUTTON(1529, "DLG_FRACTOUGH", 6, 160, 200, "Fracture toughness..."),
    LABEL(1530, 212, 163, 14, ">>"),
    OK_BUTTONS(92, 182),
    END_OF_CONTROLS,
};

// The edit id is not always the label id plus one: E_1 has label 257 and field 258, but G_12 has
// label 262 and field 261. The right-hand box is 100 high instead of 86 because it holds five
// constants, not four. The button row starts at 72 so that it ends at 260, level with the right
// edge of that box.
const ControlTemplate EngineeringControls[] = {
    LABEL(314, 6, 6, 250, ""),
    GROUP(6, 18, 124, 86, "In-plane engineering constants"),
    LABEL(256, 12, 28, 110, "Moduli"),
    LABEL(257, 12, 42, 40, "E_1:"),
    EDIT(258, "DLG_E1", 56, 40, 66),
    LABEL(259, 12, 56, 40, "E_2:"),
    EDIT(260, "DLG_E2", 56, 54, 66),
    LABEL(262, 12, 70, 40, "G_12:"),
    EDIT(261, "DLG_G12", 56, 68, 66),
    LABEL(264, 12, 84, 40, "nu_12:"),
    EDIT(263, "DLG_N12", 56, 82, 66),
    GROUP(136, 18, 124, 100, "Out-of-plane engineering constants"),
    LABEL(265, 142, 28, 110, "Moduli"),
    LABEL(266, 142, 42, 40, "E_3:"),
    EDIT(267, "DLG_E3", 186, 40, 66),
    LABEL(269, 142, 56, 40, "G_31:"),
    EDIT(268, "DLG_G31", 186, 54, 66),
    LABEL(271, 142, 70, 40, "G_23:"),
    EDIT(270, "DLG_G23", 186, 68, 66),
    LABEL(275, 142, 84, 40, "nu_13:"),
    EDIT(274, "DLG_N13", 186, 82, 66),
    LABEL(277, 142, 98, 40, "nu_23:"),
    EDIT(276, "DLG_N23", 186, 96, 66),
    UNIT_BUTTONS(72, 124),
    END_OF_CONTROLS,
};

// The empty labels 161, 166, 171 and 174 stand above the alpha and beta fields as captions to be
// set by id. Only one constant of each kind lies out of plane, so alpha_3 and beta_3 are placed
// level with alpha_1 and beta_1, and the rows between stay free.
const ControlTemplate ExpansionControls[] = {
    LABEL(314, 6, 6, 250, ""),
    GROUP(6, 18, 124, 86, "In-plane"),
    LABEL(161, 12, 28, 110, ""),
    LABEL(162, 12, 42, 40, "alpha_1:"),
    EDIT(163, "DLG_THERMAL1", 56, 40, 66),
    LABEL(164, 12, 56, 40, "alpha_2:"),
    EDIT(165, "DLG_THERMAL2", 56, 54, 66),
    LABEL(166, 12, 70, 110, ""),
    LABEL(167, 12, 84, 40, "beta_1:"),
    EDIT(168, "DLG_MOISTURE1", 56, 82, 66),
    LABEL(169, 12, 98, 40, "beta_2:"),
    EDIT(170, "DLG_MOISTURE2", 56, 96, 66),
    GROUP(136, 18, 124, 86, "Out-of-plane"),
    LABEL(171, 142, 28, 110, ""),
    LABEL(172, 142, 42, 40, "alpha_3:"),
    EDIT(173, "DLG_THERMAL3", 186, 40, 66),
    LABEL(174, 142, 70, 110, ""),
    LABEL(175, 142, 84, 40, "beta_3:"),
    EDIT(176, "DLG_MOISTURE3", 186, 82, 66),
    UNIT_BUTTONS(72, 124),
    END_OF_CONTROLS,
};

// Uses the field ids and names of the expansion page again: 163, 165 and 173 are alpha_1 to
// alpha_3 there and lambda_1 to lambda_3 here. Code shared by the two pages must know which dialog
// it serves before it picks a variable. The empty labels at x 150 leave room for a text beside
// each field.
const ControlTemplate ConductivityControls[] = {
    LABEL(314, 6, 6, 200, ""),
    GROUP(6, 18, 200, 44, "In-plane thermal conductivity"),
    LABEL(619, 12, 30, 60, "lambda_1:"),
    EDIT(163, "DLG_THERMAL1", 76, 28, 70),
    LABEL(288, 150, 30, 50, ""),
    LABEL(621, 12, 46, 60, "lambda_2:"),
    EDIT(165, "DLG_THERMAL2", 76, 44, 70),
    LABEL(289, 150, 46, 50, ""),
    GROUP(6, 66, 200, 28, "Through-the-thickness thermal conductivity"),
    LABEL(623, 12, 78, 60, "lambda_3:"),
    EDIT(173, "DLG_THERMAL3", 76, 76, 70),
    LABEL(745, 150, 78, 50, ""),
    UNIT_BUTTONS(12, 102),
    END_OF_CONTROLS,
};

// Takes 168, 170 and 176, the beta fields of the expansion page, for D_0, C_0 and E_0, and the
// side labels 288, 289 and 745 of the conductivity page. The second box adds 1046 and 1047 with
// side label 746. The text beside b is fixed, so that label has no id.
const ControlTemplate MoistureDiffusionControls[] = {
    LABEL(314, 6, 6, 200, ""),
    GROUP(6, 18, 200, 60, "Diffusivity (through-the-thickness)"),
    LABEL(-1, 12, 30, 60, "D_0:"),
    EDIT(168, "DLG_MOISTURE1", 76, 28, 70),
    LABEL(288, 150, 30, 50, ""),
    LABEL(-1, 12, 46, 60, "C_0:"),
    EDIT(170, "DLG_MOISTURE2", 76, 44, 70),
    LABEL(289, 150, 46, 50, ""),
    LABEL(-1, 12, 62, 60, "E_0:"),
    EDIT(176, "DLG_MOISTURE3", 76, 60, 70),
    LABEL(745, 150, 62, 50, ""),
    GROUP(6, 82, 200, 44, "Maximum moisture content"),
    LABEL(-1, 12, 94, 60, "a:"),
    EDIT(1046, "DLG_MOISTURE_a", 76, 92, 70),
    LABEL(746, 150, 94, 50, ""),
    LABEL(-1, 12, 110, 60, "b:"),
    EDIT(1047, "DLG_MOISTURE_b", 76, 108, 70),
    LABEL(-1, 150, 110, 54, "(exponent)"),
    UNIT_BUTTONS(12, 134),
    END_OF_CONTROLS,
};

} // namespace

// The name in the first field has to tell the dialogs apart, since three of them share the title
// "Composition". The row of nulls ends the array, so a new template goes above it.
const DialogTemplate PlyEditorTemplates[] = {
    {"PLYDIALOG", "Ply specification", PlyControls, 0},
    {"PLYPHYSICALDLG", "Composition", PlyPhysicalControls, 0},
    {"REINFORCEDDLG", "Composition", ReinforcedControls, 0},
    {"HONEYCOMBDLG", "Composition", HoneycombControls, 0},
    {"MECHANICALDLG", "Mechanical and thermal/moisture data", MechanicalControls, 0},
    {"ENGINEERINGDLG", "Engineering constants", EngineeringControls, 0},
    {"EXPDLG", "Expansion coefficients", ExpansionControls, 0},
    {"THERMALCONDLG", "Thermal conductivity", ConductivityControls, 0},
    {"MOISTDIFFDLG", "Moisture diffusion", MoistureDiffusionControls, 0},
    {nullptr, nullptr, nullptr, 0},
};
