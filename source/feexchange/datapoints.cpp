// Ordering the data points of an FE import.
#include "feexchange/feexchange.h"

void SortFeImportDataPoints(int)
{
}
