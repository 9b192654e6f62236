// The applicability check: collects the objects an analysis will use, tests
// the data each requires and lists what is missing in one NOTE list.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "editors/editors.h"
#include "failure/failure.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "special/special.h"

#include <cfloat>
#include <string>
#include <vector>

// Decides, before an analysis runs, whether the data it needs is present. CheckApplicability
// copies the selection, lets the handler of the kind collect items and set requirement bits on
// their entries, then tests those bits and shows a note for each failure. Two globals carry the
// state: Applicability holds the collected arrays, entries and notes, and ApplicabilityCopies
// holds copies of the selection that a handler may replace. Requirements must be added after
// collecting, because collecting rebuilds the entries with empty bits. A result of 1 means nothing
// was found missing or nothing could be checked.
ApplicabilityContext Applicability = {};
int ApplicabilityDispatchedKind = 0;
// These arrays belong to the check, so a handler such as BondedJoint may delete and rebuild the
// laminates list without touching AnalysisSelection.
ApplicabilitySelectionCopies ApplicabilityCopies = {};

namespace {

// A marker inside requirement masks, not a testable requirement: AddPlyRequirements strips it and
// sets bits chosen from the ply's failure criteria.
constexpr uint64_t CriteriaMarker = 0x20000;
// Lies above 32 bits, so masks and entry fields that carry it must stay 64 bits wide; an int would
// lose it.
constexpr uint64_t PhysicalClassBit = 0x400000000;

// The collected laminate loads of no definition type (VRD_Type 0): such a load
// defines nothing, and an analysis of it would compute nothing.
std::vector<Handle> UntypedLoads;

// Works on the loads a handler collected with mask bit 0x1. For a kind that collects none the list
// is null and the loop does nothing.
void CheckLoadDefinitionTypes()
{
    for (int i = 0; Applicability.loads != nullptr && i < Applicability.loads->count; ++i) {
        Handle load = GetHandleArrayElem(Applicability.loads, i);
        if (load != nullptr && load->type == IT_LOADING && GetItemIntVar(load, VRD_Type) == 0) {
            UntypedLoads.push_back(load);
            // Raised here as well as in TestEntry, so an untyped load alone makes the check fail
            // even when no item misses data.
            Applicability.notesExist = 1;
        }
    }
}

// DBL_MAX stands for a value not entered, so zero counts as defined. The double getter takes the
// variable first and the item second, the reverse of GetItemIntVar.
bool IsDefined(Handle item, int var)
{
    return GetItemDoubleVar(var, item) != DBL_MAX;
}

// ---- the requirement checks, one per bit ----

constexpr int PlyInPlane[] = {VRP_E_1, VRP_E_2, VRP_G_12, VRP_nu_12, -1};
// The closing -1 is needed by AllDoubleVarsDefined, which has no other way to find the end of the
// list.
constexpr int FibreInPlane[] = {VRFI_E_l, VRFI_E_t, VRFI_G_lt, VRFI_nu_lt, -1};
constexpr int MatrixInPlane[] = {VRMA_E, VRMA_G, VRMA_nu, -1};

// The five stress allowables and their strain partners.
constexpr int Stresses[] = {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s6, -1};
// Must keep the order of Stresses, because the pair checks walk both lists by the same index:
// VRS_s2c at index 3 is matched with VRS_e2c at index 3.
constexpr int Strains[] = {VRS_e1t, VRS_e1c, VRS_e2t, VRS_e2c, VRS_e6, -1};
// The same pairs without VRS_s6 and VRS_e6, for the checks of bits 0x200 and 0x400.
constexpr int Stresses4[] = {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, -1};
constexpr int Strains4[] = {VRS_e1t, VRS_e1c, VRS_e2t, VRS_e2c, -1};

// One bit serves three item types, so the type picks the list; an item that is neither fibre nor
// matrix is read as a ply.
bool InPlane(Handle item)
{
    switch (item->type) {
    case IT_FIBER:
        return AllDoubleVarsDefined(item, FibreInPlane);
    case IT_MATRIX:
        return AllDoubleVarsDefined(item, MatrixInPlane);
    default:
        return AllDoubleVarsDefined(item, PlyInPlane);
    }
}

// A ply's physical class decides its failure criterion: without one (outside
// 1 to 6) no criterion applies and no reserve factor can be computed.
bool PhysicalClass(Handle ply)
{
    const int physical = GetItemIntVar(ply, VRP_Physical);
    return physical >= 1 && physical <= 6;
}

// Turns a fixed list of variables into a plain function that fits the check table; the fold stops
// at the first undefined value.
template <int... Vars>
bool AllOf(Handle item)
{
    return (IsDefined(item, Vars) && ...);
}

template <int A, int B>
bool EitherOf(Handle item)
{
    return IsDefined(item, A) || IsDefined(item, B);
}

// First-ply failure set: one of each pair of all five (or the first four).
template <bool FivePairs>
bool FirstPlySet(Handle ply)
{
    // Set type 1 holds the first-ply values. A ply without the set fails; a pair with just its
    // stress or just its strain passes, and a pair with neither fails.
    Handle set = FindPlyStrengthSet(ply, 1);
    return set != nullptr && EachDefinedOrAlternate(set, FivePairs ? Stresses : Stresses4,
                                                    FivePairs ? Strains : Strains4);
}

// Final failure set: every allowable of all five (or the first four) pairs.
template <bool FivePairs>
bool FinalSet(Handle ply)
{
    // Set type 0 holds the final failure values. Here VRS_s1t without VRS_e1t fails, although
    // FirstPlySet would accept that pair.
    Handle set = FindPlyStrengthSet(ply, 0);
    return set != nullptr && EachDefinedWithPartner(set, FivePairs ? Stresses : Stresses4,
                                                    FivePairs ? Strains : Strains4);
}

bool Price(Handle ply)
{
    // A price per mass counts only together with the density, while a price per area or per volume
    // is enough on its own.
    return (IsDefined(ply, VRP_PricePerMass) && IsDefined(ply, VRP_rho)) || IsDefined(ply, VRP_PricePerArea) ||
           IsDefined(ply, VRP_PricePerVolume);
}

bool ApplicabilityCodes(Handle ply)
{
    const int count = GetItemTblCount(VRP_Applicability, ply);
    // An empty table fails, and so does one code outside 1 to 9 even when the other codes are in
    // range.
    if (count < 1)
        return false;
    for (int i = 0; i < count; ++i) {
        const int code = GetItemIntTblVar(VRP_Applicability, ply, i);
        if (code < 1 || code > 9)
            return false;
    }
    return true;
}

bool DropOffCore(Handle ply)
{
    const int physical = GetItemIntVar(ply, VRP_Physical);
    // Only classes 1 and 2 need the two values; a ply of class 3, for instance, passes without
    // them.
    return (physical != 1 && physical != 2) || AllOf<VRP_E_3, VRP_nu_13>(ply);
}

bool MatrixIfMatrix(Handle item)
{
    // LayerDropOff sets this bit on its plies as well as its matrices, so an item of another type
    // has to pass without being read.
    return item->type != IT_MATRIX || AllDoubleVarsDefined(item, MatrixInPlane);
}

bool OutOfPlaneShearAllowables(Handle ply)
{
    Handle set = FindPlyStrengthSet(ply, 1);
    return set != nullptr && EitherOf<VRS_s4, VRS_e4>(set) && EitherOf<VRS_s5, VRS_e5>(set);
}

bool FibreDirectionAllowables(Handle ply)
{
    Handle set = FindPlyStrengthSet(ply, 1);
    return set != nullptr && EitherOf<VRS_s1t, VRS_e1t>(set) && EitherOf<VRS_s1c, VRS_e1c>(set);
}

bool UltimateFibreDirection(Handle ply)
{
    Handle set = FindPlyStrengthSet(ply, 0);
    return set != nullptr && AllOf<VRS_s1t, VRS_s1c, VRS_e1t, VRS_e1c>(set);
}

// Every layer ply of a laminate with more than one run of plies needs its
// through-thickness conductivity; each ply without it is marked on its own
// entries. All layers are visited.
bool LayerConductivity(Handle laminate)
{
    // CountLaminatePlyRuns takes no argument and works on the current item, so the laminate has to
    // be made current first.
    SetCurrentItem(laminate);
    if (CountLaminatePlyRuns() <= 1)
        return true;
    bool passes = true;
    const int layerCount = GetItemIntVar(laminate, VRL_n);
    int visited = 0;
    // The limit counts layers, not children: a child of another type is skipped without using up
    // the count.
    for (Handle layer = FirstChild(laminate); layer != nullptr && visited < layerCount; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        ++visited;
        Handle ply = GetItemPtrVar(VRY_LhPly, layer);
        if (ply == nullptr || IsDefined(ply, VRP_lambda_3))
            continue;
        passes = false;
        // The items have already been tested when a laminate is, so the ply gets its own note only
        // if the failed bit is set here directly.
        for (ApplicabilityItemEntry& entry : Applicability.itemEntries) {
            if (entry.item == ply) {
                entry.required |= 0x20000000;
                entry.failed |= 0x20000000;
            }
        }
    }
    return passes;
}

// Covers interfaces whose top and bottom ply names differ and stops at the first with an undefined
// value. Interfaces inside one ply are handled through AddPlyToughness.
bool InterfaceToughness(Handle laminate)
{
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next) {
        if (child->type != IT_PLYINTERFACE)
            continue;
        const std::string top = GetItemStringVar(VRPI_TopPlyName, child);
        if (top != GetItemStringVar(VRPI_BottomPlyName, child) &&
            !AllOf<VRPI_G_IC, VRPI_G_IIC, VRPI_G_IIIC, VRPI_MMIP>(child))
            return false;
    }
    return true;
}

