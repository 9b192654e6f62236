// A panel load (IT_PLATELOAD) on a panel's FE work model: its point, line and
// edge loads, its whole-panel pressure and its patches become load records in
// panel coordinates; and the tensor grid of the panel mesher's nodes.
#include "panel/panel.h"

#include "elmer/elmer.h"

#include <array>
#include <cfloat>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Relative positions on the panel's border move just inside it.
double InsideRelative(double value)
{
    if (value == 0.0)
        return 1e-10;
    if (value == 1.0)
        return 0.9999999999;
    return value;
}

void CreateArrays(std::initializer_list<Array**> cells, int capacity, int kind)
{
    for (Array** cell : cells) {
        DeleteArray(cell);
        *cell = CreateArray(capacity, kind);
    }
}

// One line-load component: its A and B variables, the direction along which
// it runs, its relative start and end, and the nodal component it enters
// (0 .. 5 for Fx .. Mz) with the factor.
struct LineComponent {
    int varA, varB;
    bool alongX;
    double x0, y0, x1, y1;
    int direction;
    double factor;
};

constexpr LineComponent EdgeComponents[] = {
    {VRTL_e1_nyA, VRTL_e1_nyB, true, 0, 0, 1, 0, 1, 1.0},      {VRTL_e2_nxA, VRTL_e2_nxB, false, 0, 0, 0, 1, 0, 1.0},
    {VRTL_e3_nyA, VRTL_e3_nyB, true, 0, 1, 1, 1, 1, 1.0},      {VRTL_e4_nxA, VRTL_e4_nxB, false, 1, 0, 1, 1, 0, 1.0},
    {VRTL_e1_nxyA, VRTL_e1_nxyB, true, 0, 0, 1, 0, 0, 1.0},    {VRTL_e2_nxyA, VRTL_e2_nxyB, false, 0, 0, 0, 1, 1, 1.0},
    {VRTL_e3_nxyA, VRTL_e3_nxyB, true, 0, 1, 1, 1, 0, 1.0},    {VRTL_e4_nxyA, VRTL_e4_nxyB, false, 1, 0, 1, 1, 1, 1.0},
    {VRTL_e1_myA, VRTL_e1_myB, true, 0, 0, 1, 0, 3, -1.0},     {VRTL_e2_mxA, VRTL_e2_mxB, false, 0, 0, 0, 1, 4, -1.0},
    {VRTL_e3_myA, VRTL_e3_myB, true, 0, 1, 1, 1, 3, -1.0},     {VRTL_e4_mxA, VRTL_e4_mxB, false, 1, 0, 1, 1, 4, -1.0},
    {VRTL_e1_mxyA, VRTL_e1_mxyB, true, 0, 0, 1, 0, 4, -1.0},   {VRTL_e2_mxyA, VRTL_e2_mxyB, false, 0, 0, 0, 1, 3, -1.0},
    {VRTL_e3_mxyA, VRTL_e3_mxyB, true, 0, 1, 1, 1, 4, -1.0},   {VRTL_e4_mxyA, VRTL_e4_mxyB, false, 1, 0, 1, 1, 3, -1.0},
};

} // namespace

int ApplyPanelPointLoads(FeWorkModel& model, const double dims[2])
{
    Handle load = model.loadItem;
    const int rows = GetItemTblCount(VRTL_aP, load);
    if (!(GetItemDoubleVar(VRTL_P, load) <= RF_CRIT) && rows == 0)
        return 0;
    const int count = rows > 0 ? rows : 1;
    CreateArrays({&model.pointFx, &model.pointFy, &model.pointFz, &model.pointX, &model.pointY, &model.pointZ}, count,
                 SK_DBL_TBL);
    for (int i = 0; i < count; ++i) {
        auto row = [&](int var) {
            return i < GetItemTblCount(var, load) ? GetItemDoubleTblVar(var, load, i) : DBL_MAX;
        };
        const double P = row(VRTL_aP);
        SetDoubleArrayElem(i, model.pointFz, P == 0.0 ? 1e-10 : P);
        SetDoubleArrayElem(i, model.pointX, InsideRelative(row(VRTL_axp)) * dims[0]);
        SetDoubleArrayElem(i, model.pointY, InsideRelative(row(VRTL_ayp)) * dims[1]);
    }
    return count;
}

