// The view that failure criteria defined by rule files and Python scripts
// have of the evaluation in progress: the trial stresses and strains of the
// current point, the strength limits of the current layer, the report of the
// failure index, and the extension-value names of the options item.
#include "failure/fpf_internal.h"

#include <cstring>

namespace {

constexpr int STRENGTH_LIMITS = 7;

// The active state while an evaluation holds it, else null.
FailureEvalState* ActiveState()
{
    return IsFailureEvalActive() ? activeFailureState : nullptr;
}

// Position 1 to 5 of a stress component or its code (12, 31, 23).
int StressPosition(int component)
{
    switch (component) {
    case 12:
        return 3;
    case 31:
        return 4;
    case 23:
        return 5;
    default:
        return component;
    }
}

// The options item's extension-name tables: layer values, then laminate
// values, each in the order "double", "int", "string".
constexpr const char* ExtValueTypes[] = {"double", "int", "string", nullptr};
constexpr int ExtValueTables[2][3] = {
    {VRG_Ext_LayFPF_D, VRG_Ext_LayFPF_I, VRG_Ext_LayFPF_S},
    {VRG_Ext_LamFPF_D, VRG_Ext_LamFPF_I, VRG_Ext_LamFPF_S},
};

} // namespace

double GetExtPointStress(int component)
{
    int position = StressPosition(component);
    if (ActiveState() == nullptr || position < 1 || position > 5)
        return 0.0;
    return trialStress[position - 1];
}

double GetExtPointStrain(int component)
{
    int position = component == 12 ? 3 : component;
    if (ActiveState() == nullptr || position < 1 || position > 3)
        return 0.0;
    return trialStrain[position - 1];
}

int GetStressLimitKind(const char* letter, int kind)
{
    if (letter == nullptr || letter[0] == '\0')
        return 4;
    switch (letter[0]) {
    case 'T':
    case 't':
        if (kind == 1)
            return 0;
        break;
    case 'C':
    case 'c':
        if (kind == 2)
            return 3;
        break;
    default:
        if (kind == 12)
            return 4;
        if (kind == 31)
            return 5;
        if (kind == 23)
            return 6;
        break;
    }
    return kind >= 0 && kind < STRENGTH_LIMITS ? kind : -1;
}

double GetExtStressLimit(const char* letter, int kind, int strains)
{
    const FailureEvalState* state = ActiveState();
    int position = GetStressLimitKind(letter, kind);
    if (state == nullptr || position < 0)
        return 0.0;
    return strains != 0 ? state->strainAllowables[position] : state->strengths[position];
}

void SetExtFailureIndex(double value)
{
    FailureEvalState* state = ActiveState();
    if (state == nullptr || state->resultKind < 0 || state->resultKind >= MAX_RESULT_KINDS)
        return;
    state->kindValue[state->resultKind] = value;
}

void SetExtFailureIndexWithMode(double value, const char* text)
{
    if (text == nullptr) {
        SetExtFailureIndex(value);
        return;
    }
    if (ActiveState() != nullptr)
        SetFailureFuncValue(text, 1, value);
}

Handle GetExtEvalPly()
{
    const FailureEvalState* state = ActiveState();
    return state != nullptr ? state->ply : nullptr;
}

int FindStringInList(const char* const* list, const char* s)
{
    if (list == nullptr || s == nullptr)
        return -1;
    for (int i = 0; list[i] != nullptr; ++i)
        if (std::strcmp(list[i], s) == 0)
            return i;
    return -1;
}

int AddFailureFuncExtValue(int laminate, const char* type, const char* name)
{
    int column = FindStringInList(ExtValueTypes, type);
    Handle options = GetCurrentItem(IT_GENERAL);
    if (column < 0 || name == nullptr || name[0] == '\0' || options == nullptr)
        return -1;
    int var = ExtValueTables[laminate != 0 ? 1 : 0][column];
    int position = GetItemTblCount(var, options);
    SetItemStrTblVar(var, options, position, name);
    return position;
}
