// The mesh of the free-edge finite-element model: the sub-dialog that edits
// the elements per layer through the thickness with their thicknesses and the
// width sections with their element counts, and the one-line summary the
// specification dialog shows. The values are settings of the options item.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"
#include "gui/gui.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

namespace {

constexpr int HELP_LAMFESOLMESH = 187;
constexpr int MaxNze = 5;

// The radio button of each NZE (1 to 5).
constexpr int NzeRadio[MaxNze] = {258, 260, 267, 291, 293};

// One layout of the thicknesses: its edits (the values the user gives) and
// labels (the values that follow from them), top to bottom.
struct ZLayout {
    int edits[2];  // 0: unused
    int labels[5]; // 0: unused
    double defaults[5];
};

const ZLayout ZLayouts[MaxNze] = {
    {{0, 0}, {491, 0, 0, 0, 0}, {100, 0, 0, 0, 0}},
    {{0, 0}, {492, 493, 0, 0, 0}, {50, 50, 0, 0, 0}},
    {{494, 0}, {498, 499, 0, 0, 0}, {15, 70, 15, 0, 0}},
    {{495, 0}, {500, 501, 502, 0, 0}, {10, 40, 40, 10, 0}},
    {{496, 497}, {503, 504, 505, 0, 0}, {5, 15, 60, 15, 5}},
};

// The controls of a layout in the order of its thicknesses (edits first).
std::vector<int> LayoutControls(int nze)
{
    const ZLayout& layout = ZLayouts[nze - 1];
    std::vector<int> ids;
    for (int id : layout.edits)
        if (id != 0)
            ids.push_back(id);
    for (int id : layout.labels)
        if (id != 0)
            ids.push_back(id);
    return ids;
}

const int WidthEdits[3] = {181, 184, 187};
const int CountEdits[3] = {182, 185, 188};
const int WidthVars[3] = {VRG_ar_11, VRG_ar_21, VRG_ar_31};
const int CountVars[3] = {VRG_ar_12, VRG_ar_22, VRG_ar_32};
const int BiasVars[MaxNze] = {VRG_bias1, VRG_bias2, VRG_bias3, VRG_bias4, VRG_bias5};

// The NZE the dialog shows now.
int ShownNze = 3;

int ClampNze(int nze)
{
    return nze >= 1 && nze <= MaxNze ? nze : 3;
}

// Shows the thicknesses of a layout, edits and labels in order.
void ShowLayout(kvDialog* dialog, int nze, const double* values)
{
    const std::vector<int> ids = LayoutControls(nze);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (AppControlKind(AppGetControl(dialog, ids[i])) == CT_EDIT)
            DlgSetEditDouble(dialog, ids[i], QC_FACTOR, values[i]);
        else
            DlgSetLabelDouble(dialog, ids[i], QC_FACTOR, values[i]);
    }
}

// Step 1: the radio of the current NZE checked, its layout enabled and the
// other layouts disabled.
void ShowNzeControls(kvDialog* dialog)
{
    for (int nze = 1; nze <= MaxNze; ++nze) {
        AppSetCheck(dialog, NzeRadio[nze - 1], nze == ShownNze);
        for (int id : LayoutControls(nze))
            DlgEnable(dialog, id, nze == ShownNze);
    }
}

// Step 2: the width sections and their element counts as stored.
void ShowSections(kvDialog* dialog, Handle options)
{
    for (int s = 0; s < 3; ++s) {
        const double width = GetItemDoubleVar(WidthVars[s], options);
        DlgSetEditDouble(dialog, WidthEdits[s], QC_FACTOR, width);
        DlgSetEditInt(dialog, CountEdits[s], width == 0.0 ? 0 : GetItemIntVar(options, CountVars[s]));
    }
}

