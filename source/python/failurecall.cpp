// The Python call of an external failure criterion defined by a script.
//
// provisional: scripts cannot define failure criteria yet; nothing is run.
#include "python/python.h"

void CallPythonFailureCriterion(int) {}
