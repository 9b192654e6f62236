// The first-ply failure of layers whose criterion reports from a point's
// in-plane values: what layers of one ply share (its allowables, the
// criterion prepared for them, the class and failure values that name its
// modes) is kept from layer to layer, and the current items are set for the
// last layer only. A run after a run under another load must store what a
// run from scratch point by point stores, and leave the current items the
// per-layer walk leaves.
#include "laminate/response_fixture.h"

#include "editors/editors.h"
#include "failure/criteria_internal.h"
#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "support/failuresetup.h"
#include "testcriterion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Glass/epoxy (Kaw, Mechanics of Composite Materials, table 2.1, E-glass/epoxy).
constexpr PlyConstants GlassEpoxy = {38.6e9, 8.27e9, 4.14e9, 0.26, 0.2e-3};

// Tsai-Wu under another function: the evaluation goes point by point
// through the criterion's evaluate function.
void PointwiseTsaiWu(FailureEvalState* state)
{
    EvalTsaiWu(state);
}

// A criterion's evaluate function under another function: the evaluation
// goes point by point through it.
template <FailureCriterionFunc Evaluate>
void Pointwise(FailureEvalState* state)
{
    Evaluate(state);
}

// A plane criterion and its pointwise evaluation.
struct Criterion {
    int index;
    FailureCriterionFunc pointwise;
};
const Criterion PlaneCriteria[] = {{CRIT_MAX_STRAIN, Pointwise<EvalMaxStrain>}, {CRIT_MAX_STRESS, Pointwise<EvalMaxStress>},
                                   {CRIT_TSAI_HILL, Pointwise<EvalTsaiHill>},   {CRIT_TSAI_WU, Pointwise<EvalTsaiWu>},
                                   {CRIT_HOFFMAN, Pointwise<EvalHoffman>},      {CRIT_MAX_FIBER_STRESS, Pointwise<EvalMaxFiberStress>}};

class PlainLayerLoopTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        carbonStrength = UsePlainTsaiWuCarbon(options, ply);
        glass = MakePly("GL", GlassEpoxy);
        MakeUnidirectionalPly(glass);
        SetItemIntVar(VRP_Mechanical, 1, glass); // its modes named from principal values
        glassStrength = AddStrengthItem(glass, 1, {{VRS_s1t, 1062e6}, {VRS_s1c, 610e6}, {VRS_s2t, 31e6},
                                                   {VRS_s2c, 118e6}, {VRS_s6, 72e6}});
        // The variable part of the fixture's loading pulls; a second loading
        // pushes and bends.
        SetItemDoubleVar(150e3, VRD_f1, variablePart);
        SetItemDoubleVar(10e3, VRD_f2, variablePart);
        pushing = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, pushing);
        Handle part = MakeLoadPart(LOAD_PART_VARIABLE);
        SetItemDoubleVar(-200e3, VRD_f1, part);
        SetItemDoubleVar(-30e3, VRD_f2, part);
        SetItemDoubleVar(8e3, VRD_f3, part);
        SetItemDoubleVar(15.0, VRD_m1, part);
        MakeLoadPart(LOAD_PART_CONSTANT);
    }

    // A laminate of carbon and glass layers in a row of each and alternating.
    Handle Stack(const char* name)
    {
        Handle made = MakeLaminate(name);
        for (const auto& [plyName, angle] : {std::pair{"CE", 0.0}, {"CE", 45.0}, {"GL", 90.0}, {"CE", -45.0},
                                             {"GL", 0.0}, {"GL", 90.0}, {"CE", 0.0}})
            Layer(plyName, angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, made);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, made);
        return made;
    }

    static void Run(Handle onLaminate, Handle underLoading)
    {
        SetCurrentItem(onLaminate);
        SetCurrentItem(underLoading);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    // The mode texts and the bits of every double of the layer failure
    // results of the loading, layer by layer.
    static std::vector<std::string> Results(Handle onLaminate, Handle underLoading)
    {
        return RowsOf(onLaminate, underLoading, [](Handle result, std::string& row) {
            for (int var : {VRY_FailureMode_v, VRY_FailureMode_c, VRY_FailureMode, VRY_FailureMode_vc, VRY_FailureMode_r})
                row += std::string(GetItemStringVar(var, result)) + "|";
            for (int var : {VRY_RF_v, VRY_RF_vt, VRY_MS_vt, VRY_invRF_vt, VRY_RF_vb, VRY_MS_vb, VRY_invRF_vb, VRY_RF,
                            VRY_RFt, VRY_RFb, VRY_RF_c, VRY_RF_ct, VRY_RF_r, VRY_RF_rt, VRY_RF_rb, VRY_RF_vc})
                row += std::to_string(std::bit_cast<uint64_t>(GetItemDoubleVar(var, result))) + " ";
        });
    }

    // The mode texts and the bits of every reserve factor, margin and layer
    // minimum of the layer failure results of the loading, layer by layer.
    static std::vector<std::string> AllResults(Handle onLaminate, Handle underLoading)
    {
        return RowsOf(onLaminate, underLoading, [](Handle result, std::string& row) {
            for (const KindResultVars& kind : KindResult) {
                const char* mode = GetItemStringVar(kind.mode, result); // none for a kind not evaluated
                row += std::string(mode != nullptr ? mode : "(none)") + "|";
                row += std::to_string(std::bit_cast<uint64_t>(GetItemDoubleVar(kind.layerRF, result))) + " ";
                for (const MarginVars& point : kind.points)
                    for (int var : {point.rf, point.ms, point.invRf})
                        row += std::to_string(std::bit_cast<uint64_t>(GetItemDoubleVar(var, result))) + " ";
            }
        });
    }

    // One row per layer of the laminate, written by rowOf from the layer's
    // failure result under the loading for the layer's criterion.
    template <typename RowOf>
    static std::vector<std::string> RowsOf(Handle onLaminate, Handle underLoading, RowOf rowOf)
    {
        std::vector<std::string> rows;
        for (Handle layer : LaminateTest::Stack(onLaminate)) {
            Handle result = CriterionFailureResultAt(layer, underLoading, 0.0);
            EXPECT_NE(result, nullptr);
            if (result == nullptr)
                continue;
            std::string row;
            rowOf(result, row);
            rows.push_back(row);
        }
        return rows;
    }

    // Expects the results that the plain loop stored for the loading on the
    // laminate to equal those that run, under the criterion's pointwise
    // evaluation, stores on fresh (the same laminate or another of the same
    // lay-up).
    template <typename RunFn>
    static void ExpectPointwiseRunStoresTheSame(const Criterion& criterion, Handle laminate, Handle fresh,
                                                Handle underLoading, RunFn run)
    {
        std::vector<std::string> stored = AllResults(laminate, underLoading);
        {
            InstalledCriterion pointwise(criterion.index, criterion.pointwise, nullptr);
            run(fresh, underLoading);
        }
        EXPECT_EQ(stored, AllResults(fresh, underLoading));
    }

    Handle options = nullptr;
    Handle glass = nullptr;
    Handle carbonStrength = nullptr;
    Handle glassStrength = nullptr;
    Handle pushing = nullptr;
};

TEST_F(PlainLayerLoopTest, ARunAfterAnotherLoadStoresWhatAPointwiseRunFromScratchStores)
{
    Handle first = Stack("A");
    Handle fresh = Stack("B");
    Run(first, loading);
    std::vector<std::string> pulled = Results(first, loading);
    Run(first, pushing);
    std::vector<std::string> pushed = Results(first, pushing);
    {
        InstalledCriterion pointwise(CRIT_TSAI_WU, PointwiseTsaiWu, nullptr);
        Run(fresh, pushing);
    }
    EXPECT_EQ(pushed, Results(fresh, pushing));
    // The loads fail the layers in other modes: the second run names anew.
    ASSERT_EQ(pulled.size(), pushed.size());
    int changed = 0;
    for (size_t k = 0; k < pulled.size(); ++k)
        changed += pulled[k].substr(0, pulled[k].find(' ')) != pushed[k].substr(0, pushed[k].find(' ')) ? 1 : 0;
    EXPECT_GT(changed, 0);
}

