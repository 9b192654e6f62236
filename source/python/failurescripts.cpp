// The Python scripts that define failure criteria.
#include "python/python.h"

// provisional: without korvan.DefineFailureFunction no script can define a
// criterion yet; nothing is run.
void RunPythonFailureScripts() {}