// The bit also decides what the function receives: 0x20, 0x40, 0x40000000 and 0x200000000 are set
// on laminates, the others on plies, fibres or matrices.
struct RequirementCheck {
    uint64_t bit;
    bool (*passes)(Handle item);
};

// In ascending bit order; 0x20000 is the criteria marker and has no row.
const RequirementCheck RequirementCheckTable[] = {
    {0x1, InPlane},
    {0x2, AllOf<VRP_E_3>},
    {0x4, AllOf<VRP_G_31, VRP_G_23>},
    {0x8, AllOf<VRP_alpha_1, VRP_alpha_2>},
    {0x10, AllOf<VRP_beta_1, VRP_beta_2>},
    {0x20, AllOf<VRL_Tr>},
    {0x40, AllOf<VRL_mr>},
    {0x80, FirstPlySet<true>},
    {0x100, FinalSet<true>},
    {0x200, FirstPlySet<false>},
    {0x400, FinalSet<false>},
    {0x800, EitherOf<VRP_rho, VRP_m_A>},
    {0x1000, Price},
    {0x2000, AllOf<VRP_oper_temp_min, VRP_oper_temp_max>},
    {0x4000, AllOf<VRP_oper_pres_min, VRP_oper_pres_max>},
    {0x8000, ApplicabilityCodes},
    {0x10000, AllOf<VRP_nu_13, VRP_nu_23>},
    {0x40000, AllOf<VRP_G_31, VRP_G_23, VRP_E_3>},
    {0x80000, DropOffCore},
    {0x100000, AllOf<VRFI_E_l, VRFI_E_t, VRFI_G_lt, VRFI_nu_lt>},
    {0x200000, MatrixIfMatrix},
    {0x400000, EitherOf<VRFI_rho, VRFI_m_A>},
    {0x800000, EitherOf<VRMA_rho, VRMA_m_A>},
    {0x1000000, OutOfPlaneShearAllowables},
    {0x2000000, FibreDirectionAllowables},
    {0x4000000, UltimateFibreDirection},
    {0x8000000, AllOf<VRP_diffus_c, VRP_diffus_d>},
    {0x10000000, AllOf<VRP_moist_max_a, VRP_moist_max_b>},
    {0x20000000, AllOf<VRP_lambda_3>},
    {0x40000000, LayerConductivity},
    {0x100000000, AllOf<VRP_G_IC, VRP_G_IIC, VRP_G_IIIC, VRP_MMIP>},
    {0x200000000, InterfaceToughness},
    {PhysicalClassBit, PhysicalClass},
    {~uint64_t{0}, nullptr},
};