TEST_F(PlainLayerLoopTest, TheLastLayerItsPlyStrengthsAndResultAreLeftCurrent)
{
    // Runs that start with another ply current, and with the carbon ply of
    // the last layer current but a fibre making the strength items its
    // children, all end as the walk over the layers ends.
    Handle fibre = CreateStoreItem(IT_FIBER);
    Handle laminate = Stack("A");
    for (Handle before : {glass, ply}) {
        SetCurrentItemOnly(before);
        SetCurrentItemOnly(fibre);
        Run(laminate, loading);
        Handle last = LaminateTest::Stack(laminate).back();
        EXPECT_EQ(GetCurrentItem(IT_LAYER), last);
        EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
        EXPECT_EQ(GetCurrentItem(IT_STRESS), carbonStrength);
        EXPECT_EQ(GetCurrentItem(IT_LAYRESRF), LayerFailureResultAt(last, loading, 0.0));
        EXPECT_EQ(ItemTypes[IT_STRESS].parentType, IT_PLY) << "the current ply changed during the run";
    }
}

TEST_F(PlainLayerLoopTest, EveryPlaneCriterionStoresWhatItsPointwiseRunStoresWithOrWithoutAConstantLoad)
{
    // Loadings without a constant part (three result kinds), with a constant
    // part that adds nothing (five kinds, each product with it +0) and with
    // one that loads the layers; factors of safety that keep the products
    // with a zero constant part +0, make them -0 or, infinite, not a number.
    auto loadingOf = [](std::vector<std::pair<int, double>> variable, std::vector<std::pair<int, double>> constant,
                        bool withConstant) {
        Handle made = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, made);
        for (auto [var, value] : variable)
            SetItemDoubleVar(value, var, MakeLoadPart(LOAD_PART_VARIABLE));
        if (withConstant) {
            Handle part = MakeLoadPart(LOAD_PART_CONSTANT);
            for (auto [var, value] : constant)
                SetItemDoubleVar(value, var, part);
        }
        return made;
    };
    const std::vector<std::pair<int, double>> bending = {{VRD_f1, -120e3}, {VRD_f2, 20e3}, {VRD_f3, 9e3}, {VRD_m1, 25.0}};
    Handle variableOnly = loadingOf(bending, {}, false);
    Handle constantZero = loadingOf(bending, {}, true);
    Handle constantLoad = loadingOf(bending, {{VRD_f1, 60e3}, {VRD_f3, -5e3}}, true);
    struct Case {
        Handle loading;
        double fosVariable, fosConstant;
    };
    const Case cases[] = {{variableOnly, 1.5, 1.25}, {constantZero, 1.0, 1.0},  {constantZero, 1.5, 0.0},
                          {constantZero, 1.2, -1.0}, {constantZero, 1.2, HUGE_VAL}, {constantLoad, 1.0, 1.0},
                          {pushing, 1.5, 1.25}};
    Handle laminate = Stack("A");
    Handle fresh = Stack("B");
    // The layers' top and bottom points, then their middle points alone.
    for (int midPlane : {0, 1}) {
        for (const Criterion& criterion : PlaneCriteria) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "criterion " << criterion.index << ", case " << &c - cases
                                                << ", mid-plane " << midPlane);
                SetPlainFailureOptions(options, criterion.index);
                SetItemIntVar(VRG_StressPlaneM, midPlane, options);
                SetItemDoubleVar(c.fosVariable, VRG_FoSv, options);
                SetItemDoubleVar(c.fosConstant, VRG_FoSc, options);
                Run(laminate, loading);
                Run(laminate, c.loading);
                ExpectPointwiseRunStoresTheSame(criterion, laminate, fresh, c.loading, Run);
            }
        }
    }
}

TEST_F(PlainLayerLoopTest, EveryPlaneCriterionStoresWhatItsPointwiseRunStoresWithoutAConstantResponsePart)
{
    // The analysis at a given load makes a load response of the mechanical
    // loads alone, without a constant part: three result kinds. Factors of
    // safety that keep the products with the missing constant part +0 or
    // make them -0; each run under the pushing load follows one under the
    // pulling load, over the results of the cases before.
    auto runAtLoad = [](Handle onLaminate, Handle underLoading) {
        SetCurrentItem(onLaminate);
        SetCurrentItem(underLoading);
        EXPECT_EQ(LamCalcFailureAtLoad(0.0), 1);
        EXPECT_EQ(resultKindCount, 3);
    };
    struct Case {
        double fosVariable, fosConstant;
    };
    const Case cases[] = {{1.0, 1.0}, {1.5, 1.25}, {1.2, -1.0}, {0.8, 0.0}};
    Handle laminate = Stack("A");
    Handle fresh = Stack("B");
    for (const Criterion& criterion : PlaneCriteria) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "criterion " << criterion.index << ", case " << &c - cases);
            SetPlainFailureOptions(options, criterion.index);
            SetItemDoubleVar(c.fosVariable, VRG_FoSv, options);
            SetItemDoubleVar(c.fosConstant, VRG_FoSc, options);
            runAtLoad(laminate, loading);
            runAtLoad(laminate, pushing);
            ExpectPointwiseRunStoresTheSame(criterion, laminate, fresh, pushing, runAtLoad);
        }
    }
}

