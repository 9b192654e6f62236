// The failure mode texts that first-ply-failure runs store in every layer
// failure result when the load response has no constant part that loads the
// layers: the analysis at a given load (three result kinds, no constant part)
// and the full run with a constant part of zeros (five kinds). The cross-ply
// [0/90/90/0] under one in-plane force at a time fails each layer in one
// component, the one with the largest ratio to its allowable of its sign, in
// the stresses and the strains alike: that component names the mode of the
// kinds the variable load scales, and a kind that the constant load alone
// scales has none.
#include "failure/crossply_fixture.h"

#include "support/failuresetup.h"
#include "failure/fpf_internal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A component's text as a criterion that reports its governing component
// gives it, and as the naming from the failure values gives it.
struct ModeTexts {
    const char* reported;
    const char* named;
};
constexpr ModeTexts FibreTension = {"1t", "Fiber tension"};
constexpr ModeTexts FibreCompression = {"1c", "Fiber compression"};
constexpr ModeTexts MatrixTension = {"2t", "Matrix tension"};
constexpr ModeTexts MatrixCompression = {"2c", "Matrix compression"};
constexpr ModeTexts InPlaneShear = {"s", "Shear"};

class FailureModeTextsTest : public CrossPlyFailureTest {
protected:
    // The variable load part's forces N_x, N_y, N_xy, written as an edit.
    void SetForces(double nx, double ny, double nxy)
    {
        SetItemDoubleVar(nx, VRD_f1, variablePart);
        SetItemDoubleVar(ny, VRD_f2, variablePart);
        SetItemDoubleVar(nxy, VRD_f3, variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
    }

    // The mode text of every kind of every layer's failure result for the
    // layers' criterion ("(none)" for a kind without one), one row a layer.
    std::vector<std::vector<std::string>> ModeRows() const
    {
        std::vector<std::vector<std::string>> rows;
        for (Handle layer : Stack(laminate)) {
            Handle result = CriterionFailureResultAt(layer, loading, 0.0);
            EXPECT_NE(result, nullptr);
            if (result == nullptr)
                continue;
            std::vector<std::string>& row = rows.emplace_back();
            for (int var : {VRY_FailureMode_v, VRY_FailureMode_c, VRY_FailureMode, VRY_FailureMode_vc,
                            VRY_FailureMode_r}) {
                const char* text = GetItemStringVar(var, result);
                row.emplace_back(text != nullptr ? text : "(none)");
            }
        }
        return rows;
    }
};

TEST_F(FailureModeTextsTest, EveryKindOfEveryLayerNamesTheComponentThatGovernsItsFailure)
{
    // Each force is applied after the one before on the same results, so a
    // text left from the earlier run is caught. Under N_x the 0-degree
    // layers fail in fibre direction and the 90-degree layers across their
    // fibres; under N_y the other way round; under N_xy every layer in
    // in-plane shear.
    struct Load {
        double nx, ny, nxy;
        ModeTexts zero, ninety; // the modes of the 0- and 90-degree layers
    };
    const Load loads[] = {
        {150e3, 0.0, 0.0, FibreTension, MatrixTension},
        {-150e3, 0.0, 0.0, FibreCompression, MatrixCompression},
        {0.0, 0.0, 40e3, InPlaneShear, InPlaneShear},
        {0.0, 100e3, 0.0, MatrixTension, FibreTension},
        {0.0, -120e3, 0.0, MatrixCompression, FibreCompression},
        {150e3, 0.0, 0.0, FibreTension, MatrixTension},
    };
    // The criteria: those that report their governing component and those
    // whose mode is named from the failure values.
    struct Criterion {
        int index;
        bool reports;
    };
    const Criterion criteria[] = {{CRIT_MAX_STRESS, true},
                                  {CRIT_TSAI_WU, false},
                                  {CRIT_TSAI_HILL, false},
                                  {CRIT_HOFFMAN, false}};
    // The analysis at a given load (no constant part: three kinds) and the
    // full run with the fixture's constant part of zeros (five kinds), with
    // factors of safety that keep the products with the missing or zero
    // constant part +0 and that make them -0, at the layers' top and bottom
    // points or their middle points alone. The full runs after the first
    // of each criterion take the load-only path.
    struct Run {
        bool atLoad;
        double fosVariable, fosConstant;
        int midPlane;
    };
    const Run runs[] = {{true, 1.0, 1.0, 0},  {true, 1.5, -1.0, 0},  {true, 1.2, 0.0, 1},
                        {false, 1.0, 1.0, 0}, {false, 1.5, -1.0, 0}, {false, 1.2, 0.0, 1}};
    SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, options);
    const uint64_t loadOnlyBefore = LoadOnlyRunsTaken();
    for (const Run& run : runs) {
        SetItemDoubleVar(run.fosVariable, VRG_FoSv, options);
        SetItemDoubleVar(run.fosConstant, VRG_FoSc, options);
        SetItemIntVar(VRG_StressPlaneM, run.midPlane, options);
        for (const Criterion& criterion : criteria) {
            SetItemIntVar(VRG_FFuncNUD, criterion.index, options);
            for (const Load& load : loads) {
                SCOPED_TRACE(testing::Message() << "run " << &run - runs << ", criterion " << criterion.index
                                                << ", load " << &load - loads);
                SetForces(load.nx, load.ny, load.nxy);
                SetCurrentItem(laminate);
                SetCurrentItem(loading);
                ASSERT_EQ(run.atLoad ? LamCalcFailureAtLoad(0.0) : LamCalcFPF(0.0), 1);
                const int kinds = run.atLoad ? 3 : 5;
                ASSERT_EQ(resultKindCount, kinds);
                std::vector<std::vector<std::string>> expected;
                for (double angle : hand.angles) {
                    const ModeTexts& mode = angle == 0.0 ? load.zero : load.ninety;
                    const std::string scaled = criterion.reports ? mode.reported : mode.named;
                    // Kinds 0 and 2 (and 4) scale the variable load; 1 (and 3)
                    // the constant load alone, which fails nothing.
                    std::vector<std::string>& row = expected.emplace_back();
                    for (int k = 0; k < 5; ++k)
                        row.push_back(k >= kinds ? "(none)" : k % 2 == 0 ? scaled : "-");
                }
                EXPECT_EQ(ModeRows(), expected);
            }
        }
    }
    EXPECT_GT(LoadOnlyRunsTaken(), loadOnlyBefore) << "no text was written by a run on the load-only path";
}

} // namespace