// When line is set, AddFailedBits prints it and ignores text, so such a row carries -1 as its text
// code.
struct RequirementNote {
    uint64_t bit;
    int text;                      // a text code, or
    const char* line = nullptr;    // the note's own line
};

// The same bits in the same order, with the note line of each.
const RequirementNote RequirementNoteTable[] = {
    {0x1, TXI_MIPD_PLY2D},
    {0x2, TXI_MIPD_PLYOOPE},
    {0x4, TXI_MIPD_PLYOOPG},
    {0x8, TXI_MIPD_PLY2DTHERM},
    {0x10, TXI_MIPD_PLY2DMOIST},
    {0x20, TXI_MIPD_LAMREFTEMP},
    {0x40, TXI_MIPD_LAMREFMOIST},
    {0x80, TXI_MIPD_PLY2DX},
    {0x100, TXI_MIPD_PLY2DDX},
    {0x200, TXI_MIPD_PLY2DX},
    {0x400, TXI_MIPD_PLY2DDX},
    {0x800, TXI_MIPD_PLYDENSITY},
    {0x1000, TXI_MIPD_PLYPRICE},
    {0x2000, TXI_MIPD_PLYTEMPLIMIT},
    {0x4000, TXI_MIPD_PLYPRESSLIMIT},
    {0x8000, TXI_MIPD_APPLICABILITY},
    {0x10000, TXI_MIPD_PLYOOPNU},
    {0x40000, TXI_MIPD_PLYOOP},
    {0x80000, TXI_MIPD_PLYDOFF},
    {0x100000, TXI_MIPD_FIB2D},
    {0x200000, TXI_MIPD_MAT2D},
    {0x400000, TXI_MIPD_PLYDENSITY},
    {0x800000, TXI_MIPD_PLYDENSITY},
    {0x1000000, TXI_MIPD_PLYOOPSH},
    {0x2000000, TXI_MIPD_PLYXTC},
    {0x4000000, TXI_MIPD_PLYUXTC},
    {0x8000000, TXI_MIPD_PLYDIFF},
    {0x10000000, TXI_MIPD_MXMCONT},
    {0x20000000, TXI_MIPD_THMCOND},
    {0x40000000, TXI_MIPD_THMCOND},
    {0x100000000, TXI_MIPD_PLYFT},
    {0x200000000, TXI_MIPD_LAMFT},
    {PhysicalClassBit, -1, "Physical class (no failure criterion applies without one)"},
    {~uint64_t{0}, -1},
};

// This compares the number of rows alone, so a new requirement must be given the same bit in both
// tables by hand. A failed bit without a note row would fail the check with no line to explain it.
static_assert(sizeof RequirementCheckTable / sizeof RequirementCheckTable[0] ==
                  sizeof RequirementNoteTable / sizeof RequirementNoteTable[0],
              "the check and note tables hold the same bits");

