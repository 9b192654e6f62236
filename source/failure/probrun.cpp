// The run of a probabilistic analysis: the preparation of the sample
// laminate and its random variables, the sample loop of each kind with its
// progress, cancel and sample files, and the sequence from preparation to
// statistics and clean-up.
#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "failure/prob_internal.h"

#include "analysis/analysis.h"
#include "laminate/laminate.h"
#include "startup/startup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

int32_t ProbFixedSeed = 0;

namespace {

constexpr const char* ProgressText = "Random variable analysis";
constexpr const char* StoppedText = "Analysis stopped by user";
constexpr const char* InitErrorText = "Failure to init propabilistic analysis";
constexpr const char* RunErrorText = "Unspecified propabilistic analysis error";

// Layer angle error (degrees) to the standard deviation of a layer angle.
constexpr double AngleErrorToSigma = 0.607956827;

std::string lastRunError;

// Which sample file of which result list a kind writes, from which run object.
struct SampleFileRow {
    int kindMask;  // bit k: written by kind k
    int fileIndex;
    int listTag;
    int setting;   // holds the list's count
    int runObject; // item the values are read from
};

constexpr SampleFileRow SampleFileRows[] = {
    {0b111, 0, PT_LAM_RESULTS, PS_LAM_RESULTS, PO_LAM_RESULT},
    {0b100, 1, PT_ALLOWABLE_RESULTS, PS_ALLOWABLE_RESULTS, PO_STRENGTH},
    {0b010, 2, PT_LOAD_RESULTS, PS_LOAD_RESULTS, PO_LOAD_RESPONSE_PART},
    {0b010, 3, PT_FAILURE_RESULTS, PS_FAILURE_RESULTS, PO_FAILURE_RESULT},
};

// The random-variable set lists a kind draws from.
struct SetListRow {
    int kindMask;
    int tag;
};

constexpr SetListRow SetListRows[] = {
    {0b111, PT_PROPERTY_SETS},
    {0b110, PT_STRENGTH_SETS},
    {0b010, PT_LOAD_SETS},
};

// The first seed of a sample loop: minus the clock in seconds (kept positive
// before negation so that it stays a valid restart seed), or minus the fixed
// seed.
int32_t LoopSeed()
{
    if (ProbFixedSeed != 0)
        return ProbFixedSeed > 0 ? -ProbFixedSeed : ProbFixedSeed;
    auto low = static_cast<uint32_t>(std::time(nullptr));
    return -static_cast<int32_t>(low & 0x7fffffffu);
}

constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The seven digits and the decimal exponent of a non-zero finite value in
// scientific form with six decimals, "[-]d.dddddde[+-]dd", as to_chars
// writes it; false for a magnitude below 1e-16 or from 1e29 on or for one
// within 1e-8 of a tie of the seventh digit. The scaled magnitude, times or
// over a power of ten up to 1e22 (both exact) to lie in [1e6, 1e7), is one
// rounding off the exact one, at most 2^-30 there: away from a tie it rounds
// to the same seven digits as the exact value. *written is the value the
// text gives when read back: its seven digits times or over the power of
// ten (exact), one rounding of the exact value as strtod rounds it.
[[gnu::always_inline]] inline bool ScientificDigits(double value, int32_t* digitsOut, int* e10Out, double* written)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-16 && magnitude < 1e29))
        return false;
    // floor(log10 2^e2) for the binary exponent e2: the decimal exponent or
    // one below it.
    const int e2 = static_cast<int>((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int e10 = (e2 * 78913) >> 18;
    for (int attempt = 0; attempt < 2; ++attempt, ++e10) {
        const int k = 6 - e10;
        if (k > 22)
            continue;
        if (k < -22)
            return false;
        const double scaled = k >= 0 ? magnitude * PowersOfTen[k] : magnitude / PowersOfTen[-k];
        if (scaled >= 1e7)
            continue;
        if (scaled < 1e6)
            return false;
        const auto whole = static_cast<int32_t>(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) < 1e-8)
            return false;
        int32_t digits = whole + (fraction > 0.5 ? 1 : 0);
        if (digits == 10000000) {
            digits = 1000000;
            ++e10;
        }
        const int power = e10 - 6;
        const double readBack = power >= 0 ? static_cast<double>(digits) * PowersOfTen[power]
                                           : static_cast<double>(digits) / PowersOfTen[-power];
        *written = value < 0.0 ? -readBack : readBack;
        *digitsOut = digits;
        *e10Out = e10;
        return true;
    }
    return false;
}

