// The eigenvalue steps of the FE solver: the stiffness with the geometric
// stiffness or the mass, assembled in band storage; the buckling factor by a
// search for the first factor at which K + lambda KG stops being positive
// definite; the lowest natural frequencies by the band eigensolver of
// fesbandeigen.cpp, which computes only the modes asked for.
#include "fes/fes_internal.h"

#include <algorithm>
#include <vector>

namespace {

// Creates K and the second matrix in band storage and runs the pass that adds
// the element stiffness and the second matrix (mass, geometric stiffness)
// into them; a failure is reported as an assembly error.
void BuildFesEigenArrays(FesContext& ctx, int secondBit, bool prestressed)
{
    FesProgress("Building global arrays...");
    ctx.kase.loadCase = 0;
    ctx.kase.bandWidth = FesBandWidth(ctx);
    int32_t n = ctx.kase.equationCount;
    if (n < 1) {
        FesReportError(ctx, FES_ERR_ASSEMBLY);
        return;
    }
    ctx.system.K = ZeroDenseMatrix(NewDenseMatrix(n, ctx.kase.bandWidth));
    ctx.system.second = ZeroDenseMatrix(NewDenseMatrix(n, ctx.kase.bandWidth));
    if (ctx.system.K == nullptr || ctx.system.second == nullptr) {
        FesReportError(ctx, FES_ERR_ASSEMBLY);
        return;
    }
    int bits = FES_REQ_STIFFNESS | secondBit;
    const std::array<double, 24 * 24> FesSlots::*second = secondBit == FES_REQ_MASS ? &FesSlots::M : &FesSlots::KG;
    bool assembled = RunFesElementPass(ctx, bits, prestressed, [&](const FesSlots& slots, const int32_t* eq, int count) {
        AddFesBandedMatrix(ctx.system.K, slots.K.data(), eq, count);
        AddFesBandedMatrix(ctx.system.second, (slots.*second).data(), eq, count);
    });
    if (!assembled) {
        FesReportError(ctx, FES_ERR_ASSEMBLY);
    }
}

void FreeFesEigenMatrices(FesContext& ctx)
{
    FreeDenseMatrix(ctx.system.K);
    FreeDenseMatrix(ctx.system.second);
    ctx.system.K = nullptr;
    ctx.system.second = nullptr;
}

} // namespace

void BuildFesFrequencyArrays(FesContext& ctx)
{
    BuildFesEigenArrays(ctx, FES_REQ_MASS, false);
}

void BuildFesBucklingArrays(FesContext& ctx)
{
    BuildFesEigenArrays(ctx, FES_REQ_GEOMETRIC, false);
}

void BuildFesPreStressArrays(FesContext& ctx)
{
    if (ctx.system.F == nullptr) {
        FesReportError(ctx, FES_ERR_ASSEMBLY);
        return;
    }
    BuildFesEigenArrays(ctx, FES_REQ_GEOMETRIC, true);
}

int FesPositiveDefinite(const DenseMatrix* K, const DenseMatrix* KG, double lambda, DenseMatrix* work)
{
    int n = K->rows, b = K->cols;
    for (int i = 0; i < n; ++i) {
        for (int d = 0; d < b; ++d) {
            work->row[i][d] = K->row[i][d] + lambda * KG->row[i][d];
        }
    }
    if (FactorBandedDenseMatrix(work->row, nullptr, n, b, 0) == 0) {
        return FesRunOk() ? 0 : -1;
    }
    for (int i = 0; i < n; ++i) {
        if (!(work->row[i][0] > 0.0)) {
            return 0;
        }
    }
    return 1;
}

void SolveFesBuckling(FesContext& ctx)
{
    FesProgress("Eigenvalue solver...");
    DenseMatrix* work = ctx.system.K != nullptr ? NewDenseMatrix(ctx.system.K->rows, ctx.system.K->cols) : nullptr;
    if (work == nullptr || ctx.system.second == nullptr) {
        FreeDenseMatrix(work);
        FesReportError(ctx, FES_ERR_ASSEMBLY);
        return;
    }
    double lambda = 1.0, last = 0.0, step = 0.0, estimate = FES_NO_RESULT;
    int brackets = 0;
    while (true) {
        int definite = FesPositiveDefinite(ctx.system.K, ctx.system.second, lambda, work);
        if (definite < 0) {
            break;
        }
        if (definite == 1) {
            last = lambda;
            lambda = brackets == 0 ? 2.0 * lambda : lambda + step;
        } else {
            ++brackets;
            estimate = (lambda + last) / 2.0;
            step = lambda / 200.0;
            lambda = last + step;
        }
        if (brackets >= 2 || lambda >= 1e14 || FesCheckUserStop() != 0) {
            break;
        }
    }
    FreeDenseMatrix(work);
    double result = estimate;
    if (FesUserStopped.load() != 0) {
        // A stopped search has no factor; the stop stays recorded and ends the run.
        result = FES_NO_RESULT;
    } else if (lambda >= 1e14) {
        result = FES_NO_RESULT;
    }
    ctx.system.eigenvalues.assign(1, result);
    FreeFesEigenMatrices(ctx);
}

void SolveFesFrequencies(FesContext& ctx)
{
    FesProgress("Eigenvalue solver...");
    FesProgress("Solving...");
    if (ctx.system.K == nullptr || ctx.system.second == nullptr) {
        FesReportError(ctx, FES_ERR_ASSEMBLY);
        return;
    }
    std::vector<double> lambda;
    int found = LowestBandEigenvalues(ctx.system.K, ctx.system.second, FES_FREQUENCY_MODES, lambda);
    FreeFesEigenMatrices(ctx);
    if (found < 0) {
        // A stopped run has its stop recorded already; a solver that cannot
        // vouch for its modes reports it.
        if (FesRunOk()) {
            FesReportError(ctx, FES_ERR_SOLVER);
        }
        return;
    }
    ctx.system.eigenvalues = std::move(lambda);
    if (FesCheckUserStop() != 0) {
        ctx.system.eigenvalues.clear();
    }
}
