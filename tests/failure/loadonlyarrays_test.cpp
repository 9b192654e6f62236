// The arrays of a run whose only change is the load: captured after a run,
// computed from the edited load parts, they hold bit for bit what the next
// run of the store path stores in every load-response item of the laminate
// and in the actual-load items of every layer, and the point values the
// failure set-up reads from those.
#include "laminate/response_fixture.h"

#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The six resultants f1, f2, f3, m1, m2, m3 of a load part.
using Resultants = std::array<double, 6>;

struct LoadOnlyCase {
    const char* name;
    std::vector<double> angles;
    int criterion;
    Resultants variableBefore, constantBefore;
    Resultants variableAfter, constantAfter;
    double topTemperature = ReferenceTemperature; // of the constant part, both runs
    bool expansions = true; // the ply's thermal and moisture expansion coefficients, else zeros
    int loadingType = LOAD_FORCEM;
};

constexpr Resultants NoLoad{};

const LoadOnlyCase Cases[] = {
    {"variable part, Tsai-Wu, 8 layers", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_TSAI_WU,
     {1.5e5, -0.3e5, 0, 0, 0, 0}, NoLoad, {2.1e5, -0.7e5, 0.2e5, 0, 0, 0}, NoLoad},
    {"constant part, maximum stress, 4 layers", {0, 90, 90, 0}, CRIT_MAX_STRESS,
     {1.0e5, 0, 0, 0, 0, 0}, {0.4e5, 0, 0, 0, 0, 0}, {1.0e5, 0, 0, 0, 0, 0}, {-0.6e5, 0.2e5, 0, 10.0, 0, 0}},
    {"both parts with moments, unsymmetric, Tsai-Wu", {0, 30, -60, 90, 45}, CRIT_TSAI_WU,
     {1.0e5, 0, 0, 0, 0, 0}, {0.2e5, 0, 0, 0, 0, 0}, {0.8e5, 0.3e5, -0.1e5, 12.0, -4.0, 2.5},
     {-0.2e5, 0.1e5, 0, 0, 6.0, 0}},
    {"to zero loads, maximum stress, 8 layers", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_MAX_STRESS,
     {1.5e5, -0.3e5, 0, 0, 0, 0}, {0.4e5, 0, 0, 0, 0, 0}, NoLoad, NoLoad},
    {"in-plane shear only, Tsai-Wu, 4 layers", {45, -45, -45, 45}, CRIT_TSAI_WU,
     {1.0e5, 0, 0, 0, 0, 0}, NoLoad, {0, 0, 0.9e5, 0, 0, 0}, NoLoad},
    {"temperature difference, both parts, Tsai-Wu, 8 layers", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_TSAI_WU,
     {1.5e5, -0.3e5, 0, 0, 0, 0}, {0.4e5, 0, 0, 0, 0, 0}, {0.9e5, 0.2e5, 0.1e5, 0, 0, 0},
     {0.1e5, -0.2e5, 0, 3.0, 0, 0}, -60.0},
    {"no expansions, both parts, Tsai-Wu, 8 layers", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_TSAI_WU,
     {1.5e5, -0.3e5, 0, 0, 0, 0}, {0.4e5, 0, 0, 0, 0, 0}, {0.9e5, 0.2e5, 0.1e5, 0, 0, 0},
     {0.1e5, -0.2e5, 0, 3.0, 0, 0}, ReferenceTemperature, false},
    {"no expansions, to zero loads, maximum stress, 4 layers", {0, 90, 90, 0}, CRIT_MAX_STRESS,
     {1.0e5, 0, 0, 0, 0, 0}, {0.4e5, 0, 0, 0, 0, 0}, NoLoad, NoLoad, ReferenceTemperature, false},
    {"nominal stresses, temperature difference, Tsai-Wu, 8 layers", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_TSAI_WU,
     {100e6, -20e6, 0, 0, 0, 0}, {30e6, 0, 0, 0, 0, 0}, {60e6, 15e6, 8e6, 5e6, 0, 0}, {10e6, -15e6, 0, 0, 2e6, 0},
     -60.0, true, LOAD_NORMALIZED},
};

// The values of a load-response item by their variables' numbers, the order
// of a response image, found here from the variable list.
std::vector<int> ImageOrder()
{
    std::vector<int> vars(LamResponseVarList, LamResponseVarList + LAM_RESPONSE_VALUE_COUNT);
    std::sort(vars.begin(), vars.end());
    return vars;
}

// The first difference in bits between the item's values of the variables
// and the expected ones, or "" for none.
std::string FirstDifference(Handle item, const int* vars, int count, const double* expected)
{
    if (item == nullptr)
        return "no item";
    for (int i = 0; i < count; ++i) {
        const double stored = GetItemDoubleVar(vars[i], item);
        if (std::bit_cast<uint64_t>(stored) != std::bit_cast<uint64_t>(expected[i]))
            return "variable " + std::to_string(vars[i]) + ": stored " + std::to_string(stored) + ", computed " +
                   std::to_string(expected[i]);
    }
    return "";
}

