// The applicability handlers: for each analysis kind the check knows, what it
// collects and which data it requires of the objects collected.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "joint/joint.h"
#include "laminate/laminate.h"
#include "special/special.h"

#include <cfloat>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Analysis flags of AddPlyRequirements and the load flags of CollectLoadFlags.
constexpr int Wrinkling = 0x20;
// The analysis flags repeat the values AddPlyRequirements tests and must stay equal to them,
// because they are handed over as a plain int.
constexpr int Degraded = 0x40;
constexpr int TransverseShear = 0x1000000;
// The load flags for moisture and heat equal the ply bits 0x10 and 0x8, but on a laminate the same
// loads become 0x40 and 0x20, so the handlers translate them one at a time.
constexpr int LoadMoisture = 0x10;
constexpr int LoadThermal = 0x8;
constexpr int LoadGradient = 0x40000000;
// Must equal the marker that AddPlyRequirements strips; with another value the failure criteria of
// the plies would not be consulted.
constexpr uint64_t Criteria = 0x20000;
constexpr uint64_t GradientConductivity = 0x40000000;

// Returns the raw integer, so it serves on/off options as well as CarpetPlot, which reads a result
// id with it. Without an options item the answer is 0.
int OptionSwitch(int var)
{
    Handle options = OptionsItem();
    return options != nullptr ? GetItemIntVar(options, var) : 0;
}

// Tests whether a number was entered, not whether it differs from zero, so a temperature of 0
// counts as given.
bool OptionDefined(int var)
{
    Handle options = OptionsItem();
    return options != nullptr && GetItemDoubleVar(var, options) != DBL_MAX;
}

int WrinklingFlag()
{
    return OptionSwitch(VRG_Wrinkling) != 0 ? Wrinkling : 0;
}

int DegradedFlag()
{
    return OptionSwitch(VRG_DLF) != 0 ? Degraded : 0;
}

bool IsAnyOf(int value, std::initializer_list<int> values)
{
    for (int v : values)
        if (value == v)
            return true;
    return false;
}

// The laminate masks of the load flags: thermal 0x20, moisture 0x40, thermal
// gradient 0x40000000.
uint64_t LaminateLoadMask(int loadFlags)
{
    // Each flag is translated separately, so loads with heat and moisture, flags 0x18, give 0x60.
    uint64_t mask = 0;
    if (loadFlags & LoadThermal)
        mask |= 0x20;
    if (loadFlags & LoadMoisture)
        mask |= 0x40;
    if (loadFlags & LoadGradient)
        mask |= GradientConductivity;
    return mask;
}

// Kinds 26 and 24: the in-plane data of the laminates' plies.
void LaminateBehaviour(int)
{
    // A 0 means there were no laminates to collect. The unchecked flag is set by then, so leaving
    // without requirements ends the check with 1.
    if (!CollectApplicabilityItems(6))
        return;
    // The zero mask still matters for kind 26, where AddLaminateRequirements adds the layer
    // conductivity in a distributed environment.
    AddLaminateRequirements(0);
    AddPlyRequirements(0x1, 0);
}

// Kind 25: the in-plane data of the selected plies.
void PlyExport(int)
{
    if (CollectApplicabilityItems(4))
        AddPlyRequirements(0x1, 0);
}

// Kind 63: carpet plots; strength results need the criteria, expansion
// results the expansion coefficients.
void CarpetPlot(int)
{
    if (!CollectApplicabilityItems(4))
        return;
    const int result = OptionSwitch(VRG_crp_resitem);
    uint64_t mask = 0x1;
    // A strength result puts the criteria marker beside the in-plane bit, giving 0x20001; an
    // expansion result keeps 0x1 and adds 0x8 or 0x10.
    if (IsAnyOf(result, {VRG_crp_sigxt, VRG_crp_sigxc, VRG_crp_sigyt, VRG_crp_sigyc, VRG_crp_tauxy, VRG_crp_epsxt,
                         VRG_crp_epsxc, VRG_crp_epsyt, VRG_crp_epsyc, VRG_crp_gamxy}))
        mask = 0x20001;
    if (IsAnyOf(result, {VRL_alpha_k_0_x, VRL_alpha_k_0_y}))
        mask |= 0x8;
    if (IsAnyOf(result, {VRL_beta_k_0_x, VRL_beta_k_0_y}))
        mask |= 0x10;
    // No laminates are collected for this kind, so a wrinkling criterion finds no core laminate
    // and adds nothing.
    AddPlyRequirements(mask, 0);
}

