// Strength allowables of a laminate: the first-failure values of each in-plane
// resultant acting alone, held in the laminate's allowables item.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

// provisional: the failure analysis of the fourteen unit load cases on a
// temporary loading is not built yet; a new allowables item is created with
// its values undefined.
void LamCalcStrengthAllowables()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    Handle existing = NthChildOfType(laminate, IT_STRENGTH, 0);
    if (existing != nullptr) {
        SetCurrentItem(existing);
        return;
    }
    CreateStoreItem(IT_STRENGTH);
}
