// The arrays of a first-ply-failure run whose only change since the last
// complete run is the load: what that run left that the load does not
// change, captured once, and the numbers the next run stores, computed from
// them and the load parts' new resultants by the functions the store path
// runs (the load definition and the sums of the parts on response images,
// the layer values of the layer pass's inputs), so that they are the same
// bit for bit.
#include "failure/fpf_internal.h"
#include "laminate/laminate.h"
#include "store/store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Where each value of LamResponseVarList lies in a response image (the
// values in the order of their variables' numbers), and where the values
// that a run sets apart lie there: the mid-plane strains and curvatures as
// the layer pass reads them, and the core shear values.
struct ImagePlaces {
    int of[LAM_RESPONSE_VALUE_COUNT];
    int midPlane[6];
    int coreShear[6];
    // The first of the core shear values where the six lie one after
    // another, else -1.
    int coreShearRun = -1;

    ImagePlaces()
    {
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            of[i] = 0;
            for (int j = 0; j < LAM_RESPONSE_VALUE_COUNT; ++j)
                of[i] += LamResponseVarList[j] < LamResponseVarList[i] ? 1 : 0;
        }
        static constexpr int MidPlaneVars[6] = {VRL_eps_x,   VRL_eps_y,   VRL_eps_s,
                                                VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
        static constexpr int CoreShearVars[6] = {VRL_cs_zx_t, VRL_cs_zx_m, VRL_cs_zx_b,
                                                 VRL_cs_yz_t, VRL_cs_yz_m, VRL_cs_yz_b};
        for (int c = 0; c < 6; ++c) {
            midPlane[c] = PlaceOf(MidPlaneVars[c]);
            coreShear[c] = PlaceOf(CoreShearVars[c]);
        }
        const int first = *std::min_element(std::begin(coreShear), std::end(coreShear));
        if (*std::max_element(std::begin(coreShear), std::end(coreShear)) - first == 5)
            coreShearRun = first;
    }

    // Sets the core shear values of the image to +0.
    void ClearCoreShear(double* image) const
    {
        if (coreShearRun >= 0) {
            std::fill_n(image + coreShearRun, 6, 0.0);
            return;
        }
        for (int at : coreShear)
            image[at] = 0.0;
    }

    int PlaceOf(int var) const
    {
        const int* end = LamResponseVarList + LAM_RESPONSE_VALUE_COUNT;
        return of[std::find(LamResponseVarList, end, var) - LamResponseVarList];
    }
};

const ImagePlaces& Places()
{
    static const ImagePlaces places;
    return places;
}

// The variables of a load-response item in the order of their numbers: read
// as a list, they give the image of its values.
struct ImageVarList : DoubleVarList<LAM_RESPONSE_VALUE_COUNT> {
    ImageVarList() : DoubleVarList<LAM_RESPONSE_VALUE_COUNT>(Vars().data()) {}

    static std::array<int, LAM_RESPONSE_VALUE_COUNT> Vars()
    {
        std::array<int, LAM_RESPONSE_VALUE_COUNT> vars;
        std::copy_n(LamResponseVarList, LAM_RESPONSE_VALUE_COUNT, vars.begin());
        std::sort(vars.begin(), vars.end());
        return vars;
    }
};

// The image of the item's values (an item of a load-response item's type).
void ReadImage(Handle item, LoadResponseImage& image)
{
    ForStoreLayout<ImageVarList>().Read(item, image.data());
}

// The place of a load type in LoadOnlyResponseTypes, -1 for another.
int ResponsePlace(int loadType)
{
    const int* end = std::end(LoadOnlyResponseTypes);
    const int* found = std::find(std::begin(LoadOnlyResponseTypes), end, loadType);
    return found != end ? static_cast<int>(found - std::begin(LoadOnlyResponseTypes)) : -1;
}

// The places of the load types of each part's responses, and of the sums.
constexpr int PartStride = 5;
constexpr int TempAt = 0, MoistAt = 1, IntAt = 2, MechAt = 3, ActAt = 4;
constexpr int ResActAt = 10, ResMechAt = 11, ResIntAt = 12, ResMoistAt = 13, ResTempAt = 14;

// The bits of an undefined value (DBL_MAX).
constexpr uint64_t UndefinedBits = std::bit_cast<uint64_t>(DBL_MAX);

// The steps of the layer pass whose mid-planes are the mechanical loads'
// (the order of its steps: each part's thermal, moisture, mechanical load).
constexpr int MechanicalSteps[2] = {2, 5};

