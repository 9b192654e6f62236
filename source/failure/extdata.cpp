// The extended evaluation data that rule-engine and Python criteria read: the
// stresses and strains of every layer for both load parts, their combination
// at the trial load factor, the laminate loads, and the extension values the
// options item names; and the lookups the criteria use on it.
//
// Layout (one table of layers x 5 doubles per slot, per point p = 0 top,
// 1 middle, 2 bottom):
//   0 + p   ply stresses s1, s2, t12, t13, t23 of the variable part
//   3 + p   ply strains e1, e2, g12 of the variable part (columns 3, 4 zero)
//   6 + p, 9 + p    the same for the constant part
//   12 + p  ply stresses combined at the trial load factor
//   15 + p  ply strains combined at the trial load factor
//   18 + p  laminate-axis stresses sx, sy, txy, tzx, tyz, variable part
//   21 + p  laminate-axis strains ex, ey, gxy, variable part
//   24 + p, 27 + p  the same for the constant part
//   30 + p  laminate-axis stresses combined (with the laminate-axis request)
//   33 + p  laminate-axis strains combined (with the laminate-axis request)
// Stored values at or beyond the markers read as 0.
#include "failure/fpf_internal.h"

#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <array>
#include <cfloat>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int POINTS = 3;
constexpr int COLUMNS = 5;
constexpr int TABLE_SLOTS = 36;
constexpr int LOAD_COLUMNS = 8;

enum SlotBase : int {
    PLY_STRESS_V = 0,
    PLY_STRAIN_V = 3,
    PLY_STRESS_C = 6,
    PLY_STRAIN_C = 9,
    PLY_STRESS = 12,
    PLY_STRAIN = 15,
    LAM_STRESS_V = 18,
    LAM_STRAIN_V = 21,
    LAM_STRESS_C = 24,
    LAM_STRAIN_C = 27,
    LAM_STRESS = 30,
    LAM_STRAIN = 33,
};

// One kind of extension value (double, int or text) of the layers or the
// laminate: the declared names that are variables, and per owner a row of
// values in the order of the names.
struct ExtValues {
    std::vector<std::string> names;
    std::vector<int> vars;
    std::vector<std::vector<double>> doubles;
    std::vector<std::vector<int>> ints;
    std::vector<std::vector<std::string>> texts;
};

struct ExtEvalData {
    int layerCount = 0;
    std::array<std::vector<double>, TABLE_SLOTS> slots; // layerCount x COLUMNS each
    double loads[3][LOAD_COLUMNS] = {};                  // variable, constant, combined
    ExtValues layerValues[3];                            // double, int, text
    ExtValues lamValues[3];

    double& At(int slot, int layer, int column)
    {
        return slots[static_cast<size_t>(slot)][static_cast<size_t>(layer * COLUMNS + column)];
    }
};

constexpr int PLY_STRESS_VARS[POINTS][3] = {
    {VRY_sig_1t, VRY_sig_2t, VRY_sig_6t}, {VRY_sig_1m, VRY_sig_2m, VRY_sig_6m}, {VRY_sig_1b, VRY_sig_2b, VRY_sig_6b}};
constexpr int PLY_SHEAR_VARS[POINTS][2] = {{VRY_sig_5t, VRY_sig_4t}, {VRY_sig_5m, VRY_sig_4m}, {VRY_sig_5b, VRY_sig_4b}};
constexpr int PLY_STRAIN_VARS[POINTS][3] = {
    {VRY_eps_1t, VRY_eps_2t, VRY_eps_6t}, {VRY_eps_1m, VRY_eps_2m, VRY_eps_6m}, {VRY_eps_1b, VRY_eps_2b, VRY_eps_6b}};
constexpr int LAM_STRESS_VARS[POINTS][3] = {
    {VRY_sig_xt, VRY_sig_yt, VRY_sig_st}, {VRY_sig_xm, VRY_sig_ym, VRY_sig_sm}, {VRY_sig_xb, VRY_sig_yb, VRY_sig_sb}};
constexpr int LAM_SHEAR_VARS[POINTS][2] = {{VRY_sig_zxt, VRY_sig_yzt}, {VRY_sig_zxm, VRY_sig_yzm}, {VRY_sig_zxb, VRY_sig_yzb}};
constexpr int LAM_STRAIN_VARS[POINTS][3] = {
    {VRY_eps_xt, VRY_eps_yt, VRY_eps_st}, {VRY_eps_xm, VRY_eps_ym, VRY_eps_sm}, {VRY_eps_xb, VRY_eps_yb, VRY_eps_sb}};

struct SlotSourceRow {
    int slot;
    const int (*vars)[3];
    const int (*shear)[2]; // null for strains
    bool constant;
};

