// The run folder of the Elmer solver and the kind of the next FE run.
#include "elmer/elmer.h"

#include "gui/app.h"

int FeAnalysisFlags = 0;

int PrepareElmerRunDirectory()
{
    AppMessage(nullptr, "Elmer run folder not available in this version");
    return 0;
}
