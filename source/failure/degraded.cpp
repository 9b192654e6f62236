// Degraded laminates: the virtual laminate copy and the degraded-laminate pass.
#include "failure/failure.h"

// provisional: no virtual copy is built yet.
Handle CreateDegradedVirtualLaminate(Handle) { return nullptr; }

// provisional: the degraded-laminate pass is not built yet.
int LamCalcDegradedFailure(double) { return 1; }
