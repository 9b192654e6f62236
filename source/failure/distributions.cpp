// The statistical distributions of the probabilistic analyses: the table of
// their densities, distribution functions and inverses, the conversion of a
// mean and a standard deviation into their parameters, the approximations of
// the normal distribution and the gamma function behind them, and the sample
// estimators and sample count. Plain arithmetic on doubles, no store access.
#include "failure/failure.h"
#include "failure/prob_internal.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// The standard normal density, phi(z) = exp(-z^2/2) / sqrt(2 pi).
double StdNormalDensity(double z)
{
    return 0.3989422804 * std::exp(-z * z / 2.0);
}

// A probability inside the open interval (0, 1); NaN fails too.
bool IsOpenProbability(double p)
{
    return p > 0.0 && p < 1.0;
}

}  // namespace

const ProbDistribution ProbDistributions[] = {
    {PD_NORMAL, NormalPdf, NormalCdf, NormalInverse},
    {PD_LOGNORMAL, LogNormalPdf, LogNormalCdf, LogNormalInverse},
    {PD_WEIBULL, WeibullPdf, WeibullCdf, WeibullInverse},
    {PD_EXTREME_VALUE, ExtremeValuePdf, ExtremeValueCdf, ExtremeValueInverse},
    {-1, nullptr, nullptr, nullptr},
};

const ProbDistribution* FindProbDistribution(int id)
{
    for (const ProbDistribution* row = ProbDistributions; row->id != -1; ++row)
        if (row->id == id)
            return row;
    return nullptr;
}

int ProbMomentsToParams(int id, double mean, double sd, double* parameter1, double* parameter2)
{
    if (!(mean > 0.0) || !(sd > 0.0))
        return 0;
    double v = sd / mean;
    switch (id) {
    case PD_NORMAL:
        *parameter1 = mean;
        *parameter2 = sd;
        return 1;
    case PD_LOGNORMAL: {
        double d = v * v + 1.0;
        *parameter1 = std::log(mean / std::sqrt(d));
        *parameter2 = std::sqrt(std::log(d));
        return 1;
    }
    case PD_WEIBULL: {
        // Shape from the coefficient of variation by the usual power fit
        // k = v^-1.08; the scale then reproduces the mean exactly.
        double k = std::pow(v, -1.08);
        *parameter1 = mean / GammaFunction(1.0 + 1.0 / k);
        *parameter2 = k;
        return 1;
    }
    case PD_EXTREME_VALUE: {
        // Gumbel: sd = pi / (alpha sqrt 6), mean = u + 0.5772 / alpha.
        double alpha = 1.283 / sd;
        *parameter1 = mean - 0.577 / alpha;
        *parameter2 = alpha;
        return 1;
    }
    default:
        return 0;
    }
}

double NormalPdf(double x, double mu, double sigma)
{
    if (!(sigma > 0.0))
        return NotANumber;
    return StdNormalDensity((x - mu) / sigma) / sigma;
}

double NormalCdf(double x, double mu, double sigma)
{
    if (!(sigma > 0.0))
        return NotANumber;
    return StdNormalCdf((x - mu) / sigma);
}

double NormalInverse(double p, double mu, double sigma)
{
    if (!(sigma > 0.0))
        return NotANumber;
    return mu + sigma * StdNormalInverse(p);
}

double LogNormalPdf(double x, double mu, double sigma)
{
    if (!(sigma > 0.0) || !(x > 0.0))
        return NotANumber;
    return StdNormalDensity((std::log(x) - mu) / sigma) / (x * sigma);
}

double LogNormalCdf(double x, double mu, double sigma)
{
    if (!(sigma > 0.0) || !(x >= 0.0))
        return NotANumber;
    return StdNormalCdf((std::log(x) - mu) / sigma);
}

double LogNormalInverse(double p, double mu, double sigma)
{
    if (!(sigma > 0.0))
        return NotANumber;
    return std::exp(mu + sigma * StdNormalInverse(p));
}

double WeibullPdf(double x, double lambda, double k)
{
    if (!(lambda > 0.0) || !(k > 0.0) || !(x >= 0.0))
        return NotANumber;
    double r = x / lambda;
    return (k / lambda) * std::pow(r, k - 1.0) * std::exp(-std::pow(r, k));
}

