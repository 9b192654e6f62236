// Stiff integration of the kernel's linear ODE systems y' = A(x) y: the
// driver that builds a transfer matrix column by column and the semi-implicit
// extrapolation stepper (Bader and Deuflhard; Numerical Recipes in C, 2nd ed.,
// section 16.6, stifbs/simpr/pzextr) specialised to linear systems.
#include "joint/kernel_internal.h"

#include "analysis/analysis.h"

#include <cmath>

namespace jk {

namespace {

constexpr int kColumns = 7;
// Substep counts of the extrapolation columns, counted from 1; element 0 is filler. There is one
// entry beyond kColumns because the work table W runs to kColumns + 1.
constexpr int kSequence[9] = {0, 2, 6, 10, 14, 22, 34, 50, 70};
constexpr double kSafe1 = 0.25;
constexpr double kSafe2 = 0.7;
constexpr double kReduceMin = 1.0e-5;
constexpr double kReduceMax = 0.7;
constexpr double kTiny = 1.0e-12;
// Lower bound of the error factor, so the proposed step is at most ten times the last one (h /
// 0.1).
constexpr double kScaleMax = 0.1;
constexpr int kMaxSteps = 50000;

} // namespace

// Prepares the implicit part of a step. g, the derivative of the right-hand side by x, is zero
// because A is held fixed over the step. Entries of A within ±1e-10 are dropped from J, while the
// right-hand sides keep using the full A.
void CopyStepJacobian(Vec& g, Mat& J, const Mat& A, int n)
{
    for (int i = 1; i <= n; i++) {
        g[i] = 0.0;
        for (int j = 1; j <= n; j++)
            J[i][j] = (A[i][j] < -1.0e-10 || A[i][j] > 1.0e-10) ? A[i][j] : 0.0;
    }
}

// Takes nSub semi-implicit midpoint substeps; I - hs·J is factored once and reused in each solve.
// For y' = -y, y = 1, H = 0.2 and nSub = 2, yTemp goes through 0.9091 and 0.8182, and the final
// smoothing solve gives 0.8264 against the exact 0.8187.
void SolveSemiImplicitStep(Vec& yOut, int n, const Mat& A, const Vec& y, const Vec& dydx, const Vec& g,
                           const Mat& J, int nSub, double H)
{
    double hs = H / nSub;
    Mat M(n, n);
    IVec indx(n);
    Vec delta(n), yTemp(n);
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            M[i][j] = -hs * J[i][j];
        M[i][i] += 1.0;
    }
    double d;
    LUDCMP(M, n, indx, d);
    for (int i = 1; i <= n; i++)
        yOut[i] = hs * (dydx[i] + hs * g[i]);
    LuBackSubstitute(M, n, indx, yOut);
    for (int i = 1; i <= n; i++) {
        delta[i] = yOut[i];
        yTemp[i] = y[i] + delta[i];
    }
    MatVecProduct(yOut, n, A, yTemp);
    for (int step = 2; step <= nSub; step++) {
        for (int i = 1; i <= n; i++)
            yOut[i] = hs * yOut[i] - delta[i];
        LuBackSubstitute(M, n, indx, yOut);
        for (int i = 1; i <= n; i++) {
            delta[i] += 2.0 * yOut[i];
            yTemp[i] += delta[i];
        }
        MatVecProduct(yOut, n, A, yTemp);
    }
    for (int i = 1; i <= n; i++)
        yOut[i] = hs * yOut[i] - delta[i];
    LuBackSubstitute(M, n, indx, yOut);
    for (int i = 1; i <= n; i++)
        yOut[i] += yTemp[i];
}

// Extrapolates the results to substep zero as a polynomial in the squared substep t. Calls must
// come with k = 1, 2, ... in order, since st.X and st.D carry the earlier columns. For h = 1 the
// second call has t = 1/36 after 1/4, so f1 = 0.125 and yExt = y2 + 0.125 (y2 - y1).
void PolynomialExtrapolate(StiffStepperState& st, int k, double t, const Vec& yEst, Vec& yExt, Vec& yErr, int n)
{
    st.X[k] = t;
    for (int j = 1; j <= n; j++)
        yErr[j] = yExt[j] = yEst[j];
    if (k == 1) {
        for (int j = 1; j <= n; j++)
            st.D[j][1] = yEst[j];
        return;
    }
    Vec c(n);
    for (int j = 1; j <= n; j++)
        c[j] = yEst[j];
    for (int k1 = 1; k1 < k; k1++) {
        double delta = 1.0 / (st.X[k - k1] - t);
        double f1 = t * delta;
        double f2 = st.X[k - k1] * delta;
        for (int j = 1; j <= n; j++) {
            double q = st.D[j][k1];
            st.D[j][k1] = yErr[j];
            double dj = c[j] - q;
            yErr[j] = f1 * dj;
            c[j] = f2 * dj;
            yExt[j] += yErr[j];
        }
    }
    for (int j = 1; j <= n; j++)
        st.D[j][k] = yErr[j];
}