TEST_F(PlainLayerLoopTest, ARunAfterAnEditStoresWhatARunThatReadsEveryConstantPartAfreshStores)
{
    // The set-up keeps the bits of each layer's constant part with its point
    // values from run to run. Each edit is followed by a run on the laminate
    // and by one on a fresh laminate of the same lay-up after forgetting the
    // kept bits; a run on another lay-up of as many layers follows a run on
    // the first, its rows of the same bits and of others alike.
    SetItemDoubleVar(60e3, VRD_f1, constantPart);
    SetItemDoubleVar(-5e3, VRD_f3, constantPart);
    Handle laminate = Stack("A");
    Handle fresh = Stack("B");
    auto edit = [](Handle part, int var, double value) {
        SetItemDoubleVar(value, var, part);
        SetCurrentItem(part);
        MarkItemChanged(IT_LOADPART);
    };
    auto expectFreshRunStoresTheSame = [&](Handle onLaminate, Handle onFresh) {
        Run(onLaminate, loading);
        ForgetKeptConstantPartBits();
        Run(onFresh, loading);
        EXPECT_EQ(Results(onLaminate, loading), Results(onFresh, loading));
    };
    Run(laminate, loading);
    struct Edit {
        Handle part;
        int var;
        double value;
    };
    const Edit edits[] = {{variablePart, VRD_f1, 90e3},  {variablePart, VRD_m2, 12.0}, {constantPart, VRD_f1, 80e3},
                          {constantPart, VRD_m1, -20.0}, {constantPart, VRD_f3, 0.0},  {constantPart, VRD_f3, -0.0},
                          {constantPart, VRD_f2, -1.2e4}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(testing::Message() << "edit " << &e - edits);
        edit(e.part, e.var, e.value);
        expectFreshRunStoresTheSame(laminate, fresh);
        Run(laminate, loading);
    }
    // The carbon and glass layers in another order.
    auto reordered = [](const char* name) {
        Handle made = MakeLaminate(name);
        for (const auto& [plyName, angle] : {std::pair{"CE", 0.0}, {"GL", 45.0}, {"GL", 90.0}, {"CE", -45.0},
                                             {"CE", 0.0}, {"GL", 90.0}, {"CE", 0.0}})
            Layer(plyName, angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, made);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, made);
        return made;
    };
    Handle other = reordered("C");
    Handle otherFresh = reordered("D");
    Run(laminate, loading);
    expectFreshRunStoresTheSame(other, otherFresh);
}