int ApplyPanelEdgeAndLineLoads(FeWorkModel& model, const double dims[2])
{
    Handle load = model.loadItem;
    struct Selected {
        LineComponent component;
        bool onEdge;
    };
    std::vector<Selected> selected;
    auto given = [&](int var) { return GetItemDoubleVar(var, load) < RF_CRIT; };
    if (given(VRTL_qxA) && given(VRTL_qxB)) {
        const double yq = GetItemDoubleVar(VRTL_yq, load);
        selected.push_back({{VRTL_qxA, VRTL_qxB, true, 0, yq, 1, yq, 2, 1.0}, yq == 0.0 || yq == 1.0});
    }
    if (given(VRTL_qyA) && given(VRTL_qyB)) {
        const double xq = GetItemDoubleVar(VRTL_xq, load);
        selected.push_back({{VRTL_qyA, VRTL_qyB, false, xq, 0, xq, 1, 2, 1.0}, xq == 0.0 || xq == 1.0});
    }
    for (const LineComponent& component : EdgeComponents)
        if (GetItemDoubleVar(component.varA, load) != DBL_MAX)
            selected.push_back({component, true});

    const int count = static_cast<int>(selected.size());
    const int capacity = count > 0 ? count : 64;
    CreateArrays({&model.lineOnEdge}, capacity, SK_INT_TBL);
    CreateArrays({&model.lineValueA, &model.lineValueB, &model.lineSlope, &model.lineX0, &model.lineY0, &model.lineX1,
                  &model.lineY1, &model.lineDirFx, &model.lineDirFy, &model.lineDirFz, &model.lineDirMx,
                  &model.lineDirMy, &model.lineDirMz},
                 capacity, SK_DBL_TBL);
    Array* const directions[6] = {model.lineDirFx, model.lineDirFy, model.lineDirFz,
                                  model.lineDirMx, model.lineDirMy, model.lineDirMz};
    for (int i = 0; i < count; ++i) {
        const LineComponent& c = selected[static_cast<size_t>(i)].component;
        const double A = GetItemDoubleVar(c.varA, load), B = GetItemDoubleVar(c.varB, load);
        SetIntArrayElem(i, model.lineOnEdge, selected[static_cast<size_t>(i)].onEdge ? 1 : 0);
        SetDoubleArrayElem(i, model.lineValueA, A);
        SetDoubleArrayElem(i, model.lineValueB, B);
        SetDoubleArrayElem(i, model.lineSlope, (B - A) / (c.alongX ? dims[0] : dims[1]));
        SetDoubleArrayElem(i, model.lineX0, c.x0 * dims[0]);
        SetDoubleArrayElem(i, model.lineY0, c.y0 * dims[1]);
        SetDoubleArrayElem(i, model.lineX1, c.x1 * dims[0]);
        SetDoubleArrayElem(i, model.lineY1, c.y1 * dims[1]);
        for (int k = 0; k < 6; ++k)
            SetDoubleArrayElem(i, directions[k], k == c.direction ? c.factor : 0.0);
    }
    return count;
}

namespace {

// The fourteen pressure-record tables of the model, in record order.
std::array<Array**, 14> PressureArrays(FeWorkModel& model)
{
    return {&model.pressP00, &model.pressPa0, &model.pressPab, &model.pressP0b, &model.pressGradX,
            &model.pressGradY, &model.pressX1, &model.pressY1, &model.pressX2, &model.pressY2,
            &model.pressX3, &model.pressY3, &model.pressX4, &model.pressY4};
}

// Writes pressure record i: corner pressures p[4] (at (x1, y1), (x2, y1),
// (x2, y2), (x1, y2)), the gradients along x and y and the four corners.
void WritePressureRecord(FeWorkModel& model, int i, const double p[4], double x1, double y1, double x2, double y2)
{
    const double values[14] = {p[0], p[1], p[2], p[3], (p[1] - p[0]) / (x2 - x1), (p[3] - p[0]) / (y2 - y1),
                               x1,   y1,   x2,   y1,   x2,   y2,   x1,   y2};
    const auto cells = PressureArrays(model);
    for (int k = 0; k < 14; ++k)
        SetDoubleArrayElem(i, *cells[static_cast<size_t>(k)], values[k]);
}

} // namespace