void TestEntry(Handle item, uint64_t required, uint64_t& failed)
{
    // The walk ends once a row's bit exceeds required, which is right only while the table
    // ascends. With required 0x5 it tests 0x1, passes over 0x2, tests 0x4 and stops at 0x8.
    for (const RequirementCheck* row = RequirementCheckTable; row->passes != nullptr && row->bit <= required; ++row) {
        if ((required & row->bit) != 0 && !row->passes(item)) {
            failed |= row->bit;
            Applicability.notesExist = 1;
        }
    }
}

// ---- failure-criterion requirements ----

constexpr int TransverseShearFlag = 0x1000000;
constexpr int DegradedFlag = 0x40;
// Analysis flags and requirement bits are separate sets even where the values agree: 0x20 means
// wrinkling here, but the laminate value VRL_Tr in a requirement mask.
constexpr int WrinklingFlag = 0x20;

// True selects the five-pair checks, false the four-pair ones. Degradation adds the final failure
// set to the first-ply set: 0x180 is 0x80 with 0x100, and 0x600 is 0x200 with 0x400.
uint64_t StrengthBits(bool planeStress, int analysisFlags)
{
    const bool degraded = (analysisFlags & DegradedFlag) != 0;
    if (planeStress)
        return degraded ? 0x180 : 0x80;
    return degraded ? 0x600 : 0x200;
}

void AddWrinklingRequirements(ApplicabilityItemEntry& entry)
{
    // Reads the laminate entries, so the laminates must be collected before; in a check of plies
    // alone nothing is added.
    if (!IsPlyInCoreLaminate(entry))
        return;
    if (entry.physical == 1)
        entry.required |= 0x2 | 0x4;
    else if (entry.physical == 2)
        entry.required |= 0x2;
}

// The requirements of criterion i on a ply (CriterionRequirementTable for the
// built-in indices 0 to 23).
void AddCriterionRequirements(ApplicabilityItemEntry& entry, int criterion, int analysisFlags)
{
    // Class 6 gets no requirement from a criterion, and a negative index means there is no
    // criterion to serve.
    if (entry.physical == 6 || criterion < 0)
        return;
    const bool transverseShear = (analysisFlags & TransverseShearFlag) != 0;
    switch (criterion) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 15: case 18: case 20: case 21: case 22:
        entry.required |= StrengthBits(true, analysisFlags);
        return;
    // These need the out-of-plane shear allowables whatever the load, while criteria 9 and 10 need
    // them only under the transverse shear flag.
    case 11: case 13: case 14:
        entry.required |= StrengthBits(true, analysisFlags) | 0x1000000;
        return;
    case 6: case 7: case 8: case 12: case 16:
        entry.required |= StrengthBits(false, analysisFlags);
        return;
    case 9: case 10:
        if (transverseShear)
            entry.required |= 0x1000000;
        return;
    case 19:
        AddWrinklingRequirements(entry);
        return;
    case 17: case 23:
        return;
    default:
        break;
    }
    // Indices from 24 up arrive here and are described by their registered flags. An index that is
    // not registered reads as having no flags but still goes on to the strength bits below.
    const uint32_t flags = IsFailureCriterionIndex(criterion) ? FailureCriterionAt(criterion)->flags : 0;
    if ((flags & FCF_OUT_OF_PLANE) != 0 && transverseShear)
        entry.required |= 0x1000000;
    // Has to follow the shear test: a class 2 ply skips the in-plane allowables but keeps the
    // shear requirement.
    if (entry.physical == 2)
        return;
    // Without degradation, a class 1 ply with mechanical 0 gets 0x80; the same ply with mechanical
    // 1, or a ply of class 3, gets 0x200.
    entry.required |= StrengthBits(!(entry.physical == 3 || entry.mechanical == 1), analysisFlags);
}

void AddFailureCriterionRequirements(ApplicabilityItemEntry& entry, int analysisFlags)
{
    // Uses the range of PhysicalClass, so the bit is set just where that test will fail and the
    // missing class appears in the notes.
    if (entry.physical < 1 || entry.physical > 6)
        entry.required |= PhysicalClassBit;
    if ((analysisFlags & WrinklingFlag) != 0)
        AddWrinklingRequirements(entry);
    // Classes other than 4 keep type 0. In class 4 a reinforcement of 2 gives type 1, and a
    // reinforcement of 5 gives type 12.
    int plyType = 0;
    if (entry.physical == 4)
        plyType = entry.reinforcement >= 1 && entry.reinforcement <= 3 ? 1 : 12;
    Handle options = OptionsItem();
    const int multiPlyType = options != nullptr ? GetItemIntVar(options, VRG_MultiFFPlyType) : 0;
    const int multiple = options != nullptr ? GetItemIntVar(options, VRG_MultipleCrit) : 0;
    // The list of criteria in the options applies to plies of the chosen type, and the
    // requirements of its criteria add up on the entry. Plies of another type go on to their
    // default criterion.
    if (multiple != 0 && plyType == multiPlyType) {
        const int count = GetItemTblCount(VRG_FailureFunctionsI, options);
        for (int i = 0; i < count; ++i)
            AddCriterionRequirements(entry, GetItemIntTblVar(VRG_FailureFunctionsI, options, i), analysisFlags);
        return;
    }
    // GetDefaultFailureFunc gets the class counted from zero, so class 4 is passed as 3; the range
    // test keeps class 0 from being passed as -1.
    const int criterion = entry.physical >= 1 && entry.physical <= 6
                              ? GetDefaultFailureFunc(entry.physical - 1, entry.mechanical, entry.reinforcement)
                              : CRIT_NONE;
    AddCriterionRequirements(entry, criterion, analysisFlags);
}

