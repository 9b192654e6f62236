// Failure margins of a beam's wall laminates (filled in below).
#include "beam/beam_internal.h"

void EvalBeamFailure()
{
}
