// Micromechanical models written in rules: the rule functions with which a
// rule file declares a model, reads the fibre, the matrix and the fractions and
// stores the ply constants it estimates; the loading of the model file
// extmmmod.clp; and the call of a model of either kind.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "gui/app.h"
#include "laminate/laminate.h"
#include "python/python.h"
#include "store/store.h"

#include <string>

namespace {

// A key of get-fiber-eng-const or get-matrix-eng-const and its variable.
struct ConstantKey {
    const char* key;
    int var;
};

constexpr ConstantKey FiberConstantKeys[] = {
    {"Efl", VRFI_E_l},         {"Eft", VRFI_E_t},         {"Gflt", VRFI_G_lt},
    {"Gftt", VRFI_G_tt},       {"nuflt", VRFI_nu_lt},     {"nuftt", VRFI_nu_tt},
    {"alphafl", VRFI_alpha_l}, {"alphaft", VRFI_alpha_t}, {"betafl", VRFI_beta_l},
    {"betaft", VRFI_beta_t},
};

constexpr ConstantKey MatrixConstantKeys[] = {
    {"Em", VRMA_E},         {"Gm", VRMA_G},       {"num", VRMA_nu},
    {"alpham", VRMA_alpha}, {"betam", VRMA_beta},
};

// The current item's value of the variable the key names; DBL_MAX for a key
// that names none.
template <size_t N>
double ConstantOfKey(void* environment, const ConstantKey (&keys)[N])
{
    const std::string key = LexemeArgument(environment, 1);
    for (const ConstantKey& row : keys)
        if (key == row.key)
            return GetDoubleVar(row.var);
    return DBL_MAX;
}

} // namespace

void ClpDefUserMMModel(void* environment)
{
    const std::string name = LexemeArgument(environment, 1);
    const std::string function = LexemeArgument(environment, 2);
    MicMecDefineModel(name.c_str(), function.c_str(), MICMEC_RULES);
}

double GetFiberEngConstClp(void* environment)
{
    return ConstantOfKey(environment, FiberConstantKeys);
}

double GetMatrixEngConstClp(void* environment)
{
    return ConstantOfKey(environment, MatrixConstantKeys);
}

double GetVolumeFractionClp(void* environment)
{
    return MicMecModelVolumeFraction(static_cast<int>(EnvRtnLong(environment, 1)));
}

double GetCorrectionClp(void* environment)
{
    return MicMecModelCorrection(static_cast<int>(EnvRtnLong(environment, 1)));
}

double GetF1Clp(void*)
{
    return MicMecModelDirectionality();
}

void SetPlyEngConstClp(void* environment)
{
    const std::string name = LexemeArgument(environment, 1);
    const int var = name.empty() ? -1 : GetVarId(("vrmr_" + name).c_str());
    double value = 0.0;
    if (var < 0 || !NumberArgument(environment, 2, value)) {
        AppMessage(nullptr, "Invalid parameter in CLIPS code 'set-ply-eng-const %s'",
                   name.empty() ? "<empty>" : name.c_str());
        return;
    }
    SetDoubleVar(var, value);
}

double GetDoubleVarClp(void* environment)
{
    const int var = static_cast<int>(EnvRtnLong(environment, 1));
    EvaluateVar(var);
    return GetDoubleVar(var);
}

int InitMicromechanicsExtension()
{
    void* environment = GetClipsEnvironment();
    if (environment == nullptr || !LoadFromClipsPath("extmmmod.clp"))
        return 0;
    CallMainRuleFunction(environment, "init-micmec-models", "");
    CallMainRuleFunction(environment, "load-micromechanic-clp", "");
    return 1;
}

void CallMicromechanicsModel(int index)
{
    std::string function;
    int kind = 0;
    MicMecGetModel(index, function, kind);
    if (kind == MICMEC_RULES) {
        if (void* environment = GetClipsEnvironment())
            CallMainRuleFunction(environment, "micromechanics", function.c_str());
    } else if (kind == MICMEC_PYTHON) {
        CallPythonMicromechanicsModel(function.c_str());
    }
}