// Advances y by one step: tries stepTry, shrinks it until the extrapolation converges, and
// proposes stepNext. The order, the work table and the last position stay in run.stepper between
// calls, so the caller must hand stepNext back unchanged.
void stifbs(KernelRun& run, const Mat& A, Vec& y, const Vec& dydx, int n, double& x, const Vec& s,
            double& stepDone, double& stepNext, double stepTry, double eps)
{
    StiffStepperState& st = run.stepper;
    st.D = Mat(n, kColumns);
    st.X = Vec(kColumns);
    Mat J(n, n);
    Vec g(n), E(kColumns), yErr(n), ySave(n), ySeq(n);
    run.counters.steps++;

    if (eps != st.previousEps || n != st.previousN) {
        // Values that no real step matches, so the comparison with x further down forces a
        // restart.
        stepNext = st.xNext = -1.0e29;
        double e1 = kSafe1 * eps;
        st.W[1] = kSequence[1] + 1;
        for (int k = 1; k <= kColumns; k++)
            st.W[k + 1] = st.W[k] + kSequence[k + 1];
        for (int q = 2; q <= kColumns; q++)
            for (int k = 1; k < q; k++)
                st.F[k][q] = std::pow(e1, (st.W[k + 1] - st.W[q + 1]) /
                                              ((st.W[q + 1] - st.W[1] + 1.0) * (2 * k + 1)));
        st.previousEps = eps;
        st.previousN = n;
        // Added after F is computed, so the cost of the matrix work enters the choice of order but
        // not the factors F.
        st.W[1] += n;
        for (int k = 1; k <= kColumns; k++)
            st.W[k + 1] = st.W[k] + kSequence[k + 1];
        for (st.kOpt = 2; st.kOpt < kColumns; st.kOpt++)
            if (st.W[st.kOpt + 1] > st.W[st.kOpt] * st.F[st.kOpt - 1][st.kOpt])
                break;
        st.kMax = st.kOpt;
    }

    double h = stepTry;
    for (int i = 1; i <= n; i++)
        ySave[i] = y[i];
    CopyStepJacobian(g, J, A, n);
    if (x != st.xNext || h != stepNext) {
        st.restart = 1;
        st.kOpt = st.kMax;
    }
    int reduced = 0;
    int k = 0;
    int km = 0;
    double r = 0.0;
    for (;;) {
        bool succeeded = false;
        for (k = 1; k <= st.kMax; k++) {
            st.xNext = x + h;
            if (st.xNext == x)
                KernelError("Step size underflow in stifbs");
            SolveSemiImplicitStep(ySeq, n, A, ySave, dydx, g, J, kSequence[k], h);
            double t = (h / kSequence[k]) * (h / kSequence[k]);
            PolynomialExtrapolate(st, k, t, ySeq, y, yErr, n);
            double e = 0.0;
            if (k != 1) {
                e = kTiny;
                for (int i = 1; i <= n; i++)
                    e = std::max(e, std::fabs(yErr[i] / s[i]));
                // A value of e below 1 means converged. For k = 2 and e = 2, E[1] = (2 /
                // 0.25)^(1/3) = 2, and if the last allowed column is reached r becomes 0.7 / 2 =
                // 0.35.
                e /= eps;
                km = k - 1;
                E[km] = std::pow(e / kSafe1, 1.0 / (2 * km + 1));
            }
            if (k != 1 && (k >= st.kOpt - 1 || st.restart)) {
                if (e < 1.0) {
                    succeeded = true;
                    break;
                }
                if (k == st.kMax || k == st.kOpt + 1) {
                    r = kSafe2 / E[km];
                    break;
                }
                if (k == st.kOpt && st.F[st.kOpt - 1][st.kOpt] < E[km]) {
                    r = 1.0 / E[km];
                    break;
                }
                if (st.kOpt == st.kMax && st.F[km][st.kMax - 1] < E[km]) {
                    r = st.F[km][st.kMax - 1] * kSafe2 / E[km];
                    break;
                }
                if (st.F[km][st.kOpt] < E[km]) {
                    r = st.F[km][st.kOpt - 1] / E[km];
                    break;
                }
            }
        }
        if (succeeded)
            break;
        // r has been set whenever this point is reached, because the pass with k = kMax either
        // succeeds or breaks off with a value.
        r = std::min(r, kReduceMax);
        r = std::max(r, kReduceMin);
        h *= r;
        reduced = 1;
    }
    x = st.xNext;
    stepDone = h;
    st.restart = 0;
    double leastWork = 1.0e35;
    double scale = 1.0;
    // Picks the column with the least work per unit of step length as the target order of the next
    // call.
    for (int kk = 1; kk <= km; kk++) {
        double f = std::max(E[kk], kScaleMax);
        double work = f * st.W[kk + 1];
        if (work < leastWork) {
            scale = f;
            leastWork = work;
            st.kOpt = kk + 1;
        }
    }
    stepNext = h / scale;
    if (st.kOpt >= k && st.kOpt != st.kMax && !reduced) {
        double f = std::max(scale / st.F[st.kOpt - 1][st.kOpt], kScaleMax);
        if (st.W[st.kOpt + 1] * f <= leastWork) {
            stepNext = h / f;
            st.kOpt++;
        }
    }
}

