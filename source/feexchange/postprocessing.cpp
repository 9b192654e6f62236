// The FE post-processing run of an FE import.
#include "feexchange/feexchange.h"

int RunFePostProcessing()
{
    return 0;
}
