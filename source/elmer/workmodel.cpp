// The working FE model record of an Elmer run: releasing the tables it owns.
#include "elmer/elmer.h"

FeWorkModel::~FeWorkModel()
{
#define FE_WORK_MODEL_DELETE(name) DeleteArray(&name);
    FE_WORK_MODEL_ARRAYS(FE_WORK_MODEL_DELETE)
#undef FE_WORK_MODEL_DELETE
}
