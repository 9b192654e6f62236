// Times the first-ply failure of a metal sandwich laminate (the ordinary
// layer pass, face and web buckling on the frozen sandwich context, the mode
// merge) against that of a three-layer laminate of the same plies evaluated
// as an ordinary laminate, and prints the ratio of the two times. One run of
// many repetitions each; the sandwich should take at most three times as long.
#include "failure/failure.h"
#include "laminate/laminate.h"
#include "special/special.h"

#include <cfloat>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {

// Shared by the steel ply's two moduli and the shear modulus derived from them in main.
constexpr double Ew = 210e9, NuW = 0.3;

// Creates a ply with two strength items, of types 1 and 0, that hold the same 355e6 in all four
// directions. Both the steel and the homogenised core are made here, so they fail at equal
// strengths.
Handle MetalPly(const char* name, int physical, double E1, double E2, double G12, double nu12, double t)
{
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, ply, name);
    SetItemIntVar(VRP_Physical, physical, ply);
    SetItemIntVar(VRP_Mechanical, 1, ply);
    const std::pair<int, double> values[] = {{VRP_E_1, E1},    {VRP_E_2, E2},   {VRP_G_12, G12},
                                             {VRP_nu_12, nu12}, {VRP_t, t},      {VRP_rho, 7850.0}};
    for (const auto& [var, value] : values)
        SetItemDoubleVar(value, var, ply);
    for (int type : {1, 0}) {
        // Selects the ply before each strength item, so that the second is not created with the
        // first one as the current item.
        SetCurrentItem(ply);
        Handle strength = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, type, strength);
        for (int var : {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c})
            SetItemDoubleVar(355e6, var, strength);
    }
    return ply;
}

// Builds a loading whose two parts differ only in VRD_f1 and VRD_f2: the variable part gets -1e5
// and 2e4, the constant part keeps zeros there.
Handle Loading()
{
    Handle loading = CreateStoreItem(IT_LOADING);
    SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
    for (int part : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
        SetCurrentItem(loading);
        Handle item = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, part, item);
        SetItemIntVar(VRD_Choice, LOADING_A, item);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, item);
        // VRD_tt and VRD_tb become 20.0 and the other two 0.0, in both parts alike.
        for (int var : {VRD_tt, VRD_tb, VRD_mt, VRD_mb})
            SetItemDoubleVar(var == VRD_tt || var == VRD_tb ? 20.0 : 0.0, var, item);
        if (part == LOAD_PART_VARIABLE) {
            SetItemDoubleVar(-1e5, VRD_f1, item);
            SetItemDoubleVar(2e4, VRD_f2, item);
        }
    }
    return loading;
}

// Seconds per first-ply-failure run of the laminate under the loading.
double TimePerRun(Handle laminate, Handle loading, int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        // The laminate is selected before its old results are deleted, and again after the
        // loading, so that it is the last item selected when the failure run starts. Deleting is
        // part of the measured time.
        SetCurrentItem(laminate);
        LamDeleteResults();
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        LamCalcFPF(0.0);
    }
    const auto end = std::chrono::steady_clock::now();
    // An average over all runs, so runs must be above zero: 200 runs in 0.01 s give 5e-5 s each.
    return std::chrono::duration<double>(end - start).count() / runs;
}

} // namespace

int main()
{
    if (InitStore() != 0)
        return 1;
    Handle options = GetCurrentItem(IT_GENERAL);
    const std::pair<int, int> settings[] = {{VRG_MultipleCrit, 0}, {VRG_Wrinkling, 0}, {VRG_DLF, 0},
                                            {VRG_DDF, 0},          {VRG_StressPlaneM, 0}, {VRG_ResType, FR_FPF}};
    for (const auto& [var, value] : settings)
        SetItemIntVar(var, value, options);
    for (int var : {VRG_FoSv, VRG_FoSc, VRG_SF_l})
        SetItemDoubleVar(1.0, var, options);
    SetItemDoubleVar(0.0, VRG_LamAngle, options);
    // The shear modulus follows from the isotropic relation G = E / (2 (1 + nu)): 210e9 / 2.6 is
    // about 80.8e9. The thickness is passed as DBL_MAX, while the steel layers of the plain
    // laminate bring their own 0.003.
    MetalPly("Steel", 3, Ew, Ew, Ew / (2.0 * (1.0 + NuW)), NuW, DBL_MAX);
    Handle loading = Loading();

    Handle sandwich = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, sandwich, "MS");
    SetItemIntVar(VRL_Type, 3, sandwich);
    SetItemIntVar(VRL_MS_CoreType, MSCT_I, sandwich);
    for (int var : {VRL_MS_faceSheet, VRL_MS_bottomFaceSheet, VRL_MS_coreMaterial})
        SetItemStringVar(var, sandwich, "Steel");
    const std::pair<int, double> inputs[] = {{VRL_MS_t_f_i, 0.003}, {VRL_MS_t_fb_i, 0.003}, {VRL_MS_t_w_i, 0.005},
                                             {VRL_MS_h_i, 0.04},    {VRL_MS_p, 0.05}};
    for (const auto& [var, value] : inputs)
        SetItemDoubleVar(value, var, sandwich);
    // Runs after the ply names and dimensions are set, since they are its input, and before the
    // layup is built. The core ply looked up below is expected to exist from here on.
    UpdateMetalSandwichFromPlies(sandwich, nullptr);
    if (BuildMetalSandwichLayup() != 1)
        return 1;

    // The same plies as an ordinary laminate: the homogenised core as a
    // homogeneous ply of its own.
    Handle core = FindItemByTypeName(IT_PLY, "Metal core MS");
    // The 0.034 is 0.04 less the two faces of 0.003. It is written out here and in the layer
    // below, so a change to the sandwich dimensions must be carried over to both.
    MetalPly("Core", 3, GetItemDoubleVar(VRP_E_1, core), GetItemDoubleVar(VRP_E_2, core),
             GetItemDoubleVar(VRP_G_12, core), GetItemDoubleVar(VRP_nu_12, core), 0.034);
    Handle plain = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, plain, "Plain");
    NewItemWithValues("Steel", MOD_REAL_LAYER, 0, 0.003, 0.0);
    NewItemWithValues("Core", MOD_REAL_LAYER, 0, 0.034, 0.0);
    NewItemWithValues("Steel", MOD_REAL_LAYER, 0, 0.003, 0.0);
    RebuildLaminateLayers(1, 0);

    constexpr int Runs = 200;
    // The first runs of each laminate are thrown away, so that one-time costs of a first
    // evaluation stay out of the averages.
    TimePerRun(sandwich, loading, 5);
    TimePerRun(plain, loading, 5);
    const double sandwichTime = TimePerRun(sandwich, loading, Runs);
    const double plainTime = TimePerRun(plain, loading, Runs);
    std::printf("metal sandwich first-ply failure: %.1f us per run\n", sandwichTime * 1e6);
    std::printf("three-layer laminate first-ply failure: %.1f us per run\n", plainTime * 1e6);
    // For example, 45 us against 18 us prints 2.50. The limit is only reported and does not affect
    // the exit code.
    std::printf("ratio sandwich / laminate: %.2f (at most 3 wanted)\n", sandwichTime / plainTime);
    return 0;
}
