// The process-wide start-up state that other folders read.
#include "startup/startup.h"

int RunMode = 0;
std::string ProgramFolder;
std::string BatchFileName;