// The rows that fill slots 0 to 11 and 18 to 29: a stress row takes the
// in-plane and out-of-plane stresses, a strain row the three strains.
constexpr SlotSourceRow SlotSources[] = {
    {PLY_STRESS_V, PLY_STRESS_VARS, PLY_SHEAR_VARS, false}, {PLY_STRAIN_V, PLY_STRAIN_VARS, nullptr, false},
    {PLY_STRESS_C, PLY_STRESS_VARS, PLY_SHEAR_VARS, true},  {PLY_STRAIN_C, PLY_STRAIN_VARS, nullptr, true},
    {LAM_STRESS_V, LAM_STRESS_VARS, LAM_SHEAR_VARS, false}, {LAM_STRAIN_V, LAM_STRAIN_VARS, nullptr, false},
    {LAM_STRESS_C, LAM_STRESS_VARS, LAM_SHEAR_VARS, true},  {LAM_STRAIN_C, LAM_STRAIN_VARS, nullptr, true},
};

// The laminate loads of one row of slot 37: strains, curvatures, then the
// transverse shear forces over the thickness.
constexpr int LAMINATE_LOAD_VARS[6] = {VRL_eps_x, VRL_eps_y, VRL_eps_s, VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s};

// The names of the columns of the laminate-axis tables and of the laminate
// load row.
constexpr const char* AxisNames[] = {"xx", "yy", "xy", "zx", "yz", nullptr};
constexpr const char* LaminateLoadNames[] = {"eps_x", "eps_y",   "eps_s",  "eps_x_f", "eps_y_f",
                                             "eps_s_f", "sig_zx", "sig_yz", nullptr};

constexpr int LayerNameTables[3] = {VRG_Ext_LayFPF_D, VRG_Ext_LayFPF_I, VRG_Ext_LayFPF_S};
constexpr int LamNameTables[3] = {VRG_Ext_LamFPF_D, VRG_Ext_LamFPF_I, VRG_Ext_LamFPF_S};
enum ValueKind : int { EXT_DOUBLE = 0, EXT_INT = 1, EXT_TEXT = 2 };

// The extended data of the active evaluation; null without one.
ExtEvalData* Data()
{
    return IsFailureEvalActive() ? static_cast<ExtEvalData*>(activeFailureState->extData) : nullptr;
}

// The load part of the loading with VRD_Part part; null without one.
Handle LoadPart(Handle loading, int part)
{
    for (Handle child = loading != nullptr ? FirstChild(loading) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_LOADPART && GetItemIntVar(child, VRD_Part) == part)
            return child;
    return nullptr;
}

void FillLaminateLoads(ExtEvalData& data, const FailureEvalState* state)
{
    Handle parts[2] = {LamFindLoadResponsePart(state->lamLoadResponse, LLR_VAR_MECH),
                       LamFindLoadResponsePart(state->lamLoadResponse, LLR_CONST_MECH)};
    const double h = GetItemDoubleVar(VRL_h, state->laminate);
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 6; ++c)
            data.loads[row][c] = parts[row] != nullptr ? ResponseValue(GetItemDoubleVar(LAMINATE_LOAD_VARS[c], parts[row])) : 0.0;
        Handle loadPart = LoadPart(state->loading, row);
        for (int c = 0; c < 2; ++c) {
            double q = loadPart != nullptr ? GetItemDoubleVar(c == 0 ? VRD_q1 : VRD_q2, loadPart) : 0.0;
            data.loads[row][6 + c] = q > -RF_CRIT && q < RF_CRIT && h > 0.0 && h < RF_CRIT ? q / h : 0.0;
        }
    }
}

void FillLayerTables(ExtEvalData& data, const FailureEvalState* state)
{
    for (int i = 0; i < data.layerCount; ++i) {
        // The parts as items: a record left unmade is made.
        Handle items[2];
        LayerResponsePartItems(state, i, items);
        Handle parts[2] = {items[1], items[0]};
        // A part still pending may have its laminate-axis stresses left to
        // its creation.
        Handle layerResult = GetHandleArrayElem(state->layerResults, i);
        for (Handle part : parts)
            CompleteLayerRecord(layerResult, part);
        for (const SlotSourceRow& row : SlotSources) {
            Handle item = parts[row.constant ? 1 : 0];
            if (item == nullptr)
                continue;
            for (int p = 0; p < POINTS; ++p) {
                for (int j = 0; j < 3; ++j)
                    data.At(row.slot + p, i, j) = ResponseValue(GetItemDoubleVar(row.vars[p][j], item));
                if (row.shear != nullptr)
                    for (int j = 0; j < 2; ++j)
                        data.At(row.slot + p, i, 3 + j) = ResponseValue(GetItemDoubleVar(row.shear[p][j], item));
            }
        }
    }
}

