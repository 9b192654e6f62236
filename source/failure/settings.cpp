// The failure settings of the options item around an analysis: resetting the
// criterion choice, describing it as text, making sure a first-ply-failure
// result exists for the current settings, and dropping the results of the
// selected laminates when the settings change.
#include "failure/failure.h"

#include "analysis/analysis.h"
#include "laminate/laminate.h"

#include <cstdlib>

namespace {

// The per-class criterion settings of the options item and their defaults,
// in the order in which they are reset.
struct FailureClassRow {
    uint32_t classBit;
    int indexVar;
    int nameVar;
    int defaultCriterion;
};

constexpr FailureClassRow FailureClassRows[] = {
    {FCF_REINFORCED, VRG_FFuncN, VRG_FailureFunc, CRIT_TSAI_HILL},
    {FCF_CORE, VRG_FFuncNC, VRG_FailureFuncC, CRIT_NONE},
    {FCF_HOMOGENEOUS, VRG_FFuncNH, VRG_FailureFuncH, CRIT_VON_MISES},
    {FCF_HONEYCOMB, VRG_FFuncNCH, VRG_FailureFuncCH, CRIT_NONE},
    {FCF_UNIDIRECTIONAL, VRG_FFuncNUD, VRG_FailureFuncUD, CRIT_PUCK_2D},
    {FCF_ADHESIVE, VRG_FFuncNADH, VRG_FailureFuncADH, CRIT_NONE},
};

Handle OptionsItem()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

// A text of the options item, "(NULL)" when it has none.
const char* OptionText(Handle options, int var)
{
    const char* text = options != nullptr ? GetItemStringVar(var, options) : nullptr;
    return text != nullptr ? text : NullText;
}

const char* NameOrNull(const char* name)
{
    return name != nullptr ? name : NullText;
}

} // namespace

void ForEachSelectedLaminate(void (*action)())
{
    Handle remembered = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    const Array* selection = AnalysisSelection.laminates;
    for (int i = 0; selection != nullptr && i < selection->count; ++i) {
        Handle item = GetHandleArrayElem(selection, i);
        if (item == nullptr || item->type != IT_LAMINATE)
            continue;
        SetCurrentItem(item);
        action();
    }
    if (remembered != nullptr)
        SetCurrentItem(remembered);
}

void ApplyFailureSettings()
{
    double theta = LaminateAnalysisAngle();
    if (LamFindFailureResult(1) == 0) {
        LamCalcFPF(theta);
        LamFindFailureResult(1);
    }
    if (GetIntVar(VRG_DDF) != 0)
        LamEvalFailureResult(theta);
}

void ApplyFailureSettingsBeforeLaminate()
{
    double theta = LaminateAnalysisAngle();
    if (LamFindFailureResult(1) != 0) {
        if (GetIntVar(VRG_DDF) != 0)
            LamEvalFailureResult(theta);
        return;
    }
    LamCalcFPF(theta);
    // The look-up only selects the result; LamEvalFailureResult reads the
    // selection.
    if (GetIntVar(VRG_DDF) != 0) {
        LamFindFailureResult(1);
        LamEvalFailureResult(theta);
    }
}

const char* FailureCriterionName(int index)
{
    const FailureCriterion* entry = GetFailureCriteria();
    for (; entry != nullptr && entry->index >= 0; ++entry)
        if (entry->index == index)
            return entry->name;
    return nullptr;
}

int ResetFailureCriterionSelection()
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return 0;
    int result = 1;
    for (const FailureClassRow& row : FailureClassRows) {
        SetItemIntVar(row.indexVar, row.defaultCriterion, options);
        const char* name = FailureCriterionName(row.defaultCriterion);
        if (name == nullptr)
            result = 0;
        // Clearing the name hands the old text back to be freed.
        free(SetItemStringVar(row.nameVar, options, name));
    }
    ClearItemTblVar(VRG_FailureFunctionsC, options);
    SetItemIntVar(VRG_MultipleCrit, 0, options);
    SetItemIntVar(VRG_MultiFFPlyType, 0, options);
    return result;
}

std::string FailureSettingsText(int index)
{
    Handle options = OptionsItem();
    bool multiple = GetItemIntVar(options, VRG_MultipleCrit) != 0;
    int multipleClass = GetItemIntVar(options, VRG_MultiFFPlyType);
    std::string text = multiple && multipleClass == 1 ? NameOrNull(FailureCriterionName(index))
                                                      : OptionText(options, VRG_FailureFuncUD);
    int other = multiple && multipleClass == 12 ? index : GetItemIntVar(options, VRG_FFuncN);
    text += "; ";
    text += NameOrNull(FailureCriterionName(other));
    for (int var : {VRG_FailureFuncH, VRG_FailureFuncCH, VRG_FailureFuncC, VRG_FailureFuncADH}) {
        text += "; ";
        text += OptionText(options, var);
    }
    return text;
}

void LamListDeleteResults()
{
    ForEachSelectedLaminate(LamDeleteResults);
}

void ReassignSelectedLaminateCriteria()
{
    ForEachSelectedLaminate(LamAssignFailureFuncs);
}
