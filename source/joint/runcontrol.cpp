// Run control of the bonded joint kernel: which solutions run for the analysis
// type and adhesive model, the adhesive reserve factors, and the search for the
// load at which the adhesive reaches the points of its stress-strain curve.
// The applied load changes only by scaling the prescribed values of the load
// record among the end-condition records.
#include "joint/kernel_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace jk {

namespace {

// Chooses the sequence of solutions for the analysis type and adhesive model and records the
// adhesive reserve factors. Run leads to LoadResponse for analysis type 1 and to Failure
// otherwise. Both begin with a plain solve; with a nonlinear adhesive they scan its peaks,
// iterate, and lower the load while a layer is exceeded. The steps share the model: scans and
// state checks read its adhesive data, and ScaleLoad changes its load record in place, so scalings
// accumulate and the order of calls matters.
constexpr int kCycles = 40;

struct LayerScan {
    double maxStress = 0.0;
    double maxStrain = 0.0;
    double firstPointRatio = 0.0;
};

LayerScan InvariantScan(const JointModel& m, int layer)
{
    const AdhesiveRecord& rec = m.adhesives[static_cast<size_t>(layer - 1)];
    int N = m.segmentPoints[2] + 1;
    Vec strain(N + 1), stress(N + 1);
    ComputeAdhesiveInvariants(m.adhesiveStations[static_cast<size_t>(layer - 1)], N, rec[3], rec[4], strain, stress);
    LayerScan scan;
    for (int i = 1; i <= N; i++) {
        scan.maxStress = std::max(scan.maxStress, std::fabs(stress[i]));
        scan.maxStrain = std::max(scan.maxStrain, std::fabs(strain[i]));
    }
    // A ratio below 1 means the peak stress is beyond the first curve point: 30 against a peak of
    // 40 gives 0.75.
    scan.firstPointRatio = rec[5] / scan.maxStress;
    return scan;
}

class RunControl {
public:
    RunControl(KernelRun& run, JointModel& model, const JointKernelInput& input, JointKernelResult& result)
        : run_(run), m_(model), input_(input), result_(result),
          loadRecord_(model.kernelCase == 2 || model.kernelCase == 3 ? 0 : 1)
    {
    }

    void Run();

private:
    bool Double() const { return m_.adhesiveLayers == 2; }
    // The state is an integer stored in the bytes of a double slot, so it must be read through
    // GetSlotInt, not as a number. State 2 counts as exceeded.
    int State(int layer) const { return GetSlotInt(m_.adhesives[static_cast<size_t>(layer - 1)][63]); }
    bool Settled(int layer) const { return State(layer) != 2; }
    bool AllSettled() const { return Settled(1) && (!Double() || Settled(2)); }
    bool AnyExceeded() const { return !AllSettled(); }
    // Overload factor of the layer, or the larger of the two layers'.
    double Overload() const
    {
        double f = m_.adhesives[0][64];
        return Double() ? std::max(f, m_.adhesives[1][64]) : f;
    }
    void Solve() { SolveJoint(run_, m_, IterationInput{}, ModulusCopies(m_, false), result_); }
    void Iterate() { IterateJointNonlinear(run_, m_, result_); }
    void ScaleLoad(double f)
    {
        // Multiplies all values of the record by the same factor, which keeps the load components
        // in proportion. That lets one component give the reserve factor later.
        for (int j = 1; j <= m_.n; j++)
            m_.ends[static_cast<size_t>(loadRecord_)].values[j] *= f;
    }
    // Smaller first-point ratio of the scanned layers (a tie keeps layer 1's).
    double SmallerRatio(const LayerScan scans[2]) const
    {
        // With one layer scans[1] is never filled and its ratio is still 0, which would wrongly
        // win the comparison.
        if (!Double())
            return scans[0].firstPointRatio;
        return scans[1].firstPointRatio < scans[0].firstPointRatio ? scans[1].firstPointRatio
                                                                   : scans[0].firstPointRatio;
    }
    void Scan(LayerScan scans[2]) const
    {
        scans[0] = InvariantScan(m_, 1);
        if (Double())
            scans[1] = InvariantScan(m_, 2);
    }
    void ReserveFactorFromLoad(bool reset);
    // Divides the load by the overload factor until every layer is settled;
    // then takes the reserve factor from the load record.
    void ReductionLoop(bool reset)
    {
        // The state is tested before each reduction, so a joint that is already settled keeps its
        // load. An overload of 1.25 multiplies the load by 0.8 before the next iteration.
        for (int k = 1; k <= kCycles; k++) {
            if (AllSettled()) {
                ReserveFactorFromLoad(reset);
                return;
            }
            ScaleLoad(1.0 / Overload());
            Iterate();
        }
    }
    void LoadResponse();
    void Failure();

