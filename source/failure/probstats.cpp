// The statistics of a probabilistic run: the result lists filtered at the
// first sample, the sample files read back, per result variable the moments,
// distribution parameters, Anderson-Darling goodness of fit and quantiles, the
// result tables of the analysis item and the nominal values of the analysed
// laminate.
#include "failure/failure.h"
#include "failure/prob_internal.h"

#include "laminate/laminate.h"

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// A statistic at or above this is treated as undefined.
constexpr double CRITICAL_MARKER = 0.98 * DBL_MAX;

constexpr const char* StatsText = "Statistical post-processing";

bool Defined(double value)
{
    return std::isfinite(value) && value < CRITICAL_MARKER;
}

// Critical values of the Anderson-Darling statistic by significance
// (Stephens, "EDF statistics for goodness of fit", JASA 69 (1974); the
// Weibull column for the shape-and-scale case).
struct CriticalRow {
    double alpha;
    double value[3]; // normal, log-normal, Weibull
};

constexpr CriticalRow CriticalValues[] = {
    {0.10, {0.631, 0.631, 0.637}},
    {0.05, {0.752, 0.752, 0.757}},
    {0.025, {0.873, 0.873, 0.877}},
    {0.01, {1.035, 1.035, 1.038}},
};

constexpr double Significance = 0.05;

// The critical value of candidate c at the significance, interpolated
// linearly between the two rows that bracket it.
double CriticalValue(int c)
{
    constexpr int rows = static_cast<int>(std::size(CriticalValues));
    for (int r = 0; r + 1 < rows; ++r) {
        const CriticalRow& a = CriticalValues[r];
        const CriticalRow& b = CriticalValues[r + 1];
        if (Significance <= a.alpha && Significance >= b.alpha) {
            double t = (a.alpha - Significance) / (a.alpha - b.alpha);
            return a.value[c] + t * (b.value[c] - a.value[c]);
        }
    }
    return CriticalValues[1].value[c];
}

// The parameter slots of each distribution, by identifier.
struct ParameterSlots {
    int id;
    int first;
    int second;
};

constexpr ParameterSlots DistributionSlots[] = {
    {PD_NORMAL, PSR_MEAN, PSR_STD_DEV},
    {PD_LOGNORMAL, PSR_LOG_MU, PSR_LOG_SIGMA},
    {PD_WEIBULL, PSR_WEIBULL_LAMBDA, PSR_WEIBULL_K},
    {PD_EXTREME_VALUE, PSR_EV_U, PSR_EV_ALPHA},
};

// The estimators in the order they run; those after the standard deviation
// are skipped for a degenerate sample.
constexpr ProbEstimator Estimators[] = {ProbEstMean,          ProbEstStdDev,    ProbEstDistParams,
                                        ProbEstGoodnessOfFit, ProbEstQuantiles};

// Writes the value of every variable of the list in the item into the
// analysis item's VRPB_Nominal rows from start on.
void StoreNominalRows(Handle analysis, const std::vector<int>& list, int start, Handle item)
{
    for (size_t j = 0; j < list.size(); ++j) {
        double value = item != nullptr ? GetItemDoubleVar(list[j], item) : DBL_MAX;
        SetItemDoubleTblVar(start + static_cast<int>(j), value, VRPB_Nominal, analysis);
    }
}

// The statistics table variables of the analysis item.
constexpr int StatisticsTables[] = {VRPB_ResVarName, VRPB_ResVars,   VRPB_ResDistrib, VRPB_ConfValp, VRPB_ConfValn,
                                    VRPB_ResAvg,     VRPB_Median,    VRPB_ResStdDev,  VRPB_CofVar,   VRPB_ADTest,
                                    VRPB_ResMin,     VRPB_ResMax,    VRPB_Nominal};

// A number in the form the sample lines write, "[-]d.dddddde[+-]dd" with "."
// as the decimal point, at text: its seven digits times or over a power of
// ten up to 1e22, both exact, so that the one rounding of the product or
// quotient gives the value strtod gives. False for any other text.
bool ReadWrittenNumber(const char* text, const char** last, double* value)
{
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = text;
    bool negative = *p == '-';
    if (negative)
        ++p;
    if (!digit(p[0]) || p[1] != '.')
        return false;
    long digits = p[0] - '0';
    p += 2;
    for (int j = 0; j < 6; ++j, ++p) {
        if (!digit(*p))
            return false;
        digits = 10 * digits + (*p - '0');
    }
    if (*p != 'e' || (p[1] != '+' && p[1] != '-') || !digit(p[2]))
        return false;
    bool negativeExponent = p[1] == '-';
    int exponent = 0;
    for (p += 2; digit(*p) && exponent < 1000; ++p)
        exponent = 10 * exponent + (*p - '0');
    if (digit(*p))
        return false;
    int power = (negativeExponent ? -exponent : exponent) - 6;
    if (power < -22 || power > 22)
        return false;
    double magnitude = power >= 0 ? static_cast<double>(digits) * PowersOfTen[power]
                                  : static_cast<double>(digits) / PowersOfTen[-power];
    *value = negative ? -magnitude : magnitude;
    *last = p;
    return true;
}