// The step load types of the layer pass, whose mid-planes it takes.
constexpr int StepTypes[6] = {LLR_VAR_TEMP,   LLR_VAR_MOIST,   LLR_VAR_MECH,
                              LLR_CONST_TEMP, LLR_CONST_MOIST, LLR_CONST_MECH};
constexpr int MidPlaneVars[6] = {VRL_eps_x, VRL_eps_y, VRL_eps_s, VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
constexpr int LaminateAxisStressVars[9] = {VRY_sig_xt, VRY_sig_xm, VRY_sig_xb, VRY_sig_yt, VRY_sig_ym,
                                           VRY_sig_yb, VRY_sig_st, VRY_sig_sm, VRY_sig_sb};

class LoadOnlyArraysTest : public ResponseTest {
protected:
    void TearDown() override
    {
        SetLayerResponsesPending(true);
        ResponseTest::TearDown();
    }

    // A run of the case before the edit, its arrays captured.
    void CaptureRun(const LoadOnlyCase& row, LoadOnlyArrays& arrays)
    {
        NewFailureCase({{VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9}});
        if (!row.expansions)
            for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2})
                SetItemDoubleVar(0.0, var, ply);
        SetItemIntVar(VRG_FFuncNUD, row.criterion, GetCurrentItem(IT_GENERAL));
        SetItemIntVar(VRD_Type, row.loadingType, loading);
        SetLoads(row.variableBefore, row.constantBefore);
        SetSurfaceValues(constantPart, row.topTemperature, ReferenceTemperature, ReferenceMoisture,
                         ReferenceMoisture);
        Build(HandLaminate{row.angles});
        FailureRun();
        ASSERT_TRUE(CaptureLoadOnlyArrays(laminate, loading, 0.0, arrays));
        ASSERT_EQ(arrays.layers.size(), row.angles.size());
    }

    // The edit of the load parts as an editor makes it, the arrays of the
    // edited load computed, then the store path's run.
    void EditComputeRun(const Resultants& variable, const Resultants& constant, const LoadOnlyArrays& arrays,
                        LoadOnlyRun& run)
    {
        double components[2][6];
        EditLoads(variable, constant, components);
        ASSERT_TRUE(ComputeLoadOnlyArrays(arrays, components, run));
        FailureRun();
    }

    // Every difference between what the store path stored and the arrays.
    // An actual-load image holds every value of its item but the
    // laminate-axis stresses, which the record made of it gets with its
    // point values from its block's inputs (the layer's inputs with the
    // run's mid-planes) on creation: a copy completed so holds the item's.
    std::vector<std::string> Differences(const LoadOnlyRun& run, const LoadOnlyArrays& arrays)
    {
        std::vector<std::string> found;
        auto note = [&](const std::string& what, const std::string& difference) {
            if (!difference.empty())
                found.push_back(what + ": " + difference);
        };
        Handle response = Response(loading, 0.0);
        if (response == nullptr)
            return {"no load response"};
        const std::vector<int> order = ImageOrder();
        for (int k = 0; k < 15; ++k)
            note("response item " + std::to_string(LoadOnlyResponseTypes[k]),
                 FirstDifference(Part(response, LoadOnlyResponseTypes[k]), order.data(), LAM_RESPONSE_VALUE_COUNT,
                                 run.responses[k].data()));
        for (int s = 0; s < 6; ++s) {
            double stored[6];
            Handle item = Part(response, StepTypes[s]);
            for (int c = 0; c < 6 && item != nullptr; ++c) {
                const double value = GetItemDoubleVar(MidPlaneVars[c], item);
                stored[c] = value == DBL_MAX ? 0.0 : value;
            }
            if (item == nullptr || std::memcmp(stored, (*run.midPlanes)[s].data(), sizeof stored) != 0)
                found.push_back("mid-plane of step " + std::to_string(s));
        }
        for (size_t i = 0; i < run.points.size(); ++i) {
            const int k = static_cast<int>(i);
            Handle items[2] = {LayerItem(k, LLR_VAR_ACT), LayerItem(k, LLR_CONST_ACT)};
            for (int part = 0; part < 2; ++part) {
                const std::string what = "layer " + std::to_string(i) + " part " + std::to_string(part);
                Handle image = run.actualImages[2 * i + part];
                std::vector<int> vars;
                std::vector<double> computed;
                for (int v = 0; v < LAYER_RESPONSE_VALUE_COUNT; ++v)
                    if (std::find(std::begin(LaminateAxisStressVars), std::end(LaminateAxisStressVars),
                                  LayerResponseVarList[v]) == std::end(LaminateAxisStressVars)) {
                        vars.push_back(LayerResponseVarList[v]);
                        computed.push_back(GetItemDoubleVar(LayerResponseVarList[v], image));
                    }
                note(what, FirstDifference(items[part], vars.data(), static_cast<int>(vars.size()), computed.data()));
                Handle completed = NewLoadOnlyActualImage(image);
                LayerResponseInputs inputs = arrays.layers[i];
                inputs.midPlanes = run.midPlanes;
                const DeferredLayerItem record = {completed, part == 0 ? LLR_VAR_ACT : LLR_CONST_ACT, true};
                WriteLayerResponseValues(inputs, &record, &record + 1);
                double created[LAYER_RESPONSE_VALUE_COUNT];
                for (int v = 0; v < LAYER_RESPONSE_VALUE_COUNT; ++v)
                    created[v] = GetItemDoubleVar(LayerResponseVarList[v], completed);
                FreeLoadOnlyImage(completed, StoreLayoutGeneration());
                note(what + " created",
                     FirstDifference(items[part], LayerResponseVarList, LAYER_RESPONSE_VALUE_COUNT, created));
            }
            if (items[0] == nullptr || items[1] == nullptr)
                continue;
            LayerPointValues stored;
            ReadPartsPointValues(items[1], items[0], &stored);
            if (std::memcmp(&stored, &run.points[i], sizeof stored) != 0)
                found.push_back("point values of layer " + std::to_string(i));
        }
        return found;
    }
};

