// The failure modes of metal sandwich laminates as failure criteria.
#include "special/special.h"

#include "failure/failure.h"

#include <cfloat>

namespace {

// provisional: no metal-sandwich failure record yet; the result stays
// undefined.
void LeaveUndefined(FailureEvalState* state)
{
    state->kindValue[state->resultKind] = DBL_MAX;
}

} // namespace

void EvalMetalSandwichYield(FailureEvalState* state) { LeaveUndefined(state); }
void EvalMetalSandwichFaceBuckling(FailureEvalState* state) { LeaveUndefined(state); }
void EvalMetalSandwichWebBuckling(FailureEvalState* state) { LeaveUndefined(state); }
void EvalMetalSandwichWebCollapse(FailureEvalState* state) { LeaveUndefined(state); }
void EvalMetalSandwichLocalCrushing(FailureEvalState* state) { LeaveUndefined(state); }
