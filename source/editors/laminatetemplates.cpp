// The dialog templates of the laminate editor: the laminate itself and its
// reference environment.
#include "editors/editors_internal.h"

namespace {

#define END_OF_CONTROLS {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}
#define BUTTON(id, name, x, y, w, text) {CT_PUSHBUTTON, id, name, x, y, w, 14, 0, text}
#define LABEL(id, x, y, w, text) {CT_LABEL, id, "IDC_STATIC", x, y, w, 8, 0, text}
#define EDIT(id, name, x, y, w) {CT_EDIT, id, name, x, y, w, 12, 0, nullptr}
#define OK_CANCEL_HELP(x, y)                                                                                          \
    BUTTON(DLG_OK, "DLG_OK", x, y, 46, "OK"), BUTTON(DLG_CANCEL, "DLG_CANCEL", x + 51, y, 46, "Cancel"),             \
        BUTTON(DLG_HELP, "DLG_HELP", x + 102, y, 46, "Help")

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

const ControlTemplate RefEnvControls[] = {
    LABEL(314, 6, 6, 200, ""),
    LABEL(180, 6, 24, 120, "Reference temperature"),
    EDIT(181, "DLG_T1", 130, 22, 70),
    LABEL(167, 6, 40, 120, "Reference moisture content"),
    EDIT(168, "DLG_MOISTURE1", 130, 38, 70),
    OK_CANCEL_HELP(58, 60),
    END_OF_CONTROLS,
};

} // namespace

const DialogTemplate LaminateEditorTemplates[] = {
    {"LAMINATEDIALOG", "Laminate specification", LaminateControls, 0},
    {"REFENVDLG", "Reference environment", RefEnvControls, 0},
    {nullptr, nullptr, nullptr, 0},
};
