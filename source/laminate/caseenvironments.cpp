// Whether the plies of the current case use environment property sets or
// strength sets other than the nominal ones.
#include "laminate/laminate.h"

#include "editors/editors.h"
#include "store/store.h"

#include <cstring>

namespace {

// Whether the text is set and differs from "Nominal" (exact comparison).
bool NamesOtherThanNominal(const char* text)
{
    return text != nullptr && text != NullText && std::strcmp(text, "Nominal") != 0;
}

// 1 as soon as the test holds for a ply of the current case, else 0.
template <typename Test>
int AnyPlyOfCase(Test test)
{
    if (CurrentCase == nullptr)
        return 0;
    for (Handle ply = FirstChild(CurrentCase); ply != nullptr; ply = ply->next)
        if (ply->type == IT_PLY && test(ply))
            return 1;
    return 0;
}

} // namespace

int HasNonNominalPlyEnvironment()
{
    return AnyPlyOfCase([](Handle ply) {
        Handle set = FindPlyEnvironment(ply, GetItemDoubleVarDirect(VRP_Env_Temp, ply),
                                        GetItemDoubleVarDirect(VRP_Env_Moist, ply));
        return set != nullptr && NamesOtherThanNominal(GetItemStringVar(VRPV_Name, set));
    });
}

int HasNonNominalStrengthSet()
{
    return AnyPlyOfCase([](Handle ply) {
        for (Handle set = FirstChild(ply); set != nullptr; set = set->next)
            if (set->type == IT_PLYENVIRON && NamesOtherThanNominal(GetItemStringVar(VRPV_StrengthSetName, set)))
                return true;
        return false;
    });
}
