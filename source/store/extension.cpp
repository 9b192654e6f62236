// Extension variables defined by the user's files at start-up.
#include "store/store_internal.h"

// provisional: defines no variable; reading userextvar.txt along the
// "PythonPath" resource, with the item-type and quantity words of variable.clp,
// comes with the extension variables.
void ReadUserExtensionVariables()
{
}
