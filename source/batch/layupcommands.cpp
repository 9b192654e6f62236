// The batch commands that edit the formal lay-up of the current laminate:
// add_layer, delete_layer and modify_layer.
//
// The lay-up rows are the IT_FLAYER children of the laminate; a row whose
// VRY_FModifier is MOD_REAL_LAYER is a layer, the others are modifiers (group
// starts and ends, symmetry). A command's index counts layers only, from 1.
#include "batch/batch.h"
#include "batch/batch_internal.h"

#include "editors/editors.h"
#include "gui/app.h"
#include "laminate/laminate.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>

namespace {

// Rows of the current laminate's lay-up, and the row of each layer.
struct LayupRows {
    int rowCount = 0;
    std::vector<int> layerRows; // layer k (from 1) is row layerRows[k - 1]
};

LayupRows CurrentLayupRows()
{
    LayupRows rows;
    rows.rowCount = GetItemCount(IT_FLAYER);
    for (int n = 0; n < rows.rowCount; ++n)
        if (GetItemIntVar(GetNthItem(n, IT_FLAYER), VRY_FModifier) == MOD_REAL_LAYER)
            rows.layerRows.push_back(n);
    return rows;
}

// The positive whole number of an index argument, or 0.
int PositiveIndex(const std::vector<std::string>& args)
{
    double index = 0.0;
    if (args.empty() || !ParseBatchNumber(args[0], &index) || index < 1.0 || index > 1e9
        || index != std::floor(index))
        return 0;
    return static_cast<int>(index);
}

bool HasThickness(Handle ply)
{
    const double t = GetItemDoubleVar(VRP_t, ply);
    return t != DBL_MAX && t > 0.0;
}

// Warns when the value lies outside the limits of the variable's quantity.
void WarnOutOfRange(const char* format, int var, double value)
{
    const int quantity = GetVarQuantity(var);
    if (CheckQuantityLimits(quantity, value) == 0)
        return;
    double minimum = 0.0;
    double maximum = 0.0;
    GetQuantityLimits(quantity, &minimum, &maximum);
    BatchLog(BL_WARNING, format, value, minimum, maximum);
}

// The angle of a layer: limits checked with a warning, -90 stored as 90.
double CheckedAngle(double angle)
{
    WarnOutOfRange("Angle %g out of range [%g, %g]", VRY_Ftheta, angle);
    return angle == -90.0 ? 90.0 : angle;
}

// After a lay-up edit: the laminate's time, ply references, stack, stiffness
// and lay-up text.
void FinishLayupEdit()
{
    SetTimeVar(VRL_Time, BatchNow());
    LamRebuildPlyRefs();
    UpdateLaminateAfterEdit(LAU_STACK | LAU_STIFFNESS | LAU_LAYUP_TEXT);
}

bool HaveLaminate(const char* failure)
{
    if (GetCurrentItem(IT_LAMINATE) != nullptr)
        return true;
    BatchLog(BL_ERROR, "%s (no current laminate)", failure);
    return false;
}

// The argument is given when it is neither absent nor "-".
bool Given(const std::vector<std::string>& args, size_t n)
{
    return args.size() > n && args[n] != "-";
}

} // namespace