// A finite value as to_chars writes it in scientific form with six
// decimals, with the decimal point given, at out; the end of the text, or
// null with nothing written where ScientificDigits gives false. A zero keeps
// its sign. *written is the value the text gives when read back.
char* WriteScientificQuick(double value, char point, char* out, double* written)
{
    // The two characters of each number from 0 to 99.
    static constexpr std::array<char, 200> DigitPairs = [] {
        std::array<char, 200> pairs{};
        for (int i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return pairs;
    }();
    if (value == 0.0) {
        *written = value;
        if (std::signbit(value))
            *out++ = '-';
        *out++ = '0';
        *out++ = point;
        constexpr char zero[] = "000000e+00";
        return std::copy(zero, zero + sizeof zero - 1, out);
    }
    int32_t digits = 0;
    int e10 = 0;
    if (!ScientificDigits(value, &digits, &e10, written))
        return nullptr;
    if (value < 0.0)
        *out++ = '-';
    // The first digit, then the six decimals and the exponent (below 100)
    // two digits at a time: the leading three digits and the last four each
    // split once more.
    const int32_t high = digits / 10000;
    const int32_t low = digits - high * 10000;
    const int32_t first = high / 100;
    const int32_t lowPair = low / 100;
    *out++ = static_cast<char>('0' + first);
    *out++ = point;
    out = std::copy_n(&DigitPairs[2 * (high - first * 100)], 2, out);
    out = std::copy_n(&DigitPairs[2 * lowPair], 2, out);
    out = std::copy_n(&DigitPairs[2 * (low - lowPair * 100)], 2, out);
    *out++ = 'e';
    *out++ = e10 < 0 ? '-' : '+';
    return std::copy_n(&DigitPairs[2 * (e10 < 0 ? -e10 : e10)], 2, out);
}

// The value as to_chars writes it in scientific form with six decimals,
// with the decimal point given (of pointLength characters), at out; the end
// of the text.
char* WriteScientificSlow(double value, const char* point, size_t pointLength, char* out)
{
    char digits[32];
    const char* first = digits;
    const char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 6).ptr;
    const char* dot = std::find(first, end, '.');
    out = std::copy(first, dot, out);
    if (dot != end) {
        out = std::copy_n(point, pointLength, out);
        out = std::copy(dot + 1, end, out);
    }
    return out;
}

int FailLoop(ProbAnalysisContext* context, const char* error)
{
    if (error != nullptr)
        lastRunError = error;
    ProbCloseSampleFiles(context);
    return 0;
}

// One sample's evaluation after the draw: the laminate properties, then the
// load response and failure (kind 1) or the strength allowables (kind 2).
// With failureVars, a kind 1 sample may read the failure values into
// failureValues instead (ProbSampleLoadValues).
int EvaluateSample(ProbAnalysisContext* context, int kind, const std::vector<int>* failureVars,
                   std::vector<double>* failureValues)
{
    Handle laminate = context->runObjects[PO_SAMPLE_LAMINATE];
    // A load sample's earlier load responses go with its other results.
    if (kind == 1)
        ProbClearLoadSampleResults(laminate, context->settings[PS_SET_BITS]);
    else
        ProbClearSampleResults(laminate, context->settings[PS_SET_BITS], kind);
    SetCurrentItem(laminate);
    EvalLaminateProperties();
    SetCurrentItem(laminate);
    context->runObjects[PO_LAM_RESULT] = LamGetResultAtAngle(0.0);
    if (context->runObjects[PO_LAM_RESULT] == nullptr)
        return 0;
    if (kind == 1)
        return failureVars != nullptr ? ProbSampleLoadValues(context, *failureVars, failureValues, true)
                                      : ProbSampleLoadResponse(context, true);
    if (kind == 2)
        return ProbSampleAllowables(context);
    return 1;
}

