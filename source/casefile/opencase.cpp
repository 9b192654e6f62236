// Opening the case file named on the command line.
#include "casefile/casefile.h"

#include "gui/app.h"
#include "startup/startup.h"

void OpenCaseFromPath()
{
    AppMessage(nullptr, "Failed to open casefile '%s'", StartCasePath.c_str());
}
