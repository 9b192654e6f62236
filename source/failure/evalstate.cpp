// The process-wide failure-evaluation states.
#include "failure/failure.h"

// provisional: the degraded-laminate state comes with the degraded-laminate
// pass.
static FailureEvalState FirstPlyFailureState = [] {
    FailureEvalState state{};
    state.pointCount = 3;
    return state;
}();

FailureEvalState* activeFailureState = &FirstPlyFailureState;