int ApplyPanelCornerPressures(FeWorkModel& model, const double dims[2], std::string* report)
{
    static const struct {
        int var;
        const char* corner;
    } corners[4] = {{VRTL_p00, "(0, 0)"}, {VRTL_pa0, "(a, 0)"}, {VRTL_pab, "(a, b)"}, {VRTL_p0b, "(0, b)"}};
    double p[4];
    int given = 0;
    for (int k = 0; k < 4; ++k) {
        p[k] = GetItemDoubleVar(corners[k].var, model.loadItem);
        given += p[k] <= RF_CRIT ? 1 : 0;
    }
    if (given < 4) {
        for (int k = 0; k < 4 && given > 0 && report != nullptr; ++k) {
            if (p[k] <= RF_CRIT)
                continue;
            char line[160];
            std::snprintf(line, sizeof line,
                          "The pressure at the panel corner %s is not given, so the pressure is not applied.\n",
                          corners[k].corner);
            *report += line;
        }
        return 0;
    }
    for (Array** cell : PressureArrays(model)) {
        DeleteArray(cell);
        *cell = CreateArray(1, SK_DBL_TBL);
    }
    WritePressureRecord(model, 0, p, 0.0, 0.0, dims[0], dims[1]);
    return 1;
}

int ApplyPanelPatchLoad(FeWorkModel& model, const double dims[2], int firstRecord)
{
    Handle load = model.loadItem;
    const int count = GetItemTblCount(VRTL_patch_P, load);
    if (count == 0)
        return 0;
    for (Array** cell : PressureArrays(model))
        if (*cell == nullptr)
            *cell = CreateArray(firstRecord + count, SK_DBL_TBL);
    for (int i = 0; i < count; ++i) {
        auto row = [&](int var) { return GetItemDoubleTblVar(var, load, i); };
        const double P = row(VRTL_patch_P);
        const double xc = row(VRTL_patch_xp) * dims[0], yc = row(VRTL_patch_yp) * dims[1];
        const double w = row(VRTL_patch_a), h = row(VRTL_patch_b);
        const double p[4] = {P, P, P, P};
        WritePressureRecord(model, firstRecord + i, p, xc - w / 2, yc - h / 2, xc + w / 2, yc + h / 2);
    }
    return count;
}

int ApplyPanelLoadsToModel(FeWorkModel& model, std::string* report)
{
    if (model.loadItem == nullptr || model.loadItem->type != IT_PLATELOAD)
        return 1;
    const double dims[2] = {model.dimA, model.dimB};
    model.pointLoadCount = ApplyPanelPointLoads(model, dims);
    model.lineLoadCount = ApplyPanelEdgeAndLineLoads(model, dims);
    bool pressureGiven = false;
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_pab, VRTL_p0b})
        pressureGiven = pressureGiven || GetItemDoubleVar(var, model.loadItem) <= RF_CRIT;
    model.pressureLoadCount = ApplyPanelCornerPressures(model, dims, report);
    model.patchLoadCount = ApplyPanelPatchLoad(model, dims, model.pressureLoadCount);
    return pressureGiven && model.pressureLoadCount == 0 ? 0 : 1;
}

int GenerateTensorGridNodes(FeWorkModel& model)
{
    for (Array** cell : {&model.nodeX, &model.nodeY, &model.nodeZ})
        if (*cell == nullptr)
            *cell = CreateArray(model.gridCountX * model.gridCountY, SK_DBL_TBL);
    int node = 0;
    for (int i = 0; i < model.gridCountX; ++i)
        for (int j = 0; j < model.gridCountY; ++j, ++node) {
            SetDoubleArrayElem(node, model.nodeX, GetDoubleArrayElem(model.gridX, i));
            SetDoubleArrayElem(node, model.nodeY, GetDoubleArrayElem(model.gridY, j));
            SetDoubleArrayElem(node, model.nodeZ, 0.0);
        }
    return node;
}
