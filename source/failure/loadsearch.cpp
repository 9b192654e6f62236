// The failure-load search: the load factor at which a criterion's failure
// index reaches 1, by doubling or halving to a bracket and golden-section
// steps inside it.
#include "failure/fpf_internal.h"

#include "laminate/laminate.h"
#include "python/python.h"
#include "rules/rules.h"
#include "special/special.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

// Finds the load factor at which a failure index crosses 1 by evaluating the criterion again at
// trial factors. EvalCriterionByLoadSearch copies the scaled and fixed load parts into
// failureSearch and calls FailureLoadSearch, which evaluates factor 1, brackets the crossing and
// refines the bracket unless the answer is already final. Each trial first writes the trial
// globals in ApplyTrialLoadFactor and then has FailureCritAtLoad run the criterion, so that order
// matters. The result is left in failureSearch.factor, where DBL_MAX, DBL_INF and RF_CRIT are
// special outcomes.
double trialStress[5];
double trialStrain[5];
double trialFactor;

SearchState failureSearch;
int msStressFlag = 0;

namespace {

constexpr double START_FACTOR = 1.0;
constexpr double START_TOLERANCE = 5e-6;
constexpr double RELATIVE_TOLERANCE = 5e-6;
constexpr double GOLDEN_RATIO = 0.6180339887;
// A factor at or below this can be doubled once more without overflowing.
constexpr double DOUBLING_LIMIT = 8.56044349934436e307;   // DBL_MAX / 2.1
constexpr double HALVING_LIMIT = 1e-20;
constexpr double SQUARED_STRESS_LIMIT = 1.6017445831623233e308; // 0.891 DBL_MAX

// The handlers of the two phases.
enum BracketStep : int { BRACKET_DONE = 0, CLASSIFY = 1, DOUBLE = 2, HALVE = 3, AFTER_DOUBLING = 4, AFTER_HALVING = 5, EXACT_HIT = 6 };
enum RefineStep : int { REFINE_DONE = 0, WIDTH_TEST = 1, GOLDEN_STEP = 2 };

// The trial arrays, failureSearch and Steps are shared, so a nested search would overwrite the
// outer one's state.
bool SearchRunning = false;
// Counts passes through the loops of both phases together, so MAX_SEARCH_STEPS bounds the whole
// search. One doubling takes two passes, the move and the test after it.
int Steps = 0;

// Marks the one search that may run at a time.
struct SearchScope {
    SearchScope()
    {
        assert(!SearchRunning && "a failure-load search started inside another");
        SearchRunning = true;
    }
    ~SearchScope() { SearchRunning = false; }
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;
};

// FI of the search's criterion at the factor; DBL_INF when the trial state
// is not usable.
double IndexAt(double factor)
{
    return ApplyTrialLoadFactor(factor) ? FailureCritAtLoad(failureSearch.criterion) : DBL_INF;
}

// A criterion that reported nothing (undefined) or not a number gives no
// answer.
bool NoIndex(double index)
{
    return std::isnan(index) || index == DBL_MAX;
}

// The bracketing phase from factor 1. Returns true when the factor is
// final: an exact hit, infinite, critical or undefined.
bool Bracket(SearchState& s)
{
    s.state = CLASSIFY;
    while (s.state != BRACKET_DONE) {
        if (NoIndex(s.index) || ++Steps > MAX_SEARCH_STEPS) {
            s.factor = DBL_MAX;
            return true;
        }
        switch (s.state) {
        case CLASSIFY:
            s.state = s.index < 1.0 ? DOUBLE : s.index > 1.0 ? HALVE : EXACT_HIT;
            break;
        case DOUBLE:
        case HALVE: {
            bool doubling = s.state == DOUBLE;
            // Keeps the previous factor as the other end of the bracket. With indices 2.5 at 1,
            // 1.2 at 0.5 and 0.6 at 0.25, the halving ends with lowFactor 0.5 and factor 0.25, the
            // larger value in lowFactor.
            s.lowFactor = s.factor;
            s.factor = doubling ? 2.0 * s.factor : s.factor / 2.0;
            s.index = IndexAt(s.factor);
            if (s.index == DBL_INF) {
                s.factor = DBL_INF;
                return true;
            }
            s.state = doubling ? AFTER_DOUBLING : AFTER_HALVING;
            break;
        }
        case AFTER_DOUBLING:
            if (s.factor > DOUBLING_LIMIT)
                s.state = BRACKET_DONE;
            else
                s.state = s.index < 1.0 ? DOUBLE : s.index > 1.0 ? BRACKET_DONE : EXACT_HIT;
            break;
        case AFTER_HALVING:
            if (s.index > 1.0) {
                // From 1, the 66th halving gives about 1.36e-20 and may continue; the 67th gives
                // about 6.8e-21, where an index still above 1 ends in RF_CRIT.
                if (s.factor >= HALVING_LIMIT) {
                    s.state = HALVE;
                } else {
                    s.factor = RF_CRIT;
                    return true;
                }
            } else {
                // FI below 1 ends the halving whatever the factor: a bracket
                // down at the tolerance is refined like any other.
                s.state = s.index < 1.0 ? BRACKET_DONE : EXACT_HIT;
            }
            break;
        case EXACT_HIT: {
            // An index of exactly 1 counts as failure only if it is below 1 slightly lower down,
            // here by 2.5e-6 since the tolerance still has its starting value. If it is not, the
            // index does not rise through 1 at this point and the factor becomes infinite. This
            // probe leaves the trial globals at the lower factor.
            double below = IndexAt(s.factor - s.tolerance / 2.0);
            if (NoIndex(below))
                s.factor = DBL_MAX;
            else if (below >= 1.0)
                s.factor = DBL_INF;
            return true;
        }
        default:
            s.state = BRACKET_DONE;
            break;
        }
    }
    return s.factor == DBL_MAX || s.factor == RF_CRIT || s.factor == DBL_INF;
}

// Golden-section steps until the bracket is narrower than twice the
// tolerance; the factor ends in its middle.
void Refine(SearchState& s)
{
    // A bracket found by halving arrives reversed, and the width test needs factor to be the upper
    // end.
    if (s.lowFactor > s.factor)
        std::swap(s.lowFactor, s.factor);
    // Fixed once from the lower end. A bracket from 2 to 4 gets 1e-5, so it is refined until
    // narrower than 2e-5, which takes at most 24 golden steps.
    s.tolerance = RELATIVE_TOLERANCE * s.lowFactor;
    s.state = WIDTH_TEST;
    while (s.state != REFINE_DONE) {
        if (++Steps > MAX_SEARCH_STEPS) {
            // Running out of steps here still gives the middle of the bracket, unlike in Bracket,
            // where it gives DBL_MAX.
            s.factor = (s.factor + s.lowFactor) / 2.0;
            return;
        }
        if (s.state == WIDTH_TEST) {
            if (2.0 * s.tolerance > s.factor - s.lowFactor) {
                s.factor = (s.factor + s.lowFactor) / 2.0;
                s.state = REFINE_DONE;
            } else {
                s.state = GOLDEN_STEP;
            }
            continue;
        }
        // One evaluation per step decides which end moves. For 1 to 2 the trial is about 1.618; an
        // index above 1 there leaves 1 to 1.618, one below 1 leaves 1.618 to 2.
        s.goldenFactor = s.lowFactor + (s.factor - s.lowFactor) * GOLDEN_RATIO;
        s.index = IndexAt(s.goldenFactor);
        if (NoIndex(s.index)) {
            s.factor = DBL_MAX;
            return;
        }
        if (s.index > 1.0) {
            s.factor = s.goldenFactor;
        } else if (s.index < 1.0) {
            s.lowFactor = s.goldenFactor;
        } else {
            s.factor = s.goldenFactor;
            s.state = REFINE_DONE;
            continue;
        }
        s.state = WIDTH_TEST;
    }
}

} // namespace

