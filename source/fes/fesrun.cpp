// The run status, the work storage and the entry of the in-house FE solver.
#include "fes/fes.h"

std::atomic<int> FesRunStatus{0};
std::atomic<int> FesStoppedByUser{0};
FesScratch FesScratchMatrices = {};
std::atomic<int> FesInputFromStore{0};
std::atomic<int> FesAnalysisKind{0};

int RunFesAnalysis()
{
    return 0;
}
