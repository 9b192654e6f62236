// Sandwich face wrinkling as a failure mode of the face layers.
#include "failure/failure.h"

// provisional: wrinkling is not built yet; nothing evaluated or stored.
void LamWrinklingStep(double) {}
void LamStoreWrinklingResult(FailureEvalState*, double) {}
void EvalWrinkling(FailureEvalState*) {}
void EvalWrinklingSearch(FailureEvalState*) {}
