// Helpers shared by the files of the probabilistic run (probrun.cpp,
// probsample.cpp, probstats.cpp); not part of the folder's public header.
#pragma once

#include "failure/failure.h"

#include <cmath>

// Values above this are the undefined, infinite or critical markers.
constexpr double PROB_LARGEST_RESULT = 1.7e308;

// Holds the options item's VRG_LamAngle at 0 for its lifetime (the sample
// loops and the nominal evaluations run at laminate angle 0) and restores it.
class ProbLamAngleAtZero {
public:
    ProbLamAngleAtZero() : saved(GetDoubleVar(VRG_LamAngle)) { SetDoubleVar(VRG_LamAngle, 0.0); }
    ~ProbLamAngleAtZero() { SetDoubleVar(VRG_LamAngle, saved); }
    ProbLamAngleAtZero(const ProbLamAngleAtZero&) = delete;
    ProbLamAngleAtZero& operator=(const ProbLamAngleAtZero&) = delete;

private:
    double saved;
};

// The n-th child of the type (counted from 0, other children skipped); null
// when there are fewer or for a null item.
Handle ProbNthChildOfType(Handle item, int type, int n);

// The first-ply-failure results of the current laminate under the loading at
// angle 0, evaluated when missing (EvalLaminateMargins): its load-response
// part of load type LLR_RES_ACT into *part and the IT_LAMRESRF of the current
// criterion keys and FR_FPF into *failure, each null when missing.
void ProbEvalLoadResults(Handle laminate, Handle loading, Handle* part, Handle* failure);

// ProbSampleLoadResponse for a sample whose failure values are wanted as the
// variables vars: when they can be read without creating the load
// response's pending results, they go into values (in order) and
// runObjects[PO_FAILURE_RESULT] is null; otherwise the result is looked up
// as ProbSampleLoadResponse does. Store and current items end the same in
// both cases.
// With responsesCleared, the sample laminate's load responses are known to
// be deleted already (ProbClearLoadSampleResults) and are not searched for.
int ProbSampleLoadValues(ProbAnalysisContext* context, const std::vector<int>& vars, std::vector<double>* values,
                         bool responsesCleared = false);

// ProbSampleLoadResponse; with responsesCleared as for ProbSampleLoadValues.
int ProbSampleLoadResponse(ProbAnalysisContext* context, bool responsesCleared);

// ProbClearSampleResults(laminate, setBits, 1) followed by
// DeleteResultsBelow(laminate, IT_LAMLRSP), in one walk over the laminate's
// children: the sample results of a load sample together with its load
// responses, which nothing before its load response reads.
void ProbClearLoadSampleResults(Handle laminate, int setBits);

// After a last sample of ProbSampleLoadValues that left
// runObjects[PO_FAILURE_RESULT] null: looks its failure result up as
// ProbSampleLoadResponse does, with the same current items.
void ProbFindSampleFailureResult(ProbAnalysisContext* context);

// Sorts the n values ascending into the same sequence as std::sort.
void ProbSortSample(double* values, int n);

// StdNormalCdfAbs and StdNormalCdf, inline for the sums over a sample:
// Abramowitz and Stegun 26.2.17, absolute error below 7.5e-8.
inline double ProbStdNormalCdfAbs(double x)
{
    double t = 1.0 / (1.0 + 0.2316419 * x);
    double poly = t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return 1.0 - 0.3989422804 * std::exp(-x * x / 2.0) * poly;
}

inline double ProbStdNormalCdf(double z)
{
    return z >= 0.0 ? ProbStdNormalCdfAbs(z) : 1.0 - ProbStdNormalCdfAbs(-z);
}

// Appends to kept the values that ProbWriteSampleLine keeps for the item's
// variables of the list, without writing a line.
void ProbKeepSampleLine(const std::vector<int>& list, Handle item, std::vector<double>* kept);
