// Laminate design specifications made for the current laminate and load.
#include "failure/failure.h"

#include "store/store.h"

void DesignSpecCreate()
{
    CreateStoreItem(IT_DESSPEC);
}