TEST_F(PlainLayerLoopTest, ResultsReadAfterOtherRunsHoldWhatTheirOwnRunFound)
{
    // The results a run leaves uncreated are read only after a run under the
    // other loading on another laminate; then the layer results hold the
    // responses of the other loading ahead of those that an edited loading's
    // runs make anew. Each loading's results hold what a run from scratch
    // stores, and an edit of one leaves the other's as they were.
    SetItemDoubleVar(40e3, VRD_f2, constantPart);
    Handle laminate = Stack("A");
    Handle other = Stack("B");
    Handle fresh = Stack("C");
    Run(laminate, loading);
    Run(other, pushing);
    const std::vector<std::string> pulled = AllResults(laminate, loading);
    Run(fresh, loading);
    EXPECT_EQ(pulled, AllResults(fresh, loading));
    Run(laminate, pushing);
    const std::vector<std::string> pushed = AllResults(laminate, pushing);
    EXPECT_EQ(pushed, AllResults(other, pushing));
    for (double f1 : {90e3, 150e3}) {
        SCOPED_TRACE(testing::Message() << "f1 " << f1);
        SetItemDoubleVar(f1, VRD_f1, variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        Run(laminate, loading);
        Run(other, pushing);
        const std::vector<std::string> edited = AllResults(laminate, loading);
        Run(fresh, loading);
        EXPECT_EQ(edited, AllResults(fresh, loading));
        EXPECT_EQ(AllResults(laminate, pushing), pushed);
    }
}

TEST_F(PlainLayerLoopTest, QuadraticCriteriaWithInfiniteCoefficientsStoreWhatTheirPointwiseRunsStore)
{
    // A subnormal fibre tension strength of carbon makes the linear
    // coefficient F1 of the quadratic criteria infinite (its compression
    // strength keeps F11 finite at these stresses): the constant coefficient
    // of the load-factor quadratic is NaN even where the fixed stresses are
    // zeros, and the criteria find no roots where -1 would give some. The
    // loads with and without a constant part give fixed stresses that are
    // zeros and ones that are not.
    SetItemDoubleVar(1e-310, VRS_s1t, carbonStrength);
    SetItemDoubleVar(1e20, VRS_s1c, carbonStrength);
    Handle variableOnly = CreateStoreItem(IT_LOADING);
    SetItemIntVar(VRD_Type, LOAD_FORCEM, variableOnly);
    Handle part = MakeLoadPart(LOAD_PART_VARIABLE);
    SetItemDoubleVar(5e3, VRD_f1, part);
    SetItemDoubleVar(100e3, VRD_f2, part);
    const Criterion criteria[] = {{CRIT_TSAI_WU, Pointwise<EvalTsaiWu>}, {CRIT_HOFFMAN, Pointwise<EvalHoffman>}};
    Handle laminate = Stack("A");
    Handle fresh = Stack("B");
    for (const Criterion& criterion : criteria) {
        for (Handle underLoading : {variableOnly, pushing}) {
            SCOPED_TRACE(testing::Message() << "criterion " << criterion.index);
            SetPlainFailureOptions(options, criterion.index);
            Run(laminate, underLoading);
            ExpectPointwiseRunStoresTheSame(criterion, laminate, fresh, underLoading, Run);
        }
    }
}

TEST_F(PlainLayerLoopTest, KindsNamedTogetherTakeTheTextsEachTakesNamedAlone)
{
    // Kinds 0, 2 and 4 left to name at one point and load factor; each named
    // alone is the reference. The constant part's row at the point and the
    // factor of safety FoS^c decide whether the kinds fail at the same
    // stresses and strains: a row with strains or a -0, a negative FoS^c or
    // one whose product with the load factor overflows can give kinds 2 and
    // 4 other texts than kind 0.
    StrengthValues allowables{};
    const double strengths[7] = {1500e6, 1200e6, 40e6, 246e6, 68e6, DBL_MAX, DBL_MAX};
    const double strains[5] = {0.011, 0.009, 0.004, 0.02, 0.015};
    std::copy(std::begin(strengths), std::end(strengths), allowables.strengths);
    std::copy(std::begin(strains), std::end(strains), allowables.strains);
    struct Case {
        double constantStress[3];
        double constantStrain[3];
        double fosConstant;
        double x;
    };
    const Case cases[] = {
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1.25, 1.7},     {{0.0, 0.0, 0.0}, {0.0, 0.01, 0.0}, 1.25, 1.7},
        {{0.0, -0.0, 0.0}, {0.0, 0.0, 0.0}, 1.25, 1.7},    {{0.0, 0.0, 0.0}, {0.0, 0.01, 0.0}, 0.0, 1.7},
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, -1.0, 1.7},     {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1e308, 10.0},
        {{0.0, 0.0, 0.0}, {0.0, 0.01, 0.0}, 1.25, RF_CRIT}, {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1.25, DBL_INF},
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1.25, 0.0},     {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 0.0, 1.7},
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1.25, 0.35},
    };
    constexpr int point = EVAL_POINT_BOTTOM;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        LayerPointValues values{};
        const double variableStress[3] = {300e6, 12e6, 20e6};
        const double variableStrain[3] = {0.002, 0.0005, 0.001};
        for (int j = 0; j < 3; ++j) {
            values.variable.stress[point - 1][j] = variableStress[j];
            values.variable.strain[point - 1][j] = variableStrain[j];
            values.constant.stress[point - 1][j] = c.constantStress[j];
            values.constant.strain[point - 1][j] = c.constantStrain[j];
        }
        // The texts of the kinds left to name, named by NamePlainLayerModes
        // or, with fromVariablePart, by NameVariableAlikeModes.
        auto name = [&](std::initializer_list<int> kinds, bool fromVariablePart = false) {
            char cells[MAX_RESULT_KINDS][1][FAILURE_MODE_TEXT_SIZE];
            char(*rows[MAX_RESULT_KINDS])[FAILURE_MODE_TEXT_SIZE];
            FailureEvalState state{};
            for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
                std::strcpy(cells[k][0], "(none)");
                rows[k] = cells[k];
            }
            state.modeTexts = rows;
            state.ply = ply;
            state.fosVariable = 1.5;
            state.fosConstant = c.fosConstant;
            for (int k : kinds) {
                state.pendingNamePoint[k] = point;
                state.pendingNameValue[k] = c.x;
            }
            ModeNamingCache cache;
            if (fromVariablePart)
                NameVariableAlikeModes(&state, &allowables, cache, values.variable, point, c.x);
            else
                NamePlainLayerModes(&state, &allowables, cache, values);
            std::vector<std::string> texts;
            for (int k = 0; k < MAX_RESULT_KINDS; ++k)
                texts.emplace_back(cells[k][0]);
            return texts;
        };
        std::vector<std::string> alone(MAX_RESULT_KINDS, "(none)");
        for (int k : {0, 2, 4})
            alone[k] = name({k})[k];
        EXPECT_EQ(name({0, 2, 4}), alone);
        // Where the constant part adds nothing, the variable part alone names
        // the three kinds.
        auto zero = [](double v) { return std::bit_cast<uint64_t>(v) == 0; };
        bool variableAlone = c.x < RF_CRIT && c.x != 0.0 && zero(c.fosConstant * 0.0) &&
                             zero((c.x * c.fosConstant) * 0.0);
        for (int j = 0; j < 3; ++j)
            variableAlone = variableAlone && zero(c.constantStress[j]) && zero(c.constantStrain[j]);
        if (variableAlone) {
            EXPECT_EQ(name({0, 2, 4}, true), alone);
        }
    }
}

