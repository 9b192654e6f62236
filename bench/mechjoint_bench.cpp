// Times one failure run of a five-fastener double-lap mechanical joint
// against the same number of notched-laminate point runs and first-ply
// failure runs done alone (two laminates, five fasteners, 73 hole angles),
// and prints the ratio of the two times. One run each; the joint run should
// take at most 1.5 times as long.
#include "analysis/analysis.h"
#include "failure/failure.h"
#include "joint/joint.h"
#include "laminate/laminate.h"
#include "special/special.h"

#include <cfloat>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {

// Sizes both sides of the comparison: the joint gets this many fasteners, and the separate runs
// repeat for as many per laminate.
constexpr int Fasteners = 5;
// With steps of 2.5 degrees from -90, the last index, 72, gives -90 + 2.5 * 72 = 90, so both ends
// of the range are included.
constexpr int Angles = 73;

// The strength item is created right after the ply and no parent is passed, so its place depends
// on the state of the store at that point; keep the two creations together.
Handle CarbonPly()
{
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, ply, "CFRP");
    SetItemIntVar(VRP_Physical, 4, ply);
    SetItemIntVar(VRP_Reinforcement, 1, ply);
    SetItemIntVar(VRP_Mechanical, 4, ply);
    const std::pair<int, double> values[] = {{VRP_E_1, 140e9}, {VRP_E_2, 9e9},      {VRP_G_12, 4.6e9},
                                             {VRP_G_23, 3.2e9}, {VRP_nu_12, 0.3},  {VRP_t, 0.25e-3}};
    // SetItemDoubleVar takes the value before the variable, the reverse of SetItemIntVar. Swapped
    // arguments would still compile, through the implicit conversions between int and double.
    for (const auto& [var, value] : values)
        SetItemDoubleVar(value, var, ply);
    Handle strength = CreateStoreItem(IT_STRESS);
    SetItemIntVar(VRS_Type, 1, strength);
    const std::pair<int, double> strengths[] = {
        {VRS_s1t, 2000e6}, {VRS_s1c, 1500e6}, {VRS_s2t, 50e6}, {VRS_s2c, 200e6}, {VRS_s6, 70e6}};
    for (const auto& [var, value] : strengths)
        SetItemDoubleVar(value, var, strength);
    return ply;
}

// Each repeat adds the four angles in the order 0, 45, -45, 90, without mirroring them. The layers
// name their ply as "CFRP", so CarbonPly has to run first.
Handle QuasiIsotropic(const char* name, int repeats)
{
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, laminate, name);
    for (int r = 0; r < repeats; ++r)
        for (double angle : {0.0, 45.0, -45.0, 90.0})
            NewItemWithValues("CFRP", MOD_REAL_LAYER, 0, 0.0, angle);
    RebuildLaminateLayers(1, 0);
    return laminate;
}

// Builds a loading of a variable and a constant part. Both start from explicit zeros and only the
// variable part then takes nx, ny and nxy, so the constant part adds no force or moment.
Handle InPlaneLoading(const char* name, double nx, double ny, double nxy)
{
    Handle loading = CreateStoreItem(IT_LOADING);
    SetItemStringVar(VRD_Name, loading, name);
    SetItemIntVar(VRD_Type, LOAD_FORCE0, loading);
    for (int part : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
        // Selects the loading again so that the second part is created from the same state as the
        // first, whatever the first pass left selected.
        SetCurrentItem(loading);
        Handle item = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, part, item);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, item);
        if (part == LOAD_PART_VARIABLE) {
            SetItemDoubleVar(nx, VRD_f1, item);
            SetItemDoubleVar(ny, VRD_f2, item);
            SetItemDoubleVar(nxy, VRD_f3, item);
        }
    }
    SetCurrentItem(loading);
    return loading;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The notched-laminate point and the first-ply failure of one hole angle,
// as separate analyses, for every laminate, fastener and angle of the joint.
double TimeSeparateRuns(Handle laminates[2], Handle bypass, Handle combined)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < Fasteners; ++j)
            for (int k = 0; k < Angles; ++k) {
                SetItemDoubleVar(-90.0 + 2.5 * k, VRG_ntc_phi, options);
                SetCurrentItem(laminates[i]);
                SetCurrentItem(bypass);
                AnalyseNotchedLaminate();
                // Results are dropped inside the timed region, so they do not pile up over the
                // passes, and the cost of clearing them counts towards the separate time.
                DeleteNotchResults();
                // The failure run needs the combined loading in place of the bypass one; the next
                // pass selects the bypass loading again before its notch analysis.
                SetCurrentItem(combined);
                SetCurrentItem(laminates[i]);
                LamDeleteResults();
                ApplyFailureSettings();
            }
    return Seconds(start);
}

} // namespace