// Writes one sample line of the count values that valueAt gives, as
// ProbWriteSampleLine describes, with the decimal point given (the
// locale's).
template <typename ValueAt>
int WriteSampleValues(FILE* file, size_t count, ValueAt valueAt, std::vector<double>* kept, const char* point)
{
    // " %-14.6e" per value, formatted here as printf would: the text of
    // to_chars (printf's rounding) with the locale's decimal point, written
    // directly where that is quick.
    size_t pointLength = std::strlen(point);
    // A value takes at most 15 characters with a one-character point
    // (" -d.dddddde-ddd" and padding). The line's storage is kept for the
    // next line.
    thread_local std::string line;
    line.assign(count * (15 + pointLength) + 1, ' ');
    char* out = line.data();
    double* keptValues = nullptr;
    if (kept != nullptr) {
        size_t at = kept->size();
        kept->resize(at + count);
        keptValues = kept->data() + at;
    }
    for (size_t i = 0; i < count; ++i) {
        double value = valueAt(i);
        if (!std::isfinite(value) || value > PROB_LARGEST_RESULT)
            value = 0.0;
        char* start = out++;
        double written = 0.0;
        char* quick = pointLength == 1 ? WriteScientificQuick(value, *point, out, &written) : nullptr;
        if (quick != nullptr) {
            out = quick;
        } else {
            out = WriteScientificSlow(value, point, pointLength, out);
            // The text ends before a blank of the line.
            written = std::strtod(start, nullptr);
        }
        if (keptValues != nullptr)
            keptValues[i] = written;
        out = std::max(out, start + 15);
    }
    *out++ = '\n';
    size_t length = static_cast<size_t>(out - line.data());
    return std::fwrite(line.data(), 1, length, file) == length ? 1 : 0;
}

// Appends to kept the values that WriteSampleValues keeps for a line of the
// count values that valueAt gives, without writing the line.
template <typename ValueAt>
void KeepSampleValues(size_t count, ValueAt valueAt, std::vector<double>* kept, const char* point,
                      size_t pointLength)
{
    for (size_t i = 0; i < count; ++i) {
        double value = valueAt(i);
        if (!std::isfinite(value) || value > PROB_LARGEST_RESULT)
            value = 0.0;
        double written = value;
        int32_t digits = 0;
        int e10 = 0;
        if (value != 0.0 && (pointLength != 1 || !ScientificDigits(value, &digits, &e10, &written))) {
            char text[64];
            *WriteScientificSlow(value, point, pointLength, text) = '\0';
            written = std::strtod(text, nullptr);
        }
        kept->push_back(written);
    }
}

// Reads the list's variables of result items of one type: a built-in double
// of that type without getter at its place, looked up once per list, any
// other through GetItemDoubleVar.
class ResultReader {
public:
    void Settle(const std::vector<int>& list, Handle item)
    {
        places.assign(list.size(), -1);
        type = item != nullptr ? item->type : -1;
        for (size_t v = 0; v < list.size(); ++v) {
            int var = list[v];
            if (static_cast<unsigned>(var) >= static_cast<unsigned>(BUILTIN_VAR_COUNT))
                continue;
            const VarDef& def = BuiltinVars[var];
            if (def.kind == SK_DOUBLE && def.getter == nullptr && def.ownerType == type && def.place >= 0)
                places[v] = def.place;
        }
        generation = StoreLayoutGeneration();
    }

    // The item's value of list[v], as GetItemDoubleVar reads it.
    double Value(const std::vector<int>& list, Handle item, size_t v) const
    {
        int place = places[v];
        if (place >= 0 && item->type == type)
            return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(item) + place);
        return GetItemDoubleVar(list[v], item);
    }

    bool Current() const { return generation == StoreLayoutGeneration(); }

private:
    std::vector<int> places;
    int type = -1;
    uint64_t generation = 0;
};

}  // namespace