TEST_F(PlainLayerLoopTest, AnAllowableOrModulusChangedBetweenRunsGivesTheNextRunItsOwnCompletion)
{
    // The carbon strengths leave the strain allowables undefined: each is
    // completed from a strength and a modulus of the ply. Each change, of a
    // strength, a strain allowable or a modulus, is followed by a run of the
    // plain loop and one point by point on the same load response, which
    // completes the allowables anew.
    struct Change {
        Handle item;
        int var;
        double value;
    };
    const Change changes[] = {{carbonStrength, VRS_s1t, 1400e6}, {carbonStrength, VRS_s2c, 230e6},
                              {carbonStrength, VRS_e2c, 0.002},  {carbonStrength, VRS_e2c, DBL_MAX},
                              {ply, VRP_E_1, 120e9},             {ply, VRP_E_2, 9.5e9},
                              {ply, VRP_G_12, 4.1e9},            {ply, VRP_G_12, 4.0e9}};
    const Criterion criteria[] = {{CRIT_MAX_STRAIN, Pointwise<EvalMaxStrain>}, {CRIT_TSAI_WU, Pointwise<EvalTsaiWu>}};
    Handle laminate = Stack("A");
    for (const Criterion& criterion : criteria) {
        SetPlainFailureOptions(options, criterion.index);
        Run(laminate, pushing);
        for (const Change& change : changes) {
            SCOPED_TRACE(testing::Message() << "criterion " << criterion.index << ", change " << &change - changes);
            SetItemDoubleVar(change.value, change.var, change.item);
            Run(laminate, pushing);
            ExpectPointwiseRunStoresTheSame(criterion, laminate, laminate, pushing, Run);
        }
    }
}

