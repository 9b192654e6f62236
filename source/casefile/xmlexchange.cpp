// The XML exchange files of cases and objects.
#include "casefile/casefile.h"

#include "gui/app.h"

void ExportItemToXmlFile(Handle, const char*)
{
    AppMessage(nullptr, "XML export is not available in this version.");
}

int WriteXmlDocument(const char*)
{
    AppMessage(nullptr, "XML export is not available in this version.");
    return 0;
}

int ImportXmlFile(const char*, int)
{
    AppMessage(nullptr, "XML import is not available in this version.");
    return 0;
}
