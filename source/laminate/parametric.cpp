// Parametric laminates: the properties of a theta laminate or a percentage
// laminate for one value of its parameter, computed on a temporary ordinary
// laminate (the virtual laminate) and copied into the laminate; and the plate
// design values of a laminate from the FE plate analysis.
#include "laminate/laminate.h"
#include "laminate/results_internal.h"

#include "analysis/analysis.h"
#include "fes/fes.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace {

constexpr const char* THETA_VIRTUAL_LAMINATE = "TH_VIRTUAL";
constexpr const char* PERCENT_VIRTUAL_LAMINATE = "PL_VIRT";

// The smallest percentage the marked layers of a percentage laminate take, so
// that they keep a thickness.
constexpr double MIN_PERCENT = 2.220446049250313e-16;

// A virtual laminate as a copy of the theta laminate, its formal layers'
// plies looked up again and its placeholder angles +1000 and -1000 replaced
// by +theta and -theta; an ordinary laminate, its stack rebuilt. Current on
// return; null when it cannot be made.
Handle CreateThetaVirtualLaminate(Handle laminate, double theta)
{
    Handle copy = CopyItem(laminate);
    if (copy == nullptr)
        return nullptr;
    if (AppendChildItem(CurrentCase, copy) != 0) {
        FreeItem(copy);
        return nullptr;
    }
    SetCurrentItem(copy);
    SetItemStringVar(VRL_Name, copy, THETA_VIRTUAL_LAMINATE);
    SetItemIntVar(VRL_Type, LAM_TYPE_NORMAL, copy);
    for (Handle formal : ChildrenOfType(copy, IT_FLAYER)) {
        if (GetItemIntVar(formal, VRY_FModifier) != MOD_REAL_LAYER)
            continue;
        SetItemHandleVar(VRY_FhPly, formal, FormalLayerPly(formal));
        double angle = GetItemDoubleVar(VRY_Ftheta, formal);
        if (std::fabs(angle) == LAYUP_THETA)
            SetItemDoubleVar(angle > 0.0 ? theta : -theta, VRY_Ftheta, formal);
    }
    RebuildLaminateLayers(1, 0);
    return copy;
}

// The share of a layer of thickness t in a group of layers of total thickness
// groupThickness that is given the thickness share; 0 for a group without
// thickness.
double ScaledThickness(double t, double groupThickness, double share)
{
    return groupThickness > 0.0 ? t / groupThickness * share : 0.0;
}

// A virtual laminate of the percentage laminate's stack layers in which the
// marked layers (VRY_Lplayer) take x percent of the total thickness and the
// others the rest, each group in proportion to its layers' thicknesses; x is
// limited to (0, 100]. Layers that come out without thickness are left out.
// Current on return; null when it cannot be made.
Handle CreatePercentVirtualLaminate(Handle laminate, double x)
{
    std::vector<LayerCopy> copies;
    CollectLayers(laminate, 0, GetItemIntVar(laminate, VRL_n) - 1, copies);
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    std::vector<bool> marked;
    double markedThickness = 0.0;
    double otherThickness = 0.0;
    for (size_t i = 0; i < copies.size(); ++i) {
        marked.push_back(GetItemIntVar(layers[i], VRY_Lplayer) != 0);
        (marked[i] ? markedThickness : otherThickness) += copies[i].t;
    }
    double total = markedThickness + otherThickness;
    double percent = x >= 100.0 ? 100.0 : x > 0.0 ? x : MIN_PERCENT;
    double markedShare = total * percent / 100.0;

    std::vector<LayerCopy> scaled;
    for (size_t i = 0; i < copies.size(); ++i) {
        LayerCopy layer = copies[i];
        layer.t = marked[i] ? ScaledThickness(layer.t, markedThickness, markedShare)
                            : ScaledThickness(layer.t, otherThickness, total - markedShare);
        if (layer.t != 0.0)
            scaled.push_back(layer);
    }
    return CreateVirtualLaminate(PERCENT_VIRTUAL_LAMINATE, scaled);
}

// Copies the virtual laminate's result at angle 0 (with its children) as the
// last child of the laminate, keyed by the parameter; the laminate and then
// the copy are current. 1; 0 with nothing copied when the virtual laminate
// has no result at 0 or the copy cannot be made.
int CopyVirtualResultToLaminate(Handle virtualLaminate, double parameter, Handle laminate)
{
    SetCurrentItem(virtualLaminate);
    Handle copy = CopyItem(FindItemByDoubleVar(0.0, VRL_theta, IT_LAMRES));
    if (copy == nullptr)
        return 0;
    SetItemDoubleVar(parameter, VRL_theta, copy);
    AppendChildItem(laminate, copy);
    SetCurrentItem(laminate);
    SetCurrentItem(copy);
    return 1;
}

// The common evaluation of a parametric laminate: the current laminate loses
// its results, the virtual laminate for the parameter is made, its property
// families are computed at angle 0 (through an analysis object when the case
// environment varies through the thickness) and its result is copied into the
// laminate; the virtual laminate is then deleted by its handle. VRG_LamAngle
// is the same afterwards; the laminate, and its new result when there is
// one, are current.
void EvaluateParametricLaminate(double parameter, Handle (*createVirtual)(Handle laminate, double parameter))
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    ScopedLamAngle atZero(0.0);
    DeleteStoreItemsOfType(IT_LAMRES);
    TemporaryItem virtualLaminate(createVirtual(laminate, parameter));
    if (virtualLaminate.Get() != nullptr) {
        SetCurrentItem(virtualLaminate.Get());
        if (IsEnvironmentDistributed() != 0)
            RunAnalysisObject(AO_LAMINATE_PROPERTIES);
        else
            ComputeLaminateProperties();
        CopyVirtualResultToLaminate(virtualLaminate.Get(), parameter, laminate);
    }
    virtualLaminate.Reset();
    if (CurrentLaminate() != laminate)
        SetCurrentItem(laminate);
}

