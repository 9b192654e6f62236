// The Python scripts run when the failure-criterion registry is created: those
// that define failure criteria and those that declare micromechanical models.
#include "python/python.h"

void RunPythonFailureScripts()
{
    if (!IsPythonRunning())
        return;
    RunPythonScriptsWithHeader("# Korvan failure function");
    RunPythonScriptsWithHeader("# Korvan micromechanics");
}