// Kinds 34, 35 (load response) and 41, 43, 42 (failure under loads; also the
// probabilistic load response 39).
void LoadResponse(int kind)
{
    if (!CollectApplicabilityItems(7))
        return;
    const int loadFlags = CollectLoadFlags();
    uint64_t mask = 0x1;
    if (loadFlags & LoadMoisture)
        mask |= 0x10;
    if (loadFlags & LoadThermal)
        mask |= 0x8;
    if (loadFlags & TransverseShear)
        mask |= 0x4;
    // This call must come before the criteria are added: it stores 0x4 on the plies, and
    // AnyPlyNeedsTransverseShear reads that bit back to choose the shear flag.
    AddPlyRequirements(mask, 0);
    // Kinds 34 and 35 need no strength data. Kind 39, which comes from Probabilistic, takes this
    // branch along with the failure kinds.
    if (kind != 34 && kind != 35) {
        const int flags =
            (AnyPlyNeedsTransverseShear() ? TransverseShear : 0) | DegradedFlag() | WrinklingFlag();
        AddPlyRequirements(Criteria, flags);
    }
    AddLaminateRequirements(LaminateLoadMask(loadFlags));
}

// Kinds 49, 53, 51, 52 (strength; also the probabilistic strength 40) and 45
// (envelope).
void Strength(int kind)
{
    if (!CollectApplicabilityItems(6))
        return;
    uint64_t mask = 0x20001;
    uint64_t laminateMask = 0;
    // An entered temperature needs data on both sides: the expansion coefficients of the plies and
    // the reference temperature of the laminate. Moisture below works the same way.
    if (OptionDefined(VRG_env_temp)) {
        mask |= 0x8;
        laminateMask |= 0x20;
    }
    if (OptionDefined(VRG_env_moist)) {
        mask |= 0x10;
        laminateMask |= 0x40;
    }
    int flags = DegradedFlag() | WrinklingFlag();
    // No loads are collected here, so transverse shear is assumed for the strength kinds and left
    // out for the envelope, kind 45. With the flag, criteria 9 and 10 also need the out-of-plane
    // shear allowables.
    if (kind != 45)
        flags |= TransverseShear;
    AddPlyRequirements(mask, flags);
    AddLaminateRequirements(laminateMask);
}

// Kinds 29 and 32: behaviour sensitivity; the varied ply property decides.
void BehaviourSensitivity(int)
{
    if (!CollectApplicabilityItems(6))
        return;
    // The first laminate alone tells which property is varied; without one the handler adds no
    // requirements.
    Handle first = ApplicabilityCopies.laminates != nullptr && ApplicabilityCopies.laminates->count > 0
                       ? GetHandleArrayElem(ApplicabilityCopies.laminates, 0)
                       : nullptr;
    if (first == nullptr)
        return;
    const int variable = GetItemIntVar(first, VRL_Variable);
    uint64_t mask = 0x1;
    // Varying VRP_alpha_1 gives 0x9, the in-plane data and the expansion coefficients; varying
    // VRP_beta_1 gives 0x11.
    if (IsAnyOf(variable, {VRP_alpha_1, VRP_alpha_2}))
        mask = 0x9;
    if (IsAnyOf(variable, {VRP_beta_1, VRP_beta_2}))
        mask |= 0x10;
    AddPlyRequirements(mask, 0);
    AddLaminateRequirements(0);
}

// Kinds 30 and 33: failure sensitivity under the loads.
void FailureSensitivity(int)
{
    if (!CollectApplicabilityItems(7))
        return;
    const int loadFlags = CollectLoadFlags();
    uint64_t mask = 0x20001;
    // Degradation is not passed on, so the criteria need the first-ply set but not the final
    // failure set.
    int flags = WrinklingFlag();
    if (loadFlags & LoadThermal)
        mask |= 0x8;
    if (loadFlags & LoadMoisture)
        mask |= 0x10;
    // Shear acts twice: bit 0x4 needs the moduli VRP_G_31 and VRP_G_23, and the flag lets the
    // criteria ask for the matching allowables.
    if (loadFlags & TransverseShear) {
        mask |= 0x4;
        flags |= TransverseShear;
    }
    AddPlyRequirements(mask, flags);
    AddLaminateRequirements(LaminateLoadMask(loadFlags));
}

