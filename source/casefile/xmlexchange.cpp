// The XML exchange format of cases.
#include "casefile/casefile.h"

#include "gui/app.h"

int WriteXmlDocument(const char*)
{
    AppMessage(nullptr, "XML export not available in this version");
    return 0;
}

int ImportXmlFile(const char*, int)
{
    AppMessage(nullptr, "XML import not available in this version");
    return 0;
}
