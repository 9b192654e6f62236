// The metal-sandwich results of a laminate load response: the result items
// per laminate, loading, load type and angle, and the sums of both load
// parts.
#include "special/special.h"

#include "laminate/laminate.h"

#include <cfloat>

namespace {

// The stresses that the result of both parts sums; face sheet values are not
// summed.
constexpr int SummedStresses[] = {
    VRMS_sig_xtc, VRMS_sig_xcc, VRMS_sig_xbc, VRMS_sig_zxtc, VRMS_sig_zxcc, VRMS_sig_zxbc,
    VRMS_sig_bxt, VRMS_sig_bxb, VRMS_sig_eqft, VRMS_sig_eqfm, VRMS_sig_eqfb,
};

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// VRG_LamAngle of the options item as stored; 0 without one.
double StoredLaminateAngle()
{
    Handle options = CurrentOrNull(IT_GENERAL);
    return options != nullptr ? GetItemDoubleVar(VRG_LamAngle, options) : 0.0;
}

} // namespace

Handle FindOrCreateMetalSandwichResult(Handle laminate, Handle loading, int loadType, double angle)
{
    if (CurrentCase == nullptr)
        return nullptr;
    for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next)
        if (item->type == IT_MSWRES && GetItemPtrVar(VRMS_hLam, item) == laminate &&
            GetItemPtrVar(VRMS_hLoading, item) == loading && GetItemIntVar(item, VRMS_loadtype) == loadType &&
            GetItemDoubleVar(VRMS_Ltheta, item) == angle)
            return item;
    Handle item = CreateStoreItem(IT_MSWRES);
    if (item == nullptr)
        return nullptr;
    SetItemHandleVar(VRMS_hLam, item, laminate);
    SetItemHandleVar(VRMS_hLoading, item, loading);
    SetItemIntVar(VRMS_loadtype, loadType, item);
    SetItemDoubleVar(angle, VRMS_Ltheta, item);
    return item;
}

int ComputeMetalSandwichLoadResponse(int loadType)
{
    Handle laminate = CurrentOrNull(IT_LAMINATE);
    Handle loading = CurrentOrNull(IT_LOADING);
    if (laminate == nullptr || loading == nullptr)
        return 0;
    return FindOrCreateMetalSandwichResult(laminate, loading, loadType, StoredLaminateAngle()) != nullptr ? 1 : 0;
}

Handle GetMetalSandwichLoadResult()
{
    Handle laminate = CurrentOrNull(IT_LAMINATE);
    Handle loading = CurrentOrNull(IT_LOADING);
    if (laminate == nullptr || loading == nullptr)
        return nullptr;
    double angle = StoredLaminateAngle();
    Handle variable = FindOrCreateMetalSandwichResult(laminate, loading, LLR_VAR_ACT, angle);
    Handle constant = FindOrCreateMetalSandwichResult(laminate, loading, LLR_CONST_ACT, angle);
    Handle both = FindOrCreateMetalSandwichResult(laminate, loading, LLR_RES_ACT, angle);
    if (variable == nullptr || constant == nullptr || both == nullptr)
        return nullptr;
    for (int var : SummedStresses) {
        double v = GetItemDoubleVar(var, variable);
        double c = GetItemDoubleVar(var, constant);
        double sum = DBL_MAX;
        if (v != DBL_MAX || c != DBL_MAX)
            sum = (v != DBL_MAX ? v : 0.0) + (c != DBL_MAX ? c : 0.0);
        SetItemDoubleVar(sum, var, both);
    }
    return both;
}

double GetMetalSandwichCoreShearTerm()
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return DBL_MAX;
    Handle core = FindChildItemByName(CurrentCase, IT_PLY, VRP_Name, GetItemStringVar(VRL_MS_core, laminate));
    double h = GetItemDoubleVar(VRL_h, laminate);
    double G23 = core != nullptr ? GetItemDoubleVar(VRP_G_23, core) : DBL_MAX;
    return h != DBL_MAX && G23 != DBL_MAX ? h * G23 : DBL_MAX;
}