void Initialise(kvDialog* dialog)
{
    Handle options = OptionsItem();
    ShownNze = ClampNze(options != nullptr ? GetItemIntVar(options, VRG_nze) : 3);
    for (int nze = 1; nze <= MaxNze; ++nze)
        ShowLayout(dialog, nze, ZLayouts[nze - 1].defaults);
    if (options != nullptr) {
        double stored[MaxNze];
        for (int k = 0; k < MaxNze; ++k)
            stored[k] = GetItemDoubleVar(BiasVars[k], options);
        ShowLayout(dialog, ShownNze, stored);
        ShowSections(dialog, options);
    }
    ShowNzeControls(dialog);
}

// Reads a thickness of the layout: 1 with the value, 0 when the field is
// empty or unreadable (the reader has said why) or refused here.
int ReadThickness(kvDialog* dialog, int id, double& value)
{
    value = DlgGetEditDouble(dialog, id, QC_FACTOR, FieldReport::Report);
    if (value == DBL_MAX || value == -DBL_MAX)
        return 0;
    if (value <= 0.0 || value >= 50.0) {
        AppMessage(dialog, "Value (%g) must be > 0 and < 50", value);
        DlgSetFocus(dialog, id);
        return 0;
    }
    return 1;
}

// Step a: the thicknesses of the current layout, top to bottom.
int ReadThicknesses(kvDialog* dialog, double* bias)
{
    for (int k = 0; k < MaxNze; ++k)
        bias[k] = 0.0;
    switch (ShownNze) {
    case 1:
        bias[0] = 100.0;
        return 1;
    case 2:
        bias[0] = bias[1] = 50.0;
        return 1;
    case 3: {
        double t;
        if (!ReadThickness(dialog, 494, t))
            return 0;
        bias[0] = bias[2] = t;
        bias[1] = 100.0 - 2.0 * t;
        return 1;
    }
    case 4: {
        double t;
        if (!ReadThickness(dialog, 495, t))
            return 0;
        bias[0] = bias[3] = t;
        bias[1] = bias[2] = 50.0 - t;
        return 1;
    }
    default: {
        double t1, t2;
        if (!ReadThickness(dialog, 496, t1) || !ReadThickness(dialog, 497, t2))
            return 0;
        if (t1 + t2 >= 50.0) {
            AppMessage(dialog, "Sum of entries (%g+%g=%g) must be less than 50", t1, t2, t1 + t2);
            DlgSetFocus(dialog, 496);
            return 0;
        }
        bias[0] = bias[4] = t1;
        bias[1] = bias[3] = t2;
        bias[2] = 100.0 - 2.0 * (t1 + t2);
        return 1;
    }
    }
}

// A width that must be given: 1 with the value; 0 after the reader's
// message or "Value must be given".
int ReadWidth(kvDialog* dialog, int id, double& value)
{
    value = DlgGetEditDouble(dialog, id, QC_FACTOR, FieldReport::Report);
    if (value == -DBL_MAX)
        return 0;
    if (value == DBL_MAX) {
        AppMessage(dialog, "Value must be given");
        DlgSetFocus(dialog, id);
        return 0;
    }
    return 1;
}

// An element count of at least 1: 1 with the count, else 0 after a message.
int ReadCount(kvDialog* dialog, int id, int& count)
{
    count = DlgGetEditInt(dialog, id, FieldReport::Report);
    if (count == INT_MIN)
        return 0;
    if (count == INT_MAX || count < 1) {
        AppMessage(dialog, count == INT_MAX ? "Value must be given" : "Value must be at least 1");
        DlgSetFocus(dialog, id);
        return 0;
    }
    return 1;
}

} // namespace