const char* ProbLastRunError()
{
    return lastRunError.c_str();
}

int ProbShowProgress(const char* text, int percent)
{
    if (RunMode != RUN_BATCH && AnalysisRunState.cancel.load() != 0) {
        ShowAnalysisProgress(StoppedText);
        return 0;
    }
    if (percent < 0) {
        ShowAnalysisProgress(text);
        return 1;
    }
    char line[2048];
    std::snprintf(line, sizeof line, "%s %-d%%", text, percent);
    ShowAnalysisProgress(line);
    return 1;
}

void ProbProgressStep(int n, int* percentStep, int* samplesPerStep)
{
    int step = n <= 10000 ? 10 : n <= 20000 ? 5 : n <= 100000 ? 2 : 1;
    *percentStep = step;
    *samplesPerStep = n / (100 / step);
}

int ProbWriteSampleLine(FILE* file, const std::vector<int>& list, Handle item, std::vector<double>* kept)
{
    if (file == nullptr || item == nullptr)
        return 0;
    return WriteSampleValues(
        file, list.size(), [item, &list](size_t i) { return GetItemDoubleVar(list[i], item); }, kept,
        std::localeconv()->decimal_point);
}

void ProbKeepSampleLine(const std::vector<int>& list, Handle item, std::vector<double>* kept)
{
    const char* point = std::localeconv()->decimal_point;
    KeepSampleValues(
        list.size(), [item, &list](size_t i) { return GetItemDoubleVar(list[i], item); }, kept, point,
        std::strlen(point));
}

