// The failure-criterion description texts of the options item: the criteria
// per ply class and the parameters of the criteria in use.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "failure/failure.h"
#include "store/store.h"

#include <cstdio>
#include <string>

namespace {

Handle OptionsItem()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

bool InMultipleRunFor(Handle options, int plyType)
{
    return GetItemIntVar(options, VRG_MultipleCrit) != 0 && GetItemIntVar(options, VRG_MultiFFPlyType) == plyType;
}

bool ListHolds(Handle options, int criterion)
{
    for (int i = 0; i < GetItemTblCount(VRG_FailureFunctionsI, options); ++i)
        if (GetItemIntTblVar(VRG_FailureFunctionsI, options, i) == criterion)
            return true;
    return false;
}

// The "%.6g" text of each value, joined by "/".
std::string JoinedValues(Handle options, std::initializer_list<int> vars)
{
    std::string text;
    for (int var : vars) {
        char value[32];
        std::snprintf(value, sizeof value, "%.6g", GetItemDoubleVar(var, options));
        if (!text.empty())
            text += "/";
        text += value;
    }
    return text;
}

} // namespace

int IsFailureCriterionInUse(int criterion)
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return 0;
    struct ReinforcedClass {
        int plyType;
        int var;
    };
    for (ReinforcedClass rc : {ReinforcedClass{1, VRG_FFuncNUD}, ReinforcedClass{12, VRG_FFuncN}}) {
        bool used = InMultipleRunFor(options, rc.plyType) ? ListHolds(options, criterion)
                                                          : GetItemIntVar(options, rc.var) == criterion;
        if (used)
            return 1;
    }
    for (int var : {VRG_FFuncNC, VRG_FFuncNH, VRG_FFuncNCH, VRG_FFuncNADH})
        if (GetItemIntVar(options, var) == criterion)
            return 1;
    return 0;
}

void FormatFailureParamsText()
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return;
    std::string criteria = FailureCriteriaSummary(1);
    SetItemStringVar(VRG_FailureFuncDesc, options, criteria.c_str());

    std::string parameters;
    if (IsFailureCriterionInUse(CRIT_PUCK_2D) || IsFailureCriterionInUse(CRIT_PUCK_3D))
        parameters = "p_TII+/TII-/TT-/s/M(carbon)=" +
                     JoinedValues(options, {VRG_pTIIt_c, VRG_pTIIc_c, VRG_pTTc_c, VRG_p_s_c, VRG_p_M_c}) +
                     ";(other)=" +
                     JoinedValues(options, {VRG_pTIIt_g, VRG_pTIIc_g, VRG_pTTc_g, VRG_p_s_g, VRG_p_M_g});
    if (IsFailureCriterionInUse(CRIT_TSAI_WU)) {
        if (!parameters.empty())
            parameters += ";";
        parameters += "Tsai-Wu F_12*=" + JoinedValues(options, {VRG_Tsai_Wu_F_12});
    }
    SetItemStringVar(VRG_FailureFuncCritDesc, options, parameters.c_str());
}
