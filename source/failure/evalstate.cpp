// The process-wide failure-evaluation states.
#include "failure/failure.h"

// provisional: the first-ply-failure state holds only its point count; the
// degraded-laminate state comes with the failure evaluation.
static FailureEvalState FirstPlyFailureState{3};

FailureEvalState* activeFailureState = &FirstPlyFailureState;
