// Transfer matrices of the joint segments: the interval grid of each segment,
// one stiff integration per interval whose coefficients or length differ from
// the previous one, and the records the multiple-shooting assembly reads.
#include "joint/kernel_internal.h"

#include <cmath>

namespace jk {

std::vector<double> OverlapCoordinates(int kernelCase, int M2, double L2)
{
    std::vector<double> c(static_cast<size_t>(M2) + 1, 0.0);
    bool graded = kernelCase == 2 || (kernelCase != 7 && M2 >= 14);
    bool fineEnds = kernelCase == 7 && M2 >= 71;
    for (int i = 1; i <= M2; i++) {
        double step = L2 / M2;
        if (graded) {
            double m = M2 - 8;
            if (i <= 4 || i >= M2 - 3)
                step = L2 / (4.0 * m);
            else if (i <= 6 || i >= M2 - 5)
                step = L2 / (2.0 * m);
            else
                step = L2 / m;
        } else if (fineEnds) {
            double m = M2 - 64;
            if (i <= 32 || i >= M2 - 31)
                step = L2 / (32.0 * m);
            else
                step = (L2 - 2.0 * c[32]) / m;
        }
        c[static_cast<size_t>(i)] = c[static_cast<size_t>(i - 1)] + step;
    }
    return c;
}

namespace {

int SegmentDimension(const JointModel& model, int segment)
{
    if (segment == 1)
        return model.n;
    int overlap = model.adhesiveLayers == 2 ? 3 * model.n : 2 * model.n;
    if (segment == 2)
        return overlap;
    return model.kernelCase == 3 ? 2 * model.n : model.n;
}

bool OverlapIntervalIntegrated(const JointModel& model, const IterationInput& iteration, const Vec& E, int i)
{
    int M2 = model.segmentPoints[2];
    if (i == 1 || i == 5 || i == 7 || i == M2 - 5 || i == M2 - 3)
        return true;
    if (model.kernelCase == 5 || model.kernelCase == 7)
        return true;
    if (iteration.flag == 1) {
        if (i < M2 / 2 && std::fabs(E[i] - E[i - 1]) > 1e-12)
            return true;
        if (i > M2 / 2 && std::fabs(E[i + 1] - E[i]) > 1e-12)
            return true;
    }
    return false;
}

} // namespace

int IntegrateJointSegments(KernelRun& run, JointModel& model, const IterationInput& iteration,
                           const std::vector<Vec>& moduli, int retry, std::vector<TransferArray>& transfers)
{
    const Vec& E1 = moduli[0];
    const Vec& E2 = moduli.size() > 1 ? moduli[1] : moduli[0];
    int dMax = SegmentDimension(model, 2);
    Mat Y(dMax, dMax), P(dMax, 1);
    double hmin = model.kernelCase == 2 ? 2.9e-9 : 2.9e-8;
    double L1 = model.segmentLengths[1];
    double L2 = model.segmentLengths[2];
    std::vector<double> overlap = OverlapCoordinates(model.kernelCase, model.segmentPoints[2], L2);

    for (int s = 1; s <= model.segments; s++) {
        int M = model.segmentPoints[static_cast<size_t>(s)];
        int d = SegmentDimension(model, s);
        TransferArray& records = transfers[static_cast<size_t>(s)];
        for (int i = 1; i <= M; i++) {
            double x1, x2;
            if (s == 1) {
                x1 = -L1 + (i - 1) * (L1 / M);
                x2 = -L1 + i * (L1 / M);
            } else if (s == 2) {
                x1 = overlap[static_cast<size_t>(i - 1)];
                x2 = overlap[static_cast<size_t>(i)];
            } else {
                double L3 = model.segmentLengths[3];
                double start = overlap.back();
                x1 = start + (i - 1) * L3 / M;
                x2 = start + i * L3 / M;
            }
            if (retry != 0 && retry != s)
                continue;
            retry = 0;
            bool integrate = s == 2 ? OverlapIntervalIntegrated(model, iteration, E1, i) : i == 1;
            if (integrate) {
                int contextInterval = s == 2 ? i : 1;
                CoefficientFunction coefficients = [&, s, contextInterval, d, x1, x2](Mat& A, double x) {
                    BuildJointOdeMatrix(model, s, contextInterval, d, E1, E2, iteration, A, x1, x2, x);
                };
                OdeIntegrationControl ctl;
                ctl.x1 = x1;
                ctl.x2 = x2;
                ctl.eps = 1e-5;
                ctl.h1 = std::fabs(x2 - x1) / 10.0;
                ctl.hmin = hmin;
                Mat Yd(d, d), Pd(d, 1);
                IntegrateOde(run, d, coefficients, ctl, Yd, Pd, true, nullptr);
                run.counters.transferMatrices++;
                if (ctl.stepTooSmall)
                    return s;
                for (int r = 1; r <= d; r++) {
                    for (int c = 1; c <= d; c++)
                        Y[r][c] = Yd[r][c];
                    P[r][1] = Pd[r][1];
                }
            }
            IntervalTransferRecord& rec = records[static_cast<size_t>(i)];
            rec.Phi = Mat(d, d);
            rec.P = Vec(d);
            for (int r = 1; r <= d; r++) {
                for (int c = 1; c <= d; c++)
                    rec.Phi[r][c] = Y[r][c];
                rec.P[r] = P[r][1];
            }
            rec.x = x2;
        }
    }
    return 0;
}

} // namespace jk
