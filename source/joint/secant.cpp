// Secant iteration of the nonlinear adhesive: the adhesive follows a piecewise
// linear equivalent stress-strain curve, represented in each linear solution by
// a secant modulus per overlap station. The modulus is lowered where a station
// lies beyond the curve's first point, smoothed along the bond line, and the
// joint solved again until no station needs a further reduction (at most 40
// cycles). Passing the curve's final point is recorded with its overload
// factor. Finally the adhesive curves are reshaped near the overlap ends.
#include "joint/kernel_internal.h"

#include "analysis/analysis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace jk {

namespace {

constexpr int kCycles = 40;

// The iteration's view of one adhesive layer.
struct LayerIteration {
    // Record slots used here: 5 is the stress at which yielding starts, 6 and 7 the final stress
    // and strain, 9 to 11 and 20 to 22 the stresses and strains of the curve points, 63 the state,
    // 64 the overload factor, 66 the largest strain met.
    AdhesiveRecord* rec = nullptr;
    const std::vector<AdhesiveStationRecord>* stations = nullptr;
    double E0 = 0.0;
    // The vectors are indexed by station from 1 to nst; element 0 is not a station.
    Vec local;       // secant modulus per station
    Vec secant;      // secant stress per station
    Vec eqStrain, eqStress;
    // The list holds the stations beyond the first point in the current pass, whether or not their
    // modulus was lowered; `reduced` counts only the lowered ones.
    std::vector<int> list;
    int reduced = 0;
    int flag = 1;

    // The state is an integer kept in a record slot: 0 for no yielding, 1 for an iterated
    // solution, 2 once the final point is passed.
    int state() const { return GetSlotInt((*rec)[63]); }
    void setState(int s) { SetSlotInt((*rec)[63], s); }

    void scan(int nst)
    {
        ComputeAdhesiveInvariants(*stations, nst, (*rec)[3], (*rec)[4], eqStrain, eqStress);
    }

    // Final-point check of station i; records state 2 and the overload factor.
    bool finalExceeded(int i)
    {
        double sigma2 = (*rec)[6], eps2 = (*rec)[7];
        // The strain is from the newest scan, but the secant stress is still the one from the pass
        // before, because beyondFirstPoint updates it after this check.
        if (!(secant[i] > sigma2 || eqStrain[i] > eps2))
            return false;
        // The overload factor is the larger of the stress and strain ratios, raised by a tiny
        // amount: a strain of 0.06 against a limit of 0.05 gives just over 1.2.
        flag = 2;
        setState(2);
        (*rec)[64] = std::max(secant[i] / sigma2, eqStrain[i] / eps2) * 1.0000001;
        return true;
    }

    // Station i beyond the first point: secant stress from the curve, the
    // station listed, and its modulus lowered by `factor` when `always` or when
    // its relative excess is above 0.021.
    void beyondFirstPoint(int i, double factor, bool always)
    {
        if (!(eqStress[i] > (*rec)[5]))
            return;
        double eps = eqStrain[i];
        // Picks the curve segment: j = 0 up to the strain in slot 21, j = 1 beyond it.
        int j = 0;
        while (j < 1 && !(eps <= (*rec)[static_cast<size_t>(21 + j)]))
            j++;
        const double strain0 = (*rec)[static_cast<size_t>(20 + j)], strain1 = (*rec)[static_cast<size_t>(21 + j)];
        const double stress0 = (*rec)[static_cast<size_t>(9 + j)], stress1 = (*rec)[static_cast<size_t>(10 + j)];
        (*rec)[66] = std::max((*rec)[66], eps);
        // Linear interpolation on that segment: between (0.01, 20) and (0.05, 30) a strain of 0.02
        // gives 22.5. A linear stress of 23 then exceeds the curve by 2.2 percent and the modulus
        // is lowered; 22.9 exceeds it by 1.8 percent and is accepted.
        secant[i] = stress0 + (eps - strain0) * (stress1 - stress0) / (strain1 - strain0);
        double relative = (eqStress[i] - secant[i]) / secant[i];
        list.push_back(i);
        if (always || relative > 0.021) {
            reduced++;
            local[i] *= factor;
        }
    }

    void smooth(int nst, int T)
    {
        // Works inwards from both ends, each station averaged with its already smoothed outer
        // neighbour: 800, 1000, 1000 becomes 800, 900, 950. T must stay below nst, or the indices
        // would leave the range of stations.
        for (int t = 1; t <= T; t++) {
            local[t + 1] = (local[t] + local[t + 1]) / 2.0;
            local[nst - t] = (local[nst - t + 1] + local[nst - t]) / 2.0;
        }
    }

