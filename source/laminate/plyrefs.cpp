// Ply references of laminates.
#include "laminate/laminate.h"

// provisional: does nothing; the laminates' ply references, lay-up entries and
// results are updated when the ply references and lay-up expansion exist.
void LamUpdateAfterPlyChange(Handle, Handle)
{
}