// Reads the next value of a sample file at next as strtod does and moves next
// past it; false when no value starts there. A number in the written form
// after blanks and line ends (with "." as the decimal point) is read directly,
// anything else by strtod.
bool ReadSampleValue(const char*& next, bool pointIsDot, double* value)
{
    if (pointIsDot) {
        const char* first = next;
        while (*first == ' ' || *first == '\n')
            ++first;
        if (ReadWrittenNumber(first, &next, value))
            return true;
    }
    char* last = nullptr;
    *value = std::strtod(next, &last);
    if (last == next)
        return false;
    next = last;
    return true;
}

// Moves the values of n lines of count values of sample file k as the run
// kept them into matrix element (j, i) = matrix[j n + i], as
// ProbReadSampleFile reads them, and frees them; false, with nothing moved,
// when it kept other than count x n values.
bool TakeKeptSampleValues(ProbAnalysisContext* context, int fileIndex, double* matrix, int count, int n)
{
    if (fileIndex < 0 || fileIndex >= PROB_SAMPLE_FILE_COUNT)
        return false;
    std::vector<double>& kept = context->sampleValues[fileIndex];
    if (kept.size() != static_cast<size_t>(count) * static_cast<size_t>(n))
        return false;
    const double* line = kept.data();
    for (int i = 0; i < n; ++i, line += count)
        for (int j = 0; j < count; ++j)
            matrix[static_cast<size_t>(j) * static_cast<size_t>(n) + i] = line[j];
    std::vector<double>().swap(kept);
    return true;
}

// Sorts a sample of at least 32 finite values without zeros by buckets.
// Without zeros (-0 and +0 compare equal) and NaN, two values compare equal
// only when their bits are the same, so ascending order is one sequence of
// bits whatever sort makes it. The values go into as many buckets as there
// are values by their offset from the smallest, a mapping that never puts a
// larger value into a lower bucket, and each bucket is sorted by insertion.
// With places, places[p] is the index of the value that goes to place p
// (equal values in the order they come). False, with the values as they
// were, for small samples, zeros, NaN, infinities and crowded buckets.
bool BucketSortSample(double* values, int n, std::vector<int>* places)
{
    constexpr int SmallSample = 32;
    constexpr int CrowdedBucket = 64;
    if (n < SmallSample)
        return false;
    double lo = values[0], hi = values[0];
    for (int i = 0; i < n; ++i) {
        double v = values[i];
        if (v == 0.0 || !std::isfinite(v))
            return false;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (places != nullptr)
        places->resize(static_cast<size_t>(n));
    if (lo == hi) {
        if (places != nullptr)
            for (int i = 0; i < n; ++i)
                (*places)[static_cast<size_t>(i)] = i;
        return true;
    }
    const double range = hi - lo;
    const double scale = static_cast<double>(n) / range;
    if (!std::isfinite(range) || !std::isfinite(scale))
        return false;
    thread_local std::vector<int> bucketOf, start;
    thread_local std::vector<std::pair<double, int>> byBucket;
    bucketOf.resize(static_cast<size_t>(n));
    start.assign(static_cast<size_t>(n) + 1, 0);
    byBucket.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int b = std::min(static_cast<int>((values[i] - lo) * scale), n - 1);
        bucketOf[static_cast<size_t>(i)] = b;
        ++start[static_cast<size_t>(b) + 1];
    }
    for (int b = 1; b <= n; ++b) {
        if (start[static_cast<size_t>(b)] > CrowdedBucket)
            return false;
        start[static_cast<size_t>(b)] += start[static_cast<size_t>(b) - 1];
    }
    for (int i = 0; i < n; ++i)
        byBucket[static_cast<size_t>(start[static_cast<size_t>(bucketOf[static_cast<size_t>(i)])]++)] = {values[i], i};
    // The buckets stand in order; a value moves only inside its own.
    if (places == nullptr) {
        values[0] = byBucket[0].first;
        for (int k = 1; k < n; ++k) {
            double v = byBucket[static_cast<size_t>(k)].first;
            int j = k;
            for (; j > 0 && v < values[j - 1]; --j)
                values[j] = values[j - 1];
            values[j] = v;
        }
        return true;
    }
    int* place = places->data();
    values[0] = byBucket[0].first;
    place[0] = byBucket[0].second;
    for (int k = 1; k < n; ++k) {
        const auto [v, index] = byBucket[static_cast<size_t>(k)];
        int j = k;
        for (; j > 0 && v < values[j - 1]; --j) {
            values[j] = values[j - 1];
            place[j] = place[j - 1];
        }
        values[j] = v;
        place[j] = index;
    }
    return true;
}

}  // namespace

void ProbSortSample(double* values, int n)
{
    // Zeros, NaN, infinities, small samples and crowded buckets take
    // std::sort.
    if (!BucketSortSample(values, n, nullptr))
        std::sort(values, values + n);
}

namespace {

// The order that sorted the samples of one variable, for the samples of
// other variables that rise or fall with them (as every laminate property
// does with one random ply modulus): without zeros and NaN, two values
// compare equal only when their bits are the same, so any arrangement in
// ascending order is the sequence ProbSortSample makes.
class SampleOrder {
public:
    // Sorts the values as ProbSortSample does and keeps the order that does
    // it, where BucketSortSample can.
    void SortAndKeep(double* values, int n)
    {
        runs_.clear();
        if (!BucketSortSample(values, n, &order_)) {
            order_.clear();
            ProbSortSample(values, n);
            return;
        }
        for (int p = 1; p < n; ++p)
            if (values[p] == values[p - 1]) {
                int end = p + 1;
                while (end < n && values[end] == values[p])
                    ++end;
                runs_.emplace_back(p - 1, end);
                p = end - 1;
            }
    }