    int softened(int from, int to) const
    {
        int count = 0;
        for (int i = from; i <= to; i++)
            if (local[i] < E0)
                count++;
        return count;
    }
};

int ThirdWhenDense(int count, int nst)
{
    // The division is integral: with 41 stations, 14 softened ones give 41 / 14 = 2 and are cut to
    // 4, while 10 give 4 and stay 10. The test for 0 guards the division.
    return count > 0 && nst / count < 3 ? count / 3 : count;
}

// Reshapes curve F near an overlap edge: F(p) = (F(pEdge) - P)·((x(p) - x0)/(x(pEdge) - x0))² + P over
// p = lo..hi, P the value of largest magnitude there.
void ReshapeEdge(JointKernelResult& r, int (*curve)(int, int), int layer, int lo, int hi, bool start)
{
    auto F = [&](int p) -> double& { return r.at(curve(layer, p)); };
    auto x = [&](int p) { return r.at(JointKernelResult::AdhX(1, p)); };
    double P = F(lo);
    for (int p = lo + 1; p <= hi; p++)
        if (std::fabs(F(p)) > std::fabs(P))
            P = F(p);
    // The inner end of the range keeps its value and the overlap end takes P, with a parabola
    // between them. For P = 30 and an inner value of 10, the point halfway gets -20 * 0.25 + 30 =
    // 25.
    int edge = start ? hi : lo;
    double x0 = start ? 0.0 : x(hi);
    // Copied before the loop, which overwrites the curve in place, this point included.
    double Fedge = F(edge);
    double span = start ? x(hi) : x(lo) - x(hi);
    for (int p = lo; p <= hi; p++) {
        double xi = start ? x(p) : x(p) - x0;
        F(p) = (Fedge - P) * (xi * xi) / (span * span) + P;
    }
}

void Peaks(JointKernelResult& r, int layer, int base, int nst, bool plate)
{
    struct Curve {
        int (*value)(int, int);
        int (*peak)(int);
        int (*position)(int);
    };
    const Curve curves[3] = {
        {JointKernelResult::AdhSigma, JointKernelResult::AdhSigmaMax, JointKernelResult::AdhSigmaMaxX},
        {JointKernelResult::AdhTauX, JointKernelResult::AdhTauXMax, JointKernelResult::AdhTauXMaxX},
        {JointKernelResult::AdhTauY, JointKernelResult::AdhTauYMax, JointKernelResult::AdhTauYMaxX},
    };
    // The third curve exists only for the plate model. The peak keeps its sign though it is chosen
    // by magnitude, and of equal peaks the first one counts.
    for (int c = 0; c < (plate ? 3 : 2); c++) {
        int best = base;
        for (int p = base + 1; p <= base + nst - 1; p++)
            if (std::fabs(r.at(curves[c].value(layer, p))) > std::fabs(r.at(curves[c].value(layer, best))))
                best = p;
        r.at(curves[c].peak(layer)) = r.at(curves[c].value(layer, best));
        r.at(curves[c].position(layer)) = r.at(JointKernelResult::AdhX(1, best));
    }
}

void Reshape(JointKernelResult& r, int layer, int a, int b, int p0, int q1, bool plate)
{
    int (*const curves[3])(int, int) = {JointKernelResult::AdhSigma, JointKernelResult::AdhTauX,
                                         JointKernelResult::AdhTauY};
    for (int c = 0; c < (plate ? 3 : 2); c++) {
        // A count of 0 leaves that edge alone; it would also make the span in ReshapeEdge zero.
        if (a > 0)
            ReshapeEdge(r, curves[c], layer, p0, p0 + a, true);
        if (b > 0)
            ReshapeEdge(r, curves[c], layer, q1 - b, q1, false);
    }
}

void CheckCancel(const KernelRun& run)
{
    if (run.readCancel && AnalysisRunState.cancel.load() != 0)
        throw KernelCancelled{};
}

} // namespace

