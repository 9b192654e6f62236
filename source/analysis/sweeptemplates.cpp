// The templates of the sweep specification dialogs (the ply-property
// sensitivity, the carpet plot and the ply created from micromechanics) and
// their registration with the App layer and the analysis menu dispatch.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"

namespace {

#define GROUP(text, x, y, width, height) {CT_GROUPBOX, -1, "DLG_GROUP", x, y, width, height, 0, text}
#define BUTTON(id, text, x, y, width) {CT_PUSHBUTTON, id, "DLG_BUTTON", x, y, width, 14, 0, text}
#define RADIO(id, text, x, y, width) {CT_RADIOBUTTON, id, "DLG_RADIO", x, y, width, 10, 0, text}
#define LABEL(id, text, x, y, width, height) {CT_LABEL, id, "DLG_LABEL", x, y, width, height, 0, text}
#define COMBO(id, x, y, width) {CT_COMBOBOX, id, "DLG_COMBO", x, y, width, 60, 0, nullptr}
#define EDIT(id, x, y, width) {CT_EDIT, id, "DLG_EDIT", x, y, width, 12, 0, nullptr}
#define LIST(id, x, y, width, height) {CT_LISTBOX, id, "DLG_LIST", x, y, width, height, 0, nullptr}
#define END {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}

const ControlTemplate SensPlyPropControls[] = {
    GROUP("Laminate", 6, 4, 150, 30),
    COMBO(206, 12, 15, 138),
    GROUP("Load", 162, 4, 150, 30),
    COMBO(214, 168, 15, 138),
    GROUP("Analysis type", 6, 38, 150, 38),
    RADIO(571, "2.5D behavior", 12, 50, 130),
    RADIO(347, "Failure, FPF", 12, 62, 130),
    BUTTON(357, "Analysis options...", 162, 40, 80),
    LABEL(100, " ", 162, 57, 150, 34),
    GROUP("Sensitivity to", 6, 94, 150, 30),
    COMBO(568, 12, 105, 90),
    BUTTON(155, "Units...", 106, 104, 44),
    GROUP("Plies", 6, 128, 306, 80),
    LIST(202, 12, 140, 110, 62),
    LABEL(-1, "Value", 130, 142, 40, 8),
    LABEL(572, "-", 174, 142, 70, 8),
    LABEL(573, " ", 248, 142, 56, 8),
    LABEL(-1, "Tolerances", 130, 158, 60, 8),
    LABEL(-1, "_", 166, 172, 8, 8),
    EDIT(569, 176, 170, 60),
    LABEL(-1, "+", 166, 188, 8, 8),
    EDIT(570, 176, 186, 60),
    LABEL(-1, "Report", 6, 216, 40, 8),
    COMBO(1137, 48, 214, 264),
    BUTTON(DLG_OK, "OK", 152, 234, 50),
    BUTTON(DLG_CANCEL, "Close", 207, 234, 50),
    BUTTON(DLG_HELP, "Help", 262, 234, 50),
    END,
};

const ControlTemplate CarpetControls[] = {
    GROUP("Ply", 6, 4, 150, 30),
    COMBO(202, 12, 15, 138),
    GROUP("Laminate lay-up", 162, 4, 150, 30),
    LABEL(578, "(0/\xC2\xB1theta/90)s", 168, 17, 60, 8),
    LABEL(579, "theta (\xC2\xB0)", 232, 17, 32, 8),
    EDIT(136, 266, 15, 40),
    GROUP("Laminate property", 6, 38, 150, 30),
    COMBO(577, 12, 49, 138),
    GROUP("Plot parameters", 162, 38, 150, 58),
    LABEL(-1, "0\xC2\xB0- line interval (%)", 168, 50, 90, 8),
    COMBO(574, 262, 48, 44),
    LABEL(-1, "90\xC2\xB0- line interval (%)", 168, 64, 90, 8),
    COMBO(575, 262, 62, 44),
    LABEL(-1, "\xC2\xB1 theta-line step (%)", 168, 78, 90, 8),
    COMBO(576, 262, 76, 44),
    LABEL(100, " ", 6, 74, 150, 16),
    BUTTON(357, "Analysis options...", 6, 92, 80),
    LABEL(-1, "Report", 6, 112, 40, 8),
    COMBO(1137, 48, 110, 264),
    BUTTON(DLG_OK, "OK", 152, 130, 50),
    BUTTON(DLG_CANCEL, "Close", 207, 130, 50),
    BUTTON(DLG_HELP, "Help", 262, 130, 50),
    END,
};

const ControlTemplate CreatePlyControls[] = {
    {CT_LABEL, -1, "DLG_TXT", 6, 8, 24, 8, 0, "Ply:"},
    {CT_LABEL, 621, "DLG_TXT2", 32, 8, 246, 8, 0, " "},
    {CT_PUSHBUTTON, 314, "DLG_IDENTIFICATION", 6, 24, 100, 14, 0, "Identification/keywords"},
    {CT_PUSHBUTTON, 1303, "DLG_PREVIEW", 110, 24, 60, 14, 0, "Preview"},
    BUTTON(DLG_OK, "OK", 118, 46, 50),
    BUTTON(DLG_CANCEL, "Cancel", 173, 46, 50),
    BUTTON(DLG_HELP, "Help", 228, 46, 50),
    END,
};

const DialogTemplate SweepTemplates[] = {
    {"DEFLAMSENPLP", "Laminate sensitivity to ply properties - analysis specification", SensPlyPropControls, 0},
    {"DEFPLYCARPLOT", "Carpet plots - analysis specification", CarpetControls, 0},
    {"MICROMECHCREATEPLY", "Create ply", CreatePlyControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

#undef GROUP
#undef BUTTON
#undef RADIO
#undef LABEL
#undef COMBO
#undef EDIT
#undef LIST
#undef END

} // namespace

void RegisterSweepSpecDialogs()
{
    AppRegisterDialogTemplates(SweepTemplates);
    RegisterAnalysisSpecOpener(29, OpenLamSensPlyPropSpec);
    RegisterAnalysisSpecOpener(30, OpenLamSensPlyPropSpec);
    RegisterAnalysisSpecDialog(63, CarpetPlotDlgProc);
    RegisterMicromechanicsSpecDialog();
}
