// Calculator built-ins of report macros that ask whether the data of the
// current objects exist, convert the current load part, or compute a laminate
// or ply at an angle: one table row per word, each a bridge to one function of
// the laminate mechanics or the load editors.
#include "macro/words_internal.h"

#include "editors/editors.h"
#include "laminate/laminate.h"

#include <cstring>
#include <iterator>

namespace {

int ConstLoad()
{
    return HasConstExternalLoad() || HasConstThermalLoad() || HasConstMoistureLoad();
}
int ConstInternalLoad()
{
    return HasConstThermalLoad() || HasConstMoistureLoad();
}
int VarInternalLoad()
{
    return HasVarThermalLoad() || HasVarMoistureLoad();
}

// 1 for the load types whose moments are part of the load (forces with
// moments 1 and strains 4 always, forces 2 and normalised stresses 3 when the
// part has external loads), 0 for axial loads 0, other types or no load.
int NoZeroMoments(int (*hasExternal)())
{
    if (GetCurrentItem(IT_LOADING) == nullptr)
        return 0;
    switch (GetIntVar(VRD_Type)) {
    case 1:
    case 4:
        return 1;
    case 2:
    case 3:
        return hasExternal() != 0;
    default:
        return 0;
    }
}
int ConstNoZeroMoments()
{
    return NoZeroMoments(HasConstExternalLoad);
}
int VarNoZeroMoments()
{
    return NoZeroMoments(HasVarExternalLoad);
}

// The current laminate's plies pass both predicates; the second is asked
// only when the first passed for every ply.
int LaminatePliesPassBoth(PlyPredicate first, PlyPredicate second)
{
    return CheckLaminatePlies(first) && CheckLaminatePlies(second);
}
int Lam2DStiff()
{
    return CheckLaminatePlies(CheckPlyInPlaneConstants);
}
int Lam2DThermal()
{
    return LaminatePliesPassBoth(CheckPlyInPlaneConstants, CheckPlyThermalExpansion);
}
int Lam2DMoisture()
{
    return LaminatePliesPassBoth(CheckPlyInPlaneConstants, CheckPlyMoistureExpansion);
}
int LamOopShear()
{
    return CheckLaminatePlies(CheckPlyTransverseShearModuli);
}
int LamThermalConductivity()
{
    return CheckLaminatePlies(CheckPlyThermalConductivity);
}
int Ply2DEng()
{
    return CheckPlyInPlaneConstants(nullptr);
}
int Ply2DThermal()
{
    return CheckPlyThermalExpansion(nullptr);
}
int Ply2DMoisture()
{
    return CheckPlyMoistureExpansion(nullptr);
}
int PlyThermalConductivity()
{
    return CheckPlyThermalConductivity(nullptr);
}
int Ply3DEng()
{
    return CheckPly3DConstants(nullptr);
}

// A load-part conversion: 0 when no load part is current.
template <int (*Convert)()>
int OnLoadPart()
{
    if (GetCurrentItem(IT_LOADPART) == nullptr)
        return 0;
    return Convert();
}

int OopShearAt(double theta)
{
    LamCalcOopShear(theta);
    return 1;
}

} // namespace

const MacroPredicateRow MacroPredicateRows[] = {
    {"calc_lco_1", OnLoadPart<LoadPartMomentsAddOffset>},
    {"calc_lco_1a", OnLoadPart<LoadPartMomentsSubOffset>},
    {"calc_ssc_1", OnLoadPart<LoadPartToNominalStresses>},
    {"calc_ssc_2", OnLoadPart<LoadPartFromNominalStresses>},
    {"calc_ssc_3", OnLoadPart<LoadPartScaleHalfHeight>},
    {"calc_ssc_4", OnLoadPart<LoadPartScaleInvHalfHeight>},
    {"islam2dmoisture", Lam2DMoisture},
    {"islam2dstiff", Lam2DStiff},
    {"islam2dthermal", Lam2DThermal},
    {"islamooshear", LamOopShear},
    {"islamthermalconductivity", LamThermalConductivity},
    {"isply2deng", Ply2DEng},
    {"isply2dmoisture", Ply2DMoisture},
    {"isply2dthermal", Ply2DThermal},
    {"isplythermalconductivity", PlyThermalConductivity},
    {"isply3deng", Ply3DEng},
    {"isfiber2deng", CheckFiberEngConstants},
    {"isfiber2dmoisture", CheckFiberMoistureCoeffs},
    {"isfiber2dthermal", CheckFiberThermalCoeffs},
    {"isfiber3deng", CheckFiber3DConstants},
    {"ismatrixeng", CheckMatrixEngConstants},
    {"isloadconst", ConstLoad},
    {"isloadconstexternal", HasConstExternalLoad},
    {"isloadconstinternal", ConstInternalLoad},
    {"isloadconstmoisture", HasConstMoistureLoad},
    {"isloadconstnozeronm", ConstNoZeroMoments},
    {"isloadconstthermal", HasConstThermalLoad},
    {"isloadvarexternal", HasVarExternalLoad},
    {"isloadvarinternal", VarInternalLoad},
    {"isloadvarmoisture", HasVarMoistureLoad},
    {"isloadvarnozeronm", VarNoZeroMoments},
    {"isloadvarthermal", HasVarThermalLoad},
};
static_assert(std::size(MacroPredicateRows) == MACRO_PREDICATE_ROWS);

const MacroAngleCalcRow MacroAngleCalcRows[] = {
    {"lamcalc2dmoisture", LamCalc2DMoisture}, {"lamcalc2dstiff", LamCalc2DStiff},
    {"lamcalc2dthermal", LamCalc2DThermal},   {"lamcalcooshear", OopShearAt},
    {"lamloadcalc", LamLoadCalc},             {"plycalc2deng", PlyCalc2DEng},
    {"plycalc2dmoisture", PlyCalc2DMoisture}, {"plycalc2dthermal", PlyCalc2DThermal},
    {"plycalc3deng", PlyCalc3DEng},
};
static_assert(std::size(MacroAngleCalcRows) == MACRO_ANGLE_CALC_ROWS);

int FindMacroPredicate(const char* word)
{
    for (int n = 0; n < MACRO_PREDICATE_ROWS; ++n)
        if (std::strcmp(MacroPredicateRows[n].word, word) == 0)
            return n;
    return -1;
}

int FindMacroAngleCalc(const char* word)
{
    for (int n = 0; n < MACRO_ANGLE_CALC_ROWS; ++n)
        if (std::strcmp(MacroAngleCalcRows[n].word, word) == 0)
            return n;
    return -1;
}