int StoreFreeEdgeMesh(kvDialog* dialog)
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return 0;
    double bias[MaxNze];
    if (!ReadThicknesses(dialog, bias))
        return 0;
    double w1, w2, w3;
    if (!ReadWidth(dialog, 181, w1))
        return 0;
    if (w1 <= 0.0 || w1 > 100.0) {
        AppMessage(dialog, "Value (%g) must be > 0 and <= 100", w1);
        DlgSetFocus(dialog, 181);
        return 0;
    }
    if (!ReadWidth(dialog, 184, w2))
        return 0;
    if (w2 < 0.0 || w1 + w2 > 100.0) {
        AppMessage(dialog, "Value (%g) must be >= 0 and <= %g", w2, 100.0 - w1);
        DlgSetFocus(dialog, 181);
        return 0;
    }
    if (!ReadWidth(dialog, 187, w3))
        return 0;
    if (w2 == 0.0 && w3 != 0.0) {
        AppMessage(dialog, "3rd Y-BIAS cannot be non-zero when 2nd Y-BIAS is zero");
        return 0;
    }
    const double rest = 100.0 - w2 - w1;
    if (rest != w3) {
        int answer;
        if (w2 != 0.0)
            answer = AppQuestion(dialog, 2, 0, "Adjust value %g to %g (%g+%g+%g=100)", w3, rest, w1, w2, rest);
        else
            answer = AppQuestion(dialog, 2, 0, "Adjust value %g to %g (%g+%g=100)", w2, rest, w1, rest);
        if (answer != ANSWER_OK)
            return 0;
        if (w2 != 0.0) {
            w3 = rest;
        } else {
            w2 = rest;
            w3 = 0.0;
            DlgSetEditDouble(dialog, 184, QC_FACTOR, w2);
        }
        DlgSetEditDouble(dialog, 187, QC_FACTOR, w3);
    }
    const double widths[3] = {w1, w2, w3};
    int counts[3] = {0, 0, 0};
    int countsRead = 0;
    for (int s = 0; s < 3 && (s == 0 || widths[s] != 0.0); ++s) {
        if (!ReadCount(dialog, CountEdits[s], counts[s]))
            return 0;
        countsRead = s + 1;
    }
    for (int k = 0; k < MaxNze; ++k)
        SetItemDoubleVar(bias[k], BiasVars[k], options);
    SetItemIntVar(VRG_nze, ShownNze, options);
    for (int s = 0; s < 3; ++s)
        SetItemDoubleVar(widths[s], WidthVars[s], options);
    for (int s = 0; s < countsRead; ++s)
        SetItemIntVar(CountVars[s], counts[s], options);
    ShowLayout(dialog, ShownNze, bias);
    return 1;
}

int FreeEdgeMeshDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog);
        return 0;
    case DLG_OK:
        if (StoreFreeEdgeMesh(dialog))
            AppSetEndCode(dialog, DLG_OK);
        return 0;
    case DLG_CANCEL:
    case MSG_CLOSE:
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_LAMFESOLMESH);
        return 0;
    default:
        break;
    }
    for (int nze = 1; nze <= MaxNze; ++nze) {
        if (code == NzeRadio[nze - 1] && value == EV_CLICKED && DlgIsChecked(dialog, code)) {
            ShownNze = nze;
            ShowNzeControls(dialog);
        }
    }
    return 0;
}

std::string FormatFreeEdgeMeshText()
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return "";
    char piece[64];
    const int nze = GetItemIntVar(options, VRG_nze);
    std::snprintf(piece, sizeof piece, "NZE=%d;Z-BIAS=%g", nze, GetItemDoubleVar(VRG_bias1, options));
    std::string text = piece;
    for (int k = 1; k < nze && k < MaxNze; ++k) {
        std::snprintf(piece, sizeof piece, "/%g", GetItemDoubleVar(BiasVars[k], options));
        text += piece;
    }
    std::snprintf(piece, sizeof piece, ";Y-BIAS/NYE=%g/%d", GetItemDoubleVar(VRG_ar_11, options),
                  GetItemIntVar(options, VRG_ar_12));
    text += piece;
    for (int s = 1; s < 3; ++s) {
        if (GetItemDoubleVar(WidthVars[s], options) == 0.0)
            break;
        std::snprintf(piece, sizeof piece, ",%g/%d", GetItemDoubleVar(WidthVars[s], options),
                      GetItemIntVar(options, CountVars[s]));
        text += piece;
    }
    return text;
}
