// The metal-sandwich failure record and the metal-sandwich steps of a
// first-ply-failure evaluation.
//
// provisional: the metal-sandwich failure analysis is off: no record can be
// made, and the steps that need one do nothing.
#include "special/special.h"

#include <cstdlib>
#include <cstring>

int CreateMetalSandwichFailureRecord()
{
    return 0;
}

void FreeMetalSandwichFailureRecord() {}

int SetUpMetalSandwichContext()
{
    return 0;
}

void RunMetalSandwichFailureLoads() {}

void KeepMostCriticalValue(int, int, int, int, double) {}

void CalcMetalSandwichFailureModes() {}

int EvalMetalSandwichModeRow(int, int)
{
    return 0;
}

char* FormatMetalSandwichModeName(int)
{
    char* text = static_cast<char*>(std::malloc(2));
    if (text != nullptr)
        std::strcpy(text, "-");
    return text;
}

void GetMetalSandwichFailureStresses(double stressParts[10], double strainParts[8])
{
    std::memset(stressParts, 0, 10 * sizeof(double));
    std::memset(strainParts, 0, 8 * sizeof(double));
}

void SetMetalSandwichTrialLoads(const double*, double) {}