// ---- collecting ----

Array* CopyOrNull(Array* source)
{
    return source != nullptr ? CopyArray(nullptr, source) : nullptr;
}

// Relies on items and itemKinds having the same length and order. Required and failed bits start
// at zero, so calling this after AddPlyRequirements would lose what was added.
void MakeItemEntries()
{
    Applicability.itemEntries.clear();
    const int count = Applicability.items != nullptr ? Applicability.items->count : 0;
    Applicability.itemEntries.reserve(count);
    for (int i = 0; i < count; ++i) {
        ApplicabilityItemEntry entry = {};
        entry.item = GetHandleArrayElem(Applicability.items, i);
        entry.kind = GetIntArrayElem(Applicability.itemKinds, i);
        if (entry.kind == 1 && entry.item != nullptr) {
            entry.physical = GetItemIntVar(entry.item, VRP_Physical);
            entry.mechanical = GetItemIntVar(entry.item, VRP_Mechanical);
            entry.reinforcement = GetItemIntVar(entry.item, VRP_Reinforcement);
        }
        Applicability.itemEntries.push_back(entry);
    }
}

int FirstItemEntryOf(Handle item)
{
    for (int i = 0; i < static_cast<int>(Applicability.itemEntries.size()); ++i)
        if (Applicability.itemEntries[i].item == item)
            return i;
    return -1;
}

// The item kinds of the collect mask (the fibres and matrices, or the plies);
// false when there is nothing to collect from.
bool SetItemKinds(int collectMask)
{
    ApplicabilityContext& c = Applicability;
    // Items a handler stored beforehand keep their kinds, and those appended later become plies.
    // With two adhesives stored and three laminate plies appended, kinds 0 and 1 stay and 2 to 4
    // are set to 1.
    if (c.items != nullptr && c.itemKinds != nullptr) {
        for (int i = c.itemKinds->count; i < c.items->count; ++i)
            SetIntArrayElem(i, c.itemKinds, 1);
        return true;
    }
    // Either bit collects both lists, the fibres as kind 2 and then the matrices as kind 4.
    if ((collectMask & 0x600) != 0) {
        DeleteArray(&c.items);
        DeleteArray(&c.itemKinds);
        c.items = CreateArray(0, SK_HND_TBL);
        c.itemKinds = CreateArray(0, SK_INT_TBL);
        struct Source {
            Array* list;
            int kind;
        };
        for (Source source : {Source{ApplicabilityCopies.fibers, 2}, Source{ApplicabilityCopies.matrices, 4}}) {
            for (int i = 0; source.list != nullptr && i < source.list->count; ++i) {
                // The kind is written first because its index is the item count before the append;
                // after it, the kind would land one place too far.
                SetIntArrayElem(c.items->count, c.itemKinds, source.kind);
                SetHandleArrayElem(c.items->count, c.items, GetHandleArrayElem(source.list, i));
            }
        }
        return true;
    }
    // Having no plies is not reported as missing data: the flag makes CheckApplicability return 1
    // without notes.
    if (ApplicabilityCopies.plies == nullptr && c.items == nullptr) {
        c.unchecked = 1;
        return false;
    }
    if (c.items == nullptr)
        c.items = CopyArray(nullptr, ApplicabilityCopies.plies);
    DeleteArray(&c.itemKinds);
    c.itemKinds = CreateArray(0, SK_INT_TBL);
    for (int i = 0; c.items != nullptr && i < c.items->count; ++i)
        SetIntArrayElem(i, c.itemKinds, 1);
    return true;
}

