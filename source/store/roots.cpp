// The complex power, the complex point pool and the roots of small
// polynomials: real cubics by Jenkins–Traub, complex quartics by Laguerre.
#include "store/store.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

// ---------------------------------------------------------------------------
// Complex power
// ---------------------------------------------------------------------------

Complex ComplexPower(Complex z, double p)
{
    const double re = z.real();
    const double im = z.imag();
    const double theta = (re == 0.0 && im == 0.0) ? 0.0 : std::atan2(im, re);
    const double rp = std::pow(re * re + im * im, p / 2.0);
    return {rp * std::cos(p * theta), rp * std::sin(p * theta)};
}

// ---------------------------------------------------------------------------
// The complex point pool
// ---------------------------------------------------------------------------

namespace {

// The pool takes storage for the largest number of points that may ever be in
// use when it is created, so that growing its capacity never moves a point
// that has been handed out. The capacity is the bookkeeping the callers see:
// 256 points at first, then whole steps of 256 as reservations need them.
struct ComplexPointPool {
    Complex* points = nullptr;
    int capacity = 0;
    int inUse = 0;
};

constexpr int POOL_STORAGE = COMPLEX_POOL_LIMIT - 1;

ComplexPointPool Pool;

} // namespace

void FreeComplexPoints()
{
    delete[] Pool.points;
    Pool = ComplexPointPool{};
}

int ResetComplexPoints()
{
    FreeComplexPoints();
    Pool.points = new (std::nothrow) Complex[POOL_STORAGE];
    if (Pool.points == nullptr)
        return 0;
    Pool.capacity = COMPLEX_POOL_STEP;
    return 1;
}

Complex* ReserveComplexPoints(int count)
{
    if (count < 0)
        return nullptr;
    if (Pool.points == nullptr && !ResetComplexPoints())
        return nullptr;
    const int needed = Pool.inUse + count;
    if (needed >= COMPLEX_POOL_LIMIT)
        return nullptr;
    if (needed > Pool.capacity)
        Pool.capacity = (needed + COMPLEX_POOL_STEP - 1) / COMPLEX_POOL_STEP * COMPLEX_POOL_STEP;
    Complex* run = Pool.points + Pool.inUse;
    Pool.inUse = needed;
    return run;
}

int ComplexPointsInUse()
{
    return Pool.inUse;
}

int ComplexPointCapacity()
{
    return Pool.capacity;
}

void RestoreComplexPoints(int inUse)
{
    if (inUse >= 0 && inUse <= Pool.inUse)
        Pool.inUse = inUse;
}

// ---------------------------------------------------------------------------
// Complex quartic: Laguerre's method with deflation and polishing
// (Press et al., Numerical Recipes, routines laguer and zroots)
// ---------------------------------------------------------------------------

int LaguerreRoot(const Complex* a, int degree, Complex* x)
{
    constexpr int MAX_ITERATIONS = 80;
    constexpr int STEPS_PER_BREAK = 10;     // every 10th step is a fractional one
    constexpr double ROUNDING = 1e-7;       // relative rounding of the evaluation
    // Fractions of the step taken on every 10th iteration, by iteration / 10.
    static constexpr double FRACTION[] = {0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};

    if (a == nullptr || x == nullptr || degree < 1)
        return 0;
    const double m = degree;
    for (int iteration = 1; iteration <= MAX_ITERATIONS; ++iteration) {
        // p(x) in b, p'(x) in d, p''(x)/2 in f, with a bound on the rounding error.
        Complex b = a[degree];
        Complex d{0.0, 0.0};
        Complex f{0.0, 0.0};
        double err = std::abs(b);
        const double absX = std::abs(*x);
        for (int j = degree - 1; j >= 0; --j) {
            f = *x * f + d;
            d = *x * d + b;
            b = *x * b + a[j];
            err = std::abs(b) + absX * err;
        }
        err *= ROUNDING;
        if (std::abs(b) <= err)
            return 1;

        const Complex g = d / b;
        const Complex g2 = ComplexPower(g, 2.0);
        const Complex h = g2 - 2.0 * (f / b);
        const Complex sq = ComplexPower((m - 1.0) * (m * h - g2), 0.5);
        Complex gp = g + sq;
        const Complex gm = g - sq;
        const double absGp = std::abs(gp);
        const double absGm = std::abs(gm);
        if (absGp < absGm)
            gp = gm;
        const Complex dx = std::max(absGp, absGm) > 0.0
                               ? m / gp
                               : (1.0 + absX) * Complex{std::cos(double(iteration)),
                                                        std::sin(double(iteration))};
        const Complex x1 = *x - dx;
        if (x1 == *x)
            return 1;
        if (iteration % STEPS_PER_BREAK != 0)
            *x = x1;
        else
            *x = *x - FRACTION[iteration / STEPS_PER_BREAK] * dx;
    }
    return 0;
}