int ProbPrepare(ProbAnalysisContext* context)
{
    Handle laminate = FindItemByName(context->names[PN_LAMINATE].c_str(), VRL_Name, IT_LAMINATE);
    Handle sample = ProbLamCreatePlies(laminate);
    if (sample == nullptr)
        return 0;
    context->runObjects[PO_SAMPLE_LAMINATE] = sample;
    LamPropertiesForSamplesOnly(sample);
    const char* sampleName = GetItemStringVar(VRL_Name, sample);
    context->names[PN_SAMPLE_LAMINATE] = sampleName != nullptr ? sampleName : NullText;
    ProbSetPlyClasses(sample);
    SetCurrentItem(sample);

    int filter = context->settings[PS_VAR_FILTER];
    int p = (filter & (PF_ELASTIC | PF_THERMAL | PF_MOISTURE)) != 0 ? GetItemTblCount(VRL_PlyRefList, sample) : 0;
    int m = (filter & PF_LAYER_ANGLES) != 0 ? GetItemIntVar(sample, VRL_n) : 0;
    context->settings[PS_SET_BITS] = (p > 0 ? 2 : 0) + (m > 0 ? 1 : 0);
    context->settings[PS_PROPERTY_SETS] = p + m;
    std::vector<RandomVarSet>& sets = *ProbVarSets(context, PT_PROPERTY_SETS);
    sets.clear();
    if (context->settings[PS_SET_BITS] != 0) {
        try {
            sets.resize(static_cast<size_t>(p + m));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        for (int i = 0; i < p; ++i) {
            Handle ply = GetItemHandleTblVar(VRL_PlyRefList, sample, i);
            if (ply == nullptr || !ProbPlyVarSet(ply, &sets[static_cast<size_t>(i)], filter))
                return 0;
            ProbPrepareDistParams(&sets[static_cast<size_t>(i)]);
        }
        double sigma = context->reals[PR_LAYER_ANGLE_ERROR] * AngleErrorToSigma;
        for (int j = 0; j < m; ++j) {
            Handle layer = ProbNthChildOfType(sample, IT_LAYER, j);
            if (layer == nullptr || !ProbLayerAngleVarSet(layer, &sets[static_cast<size_t>(p + j)], sigma))
                return 0;
        }
    }
    int total = 0;
    for (const RandomVarSet& set : sets)
        total += static_cast<int>(set.vars.size());
    context->settings[PS_PROPERTY_VARS] = total;
    if (!ProbOpenSampleFile(context, 0))
        return 0;
    ProbLamResultList(context);
    return 1;
}

namespace {

// ProbRunSamples; without writeLines the sample files stay empty and only
// the values their lines would give when read back are kept.
int RunSamples(ProbAnalysisContext* context, int kind, bool writeLines)
{
    ProbLamAngleAtZero angleAtZero;
    // A properties sample reads of its laminate's results only the variables
    // of its list; when those are all expansion coefficients, nothing reads
    // the transverse shear moduli, and the sample laminate goes without them
    // for the loop.
    struct ShearModuliLeftOut {
        explicit ShearModuliLeftOut(bool on) { LamSamplesReadNoShearModuli(on); }
        ~ShearModuliLeftOut() { LamSamplesReadNoShearModuli(false); }
        ShearModuliLeftOut(const ShearModuliLeftOut&) = delete;
        ShearModuliLeftOut& operator=(const ShearModuliLeftOut&) = delete;
    };
    // Each sample clears the sample laminate's results before its run, so
    // no sample's first-ply failure can be one whose only change is the
    // load: the loop runs without keeping what such a run would start from.
    struct LoadOnlyRunsOff {
        LoadOnlyRunsOff() : on(LoadOnlyRunsOn())
        {
            if (on)
                SetLoadOnlyRunsOn(false);
        }
        ~LoadOnlyRunsOff()
        {
            if (on)
                SetLoadOnlyRunsOn(true);
        }
        LoadOnlyRunsOff(const LoadOnlyRunsOff&) = delete;
        LoadOnlyRunsOff& operator=(const LoadOnlyRunsOff&) = delete;
        const bool on;
    };
    LoadOnlyRunsOff loadOnlyRunsOff;
    const std::vector<int>& lamList = *ProbResultList(context, PT_LAM_RESULTS);
    ShearModuliLeftOut shearModuli(kind == 0 && std::all_of(lamList.begin(), lamList.end(), [](int var) {
                                       return var == VRL_alpha_x || var == VRL_alpha_y || var == VRL_beta_x ||
                                              var == VRL_beta_y;
                                   }));
    context->seed = LoopSeed();
    int32_t seedCell = context->seed;
    int n = context->settings[PS_SAMPLES];
    int percentStep = 10, samplesPerStep = 0;
    ProbProgressStep(n, &percentStep, &samplesPerStep);
    if (!ProbShowProgress(ProgressText, 0))
        return FailLoop(context, nullptr);
    int sinceStep = 0, steps = 0;
    // After the first sample has settled the failure result's variables, a
    // load sample reads their values without creating the load response's
    // other results where it can.
    const std::vector<int>& failureVars = *ProbResultList(context, PT_FAILURE_RESULTS);
    std::vector<double> failureValues;
    // Nothing in the loop sets the locale: its decimal point is read once.
    const std::string pointText = std::localeconv()->decimal_point;
    const char* point = pointText.c_str();
    const size_t pointLength = pointText.size();
    ResultReader readers[PROB_SAMPLE_FILE_COUNT];
    // The set lists the kind draws from and the sample files it writes, with
    // their result lists, in their tables' order.
    std::vector<RandomVarSet>* drawnLists[std::size(SetListRows)];
    int drawnListCount = 0;
    for (const SetListRow& row : SetListRows)
        if ((row.kindMask & (1 << kind)) != 0)
            drawnLists[drawnListCount++] = ProbVarSets(context, row.tag);
    struct WrittenRow {
        const SampleFileRow* row;
        std::vector<int>* list;
    };
    WrittenRow writtenRows[std::size(SampleFileRows)];
    int writtenRowCount = 0;
    for (const SampleFileRow& row : SampleFileRows)
        if ((row.kindMask & (1 << kind)) != 0)
            writtenRows[writtenRowCount++] = {&row, ProbResultList(context, row.listTag)};
    for (int i = 0; i < n; ++i) {
        for (int d = 0; d < drawnListCount; ++d) {
            std::vector<RandomVarSet>& sets = *drawnLists[d];
            if (!sets.empty())
                ProbDrawSample(sets.data(), &seedCell, static_cast<int>(sets.size()));
        }
        if (!EvaluateSample(context, kind, i > 0 ? &failureVars : nullptr, &failureValues))
            return FailLoop(context, RunErrorText);
        for (int w = 0; w < writtenRowCount; ++w) {
            const SampleFileRow& row = *writtenRows[w].row;
            std::vector<int>& list = *writtenRows[w].list;
            Handle item = context->runObjects[row.runObject];
            if (i == 0) {
                context->settings[row.setting] = ProbFilterResultVars(&list, item);
                context->sampleValues[row.fileIndex].reserve(static_cast<size_t>(n) * list.size());
            }
            FILE* file = context->sampleFiles[row.fileIndex];
            std::vector<double>* kept = &context->sampleValues[row.fileIndex];
            const bool read = item == nullptr && row.runObject == PO_FAILURE_RESULT && i > 0;
            if (file == nullptr || (!read && item == nullptr))
                return FailLoop(context, RunErrorText);
            ResultReader& reader = readers[row.fileIndex];
            if (!read && (i == 0 || !reader.Current()))
                reader.Settle(list, item);
            auto failureValue = [&failureValues](size_t v) { return failureValues[v]; };
            auto resultValue = [&](size_t v) { return reader.Value(list, item, v); };
            if (!writeLines) {
                if (read)
                    KeepSampleValues(list.size(), failureValue, kept, point, pointLength);
                else
                    KeepSampleValues(list.size(), resultValue, kept, point, pointLength);
                continue;
            }
            int written = read ? WriteSampleValues(file, list.size(), failureValue, kept, point)
                               : WriteSampleValues(file, list.size(), resultValue, kept, point);
            if (!written)
                return FailLoop(context, RunErrorText);
        }
        if (sinceStep > samplesPerStep) {
            ++steps;
            if (!ProbShowProgress(ProgressText, steps * percentStep))
                return FailLoop(context, nullptr);
            sinceStep = 0;
        }
        ++sinceStep;
    }
    if (kind == 1)
        ProbFindSampleFailureResult(context);
    for (int k = 0; k < PROB_SAMPLE_FILE_COUNT; ++k)
        if (context->sampleFiles[k] != nullptr && std::fflush(context->sampleFiles[k]) != 0)
            return FailLoop(context, RunErrorText);
    ProbCloseSampleFiles(context);
    return 1;
}

}  // namespace

int ProbRunSamples(ProbAnalysisContext* context, int kind)
{
    return RunSamples(context, kind, true);
}

int ProbRunLamProperties(ProbAnalysisContext* context)
{
    return ProbRunSamples(context, 0);
}

int ProbRunLoadResponse(ProbAnalysisContext* context)
{
    return ProbRunSamples(context, 1);
}

int ProbRunStrength(ProbAnalysisContext* context)
{
    return ProbRunSamples(context, 2);
}

int ProbAnalysisRun(ProbAnalysisContext* context, int kind)
{
    lastRunError.clear();
    if (context == nullptr)
        return 0;
    int prepared = 0;
    if (kind >= 0 && kind <= 2 && ProbPrepare(context)) {
        prepared = 1;
        if (kind >= 1 && ProbPrepareStrengths(context) < 0)
            prepared = 0;
        if (prepared && kind == 1 && ProbPrepareLoading(context) <= 0)
            prepared = 0;
    }
    if (!prepared) {
        if (kind >= 0 && kind <= 2)
            lastRunError = InitErrorText;
        ProbDeleteSampleObjects(context);
        ProbFreeContext(context);
        return 0;
    }
    // The statistics read the kept values, and the context removes the
    // sample files with it: nothing reads their lines.
    int completed = RunSamples(context, kind, false);
    if (completed)
        completed = ProbStatsForKind(context, kind) >= 0 ? 1 : 0;
    if (completed)
        ProbFinish(context, kind);
    else
        ProbDeleteSampleObjects(context);
    if (!completed && lastRunError.empty() && AnalysisRunState.cancel.load() == 0)
        lastRunError = RunErrorText;
    ProbFreeContext(context);
    return completed;
}