// Merges the plies of the laminates into items and links laminates and plies by entry index.
// Returns 0 when there is nothing to check, so that handlers leave before adding requirements.
int CollectLaminatesAndPlies()
{
    ApplicabilityContext& c = Applicability;
    if (ApplicabilityCopies.laminates == nullptr) {
        c.unchecked = 1;
        return 0;
    }
    if (c.laminates == nullptr) {
        c.laminates = CopyArray(nullptr, ApplicabilityCopies.laminates);
        if (c.laminates == nullptr) {
            c.unchecked = 1;
            return 0;
        }
    }
    // The flag may also come from CollectApplicabilityItems, which raises it when the copy of the
    // loads fails.
    if (c.unchecked)
        return 0;
    c.laminateEntries.clear();
    for (int i = 0; i < c.laminates->count; ++i) {
        ApplicabilityLaminateEntry entry = {};
        entry.laminate = GetHandleArrayElem(c.laminates, i);
        if (entry.laminate != nullptr) {
            LamClassify(entry.laminate);
            entry.laminateType = GetItemIntVar(entry.laminate, VRL_iLaminateType);
        }
        c.laminateEntries.push_back(std::move(entry));
    }
    if (c.items == nullptr)
        c.items = CreateArray(0, SK_HND_TBL);
    if (c.itemKinds == nullptr)
        c.itemKinds = CreateArray(0, SK_INT_TBL);
    // A ply used in several laminates is added once, so it gets one entry and its failures are
    // printed under one heading.
    for (const ApplicabilityLaminateEntry& entry : c.laminateEntries) {
        const int refs = entry.laminate != nullptr ? GetItemTblCount(VRL_PlyRefList, entry.laminate) : 0;
        for (int j = 0; j < refs; ++j) {
            Handle ply = GetItemHandleTblVar(VRL_PlyRefList, entry.laminate, j);
            if (ply != nullptr)
                AddUniqueHandle(c.items, ply);
        }
    }
    SetItemKinds(0x2);
    MakeItemEntries();
    // This needs a second loop because the entry indices do not exist until MakeItemEntries has
    // run.
    for (ApplicabilityLaminateEntry& entry : c.laminateEntries) {
        const int refs = entry.laminate != nullptr ? GetItemTblCount(VRL_PlyRefList, entry.laminate) : 0;
        for (int j = 0; j < refs; ++j)
            entry.plyEntries.push_back(FirstItemEntryOf(GetItemHandleTblVar(VRL_PlyRefList, entry.laminate, j)));
    }
    return 1;
}

// ---- notes ----

void AddNote(const std::string& line)
{
    SetStringArrayElem(Applicability.notes->count, Applicability.notes, line.c_str());
}

void AddHeaderOnce(bool& headerWritten)
{
    if (!headerWritten)
        AddNote(GetTxiText(TXI_MIPD_HEADER));
    headerWritten = true;
}

// The flag lives in the entry, so a laminate with failures of its own and failing plies gets one
// heading above both.
void AddHeadingOnce(int& headingWritten, int kindText, const char* name)
{
    if (headingWritten)
        return;
    headingWritten = 1;
    AddNote(" ");
    AddNote(std::string(GetTxiText(kindText)) + " " + (name != nullptr ? name : NullText));
}

struct ItemNaming {
    int text;
    int nameVar;
};

ItemNaming NamingOf(const ApplicabilityItemEntry& entry)
{
    switch (entry.kind) {
    case 2:
        return {TXI_ITEM_FIBER, VRFI_Name};
    case 4:
        return {TXI_ITEM_MATRIX, VRMA_Name};
    default:
        return {TXI_ITEM_PLY, VRP_Name};
    }
}

void AddFailedBits(uint64_t failed, bool& headerWritten, int& headingWritten, int kindText, const char* name)
{
    // Notes are found by bit value, not by row position. Bits 0x80 and 0x200 share one text, so
    // the line does not tell which form of the check failed.
    for (const RequirementNote* row = RequirementNoteTable; row->bit != ~uint64_t{0}; ++row) {
        if ((failed & row->bit) == 0)
            continue;
        AddHeaderOnce(headerWritten);
        AddHeadingOnce(headingWritten, kindText, name);
        AddNote(std::string("    ") + (row->line != nullptr ? row->line : GetTxiText(row->text)));
    }
}

// The steps and the selection copies released together.
int FinishCheck(int result)
{
    FreeApplicabilityNotes();
    FreeApplicabilityLists();
    return result;
}

} // namespace

bool IsDistributedEnvironmentKind(int kind)
{
    for (int accepting : {26, 49, 51, 52, 34, 41, 42})
        if (kind == accepting)
            return true;
    return false;
}

int AllDoubleVarsDefined(Handle item, const int* ids)
{
    for (; *ids != -1; ++ids)
        if (!IsDefined(item, *ids))
            return 0;
    return 1;
}

int EachDefinedOrAlternate(Handle item, const int* ids, const int* alternates)
{
    // Stops at the first negative id in either list, so the two lists must be equally long for the
    // later pairs to count.
    for (; *ids >= 0 && *alternates >= 0; ++ids, ++alternates)
        if (!IsDefined(item, *ids) && !IsDefined(item, *alternates))
            return 0;
    return 1;
}

int EachDefinedWithPartner(Handle item, const int* ids, const int* partners)
{
    for (; *ids >= 0 && *partners >= 0; ++ids, ++partners)
        if (!IsDefined(item, *ids) || !IsDefined(item, *partners))
            return 0;
    return 1;
}

Handle FindPlyStrengthSet(Handle ply, int setType)
{
    if (ply == nullptr || ply->type != IT_PLY)
        return nullptr;
    // Leaves the ply as the current item, which callers that depend on the current item have to
    // allow for.
    SetCurrentItem(ply);
    return FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, setType);
}