    // Sorts the values in place as ProbSortSample does when the kept order,
    // or its reverse, arranges them in ascending order (the values of each
    // run of equal kept values in any order among themselves) and none is
    // zero or NaN: true then; false, with the values as they were,
    // otherwise. A few values spread over the order are looked at first.
    bool Sort(double* values, int n)
    {
        constexpr int Probes = 32;
        if (order_.size() != static_cast<size_t>(n) || n < 2 * Probes)
            return false;
        const int* order = order_.data();
        bool rising = true, falling = true;
        double previous = values[order[0]];
        for (int k = 1; k <= Probes && (rising || falling); ++k) {
            const double v = values[order[static_cast<int64_t>(k) * (n - 1) / Probes]];
            rising = rising && !(v < previous);
            falling = falling && !(v > previous);
            previous = v;
        }
        if (!rising && !falling)
            return false;
        arranged_.resize(static_cast<size_t>(n));
        double* arranged = arranged_.data();
        for (int p = 0; p < n; ++p) {
            const double v = values[order[p]];
            if (v == 0.0 || v != v)
                return false;
            arranged[p] = v;
        }
        for (const auto& [first, end] : runs_)
            std::sort(arranged + first, arranged + end);
        auto rises = [&] {
            for (int p = 1; p < n; ++p)
                if (arranged[p] < arranged[p - 1])
                    return false;
            return true;
        };
        if (rises()) {
            std::copy(arranged, arranged + n, values);
            return true;
        }
        for (const auto& [first, end] : runs_)
            std::reverse(arranged + first, arranged + end);
        for (int p = 1; p < n; ++p)
            if (arranged[p] > arranged[p - 1])
                return false;
        std::reverse_copy(arranged, arranged + n, values);
        return true;
    }

private:
    std::vector<int> order_;
    std::vector<std::pair<int, int>> runs_;
    std::vector<double> arranged_;
};

// True when a few pairs of samples of b move the way the same pairs of a do,
// all of them or none: then the order that sorts a is worth keeping for b.
bool MoveAlike(const double* a, const double* b, int n)
{
    constexpr int Pairs = 8;
    if (n < 2 * Pairs)
        return false;
    int same = 0, opposite = 0;
    const int step = n / Pairs;
    for (int k = 0; k + 1 < n && same + opposite < Pairs; k += step) {
        const double da = a[k + 1] - a[k], db = b[k + 1] - b[k];
        same += (da > 0.0 && db > 0.0) || (da < 0.0 && db < 0.0);
        opposite += (da > 0.0 && db < 0.0) || (da < 0.0 && db > 0.0);
    }
    return same == Pairs || opposite == Pairs;
}

} // namespace

int ProbFilterResultVars(std::vector<int>* list, Handle item)
{
    if (item == nullptr) {
        list->clear();
        return 0;
    }
    std::erase_if(*list, [item](int var) {
        double value = GetItemDoubleVar(var, item);
        return !(value < PROB_LARGEST_RESULT) || std::isnan(value);
    });
    return static_cast<int>(list->size());
}

int ProbReadSampleFile(const ProbAnalysisContext* context, int fileIndex, double* matrix, int count, int n)
{
    if (fileIndex < 0 || fileIndex >= PROB_SAMPLE_FILE_COUNT || context->sampleFilePaths[fileIndex].empty())
        return 0;
    FILE* file = std::fopen(context->sampleFilePaths[fileIndex].c_str(), "r");
    if (file == nullptr)
        return 0;
    // The whole file, then its values as fscanf's "%lf" reads them (strtod
    // with the locale's decimal point, leading white space skipped).
    std::string text;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    std::fclose(file);
    const char* next = text.c_str();
    bool pointIsDot = std::strcmp(std::localeconv()->decimal_point, ".") == 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < count; ++j)
            if (!ReadSampleValue(next, pointIsDot, &matrix[static_cast<size_t>(j) * static_cast<size_t>(n) + i]))
                return 0;
    return 1;
}

void ProbEstMean(double* row, const double* sorted, int* /*distribution*/, int n, int* /*status*/)
{
    row[PSR_MEAN] = RunningMean(sorted, n);
}

void ProbEstStdDev(double* row, const double* sorted, int* /*distribution*/, int n, int* status)
{
    double mean = row[PSR_MEAN];
    double s = SampleStdDev(n, sorted, mean);
    if (mean == 0.0 && s == 0.0) {
        row[PSR_STD_DEV] = 0.0;
        row[PSR_COV] = 0.0;
        *status = PROB_STATS_DEGENERATE;
        return;
    }
    row[PSR_STD_DEV] = s;
    row[PSR_COV] = mean != 0.0 ? s / std::fabs(mean) : 1.0;
}

void ProbEstDistParams(double* row, const double* /*sorted*/, int* /*distribution*/, int /*n*/, int* /*status*/)
{
    double mean = row[PSR_MEAN], sd = row[PSR_STD_DEV];
    for (const ParameterSlots& slots : DistributionSlots) {
        if (slots.id == PD_NORMAL)
            continue;
        double first = 0.0, second = 0.0;
        if (ProbMomentsToParams(slots.id, mean, sd, &first, &second) && Defined(first) && Defined(second)) {
            row[slots.first] = first;
            row[slots.second] = second;
        }
    }
}

