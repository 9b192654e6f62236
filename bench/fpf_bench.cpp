// The cost of first-ply failure: a 64-layer quasi-isotropic laminate
// [0/45/-45/90]8s under a variable load (forces, a moment) and a constant
// load (a force), so that all five result kinds are evaluated, with each
// built-in criterion in turn as the criterion of the ply's class. The load
// response is computed once; each run evaluates every layer, point and kind
// and writes the layer and laminate results again. The mode texts come from
// the built-in user-interface texts.
#include "failure/failure.h"
#include "laminate/laminate.h"

#include "loadpart_support.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <iterator>
#include <string>
#include <utility>

namespace {

// The ply class a criterion is offered for, as VRP_Physical, VRP_Mechanical
// and VRP_Reinforcement, with the setting of that class.
struct PlyClass {
    int physical, mechanical, reinforcement;
    int setting;
};
constexpr PlyClass Unidirectional = {4, 4, 1, VRG_FFuncNUD};
constexpr PlyClass Homogeneous = {3, 1, 0, VRG_FFuncNH};
constexpr PlyClass Core = {1, 4, 0, VRG_FFuncNC};

// The built-in criteria of the ply classes; wrinkling and the metal-sandwich
// modes need a sandwich and are left out.
constexpr std::pair<int, PlyClass> Criteria[] = {
    {CRIT_MAX_STRAIN, Unidirectional},      {CRIT_MAX_STRESS, Unidirectional},
    {CRIT_TSAI_HILL, Unidirectional},       {CRIT_TSAI_WU, Unidirectional},
    {CRIT_HOFFMAN, Unidirectional},         {CRIT_PUCK_2D, Unidirectional},
    {CRIT_VON_MISES, Homogeneous},          {CRIT_MAX_STRAIN_ISOTROPIC, Homogeneous},
    {CRIT_MAX_STRESS_ISOTROPIC, Homogeneous}, {CRIT_OOP_SHEAR_MAX, Core},
    {CRIT_OOP_SHEAR_ROOT, Core},            {CRIT_MAX_STRESS_3D, Unidirectional},
    {CRIT_MAX_STRESS_3D_PRINCIPAL, Homogeneous}, {CRIT_TSAI_HILL_3D, Unidirectional},
    {CRIT_TSAI_WU_3D, Unidirectional},      {CRIT_PUCK_3D, Unidirectional},
    {CRIT_VON_MISES_3D, Homogeneous},       {CRIT_MAX_SHEAR_STRESS, Homogeneous},
    {CRIT_ROHACELL, Core},                  {CRIT_LARC03_05, Unidirectional},
    {CRIT_LARC03_09, Unidirectional},       {CRIT_MAX_FIBER_STRESS, Unidirectional},
    {CRIT_NONE, Unidirectional},
};

// Builds the store once: one carbon/epoxy ply with its strengths, the
// laminate, the loading and its response.
struct LaminateUnderLoad {
    Handle ply;
    Handle laminate;
    Handle loading;

    LaminateUnderLoad()
    {
        InitStore();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "CE");
        const std::pair<int, double> constants[] = {
            {VRP_E_1, 181e9},   {VRP_E_2, 10.3e9},   {VRP_G_12, 7.17e9},  {VRP_nu_12, 0.28},  {VRP_t, 0.125e-3},
            {VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9},   {VRP_alpha_1, 0.0},  {VRP_alpha_2, 0.0}, {VRP_beta_1, 0.0},
            {VRP_beta_2, 0.0},
        };
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        Handle strength = AllocItem(IT_STRESS);
        AppendChildItem(ply, strength);
        SetItemIntVar(VRS_Type, 1, strength);
        const std::pair<int, double> strengths[] = {
            {VRS_s1t, 1500e6}, {VRS_s1c, 1200e6}, {VRS_s2t, 40e6},  {VRS_s2c, 246e6},  {VRS_s6, 68e6},
            {VRS_s5, 60e6},    {VRS_s4, 50e6},    {VRS_e1t, 8e-3},  {VRS_e1c, 7e-3},   {VRS_e2t, 4.5e-3},
            {VRS_e2c, 2.5e-2}, {VRS_e6, 1.2e-2},
        };
        for (const auto& [var, value] : strengths)
            SetItemDoubleVar(value, var, strength);

        laminate = CreateStoreItem(IT_LAMINATE);
        NewItemWithValues(nullptr, MOD_BLOCK, 0, 0.0, 0.0);
        for (int repeat = 0; repeat < 8; ++repeat)
            for (double angle : {0.0, 45.0, -45.0, 90.0})
                NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, angle);
        NewItemWithValues(nullptr, MOD_SYMM_EVEN, 0, 0.0, 0.0);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(20.0, VRL_Tr, laminate);
        SetItemDoubleVar(0.0, VRL_mr, laminate);

        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        Handle variable = MakeUniformLoadPart(LOAD_PART_VARIABLE, 20.0, 0.0);
        SetItemDoubleVar(2.0e5, VRD_f1, variable);
        SetItemDoubleVar(-0.5e5, VRD_f2, variable);
        SetItemDoubleVar(0.3e5, VRD_f3, variable);
        SetItemDoubleVar(20.0, VRD_m1, variable);
        SetItemDoubleVar(1.0e4, VRD_q1, variable);
        Handle constant = MakeUniformLoadPart(LOAD_PART_CONSTANT, 20.0, 0.0);
        SetItemDoubleVar(0.5e5, VRD_f2, constant);

        Handle options = GetCurrentItem(IT_GENERAL);
        const std::pair<int, double> settings[] = {{VRG_FoSv, 1.5}, {VRG_FoSc, 1.2}, {VRG_Tsai_Wu_F_12, -0.5}};
        for (const auto& [var, value] : settings)
            SetItemDoubleVar(value, var, options);
        for (int var : {VRG_StressPlaneM, VRG_DLF, VRG_Wrinkling, VRG_MultipleCrit})
            SetItemIntVar(var, 0, options);
        for (int var : {VRG_larc_alpha, VRG_larc_g, VRG_larc_eta_l, VRG_larc_eta_t})
            SetItemDoubleVar(DBL_MAX, var, options);
        Select();
        LamLoadCalc(0.0);
    }
    ~LaminateUnderLoad()
    {
        FreeFailureCriteria();
        FreeStore();
        FreeTextTable();
    }

    // Makes the ply of the class and the criterion its setting.
    void UseCriterion(int criterion, const PlyClass& plyClass) const
    {
        SetItemIntVar(VRP_Physical, plyClass.physical, ply);
        SetItemIntVar(VRP_Mechanical, plyClass.mechanical, ply);
        SetItemIntVar(VRP_Reinforcement, plyClass.reinforcement, ply);
        SetItemIntVar(plyClass.setting, criterion, GetCurrentItem(IT_GENERAL));
    }

    void Select() const
    {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
    }
};

LaminateUnderLoad& Store()
{
    static LaminateUnderLoad store;
    return store;
}

void BM_FirstPlyFailure64Layers(benchmark::State& state)
{
    LaminateUnderLoad& store = Store();
    const auto& [criterion, plyClass] = Criteria[state.range(0)];
    store.UseCriterion(criterion, plyClass);
    state.SetLabel(std::to_string(criterion) + " " + GetFailureCriteria()[criterion].name);
    for (auto _ : state) {
        store.Select();
        benchmark::DoNotOptimize(LamCalcFPF(0.0));
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_FirstPlyFailure64Layers)->DenseRange(0, std::size(Criteria) - 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
