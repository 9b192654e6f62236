// The shared state and preparation of the panel and cylinder FE runs.
#include "elmer/elmer.h"

#include "batch/batch.h"
#include "gui/app.h"

int FeAnalysisFlags = 0;
int FeImperfectionMode = 0;
int FeResultKind = 0;

void PrepareElmerRunDirectory()
{
    BatchLog(BL_PLAIN, "Elmer FE analysis is not available in this version.");
}

void ComputeFeResultExtremes()
{
}
