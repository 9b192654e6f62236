// The result levels of a mechanical joint analysis as a report reads them:
// the joint-load item (IT_MJLOADS) of the case, its fastener results
// (IT_MJFRES, one per laminate and fastener) and their hole-angle results
// (IT_MJLRSPRES). These functions make the right items current, running the
// analysis first when the case has no results yet.
#include "joint/joint.h"
#include "joint/mechjoint_internal.h"

#include "analysis/analysis.h"

#include <cstring>

namespace {

bool IsMechJointRunKind()
{
    return AnalysisRunState.runKind == 10 || AnalysisRunState.runKind == 11;
}

bool HasChild(Handle parent, int type)
{
    for (Handle item = parent != nullptr ? FirstChild(parent) : nullptr; item != nullptr; item = item->next)
        if (item->type == type)
            return true;
    return false;
}

bool SameName(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && a != NullText && b != NullText && std::strcmp(a, b) == 0;
}

// The laminate index (0 or 1) whose fastener result a report reads: the
// critical one of a failure result, else the one the run asked for, else the
// one the current laminate is in the joint.
int ReportedLaminate(Handle loads, bool critical)
{
    int laminate = critical ? GetItemIntVar(loads, VRCL_critical_lam) : -1;
    if (laminate == 0 || laminate == 1)
        return laminate;
    laminate = GetItemIntVar(loads, VRCL_current_lam);
    if (laminate == 0 || laminate == 1)
        return laminate;
    Handle current = GetCurrentItem(IT_LAMINATE);
    Handle joint = GetCurrentItem(IT_MJOINT);
    const char* name = current != nullptr ? GetItemStringVar(VRL_Name, current) : nullptr;
    if (joint != nullptr && SameName(name, GetItemStringVar(VRMJ_Lam1, joint)))
        return 0;
    if (joint != nullptr && SameName(name, GetItemStringVar(VRMJ_Lam2, joint)))
        return 1;
    return 0;
}

int ReportedFastener(Handle loads, bool critical)
{
    int fastener = critical ? GetItemIntVar(loads, VRCL_critical_fast) : -1;
    if (fastener >= 0 && fastener <= 100)
        return fastener;
    fastener = GetItemIntVar(loads, VRCL_current_fast);
    return fastener >= 0 && fastener <= 100 ? fastener : 0;
}

} // namespace

Handle GetFastenerResultItem(int laminate, int fastener)
{
    Handle loads = GetCurrentItem(IT_MJLOADS);
    for (Handle item = loads != nullptr ? FirstChild(loads) : nullptr; item != nullptr; item = item->next)
        if (item->type == IT_MJFRES && GetItemIntVar(item, VRCF_Laminate_i) == laminate &&
            GetItemIntVar(item, VRCF_Fastener) == fastener)
            return item;
    return nullptr;
}

void CheckMechJointResultPrereq()
{
    if (GetNthItem(0, IT_MJLOADS) == nullptr || (IsMechJointRunKind() && MechJointResultsAreStale()))
        RunAnalysisWithProgress();
}

void EvalMechJointLoadResults()
{
    CheckMechJointResultPrereq();
    Handle loads = GetCurrentItem(IT_MJLOADS);
    if (!HasChild(loads, IT_MJFRES))
        return;
    bool critical = GetIntVar(VRG_ResType) == 2;
    int laminate = ReportedLaminate(loads, critical);
    int fastener = ReportedFastener(loads, critical);
    Handle current = GetCurrentItem(IT_MJFRES);
    if (current != nullptr && GetItemIntVar(current, VRCF_Laminate_i) == laminate &&
        GetItemIntVar(current, VRCF_Fastener) == fastener)
        return;
    Handle result = GetFastenerResultItem(laminate, fastener);
    if (result != nullptr)
        SetCurrentItem(result);
}

void EvalMechJointResults()
{
    if (!IsMechJointRunKind())
        return;
    EvalMechJointLoadResults();
    Handle fastenerResult = GetCurrentItem(IT_MJFRES);
    if (!HasChild(fastenerResult, IT_MJLRSPRES))
        return;
    Handle angleResult = FindItemByDoubleVar(GetDoubleVar(VRG_ntc_phi), VRCR_theta, IT_MJLRSPRES);
    if (angleResult != nullptr)
        SetCurrentItem(angleResult);
}
