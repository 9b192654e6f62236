// The table of the program's rule functions and their registration in the
// engine environment.
#include "rules/rules.h"
#include "rules/rules_internal.h"

namespace {

// One rule function: the name rules call it by, the engine's return-type code
// ('v' none, 'i' integer, 'd' float, 's' string, 'm' multifield, 'u' any), the
// implementing function, its name as a text (the engine shows it in listings)
// and the argument restriction in the engine's format (minimum and maximum
// count, then the default argument type and the types of arguments 1, 2, ...),
// or null for none.
struct ClipsFunction {
    const char* name;
    char returnType;
    int (*function)(void* environment);
    const char* functionName;
    const char* restriction;
};

// The engine calls a function through the type its return-type code names;
// the table keeps every function under the one type the engine registers
// (passing through the generic function type void (*)()).
template <class Function>
int (*Registered(Function* function))(void*)
{
    return reinterpret_cast<int (*)(void*)>(reinterpret_cast<void (*)()>(function));
}

// Closed by a row with a null name. The families of rule functions add their
// rows here.
const ClipsFunction ClipsFunctionTable[] = {
    // store access
    {"get-double-var", 'd', Registered(GetDoubleVarClp), "GetDoubleVarClp", "11i"},
    // micromechanical models
    {"define-micmec-model", 'v', Registered(ClpDefUserMMModel), "ClpDefUserMMModel", "22s"},
    {"get-fiber-eng-const", 'd', Registered(GetFiberEngConstClp), "GetFiberEngConstClp", "11u"},
    {"get-matrix-eng-const", 'd', Registered(GetMatrixEngConstClp), "GetMatrixEngConstClp", "11u"},
    {"get-volume-fraction", 'd', Registered(GetVolumeFractionClp), "GetVolumeFractionClp", "11i"},
    {"get-correction", 'd', Registered(GetCorrectionClp), "GetCorrectionClp", "11i"},
    {"get-f-1", 'd', Registered(GetF1Clp), "GetF1Clp", nullptr},
    {"set-ply-eng-const", 'v', Registered(SetPlyEngConstClp), "SetPlyEngConstClp", "22u"},
    // failure criteria defined by rule files
    {"create-failure-mode-array", 'v', Registered(CreateFailureModeArrayClp), "CreateFailureModeArrayClp", "11i"},
    {"def-failure-mode", 'v', Registered(InitFailureModeClp), "InitFailureModeClp", "22s"},
    {"def-failure-function", 'v', Registered(InitFailureFuncClp), "InitFailureFuncClp", "33iss"},
    {"set-ffunc-value", 'v', Registered(SetFFuncValueClp), "SetFFuncValueClp", "11n"},
    {"set-ffunc-valffm", 'v', Registered(SetFFuncValueFFMClp), "SetFFuncValueFFMClp", "22uns"},
    {"get-stress", 'd', Registered(GetStressClp), "GetStressClp", "11i"},
    {"get-strain", 'd', Registered(GetStrainClp), "GetStrainClp", "11i"},
    {"get-stress-limit", 'd', Registered(GetStressLimitClp), "GetStressLimitClp", "22u"},
    {"get-strain-limit", 'd', Registered(GetStrainLimitClp), "GetStrainLimitClp", "22u"},
    {"add-layer-ffext", 'i', Registered(AddLayerFFExtClp), "AddLayerFFExtClp", "22s"},
    {"add-lam-ffext", 'i', Registered(AddLamFFExtClp), "AddLamFFExtClp", "22s"},
    {"get-layer-stress", 'd', Registered(GetLayerStressClp), "GetLayerStressClp", "33i"},
    {"get-layer-strain", 'd', Registered(GetLayerStrainClp), "GetLayerStrainClp", "33i"},
    {"get-layer-stress-xy", 'd', Registered(GetLayerStressClp), "GetLayerStressClp", "33iis"},
    {"get-layer-strain-xy", 'd', Registered(GetLayerStrainClp), "GetLayerStrainClp", "33iis"},
    {"get-stress-xy", 'd', Registered(GetStressXYClp), "GetStressXYClp", "11s"},
    {"get-strain-xy", 'd', Registered(GetStrainXYClp), "GetStrainXYClp", "11s"},
    {"get-layer-property-d", 'd', Registered(GetLayerPropertyDClp), "GetLayerPropertyDClp", "22iis"},
    {"get-layer-property-i", 'i', Registered(GetLayerPropertyIClp), "GetLayerPropertyIClp", "22iis"},
    {"get-layer-property-s", 's', Registered(GetLayerPropertySClp), "GetLayerPropertySClp", "22iis"},
    {"get-lam-property-d", 'd', Registered(GetLaminatePropDClp), "GetLaminatePropDClp", "11s"},
    {"get-lam-property-i", 'i', Registered(GetLaminatePropIClp), "GetLaminatePropIClp", "11s"},
    {"get-lam-property-s", 's', Registered(GetLaminatePropSClp), "GetLaminatePropSClp", "11s"},
    {"get-lam-stress-strain", 'd', Registered(GetLaminateStressStrainClp), "GetLaminateStressStrainClp", "11s"},
    {"get-mech-behavior", 'i', Registered(GetMechBehaviorClp), "GetMechBehaviorClp", nullptr},
    {"get-ply-id", 's', Registered(GetPlyIDClp), "GetPlyIDClp", nullptr},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

} // namespace

void RegisterClipsFunctions()
{
    void* environment = GetClipsEnvironment();
    if (!environment)
        return;
    for (const ClipsFunction* row = ClipsFunctionTable; row->name; ++row) {
        const bool restricted = row->restriction && row->restriction[0] && row->restriction[1];
        EnvDefineFunction2(environment, row->name, row->returnType, row->function,
                           row->functionName, restricted ? row->restriction : nullptr);
    }
}