// The names of the options table that are variables, with their values for
// every owner.
void FillExtValues(ExtValues& values, int kind, int nameTable, const std::vector<Handle>& owners)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    const int count = options != nullptr ? GetItemTblCount(nameTable, options) : 0;
    for (int n = 0; n < count; ++n) {
        const char* name = GetItemStrTblVar(nameTable, options, n);
        const int var = name != nullptr && name != NullText ? GetVarId(name) : -1;
        if (var < 0)
            continue;
        values.names.emplace_back(name);
        values.vars.push_back(var);
    }
    for (Handle owner : owners) {
        if (kind == EXT_DOUBLE) {
            auto& row = values.doubles.emplace_back();
            for (int var : values.vars)
                row.push_back(GetItemDoubleVar(var, owner));
        } else if (kind == EXT_INT) {
            auto& row = values.ints.emplace_back();
            for (int var : values.vars)
                row.push_back(GetItemIntVar(owner, var));
        } else {
            auto& row = values.texts.emplace_back();
            for (int var : values.vars) {
                const char* text = GetItemStringVar(var, owner);
                row.emplace_back(text != nullptr ? text : NullText);
            }
        }
    }
}

// The layer row of a layer argument (-1 the current layer); -1 outside.
int LayerRow(const ExtEvalData& data, int layer)
{
    if (layer < 0)
        layer = activeFailureState->layerIndex;
    return layer >= 0 && layer < data.layerCount ? layer : -1;
}

// The point of a point argument (-1 the current point); -1 outside.
int PointOf(int point)
{
    if (point < 0)
        point = activeFailureState->point - 1;
    return point >= 0 && point < POINTS ? point : -1;
}

// The value of table base + point at layer and column; 0 outside the data.
double TableValue(int base, int layer, int column, int point)
{
    ExtEvalData* data = Data();
    if (data == nullptr || column < 0 || column >= COLUMNS)
        return 0.0;
    const int row = LayerRow(*data, layer);
    const int p = PointOf(point);
    return row < 0 || p < 0 ? 0.0 : data->At(base + p, row, column);
}

// The column of a ply stress or strain component code.
int ComponentColumn(int component)
{
    switch (component) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
    case 12:
        return 2;
    case 4:
    case 31:
        return 3;
    case 5:
    case 23:
        return 4;
    default:
        return -1;
    }
}

// The value of a named extension value of the owner row (layer index, or 0
// for the laminate); the fallback when the data, owner or name is missing.
template <class Pick>
auto ExtValueOf(const ExtValues& values, int owner, const char* name, Pick pick, decltype(pick(values, 0, 0)) fallback)
{
    int column = -1;
    for (size_t n = 0; name != nullptr && n < values.names.size(); ++n)
        if (values.names[n] == name) {
            column = static_cast<int>(n);
            break;
        }
    if (column < 0 || owner < 0)
        return fallback;
    return pick(values, owner, column);
}

} // namespace

void PrepareExtEvalData()
{
    FailureEvalState* state = activeFailureState;
    FreeExtEvalData(state);
    try {
        auto data = std::make_unique<ExtEvalData>();
        data->layerCount = state->layerCount > 0 ? state->layerCount : 0;
        for (std::vector<double>& slot : data->slots)
            slot.assign(static_cast<size_t>(data->layerCount * COLUMNS), 0.0);
        FillLaminateLoads(*data, state);
        FillLayerTables(*data, state);
        std::vector<Handle> layers;
        for (int i = 0; i < data->layerCount; ++i)
            layers.push_back(GetHandleArrayElem(state->layers, i));
        for (int kind = 0; kind < 3; ++kind) {
            FillExtValues(data->layerValues[kind], kind, LayerNameTables[kind], layers);
            FillExtValues(data->lamValues[kind], kind, LamNameTables[kind], {state->laminate});
        }
        state->extData = data.release();
    } catch (const std::bad_alloc&) {
        state->stopFlag = 1;
    }
}