// Kind 36: the free-edge solver needs the full three-dimensional moduli.
void FreeEdge(int)
{
    if (!CollectApplicabilityItems(7))
        return;
    const int loadFlags = CollectLoadFlags();
    // Joins 0x1 with 0x40000, which covers VRP_G_31, VRP_G_23 and VRP_E_3. A transverse shear load
    // needs no bit of its own, since 0x4 would ask for the same two shear moduli.
    uint64_t mask = 0x40001;
    if (loadFlags & LoadThermal)
        mask |= 0x8;
    if (loadFlags & LoadMoisture)
        mask |= 0x10;
    AddPlyRequirements(mask, 0);
    AddLaminateRequirements(LaminateLoadMask(loadFlags));
}

// The requirements of one design criterion attribute (kind 47 laminates, 48
// plies).
uint64_t DesignCriterionMask(int attribute, bool plyEvaluation)
{
    // A ply evaluation accepts more ids for the same data than a laminate evaluation does. An
    // attribute that matches no group gives 0 and so adds nothing to the mask.
    if (IsAnyOf(attribute, {VRL_alpha_x, VRL_alpha_y}) ||
        (plyEvaluation && IsAnyOf(attribute, {VRP_alpha_1, VRP_alpha_2, VRL_alpha_k_0_x, VRL_alpha_k_0_y})))
        return 0x8;
    if (IsAnyOf(attribute, {VRL_beta_x, VRL_beta_y}) ||
        (plyEvaluation && IsAnyOf(attribute, {VRP_beta_1, VRP_beta_2, VRL_beta_k_0_x, VRL_beta_k_0_y})))
        return 0x10;
    // Returns the marker and not a data bit, so the strength data needed follows from the failure
    // criterion of each ply.
    if (IsAnyOf(attribute, {VRL_sig_xt_FPF, VRL_sig_yt_FPF, VRL_sig_xc_FPF, VRL_sig_yc_FPF, VRL_sig_xy_FPF}))
        return Criteria;
    if (IsAnyOf(attribute, {VRP_oper_temp_min, VRP_oper_temp_max}))
        return 0x2000;
    if (IsAnyOf(attribute, {VRP_oper_pres_min, VRP_oper_pres_max}))
        return 0x4000;
    if (attribute == VRL_m_A)
        return 0x800;
    if (attribute == VRL_PricePerUnit)
        return 0x1000;
    if (attribute == VRP_Applicability)
        return 0x8000;
    return 0;
}

// Kinds 47 (laminates) and 48 (plies): design evaluation.
void DesignEvaluation(int kind)
{
    const bool plies = kind == 48;
    // Mask 5 collects loads and plies, mask 7 loads and laminates with the plies they use.
    if (!CollectApplicabilityItems(plies ? 5 : 7))
        return;
    // Laminates start with the failure criteria. Plies get them only when loads are present or a
    // design criterion asks for a strength.
    uint64_t mask = plies ? 0x1 : 0x20001;
    uint64_t laminateMask = 0;
    int flags = 0;
    // Without loads the flags stay 0 here, so degradation and wrinkling bring in no data even when
    // their options are on.
    if (Applicability.loads != nullptr && Applicability.loads->count > 0) {
        flags = DegradedFlag() | WrinklingFlag();
        const int loadFlags = CollectLoadFlags();
        if (loadFlags & LoadThermal) {
            mask |= 0x8;
            laminateMask |= plies ? 0 : 0x20;
        }
        if (loadFlags & LoadMoisture) {
            mask |= 0x10;
            laminateMask |= plies ? 0 : 0x40;
        }
        if (loadFlags & TransverseShear) {
            mask |= 0x4;
            flags |= TransverseShear;
        }
        if (!plies && (loadFlags & LoadGradient))
            laminateMask |= GradientConductivity;
        if (plies)
            mask |= Criteria;
    }
    Handle specification = GetCurrentItem(IT_DESSPEC);
    // The masks of the design criteria add up: one on VRL_m_A and one on VRL_PricePerUnit bring
    // 0x800 and 0x1000, together 0x1800.
    for (Handle child = specification != nullptr ? FirstChild(specification) : nullptr; child != nullptr;
         child = child->next)
        if (child->type == IT_DESCRIT)
            mask |= DesignCriterionMask(GetItemIntVar(child, VRDC_Attribute), plies);
    // A nonzero target needs the shear data even if no load has transverse shear.
    if (specification != nullptr && GetItemIntVar(specification, VRDS_Target) != 0) {
        mask |= 0x4;
        flags |= TransverseShear;
    }
    AddPlyRequirements(mask, flags);
    if (!plies)
        AddLaminateRequirements(laminateMask);
}

