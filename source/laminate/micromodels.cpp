// The registry of micromechanical models (pending declarations and the model
// table), the conversions between fibre volume and weight fractions, and the
// inputs the models read.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/micromech_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A declared model not yet taken into the table.
struct MicMecDefinition {
    std::string name;
    std::string function;
    int kind;
};

// Pending declarations in the order they came.
std::vector<MicMecDefinition> PendingModels;

// The model table: its rows and the end row; empty while there is no table.
std::vector<MicromechanicsModel> ModelTable;

constexpr size_t MaxNameLength = MicMecNameSize - 1;

// The text cut to at most MaxNameLength bytes, never inside a UTF-8 sequence.
std::string CutName(const char* text)
{
    size_t length = std::strlen(text);
    if (length <= MaxNameLength)
        return text;
    length = MaxNameLength;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return std::string(text, length);
}

void CopyName(char (&field)[MicMecNameSize], const std::string& text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), MaxNameLength));
}

// The densities of the current fibre and matrix, when both are above 0 and
// defined.
bool ConstituentDensities(double& rhoFiber, double& rhoMatrix)
{
    rhoFiber = CurrentDoubleOr(VRFI_rho, IT_FIBER, 0.0);
    rhoMatrix = CurrentDoubleOr(VRMA_rho, IT_MATRIX, 0.0);
    return rhoFiber > 0.0 && IsDefined(rhoFiber) && rhoMatrix > 0.0 && IsDefined(rhoMatrix);
}

// a / (a + b), or DBL_MAX when the quotient does not exist.
double ShareOf(double a, double b)
{
    double share = a / (a + b);
    return std::isfinite(share) ? share : DBL_MAX;
}

} // namespace

void MicMecDefineModel(const char* name, const char* function, int kind)
{
    if (name == nullptr || function == nullptr || function[0] == '\0' ||
        std::strlen(function) > MaxNameLength)
        return;
    for (const MicMecDefinition& pending : PendingModels)
        if (pending.function == function)
            return;
    try {
        PendingModels.push_back({CutName(name), function, kind});
    } catch (const std::bad_alloc&) {
    }
}

int MicMecBuildModelTable()
{
    if (PendingModels.empty())
        return MicMecModelCount();
    try {
        std::vector<MicromechanicsModel> table(ModelTable.begin(),
                                               ModelTable.end() - (ModelTable.empty() ? 0 : 1));
        for (const MicMecDefinition& pending : PendingModels) {
            auto row = std::find_if(table.begin(), table.end(), [&](const MicromechanicsModel& model) {
                return pending.function == model.function;
            });
            if (row == table.end()) {
                table.push_back({static_cast<int>(table.size()), {}, {}, 0});
                row = table.end() - 1;
                CopyName(row->function, pending.function);
            }
            CopyName(row->name, pending.name);
            row->kind = pending.kind;
        }
        table.push_back({-1, {}, {}, 0});
        ModelTable.swap(table);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    PendingModels.clear();
    return MicMecModelCount();
}

int MicMecModelCount()
{
    return ModelTable.empty() ? 0 : static_cast<int>(ModelTable.size()) - 1;
}

const MicromechanicsModel* MicMecModelTable()
{
    return ModelTable.empty() ? nullptr : ModelTable.data();
}

void MicMecGetModel(int index, std::string& function, int& kind)
{
    if (index < 0 || index >= MicMecModelCount())
        return;
    function = ModelTable[static_cast<size_t>(index)].function;
    kind = ModelTable[static_cast<size_t>(index)].kind;
}

void MicMecFreeModels()
{
    std::vector<MicMecDefinition>().swap(PendingModels);
    std::vector<MicromechanicsModel>().swap(ModelTable);
}

double MicMecVolumeFraction(double w)
{
    double rhoFiber = 0.0;
    double rhoMatrix = 0.0;
    if (!IsDefined(w) || !ConstituentDensities(rhoFiber, rhoMatrix))
        return DBL_MAX;
    return ShareOf(w / rhoFiber, (1.0 - w) / rhoMatrix);
}

double MicMecWeightFraction(double v)
{
    double rhoFiber = 0.0;
    double rhoMatrix = 0.0;
    if (!IsDefined(v) || !ConstituentDensities(rhoFiber, rhoMatrix))
        return DBL_MAX;
    return ShareOf(v * rhoFiber, (1.0 - v) * rhoMatrix);
}

double MicMecModelVolumeFraction(int which)
{
    double fraction = CurrentDoubleOr(VRG_Fraction, IT_GENERAL, 0.0);
    if (!IsDefined(fraction))
        return DBL_MAX;
    double v = fraction / 100.0;
    if (CurrentDoubleOr(VRPM_FSel, IT_PLYMIC, 0.0) != 0.0)
        v = MicMecVolumeFraction(v);
    if (!IsDefined(v))
        return DBL_MAX;
    return which != 0 ? v : 1.0 - v;
}

double MicMecModelCorrection(int i)
{
    if (i != 1 && i != 2)
        return 1.0;
    Handle specification = CurrentItemOrNull(IT_PLYMIC);
    if (specification == nullptr)
        return 0.0;
    double c = GetItemDoubleVar(i == 1 ? VRPM_c_1 : VRPM_c_2, specification);
    return IsDefined(c) ? c : 1.0;
}

double MicMecModelDirectionality()
{
    double direction = CurrentDoubleOr(VRG_Direction, IT_GENERAL, 0.0);
    return IsDefined(direction) ? direction / 100.0 : DBL_MAX;
}
