// The rule functions of failure criteria defined by rule files: defining a
// criterion and its extension values, reading the current point's stresses,
// strains and strength limits, and reporting the failure index.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "failure/failure.h"
#include "store/store.h"

#include <string>

namespace {

// The strength or failure-strain limit named by the letter and kind arguments.
double LimitOfArguments(void* environment, int strains)
{
    const std::string letter = LexemeArgument(environment, 1);
    // Argument 2 is read as an integer; strains is 0 when get-stress-limit calls and 1 when
    // get-strain-limit does.
    return GetExtStressLimit(letter.c_str(), IntArgument(environment, 2), strains);
}

} // namespace

// Backs def-failure-function, whose arguments are code, name and flags in that order; a rejected
// call returns without a message and defines nothing.
void InitFailureFuncClp(void* environment)
{
    const std::string code = LexemeArgument(environment, 1);
    const std::string name = LexemeArgument(environment, 2);
    const long long flags = EnvRtnLong(environment, 3);
    // The flags must fit 32 bits before the cast: -1 would turn into 0xffffffff and 4294967296
    // into 0, so both are refused here.
    if (code.empty() || name.empty() || flags < 0 || flags > 0xffffffffLL)
        return;
    AddExtFailureCriterion(code.c_str(), name.c_str(), static_cast<uint32_t>(flags), 1);
}

void SetFFuncValueClp(void* environment)
{
    SetExtFailureIndex(EnvRtnDouble(environment, 1));
}

// Unlike set-ffunc-value, this form reports the index together with a failure mode text, and it
// leaves the index untouched when argument 1 is not a number.
void SetFFuncValueFFMClp(void* environment)
{
    double value = 0.0;
    if (!NumberArgument(environment, 1, value))
        return;
    const std::string mode = LexemeArgument(environment, 2);
    SetExtFailureIndexWithMode(value, mode.c_str());
}

double GetStressClp(void* environment)
{
    return GetExtPointStress(static_cast<int>(EnvRtnLong(environment, 1)));
}

double GetStrainClp(void* environment)
{
    return GetExtPointStrain(static_cast<int>(EnvRtnLong(environment, 1)));
}

double GetStressLimitClp(void* environment)
{
    return LimitOfArguments(environment, 0);
}

double GetStrainLimitClp(void* environment)
{
    return LimitOfArguments(environment, 1);
}

// Scope 0 marks a layer value, where add-lam-ffext passes 1. The rule gets 1 back, not the
// position. Rules give the name first, but AddFailureFuncExtValue takes the kind first.
int AddLayerFFExtClp(void* environment)
{
    const std::string name = LexemeArgument(environment, 1);
    const std::string kind = LexemeArgument(environment, 2);
    AddFailureFuncExtValue(0, kind.c_str(), name.c_str());
    return 1;
}

// Hands the position back to the rule, with a negative result turned into 0.
int AddLamFFExtClp(void* environment)
{
    const std::string name = LexemeArgument(environment, 1);
    const std::string kind = LexemeArgument(environment, 2);
    const int position = AddFailureFuncExtValue(1, kind.c_str(), name.c_str());
    return position < 0 ? 0 : position;
}

// Takes no rule arguments: the ply comes from the evaluation state, and 0 is returned while there
// is none.
int GetMechBehaviorClp(void*)
{
    Handle ply = GetExtEvalPly();
    return ply != nullptr ? GetItemIntVar(ply, VRP_Mechanical) : 0;
}

// Returns the symbol (NULL) both without a ply and for a ply without a name, so a rule cannot tell
// the two apart.
void* GetPlyIDClp(void* environment)
{
    Handle ply = GetExtEvalPly();
    const char* name = ply != nullptr ? GetItemStringVar(VRP_Name, ply) : nullptr;
    return EnvAddSymbol(environment, name != nullptr ? name : "(NULL)");
}

// Serves both get-layer-stress, whose argument 2 is a component number, and get-layer-stress-xy,
// whose argument 2 is a component name.
double GetLayerStressClp(void* environment)
{
    const int layer = IntArgument(environment, 1);
    const int point = IntArgument(environment, 3);
    double component = 0.0;
    // A number wins over a name; the cast drops decimals, so 2.0 and 2.9 both select component 2.
    if (NumberArgument(environment, 2, component))
        return GetEvalStressComponent(static_cast<int>(component), layer, point);
    return GetFailureStateValue(layer, point, LexemeArgument(environment, 2).c_str());
}

// Same two-way choice as GetLayerStressClp, for get-layer-strain and get-layer-strain-xy.
double GetLayerStrainClp(void* environment)
{
    const int layer = IntArgument(environment, 1);
    const int point = IntArgument(environment, 3);
    double component = 0.0;
    if (NumberArgument(environment, 2, component))
        return GetEvalStrainComponent(static_cast<int>(component), layer, point);
    return GetFailureStateStrain(layer, point, LexemeArgument(environment, 2).c_str());
}

// Has no layer or point argument, so -1 is passed for both.
double GetStressXYClp(void* environment)
{
    return GetFailureStateValue(-1, -1, LexemeArgument(environment, 1).c_str());
}

double GetStrainXYClp(void* environment)
{
    return GetFailureStateStrain(-1, -1, LexemeArgument(environment, 1).c_str());
}

double GetLayerPropertyDClp(void* environment)
{
    return GetExtLayerDouble(IntArgument(environment, 1), LexemeArgument(environment, 2).c_str());
}

int GetLayerPropertyIClp(void* environment)
{
    return GetExtLayerInt(IntArgument(environment, 1), LexemeArgument(environment, 2).c_str());
}

void* GetLayerPropertySClp(void* environment)
{
    const std::string text = GetExtLayerText(IntArgument(environment, 1), LexemeArgument(environment, 2).c_str());
    // The engine's symbol is returned, not text.c_str(), because the local string is destroyed on
    // return.
    return EnvAddSymbol(environment, text.c_str());
}

double GetLaminatePropDClp(void* environment)
{
    return GetExtLaminateDouble(LexemeArgument(environment, 1).c_str());
}

int GetLaminatePropIClp(void* environment)
{
    return GetExtLaminateInt(LexemeArgument(environment, 1).c_str());
}

void* GetLaminatePropSClp(void* environment)
{
    const std::string text = GetExtLaminateText(LexemeArgument(environment, 1).c_str());
    return EnvAddSymbol(environment, text.c_str());
}

double GetLaminateStressStrainClp(void* environment)
{
    return GetExtLaminateLoad(LexemeArgument(environment, 1).c_str());
}

void CreateFailureModeArrayClp(void* environment)
{
    const long long count = EnvRtnLong(environment, 1);
    // Zero and negative counts allocate nothing; the upper bound keeps the cast to int exact.
    if (count >= 1 && count <= 0x7fffffffLL)
        AllocFailureModeArray(static_cast<int>(count));
}

void InitFailureModeClp(void* environment)
{
    const std::string name = LexemeArgument(environment, 1);
    const std::string text = LexemeArgument(environment, 2);
    // A mode needs both its name and its text; with either one empty nothing is added.
    if (!name.empty() && !text.empty())
        AddFailureMode(name.c_str(), text.c_str());
}