void BeginApplicabilityCheck(int kind)
{
    FreeApplicabilityLists();
    ApplicabilityCopies.laminates = CopyOrNull(AnalysisSelection.laminates);
    ApplicabilityCopies.plies = CopyOrNull(AnalysisSelection.plies);
    ApplicabilityCopies.loads = CopyOrNull(AnalysisSelection.loadings);
    ApplicabilityCopies.fibers = CopyOrNull(AnalysisSelection.fibers);
    ApplicabilityCopies.matrices = CopyOrNull(AnalysisSelection.matrices);
    // Also drops untyped loads left from an earlier check. The passCode is not reset, because
    // CheckAnalysisApplicabilityPasses sets it before this runs.
    FreeApplicabilityNotes();
    ApplicabilityContext& c = Applicability;
    c.notesExist = 0;
    c.unchecked = 0;
    c.kind = kind;
    c.notes = CreateArray(65, SK_STR_TBL);
}

int CollectApplicabilityItems(int collectMask)
{
    ApplicabilityContext& c = Applicability;
    if ((collectMask & 0x1) != 0 && ApplicabilityCopies.loads != nullptr) {
        DeleteArray(&c.loads);
        c.loads = CopyArray(nullptr, ApplicabilityCopies.loads);
        if (c.loads == nullptr)
            c.unchecked = 1;
    }
    // Bit 0x2 takes precedence over 0x4, 0x200 and 0x400, as this branch returns first and gathers
    // the laminates' plies itself. Masks 6 and 0x606 both end here.
    if ((collectMask & 0x2) != 0)
        return CollectLaminatesAndPlies();
    if ((collectMask & (0x4 | 0x200 | 0x400)) != 0) {
        // Returns 1 even if nothing could be collected; the entries are then empty and the
        // unchecked flag carries the outcome.
        SetItemKinds(collectMask);
        if (!c.unchecked)
            MakeItemEntries();
        return 1;
    }
    return 1;
}

void AddPlyRequirements(uint64_t mask, int analysisFlags)
{
    const bool criteria = (mask & CriteriaMarker) != 0;
    mask &= ~CriteriaMarker;
    for (ApplicabilityItemEntry& entry : Applicability.itemEntries) {
        switch (entry.kind) {
        case 1:
            // Bits are ORed in, so a handler may call this several times and build up the
            // requirements in steps.
            entry.required |= mask;
            if (criteria)
                AddFailureCriterionRequirements(entry, analysisFlags);
            break;
        case 2:
            // Fibres and matrices take just their own bits from a shared mask: of 0xf00000 a fibre
            // keeps 0x500000 and a matrix 0xa00000.
            entry.required |= mask & (0x100000 | 0x400000);
            break;
        case 4:
            entry.required |= mask & (0x200000 | 0x800000);
            break;
        default:
            break;
        }
    }
}

void AddLaminateRequirements(uint64_t mask)
{
    // A mask of 0 can therefore still yield a requirement: kind 26 passes 0 and gets 0x40000000
    // when the environment is distributed.
    if (IsDistributedEnvironmentKind(Applicability.kind) && IsEnvironmentDistributed() == 1)
        mask |= 0x40000000;
    for (ApplicabilityLaminateEntry& entry : Applicability.laminateEntries)
        entry.required |= mask;
}

int CollectLoadFlags()
{
    int flags = 0;
    for (int i = 0; Applicability.loads != nullptr && i < Applicability.loads->count; ++i) {
        Handle load = GetHandleArrayElem(Applicability.loads, i);
        if (load == nullptr)
            continue;
        // The load queries below take no argument and refer to the current item. Flags of several
        // loads are merged, so one thermal load sets 0x8 for the whole check.
        SetCurrentItem(load);
        if (HasConstMoistureLoad() || HasVarMoistureLoad())
            flags |= 0x10;
        if (HasVarThermalLoad() || HasConstThermalLoad())
            flags |= 0x8;
        if (HasThermalGradientLoad())
            flags |= 0x40000000;
        if (HasTransverseShearLoad())
            flags |= 0x1000000;
    }
    return flags;
}

int AnyPlyNeedsTransverseShear()
{
    for (const ApplicabilityItemEntry& entry : Applicability.itemEntries)
        if (entry.kind == 1 && (entry.required & 0x4) != 0)
            return 1;
    return 0;
}

int IsPlyInCoreLaminate(const ApplicabilityItemEntry& entry)
{
    for (const ApplicabilityLaminateEntry& laminate : Applicability.laminateEntries) {
        // The four type bits select the core laminates; one such laminate that refers to the ply
        // is enough.
        if ((laminate.laminateType & (0x4 | 0x8 | 0x10 | 0x20)) == 0 || laminate.laminate == nullptr)
            continue;
        const int refs = GetItemTblCount(VRL_PlyRefList, laminate.laminate);
        for (int j = 0; j < refs; ++j)
            if (GetItemHandleTblVar(VRL_PlyRefList, laminate.laminate, j) == entry.item)
                return 1;
    }
    return 0;
}