// A new image of a layer load-response item: a copy of its type's template,
// its header marking it an image; null when it cannot be made.
Handle NewLayerImage()
{
    const ItemType& type = ItemTypes[IT_LAYRESXX];
    if (type.templateItem == nullptr || type.itemSize <= static_cast<int>(sizeof(Item)))
        return nullptr;
    const size_t size = static_cast<size_t>(type.itemSize);
    Handle image = static_cast<Handle>(std::malloc(size));
    if (image == nullptr)
        return nullptr;
    std::memcpy(image, type.templateItem, size);
    *image = Item{nullptr, nullptr, nullptr, IT_LAYRESXX, 0, image, nullptr};
    return image;
}

} // namespace

void LoadOnlyRun::FreeImages()
{
    for (Handle& image : actualImages)
        std::free(std::exchange(image, nullptr));
    actualImages.clear();
}

namespace {

// The six components of a load part, in the order a response reads them.
struct PartComponentList : DoubleVarList<6> {
    static constexpr int Vars[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
    PartComponentList() : DoubleVarList<6>(Vars) {}
};

// A number for each capture of arrays, whichever thread captures them.
std::atomic<uint64_t> captures = 0;

} // namespace

void ReadLoadPartComponents(Handle part, double (&components)[6])
{
    if (part == nullptr) {
        std::fill(std::begin(components), std::end(components), 0.0);
        return;
    }
    ForStoreLayout<PartComponentList>().Read(part, components);
}

bool CaptureLoadOnlyArrays(Handle laminate, Handle loading, double theta, LoadOnlyArrays& arrays)
{
    arrays = LoadOnlyArrays{};
    if (laminate == nullptr || loading == nullptr || ItemTypes[IT_LAMLRSXX].templateItem == nullptr)
        return false;
    Handle response = nullptr;
    for (Handle child = FirstChild(laminate); child != nullptr && response == nullptr; child = child->next)
        if (child->type == IT_LAMLRSP && GetItemPtrVar(VRL_hLoading, child) == loading &&
            GetItemDoubleVar(VRL_Ltheta, child) == theta)
            response = child;
    if (response == nullptr)
        return false;
    arrays.laminate = laminate;
    arrays.loading = loading;
    arrays.theta = theta;
    arrays.laminateResult = CurrentCase != nullptr ? GetCurrentItem(IT_LAMRES) : nullptr;
    arrays.loadingType = GetItemIntVar(loading, VRD_Type);
    arrays.capture = ++captures;

    // The responses the load does not change: the parts' thermal, moisture
    // and internal ones (created items, read in place) and their sums.
    bool found[15] = {};
    for (Handle item = FirstCreatedChild(response); item != nullptr; item = item->next) {
        if (item->type != IT_LAMLRSXX)
            continue;
        const int k = ResponsePlace(GetItemIntVar(item, VRL_loadtype));
        if (k < 0 || k >= 2 * PartStride || k % PartStride > IntAt)
            continue;
        ReadImage(item, arrays.responses[k]);
        found[k] = true;
    }
    for (int part = 0; part < 2; ++part)
        for (int at : {TempAt, MoistAt, IntAt})
            if (!found[part * PartStride + at])
                return false;
    for (auto [sum, at] : {std::pair{ResIntAt, IntAt}, {ResMoistAt, MoistAt}, {ResTempAt, TempAt}})
        LamSumPartImages(arrays.responses[PartStride + at].data(), arrays.responses[at].data(),
                         arrays.responses[sum].data());
    ReadImage(ItemTypes[IT_LAMLRSXX].templateItem, arrays.newItemValues);

    // The layers' inputs of the run's layer pass, as its pending blocks
    // hold them, and the mid-planes they share.
    const int n = GetItemIntVar(laminate, VRL_n);
    for (Handle layer = FirstChild(laminate); layer != nullptr && static_cast<int>(arrays.layers.size()) < n;
         layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        const LayerResponseInputs* inputs = PendingLayerPassInputs(LayerResultNear(layer, theta), loading);
        if (inputs == nullptr || inputs->midPlanes == nullptr)
            return false;
        if (arrays.layers.empty())
            arrays.midPlanes = *inputs->midPlanes;
        arrays.layers.push_back(*inputs);
        arrays.layers.back().midPlanes.reset();
    }
    if (arrays.layers.empty())
        return false;
    arrays.optics = MakeLayerOpticsList(arrays.layers);
    return true;
}

bool ComputeLoadOnlyArrays(const LoadOnlyArrays& arrays, const double (&components)[2][6], LoadOnlyRun& run,
                           const LoadOnlyKeptStep* step)
{
    // The responses read the terms of the current laminate and result.
    if (arrays.optics == nullptr || CurrentLaminate() != arrays.laminate ||
        GetCurrentItem(IT_LAMRES) != arrays.laminateResult || arrays.laminateResult == nullptr)
        return false;
    // The images that no run changes, taken once from each capture; the
    // parts' mechanical and actual ones and their sums are written whole
    // below.
    if (arrays.capture == 0 || run.responsesOf != arrays.capture) {
        std::copy(std::begin(arrays.responses), std::end(arrays.responses), std::begin(run.responses));
        run.responsesOf = arrays.capture;
    }
    PartImages parts[2];
    for (int part = 0; part < 2; ++part) {
        LoadResponseImage* responses = run.responses + part * PartStride;
        parts[part] = {components[part], responses[IntAt].data(), responses[MechAt].data(),
                       responses[ActAt].data()};
    }
    if (!LamDefinePartImages(arrays.loadingType, arrays.newItemValues.data(), parts, 2, step))
        return false;
    // Each sum is CONST + VAR.
    LamSumPartImages(run.responses[PartStride + ActAt].data(), run.responses[ActAt].data(),
                     run.responses[ResActAt].data());
    LamSumPartImages(run.responses[PartStride + MechAt].data(), run.responses[MechAt].data(),
                     run.responses[ResMechAt].data());
    // The transverse shear pass of a loading without shear forces clears
    // the core values of the items whose layer items it writes.
    const ImagePlaces& places = Places();
    for (int k : {ActAt, MechAt, PartStride + ActAt, PartStride + MechAt, ResActAt, ResMechAt})
        places.ClearCoreShear(run.responses[k].data());

    // The mid-planes of the six steps, written into the set of the run
    // before last where nothing else holds it any more, else into a new
    // one: the captured ones, those of the mechanical steps as the layer
    // pass reads them, undefined values as +0.
    std::shared_ptr<ResponseMidPlanes>& set = run.midPlaneSets[run.midPlanes == run.midPlaneSets[0] ? 1 : 0];
    if (set != nullptr && set.use_count() == 1)
        *set = arrays.midPlanes;
    else
        set = std::make_shared<ResponseMidPlanes>(arrays.midPlanes);
    ResponseMidPlanes& midPlanes = *set;
    for (int part = 0; part < 2; ++part) {
        const LoadResponseImage& mechanical = run.responses[part * PartStride + MechAt];
        std::array<double, 6>& midPlane = midPlanes[MechanicalSteps[part]];
        // value == DBL_MAX ? +0 : value, on the bits (DBL_MAX has one
        // pattern), without a branch.
#pragma GCC unroll 6
        for (int c = 0; c < 6; ++c) {
            const uint64_t value = std::bit_cast<uint64_t>(mechanical[places.midPlane[c]]);
            midPlane[c] = std::bit_cast<double>(value == UndefinedBits ? uint64_t{0} : value);
        }
    }
    run.midPlanes = set;

    // Each layer's actual loads, written whole into its images (made once
    // for the store's layout).
    const size_t imageCount = 2 * arrays.layers.size();
    if (run.layout != StoreLayoutGeneration() || run.actualImages.size() != imageCount) {
        run.FreeImages();
        run.layout = StoreLayoutGeneration();
        for (size_t k = 0; k < imageCount; ++k) {
            run.actualImages.push_back(NewLayerImage());
            if (run.actualImages.back() == nullptr)
                return false;
        }
    }
    // The laminate-axis stresses are left out as the store path's layer
    // pass leaves them out of its images: a record made of an image gets its
    // point values from its block's inputs when it is created or completed.
    // The pass tells which images it wrote as zeros, whose point values are
    // zeros without reading them; the others are read into the rows the
    // failure set-up lends the state.
    const size_t n = arrays.layers.size();
    run.zeroParts.resize(n);
    WriteActualLoadsOfLayers(*arrays.optics, arrays.layers, midPlanes, run.actualImages.data(), false,
                             run.zeroParts.data());
    if (!run.points.Resize(n))
        return false;
    ReadActualLoadPointValues(run.actualImages.data(), run.zeroParts.data(), n, run.points.data());
    return true;
}
