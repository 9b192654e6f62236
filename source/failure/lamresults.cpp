// The laminate-level failure results: critical layers, reserve factors,
// interlaminar shear and the combined result types.
#include "failure/failure.h"

// provisional: the laminate-level results are not built yet; nothing stored.
void CriticalLayersStep(FailureEvalState*) {}
void LaminateRFStep(FailureEvalState*) {}
void IlssStep() {}
void CombineResultTypes(double) {}
void CopyKindResult(Handle, int, Handle) {}
