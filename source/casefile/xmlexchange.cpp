// The XML exchange files of cases and objects.
#include "casefile/casefile.h"

#include "batch/batch.h"
#include "gui/app.h"

void ExportItemToXmlFile(Handle, const char*)
{
    BatchLog(BL_PLAIN, "XML export is not available in this version.");
}

int ImportXmlFile(const char*, int)
{
    BatchLog(BL_PLAIN, "XML import is not available in this version.");
    return 0;
}