// Kind 54: the laminates with their plies and the adhesives of the current
// layer drop-off, which may be plies or matrices.
void LayerDropOff(int)
{
    ApplicabilityContext& c = Applicability;
    // The adhesives are stored before collecting because CollectLaminatesAndPlies keeps what is
    // there and marks only the items appended after it as plies. A matrix adhesive thus keeps kind
    // 4.
    DeleteArray(&c.items);
    DeleteArray(&c.itemKinds);
    c.items = CreateArray(0, SK_HND_TBL);
    c.itemKinds = CreateArray(0, SK_INT_TBL);
    Handle dropOff = GetCurrentItem(IT_LDROPOFF);
    int matrices = 0;
    for (int var : {VRLO_Adh1, VRLO_Adh2, VRLO_Adh3}) {
        Handle adhesive = dropOff != nullptr ? GetItemPtrVar(var, dropOff) : nullptr;
        if (adhesive == nullptr || (adhesive->type != IT_PLY && adhesive->type != IT_MATRIX))
            continue;
        const int itemKind = adhesive->type == IT_PLY ? 1 : 4;
        matrices += itemKind == 4;
        // The item count serves as the index for both arrays, so the kind has to be written before
        // the item raises that count.
        SetIntArrayElem(c.items->count, c.itemKinds, itemKind);
        SetHandleArrayElem(c.items->count, c.items, adhesive);
    }
    if (!CollectApplicabilityItems(matrices > 0 ? 0x606 : 6))
        return;
    // A matrix entry takes nothing from 0x80001, as AddPlyRequirements filters by kind. The second
    // call supplies its 0x200000, a bit that plies pass untested.
    AddPlyRequirements(0x80001, 0);
    if (matrices > 0)
        AddPlyRequirements(0x200000, 0);
    AddLaminateRequirements(0);
}

// Kinds 56 to 59: notched laminates, a load response or a failure analysis.
void Notched(int)
{
    if (!CollectApplicabilityItems(6))
        return;
    // A load response needs stiffness alone. The failure analysis adds the criteria with the
    // wrinkling flag, but without degradation or transverse shear.
    if (OptionSwitch(VRG_ntc_lrsp) != 0)
        AddPlyRequirements(0x1, 0);
    else
        AddPlyRequirements(0x20001, WrinklingFlag());
    AddLaminateRequirements(0);
}

// Kind 61: fibre and matrix data of the micromechanics specification.
void Micromechanics(int)
{
    if (!CollectApplicabilityItems(0x600))
        return;
    Handle specification = GetCurrentItem(IT_PLYMIC);
    const bool densities = specification != nullptr && GetItemDoubleVar(VRPM_FSel, specification) != 0.0;
    // 0x300000 asks for the fibre and matrix stiffness, and 0xf00000 adds a density or mass per
    // area for both.
    AddPlyRequirements(densities ? 0xf00000 : 0x300000, 0);
}