TEST_F(LoadOnlyArraysTest, TheArraysOfAnEditedLoadHoldWhatTheNextRunStores)
{
    // One run's arrays for every row, as a kept run takes those of one
    // capture after another's: nothing a row computed may stand in the next.
    LoadOnlyRun run;
    for (const LoadOnlyCase& row : Cases) {
        SCOPED_TRACE(row.name);
        LoadOnlyArrays arrays;
        CaptureRun(row, arrays);
        ASSERT_FALSE(HasFatalFailure());
        // An edit, and another back to the first load, each computed on the
        // arrays captured once and into the same run's arrays.
        EditComputeRun(row.variableAfter, row.constantAfter, arrays, run);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Differences(run, arrays), std::vector<std::string>{}) << "after the edit";
        // The edit's mid-planes, held as a pending layer's inputs hold them,
        // stay as they are through the runs after it; those that nothing
        // holds any more take a later run's.
        const std::shared_ptr<const ResponseMidPlanes> held = run.midPlanes;
        const ResponseMidPlanes heldValues = *held;
        EditComputeRun(row.variableBefore, row.constantBefore, arrays, run);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Differences(run, arrays), std::vector<std::string>{}) << "after the edit back";
        EditComputeRun(row.variableBefore, row.constantBefore, arrays, run);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(std::memcmp(held.get(), &heldValues, sizeof heldValues), 0) << "held mid-planes";
        EditComputeRun(row.variableAfter, row.constantAfter, arrays, run);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Differences(run, arrays), std::vector<std::string>{}) << "after the edit again";
        // The comparison is one of bits: a value one ulp off is a difference.
        LoadOnlyRun off;
        std::copy(std::begin(run.responses), std::end(run.responses), std::begin(off.responses));
        off.midPlanes = run.midPlanes;
        double& value = off.responses[10][5];
        value = std::nextafter(value, DBL_MAX);
        EXPECT_EQ(Differences(off, arrays).size(), Differences(run, arrays).size() + 1);
    }
}

} // namespace

namespace {

// Where the arrays cannot stand for a run, they say so rather than hold
// what the next run would not store.
TEST_F(LoadOnlyArraysTest, ArraysAreRefusedWhereTheLastRunLeftNothingToTakeOrTheyWouldReadOtherTerms)
{
    const LoadOnlyCase& row = Cases[0];
    LoadOnlyArrays arrays;
    NewFailureCase();
    SetLoads(row.variableBefore, row.constantBefore);
    Build(HandLaminate{row.angles});
    EXPECT_FALSE(CaptureLoadOnlyArrays(laminate, loading, 0.0, arrays)) << "before any run";

    SetLayerResponsesPending(false);
    FailureRun();
    SetLayerResponsesPending(true);
    EXPECT_FALSE(CaptureLoadOnlyArrays(laminate, loading, 0.0, arrays)) << "layer items made at once";

    SetCurrentItem(variablePart);
    MarkItemChanged(IT_LOADPART);
    FailureRun();
    ASSERT_TRUE(CaptureLoadOnlyArrays(laminate, loading, 0.0, arrays));
    double components[2][6];
    ReadLoadPartComponents(variablePart, components[0]);
    ReadLoadPartComponents(constantPart, components[1]);
    LoadOnlyRun run;
    EXPECT_TRUE(ComputeLoadOnlyArrays(arrays, components, run));
    Build(HandLaminate{{0, 90}}, "Other");
    EXPECT_FALSE(ComputeLoadOnlyArrays(arrays, components, run)) << "another laminate current";
    SetCurrentItem(arrays.laminate);
    SetCurrentItem(arrays.laminateResult);
    for (int type : {LOAD_FORCE0, LOAD_STRAINS}) {
        arrays.loadingType = type;
        EXPECT_FALSE(ComputeLoadOnlyArrays(arrays, components, run)) << "definition type " << type;
    }
}

} // namespace