// add_layer index ply angle [thickness]: a new layer of the ply at the angle,
// put before layer `index` or after the last layer.
int AddLayerCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 4);
    double index = 0.0;
    double angle = 0.0;
    if (args.size() < 3 || !ParseBatchNumber(args[0], &index) || args[1].empty()
        || !ParseBatchNumber(args[2], &angle)) {
        BatchLog(BL_ERROR, "Layer not added (index and angle required)");
        return 0;
    }
    if (!HaveLaminate("Layer not added"))
        return 0;
    const LayupRows rows = CurrentLayupRows();
    const int layerCount = static_cast<int>(rows.layerRows.size());
    const int k = static_cast<int>(std::fmax(std::fmin(index, 1e9), -1e9));
    int position = 0;
    if (k >= 1 && k <= layerCount) {
        position = rows.layerRows[k - 1];
    } else if (k > layerCount) {
        position = layerCount > 0 ? rows.layerRows.back() + 1 : rows.rowCount;
        if (k > layerCount + 1)
            BatchLog(BL_WARNING, "Index overflow (%d/%d) => layer added as last one", k, layerCount);
    } else {
        BatchLog(BL_WARNING, "Layer added in front of all (possible) modifiers");
    }

    const std::string& plyName = args[1];
    Handle ply = FindItemByTypeName(IT_PLY, plyName.c_str());
    if (ply == nullptr) {
        BatchLog(BL_ERROR, "Ply '%s' not found", plyName.c_str());
        return 0;
    }
    angle = CheckedAngle(angle);
    double thickness = DBL_MAX;
    const bool thicknessGiven = args.size() > 3 && ParseBatchNumber(args[3], &thickness);
    if (HasThickness(ply)) {
        if (thicknessGiven)
            BatchLog(BL_WARNING, "Ply '%s' thickness overrides given layer thickness", plyName.c_str());
        thickness = GetItemDoubleVar(VRP_t, ply);
    } else if (thicknessGiven) {
        WarnOutOfRange("Thickness %g out of range [%g, %g]", VRY_Ft, thickness);
    } else {
        BatchLog(BL_ERROR, "Ply '%s' thickness missing - layer not added", plyName.c_str());
        return 0;
    }

    Handle row = AllocItem(IT_FLAYER);
    if (row == nullptr) {
        BatchLog(BL_ERROR, "Layer not added (out of memory)");
        return 0;
    }
    SetItemDoubleVar(angle, VRY_Ftheta, row);
    SetItemDoubleVar(thickness, VRY_Ft, row);
    SetItemHandleVar(VRY_FhPly, row, ply);
    SetItemStringVar(VRY_FPly, row, plyName.c_str());
    SetItemIntVar(VRY_FModifier, MOD_REAL_LAYER, row);
    InsertLayerItem(position, row);
    FinishLayupEdit();
    return 1;
}

// delete_layer index: removes layer `index`.
int DeleteLayerCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 1);
    const int k = PositiveIndex(args);
    if (k == 0) {
        BatchLog(BL_ERROR, "Layer not deleted (positive index required)");
        return 0;
    }
    if (!HaveLaminate("Layer not deleted"))
        return 0;
    const LayupRows rows = CurrentLayupRows();
    if (k > static_cast<int>(rows.layerRows.size())) {
        BatchLog(BL_ERROR, "Layer %d not found", k);
        return 0;
    }
    FreeItem(DetachFormalLayer(rows.layerRows[k - 1]));
    FinishLayupEdit();
    return 1;
}

// modify_layer index [ply] [angle] [thickness]: changes the values of layer
// `index` that are given; "-" keeps a value.
int ModifyLayerCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 4);
    const int k = PositiveIndex(args);
    if (k == 0) {
        BatchLog(BL_ERROR, "Layer not modified (positive index required)");
        return 0;
    }
    if (!HaveLaminate("Layer not modified"))
        return 0;
    const LayupRows rows = CurrentLayupRows();
    if (k > static_cast<int>(rows.layerRows.size())) {
        BatchLog(BL_ERROR, "Layer %d not found", k);
        return 0;
    }
    if (args.size() < 2) {
        BatchLog(BL_WARNING, "No parameters given for layer %d modification", k);
        return 1;
    }
    Handle row = GetNthItem(rows.layerRows[k - 1], IT_FLAYER);
    bool changed = false;
    if (Given(args, 1)) {
        Handle ply = FindItemByTypeName(IT_PLY, args[1].c_str());
        if (ply == nullptr) {
            BatchLog(BL_ERROR, "Ply '%s' not found", args[1].c_str());
            return 0;
        }
        SetItemStringVar(VRY_FPly, row, args[1].c_str());
        SetItemHandleVar(VRY_FhPly, row, ply);
        SetItemDoubleVar(GetItemDoubleVar(VRP_t, ply), VRY_Ft, row);
        changed = true;
    }
    double angle = 0.0;
    if (Given(args, 2) && ParseBatchNumber(args[2], &angle)) {
        SetItemDoubleVar(CheckedAngle(angle), VRY_Ftheta, row);
        changed = true;
    }
    double thickness = 0.0;
    if (Given(args, 3) && ParseBatchNumber(args[3], &thickness)) {
        if (HasThickness(GetItemPtrVar(VRY_FhPly, row))) {
            BatchLog(BL_WARNING, "Thickness not modified because ply has one");
        } else {
            WarnOutOfRange("Thickness %g out of range [%g, %g]", VRY_Ft, thickness);
            SetItemDoubleVar(thickness, VRY_Ft, row);
            changed = true;
        }
    }
    if (changed)
        FinishLayupEdit();
    return 1;
}