double WeibullCdf(double x, double lambda, double k)
{
    if (!(lambda > 0.0) || !(k > 0.0) || !(x >= 0.0))
        return NotANumber;
    return 1.0 - std::exp(-std::pow(x / lambda, k));
}

double WeibullInverse(double p, double lambda, double k)
{
    if (!(lambda > 0.0) || !(k > 0.0) || !IsOpenProbability(p))
        return NotANumber;
    return lambda * std::pow(-std::log(1.0 - p), 1.0 / k);
}

double ExtremeValuePdf(double x, double u, double alpha)
{
    if (!(alpha > 0.0))
        return NotANumber;
    double w = alpha * (x - u);
    return alpha * std::exp(-w - std::exp(-w));
}

double ExtremeValueCdf(double x, double u, double alpha)
{
    if (!(alpha > 0.0))
        return NotANumber;
    return std::exp(-std::exp(-alpha * (x - u)));
}

double ExtremeValueInverse(double p, double u, double alpha)
{
    if (!(alpha > 0.0) || !IsOpenProbability(p))
        return NotANumber;
    return u - std::log(std::log(1.0 / p)) / alpha;
}

double StdNormalCdfAbs(double x)
{
    return ProbStdNormalCdfAbs(x);
}

double StdNormalCdf(double z)
{
    return ProbStdNormalCdf(z);
}

double StdNormalInverse(double p)
{
    // Odeh and Evans, Algorithm AS 70, Applied Statistics 23 (1974) 96-97:
    // a rational approximation in y = sqrt(-2 ln q), q the smaller tail.
    if (!IsOpenProbability(p))
        return NotANumber;
    double q = p < 0.5 ? p : 1.0 - p;
    double sign = p < 0.5 ? -1.0 : 1.0;
    double y = std::sqrt(-std::log(q * q));
    double P = -0.322232431088 + y * (-1.0 + y * (-0.342242088547 + y * (-0.0204231210245 + y * -0.0000453642210148)));
    double Q = 0.099348462606 + y * (0.588581570495 + y * (0.531103462366 + y * (0.10353775285 + y * 0.0038560700634)));
    return sign * (y + P / Q);
}

double GammaFunction(double x)
{
    // Gamma(1 + y) = y Gamma(y) brings the argument into 1 + [0, 1], where
    // Abramowitz and Stegun 6.1.36 (error below 3e-7) applies. The reduction
    // stops once the product overflows, so a huge argument ends at infinity.
    double y = x - 1.0;
    double p = 1.0;
    while (y > 1.0 && std::isfinite(p)) {
        p *= y;
        y -= 1.0;
    }
    double poly = 1.0 + y * (-0.577191652 + y * (0.988205891 + y * (-0.897056937 + y * (0.918206857 +
                  y * (-0.756704078 + y * (0.482199394 + y * (-0.193527818 + y * 0.035868343)))))));
    return p * poly;
}

double RunningMean(const double* values, int n)
{
    double mean = 0.0;
    for (int i = 1; i <= n; ++i)
        mean = mean * (i - 1) / i + values[i - 1] / i;
    return mean;
}

double SampleStdDev(int n, const double* values, double mean)
{
    if (n < 2)
        return 0.0;
    double w = 0.0;
    for (int i = 1; i <= n; ++i) {
        double d = values[i - 1] - mean;
        w = (w * (i - 1) + d * d) / i;
    }
    return std::sqrt(static_cast<double>(n) / (n - 1) * w);
}

int ProbCompleteDeviation(double absMean, double* sd, double* cov)
{
    if (*sd <= 1e-7)
        *sd = absMean != 0.0 ? absMean * *cov : *cov;
    if (*cov <= 1e-7)
        *cov = absMean != 0.0 ? *sd / absMean : *sd;
    return *sd > 0.0 && *cov > 0.0 ? 1 : 0;
}

int ProbSampleCount(double confidence, double error)
{
    if (!(confidence >= 0.0 && confidence < 100.0) || !(error > 0.0))
        return 0;
    double p = confidence / 100.0;
    double ratio = 200.0 / error;
    double count = std::trunc(ratio * ratio * p / (1.0 - p)) + 1.0;
    if (!(count < static_cast<double>(INT_MAX)))
        return 0;
    return static_cast<int>(count);
}