// How a plate FE result value goes into a plate table of the laminate.
struct PlateDesignValue {
    int result; // variable of IT_PFEARES
    int table;  // double table of the laminate
};

constexpr PlateDesignValue PlateDesignValues[] = {
    {VRT_RF_crit, VRL_Plate_RF_crit},         {VRT_w_max, VRL_Plate_w_max},
    {VRT_Nx_max, VRL_Plate_max_efx},          {VRT_Ny_max, VRL_Plate_max_efy},
    {VRT_Nxy_max, VRL_Plate_max_efs},         {VRT_Nx_min, VRL_Plate_min_efx},
    {VRT_Ny_min, VRL_Plate_min_efy},          {VRT_Nxy_min, VRL_Plate_min_efs},
    {VRT_x_max_Nx, VRL_Plate_x_max_efx},      {VRT_y_max_Nx, VRL_Plate_y_max_efx},
    {VRT_x_max_Ny, VRL_Plate_x_max_efy},      {VRT_y_max_Ny, VRL_Plate_y_max_efy},
    {VRT_x_max_Nxy, VRL_Plate_x_max_efs},     {VRT_y_max_Nxy, VRL_Plate_y_max_efs},
    {VRT_x_min_Nx, VRL_Plate_x_min_efx},      {VRT_y_min_Nx, VRL_Plate_y_min_efx},
    {VRT_x_min_Ny, VRL_Plate_x_min_efy},      {VRT_y_min_Ny, VRL_Plate_y_min_efy},
    {VRT_x_min_Nxy, VRL_Plate_x_min_efs},     {VRT_y_min_Nxy, VRL_Plate_y_min_efs},
};
static_assert(std::size(PlateDesignValues) == 20, "twenty plate tables");

// How the temporary plate takes the current design specification's plate.
struct PlateSpecValue {
    int spec;  // variable of IT_DESSPEC
    int plate; // variable of IT_PLATE
};

constexpr PlateSpecValue PlateDimensions[] = {{VRDS_plate_a, VRT_a}, {VRDS_plate_b, VRT_b}};
constexpr PlateSpecValue PlateEdges[] = {
    {VRDS_edge_up, VRT_edge_up},
    {VRDS_edge_down, VRT_edge_down},
    {VRDS_edge_left, VRT_edge_left},
    {VRDS_edge_right, VRT_edge_right},
};

// A new current plate of the laminate name with the dimensions and edge codes
// of the current design specification; null when it cannot be made.
Handle CreateDesignPlate(const char* laminateName)
{
    Handle spec = GetCurrentItem(IT_DESSPEC);
    Handle plate = CreateStoreItem(IT_PLATE);
    if (plate == nullptr)
        return nullptr;
    SetItemStringVar(VRT_Lam, plate, laminateName);
    for (const PlateSpecValue& value : PlateDimensions)
        SetItemDoubleVar(GetItemDoubleVar(value.spec, spec), value.plate, plate);
    for (const PlateSpecValue& value : PlateEdges)
        SetItemIntVar(value.plate, GetItemIntVar(spec, value.spec), plate);
    return plate;
}

// When no plate load is current, the first of the plate loads selected for
// the analysis becomes current.
void SelectDesignPlateLoad()
{
    if (GetCurrentItem(IT_PLATELOAD) != nullptr)
        return;
    const Array* selection = GetTypeSelectionList(IT_PLATELOAD);
    if (Handle load = selection != nullptr ? GetHandleArrayElem(selection, 0) : nullptr)
        SetCurrentItem(load);
}

} // namespace

void LamCalcThetaLaminate(double theta)
{
    EvaluateParametricLaminate(theta, CreateThetaVirtualLaminate);
}

void LamCalcPercentLaminate(double x)
{
    EvaluateParametricLaminate(x, CreatePercentVirtualLaminate);
}

void LamAppendPlateDesignRow(Handle laminate, Handle feResult)
{
    if (laminate == nullptr)
        return;
    for (const PlateDesignValue& value : PlateDesignValues) {
        double element = feResult != nullptr ? GetItemDoubleVar(value.result, feResult) : DBL_MAX;
        SetItemDoubleTblVar(GetItemTblCount(value.table, laminate), element, value.table, laminate);
    }
}

int LamCalcPlateDesignValues()
{
    Handle laminate = CurrentLaminate();
    const char* name = laminate != nullptr ? ItemTextOrNull(VRL_Name, laminate) : nullptr;
    if (CurrentCase != nullptr)
        SelectDesignPlateLoad();
    if (name == nullptr)
        return 0;
    Handle userPlate = GetCurrentItem(IT_PLATE);
    TemporaryItem plate(CreateDesignPlate(name));
    if (plate.Get() == nullptr)
        return 0;
    SetAnalysisRunState(nullptr, 4, 100);
    FesPlateMode = 1;
    PlateAnalysisKind = 0;
    int result = RunFesAnalysis();
    LamAppendPlateDesignRow(laminate, result == 1 ? GetCurrentItem(IT_PFEARES) : nullptr);
    plate.Reset();
    if (userPlate != nullptr)
        SetCurrentItem(userPlate);
    return result;
}