void SolveComplexQuartic(const Complex c[5], Complex roots[5])
{
    constexpr int DEGREE = 4;
    std::array<Complex, DEGREE + 1> work;
    std::copy(c, c + DEGREE + 1, work.begin());

    for (int j = DEGREE; j >= 1; --j) {
        Complex x{0.0, 0.0};
        LaguerreRoot(work.data(), j, &x);
        roots[j] = x;
        // Deflate by synthetic division by (z - x).
        Complex b = work[j];
        for (int jj = j - 1; jj >= 0; --jj) {
            const Complex coefficient = work[jj];
            work[jj] = b;
            b = x * b + coefficient;
        }
    }
    for (int j = 1; j <= DEGREE; ++j)
        LaguerreRoot(c, DEGREE, &roots[j]);

    // Straight insertion by ascending real part; equal real parts keep their order.
    for (int j = 2; j <= DEGREE; ++j) {
        const Complex x = roots[j];
        int i = j - 1;
        while (i >= 1 && roots[i].real() > x.real()) {
            roots[i + 1] = roots[i];
            --i;
        }
        roots[i + 1] = x;
    }
}

// ---------------------------------------------------------------------------
// Real cubic: the three-stage Jenkins–Traub method, ACM TOMS Algorithm 493
// (M. A. Jenkins, "Zeros of a real polynomial", ACM TOMS 1, 1975, 178–189)
// ---------------------------------------------------------------------------

namespace {

constexpr int MAX_DEGREE = 3;
using Coefficients = std::array<double, MAX_DEGREE + 1>;

// Machine constants of the algorithm: eta is the relative representation
// error (and the rounding errors `are` of addition and `mre` of
// multiplication), then the largest and smallest numbers and the base.
constexpr double ETA = 2.22e-16;
constexpr double ARE = ETA;
constexpr double MRE = ETA;
constexpr double INFINITY_BOUND = 3.4e38;
constexpr double SMALLEST = 1.2e-38;
constexpr double BASE = 2.0;
constexpr double LO = SMALLEST / ETA;
// Each new shift is rotated by 94 degrees from the previous one.
constexpr double SHIFT_ROTATION = 1.6406095420000002;

// Divides p (nn coefficients) by the quadratic 1, u, v: the quotient goes to q
// and the remainder to a, b.
void QuadraticSyntheticDivision(int nn, double u, double v, const double* p, double* q,
                                double* a, double* b)
{
    *b = p[0];
    q[0] = *b;
    *a = p[1] - u * *b;
    q[1] = *a;
    for (int i = 2; i < nn; ++i) {
        const double c = p[i] - u * *a - v * *b;
        q[i] = c;
        *b = *a;
        *a = c;
    }
}

// The zeros of a z² + b1 z + c: the larger one by the quadratic formula,
// rearranged to avoid overflow, the smaller real one from their product c/a.
void SolveQuadratic(double a, double b1, double c, double* sr, double* si, double* lr,
                    double* li)
{
    *si = 0.0;
    *li = 0.0;
    if (a == 0.0) {
        *sr = b1 != 0.0 ? -c / b1 : 0.0;
        *lr = 0.0;
        return;
    }
    if (c == 0.0) {
        *sr = 0.0;
        *lr = -b1 / a;
        return;
    }
    // The discriminant, without overflow.
    const double b = b1 / 2.0;
    double e;
    double d;
    if (std::fabs(b) < std::fabs(c)) {
        e = c < 0.0 ? -a : a;
        e = b * (b / std::fabs(c)) - e;
        d = std::sqrt(std::fabs(e)) * std::sqrt(std::fabs(c));
    } else {
        e = 1.0 - (a / b) * (c / b);
        d = std::sqrt(std::fabs(e)) * std::fabs(b);
    }
    if (e < 0.0) {
        // Complex conjugate zeros.
        *sr = -b / a;
        *lr = *sr;
        *si = std::fabs(d / a);
        *li = -*si;
        return;
    }
    if (b >= 0.0)
        d = -d;
    *lr = (-b + d) / a;
    *sr = *lr != 0.0 ? (c / *lr) / a : 0.0;
}

// The state of one run of the algorithm: the polynomial p of degree n (nn = n + 1
// coefficients, highest power first), the K polynomial, the current quadratic
// 1, u, v and the scalars the K recurrence uses.
class JenkinsTraub {
public:
    // See SolveRealPolynomial; degree is at most MAX_DEGREE.
    int Solve(const double* op, int degree, double* zeror, double* zeroi);

private:
    int FixedShift(int steps);
    int QuadraticIteration(double uu, double vv);
    int RealIteration(double* sss, int* iflag);
    int CalcScalars();
    void NextK(int type);
    void NewEstimate(int type, double* uu, double* vv);
    double LowerBound();
    void Scale();

