// The templates of the laminate specification dialogs, the analysis options
// dialog and its sub-dialogs, and their registration with the App layer and
// the analysis menu dispatch.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"

namespace {

// A caption and its field on one row: the label right before the edit, so
// that the field reader names the field by it.
#define FIELD(id, text, x, y, labelWidth, editWidth)                                                               \
    {CT_LABEL, -1, "DLG_LABEL", x, (y) + 2, labelWidth, 8, 0, text},                                               \
        {CT_EDIT, id, "DLG_EDIT", (x) + (labelWidth) + 4, y, editWidth, 12, 0, nullptr}
#define COMBO(id, text, x, y, width)                                                                               \
    {CT_LABEL, -1, "DLG_LABEL", x, y, width, 8, 0, text}, {CT_COMBOBOX, id, "DLG_COMBO", x, (y) + 9, width, 60, 0, nullptr}
#define GROUP(text, x, y, width, height) {CT_GROUPBOX, -1, "DLG_GROUP", x, y, width, height, 0, text}
#define BUTTON(id, text, x, y, width) {CT_PUSHBUTTON, id, "DLG_BUTTON", x, y, width, 14, 0, text}
#define RADIO(id, text, x, y, width) {CT_RADIOBUTTON, id, "DLG_RADIO", x, y, width, 10, 0, text}
#define CHECK(id, text, x, y, width) {CT_CHECKBOX, id, "DLG_CHECK", x, y, width, 10, 0, text}
#define LABEL(id, text, x, y, width, height) {CT_LABEL, id, "DLG_LABEL", x, y, width, height, 0, text}
#define LIST(id, x, y, width, height) {CT_LISTBOX, id, "DLG_LIST", x, y, width, height, 0, nullptr}
#define END {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}

const ControlTemplate AngleControls[] = {
    FIELD(358, "From (°)", 6, 6, 40, 60),
    FIELD(359, "To (°)", 6, 22, 40, 60),
    FIELD(360, "Step (°)", 6, 38, 40, 60),
    BUTTON(DLG_OK, "OK", 6, 58, 50),
    BUTTON(DLG_CANCEL, "Cancel", 60, 58, 50),
    END,
};

const ControlTemplate FailureParamsControls[] = {
    GROUP("Tsai-Wu", 6, 4, 122, 30),
    FIELD(181, "F_12*", 12, 16, 50, 56),
    GROUP("LaRC03", 6, 38, 122, 80),
    FIELD(1487, "alpha (°)", 12, 50, 50, 56),
    FIELD(1012, "g", 12, 66, 50, 56),
    FIELD(1486, "eta^T", 12, 82, 50, 56),
    FIELD(1485, "eta^L", 12, 98, 50, 56),
    GROUP("Puck, carbon plies", 134, 4, 122, 96),
    FIELD(1188, "p_TII+", 140, 16, 50, 56),
    FIELD(1189, "p_TII-", 140, 32, 50, 56),
    FIELD(1190, "p_TT-", 140, 48, 50, 56),
    FIELD(1191, "s", 140, 64, 50, 56),
    FIELD(1192, "M", 140, 80, 50, 56),
    GROUP("Puck, glass-reinforced plies and others", 262, 4, 150, 96),
    FIELD(1193, "p_TII+", 268, 16, 50, 56),
    FIELD(1194, "p_TII-", 268, 32, 50, 56),
    FIELD(1195, "p_TT-", 268, 48, 50, 56),
    FIELD(1196, "s", 268, 64, 50, 56),
    FIELD(1197, "M", 268, 80, 50, 56),
    BUTTON(DLG_OK, "OK", 252, 124, 50),
    BUTTON(DLG_CANCEL, "Cancel", 307, 124, 50),
    BUTTON(DLG_HELP, "Help", 362, 124, 50),
    END,
};

const ControlTemplate MultiFailCritControls[] = {
    COMBO(1314, "Ply type", 6, 4, 150),
    LABEL(-1, "Available criteria", 6, 30, 120, 8),
    LIST(1315, 6, 40, 120, 100),
    BUTTON(220, "Add >>", 132, 60, 50),
    BUTTON(221, "<< Remove", 132, 80, 50),
    LABEL(-1, "Selected criteria", 188, 30, 120, 8),
    LIST(251, 188, 40, 120, 100),
    BUTTON(DLG_OK, "OK", 148, 148, 50),
    BUTTON(DLG_CANCEL, "Cancel", 203, 148, 50),
    BUTTON(DLG_HELP, "Help", 258, 148, 50),
    END,
};

const ControlTemplate OptionsControls[] = {
    GROUP("Failure criteria", 6, 4, 170, 176),
    COMBO(1316, "Fiber-reinforced plies, unidirectional", 12, 16, 158),
    COMBO(1317, "Fiber-reinforced plies, other", 12, 40, 158),
    COMBO(527, "Homogeneous plies", 12, 64, 158),
    COMBO(1318, "Core plies, honeycomb", 12, 88, 158),
    COMBO(1311, "Core plies, foam/other", 12, 112, 158),
    COMBO(1334, "Adhesive plies", 12, 136, 158),
    BUTTON(1319, "Parameters...", 110, 160, 60),
    GROUP("Stress/strain recovery plane", 182, 4, 170, 36),
    RADIO(190, "Layer top/bottom surfaces", 188, 14, 158),
    RADIO(193, "Layer midplane", 188, 26, 158),
    GROUP("Factors of safety", 182, 44, 170, 42),
    FIELD(198, "Constant load (FoS^c)", 188, 54, 100, 54),
    FIELD(341, "Variable load (FoS^v)", 188, 70, 100, 54),
    GROUP("Sandwich laminate wrinkling", 182, 90, 170, 40),
    CHECK(601, "Wrinkling predicted", 188, 100, 158),
    FIELD(602, "Stability factor, local (SF_l)", 188, 114, 100, 54),
    GROUP("Beam/panel/cylindrical shell buckling", 182, 134, 170, 28),
    FIELD(905, "Stability factor, global (SF_g)", 188, 144, 100, 54),
    GROUP("DLF model / Sensitivity - ply strength", 182, 166, 170, 36),
    RADIO(196, "Stress based", 188, 176, 158),
    RADIO(197, "Strain based", 188, 188, 158),
    GROUP("Panel element mesh", 358, 4, 170, 66),
    COMBO(1439, "Number of elem. in long side", 364, 14, 158),
    COMBO(1484, "Element aspect ratio", 364, 36, 158),
    CHECK(1495, "Shell modeled stiffeners", 364, 58, 158),
    GROUP("Cylindrical shell element mesh", 358, 74, 170, 66),
    COMBO(1437, "Number of elem. in circumf. dir.", 364, 84, 158),
    COMBO(1438, "Element aspect ratio", 364, 106, 158),
    CHECK(1494, "Automatic", 364, 128, 158),
    GROUP("Nonlinear analysis", 358, 144, 170, 36),
    COMBO(1483, "Number of substeps", 364, 154, 158),
    BUTTON(530, "Defaults...", 468, 186, 60),
    BUTTON(DLG_OK, "OK", 368, 210, 50),
    BUTTON(DLG_CANCEL, "Cancel", 423, 210, 50),
    BUTTON(DLG_HELP, "Help", 478, 210, 50),
    END,
};

const ControlTemplate LoadResponseControls[] = {
    GROUP("Laminates", 6, 4, 150, 70),
    LIST(206, 12, 14, 100, 54),
    BUTTON(350, "Select", 116, 14, 36),
    GROUP("Loads", 6, 78, 150, 70),
    LIST(214, 12, 88, 100, 54),
    BUTTON(351, "Select", 116, 88, 36),
    GROUP("Analysis type", 6, 152, 150, 48),
    RADIO(488, "Load response", 12, 162, 138),
    RADIO(549, "Failure, FPF", 12, 174, 138),
    RADIO(554, "Failure, FPF+DLF", 12, 186, 138),
    GROUP("Orientation", 162, 4, 176, 46),
    RADIO(489, "Single Theta", 168, 14, 80),
    RADIO(490, "Multiple Theta", 168, 26, 80),
    BUTTON(354, "Range...", 272, 24, 58),
    LABEL(136, "Theta (°)", 168, 38, 40, 8),
    {CT_EDIT, 358, "DLG_EDIT", 212, 36, 56, 12, 0, nullptr},
    GROUP("Multiple analysis", 162, 54, 176, 56),
    LABEL(-1, "Variable :", 168, 66, 44, 8),
    LABEL(341, " ", 214, 66, 118, 8),
    LABEL(-1, "Parameter :", 168, 78, 44, 8),
    LABEL(353, " ", 214, 78, 118, 8),
    BUTTON(356, "Switch", 272, 90, 58),
    GROUP("Multiple failure criterion", 162, 114, 176, 86),
    CHECK(1312, "Multiple criteria", 168, 126, 96),
    BUTTON(1308, "Select...", 272, 124, 58),
    LABEL(1314, " ", 168, 142, 162, 8),
    LABEL(1313, " ", 168, 152, 162, 44),
    LABEL(-1, "Report", 6, 208, 40, 8),
    {CT_COMBOBOX, 1137, "DLG_COMBO", 48, 206, 290, 60, 0, nullptr},
    LABEL(100, " ", 6, 226, 246, 26),
    BUTTON(357, "Analysis options...", 258, 226, 80),
    BUTTON(DLG_OK, "OK", 178, 258, 50),
    BUTTON(DLG_CANCEL, "Close", 233, 258, 50),
    BUTTON(DLG_HELP, "Help", 288, 258, 50),
    END,
};

const ControlTemplate StrengthControls[] = {
    GROUP("Laminates", 6, 4, 150, 80),
    LIST(206, 12, 14, 100, 64),
    BUTTON(350, "Select", 116, 14, 36),
    GROUP("Failure analysis", 162, 4, 120, 40),
    RADIO(549, "FPF", 168, 16, 100),
    RADIO(554, "DLF", 168, 28, 100),
    GROUP("Operating environment (optional)", 6, 88, 276, 44),
    LABEL(120, "Temperature T_s (°C)", 12, 100, 150, 8),
    {CT_EDIT, 121, "DLG_EDIT", 166, 98, 60, 12, 0, nullptr},
    LABEL(122, "Moisture content m_s (w%)", 12, 116, 150, 8),
    {CT_EDIT, 123, "DLG_EDIT", 166, 114, 60, 12, 0, nullptr},
    LABEL(-1, "Report", 6, 140, 40, 8),
    {CT_COMBOBOX, 1137, "DLG_COMBO", 48, 138, 234, 60, 0, nullptr},
    LABEL(100, " ", 6, 158, 190, 26),
    BUTTON(357, "Analysis options...", 202, 158, 80),
    BUTTON(DLG_OK, "OK", 122, 190, 50),
    BUTTON(DLG_CANCEL, "Close", 177, 190, 50),
    BUTTON(DLG_HELP, "Help", 232, 190, 50),
    END,
};

// The behaviour dialogs differ only in the captions of the value group.
#define BEHAVIOR_CONTROLS(group, single, multiple, caption)                                                        \
    {                                                                                                              \
        LABEL(435, "Plies", 6, 4, 110, 8), LIST(202, 6, 14, 110, 92), BUTTON(350, "Select", 120, 14, 36),          \
            GROUP(group, 162, 4, 160, 46), RADIO(489, single, 168, 14, 80), RADIO(490, multiple, 168, 26, 80),     \
            BUTTON(354, "Range...", 258, 24, 58), LABEL(136, caption, 168, 38, 40, 8),                             \
            {CT_EDIT, 358, "DLG_EDIT", 212, 36, 56, 12, 0, nullptr}, GROUP("Multiple analysis", 162, 54, 160, 52), \
            LABEL(-1, "Variable", 168, 66, 44, 8), LABEL(341, " ", 214, 66, 102, 8),                               \
            LABEL(-1, "Parameter", 168, 78, 44, 8), LABEL(353, " ", 214, 78, 102, 8),                              \
            BUTTON(356, "Switch", 258, 88, 58), LABEL(-1, "Report", 6, 114, 40, 8),                                \
            {CT_COMBOBOX, 1137, "DLG_COMBO", 48, 112, 274, 60, 0, nullptr}, BUTTON(DLG_OK, "OK", 162, 134, 50),    \
            BUTTON(DLG_CANCEL, "Close", 217, 134, 50), BUTTON(DLG_HELP, "Help", 272, 134, 50), END,                \
    }

const ControlTemplate PlyBehaviorControls[] = BEHAVIOR_CONTROLS("Orientation", "Single theta", "Multiple theta",
                                                                "theta (°)");
const ControlTemplate PLaminateBehaviorControls[] = BEHAVIOR_CONTROLS("p-layers", "Fixed", "Varied", "p (%)");

const ControlTemplate SensOrientControls[] = {
    GROUP("Laminate", 6, 4, 150, 30),
    {CT_COMBOBOX, 206, "DLG_COMBO", 12, 15, 138, 60, 0, nullptr},
    GROUP("Load", 162, 4, 150, 30),
    {CT_COMBOBOX, 214, "DLG_COMBO", 168, 15, 138, 60, 0, nullptr},
    GROUP("Analysis type", 6, 38, 150, 38),
    RADIO(571, "2.5D behavior", 12, 50, 130),
    RADIO(347, "Failure, FPF", 12, 62, 130),
    BUTTON(357, "Analysis options...", 162, 40, 80),
    LABEL(100, " ", 162, 57, 150, 34),
    GROUP("Orientation", 6, 94, 306, 74),
    LIST(135, 12, 106, 100, 56),
    LABEL(582, "Tolerance (°) ±", 120, 108, 60, 8),
    {CT_EDIT, 569, "DLG_EDIT", 184, 106, 56, 12, 0, nullptr},
    LABEL(-1, "Report", 6, 176, 40, 8),
    {CT_COMBOBOX, 1137, "DLG_COMBO", 48, 174, 264, 60, 0, nullptr},
    BUTTON(DLG_OK, "OK", 152, 194, 50),
    BUTTON(DLG_CANCEL, "Close", 207, 194, 50),
    BUTTON(DLG_HELP, "Help", 262, 194, 50),
    END,
};

#define AXIS_GROUP(text, x, first, second, third, fourth, fifth, sixth)                                           \
    GROUP(text, x, 78, 150, 46), RADIO(first, "N_x", (x) + 6, 90, 46), RADIO(second, "N_y", (x) + 52, 90, 46),        \
        RADIO(third, "N_xy", (x) + 98, 90, 46), RADIO(fourth, "M_x", (x) + 6, 106, 46),                                \
        RADIO(fifth, "M_y", (x) + 52, 106, 46), RADIO(sixth, "M_xy", (x) + 98, 106, 46)

const ControlTemplate EnvelopeControls[] = {
    GROUP("Laminates", 6, 4, 150, 70),
    LIST(206, 12, 15, 96, 54),
    BUTTON(350, "Select", 112, 15, 38),
    GROUP("Load type", 162, 4, 150, 70),
    RADIO(533, "Forces and moments", 168, 16, 136),
    RADIO(534, "Normalized stresses", 168, 29, 136),
    RADIO(535, "Forces, zero-curvature", 168, 42, 136),
    RADIO(536, "Strains and curvatures", 168, 55, 136),
    AXIS_GROUP("Horizontal axis", 6, 555, 557, 558, 559, 560, 561),
    AXIS_GROUP("Vertical axis", 162, 543, 544, 545, 546, 547, 548),
    GROUP("Envelope type", 6, 128, 150, 60),
    RADIO(482, "FPF", 12, 140, 56),
    RADIO(483, "DLF", 12, 154, 56),
    RADIO(755, "FPF+DLF", 12, 168, 56),
    RADIO(554, "Design DLF/FPF", 70, 140, 82),
    CHECK(298, "Design (FoS incl)", 70, 168, 82),
    GROUP("Envelope parameter", 162, 128, 150, 60),
    RADIO(550, "None", 168, 140, 60),
    RADIO(551, "Layer", 168, 152, 60),
    RADIO(552, "Load", 168, 164, 60),
    RADIO(556, "Failure criterion", 168, 176, 66),
    {CT_COMBOBOX, 563, "DLG_COMBO", 236, 150, 70, 80, 0, nullptr},
    BUTTON(562, "Range...", 236, 166, 70),
    GROUP("Failure criteria", 6, 192, 306, 34),
    BUTTON(351, "Select...", 12, 204, 50),
    LABEL(1313, " ", 68, 202, 238, 20),
    BUTTON(357, "Analysis options...", 6, 230, 80),
    LABEL(100, " ", 6, 248, 306, 18),
    LABEL(-1, "Report", 6, 274, 40, 8),
    {CT_COMBOBOX, 1137, "DLG_COMBO", 48, 272, 264, 60, 0, nullptr},
    BUTTON(DLG_OK, "OK", 152, 292, 50),
    BUTTON(DLG_CANCEL, "Close", 207, 292, 50),
    BUTTON(DLG_HELP, "Help", 262, 292, 50),
    END,
};

const ControlTemplate EnvelopeRangeControls[] = {
    LABEL(619, "From", 6, 8, 64, 8),
    {CT_EDIT, 358, "DLG_EDIT", 74, 6, 70, 12, 0, nullptr},
    LABEL(621, "To", 6, 24, 64, 8),
    {CT_EDIT, 359, "DLG_EDIT", 74, 22, 70, 12, 0, nullptr},
    LABEL(623, "Step", 6, 40, 64, 8),
    {CT_EDIT, 360, "DLG_EDIT", 74, 38, 70, 12, 0, nullptr},
    BUTTON(155, "Units", 6, 58, 44),
    BUTTON(DLG_OK, "OK", 54, 58, 44),
    BUTTON(DLG_CANCEL, "Cancel", 102, 58, 44),
    END,
};

const DialogTemplate SpecTemplates[] = {
    {"ANGLEDLG", "Laminate orientation range", AngleControls, 0},
    {"FAILFUNCPARAMDLG", "Failure criterion parameters", FailureParamsControls, 0},
    {"MULTIFAILCRITDLG", "Select multiple failure criteria", MultiFailCritControls, 0},
    {"LAMADLG", "Analysis options", OptionsControls, 0},
    {"DEFLAMLRSP", nullptr, LoadResponseControls, 0},
    {"DEFLAMSTRENGTH", "Laminate strength  - analysis specification", StrengthControls, 0},
    {"DEFPLY2DDLG", "Ply 2/3D behavior - analysis specification", PlyBehaviorControls, 0},
    {"DEFPLAM25DDLG", "P-laminate 2.5D behavior - analysis specification", PLaminateBehaviorControls, 0},
    {"DEFLAMSENLOR", "Laminate sensitivity to layer orientations - analysis specification", SensOrientControls, 0},
    {"DEFENVFD", "Laminate failure/design envelopes - analysis specification", EnvelopeControls, 0},
    {"ENVLOADPARADLG", "Envelope load parameter", EnvelopeRangeControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

#undef FIELD
#undef COMBO
#undef GROUP
#undef BUTTON
#undef RADIO
#undef CHECK
#undef LABEL
#undef LIST
#undef END
#undef BEHAVIOR_CONTROLS
#undef AXIS_GROUP

} // namespace

void RegisterLaminateSpecDialogs()
{
    AppRegisterDialogTemplates(SpecTemplates);
    RegisterAnalysisSpecDialog(34, LamLoadRespDlgProc);
    RegisterAnalysisSpecDialog(49, LamStrengthDlgProc);
    RegisterAnalysisSpecDialog(62, BehaviorSpecDlgProc);
    RegisterAnalysisSpecOpener(26, OpenLaminateBehaviorSpec);
    RegisterAnalysisSpecOpener(32, OpenLamSensOrientSpec);
    RegisterAnalysisSpecOpener(33, OpenLamSensOrientSpec);
    RegisterAnalysisSpecOpener(45, OpenEnvelopeSpecDialog);
    RegisterFreeEdgeDialogs();
    RegisterParameterRangeDialog();
    RegisterProbSpecDialogs();
    RegisterSweepSpecDialogs();
}

void ResetLaminateSpecDialogs()
{
    ResetLoadResponseState();
    ResetStrengthState();
    ResetBehaviorState();
    ResetMultipleCriteriaLists();
    ResetFreeEdgeResultState();
    ResetSensOrientState();
    ResetEnvelopeSpecState();
    ResetProbSpecState();
    ResetSensPlyPropState();
    ResetCarpetSpecState();
}