namespace {

// The Anderson-Darling sum of the sorted sample under the distribution
// function F: sum over i of (2 i - 1) (ln F(x_i) + ln(1 - F(x_(n+1-i)))).
// Each value's two logarithms are taken once, and a value equal to the one
// before it takes that one's. Every logarithm enters the sum once and none
// is above 0 (F stays within [0, 1]), so one that is -infinity or NaN makes
// the sum -infinity or NaN: when the largest or the smallest value gives
// one, -infinity comes back at once, which gives the statistic the same
// undefined value.
template <typename Cdf>
double AndersonDarlingSum(int n, const double* sorted, Cdf F)
{
    thread_local std::vector<double> logs;
    logs.resize(2 * static_cast<size_t>(n));
    double* logF = logs.data();
    double* logRest = logF + n;
    // The largest and the smallest value first: those that reach F = 1 or
    // F = 0 when any does.
    for (int i : {n - 1, 0}) {
        double f = F(sorted[i]);
        logF[i] = std::log(f);
        logRest[i] = std::log(1.0 - f);
        if (!(logF[i] > -HUGE_VAL) || !(logRest[i] > -HUGE_VAL))
            return -HUGE_VAL;
    }
    for (int i = 1; i + 1 < n; ++i) {
        if (sorted[i] == sorted[i - 1]) {
            logF[i] = logF[i - 1];
            logRest[i] = logRest[i - 1];
            continue;
        }
        double f = F(sorted[i]);
        logF[i] = std::log(f);
        logRest[i] = std::log(1.0 - f);
    }
    double S = 0.0;
    for (int i = 1; i <= n; ++i)
        S += (2.0 * i - 1.0) * (logF[i - 1] + logRest[n - i]);
    return S;
}

// The statistics from their sums, as AndersonDarlingNormal and
// AndersonDarlingWeibull give them.
double NormalStatistic(int n, double S)
{
    double A2 = -n - S / n;
    double result = A2 * (1.0 + 0.75 / n + 2.25 / (static_cast<double>(n) * n));
    return Defined(result) ? result : DBL_MAX;
}

double WeibullStatistic(int n, double S)
{
    double result = (-n - S / n) * (1.0 + 0.2 / std::sqrt(static_cast<double>(n)));
    return Defined(result) ? result : DBL_MAX;
}

// The distribution functions of the candidates at x.
struct NormalCdfAt {
    double mu, sigma;
    double operator()(double x) const { return ProbStdNormalCdf((x - mu) / sigma); }
};

struct LogNormalCdfAt {
    double mu, sigma;
    double operator()(double x) const { return ProbStdNormalCdf((std::log(x) - mu) / sigma); }
};

struct WeibullCdfAt {
    double k, lambda;
    double operator()(double x) const { return 1.0 - std::exp(-std::pow(x / lambda, k)); }
};

// Per value i (from 0) of a sample of n: its share of the sum at F,
// (2 i + 1) ln F + (2 n - 2 i - 1) ln(1 - F), is concave in F with its top
// at F = (2 i + 1) / 2 n. The weights of the logarithms, that F and the
// largest share, kept for the last n, with the sum of the largest shares.
struct ShareRows {
    std::vector<double> weightF, weightRest, top, largest;
    double totalLargest = 0.0;
};

const ShareRows& SharesOf(int n)
{
    thread_local ShareRows rows;
    thread_local int rowsOf = -1;
    if (rowsOf != n) {
        const auto size = static_cast<size_t>(n);
        rows.weightF.resize(size);
        rows.weightRest.resize(size);
        rows.top.resize(size);
        rows.largest.resize(size);
        rows.totalLargest = 0.0;
        double twoN = 2.0 * n;
        for (size_t i = 0; i < size; ++i) {
            double a = 2.0 * static_cast<double>(i) + 1.0, b = twoN - a;
            rows.weightF[i] = a;
            rows.weightRest[i] = b;
            rows.top[i] = a / twoN;
            rows.largest[i] = a * std::log(a / twoN) + b * std::log(b / twoN);
            rows.totalLargest += rows.largest[i];
        }
        rowsOf = n;
    }
    return rows;
}

// The Anderson-Darling sum of one candidate over a sorted sample, its values
// taken in stages: the largest and every 16th, then every 8th, 4th and 2nd,
// then all, which gives the sum as AndersonDarlingSum gives it. Between
// stages, LowerA2 bounds -n - sum / n from below.
class StagedSum {
public:
    static constexpr int FirstStride = 16;

    void Start(int n, const double* sorted, int slot)
    {
        // One set of arrays per candidate of a row, kept for the next row.
        thread_local std::vector<double> arrays[3];
        n_ = n;
        sorted_ = sorted;
        stride_ = 0;
        arrays[slot].resize(3 * static_cast<size_t>(n));
        f_ = arrays[slot].data();
        logF_ = f_ + n;
        logRest_ = logF_ + n;
    }

    // The stride of the values taken so far: 0 before the first stage, 1
    // when all are.
    int Stride() const { return stride_; }

