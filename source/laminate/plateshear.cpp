// The shear-correction set-up of a plate's failure evaluation.
#include "laminate/laminate.h"

#include "gui/app.h"

int SetPlateShearCorrectionData()
{
    AppMessage(nullptr, "Plate failure analysis not available in this version");
    return 0;
}