// Kinds 21, 22, 23: the laminate of the current FE import and the thermal and
// moisture data its imported load needs.
void FeImport(int kind)
{
    Handle import = GetCurrentItem(IT_FEIMPORT);
    if (import != nullptr) {
        Handle laminate = FindItemByName(GetItemStringVar(VRIM_Lam, import), VRL_Name, IT_LAMINATE);
        if (laminate != nullptr)
            SetCurrentItem(laminate);
    }
    if (!CollectApplicabilityItems(6) || import == nullptr)
        return;
    // An import of a type other than 4 adds 0x4 to the in-plane bit, and for kinds 21 and 23 it
    // also turns on the shear allowables.
    const bool shellImport = GetItemIntVar(import, VRIM_Type) != 4;
    uint64_t mask = shellImport ? 0x5 : 0x1;
    int flags = 0;
    if (kind == 21 || kind == 23) {
        mask |= Criteria;
        flags = (shellImport ? TransverseShear : 0) | WrinklingFlag();
    }
    uint64_t laminateMask = 0;
    const double top = GetItemDoubleVar(VRIM_T_t, import);
    const double bottom = GetItemDoubleVar(VRIM_T_b, import);
    // A difference through the thickness also needs layer conductivity: top 80 with bottom 20
    // gives 0x40000020, while equal values or an undefined bottom give 0x20. With the top
    // undefined no thermal data is needed.
    if (top != DBL_MAX) {
        mask |= 0x8;
        laminateMask = bottom != DBL_MAX && bottom != top ? 0x40000020 : 0x20;
    }
    if (GetItemDoubleVar(VRIM_M_t, import) != DBL_MAX) {
        mask |= 0x10;
        laminateMask |= 0x40;
    }
    AddPlyRequirements(mask, flags);
    AddLaminateRequirements(laminateMask);
}

// Kind 60: moisture diffusion through the laminates.
void MoistureDiffusion(int)
{
    if (!CollectApplicabilityItems(6))
        return;
    // 0x18000000 covers the diffusion constants and the moisture limits; varying data adds
    // 0x20000000 for VRP_lambda_3.
    AddPlyRequirements(HasVaryingDiffusionData() ? 0x38000000 : 0x18000000, 0);
    AddLaminateRequirements(0);
}

// Kinds 38 to 40: the laminate of the current probabilistic analysis, checked
// as the deterministic analysis of its kind.
void Probabilistic(int kind)
{
    Handle analysis = GetCurrentItem(IT_PROPABSA);
    Handle laminate = analysis != nullptr ? FindItemByName(GetItemStringVar(VRPB_LaminateName, analysis), VRL_Name,
                                                           IT_LAMINATE)
                                          : nullptr;
    // Without a laminate nothing is collected, so the later test of the items finds nothing
    // missing.
    if (laminate == nullptr)
        return;
    SetCurrentItem(laminate);
    // The kind is passed on unchanged, so 39 takes the criteria branch of LoadResponse and 40 gets
    // the transverse shear flag in Strength.
    if (kind == 38)
        LaminateBehaviour(kind);
    else if (kind == 39)
        LoadResponse(kind);
    else
        Strength(kind);
}

// ---- structures ----

constexpr int TransverseShearConsidered = 1;
// A separate bit from TransverseShearConsidered, so the results of AddStructureLaminate can be
// ORed into the same flags.
constexpr int CoreLaminate = 2;

// Appends the laminate of that name once; returns CoreLaminate for a
// laminate of a core type.
int AddStructureLaminate(Array* laminates, const char* name)
{
    // A name that is null or belongs to no laminate adds nothing and returns 0, so structures with
    // unused laminate slots can be passed through as they are.
    Handle laminate = name != nullptr ? FindItemByTypeName(IT_LAMINATE, name) : nullptr;
    if (laminate == nullptr)
        return 0;
    AddUniqueHandle(laminates, laminate);
    // Classifying comes first because the type read on the next line decides whether the laminate
    // counts as a core laminate.
    LamClassify(laminate);
    return (GetItemIntVar(laminate, VRL_iLaminateType) & (0x4 | 0x8 | 0x10 | 0x20)) != 0 ? CoreLaminate : 0;
}

void CollectCrossSectionLaminates(Array* laminates, const char* crossSectionName)
{
    Handle section = crossSectionName != nullptr ? FindItemByTypeName(IT_CROSSEC, crossSectionName) : nullptr;
    if (section == nullptr)
        return;
    // The return value is not used, so a core laminate in a stiffener section does not raise the
    // structure's CoreLaminate flag.
    for (int var : {VRCS_lm1, VRCS_lm2, VRCS_lm3, VRCS_lm4})
        AddStructureLaminate(laminates, GetItemStringVar(var, section));
}

void CollectNamedSections(Array* laminates, Handle item, int tableVar)
{
    const int count = GetItemTblCount(tableVar, item);
    for (int i = 0; i < count; ++i)
        CollectCrossSectionLaminates(laminates, GetItemStrTblVar(tableVar, item, i));
}

} // namespace