// Column l of the transfer matrix is the solution at x2 that starts from unit vector l at x1. If
// stepTooSmall comes back set, the columns from the current l on are not filled, so the caller
// must test it before using Y.
void IntegrateOde(KernelRun& run, int n, const CoefficientFunction& coefficients, OdeIntegrationControl& ctl,
                  Mat& Y, Mat& P, bool jointDriver, double* xEnd)
{
    Mat A(n, n);
    Vec y(n), dydx(n), s(n), p(n);
    ctl.stepTooSmall = 0;
    double stepNext = 0.0;
    for (int l = 1; l <= n; l++) {
        if (jointDriver && run.showProgress)
            ShowAnalysisProgress("Iterating ..");
        run.counters.columnIntegrations++;
        double x = ctl.x1;
        double h = ctl.x1 < ctl.x2 ? std::fabs(ctl.h1) : -std::fabs(ctl.h1);
        ctl.goodSteps = ctl.badSteps = ctl.intermediateSteps = 0;
        for (int i = 1; i <= n; i++)
            y[i] = i == l ? 1.0 : 0.0;
        for (int step = 1;; step++) {
            if (step > kMaxSteps)
                KernelError("Too many steps in routine ZAV_ODEINT");
            if (jointDriver && run.readCancel && AnalysisRunState.cancel.load() != 0) {
                throw KernelCancelled{};
            }
            coefficients(A, x);
            MatVecProduct(dydx, n, A, y);
            // The small constant keeps the scale above zero for components whose value and slope
            // are both zero, as stifbs divides by it.
            for (int i = 1; i <= n; i++)
                s[i] = std::fabs(y[i]) + std::fabs(h * dydx[i]) + 1.0e-12;
            // Positive when x + h lies outside the interval, in either direction. From 0 to 1, x =
            // 0.9 and h = 0.2 give 0.1 · 1.1 > 0, and h is cut to 0.1.
            if ((x + h - ctl.x2) * (x + h - ctl.x1) > 0.0)
                h = ctl.x2 - x;
            double stepDone = 0.0;
            stifbs(run, A, y, dydx, n, x, s, stepDone, stepNext, h, ctl.eps);
            if (stepDone == h)
                ctl.goodSteps++;
            else
                ctl.badSteps++;
            if ((x - ctl.x2) * (ctl.x2 - ctl.x1) >= 0.0) {
                for (int i = 1; i <= n; i++)
                    Y[i][l] = y[i];
                if (l == 1)
                    for (int i = 1; i <= n; i++)
                        P[i][1] = p[i];
                if (xEnd != nullptr)
                    *xEnd = x;
                break;
            }
            // Tested after the end check, so a small proposal following the final step does not
            // count as a failure.
            if (std::fabs(stepNext) <= ctl.hmin) {
                ctl.stepTooSmall = 1;
                return;
            }
            ctl.intermediateSteps++;
            h = stepNext;
        }
    }
}

} // namespace jk