void CheckItemRequirements()
{
    // Entries without a handle are skipped, so the check functions can read their item without a
    // null test.
    for (ApplicabilityItemEntry& entry : Applicability.itemEntries)
        if (entry.required != 0 && entry.item != nullptr)
            TestEntry(entry.item, entry.required, entry.failed);
    for (ApplicabilityLaminateEntry& entry : Applicability.laminateEntries)
        if (entry.required != 0 && entry.laminate != nullptr)
            TestEntry(entry.laminate, entry.required, entry.failed);
}

void ShowApplicabilityNotes(void* parent)
{
    bool headerWritten = false;
    for (Handle load : UntypedLoads) {
        AddHeaderOnce(headerWritten);
        AddNote(" ");
        AddNote(std::string("Laminate load ") + GetItemStringVar(VRD_Name, load) + ": no load type defined");
    }
    for (ApplicabilityItemEntry& entry : Applicability.itemEntries) {
        if (entry.failed == 0)
            continue;
        const ItemNaming naming = NamingOf(entry);
        AddFailedBits(entry.failed, headerWritten, entry.headingWritten, naming.text,
                      GetItemStringVar(naming.nameVar, entry.item));
    }
    for (ApplicabilityLaminateEntry& entry : Applicability.laminateEntries) {
        const char* name = entry.laminate != nullptr ? GetItemStringVar(VRL_Name, entry.laminate) : NullText;
        AddFailedBits(entry.failed, headerWritten, entry.headingWritten, TXI_ITEM_LAMINATE, name);
        bool firstPly = true;
        // Names the failing plies again under the laminate that uses them, so the reader sees
        // where they matter; -1 marks a reference without an entry.
        for (int position : entry.plyEntries) {
            if (position < 0 || Applicability.itemEntries[position].failed == 0)
                continue;
            AddHeaderOnce(headerWritten);
            AddHeadingOnce(entry.headingWritten, TXI_ITEM_LAMINATE, name);
            if (firstPly)
                AddNote(std::string("    ") + GetTxiText(TXI_MIPD_LAMPLYFAIL));
            firstPly = false;
            AddNote(std::string("        ") + GetItemStringVar(VRP_Name, Applicability.itemEntries[position].item));
        }
    }
    ShowCheckNotes(parent, Applicability.notes);
}

void ShowCheckNotes(void* parent, const Array* lines)
{
    Handle options = OptionsItem();
    // The quiet option suppresses just the display; a check with notes still returns 0.
    if (options == nullptr || GetItemIntVar(options, VRG_check_quiet) == 0)
        ShowNoteList(parent, lines);
}

void FreeApplicabilityNotes()
{
    ApplicabilityContext& c = Applicability;
    DeleteArray(&c.itemKinds);
    DeleteArray(&c.laminates);
    DeleteArray(&c.items);
    DeleteArray(&c.loads);
    DeleteArray(&c.notes);
    c.itemEntries.clear();
    c.laminateEntries.clear();
    UntypedLoads.clear();
}

void FreeApplicabilityLists()
{
    DeleteArray(&ApplicabilityCopies.laminates);
    DeleteArray(&ApplicabilityCopies.plies);
    DeleteArray(&ApplicabilityCopies.loads);
    DeleteArray(&ApplicabilityCopies.fibers);
    DeleteArray(&ApplicabilityCopies.matrices);
}

int CheckAnalysisApplicability(void* parent, int kind)
{
    return CheckApplicability(parent, kind, true);
}

int CheckApplicability(void* parent, int kind, bool withNominalStrengthSets)
{
    BeginApplicabilityCheck(kind);
    DispatchApplicabilityHandler(kind);
    if (Applicability.unchecked)
        return FinishCheck(1);
    // For these kinds a 0 from the strength set check ends the check before the item requirements
    // are tested.
    if (withNominalStrengthSets && kind >= 38 && kind <= 40 && CheckNominalStrengthSets(parent) == 0)
        return FinishCheck(0);
    CheckItemRequirements();
    CheckLoadDefinitionTypes();
    if (Applicability.notesExist) {
        ShowApplicabilityNotes(parent);
        return FinishCheck(0);
    }
    return FinishCheck(1);
}

int CheckAnalysisApplicabilityPasses(void* parent, int kind)
{
    Applicability.passCode = 1;
    const int r1 = CheckApplicability(parent, kind, true);
    Applicability.passCode = 4;
    // The second pass runs even if the first failed, so the notes on matrix adhesives are shown in
    // the same run.
    const int r4 = CheckApplicability(parent, kind, true);
    int r8 = 1;
    Handle options = OptionsItem();
    // A joint of kind 2 gets this pass too when the adhesive model is 1. It is checked as kind 3,
    // the kind for which BondedJoint adds the adhesive's strength data.
    if (kind == 3 || (options != nullptr && GetItemIntVar(options, VRG_bjAdhesiveModel) == 1)) {
        Applicability.passCode = 8;
        r8 = CheckApplicability(parent, 3, false);
    }
    return r1 == 1 && r4 == 1 && r8 == 1 ? 1 : 0;
}