int main()
{
    if (InitStore() != 0)
        return 1;
    Handle options = GetCurrentItem(IT_GENERAL);
    const std::pair<int, int> settings[] = {{VRG_FFuncNUD, 1}, {VRG_MultipleCrit, 0}, {VRG_Wrinkling, 0},
                                            {VRG_DLF, 0},      {VRG_DDF, 0},          {VRG_StressPlaneM, 0}};
    for (const auto& [var, value] : settings)
        SetItemIntVar(var, value, options);
    for (int var : {VRG_FoSv, VRG_FoSc})
        SetItemDoubleVar(1.0, var, options);
    CarbonPly();
    // Braced initialisers are evaluated left to right, so "skin" with 2 * 4 = 8 layers is built
    // before "strap" with 4.
    Handle laminates[2] = {QuasiIsotropic("skin", 2), QuasiIsotropic("strap", 1)};

    Handle joint = CreateStoreItem(IT_MJOINT);
    SetItemStringVar(VRMJ_Name, joint, "bench joint");
    // The joint refers to its laminates by name, so these strings must match the names given to
    // QuasiIsotropic above.
    SetItemStringVar(VRMJ_Lam1, joint, "skin");
    SetItemStringVar(VRMJ_Lam2, joint, "strap");
    SetItemIntVar(VRMJ_Type, JT_DOUBLELAP, joint);
    SetItemIntVar(VRMJ_n, Fasteners, joint);
    const std::pair<int, double> values[] = {{VRMJ_E, 110e9},   {VRMJ_G, 42.7e9},     {VRMJ_nu, 0.31},
                                             {VRMJ_AsD2, 0.7},  {VRMJ_k, 0.18},       {VRMJ_C, 0.0},
                                             {VRMJ_Width, 0.03}, {VRMJ_e_left, 0.015}, {VRMJ_e_right, 0.015}};
    for (const auto& [var, value] : values)
        SetItemDoubleVar(value, var, joint);
    for (int j = 0; j < Fasteners; ++j)
        SetItemDoubleTblVar(j, 5e-3, VRMJ_d, joint);
    // Five fasteners have four gaps between them, so only indices 0 to 3 are filled.
    for (int j = 0; j + 1 < Fasteners; ++j)
        SetItemDoubleTblVar(j, 0.025, VRMJ_p_n, joint);
    SetItemIntVar(VRG_mjAnalysisType, 0, options);
    SetItemIntVar(VRG_mjLoadType, 2, options);
    SetItemDoubleVar(0.5e-3, VRG_mj_d_0, options);
    SetItemDoubleVar(0.1, VRG_mjMu, options);

    SetCurrentItem(joint);
    auto start = std::chrono::steady_clock::now();
    // Any return value other than 1 ends the program with an error, since a failed joint run would
    // leave no time worth comparing.
    if (RunMechJointAnalysis() != 1) {
        FreeStore();
        return 1;
    }
    // Taken before the notch options and loadings are set up, so that this preparation is not
    // charged to the joint.
    const double jointTime = Seconds(start);

    SetItemDoubleVar(0.5e-3, VRG_ntc_d0, options);
    SetItemIntVar(VRG_ntc_lrsp, 0, options);
    SetItemIntVar(VRG_ntc_loadtype, 0, options);
    // Half of the 5e-3 given to every fastener in VRMJ_d; change the two together or the separate
    // runs no longer match the joint.
    SetItemDoubleVar(2.5e-3, VRG_ntc_r, options);
    SetItemDoubleVar(DBL_MAX, VRG_ntc_n, options);
    Handle bypass = InPlaneLoading("bypass", 2e4, 0.0, 0.0);
    Handle combined = InPlaneLoading("combined", 8e4, -3e4, 1e4);
    const double separateTime = TimeSeparateRuns(laminates, bypass, combined);

    std::printf("double-lap joint, %d fasteners, failure run: %.3f s\n", Fasteners, jointTime);
    std::printf("%d notched-laminate points and first-ply failures alone: %.3f s\n", 2 * Fasteners * Angles,
                separateTime);
    // Joint 3.0 s against separate 2.5 s would print 1.20. The limit is only printed: exceeding it
    // does not change the exit code.
    std::printf("ratio joint / separate runs: %.2f (at most 1.5 wanted)\n", jointTime / separateTime);
    FreeStore();
    return 0;
}