TEST_F(PlainLayerLoopTest, ModuliOfTheSelectedEnvironmentSetCompleteTheAllowables)
{
    // The carbon ply's moduli and allowables are read through its selected
    // environment set: first a copy of the ply's own values, then with
    // another E1, then, the set no longer selected, the ply's own again.
    // Each strain allowable left undefined is completed from a strength and
    // a modulus, as the run point by point completes it.
    Handle laminate = Stack("A");
    Handle environment = EnsureDefaultPlyEnvironment(ply);
    ASSERT_NE(environment, nullptr);
    const double ownE1 = GetItemDoubleVarDirect(VRP_E_1, ply);
    const std::function<void()> steps[] = {[] {}, [&] { SetItemDoubleVar(0.8 * ownE1, VRPV_E_1, environment); },
                                           [&] { SetItemDoubleVar(20.0, VRP_Env_Temp, ply); }};
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), ownE1);
    const Criterion criteria[] = {{CRIT_MAX_STRAIN, Pointwise<EvalMaxStrain>}, {CRIT_TSAI_WU, Pointwise<EvalTsaiWu>}};
    for (const Criterion& criterion : criteria) {
        SetPlainFailureOptions(options, criterion.index);
        SetItemDoubleVar(GetItemDoubleVar(VRPV_temperature, environment), VRP_Env_Temp, ply);
        SetItemDoubleVar(ownE1, VRPV_E_1, environment);
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << "criterion " << criterion.index << ", step " << &step - steps);
            step();
            Run(laminate, pushing);
            ExpectPointwiseRunStoresTheSame(criterion, laminate, laminate, pushing, Run);
        }
        EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), ownE1);
    }
}

TEST_F(PlainLayerLoopTest, EachLayerIsGivenItsPlysCriterionWhetherThePliesShareOneOrNot)
{
    // The glass ply's criterion is the carbon ply's (one criterion for the
    // stack) or, as a ply of other reinforcement, another one; then the
    // unidirectional one changes between runs. Every run writes each
    // layer's ply criterion over what the layer held and leaves the last
    // layer current.
    struct Case {
        int glassReinforcement;
        int unidirectional;
    };
    const Case cases[] = {{1, CRIT_TSAI_WU}, {1, CRIT_MAX_STRESS}, {0, CRIT_TSAI_WU}, {0, CRIT_MAX_STRESS}};
    SetItemIntVar(VRG_FFuncN, CRIT_TSAI_HILL, options);
    Handle laminate = Stack("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        SetItemIntVar(VRP_Reinforcement, c.glassReinforcement, glass);
        SetItemIntVar(VRG_FFuncNUD, c.unidirectional, options);
        const std::vector<Handle> layers = LaminateTest::Stack(laminate);
        for (Handle layer : layers)
            SetItemIntVar(VRY_FFunc, CRIT_NONE, layer);
        Run(laminate, pushing);
        for (Handle layer : layers)
            EXPECT_EQ(GetItemIntVar(layer, VRY_FFunc), PlyFailureFunc(GetItemPtrVar(VRY_LhPly, layer)));
        EXPECT_EQ(GetCurrentItem(IT_LAYER), layers.back());
    }
    // The two plies' criteria differ where the glass is of other reinforcement.
    EXPECT_NE(PlyFailureFunc(glass), PlyFailureFunc(ply));
}

