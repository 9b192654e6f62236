// The post-processing results of an FE import, reset when the laminates they
// were computed with change.
#include "feexchange/feexchange.h"

void ResetFeImportResults(Handle feImport)
{
    if (feImport == nullptr || feImport->type != IT_FEIMPORT)
        return;
    for (int var : {VRIM_RF, VRIM_RF_c, VRIM_RF_v}) {
        const int count = GetItemTblCount(var, feImport);
        for (int i = 0; i < count; ++i)
            SetItemDoubleTblVar(i, DBL_MAX, var, feImport);
    }
    for (int var : {VRIM_FailureMode, VRIM_CritLayers}) {
        const int count = GetItemTblCount(var, feImport);
        for (int i = 0; i < count; ++i)
            SetItemStrTblVar(var, feImport, i, "-");
    }
}
