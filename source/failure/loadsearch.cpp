// The failure-load search: the load factor at which a criterion fails.
#include "failure/failure.h"

double trialStress[5];
double trialStrain[5];
double trialFactor;

// provisional: the search is not built yet; reports nothing.
void EvalCriterionByLoadSearch(FailureEvalState*) {}