    // Takes the values of the next stage; false when a logarithm of one of
    // them is -infinity or NaN, which makes the sum -infinity or NaN (every
    // logarithm enters it once and none is above 0) and the statistic
    // undefined.
    template <typename Cdf>
    bool Advance(Cdf F)
    {
        if (stride_ == 0) {
            stride_ = FirstStride;
            if (!Take(F, n_ - 1))
                return false;
            for (int i = 0; i + 1 < n_; i += FirstStride)
                if (!Take(F, i))
                    return false;
            return true;
        }
        const int s = stride_ / 2;
        stride_ = s;
        if (s > 1) {
            for (int i = s; i + 1 < n_; i += 2 * s)
                if (!Take(F, i))
                    return false;
            return true;
        }
        // The rest; a value equal to the one before it takes that one's.
        for (int i = 1; i + 1 < n_; i += 2) {
            if (sorted_[i] == sorted_[i - 1]) {
                f_[i] = f_[i - 1];
                logF_[i] = logF_[i - 1];
                logRest_[i] = logRest_[i - 1];
            } else if (!Take(F, i)) {
                return false;
            }
        }
        return true;
    }

    // After a stage before the last: a lower bound of -n - sum / n. A value
    // not taken counts at the largest its share can be, or, between two
    // taken values whose F lie within [Edge, 1 - Edge], at the largest its
    // share can be with F between theirs: the share is concave in F, and F
    // rises with the value, its rounding apart. `rounding` bounds how far a
    // computed F can fall below that of a smaller value; the share moves by
    // at most 2 n / Edge times that.
    double LowerA2(const ShareRows& rows, double rounding) const
    {
        const int n = n_;
        const double* weightF = rows.weightF.data();
        const double* weightRest = rows.weightRest.data();
        const double* top = rows.top.data();
        const double* largest = rows.largest.data();
        auto share = [&](int i, int at) { return weightF[i] * logF_[at] + weightRest[i] * logRest_[at]; };
        const double slack = 4.0 * n / Edge * std::max(rounding, 1e-12);
        double shares = share(n - 1, n - 1);
        for (int a = 0; a + 1 < n; a += stride_) {
            shares += share(a, a);
            const int b = std::min(a + stride_, n - 1);
            const double low = f_[a], high = f_[b];
            if (!(low >= Edge && high <= 1.0 - Edge && low <= high)) {
                for (int i = a + 1; i < b; ++i)
                    shares += largest[i];
                continue;
            }
            const double lowF = logF_[a], lowRest = logRest_[a], highF = logF_[b], highRest = logRest_[b];
            for (int i = a + 1; i < b; ++i) {
                double most = largest[i];
                if (top[i] < low)
                    most = std::min(most, weightF[i] * lowF + weightRest[i] * lowRest + slack);
                else if (top[i] > high)
                    most = std::min(most, weightF[i] * highF + weightRest[i] * highRest + slack);
                shares += most;
            }
        }
        return -n - shares / n;
    }

    // After a stage before the last: an estimate of -n - sum / n, each
    // value not taken short of its largest share by as much as the taken
    // value before it.
    double EstimateA2(const ShareRows& rows) const
    {
        const int n = n_;
        double shortfall = rows.largest[static_cast<size_t>(n - 1)] -
                           (rows.weightF[static_cast<size_t>(n - 1)] * logF_[n - 1] +
                            rows.weightRest[static_cast<size_t>(n - 1)] * logRest_[n - 1]);
        for (int a = 0; a + 1 < n; a += stride_) {
            const auto i = static_cast<size_t>(a);
            const double own = rows.largest[i] - (rows.weightF[i] * logF_[a] + rows.weightRest[i] * logRest_[a]);
            shortfall += own * (std::min(a + stride_, n - 1) - a);
        }
        return -n - (rows.totalLargest - shortfall) / n;
    }

    // After the last stage: the sum.
    double Sum() const
    {
        double S = 0.0;
        for (int i = 1; i <= n_; ++i)
            S += (2.0 * i - 1.0) * (logF_[i - 1] + logRest_[n_ - i]);
        return S;
    }

private:
    template <typename Cdf>
    [[gnu::always_inline]] bool Take(Cdf F, int i)
    {
        const double f = F(sorted_[i]);
        f_[i] = f;
        logF_[i] = std::log(f);
        logRest_[i] = std::log(1.0 - f);
        return logF_[i] > -HUGE_VAL && logRest_[i] > -HUGE_VAL;
    }

    static constexpr double Edge = 1e-3;
    int n_ = 0;
    const double* sorted_ = nullptr;
    int stride_ = 0;
    double* f_ = nullptr;
    double* logF_ = nullptr;
    double* logRest_ = nullptr;
};

}  // namespace

double AndersonDarlingNormal(int n, const double* sorted, double mu, double sigma, int logarithmic)
{
    if (n < 1 || !(sigma > 0.0))
        return DBL_MAX;
    double S = logarithmic ? AndersonDarlingSum(n, sorted, LogNormalCdfAt{mu, sigma})
                           : AndersonDarlingSum(n, sorted, NormalCdfAt{mu, sigma});
    return NormalStatistic(n, S);
}

double AndersonDarlingWeibull(int n, const double* sorted, double k, double lambda)
{
    if (n < 1 || !(k > 0.0) || !(lambda > 0.0))
        return DBL_MAX;
    return WeibullStatistic(n, AndersonDarlingSum(n, sorted, WeibullCdfAt{k, lambda}));
}

double ProbSelectBestFit(int* distribution, const double statistics[3])
{
    int winner = 0;
    double best = statistics[0] / CriticalValue(0);
    for (int c = 1; c < 3; ++c) {
        double ratio = statistics[c] / CriticalValue(c);
        if (ratio < best) {
            best = ratio;
            winner = c;
        }
    }
    *distribution = best < 1.0 ? winner + 1 : PD_NONE;
    return statistics[winner];
}

