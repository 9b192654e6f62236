// The import of CSV files of the Ondravelix pre/post-processing family.
#include "feexchange/feexchange.h"

#include "gui/app.h"

OndravelixImportOptions OndravelixImport;

void ImportOndravelixCsvFile(const char*, int)
{
    AppMessage(nullptr, "Ondravelix import failed");
}