int IsPressureVesselLaminate(Handle laminate)
{
    const char* name = laminate != nullptr ? GetItemStringVar(VRL_Name, laminate) : nullptr;
    // Compares four characters, the blank included: a laminate named "CPV 1" qualifies and "CPV1"
    // does not.
    return name != nullptr && std::strncmp(name, "CPV ", 4) == 0;
}

int CollectStructureLaminates(int kind)
{
    // Replaces the copied selection, so the check covers the laminates of the structure and not
    // the selected ones. ApplicabilityCopies owns the new array, and FreeApplicabilityLists
    // releases it.
    DeleteArray(&ApplicabilityCopies.laminates);
    Array* laminates = CreateArray(0, SK_HND_TBL);
    ApplicabilityCopies.laminates = laminates;
    int flags = 0;
    if (kind >= 6 && kind <= 13) {
        Handle section = GetCurrentItem(IT_CROSSEC);
        if (section != nullptr) {
            for (int var : {VRCS_lm1, VRCS_lm2, VRCS_lm3, VRCS_lm4})
                AddStructureLaminate(laminates, GetItemStringVar(var, section));
            // For a beam, shear depends on both the section type and the option; a plate looks at
            // its option alone, and panels, shells, vessels and delaminations count shear without
            // an option.
            if (GetItemIntVar(section, VRCS_Type) == 1 && OptionSwitch(VRG_beam_shear) != 0)
                flags |= TransverseShearConsidered;
        }
    } else if (kind >= 14 && kind <= 20) {
        Handle plate = GetCurrentItem(IT_PLATE);
        if (plate != nullptr) {
            flags |= AddStructureLaminate(laminates, GetItemStringVar(VRT_Lam, plate));
            if (OptionSwitch(VRG_plate_shear) != 0)
                flags |= TransverseShearConsidered;
            CollectCrossSectionLaminates(laminates, GetItemStringVar(VRT_Stiffener, plate));
        }
    } else if (IsAnyOf(kind, {74, 78, 80, 81})) {
        Handle panel = GetCurrentItem(IT_CPLATE);
        flags |= TransverseShearConsidered;
        if (panel != nullptr) {
            flags |= AddStructureLaminate(laminates, GetItemStringVar(VRCT_Lam, panel));
            CollectNamedSections(laminates, panel, VRCT_XStiffName);
            CollectNamedSections(laminates, panel, VRCT_YStiffName);
        }
    } else if (IsAnyOf(kind, {65, 66, 67, 68, 69, 71, 73})) {
        Handle shell = GetCurrentItem(IT_CYLSHELL);
        flags |= TransverseShearConsidered;
        if (shell != nullptr) {
            const int count = GetItemTblCount(VRSH_Laminate, shell);
            for (int i = 0; i < count; ++i)
                flags |= AddStructureLaminate(laminates, GetItemStrTblVar(VRSH_Laminate, shell, i));
            CollectNamedSections(laminates, shell, VRSH_RadialStfName);
            CollectNamedSections(laminates, shell, VRSH_AxialStfName);
        }
    } else if (kind == 102) {
        flags |= TransverseShearConsidered;
        // This kind has no current structure item to start from, so the laminates are searched by
        // their name prefix.
        const int count = GetItemCount(IT_LAMINATE);
        for (int i = 0; i < count; ++i) {
            Handle laminate = GetNthItem(i, IT_LAMINATE);
            if (IsPressureVesselLaminate(laminate))
                AddUniqueHandle(laminates, laminate);
        }
    } else if (kind >= 82 && kind <= 85) {
        Handle delamination = GetCurrentItem(IT_DELAM);
        flags |= TransverseShearConsidered;
        if (delamination != nullptr)
            flags |= AddStructureLaminate(laminates, GetItemStringVar(VRDE_Lam, delamination));
    }
    return flags;
}