int ApplyTrialLoadFactor(double factor)
{
    const double* stress = failureSearch.stressParts;
    const double* strain = failureSearch.strainParts;
    trialFactor = factor;
    int nonzero = 0;
    // Rejects values whose square reaches the limit, magnitudes near 1.27e154, and also NaN,
    // because the comparison is then false. A stress of 0.8 squares to 0.64 and does not set
    // nonzero, so a state with no magnitude above 1 returns 0.
    auto usable = [&nonzero](double value) {
        double square = value * value;
        if (square > 1.0)
            nonzero = 1;
        return square < SQUARED_STRESS_LIMIT;
    };
    for (int j = 0; j < 3; ++j) {
        // The first three entries scale with the load and the next three stay fixed: 100 scaled
        // and 20 fixed give 220 at factor 2. Out-of-plane shear follows the same pattern, scaled
        // at 6 and 7, fixed at 8 and 9.
        trialStress[j] = factor * stress[j] + stress[3 + j];
        trialStrain[j] = factor * strain[j] + strain[3 + j];
        if (!usable(trialStress[j]))
            return 0;
    }
    if (outOfPlane) {
        for (int j = 3; j < 5; ++j) {
            trialStress[j] = factor * stress[3 + j] + stress[5 + j];
            trialStrain[j] = 0.0;
            if (!usable(trialStress[j]))
                return 0;
        }
    }
    if (msStressFlag)
        SetMetalSandwichTrialLoads(stress, factor);
    if (extRequest != 0)
        CombineExtDataAtLoad(factor, (extRequest & FCF_EXT_DATA_LAMINATE) != 0 ? 1 : 0);
    return nonzero;
}

