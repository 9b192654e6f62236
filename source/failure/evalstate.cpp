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

int resultKindCount = 3;
int outOfPlane = 0;
uint32_t extRequest = 0;

// provisional: the evaluation of the layers is not built yet; these keep the
// state as it is.
int IsMoreCriticalRF(double, double) { return 0; }

void RFToMargins(double rf, double* ms, double* invRf)
{
    *ms = rf;
    *invRf = rf;
}

void SetFailureFuncValue(const char*, int, double) {}

void FetchPointStresses() {}

int ReadLayerAllowables(FailureEvalState*, int) { return 0; }

int FailureEvalRelease(FailureEvalState*) { return 1; }