TEST_F(PlainLayerLoopTest, PlainLayersBetweenLayersEvaluatedPointwiseStoreWhatAPointwiseRunStores)
{
    // The glass ply, of other reinforcement, takes Tsai-Hill, evaluated
    // point by point, between carbon layers of the plain loop; each run
    // follows one under another load, whose minima, critical points and
    // ranks the state's tables still hold. The layers' results with their
    // criticalities and the laminate's results must be those of a run that
    // evaluates every layer point by point.
    auto criticalities = [](Handle onLaminate, Handle underLoading) {
        return RowsOf(onLaminate, underLoading, [](Handle result, std::string& row) {
            for (int var : {VRY_Criticality_v, VRY_Criticality_c, VRY_Criticality, VRY_Criticality_vc,
                            VRY_Criticality_r})
                row += std::to_string(GetItemIntVar(result, var)) + " ";
        });
    };
    auto laminateResults = [](Handle onLaminate, Handle underLoading) {
        SetCurrentItem(onLaminate);
        SetCurrentItem(underLoading);
        LamGetResultAtAngle(0.0);
        Handle response = LamFindLoadResponse(underLoading, 0.0);
        EXPECT_NE(response, nullptr);
        std::vector<std::string> rows;
        for (Handle child = response != nullptr ? FirstChild(response) : nullptr; child != nullptr;
             child = child->next) {
            if (child->type != IT_LAMRESRF)
                continue;
            std::string row = std::to_string(GetItemIntVar(child, VRL_ResType)) + ":";
            for (int var : {VRL_CritLayers_v, VRL_CritLay_v, VRL_CritLayers, VRL_CritLay, VRL_CritLayers_r,
                            VRL_CritLay_r, VRL_FailureMode_v, VRL_FailureMode}) {
                const char* text = GetItemStringVar(var, child);
                row += std::string(text != nullptr ? text : "(none)") + "|";
            }
            for (int var : {VRL_RF_v, VRL_RF_c, VRL_RF, VRL_RF_vc, VRL_RF_r})
                row += std::to_string(std::bit_cast<uint64_t>(GetItemDoubleVar(var, child))) + " ";
            rows.push_back(row);
        }
        return rows;
    };
    SetItemIntVar(VRP_Reinforcement, 0, glass);
    SetItemIntVar(VRG_FFuncN, CRIT_TSAI_HILL, options);
    SetItemIntVar(VRG_FFuncNUD, CRIT_TSAI_WU, options);
    ASSERT_EQ(PlyFailureFunc(glass), CRIT_TSAI_HILL);
    ASSERT_EQ(PlyFailureFunc(ply), CRIT_TSAI_WU);
    Handle laminate = Stack("A");
    Handle fresh = Stack("B");
    for (Handle under : {pushing, loading}) {
        SCOPED_TRACE(testing::Message() << "under " << (under == pushing ? "pushing" : "pulling"));
        Handle other = under == pushing ? loading : pushing;
        {
            InstalledCriterion pointwiseHill(CRIT_TSAI_HILL, Pointwise<EvalTsaiHill>, nullptr);
            Run(laminate, other);
            Run(laminate, under);
        }
        std::vector<std::string> stored = AllResults(laminate, under);
        std::vector<std::string> ranked = criticalities(laminate, under);
        std::vector<std::string> laminateStored = laminateResults(laminate, under);
        {
            InstalledCriterion pointwiseHill(CRIT_TSAI_HILL, Pointwise<EvalTsaiHill>, nullptr);
            InstalledCriterion pointwiseWu(CRIT_TSAI_WU, PointwiseTsaiWu, nullptr);
            Run(fresh, other);
            Run(fresh, under);
        }
        EXPECT_EQ(stored, AllResults(fresh, under));
        EXPECT_EQ(ranked, criticalities(fresh, under));
        EXPECT_EQ(laminateStored, laminateResults(fresh, under));
        EXPECT_FALSE(laminateStored.empty());
    }
}

TEST_F(PlainLayerLoopTest, ARunThatFindsItsResponseReadsTheLayerItemsAnEarlierLoadCalculationLeft)
{
    // A run whose response exists reads the layer items that the load
    // calculation left pending, maybe for another loading since, or read
    // (and so created) and written back by a reader in between. Each sequence ends with a
    // run that must store what a run from scratch on a fresh laminate stores.
    auto calculate = [this](Handle onLaminate, Handle underLoading) {
        SetCurrentItem(onLaminate);
        SetCurrentItem(underLoading);
        LamLoadCalc(0.0);
    };
    auto readLayerItems = [](Handle onLaminate) {
        for (Handle layer : LaminateTest::Stack(onLaminate))
            for (Handle result = FirstChild(layer); result != nullptr; result = result->next)
                for (Handle item = FirstChild(result); item != nullptr; item = item->next)
                    if (item->type == IT_LAYRESXX)
                        SetItemDoubleVar(GetItemDoubleVar(VRY_sig_1t, item), VRY_sig_1t, item);
    };
    enum Step { CalcPulled, CalcPushed, RunPulled, RunPushed, Read };
    const std::vector<std::vector<Step>> sequences = {
        {CalcPulled, RunPulled},
        {CalcPulled, CalcPushed, RunPulled},
        {CalcPushed, CalcPulled, RunPushed, RunPulled},
        {CalcPulled, Read, RunPulled},
        {RunPushed, CalcPulled, RunPushed, RunPulled},
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        SCOPED_TRACE(testing::Message() << "sequence " << s);
        const std::string name = "S" + std::to_string(s);
        Handle laminate = Stack(name.c_str());
        Handle last = nullptr;
        for (Step step : sequences[s]) {
            switch (step) {
            case CalcPulled: calculate(laminate, loading); break;
            case CalcPushed: calculate(laminate, pushing); break;
            case RunPulled: Run(laminate, last = loading); break;
            case RunPushed: Run(laminate, last = pushing); break;
            case Read: readLayerItems(laminate); break;
            }
        }
        Handle fresh = Stack((name + "F").c_str());
        Run(fresh, last);
        EXPECT_EQ(AllResults(laminate, last), AllResults(fresh, last));
    }
}

} // namespace
