// The dialog templates of the laminate editor: the laminate itself, its
// reference environment, the lay-up editor and its simplification.
#include "editors/editors_internal.h"

namespace {

// The CT_END type in the first field marks where an array of controls stops, so this entry has to
// come last, and controls placed after it would lie beyond the end mark.
#define END_OF_CONTROLS {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}
// The height is fixed at 14 and the style at 0. A button that needs another height or style has to
// be written out as a full entry.
#define BUTTON(id, name, x, y, w, text) {CT_PUSHBUTTON, id, name, x, y, w, 14, 0, text}
// Labels share one control name, so only the id tells them apart. Captions with fixed text mostly
// take -1, while a label that has to be addressed on its own needs an id of its own.
#define LABEL(id, x, y, w, text) {CT_LABEL, id, "IDC_STATIC", x, y, w, 8, 0, text}
// An edit is 12 high and a label 8, so a label sits two units lower on the same row: with the edit
// at y = 6 and the label at y = 8, both are centred on 12.
#define EDIT(id, name, x, y, w) {CT_EDIT, id, name, x, y, w, 12, 0, nullptr}
// Expands to three array entries without a comma after the last, so the user of the macro adds it.
// The buttons are 46 wide with gaps of 5, 148 in all: starting at x = 160 they end at 308, flush
// with the description box of the laminate dialog.
#define OK_CANCEL_HELP(x, y)                                                                                          \
    BUTTON(DLG_OK, "DLG_OK", x, y, 46, "OK"), BUTTON(DLG_CANCEL, "DLG_CANCEL", x + 51, y, 46, "Cancel"),             \
        BUTTON(DLG_HELP, "DLG_HELP", x + 102, y, 46, "Help")

// Ids other than -1 are unique only within one array: 117 is a button here but the lay-up edit
// field in LayupControls, and 314 is an edit here but a label there. Code that looks up an id must
// know which dialog it is in.
const ControlTemplate LaminateControls[] = {
    LABEL(-1, 6, 8, 40, "Laminate:"),
    EDIT(314, "DLG_IDENTIFICATION", 48, 6, 194),
    BUTTON(313, "DLG_KEYWORDS", 248, 5, 60, "Keywords..."),
    BUTTON(117, "DLG_LAYUP", 6, 26, 112, "Lay-up..."),
    LABEL(116, 122, 29, 12, ">>"),
    BUTTON(400, "DLG_REFENV", 6, 44, 112, "Reference environment..."),
    LABEL(401, 122, 47, 12, ">>"),
    BUTTON(1122, "DLG_SHEARS", 6, 62, 112, "Interlaminar shear strength..."),
    LABEL(1123, 122, 65, 12, ">>"),
    BUTTON(327, "DLG_COMMENT", 6, 80, 112, "Comment..."),
    LABEL(332, 122, 83, 12, ">>"),
    BUTTON(1461, "DLG_EXTVAR", 6, 98, 112, "Extension variables..."),
    LABEL(1462, 122, 101, 12, ">>"),
    {CT_GROUPBOX, -1, "IDC_STATIC", 138, 24, 170, 90, 0, "Description"},
    LABEL(100, 144, 36, 158, ""),
    LABEL(101, 144, 50, 158, ""),
    LABEL(102, 144, 64, 158, ""),
    LABEL(650, 144, 78, 158, ""),
    OK_CANCEL_HELP(160, 122),
    END_OF_CONTROLS,
};

// Label 314 has no text of its own in the template, and its row is kept free for it above the two
// value rows, which are 16 units apart.
const ControlTemplate RefEnvControls[] = {
    LABEL(314, 6, 6, 200, ""),
    LABEL(180, 6, 24, 120, "Reference temperature"),
    EDIT(181, "DLG_T1", 130, 22, 70),
    LABEL(167, 6, 40, 120, "Reference moisture content"),
    EDIT(168, "DLG_MOISTURE1", 130, 38, 70),
    OK_CANCEL_HELP(58, 60),
    END_OF_CONTROLS,
};

#define FRAME(id, x, y, w, h, text) {CT_GROUPBOX, id, "IDC_STATIC", x, y, w, h, 0, text}
// Unlike the other macros this one takes the style, because the list of layers in the lay-up
// editor needs CS_MULTI while the other lists pass 0.
#define LIST(id, name, x, y, w, h, style) {CT_LISTBOX, id, name, x, y, w, h, style, nullptr}

// The lay-up field is written out because EDIT allows neither its height of 16 nor CS_MULTI. The
// ten buttons on the right step by 16 from y = 72 and end at 230, level with the lay-up list (72 +
// 158), so one more button means moving the bottom row. That row is also written out, as Units
// stands between Cancel and Help. The degree sign is given as its two UTF-8 bytes, and the bracket
// after it ends the hex escape.
const ControlTemplate LayupControls[] = {
    LABEL(314, 6, 6, 322, ""),
    LABEL(-1, 6, 20, 40, "Lay-up:"),
    {CT_EDIT, 117, "DLG_LAYUP", 48, 16, 280, 16, CS_MULTI, nullptr},
    LABEL(-1, 6, 36, 14, "n ="),
    LABEL(126, 22, 36, 30, ""),
    LABEL(-1, 56, 36, 14, "h ="),
    LABEL(127, 72, 36, 60, ""),
    LABEL(-1, 136, 36, 24, "m_A ="),
    LABEL(128, 162, 36, 70, ""),
    LABEL(129, 236, 36, 40, ""),
    LABEL(130, 280, 36, 48, ""),
    LABEL(131, 6, 48, 322, ""),
    LABEL(-1, 6, 62, 100, "Available plies"),
    LIST(202, "DLG_PLIES", 6, 72, 100, 60, 0),
    LABEL(-1, 112, 62, 50, "Layer angles"),
    LIST(135, "DLG_ANGLELIST", 112, 72, 50, 60, 0),
    LABEL(133, 6, 140, 104, "Layer thickness"),
    EDIT(134, "DLG_THICKNESS", 112, 138, 50),
    LABEL(-1, 6, 156, 104, "Layer orient.(\xC2\xB0)"),
    EDIT(136, "DLG_ANGLE", 112, 154, 50),
    LABEL(-1, 6, 172, 104, "Multiplier"),
    EDIT(144, "DLG_MULTIPLIER", 112, 170, 50),
    LABEL(-1, 168, 62, 100, "Lay-up"),
    LIST(146, "DLG_LAYUPLIST", 168, 72, 92, 158, CS_MULTI),
    BUTTON(137, "DLG_ADDLAYER", 264, 72, 64, "Add"),
    BUTTON(138, "DLG_CUT", 264, 88, 64, "Cut"),
    BUTTON(139, "DLG_COPY", 264, 104, 64, "Copy"),
    BUTTON(140, "DLG_PASTE", 264, 120, 64, "Paste"),
    BUTTON(219, "DLG_EXPAND", 264, 136, 64, "Expand"),
    BUTTON(141, "DLG_SYMM_EVEN", 264, 152, 64, "Symm. Even"),
    BUTTON(142, "DLG_SYMM_ODD", 264, 168, 64, "Symm. Odd"),
    BUTTON(143, "DLG_ANTISYM_BAL", 264, 184, 64, "Antis.balanced"),
    BUTTON(651, "DLG_PLAYER", 264, 200, 64, "P-layer"),
    BUTTON(145, "DLG_MULTIPLY", 264, 216, 64, "Multiply"),
    BUTTON(487, "DLG_SIMPLIFY", 6, 194, 76, "Simplify..."),
    BUTTON(147, "DLG_LAYERLIST", 86, 194, 76, "View lay-up"),
    BUTTON(132, "DLG_ADDPLIES", 6, 212, 76, "More plies..."),
    BUTTON(485, "DLG_CHANGE", 86, 212, 76, "Change plies..."),
    BUTTON(DLG_OK, "DLG_OK", 126, 240, 46, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 176, 240, 46, "Cancel"),
    BUTTON(155, "DLG_UNITS", 226, 240, 46, "Units..."),
    BUTTON(DLG_HELP, "DLG_HELP", 276, 240, 52, "Help"),
    END_OF_CONTROLS,
};

// Both codes are shown in labels rather than edits, so they cannot be typed over here. Their ids
// 181 and 184 leave the captions at -1.
const ControlTemplate SimplifyControls[] = {
    LABEL(-1, 6, 6, 260, "Laminate code"),
    LABEL(181, 6, 18, 260, ""),
    LABEL(-1, 6, 34, 260, "Simplified laminate code"),
    LABEL(184, 6, 46, 260, ""),
    OK_CANCEL_HELP(116, 64),
    END_OF_CONTROLS,
};

// Each list lies 6 units inside its frame at the sides and bottom and 12 below its top, which
// leaves room for the frame's title. Resizing a frame therefore means resizing its list as well.
const ControlTemplate InterlaminarControls[] = {
    FRAME(727, 6, 6, 110, 96, "Plies in the laminate(s)"),
    LIST(202, "DLG_PLIES", 12, 18, 98, 78, 0),
    FRAME(728, 122, 6, 110, 96, "Layer interfaces"),
    LIST(1124, "DLG_INTERFACES", 128, 18, 98, 78, 0),
    LABEL(780, 6, 112, 60, "tau_ILS"),
    EDIT(572, "DLG_VALUE", 70, 110, 70),
    LABEL(573, 144, 112, 60, ""),
    LABEL(782, 6, 128, 60, "G_IC"),
    EDIT(1526, "DLG_G_IC", 70, 126, 70),
    LABEL(960, 144, 128, 60, ""),
    LABEL(786, 6, 144, 60, "G_IIC"),
    EDIT(1527, "DLG_G_IIC", 70, 142, 70),
    LABEL(961, 144, 144, 60, ""),
    LABEL(790, 6, 160, 60, "G_IIIC"),
    EDIT(1528, "DLG_G_IIIC", 70, 158, 70),
    LABEL(962, 144, 160, 60, ""),
    LABEL(-1, 6, 176, 60, "Mixed mode"),
    EDIT(1532, "DLG_MIXED_MODE", 70, 174, 70),
    {CT_CHECKBOX, 771, "DLG_BC1", 6, 192, 200, 10, 0, "Apply to all laminates"},
    BUTTON(DLG_OK, "DLG_OK", 6, 210, 52, "OK"),
    BUTTON(DLG_CANCEL, "DLG_CANCEL", 62, 210, 52, "Cancel"),
    BUTTON(155, "DLG_UNITS", 118, 210, 52, "Units..."),
    BUTTON(DLG_HELP, "DLG_HELP", 174, 210, 58, "Help"),
    END_OF_CONTROLS,
};

// The switch button fills the gap between the lists, from 110 to 156, with 4 units left on either
// side.
const ControlTemplate ChangePliesControls[] = {
    LABEL(-1, 6, 6, 100, "Available Plies"),
    LIST(224, "DLG_LISTX", 6, 16, 100, 90, 0),
    LABEL(-1, 160, 6, 100, "Plies in the laminate"),
    LIST(249, "DLG_POST", 160, 16, 100, 90, 0),
    BUTTON(485, "DLG_CHANGE", 110, 52, 46, "Switch"),
    {CT_CHECKBOX, 298, "DLG_CHECK1", 6, 110, 100, 10, 0, "show all plies "},
    OK_CANCEL_HELP(110, 126),
    END_OF_CONTROLS,
};

} // namespace

// The entries are not sorted by name, so a search has to go through them in turn until the null
// name. The table stands outside the unnamed namespace to be reachable from other sources, but a
// const array has external linkage only if an earlier declaration says extern.
const DialogTemplate LaminateEditorTemplates[] = {
    {"CHANGEPLIESDLG", "Change Plies", ChangePliesControls, 0},
    {"INTERLAMINARSHEARSDLG", "Interlaminar shear strength", InterlaminarControls, 0},
    {"LAYUPDLG", "Lay-up", LayupControls, 0},
    {"SIMPLIFYDLG", "Simplify laminate code", SimplifyControls, 0},
    {"LAMINATEDIALOG", "Laminate specification", LaminateControls, 0},
    {"REFENVDLG", "Reference environment", RefEnvControls, 0},
    {nullptr, nullptr, nullptr, 0},
};
