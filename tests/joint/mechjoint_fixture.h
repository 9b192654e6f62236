// The case of the mechanical joint tests: two equal isotropic laminates of
// 4 mm with maximum-stress strengths and a single-lap joint of fasteners of
// 6 mm at 24 mm pitch on a 30 mm strip, with the run of kinds 10 and 11
// counted.
#pragma once

#include "joint/joint.h"
#include "joint/mechjoint_internal.h"

#include "analysis/analysis.h"
#include "laminate/maxstress_fixture.h"

#include <vector>

constexpr double E_AL = 70e9, NU_AL = 0.3;
// The shear modulus is derived, 70e9 / (2 * 1.3) = 26.9e9, so the ply is truly isotropic and the
// isotropic closed forms hold. The last value is the ply thickness in metres: four layers give the
// 4 mm.
constexpr PlyConstants Isotropic = {E_AL, E_AL, E_AL / (2.0 * (1.0 + NU_AL)), NU_AL, 1e-3};

inline int RunsOfStep = 0;
inline AnalysisSolverStep RealStep = nullptr;

// Forwards the kind unchanged, so one counter can stand in both slots and the real step still
// tells 10 from 11.
inline int CountingStep(int kind)
{
    ++RunsOfStep;
    return RealStep(kind);
}

class MechJointRunTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        ply = MakePly("ISO", Isotropic);
        SetItemDoubleVar(Isotropic.G12, VRP_G_23, ply);
        GiveMaxStressStrengths(ply, options);
        for (const char* name : {"skin", "doubler"}) {
            MakeLaminate(name);
            for (int k = 0; k < 4; ++k)
                Layer("ISO", 0.0);
            // Runs after the four layers have been added, once for each laminate.
            RebuildLaminateLayers(1, 0);
        }
        joint = CreateStoreItem(IT_MJOINT);
        SetItemStringVar(VRMJ_Name, joint, "J");
        SetItemStringVar(VRMJ_Lam1, joint, "skin");
        SetItemStringVar(VRMJ_Lam2, joint, "doubler");
        SetItemDoubleVar(200e9, VRMJ_E, joint);
        SetItemDoubleVar(77e9, VRMJ_G, joint);
        SetItemDoubleVar(0.3, VRMJ_nu, joint);
        SetItemDoubleVar(0.7, VRMJ_AsD2, joint);
        SetItemDoubleVar(0.0, VRMJ_C, joint);
        SetItemDoubleVar(1.0, VRMJ_k, joint);
        SetItemDoubleVar(0.03, VRMJ_Width, joint);
        SetItemDoubleVar(0.01, VRMJ_e_left, joint);
        SetItemDoubleVar(0.01, VRMJ_e_right, joint);
        SetFasteners(1);
        // Type 1 is the load response and 0 the failure run; load type 0 takes the load as given,
        // 2 scales a unit load to failure.
        SetItemIntVar(VRG_mjAnalysisType, 1, options);
        SetItemIntVar(VRG_mjLoadType, 0, options);
        SetItemDoubleVar(1000.0, VRG_mjLoad_p, options);
        SetItemDoubleVar(0.0, VRG_mj_d_0, options);
        SetItemDoubleVar(0.0, VRG_mjMu, options);
        SetItemIntVar(VRG_mj_fWcorr, 0, options);
        // The real step is read before the slot is overwritten; the other way round CountingStep
        // would call itself without end.
        RealStep = AnalysisSolverSteps[11];
        AnalysisSolverSteps[11] = CountingStep;
        AnalysisSolverSteps[10] = CountingStep;
        RunsOfStep = 0;
    }
    void TearDown() override
    {
        AnalysisSolverSteps[10] = AnalysisSolverSteps[11] = RealStep;
        SetAnalysisRunState(nullptr, 0, 0);
        if (AnalysisSelection.values != nullptr)
            ClearArray(AnalysisSelection.values);
        LaminateTest::TearDown();
    }

    // Clears both tables first, so a shorter row keeps no value of a longer one. A row of n has n
    // diameters and n - 1 pitches, hence none for n = 1.
    void SetFasteners(int n, double pitch = 0.024)
    {
        SetItemIntVar(VRMJ_n, n, joint);
        ClearItemTblVar(VRMJ_d, joint);
        ClearItemTblVar(VRMJ_p_n, joint);
        for (int j = 0; j < n; ++j)
            SetItemDoubleTblVar(j, 6e-3, VRMJ_d, joint);
        for (int j = 0; j + 1 < n; ++j)
            SetItemDoubleTblVar(j, pitch, VRMJ_p_n, joint);
    }

    // Runs the model stage alone under a fresh joint-load item.
    Handle SetUpModel(MechJointRun& run)
    {
        DeleteStoreItemsOfType(IT_MJLOADS);
        Handle loads = CreateStoreItem(IT_MJLOADS);
        SetCurrentItem(loads);
        SetCurrentItem(joint);
        EXPECT_EQ(SetUpMechJointModel(run, joint), 1);
        return loads;
    }

    // Indices count from zero. A missing item gives -1.0, which fails the caller's comparison
    // instead of dereferencing null.
    static double FastenerValue(int laminate, int fastener, int var)
    {
        Handle result = GetFastenerResultItem(laminate, fastener);
        return result != nullptr ? GetItemDoubleVar(var, result) : -1.0;
    }

    static std::vector<Handle> Angles(Handle result)
    {
        return ChildrenOf(result, IT_MJLRSPRES);
    }

    Handle options = nullptr, ply = nullptr, joint = nullptr;
};