void IterateJointNonlinear(KernelRun& run, JointModel& m, JointKernelResult& result)
{
    const int layers = m.adhesiveLayers;
    const int M1 = m.segmentPoints[1], M2 = m.segmentPoints[2];
    const int M3 = m.segments >= 3 ? m.segmentPoints[3] : 0;
    const int nst = M2 + 1;
    const double c = m.modelCode == 1 ? 0.05 : 0.12;
    const bool plate = m.modelCode == 2;

    std::vector<LayerIteration> L(static_cast<size_t>(layers));
    for (int l = 0; l < layers; l++) {
        LayerIteration& it = L[static_cast<size_t>(l)];
        it.rec = &m.adhesives[static_cast<size_t>(l)];
        it.stations = &m.adhesiveStations[static_cast<size_t>(l)];
        it.E0 = m.modulusRows[l + 1][1];
        it.local = Vec(kMaxStations + 1);
        it.secant = Vec(kMaxStations + 1);
        it.eqStrain = Vec(kMaxStations + 1);
        it.eqStress = Vec(kMaxStations + 1);
        (*it.rec)[66] = 0.0;
        it.setState(0);
    }
    IterationInput first;
    first.flag = 1;
    SolveJoint(run, m, first, ModulusCopies(m, false), result);

    // First pass: every station beyond the first point is lowered by (1 - c).
    for (LayerIteration& it : L) {
        for (int i = 1; i <= nst; i++)
            it.local[i] = it.E0;
        it.scan(nst);
    }
    // At each station all layers are checked against the final point before one of them is
    // softened. The first hit ends the pass, so the stations after it are neither listed nor
    // lowered.
    for (int i = 1; i <= nst; i++) {
        bool ended = false;
        for (LayerIteration& it : L)
            if (it.finalExceeded(i)) {
                ended = true;
                break;
            }
        if (ended)
            break;
        for (LayerIteration& it : L)
            it.beyondFirstPoint(i, 1.0 - c, true);
    }
    bool anyListed = std::any_of(L.begin(), L.end(), [](const LayerIteration& it) { return !it.list.empty(); });
    // With no station beyond the first point the linear solution stands and no curve is reshaped.
    // A layer that passed its final point keeps state 2.
    if (!anyListed) {
        for (LayerIteration& it : L)
            if (it.flag == 1)
                it.setState(0);
        return;
    }

    for (LayerIteration& it : L) {
        // With one layer the largest strain is collected afresh from the iterated solutions; with
        // two, the value from the first solution still counts.
        if (layers == 1)
            (*it.rec)[66] = 0.0;
        it.setState(1);
    }
    int k = 1;
    bool allYielded = false;
    int flag = std::any_of(L.begin(), L.end(), [](const LayerIteration& it) { return it.flag == 2; }) ? 2 : 1;
    for (int cycle = 1; cycle <= kCycles; cycle++) {
        // From the fourth cycle on the step shrinks to help the iteration settle: with c = 0.05
        // the factor is 0.95 in cycles 1 to 3, 0.975 in cycle 4 and about 0.9987 in cycle 40.
        if (cycle > 3)
            k++;
        IterationInput iteration;
        iteration.flag = flag;
        // The solver gets the last layer's list from the previous pass, so the lists may be
        // cleared only after the solution.
        iteration.yielded = &L.back().list;
        std::vector<Vec> moduli;
        for (const LayerIteration& it : L)
            moduli.push_back(it.local);
        SolveJoint(run, m, iteration, moduli, result);
        for (LayerIteration& it : L) {
            it.scan(nst);
            it.list.clear();
            it.reduced = 0;
        }
        bool stop = false;
        bool passEnded = false;
        for (int i = 1; i <= nst && !passEnded; i++) {
            for (int l = 0; l < layers; l++) {
                if (L[static_cast<size_t>(l)].finalExceeded(i)) {
                    passEnded = true;
                    // One layer past its final point ends the iteration. With two, it goes on as
                    // long as the other layer had a modulus lowered earlier in this pass; the
                    // index 1 - l relies on there being no third layer.
                    if (layers == 1) {
                        stop = true;
                    } else {
                        if (l == 1)
                            L[1].reduced = 0;
                        stop = L[static_cast<size_t>(1 - l)].reduced == 0;
                    }
                    break;
                }
            }
            if (passEnded)
                break;
            for (LayerIteration& it : L)
                it.beyondFirstPoint(i, 1.0 - c / k, false);
        }
        if (!passEnded)
            stop = std::all_of(L.begin(), L.end(), [](const LayerIteration& it) { return it.reduced == 0; });
        if (stop)
            break;
        // Cancelling is looked at between cycles, after the stop test, so an iteration that has
        // just finished still delivers its result.
        CheckCancel(run);
        for (LayerIteration& it : L) {
            int T = static_cast<int>(it.list.size());
            if (layers == 1) {
                // Once all stations have yielded, T is reduced by one in this and the later
                // cycles, which keeps smooth() within the stations. With two layers it is reduced
                // each time, and an empty list then simply skips the smoothing.
                if (T == nst)
                    allYielded = true;
                if (allYielded)
                    T--;
            } else {
                T--;
            }
            it.smooth(nst, T);
        }
    }

    if (layers == 1) {
        LayerIteration& it = L[0];
        // After passing the final point a single layer keeps its curves as solved, without
        // reshaping or new peaks.
        if (it.state() == 2)
            return;
        int a, b;
        // In case 2 the stations run against the result points, so the softened stations of the
        // upper half belong to the start of the curve.
        if (m.kernelCase == 2) {
            a = it.softened(nst / 2, nst);
            b = it.softened(1, nst / 2);
        } else {
            a = it.softened(1, nst / 2 - 1);
            b = it.softened(nst / 2, nst);
        }
        a = ThirdWhenDense(a, nst);
        b = ThirdWhenDense(b, nst);
        int base = m.kernelCase == 2 ? 0 : M1;
        int q1 = m.kernelCase == 2 ? M2 : M1 + nst - 1;
        // The peaks are searched after the reshaping, since it changes the values near the ends
        // where they may lie.
        Reshape(result, 1, a, b, base, q1, plate);
        Peaks(result, 1, base, nst, plate);
        return;
    }
    // With two layers the upper half of the stations belongs to the start of the curve in each
    // case, and layers in state 2 are reshaped as well.
    int base = m.kernelCase == 3 ? M3 : M1;
    for (int l = 0; l < layers; l++) {
        LayerIteration& it = L[static_cast<size_t>(l)];
        int a = ThirdWhenDense(it.softened(nst / 2, nst), nst);
        int b = ThirdWhenDense(it.softened(1, nst / 2), nst);
        Reshape(result, l + 1, a, b, base, base + nst - 1, plate);
        Peaks(result, l + 1, base, nst, plate);
    }
}

} // namespace jk