namespace {

// Every ply of an interface between two layers of the same ply needs its
// fracture toughness (interfaces between different plies are the laminate's
// requirement 0x200000000).
void AddPlyToughness()
{
    // Uses the first collected laminate, so it has to run after collecting; with no laminate the
    // loop is not entered.
    Handle laminate = Applicability.laminates != nullptr ? GetHandleArrayElem(Applicability.laminates, 0) : nullptr;
    for (Handle child = laminate != nullptr ? FirstChild(laminate) : nullptr; child != nullptr; child = child->next) {
        if (child->type != IT_PLYINTERFACE)
            continue;
        const std::string top = GetItemStringVar(VRPI_TopPlyName, child);
        if (top != GetItemStringVar(VRPI_BottomPlyName, child))
            continue;
        // The interface gives its plies by name, so the entries are matched by name and not by
        // handle.
        for (ApplicabilityItemEntry& entry : Applicability.itemEntries)
            if (entry.kind == 1 && top == GetItemStringVar(VRP_Name, entry.item))
                entry.required |= 0x100000000;
    }
}

// Kinds 6 to 20, 65 to 74, 80, 81, 82 to 85 and 102: the laminates of the
// structure with their plies.
void Structure(int kind)
{
    // Must run before collecting, because CollectLaminatesAndPlies reads the laminate list that
    // this call puts in place.
    const int structureFlags = CollectStructureLaminates(kind);
    if (!CollectApplicabilityItems(6))
        return;
    const bool shear = (structureFlags & TransverseShearConsidered) != 0;
    const bool shearAndCore = shear && (structureFlags & CoreLaminate) != 0;
    const bool delamination = kind >= 82 && kind <= 85;
    AddLaminateRequirements(delamination ? 0x200000000 : 0);
    uint64_t mask = shear ? 0x5 : 0x1;
    int flags = 0;
    // Kind 6 keeps to the in-plane data even when shear is considered, so a mask of 0x5 goes back
    // to 0x1.
    if (kind == 6) {
        mask = 0x1;
    } else if (IsAnyOf(kind, {13, 20, 80})) {
        mask |= 0x800;
    } else if (IsAnyOf(kind, {10, 12, 16, 19, 81, 66, 68, 69, 73, 102, 83, 85})) {
        mask |= Criteria;
        // The shear allowables need shear and a core laminate together. Kinds 6 to 13 and 102
        // never report a core laminate, so for them the flag stays off.
        if (shearAndCore && kind != 19 && kind != 12)
            flags |= TransverseShear;
        if (!delamination)
            flags |= WrinklingFlag();
    }
    AddPlyRequirements(mask, flags);
    if (delamination)
        AddPlyToughness();
}

// Kinds 2 and 3: bonded joints, checked in passes (1 laminates and ply
// adhesives, 4 matrix adhesives, 8 failure data of the ply adhesives).
void BondedJoint(int kind)
{
    ApplicabilityContext& c = Applicability;
    Handle joint = GetCurrentItem(IT_JOINT);
    const int pass = c.passCode;
    if (pass == 1) {
        // Only pass 1 collects laminates, so only then is the copied selection replaced by the
        // laminates of the joint.
        DeleteArray(&ApplicabilityCopies.laminates);
        ApplicabilityCopies.laminates = CreateArray(0, SK_HND_TBL);
        for (int var : {VRJ_Lam1, VRJ_Lam2, VRJ_Lam3}) {
            Handle laminate = joint != nullptr ? FindItemByTypeName(IT_LAMINATE, GetItemStringVar(var, joint)) : nullptr;
            if (laminate != nullptr)
                SetHandleArrayElem(ApplicabilityCopies.laminates->count, ApplicabilityCopies.laminates, laminate);
        }
    }
    Handle plyAdhesives[2] = {};
    Handle matrixAdhesives[2] = {};
    int plyCount = 0;
    int matrixCount = 0;
    // Sorts the two adhesives by type, because plies are checked in passes 1 and 8 and matrices in
    // pass 4.
    for (int var : {VRJ_Adh1, VRJ_Adh2}) {
        Handle adhesive = joint != nullptr ? FindPlyOrMatrixByName(GetItemStringVar(var, joint)) : nullptr;
        if (adhesive != nullptr && adhesive->type == IT_PLY)
            plyAdhesives[plyCount++] = adhesive;
        else if (adhesive != nullptr && adhesive->type == IT_MATRIX)
            matrixAdhesives[matrixCount++] = adhesive;
    }
    // A joint without an adhesive of the pass's type has nothing to check there; the flag makes
    // the pass return 1 and keeps it from failing the joint.
    if ((pass == 4 && matrixCount == 0) || (pass == 8 && plyCount == 0)) {
        c.unchecked = 1;
        return;
    }
    // Filling both arrays first makes SetItemKinds keep them. Otherwise pass 4, collecting with
    // 0x600, would take the selected fibres and matrices in place of the joint's adhesives.
    DeleteArray(&c.items);
    DeleteArray(&c.itemKinds);
    c.items = CreateArray(0, SK_HND_TBL);
    c.itemKinds = CreateArray(0, SK_INT_TBL);
    const bool matrices = pass == 4;
    Handle* adhesives = matrices ? matrixAdhesives : plyAdhesives;
    const int count = matrices ? matrixCount : plyCount;
    for (int i = 0; i < count; ++i) {
        SetIntArrayElem(i, c.itemKinds, matrices ? 4 : 1);
        SetHandleArrayElem(i, c.items, adhesives[i]);
    }
    const int collect = pass == 1 ? 2 : pass == 8 ? 4 : 0x600;
    if (!CollectApplicabilityItems(collect))
        return;
    uint64_t mask = kind == 3 || pass != 4 ? 0x1 : 0;
    if (pass == 4)
        mask |= 0x200000;
    // 0x2000000 needs the fibre direction values of the first-ply set, and 0x6000000 adds those of
    // the final failure set when an adhesive model is chosen.
    if (kind == 3 && pass == 8)
        mask |= OptionSwitch(VRG_bjAdhesiveModel) != 0 ? 0x6000000 : 0x2000000;
    if (pass == 1)
        AddLaminateRequirements(0);
    AddPlyRequirements(mask, 0);
}

using ApplicabilityHandler = void (*)(int kind);

struct ApplicabilityHandlerRow {
    int kind;
    ApplicabilityHandler handler;
};

// Each kind has one row, so the order of the rows does not matter; the row with -1 ends the search
// and has to stay last.
const ApplicabilityHandlerRow ApplicabilityHandlerTable[] = {
    {63, CarpetPlot},         {26, LaminateBehaviour},  {49, Strength},
    {53, Strength},           {51, Strength},           {52, Strength},
    {34, LoadResponse},       {35, LoadResponse},       {45, Strength},
    {30, FailureSensitivity}, {33, FailureSensitivity}, {29, BehaviourSensitivity},
    {32, BehaviourSensitivity}, {36, FreeEdge},         {41, LoadResponse},
    {43, LoadResponse},       {42, LoadResponse},       {47, DesignEvaluation},
    {48, DesignEvaluation},   {24, LaminateBehaviour},  {25, PlyExport},
    {54, LayerDropOff},       {56, Notched},            {58, Notched},
    {57, Notched},            {59, Notched},            {61, Micromechanics},
    {21, FeImport},           {23, FeImport},           {22, FeImport},
    {6, Structure},           {7, Structure},           {8, Structure},
    {9, Structure},           {10, Structure},          {11, Structure},
    {12, Structure},          {13, Structure},          {14, Structure},
    {15, Structure},          {16, Structure},          {17, Structure},
    {18, Structure},          {19, Structure},          {20, Structure},
    {74, Structure},          {81, Structure},          {80, Structure},
    {65, Structure},          {66, Structure},          {68, Structure},
    {69, Structure},          {67, Structure},          {71, Structure},
    {73, Structure},          {2, BondedJoint},         {3, BondedJoint},
    {60, MoistureDiffusion},  {38, Probabilistic},      {39, Probabilistic},
    {40, Probabilistic},      {102, Structure},         {82, Structure},
    {83, Structure},          {84, Structure},          {85, Structure},
    {-1, nullptr},
};

} // namespace

void DispatchApplicabilityHandler(int kind)
{
    for (const ApplicabilityHandlerRow* row = ApplicabilityHandlerTable; row->kind != -1; ++row) {
        if (row->kind == kind) {
            // Recorded before the handler runs, so the value is already right while it works; a
            // kind without a row leaves the earlier value.
            ApplicabilityDispatchedKind = kind;
            row->handler(kind);
            return;
        }
    }
    // A kind without a handler is not a failure: CheckApplicability sees the flag and returns 1
    // without notes.
    Applicability.unchecked = 1;
}