void ProbEstGoodnessOfFit(double* row, const double* sorted, int* distribution, int n, int* /*status*/)
{
    *distribution = PD_NONE;
    if (row[PSR_COV] < 1e-7) {
        row[PSR_FIT] = DBL_MAX;
        return;
    }
    // The statistics of the candidates (the log-normal and Weibull ones for
    // positive samples only) as AndersonDarlingNormal and
    // AndersonDarlingWeibull give them; or DBL_MAX for one whose lower bound
    // shows its ratio to its critical value above the ratio of a candidate
    // computed whole: ProbSelectBestFit then picks the same candidate with
    // either value. The candidates are taken a stage at a time; the one
    // estimated best after the first stage is computed whole first. The
    // bounds are lowered by far more than the rounding of the sums can move
    // a statistic (about n^2 times the precision).
    double A[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    const double params[3][2] = {{row[PSR_MEAN], row[PSR_STD_DEV]},
                                 {row[PSR_LOG_MU], row[PSR_LOG_SIGMA]},
                                 {row[PSR_WEIBULL_K], row[PSR_WEIBULL_LAMBDA]}};
    StagedSum sums[3];
    auto advance = [&](int c) {
        const double first = params[c][0], second = params[c][1];
        switch (c) {
        case 0:
            return sums[c].Advance(NormalCdfAt{first, second});
        case 1:
            return sums[c].Advance(LogNormalCdfAt{first, second});
        default:
            return sums[c].Advance(WeibullCdfAt{first, second});
        }
    };
    const int candidates = sorted[0] > 0.0 ? 3 : 1;
    bool open[3] = {false, false, false};
    int opened = 0;
    for (int c = 0; c < candidates; ++c) {
        const bool valid = n >= 1 && (c == 2 ? params[c][0] > 0.0 && params[c][1] > 0.0 : params[c][1] > 0.0);
        if (!valid)
            continue;
        sums[c].Start(n, sorted, c);
        open[c] = advance(c);
        opened += open[c] ? 1 : 0;
    }
    const double normalFactor = 1.0 + 0.75 / n + 2.25 / (static_cast<double>(n) * n);
    const double factors[3] = {normalFactor, normalFactor, 1.0 + 0.2 / std::sqrt(static_cast<double>(n))};
    const double margin = 1e-7 + 1e-12 * static_cast<double>(n) * n;
    const ShareRows* shareRows = opened > 1 ? &SharesOf(n) : nullptr;
    // How far a computed F can fall below that of a smaller value: a few
    // units in the last place of 1, and for the log-normal candidate what
    // the rounding of the logarithm (below two units in its last place, at
    // most 4.4e-16 times the largest magnitude of a logarithm of the sample)
    // makes of it over sigma, at a slope of F below 0.4.
    double rounding[3] = {1e-14, 1e-14, 1e-14};
    if (open[1]) {
        const double largestLog = std::max(std::fabs(std::log(sorted[0])), std::fabs(std::log(sorted[n - 1])));
        rounding[1] += 1e-15 * (1.0 + largestLog) / params[1][1];
    }
    auto ratio = [&](int c, double A2) { return A2 * factors[c] / CriticalValue(c); };
    double estimates[3] = {};
    for (int c = 0; c < candidates && shareRows != nullptr; ++c)
        if (open[c])
            estimates[c] = ratio(c, sums[c].EstimateA2(*shareRows));
    // The whole statistic of an open candidate.
    auto complete = [&](int c) {
        open[c] = false;
        while (sums[c].Stride() > 1)
            if (!advance(c))
                return;
        A[c] = c == 2 ? WeibullStatistic(n, sums[c].Sum()) : NormalStatistic(n, sums[c].Sum());
    };
    for (;;) {
        int leader = -1;
        for (int c = 0; c < candidates; ++c)
            if (open[c] && (leader < 0 || estimates[c] < estimates[leader]))
                leader = c;
        if (leader < 0)
            break;
        complete(leader);
        for (int c = 0; c < candidates; ++c) {
            if (!open[c])
                continue;
            // The smallest ratio of the statistics computed whole.
            bool haveBest = false;
            double best = 0.0;
            for (int j = 0; j < candidates; ++j)
                if (!open[j] && Defined(A[j]) && (!haveBest || A[j] / CriticalValue(j) < best)) {
                    best = A[j] / CriticalValue(j);
                    haveBest = true;
                }
            if (!haveBest)
                break;
            for (bool firstStage = true; open[c] && sums[c].Stride() > 1; firstStage = false) {
                // The bound is taken where the estimate, less what the bound
                // usually lies below it at the stride, would show the loss.
                const int stride = sums[c].Stride();
                const double shortfall = stride >= 16 ? 0.72 : stride == 8 ? 0.5 : stride == 4 ? 0.28 : 0.1;
                const double estimate = firstStage && stride == StagedSum::FirstStride
                                            ? estimates[c]
                                            : ratio(c, sums[c].EstimateA2(*shareRows));
                if (estimate * (1.0 - shortfall) > best &&
                    ratio(c, sums[c].LowerA2(*shareRows, rounding[c]) - margin) > best)
                    open[c] = false;
                else if (stride == 2)
                    complete(c);
                else if (!advance(c))
                    open[c] = false;
            }
        }
    }
    if (Defined(A[0]) || Defined(A[1]) || Defined(A[2]))
        row[PSR_FIT] = ProbSelectBestFit(distribution, A);
    else
        row[PSR_FIT] = DBL_MAX;
}

void ProbEstQuantiles(double* row, const double* sorted, int* distribution, int n, int* /*status*/)
{
    const ProbDistribution* fitted = FindProbDistribution(*distribution);
    const ParameterSlots* slots = nullptr;
    for (const ParameterSlots& s : DistributionSlots)
        if (s.id == *distribution)
            slots = &s;
    for (int slot : {PSR_CONF_P, PSR_CONF_N, PSR_MEDIAN}) {
        double q = row[slot];
        if (fitted != nullptr && slots != nullptr) {
            row[slot] = fitted->inverse(q, row[slots->first], row[slots->second]);
            continue;
        }
        int j = static_cast<int>(q * n);
        j = std::clamp(j, 0, n - 1);
        if (n % 2 == 1 || j == 0)
            row[slot] = sorted[j];
        else
            row[slot] = 0.5 * (sorted[j - 1] + sorted[j]);
    }
    row[PSR_MAX] = sorted[n - 1];
    row[PSR_MIN] = sorted[0];
}

namespace {

// ProbEstimateRow with sort(values, n) sorting the values as ProbSortSample
// does.
template <typename Sort>
void EstimateRow(double* row, double* values, int* distribution, int n, double confidence, Sort sort)
{
    double p = confidence / 100.0;
    row[PSR_CONF_P] = 1.0 - p;
    row[PSR_CONF_N] = p;
    row[PSR_MEDIAN] = 0.5;
    *distribution = PD_NONE;
    if (n < 1)
        return;
    sort(values, n);
    int status = 0;
    for (ProbEstimator estimator : Estimators) {
        estimator(row, values, distribution, n, &status);
        if (status == PROB_STATS_DEGENERATE) {
            row[PSR_CONF_P] = row[PSR_CONF_N] = row[PSR_MEDIAN] = 0.0;
            break;
        }
    }
}

} // namespace

void ProbEstimateRow(double* row, double* values, int* distribution, int n, double confidence)
{
    EstimateRow(row, values, distribution, n, confidence, ProbSortSample);
}

void ProbStoreStatistics(ProbAnalysisContext* context, int listTag, const double* rows, const int* distributions,
                         int settingIndex, int startRow)
{
    Handle analysis = context->runObjects[PO_ANALYSIS];
    const std::vector<int>& list = *ProbResultList(context, listTag);
    int count = context->settings[settingIndex];
    SetItemIntVar(VRPB_NumResVars, startRow + count, analysis);
    SetItemIntVar(VRPB_NumSamples, context->settings[PS_SAMPLES], analysis);
    static constexpr std::pair<int, int> Stored[] = {
        {VRPB_ConfValp, PSR_CONF_P}, {VRPB_ConfValn, PSR_CONF_N}, {VRPB_ResAvg, PSR_MEAN},
        {VRPB_Median, PSR_MEDIAN},   {VRPB_ResStdDev, PSR_STD_DEV}, {VRPB_CofVar, PSR_COV},
        {VRPB_ADTest, PSR_FIT},      {VRPB_ResMin, PSR_MIN},        {VRPB_ResMax, PSR_MAX}};
    for (int j = 0; j < count; ++j) {
        int r = startRow + j;
        const double* row = rows + static_cast<size_t>(j) * PROB_STATS_ROW_SIZE;
        const char* name = GetVarName(list[static_cast<size_t>(j)]);
        SetItemStrTblVar(VRPB_ResVarName, analysis, r, name != nullptr ? name : NullText);
        SetItemIntTblVar(VRPB_ResVars, r, analysis, list[static_cast<size_t>(j)]);
        SetItemIntTblVar(VRPB_ResDistrib, r, analysis, distributions[j]);
        for (const auto& [var, slot] : Stored)
            SetItemDoubleTblVar(r, row[slot], var, analysis);
    }
}

int ProbStatistics(int settingIndex, ProbAnalysisContext* context, int listTag, int fileIndex, int startRow,
                   int total)
{
    ProbShowProgress(StatsText, 0);
    int count = context->settings[settingIndex];
    int n = context->settings[PS_SAMPLES];
    if (count <= 0)
        return startRow;
    // Every sample value is written before it is read.
    std::unique_ptr<double[]> samples;
    std::vector<double> rows;
    std::vector<int> distributions;
    try {
        samples = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(count) * static_cast<size_t>(n));
        rows.assign(static_cast<size_t>(count) * PROB_STATS_ROW_SIZE, 0.0);
        distributions.assign(static_cast<size_t>(count), PD_NONE);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (!TakeKeptSampleValues(context, fileIndex, samples.get(), count, n) &&
        !ProbReadSampleFile(context, fileIndex, samples.get(), count, n))
        return -1;
    // A variable whose samples are those of an earlier one, bit for bit (as
    // E_x and E_y of a balanced laminate, or load factors of results that
    // fail alike), gets that one's row: the row depends on nothing else. The
    // samples are compared before any of them is sorted.
    std::vector<int> sameAs(static_cast<size_t>(count), -1);
    const size_t rowBytes = static_cast<size_t>(n) * sizeof(double);
    auto sampleOf = [&](int j) { return samples.get() + static_cast<size_t>(j) * static_cast<size_t>(n); };
    for (int j = 1; j < count; ++j)
        for (int i = 0; i < j; ++i)
            if (sameAs[static_cast<size_t>(i)] < 0 && std::memcmp(sampleOf(j), sampleOf(i), rowBytes) == 0) {
                sameAs[static_cast<size_t>(j)] = i;
                break;
            }
    SampleOrder order;
    bool orderKept = false;
    for (int j = 0; j < count; ++j) {
        double* row = rows.data() + static_cast<size_t>(j) * PROB_STATS_ROW_SIZE;
        if (const int i = sameAs[static_cast<size_t>(j)]; i >= 0) {
            const double* earlier = rows.data() + static_cast<size_t>(i) * PROB_STATS_ROW_SIZE;
            std::copy(earlier, earlier + PROB_STATS_ROW_SIZE, row);
            distributions[j] = distributions[i];
        } else {
            // The samples are sorted in the order that sorted an earlier
            // variable's where that sorts them. The first variable sorted
            // keeps its order when the next one's samples seem to move with
            // its own.
            auto sort = [&](double* values, int size) {
                if (order.Sort(values, size))
                    return;
                if (!orderKept && j + 1 < count && MoveAlike(values, sampleOf(j + 1), size)) {
                    orderKept = true;
                    order.SortAndKeep(values, size);
                    return;
                }
                ProbSortSample(values, size);
            };
            EstimateRow(row, sampleOf(j), &distributions[j], n, context->reals[PR_CONFIDENCE], sort);
        }
        if (total > 0)
            ProbShowProgress(StatsText, 100 * (startRow + j + 1) / total);
    }
    samples.reset();
    ProbStoreStatistics(context, listTag, rows.data(), distributions.data(), settingIndex, startRow);
    ProbShowProgress("Analysis completed", -1);
    return startRow + count;
}

int ProbStatsForKind(ProbAnalysisContext* context, int kind)
{
    struct ListRow {
        int kindMask;
        int setting;
        int tag;
        int fileIndex;
    };
    static constexpr ListRow Lists[] = {
        {0b111, PS_LAM_RESULTS, PT_LAM_RESULTS, 0},
        {0b010, PS_LOAD_RESULTS, PT_LOAD_RESULTS, 2},
        {0b010, PS_FAILURE_RESULTS, PT_FAILURE_RESULTS, 3},
        {0b100, PS_ALLOWABLE_RESULTS, PT_ALLOWABLE_RESULTS, 1},
    };
    Handle analysis = context->runObjects[PO_ANALYSIS];
    for (int var : StatisticsTables)
        ClearItemTblVar(var, analysis);
    SetItemIntVar(VRPB_NumResVars, 0, analysis);
    int total = 0;
    for (const ListRow& list : Lists)
        if ((list.kindMask & (1 << kind)) != 0)
            total += std::max(context->settings[list.setting], 0);
    int row = 0;
    for (const ListRow& list : Lists) {
        if ((list.kindMask & (1 << kind)) == 0 || context->settings[list.setting] <= 0)
            continue;
        row = ProbStatistics(list.setting, context, list.tag, list.fileIndex, row, total);
        if (row < 0)
            return -1;
    }
    return row;
}

int ProbStatsLamProperties(ProbAnalysisContext* context)
{
    return ProbStatsForKind(context, 0);
}

int ProbStatsLoadResponse(ProbAnalysisContext* context)
{
    return ProbStatsForKind(context, 1);
}

int ProbStatsStrength(ProbAnalysisContext* context)
{
    return ProbStatsForKind(context, 2);
}

void ProbNominalLamValues(ProbAnalysisContext* context)
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return;
    ProbLamAngleAtZero angleAtZero;
    ProbClearSampleResults(laminate, context->settings[PS_SET_BITS], context->settings[PS_KIND]);
    EvalLaminateProperties();
    SetCurrentItem(laminate);
    Handle result = LamGetResultAtAngle(0.0);
    StoreNominalRows(context->runObjects[PO_ANALYSIS], *ProbResultList(context, PT_LAM_RESULTS), 0, result);
}

void ProbNominalStrengthValues(ProbAnalysisContext* context)
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return;
    DeleteStoreItemsOfType(IT_STRENGTH);
    LamCalcStrengthAllowables();
    StoreNominalRows(context->runObjects[PO_ANALYSIS], *ProbResultList(context, PT_ALLOWABLE_RESULTS),
                     context->settings[PS_LAM_RESULTS], GetCurrentItem(IT_STRENGTH));
}

void ProbNominalLoadValues(ProbAnalysisContext* context)
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    Handle loading = CurrentCase != nullptr ? GetCurrentItem(IT_LOADING) : nullptr;
    if (laminate == nullptr || loading == nullptr)
        return;
    ProbLamAngleAtZero angleAtZero;
    Handle part = nullptr, failure = nullptr;
    ProbEvalLoadResults(laminate, loading, &part, &failure);
    Handle analysis = context->runObjects[PO_ANALYSIS];
    int start = context->settings[PS_LAM_RESULTS];
    StoreNominalRows(analysis, *ProbResultList(context, PT_LOAD_RESULTS), start, part);
    StoreNominalRows(analysis, *ProbResultList(context, PT_FAILURE_RESULTS),
                     start + context->settings[PS_LOAD_RESULTS], failure);
}
