// The failure-criterion texts of the options item.
#include "analysis/analysis.h"

void FormatFailureParamsText()
{
}
