// A first-ply-failure run whose only change since the last complete run of
// the laminate is the load: the switch that lets a run take that path.
#include "failure/fpf_internal.h"

namespace {

bool loadOnlyRunsOn = false;

} // namespace

void SetLoadOnlyRunsOn(bool on)
{
    loadOnlyRunsOn = on;
}

bool LoadOnlyRunsOn()
{
    return loadOnlyRunsOn;
}