    KernelRun& run_;
    JointModel& m_;
    const JointKernelInput& input_;
    JointKernelResult& result_;
    const int loadRecord_;
};

void RunControl::ReserveFactorFromLoad(bool reset)
{
    struct Component {
        int beam, plate;
        double applied;
    };
    // The loop below does not stop at the first match, so the last significant component sets the
    // factor: Nx takes precedence over Mx, Qx and Nxy. Index 0 marks a component that beams lack.
    const Component order[4] = {
        {0, 8, input_.d[JI_LoadNxy] / 1e6},
        {6, 7, input_.d[JI_LoadQx] / 1e6},
        {5, 6, input_.d[JI_LoadMx] / 1000.0},
        {4, 5, input_.d[JI_LoadNx] / 1e6},
    };
    EndConditionRecord& load = m_.ends[static_cast<size_t>(loadRecord_)];
    for (const Component& c : order) {
        int index = m_.modelCode == 1 ? c.beam : c.plate;
        double v = c.applied;
        if (index == 0 || !(std::fabs(v) > 1e-7 && v < 1.79e308))
            continue;
        // Current value over applied value: a load scaled from 100 to 80 gives 0.8. With reset the
        // applied value then replaces the scaled one.
        result_.at(JointKernelResult::kRFAdh) = load.values[index] / v;
        if (reset)
            load.values[index] = v;
    }
}

void RunControl::LoadResponse()
{
    if (input_.i[JI_AdhesiveModel] == 0) {
        Solve();
        return;
    }
    Solve();
    LayerScan scans[2];
    Scan(scans);
    double ratio = SmallerRatio(scans);
    if (ratio < 1.0)
        result_.at(JointKernelResult::kRFAdhProp) = ratio;
    Iterate();
    // Without reset the reduced load stays in the record.
    if (AnyExceeded())
        ReductionLoop(false);
}

void RunControl::Failure()
{
    LayerScan scans[2];
    if (input_.i[JI_AdhesiveModel] == 0) {
        Solve();
        Scan(scans);
        double ratio = SmallerRatio(scans);
        result_.at(JointKernelResult::kRFAdh) = ratio;
        // The response is linear here, so scaling by the ratio brings the peak stress just to the
        // first point. At 1 or above the results stay those of the applied load.
        if (ratio < 1.0) {
            ScaleLoad(ratio);
            Solve();
        }
        return;
    }

    Solve();
    Scan(scans);
    double ratio = SmallerRatio(scans);
    result_.at(JointKernelResult::kRFAdhProp) = ratio;
    if (Double())
        result_.at(JointKernelResult::kRFAdh) = ratio;
    Iterate();
    if (AnyExceeded()) {
        ReductionLoop(!Double());
    } else {
        bool exceeded = false;
        // Raises the load until a layer is exceeded, so that ReductionLoop can then come back down
        // to the limit.
        for (int k = 1; k <= kCycles; k++) {
            if (AnyExceeded()) {
                exceeded = true;
                break;
            }
            double factor[2] = {1.0, 1.0}; // no adhesive layer: the load kept
            for (int layer = 1; layer <= m_.adhesiveLayers; layer++) {
                AdhesiveRecord& rec = m_.adhesives[static_cast<size_t>(layer - 1)];
                double e = rec[66] > 0.0 ? rec[66] : scans[layer - 1].maxStrain;
                // The factor 1.0001 aims slightly past the strain in rec[7], since reaching it
                // exactly might not count as exceeded. With rec[7] = 0.05 and e = 0.02 it is
                // 2.50025; from the second cycle on it is also multiplied by k to take larger
                // steps.
                double f = 1.0001 * rec[7] / e;
                if (k > 1)
                    f *= k;
                rec[65] = f;
                factor[layer - 1] = f;
            }
            // The smaller factor governs, so the layer closer to its limit sets the step.
            double f = Double() && !(factor[0] < factor[1]) ? factor[1] : factor[0];
            ScaleLoad(f);
            Iterate();
        }
        if (exceeded)
            ReductionLoop(true);
    }

    if (input_.i[JI_AdhesiveModel] != 1)
        return;
    double prop = result_.at(JointKernelResult::kRFAdhProp);
    double rf = result_.at(JointKernelResult::kRFAdh);
    // A last solution for adhesive model 1, after the search has moved the load: linear if the
    // first point was not passed, iterated if it was but the reserve factor exceeds 1, as with 0.7
    // and 1.4.
    if (Double() ? prop >= 1.0 : prop > 1.0)
        Solve();
    if (prop < 1.0 && rf > 1.0)
        Iterate();
}

void RunControl::Run()
{
    if (input_.i[JI_AnalysisType] == 1)
        LoadResponse();
    else
        Failure();
}

} // namespace

void RunJointControl(KernelRun& run, JointModel& model, const JointKernelInput& input, JointKernelResult& result)
{
    RunControl(run, model, input, result).Run();
}

} // namespace jk
