// The extended evaluation data that rule-engine and Python criteria read.
//
// provisional: the extended data (the per-layer stresses and strains of both
// load parts, their combination at the trial load factor and the extension
// values named in the options item) is not built yet; an evaluation whose
// criteria ask for it runs without it and extData stays null.
#include "failure/failure.h"

void PrepareExtEvalData() {}

void CombineExtDataAtLoad(double, int) {}

void FreeExtEvalData() {}