    Coefficients p{}, qp{}, k{}, qk{}, svk{};
    double sr = 0, si = 0, u = 0, v = 0;
    double a = 0, b = 0, c = 0, d = 0, a1 = 0, a3 = 0, a7 = 0, e = 0, f = 0, g = 0, h = 0;
    double szr = 0, szi = 0, lzr = 0, lzi = 0;
    int n = 0;
    int nn = 0;
};

int JenkinsTraub::Solve(const double* op, int degree, double* zeror, double* zeroi)
{
    if (op[0] == 0.0)
        return -1;
    n = degree;
    nn = n + 1;

    // Zeros at the origin first.
    while (op[nn - 1] == 0.0) {
        const int j = degree - n;
        zeror[j] = 0.0;
        zeroi[j] = 0.0;
        --nn;
        --n;
    }
    if (n < 1)
        return -1;
    std::copy(op, op + nn, p.begin());

    // The direction of the shift keeps turning from one zero to the next.
    const double cosr = std::cos(SHIFT_ROTATION);
    const double sinr = std::sin(SHIFT_ROTATION);
    double xx = std::sqrt(0.5);
    double yy = -xx;
    for (;;) {
        if (n <= 2) {
            if (n == 1) {
                zeror[degree - 1] = -p[1] / p[0];
                zeroi[degree - 1] = 0.0;
            } else {
                SolveQuadratic(p[0], p[1], p[2], &zeror[degree - 2], &zeroi[degree - 2],
                               &zeror[degree - 1], &zeroi[degree - 1]);
            }
            return degree;
        }

        Scale();
        const double bound = LowerBound();

        // The derivative is the first K polynomial; five steps without shift.
        const int nm1 = n - 1;
        for (int i = 1; i < n; ++i)
            k[i] = double(nn - i - 1) * p[i] / double(n);
        k[0] = p[0];
        const double aa = p[nn - 1];
        const double bb = p[n - 1];
        bool zerok = k[n - 1] == 0.0;
        for (int step = 0; step < 5; ++step) {
            const double cc = k[n - 1];
            if (!zerok) {
                // Scaled recurrence while K does not vanish at 0.
                const double t = -aa / cc;
                for (int i = nm1; i >= 1; --i)
                    k[i] = t * k[i - 1] + p[i];
                k[0] = p[0];
                zerok = std::fabs(k[n - 1]) <= std::fabs(bb) * ETA * 10.0;
            } else {
                for (int i = nm1; i >= 1; --i)
                    k[i] = k[i - 1];
                k[0] = 0.0;
                zerok = k[n - 1] == 0.0;
            }
        }
        const Coefficients savedK = k;

        // Up to 20 shifts: a double shift to a point of modulus `bound` whose
        // direction turns by 94 degrees from trial to trial; trial number
        // `trial` runs 20 * trial fixed-shift steps.
        int zerosFound = 0;
        for (int trial = 1; trial <= 20 && zerosFound == 0; ++trial) {
            const double xxx = cosr * xx - sinr * yy;
            yy = sinr * xx + cosr * yy;
            xx = xxx;
            sr = bound * xx;
            si = bound * yy;
            u = -2.0 * sr;
            v = bound;
            zerosFound = FixedShift(20 * trial);
            if (zerosFound == 0)
                k = savedK;
        }
        if (zerosFound == 0)
            return degree - n;

        // Store the zero or pair of zeros and go on with the deflated polynomial.
        const int j = degree - n;
        zeror[j] = szr;
        zeroi[j] = szi;
        if (zerosFound == 2) {
            zeror[j + 1] = lzr;
            zeroi[j + 1] = lzi;
        }
        nn -= zerosFound;
        n = nn - 1;
        std::copy(qp.begin(), qp.begin() + nn, p.begin());
    }
}

// Multiplies the coefficients by a power of the base when some are very large
// or very small, to avoid overflow and undetected underflow in the
// convergence tests.
void JenkinsTraub::Scale()
{
    double largest = 0.0;
    double smallest = INFINITY_BOUND;
    for (int i = 0; i < nn; ++i) {
        const double x = std::fabs(p[i]);
        largest = std::max(largest, x);
        if (x != 0.0 && x < smallest)
            smallest = x;
    }
    double sc = LO / smallest;
    if (sc > 1.0) {
        if (INFINITY_BOUND / sc < largest)
            return;
    } else {
        if (largest < 10.0)
            return;
        if (sc == 0.0)
            sc = SMALLEST;
    }
    const int l = int(std::log(sc) / std::log(BASE) + 0.5);
    const double factor = std::ldexp(1.0, l);
    if (factor == 1.0)
        return;
    for (int i = 0; i < nn; ++i)
        p[i] *= factor;
}

// A lower bound on the moduli of the zeros: the zero of the Cauchy polynomial
// |p0| z^n + ... - |pn|, bracketed by steps of 0.1 and refined by Newton's
// method to two decimal places.
double JenkinsTraub::LowerBound()
{
    Coefficients pt{};
    for (int i = 0; i < nn; ++i)
        pt[i] = std::fabs(p[i]);
    pt[nn - 1] = -pt[nn - 1];

    double x = std::exp((std::log(-pt[nn - 1]) - std::log(pt[0])) / double(n));
    if (pt[n - 1] != 0.0) {
        // The Newton step at the origin, when it is better.
        const double xm = -pt[nn - 1] / pt[n - 1];
        if (xm < x)
            x = xm;
    }
    for (;;) {
        const double xm = x * 0.1;
        double ff = pt[0];
        for (int i = 1; i < nn; ++i)
            ff = ff * xm + pt[i];
        if (ff <= 0.0)
            break;
        x = xm;
    }
    double dx = x;
    while (std::fabs(dx / x) > 0.005) {
        double ff = pt[0];
        double df = ff;
        for (int i = 1; i < n; ++i) {
            ff = ff * x + pt[i];
            df = df * x + ff;
        }
        ff = ff * x + pt[nn - 1];
        dx = ff / df;
        x -= dx;
    }
    return x;
}

// The second stage: up to `steps` fixed-shift K polynomials, watching the
// linear (s) and quadratic (v) sequences converge; a converging sequence
// starts the matching third-stage iteration. Returns the number of zeros
// found (0, 1 or 2).
int JenkinsTraub::FixedShift(int steps)
{
    double betav = 0.25;
    double betas = 0.25;
    double oss = sr;
    double ovv = v;
    double otv = 1.0;
    double ots = 1.0;
    QuadraticSyntheticDivision(nn, u, v, p.data(), qp.data(), &a, &b);
    int type = CalcScalars();
    for (int j = 1; j <= steps; ++j) {
        // The next K polynomial and the estimate of v.
        NextK(type);
        type = CalcScalars();
        double ui;
        double vi;
        NewEstimate(type, &ui, &vi);
        const double vv = vi;
        // The estimate of s.
        const double ss = k[n - 1] != 0.0 ? -p[nn - 1] / k[n - 1] : 0.0;
        double tv = 1.0;
        double ts = 1.0;
        if (j != 1 && type != 3) {
            // Relative measures of convergence of the s and v sequences; while
            // they decrease, the product of the two latest.
            if (vv != 0.0)
                tv = std::fabs((vv - ovv) / vv);
            if (ss != 0.0)
                ts = std::fabs((ss - oss) / ss);
            const double tvv = tv < otv ? tv * otv : 1.0;
            const double tss = ts < ots ? ts * ots : 1.0;
            const bool vpass = tvv < betav;
            const bool spass = tss < betas;
            if (spass || vpass) {
                const double svu = u;
                const double svv = v;
                svk = k;
                double s = ss;
                bool vtry = false;
                bool stry = false;
                // Start with the faster converging sequence.
                bool quadratic = !(spass && (!vpass || tss < tvv));
                for (;;) {
                    if (quadratic) {
                        const int nz = QuadraticIteration(ui, vi);
                        if (nz > 0)
                            return nz;
                        // Failed: lower the criterion and try the linear
                        // iteration if it has not been tried and s converges.
                        vtry = true;
                        betav *= 0.25;
                        if (!stry && spass) {
                            k = svk;
                            quadratic = false;
                            continue;
                        }
                    } else {
                        int iflag = 0;
                        const int nz = RealIteration(&s, &iflag);
                        if (nz > 0)
                            return nz;
                        stry = true;
                        betas *= 0.25;
                        if (iflag != 0) {
                            // An almost double real zero: try the quadratic iteration.
                            ui = -(s + s);
                            vi = s * s;
                            quadratic = true;
                            continue;
                        }
                    }
                    u = svu;
                    v = svv;
                    k = svk;
                    if (vpass && !vtry) {
                        quadratic = true;
                        continue;
                    }
                    // Go on with the second stage.
                    QuadraticSyntheticDivision(nn, u, v, p.data(), qp.data(), &a, &b);
                    type = CalcScalars();
                    break;
                }
            }
        }
        ovv = vv;
        oss = ss;
        otv = tv;
        ots = ts;
    }
    return 0;
}

// The variable-shift iteration for a quadratic factor 1, uu, vv; it converges
// only when the two zeros are equimodular or nearly so. Returns 2 when it
// found a pair of zeros (in szr, szi, lzr, lzi), else 0.
int JenkinsTraub::QuadraticIteration(double uu, double vv)
{
    bool tried = false;
    double omp = 0.0;
    double relstp = 0.0;
    u = uu;
    v = vv;
    int j = 0;
    for (;;) {
        SolveQuadratic(1.0, u, v, &szr, &szi, &lzr, &lzi);
        // Give up when the zeros are real and far from equal in modulus.
        if (std::fabs(std::fabs(szr) - std::fabs(lzr)) > 0.01 * std::fabs(lzr))
            return 0;
        QuadraticSyntheticDivision(nn, u, v, p.data(), qp.data(), &a, &b);
        const double mp = std::fabs(a - szr * b) + std::fabs(szi * b);
        // A rigorous bound on the rounding error of the evaluation of p.
        const double zm = std::sqrt(std::fabs(v));
        double ee = 2.0 * std::fabs(qp[0]);
        const double t = -szr * b;
        for (int i = 1; i < n; ++i)
            ee = ee * zm + std::fabs(qp[i]);
        ee = ee * zm + std::fabs(a + t);
        ee = (5.0 * MRE + 4.0 * ARE) * ee
             - (5.0 * MRE + 2.0 * ARE) * (std::fabs(a + t) + std::fabs(b) * zm)
             + 2.0 * ARE * std::fabs(t);
        if (mp <= 20.0 * ee)
            return 2;
        ++j;
        if (j > 20)
            return 0;
        if (j >= 2 && !(relstp > 0.01 || mp < omp || tried)) {
            // A cluster stalls the convergence: five fixed-shift steps with a
            // quadratic close to the cluster.
            relstp = std::sqrt(std::max(relstp, ETA));
            u -= u * relstp;
            v += v * relstp;
            QuadraticSyntheticDivision(nn, u, v, p.data(), qp.data(), &a, &b);
            for (int i = 0; i < 5; ++i)
                NextK(CalcScalars());
            tried = true;
            j = 0;
        }
        omp = mp;
        // The next K polynomial and the new u and v.
        NextK(CalcScalars());
        double ui;
        double vi;
        NewEstimate(CalcScalars(), &ui, &vi);
        if (vi == 0.0)
            return 0;
        relstp = std::fabs((vi - v) / vi);
        u = ui;
        v = vi;
    }
}

// The variable-shift iteration for a real zero from *sss. Returns 1 when it
// found one (in szr, szi); else 0, with *iflag set and *sss updated when a
// pair of zeros near the real axis calls for the quadratic iteration.
int JenkinsTraub::RealIteration(double* sss, int* iflag)
{
    double s = *sss;
    double t = 0.0;
    double omp = 0.0;
    *iflag = 0;
    int j = 0;
    for (;;) {
        // p(s) by synthetic division, with a rigorous bound on its rounding error.
        double pv = p[0];
        qp[0] = pv;
        for (int i = 1; i < nn; ++i) {
            pv = pv * s + p[i];
            qp[i] = pv;
        }
        const double mp = std::fabs(pv);
        const double ms = std::fabs(s);
        double ee = MRE / (ARE + MRE) * std::fabs(qp[0]);
        for (int i = 1; i < nn; ++i)
            ee = ee * ms + std::fabs(qp[i]);
        if (mp <= 20.0 * ((ARE + MRE) * ee - MRE * mp)) {
            szr = s;
            szi = 0.0;
            return 1;
        }
        ++j;
        if (j > 10)
            return 0;
        if (j >= 2 && !(std::fabs(t) > 0.001 * std::fabs(s - t) || mp <= omp)) {
            *iflag = 1;
            *sss = s;
            return 0;
        }
        omp = mp;
        // The next K polynomial and the new iterate.
        double kv = k[0];
        qk[0] = kv;
        for (int i = 1; i < n; ++i) {
            kv = kv * s + k[i];
            qk[i] = kv;
        }
        if (std::fabs(kv) <= std::fabs(k[n - 1]) * 10.0 * ETA) {
            k[0] = 0.0;
            for (int i = 1; i < n; ++i)
                k[i] = qk[i - 1];
        } else {
            t = -pv / kv;
            k[0] = qp[0];
            for (int i = 1; i < n; ++i)
                k[i] = t * qk[i - 1] + qp[i];
        }
        kv = k[0];
        for (int i = 1; i < n; ++i)
            kv = kv * s + k[i];
        t = std::fabs(kv) > std::fabs(k[n - 1]) * 10.0 * ETA ? -pv / kv : 0.0;
        s += t;
    }
}

// The scalars of the next K polynomial and of the new quadratic. Returns the
// normalisation: 1 divided by c, 2 divided by d, 3 when the quadratic is
// almost a factor of K.
int JenkinsTraub::CalcScalars()
{
    QuadraticSyntheticDivision(n, u, v, k.data(), qk.data(), &c, &d);
    if (std::fabs(c) <= std::fabs(k[n - 1]) * 100.0 * ETA
        && std::fabs(d) <= std::fabs(k[n - 2]) * 100.0 * ETA)
        return 3;
    if (std::fabs(d) < std::fabs(c)) {
        e = a / c;
        f = d / c;
        g = u * e;
        h = v * b;
        a3 = a * e + (h / c + g) * b;
        a1 = b - a * (d / c);
        a7 = a + g * d + h * f;
        return 1;
    }
    e = a / d;
    f = c / d;
    g = u * b;
    h = v * b;
    a3 = (a + g) * e + h * (b / d);
    a1 = b * f - a;
    a7 = (f + u) * a + h;
    return 2;
}

void JenkinsTraub::NextK(int type)
{
    if (type == 3) {
        k[0] = 0.0;
        k[1] = 0.0;
        for (int i = 2; i < n; ++i)
            k[i] = qk[i - 2];
        return;
    }
    const double temp = type == 1 ? b : a;
    if (std::fabs(a1) <= std::fabs(temp) * ETA * 10.0) {
        // a1 nearly 0: the special form of the recurrence.
        k[0] = 0.0;
        k[1] = -a7 * qp[0];
        for (int i = 2; i < n; ++i)
            k[i] = a3 * qk[i - 2] - a7 * qp[i - 1];
        return;
    }
    a7 /= a1;
    a3 /= a1;
    k[0] = qp[0];
    k[1] = qp[1] - a7 * qp[0];
    for (int i = 2; i < n; ++i)
        k[i] = a3 * qk[i - 2] - a7 * qp[i - 1] + qp[i];
}

void JenkinsTraub::NewEstimate(int type, double* uu, double* vv)
{
    *uu = 0.0;
    *vv = 0.0;
    if (type == 3)
        return;
    double a4;
    double a5;
    if (type == 2) {
        a4 = (a + g) * f + h;
        a5 = (f + u) * c + v * d;
    } else {
        a4 = a + u * b + h * f;
        a5 = c + (u + v * f) * d;
    }
    const double b1 = -k[n - 1] / p[nn - 1];
    const double b2 = -(k[n - 2] + b1 * p[n - 1]) / p[nn - 1];
    const double c1 = v * b2 * a1;
    const double c2 = b1 * a7;
    const double c3 = b1 * b1 * a3;
    const double c4 = c1 - c2 - c3;
    const double temp = a5 + b1 * a4 - c4;
    if (temp == 0.0)
        return;
    *uu = u - (u * (c3 + c2) + v * (b1 * a1 + b2 * a7)) / temp;
    *vv = v * (c4 / temp + 1.0);
}

} // namespace

int SolveRealPolynomial(const double c[4], double re[3], double im[3])
{
    JenkinsTraub solver;
    return solver.Solve(c, MAX_DEGREE, re, im);
}
