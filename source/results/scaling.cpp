// The graph size and scaling dialog of a result window: the picture size and
// the axis limits of every graph on the page, shown from the last graph and
// written into all of them.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "store/store.h"

#include <cfloat>

namespace {

// Lets the user set one picture size and one set of axis limits for the scaled graphs of a page.
// RunGraphScalingDialog hands the page to the dialog procedure, which keeps it in ScalingPage
// while the dialog runs. The fields are filled at MSG_INIT from the last scaled graph; OK reads
// them all back and only then writes to the graphs and ends the dialog. ScalingPage is the one
// piece of state these steps share.
constexpr int WidthEdit = 1009;
constexpr int HeightEdit = 1121;
constexpr int MinXEdit = 1117;
constexpr int MaxXEdit = 1118;
constexpr int MinYEdit = 1119;
constexpr int MaxYEdit = 1120;
constexpr int MinXUnit = 959;
constexpr int MaxXUnit = 961;
constexpr int MinYUnit = 960;
constexpr int MaxYUnit = 962;
constexpr int HelpGraphScaling = 198; // HELPID_GRAPH_SCALING

// The unit labels need ids of their own because they start empty and InitScaling fills them;
// labels with fixed text use -1. The CT_END row closes the table.
const ControlTemplate ScalingControls[] = {
    {CT_GROUPBOX, -1, nullptr, 6, 4, 190, 46, 0, "Graph size"},
    {CT_LABEL, -1, nullptr, 14, 18, 70, 8, 0, "Graph Width"},
    {CT_EDIT, WidthEdit, "DLG_WIDTH", 90, 16, 60, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 14, 34, 70, 8, 0, "Graph Height"},
    {CT_EDIT, HeightEdit, "DLG_HEIGHT", 90, 32, 60, 12, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 6, 56, 190, 78, 0, "Graph scaling"},
    {CT_LABEL, -1, nullptr, 14, 70, 70, 8, 0, "Min x value"},
    {CT_EDIT, MinXEdit, "DLG_MINX", 90, 68, 60, 12, 0, nullptr},
    {CT_LABEL, MinXUnit, nullptr, 154, 70, 38, 8, 0, ""},
    {CT_LABEL, -1, nullptr, 14, 86, 70, 8, 0, "Max x value"},
    {CT_EDIT, MaxXEdit, "DLG_MAXX", 90, 84, 60, 12, 0, nullptr},
    {CT_LABEL, MaxXUnit, nullptr, 154, 86, 38, 8, 0, ""},
    {CT_LABEL, -1, nullptr, 14, 102, 70, 8, 0, "Min y value"},
    {CT_EDIT, MinYEdit, "DLG_MINY", 90, 100, 60, 12, 0, nullptr},
    {CT_LABEL, MinYUnit, nullptr, 154, 102, 38, 8, 0, ""},
    {CT_LABEL, -1, nullptr, 14, 118, 70, 8, 0, "Max y value"},
    {CT_EDIT, MaxYEdit, "DLG_MAXY", 90, 116, 60, 12, 0, nullptr},
    {CT_LABEL, MaxYUnit, nullptr, 154, 118, 38, 8, 0, ""},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 50, 142, 45, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 100, 142, 45, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 150, 142, 45, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The name here must match the one RunGraphScalingDialog passes to AppRunDialog; the null row ends
// the list.
const DialogTemplate ScalingTemplates[] = {
    {"SCALINGDIALOG", "Graph size and scaling", ScalingControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Sizes and limits are typed as plain numbers (quantity 51); each graph
// converts its limits from the unit of its own quantities.
constexpr QuantityCode PlainNumber = static_cast<QuantityCode>(51);

QuantityCode Quantity(int code)
{
    return static_cast<QuantityCode>(code);
}

// The page the open dialog scales.
ResultPage* ScalingPage = nullptr;

// The graphs the dialog sets: every graph kind but images.
bool IsScaledGraph(int kind)
{
    // The range test depends on the order of the enumerators: a kind inserted between
    // RE_GRAPH_LINE and RE_GRAPH_FEMODEL becomes scalable without a change here.
    return (kind >= RE_GRAPH_LINE && kind <= RE_GRAPH_FEMODEL) || kind == RE_GRAPH_EMPTY;
}

void InitScaling(kvDialog* dialog)
{
    const ResultElement* last = nullptr;
    for (int i = 0; ScalingPage != nullptr && i < ScalingPage->count; ++i) {
        const ResultElement& graph = ScalingPage->Element(i);
        if (!IsScaledGraph(graph.kind))
            continue;
        // Disabling adds up over the page and is not undone by later graphs: a bar graph together
        // with a layer graph leaves all four limit fields disabled.
        if (graph.kind == RE_GRAPH_LINE || graph.kind == RE_GRAPH_POLAR || graph.kind == RE_GRAPH_BAR) {
            DlgEnable(dialog, MinXEdit, 0);
            DlgEnable(dialog, MaxXEdit, 0);
        } else if (graph.kind == RE_GRAPH_LAYER) {
            DlgEnable(dialog, MinYEdit, 0);
            DlgEnable(dialog, MaxYEdit, 0);
        }
        last = &graph;
    }
    // Without a scaled graph the fields and unit labels stay as the template made them.
    if (last == nullptr)
        return;
    // Limits go in with the last graph's quantity, but ApplyScaling reads them as plain numbers
    // and converts them per graph. A typed 5 therefore means 5 in the unit of each graph's own
    // axis.
    DlgSetEditDouble(dialog, MinXEdit, Quantity(last->xQuantity), last->xMin);
    DlgSetEditDouble(dialog, MaxXEdit, Quantity(last->xQuantity), last->xMax);
    DlgSetEditDouble(dialog, MinYEdit, Quantity(last->yQuantity), last->yMin);
    DlgSetEditDouble(dialog, MaxYEdit, Quantity(last->yQuantity), last->yMax);
    DlgSetLabelText(dialog, MinXUnit, GetUnitLabel(last->xQuantity));
    DlgSetLabelText(dialog, MaxXUnit, GetUnitLabel(last->xQuantity));
    DlgSetLabelText(dialog, MinYUnit, GetUnitLabel(last->yQuantity));
    DlgSetLabelText(dialog, MaxYUnit, GetUnitLabel(last->yQuantity));
    DlgSetEditDouble(dialog, WidthEdit, PlainNumber, last->pictureWidth);
    DlgSetEditDouble(dialog, HeightEdit, PlainNumber, last->pictureHeight);
}

// A picture size from its field: DBL_MAX when empty (the size stays); false
// after a message when it is no number or not above 0.
bool ReadSize(kvDialog* dialog, int id, const char* label, double* size)
{
    *size = DlgGetEditDouble(dialog, id, PlainNumber, FieldReport::Report);
    if (*size == -DBL_MAX)
        return false;
    // An empty field arrives as DBL_MAX and must be let through before the range test, which it
    // would fail. 1 and 100000 are accepted, 0.5 is refused.
    if (*size != DBL_MAX && !(*size >= 1.0 && *size <= 100000.0)) {
        AppMessage(dialog, "%s: %s", label, "The size must be between 1 and 100000 pixels");
        DlgSetFocus(dialog, id);
        return false;
    }
    return true;
}

void ApplyScaling(kvDialog* dialog)
{
    double width = 0.0, height = 0.0, limits[4];
    // Every field is read before any graph is touched, so a refused entry leaves the page
    // unchanged and the dialog open. The || stops at the first bad size.
    if (!ReadSize(dialog, WidthEdit, "Graph Width", &width) || !ReadSize(dialog, HeightEdit, "Graph Height", &height))
        return;
    // The limits as typed (in the graphs' own units); empty is automatic.
    const int limitIds[4] = {MinXEdit, MaxXEdit, MinYEdit, MaxYEdit};
    for (int k = 0; k < 4; ++k) {
        limits[k] = DlgGetEditDouble(dialog, limitIds[k], PlainNumber, FieldReport::Report);
        if (limits[k] == -DBL_MAX)
            return;
    }
    // The empty marker is tested before the conversion, which would otherwise treat DBL_MAX as a
    // real limit.
    auto fromUnit = [](int quantity, double value) {
        return value == DBL_MAX ? GRAPH_AUTOMATIC : ConvertFromUnit(quantity, value);
    };
    for (int i = 0; ScalingPage != nullptr && i < ScalingPage->count; ++i) {
        ResultElement& graph = ScalingPage->Element(i);
        if (!IsScaledGraph(graph.kind))
            continue;
        graph.xMin = fromUnit(graph.xQuantity, limits[0]);
        graph.xMax = fromUnit(graph.xQuantity, limits[1]);
        graph.yMin = fromUnit(graph.yQuantity, limits[2]);
        graph.yMax = fromUnit(graph.yQuantity, limits[3]);
        // An empty size keeps each graph's own, while an empty limit resets it to automatic. With
        // width 600 and no height, a 400 by 300 graph becomes 600 by 300.
        if (width != DBL_MAX)
            graph.pictureWidth = width;
        if (height != DBL_MAX)
            graph.pictureHeight = height;
    }
    AppSetEndCode(dialog, DLG_OK);
}

} // namespace

int GraphScalingDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // The value is taken as the page pointer only for this message, and it must be stored
        // before InitScaling, which reads ScalingPage.
        ScalingPage = reinterpret_cast<ResultPage*>(value);
        InitScaling(dialog);
        return 0;
    case DLG_OK:
        ApplyScaling(dialog);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // The end code is the message itself, so the caller can tell leaving this way from DLG_OK,
        // which ApplyScaling sets after writing the graphs.
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpGraphScaling);
        return 0;
    default:
        return 0;
    }
}

int RunGraphScalingDialog(void* parent, ResultPage* page)
{
    AppRegisterDialogTemplates(ScalingTemplates);
    const int endCode = AppRunDialog(static_cast<kvWidget*>(parent), "SCALINGDIALOG", GraphScalingDlgProc, reinterpret_cast<intptr_t>(page));
    // Dropped once the dialog has ended, so the pointer cannot outlast the page; the loops above
    // treat null as a page without graphs.
    ScalingPage = nullptr;
    return endCode;
}