void CombineExtDataAtLoad(double factor, int laminateAxes)
{
    ExtEvalData* data = static_cast<ExtEvalData*>(activeFailureState->extData);
    if (data == nullptr)
        return;
    const FailureEvalState* state = activeFailureState;
    const KindCoefficients f = KindLoadCoefficients(state->resultKind, state->fosVariable, state->fosConstant);
    const double variable = factor * f.c + f.b;
    const double constant = factor * f.d + f.a;
    auto combine = [&](int target, int variableBase, int constantBase) {
        for (int p = 0; p < POINTS; ++p)
            for (int i = 0; i < data->layerCount; ++i)
                for (int j = 0; j < COLUMNS; ++j) {
                    double value = 0.0;
                    if (variable > 0.0)
                        value += variable * data->At(variableBase + p, i, j);
                    if (constant > 0.0)
                        value += constant * data->At(constantBase + p, i, j);
                    data->At(target + p, i, j) = value;
                }
    };
    combine(PLY_STRESS, PLY_STRESS_V, PLY_STRESS_C);
    combine(PLY_STRAIN, PLY_STRAIN_V, PLY_STRAIN_C);
    if (laminateAxes != 0) {
        combine(LAM_STRESS, LAM_STRESS_V, LAM_STRESS_C);
        combine(LAM_STRAIN, LAM_STRAIN_V, LAM_STRAIN_C);
    }
    for (int c = 0; c < LOAD_COLUMNS; ++c)
        data->loads[2][c] = (constant > 0.0 ? constant * data->loads[1][c] : 0.0) +
                            (variable > 0.0 ? variable * data->loads[0][c] : 0.0);
}

void FreeExtEvalData(FailureEvalState* state)
{
    delete static_cast<ExtEvalData*>(state->extData);
    state->extData = nullptr;
}

double GetEvalStressComponent(int component, int layer, int point)
{
    return TableValue(PLY_STRESS, layer, ComponentColumn(component), point);
}

double GetEvalStrainComponent(int component, int layer, int point)
{
    const int column = ComponentColumn(component);
    return TableValue(PLY_STRAIN, layer, column <= 2 ? column : -1, point);
}

double GetFailureStateValue(int layer, int point, const char* name)
{
    return TableValue(LAM_STRESS, layer, FindStringInList(AxisNames, name), point);
}

double GetFailureStateStrain(int layer, int point, const char* name)
{
    const int column = FindStringInList(AxisNames, name);
    return TableValue(LAM_STRAIN, layer, column <= 2 ? column : -1, point);
}

double GetExtLaminateLoad(const char* name)
{
    const ExtEvalData* data = Data();
    const int column = FindStringInList(LaminateLoadNames, name);
    return data != nullptr && column >= 0 ? data->loads[2][column] : 0.0;
}

double GetExtLayerDouble(int layer, const char* name)
{
    ExtEvalData* data = Data();
    if (data == nullptr)
        return DBL_MAX;
    return ExtValueOf(
        data->layerValues[EXT_DOUBLE], LayerRow(*data, layer), name,
        [](const ExtValues& v, int row, int column) { return v.doubles[static_cast<size_t>(row)][static_cast<size_t>(column)]; },
        DBL_MAX);
}

int GetExtLayerInt(int layer, const char* name)
{
    ExtEvalData* data = Data();
    if (data == nullptr)
        return -1;
    return ExtValueOf(
        data->layerValues[EXT_INT], LayerRow(*data, layer), name,
        [](const ExtValues& v, int row, int column) { return v.ints[static_cast<size_t>(row)][static_cast<size_t>(column)]; },
        -1);
}

std::string GetExtLayerText(int layer, const char* name)
{
    ExtEvalData* data = Data();
    if (data == nullptr)
        return NullText;
    return ExtValueOf(
        data->layerValues[EXT_TEXT], LayerRow(*data, layer), name,
        [](const ExtValues& v, int row, int column) { return v.texts[static_cast<size_t>(row)][static_cast<size_t>(column)]; },
        std::string(NullText));
}

double GetExtLaminateDouble(const char* name)
{
    ExtEvalData* data = Data();
    if (data == nullptr)
        return DBL_MAX;
    return ExtValueOf(
        data->lamValues[EXT_DOUBLE], 0, name,
        [](const ExtValues& v, int row, int column) { return v.doubles[static_cast<size_t>(row)][static_cast<size_t>(column)]; },
        DBL_MAX);
}

int GetExtLaminateInt(const char* name)
{
    ExtEvalData* data = Data();
    if (data == nullptr)
        return 0;
    return ExtValueOf(
        data->lamValues[EXT_INT], 0, name,
        [](const ExtValues& v, int row, int column) { return v.ints[static_cast<size_t>(row)][static_cast<size_t>(column)]; },
        0);
}

std::string GetExtLaminateText(const char* name)
{
    ExtEvalData* data = Data();
    if (data == nullptr)
        return NullText;
    return ExtValueOf(
        data->lamValues[EXT_TEXT], 0, name,
        [](const ExtValues& v, int row, int column) { return v.texts[static_cast<size_t>(row)][static_cast<size_t>(column)]; },
        std::string(NullText));
}