double FailureCritAtLoad(int criterion)
{
    FailureEvalState* state = activeFailureState;
    int k = state->resultKind;
    if (k < 0 || k >= MAX_RESULT_KINDS)
        return DBL_MAX;
    // Criteria answer through this slot, not by a return value. Presetting DBL_MAX makes one that
    // stores nothing read as undefined in NoIndex, instead of repeating the previous trial's
    // index.
    state->kindValue[k] = DBL_MAX;
    const FailureCriterion* entry = FailureCriterionAt(criterion);
    if (entry == nullptr)
        return DBL_MAX;
    if (criterion < BUILTIN_FAILURE_CRITERIA) {
        if (entry->evaluateAtLoad != nullptr)
            entry->evaluateAtLoad(state);
    } else if (entry->extKind == 1) {
        CallFailureCriterionRule(criterion);
    } else if (entry->extKind == 2) {
        CallPythonFailureCriterion(criterion);
    }
    return state->kindValue[k];
}

void FailureLoadSearch()
{
    SearchScope scope;
    SearchState& s = failureSearch;
    // The shear entries are written only when outOfPlane is set, so clearing prevents values of an
    // earlier search from reaching the criterion.
    std::fill(std::begin(trialStress), std::end(trialStress), 0.0);
    std::fill(std::begin(trialStrain), std::end(trialStrain), 0.0);
    Steps = 0;
    s.tolerance = START_TOLERANCE;
    s.factor = s.lowFactor = START_FACTOR;
    // The return value is not tested here, so factor 1 is evaluated even where IndexAt would
    // answer DBL_INF.
    ApplyTrialLoadFactor(START_FACTOR);
    s.index = FailureCritAtLoad(s.criterion);
    if (!Bracket(s))
        Refine(s);
}

void EvalCriterionByLoadSearch(FailureEvalState* state)
{
    SearchState& s = failureSearch;
    bool metalSandwich = (GetItemIntVar(state->laminate, VRL_iLaminateType) & LT_SANDW_METAL) != 0;
    if (metalSandwich && msStressFlag) {
        GetMetalSandwichFailureStresses(s.stressParts, s.strainParts);
    } else {
        // This packing order is what ApplyTrialLoadFactor indexes by; change both together.
        std::copy(std::begin(state->stressScaled), std::end(state->stressScaled), s.stressParts);
        std::copy(std::begin(state->stressFixed), std::end(state->stressFixed), s.stressParts + 3);
        std::copy(std::begin(state->shearScaled), std::end(state->shearScaled), s.stressParts + 6);
        std::copy(std::begin(state->shearFixed), std::end(state->shearFixed), s.stressParts + 8);
        std::copy(std::begin(state->strainScaled), std::end(state->strainScaled), s.strainParts);
        std::copy(std::begin(state->strainFixed), std::end(state->strainFixed), s.strainParts + 3);
        std::copy(std::begin(state->shearStrains), std::end(state->shearStrains), s.strainParts + 6);
    }
    s.criterion = state->criterion;
    FailureLoadSearch();
    const FailureCriterion* entry = FailureCriterionAt(state->criterion);
    uint32_t flags = entry != nullptr ? entry->flags : 0;
    int k = state->resultKind;
    if ((flags & FCF_OWN_MODE) != 0) {
        // The trial evaluations report indices through the active state's slot for its kind, so
        // the load factor has to be written after the search.
        if (k >= 0 && k < MAX_RESULT_KINDS)
            state->kindValue[k] = s.factor;
    } else {
        SetFailureFuncValue(nullptr, 0, s.factor);
    }
}
