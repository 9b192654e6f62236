// Load definition modes and conversions: the conversions of a load part
// between its input forms, the response operations on load-response items
// (resultants from deformations and back, nominal stresses, sums and
// differences of whole responses) and the load definition that turns a load
// part into the actual and mechanical responses of a laminate, as the
// functions other folders call; the machinery they run, which the making of
// a response's parts shares, is in loads_internal.h.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "laminate/plyangle_internal.h"
#include "laminate/loads_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

// The order here is the order of the values in a layer response: ZeroLayerResponse hands the layer
// list a plain array of LAYER_RESPONSE_VALUE_COUNT doubles without naming any variable. There are
// 18 strains, 18 in-plane stresses and 12 transverse stresses, 48 values in all, and the closing
// -1 marks the end.
const int LayerResponseVarList[] = {
    VRY_eps_xt,  VRY_eps_xb,  VRY_eps_xm,  VRY_eps_yt,  VRY_eps_yb,  VRY_eps_ym,  VRY_eps_st,
    VRY_eps_sb,  VRY_eps_sm,  VRY_eps_1t,  VRY_eps_1b,  VRY_eps_1m,  VRY_eps_2t,  VRY_eps_2b,
    VRY_eps_2m,  VRY_eps_6t,  VRY_eps_6b,  VRY_eps_6m,  VRY_sig_xt,  VRY_sig_xb,  VRY_sig_xm,
    VRY_sig_yt,  VRY_sig_yb,  VRY_sig_ym,  VRY_sig_st,  VRY_sig_sb,  VRY_sig_sm,  VRY_sig_1t,
    VRY_sig_1b,  VRY_sig_1m,  VRY_sig_2t,  VRY_sig_2b,  VRY_sig_2m,  VRY_sig_6t,  VRY_sig_6b,
    VRY_sig_6m,  VRY_sig_yzt, VRY_sig_yzb, VRY_sig_yzm, VRY_sig_zxt, VRY_sig_zxb, VRY_sig_zxm,
    VRY_sig_4t,  VRY_sig_4b,  VRY_sig_4m,  VRY_sig_5t,  VRY_sig_5b,  VRY_sig_5m,  -1,
};

// The + 1 is the closing -1 of each list. Adding a variable without changing the count stops the
// build here, before an array sized by the count could be too short.
static_assert(sizeof(LamResponseVarList) / sizeof(int) == LAM_RESPONSE_VALUE_COUNT + 1);
static_assert(sizeof(LayerResponseVarList) / sizeof(int) == LAYER_RESPONSE_VALUE_COUNT + 1);

using namespace loaddetail;

namespace loaddetail {

// Returns 1 when the responses were defined, and also when the loading type has no definition, in
// which case nothing is touched. Returns 0 when one of the three items is missing or the work copy
// cannot be made. Without items, they are looked up under the current load response. Without kept
// or keptPart, everything is computed anew.
int ApplyLoadDefinition(const std::array<Handle, LOAD_TYPE_COUNT>* items, const LamResponse* internalValues,
                        LaminateTerms& terms, KeptResponses* kept, KeptPart* keptPart)
{
    Handle part = CurrentOrNull(IT_LOADPART);
    Handle loading = CurrentOrNull(IT_LOADING);
    int type = loading != nullptr ? GetItemIntVar(loading, VRD_Type) : LOAD_AXIAL;
    const LoadDefinition* definition = LoadDefinitionOf(type);
    if (definition == nullptr)
        return 1;

    // Only the base differs between the two load parts: the constant part's types are reached as
    // LLR_CONST_ACT plus the variable part's type. This holds only while LLR_VAR_ACT is 0 and both
    // groups of types have the same order. A missing load part counts as the variable one.
    int base = part != nullptr && GetItemIntVar(part, VRD_Part) != LOAD_PART_VARIABLE ? LLR_CONST_ACT : LLR_VAR_ACT;
    auto item = [&](int loadType) {
        if (items != nullptr)
            return (*items)[base + loadType];
        return FindChildItemByIntVar(CurrentOrNull(IT_LAMLRSP), VRL_loadtype, IT_LAMLRSXX, base + loadType);
    };
    Handle actual = item(LLR_VAR_ACT);
    Handle mechanical = item(LLR_VAR_MECH);
    Handle internal = item(LLR_VAR_INT);
    if (actual == nullptr || mechanical == nullptr || internal == nullptr)
        return 0;
    // Runs the definition once, or takes its kept result. mayKeep is true only where the load part
    // is used as entered.
    auto define = [&](bool mayKeep) __attribute__((always_inline)) {
        // The caller's values stand in for reading the internal item only if they belong to that
        // very item; otherwise the item is read.
        const bool given = internalValues != nullptr && internalValues->Item() == internal;
        LamResponse read{LamResponse::Unmade{}};
        if (!given)
            read.ReadFrom(internal);
        const LamResponse& internalResponse = given ? *internalValues : read;
        // Keeping needs all of these at once: internal values from the caller, a definition that
        // allows it, a kept part with a generation other than 0, and a load part whose components
        // can serve as the key. If one is missing, keep is null and the definition simply runs.
        KeptPart* keep = mayKeep && given && definition->mayBeKept && keptPart != nullptr &&
                                 keptPart->generation != 0 && part != nullptr
                             ? keptPart
                             : nullptr;
        const ResponseLists& lists = Lists();
        double components[6];
        uint64_t compliance = 0;
        if (keep != nullptr) {
            lists.ReadLoadPart(part, components);
            terms.ComplianceGeneration(compliance);
        }
        // A kept result holds for the same compliance generation. It also holds for another
        // generation if the kept resultants were all zero and both compliances are finite, since
        // zero times any finite number is zero; an infinite or NaN entry would give NaN instead.
        auto sameCompliance = [&] {
            return keep->definedCompliance == compliance ||
                   (keep->definedZeroProducts && keep->definedFinite && terms.ComplianceFinite());
        };
        // The kept responses written as their images where the mechanical
        // item holds the image of what it held when they were computed.
        if (keep != nullptr && kept != nullptr && keep->defined && keep->definedImages && lists.blocked &&
            definition->zeroesActual && !definition->zeroesMechanical && ImagedItem(actual) &&
            ImagedItem(mechanical) && keep->type == definition->type &&
            keep->internalGeneration == keep->generation &&
            std::memcmp(keep->components, components, sizeof components) == 0 &&
            HoldsImage(mechanical, keep->mechanicalReadImage, lists) && sameCompliance()) {
            // The actual item's old content does not matter here because the definition zeroes it,
            // while the mechanical item's does, so that one was compared with its image. The kept
            // responses belong to the items of an earlier response and are pointed at the present
            // ones before kept refers to them.
            keep->actual.Rebind(actual);
            keep->mechanical.Rebind(mechanical);
            kept->Refer(base + LLR_VAR_ACT, keep->actual);
            kept->Refer(base + LLR_VAR_MECH, keep->mechanical);
            keep->taken = true;
            // The definition is not run when a kept result is taken, so the actual item is made
            // current here, as on the other reuse path below.
            SetCurrentItem(actual);
            // The images go straight into the items, which is why this path returns without
            // reaching the two Store calls at the end.
            StoreImage(actual, keep->actualImage, lists);
            StoreImage(mechanical, keep->mechanicalImage, lists);
            return;
        }
        // Made where their values are kept, when they are.
        LamResponse actualHere{LamResponse::Unmade{}}, mechanicalHere{LamResponse::Unmade{}};
        LamResponse& actualResponse =
            kept != nullptr ? kept->Place(base + LLR_VAR_ACT, actual, actualHere) : actualHere;
        LamResponse& mechanicalResponse =
            kept != nullptr ? kept->Place(base + LLR_VAR_MECH, mechanical, mechanicalHere) : mechanicalHere;
        // A definition that zeroes an item does not depend on what it held, so reading it is
        // skipped. Otherwise the old values are part of the input.
        if (definition->zeroesActual)
            actualResponse.ZerosFor(actual);
        else
            actualResponse.ReadFrom(actual);
        if (definition->zeroesMechanical)
            mechanicalResponse.ZerosFor(mechanical);
        else
            mechanicalResponse.ReadFrom(mechanical);
        PartResponses responses{actualResponse, mechanicalResponse, internalResponse, terms};
        if (keep == nullptr) {
            definition->define(responses);
        } else {
            responses.components = components;
            // The comparison is by bits: 0.0 and -0.0 count as different and cause a new
            // computation, while a NaN with the same bits counts as equal.
            const bool sameComponents = std::memcmp(keep->components, components, sizeof components) == 0;
            // This catches what the image check above could not take, comparing the mechanical
            // values themselves. Every input of the definition has to match: components, type,
            // internal values by generation, starting mechanical values and compliance.
            if (keep->defined && sameComponents && keep->type == definition->type &&
                keep->internalGeneration == keep->generation && keep->mechanicalRead.SameValues(mechanicalResponse) &&
                sameCompliance()) {
                actualResponse.CopyFor(keep->actual, actual);
                mechanicalResponse.CopyFor(keep->mechanical, mechanical);
                if (lists.blocked && !keep->definedImages)
                    MakeDefinedImages(*keep, lists);
                keep->taken = true;
                SetCurrentItem(actual);
            } else if (!sameComponents && keep->noted) {
                // Components that change from response to response (as a
                // varied load's do) are only noted: the responses are kept
                // once the same components come again.
                std::memcpy(keep->components, components, sizeof components);
                // The components now noted are no longer those the kept responses came from, so
                // these must not be taken. Example: with A kept, a first B is only noted, a second
                // B is computed and kept, and a third B is taken from what is kept.
                keep->defined = false;
                definition->define(responses);
            } else {
                // Must come before define, which works on mechanicalResponse in place; afterwards
                // the starting values needed for the later comparison would be gone.
                keep->mechanicalRead.Keep(mechanicalResponse);
                definition->define(responses);
                std::memcpy(keep->components, components, sizeof components);
                keep->noted = true;
                keep->defined = true;
                keep->type = definition->type;
                // Ties the result to the internal values it was computed from: once the part's
                // generation moves on, the reuse checks fail.
                keep->internalGeneration = keep->generation;
                keep->definedCompliance = compliance;
                keep->definedFinite = terms.ComplianceFinite();
                // Both responses must have zero resultants, as sameCompliance lets a kept result
                // pass to another finite compliance on this ground alone.
                keep->definedZeroProducts = mechanicalResponse.ZeroResultants() && actualResponse.ZeroResultants();
                keep->mechanical.Keep(mechanicalResponse);
                keep->actual.Keep(actualResponse);
                // The old images show the replaced responses, so they are marked invalid first;
                // without blocked storage none are made and the flag stays false.
                keep->definedImages = false;
                if (lists.blocked)
                    MakeDefinedImages(*keep, lists);
                keep->startsHeld = false;
            }
        }
        responses.actual.Store();
        responses.mechanical.Store();
    };
    // Choice LOADING_A means the components already have the form the definition expects, so no
    // conversion and no copy are needed.
    if (part == nullptr || GetItemIntVar(part, VRD_Choice) == LOADING_A) {
        define(true);
        return 1;
    }
    // The conversions rewrite components, so they run on a work copy and the entered load part
    // keeps its values. The copy has to live until define has finished.
    LoadPartWorkCopy copy(part);
    if (!copy.Made())
        return 0;
    // The conversions run in the order of the table, each on the result of the one before; empty
    // places are skipped.
    for (int (*convert)() : definition->formB)
        if (convert != nullptr)
            convert();
    // Keeping is off here because part still names the entered load part: its unconverted
    // components would be passed to the definition and used as the key.
    define(false);
    return 1;
}

} // namespace loaddetail

int LoadPartMomentsAddOffset()
{
    return ShiftMoments(1.0);
}

int LoadPartMomentsSubOffset()
{
    return ShiftMoments(-1.0);
}

// The first factor is for the forces, the second for the moments: N / h and 6 M / h². With h = 2
// they are 0.5 and 1.5. LoadPartFromNominalStresses uses the reciprocals, 2 and 4 / 6, so one
// undoes the other up to rounding.
int LoadPartToNominalStresses()
{
    return ScaleByThickness([](double h) { return 1.0 / h; }, [](double h) { return 6.0 / (h * h); });
}

int LoadPartFromNominalStresses()
{
    return ScaleByThickness([](double h) { return h; }, [](double h) { return h * h / 6.0; });
}

// No force factor is given, so only the moments are scaled. With h = 4 the factor is 2, and 0.5 in
// LoadPartScaleInvHalfHeight.
int LoadPartScaleHalfHeight()
{
    return ScaleByThickness(nullptr, [](double h) { return h / 2.0; });
}

int LoadPartScaleInvHalfHeight()
{
    return ScaleByThickness(nullptr, [](double h) { return 2.0 / h; });
}

int BuildLamStiffness6(double out[36])
{
    return AssembleLamMatrix6(VRL_SA, VRL_SB, VRL_SD, out);
}

int BuildLamCompliance6(double out[36])
{
    return AssembleLamMatrix6(VRL_CA, VRL_CB, VRL_CD, out);
}

// Returns 0 and leaves out as it was when there is no matrix to read. The result is written while
// T3 is still being read, for example out[1] from T3[3], so out must not be the stored matrix
// itself.
int GetTransposedT3(double out[9])
{
    const double* T3 = ItemMatrixToRead(CurrentOrNull(IT_GENERAL), VRG_T3);
    if (T3 == nullptr)
        return 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = T3[j * 3 + i];
    return 1;
}

// Like the wrappers that follow, this takes no item: it works on the current response item, so the
// caller must make the right one current first.
void LamResultantsFromStrains()
{
    OnCurrentResponse(ResultantsFromStrains);
}

void LamStrainsFromResultants()
{
    OnCurrentResponse(StrainsFromResultants);
}

void LamStrainsCurvatureSuppressed()
{
    OnCurrentResponse(StrainsCurvatureSuppressed);
}

void LamRestraintMoments()
{
    OnCurrentResponse(RestraintMoments);
}

void LamNominalStressesFromResultants()
{
    OnCurrentResponse(NominalStressesFromResultants);
}

void LamResultantsFromNominalStresses()
{
    OnCurrentResponse(ResultantsFromNominalStresses);
}

// Each value of the target depends only on the values at its own position,
// so that reading all three items before writing the target gives what
// reading and writing value by value gives when items coincide.
void LamCombineMembraneResultants(Handle first, Handle second, Handle target)
{
    if (first == nullptr || second == nullptr || target == nullptr)
        return;
    // The result starts with the target's own values, so those the operation does not set are
    // stored back unchanged.
    LamResponse result(target);
    CombineMembraneResultants(LamResponse(first), LamResponse(second), result);
    result.Store();
}

void LamSubtractMoments(Handle first, Handle second, Handle target)
{
    if (first == nullptr || second == nullptr || target == nullptr)
        return;
    LamResponse result(target);
    SubtractMoments(LamResponse(first), LamResponse(second), result);
    result.Store();
}

// A null second item leaves everything as it is; first is not checked here. SubtractLamResponse
// differs only in the factor -1.0.
void AddLamResponse(Handle first, Handle second)
{
    if (second != nullptr)
        CombineResponses(first, second, 1.0, Lists().laminate);
}

void SubtractLamResponse(Handle first, Handle second)
{
    if (second != nullptr)
        CombineResponses(first, second, -1.0, Lists().laminate);
}

void LamSumResponses(Handle target, Handle first, Handle second, bool withDeformations)
{
    if (target == nullptr)
        return;
    LamResponse sum = SumOf(target, first, second);
    // The deformations are computed from the summed resultants with the current laminate terms,
    // replacing those that SumOf gave. Without the flag the laminate terms are not needed at all.
    if (withDeformations) {
        LaminateTerms terms;
        StrainsFromResultants(sum, terms);
    }
    sum.Store();
}

void LamSetResultantsWithStresses(Handle item, const double resultants[6])
{
    if (item == nullptr)
        return;
    LamResponse response(item);
    LaminateTerms terms;
    // The six resultants are three forces followed by three moments. They must be set before the
    // two calls below, which derive stresses and deformations from them.
    response.Set(Forces, resultants);
    response.Set(Moments, resultants + 3);
    NominalStressesFromResultants(response, terms);
    StrainsFromResultants(response, terms);
    response.Store();
}

namespace {

// LamComputeResultantsWithStresses with the laminate terms given.
ComputedLamResponse ComputeResultantsWithStresses(const double resultants[6], LaminateTerms& terms)
{
    // No item is behind this response, so nothing is read or stored; the result can be written to
    // any item later by LamSetComputedResponse.
    LamResponse response = LamResponse::Unread();
    response.Set(Forces, resultants);
    response.Set(Moments, resultants + 3);
    NominalStressesFromResultants(response, terms);
    StrainsFromResultants(response, terms);
    return response.Computed();
}

} // namespace

namespace {

// The response of zero resultants, kept from response to response with
// whether the compliance was defined, the generation of what is kept of it
// and the bits of the thickness, which are all it reads; its products with
// the zero resultants are +0 for any finite compliance, so that a finite
// one (finite) takes the response of another.
struct KeptZeroResponse {
    bool held = false;
    bool known = false;
    bool finite = false;
    uint64_t generation = 0;
    double thickness = 0.0;
    ComputedLamResponse response;
};

// Each thread keeps its own response, so no lock is needed, but LamForgetKeptLaminateMatrices
// clears only that of the calling thread.
thread_local KeptZeroResponse keptZeroResponse;

} // namespace

namespace loaddetail {

// The reference points into the kept response, so it is good only until a later call on the same
// thread computes a new one or the kept matrices are forgotten. Copy it to hold it longer.
const ComputedLamResponse& ZeroResponse(LaminateTerms& terms)
{
    uint64_t generation = 0;
    const bool known = terms.ComplianceGeneration(generation);
    const double thickness = terms.Thickness();
    KeptZeroResponse& kept = keptZeroResponse;
    // The thickness must match bit for bit in every case. After that, either the generation is the
    // same or both the kept and the present compliance are known and finite.
    if (kept.held && kept.known == known && std::memcmp(&kept.thickness, &thickness, sizeof thickness) == 0 &&
        (kept.generation == generation || (kept.finite && known && terms.ComplianceFinite())))
        return kept.response;
    const double zeros[6] = {};
    kept.response = ComputeResultantsWithStresses(zeros, terms);
    kept.held = true;
    kept.known = known;
    kept.finite = known && terms.ComplianceFinite();
    kept.generation = generation;
    kept.thickness = thickness;
    return kept.response;
}

} // namespace loaddetail

ComputedLamResponse LamComputeResultantsWithStresses(const double resultants[6])
{
    LaminateTerms terms;
    return ComputeResultantsWithStresses(resultants, terms);
}

// Tries the cheapest way first: a direct write into the item's block for the full in-plane set,
// then a write of just the computed values at their places, and last reading the whole item,
// setting the computed values and storing it.
void LamSetComputedResponse(Handle item, const ComputedLamResponse& computed)
{
    if (item == nullptr)
        return;
    // Items whose values are memory keep the others as they are, which
    // reading and writing them back leaves them.
    if (item->type == IT_LAMLRSXX && computed.written == InPlaneValues) {
        // The values of resultants with their stresses and deformations
        // (ComputeResultantsWithStresses), at fixed places in the block.
        const ResponseLists& lists = Lists();
        if (lists.ascending) {
            double* block = ResponseLists::Block(item, lists.blockPlace);
#pragma GCC unroll 27
            // AscendingIndex turns the position in the response's order into the position in the
            // block, whose values lie in another order.
            for (int i = 0; i < Curvatures + 3; ++i)
                block[AscendingIndex[i]] = computed.values[i];
            return;
        }
    }
    if (item->type == IT_LAMLRSXX &&
        ForStoreLayout<LamResponsePlaces>().WriteSome(item, computed.values.data(), computed.written))
        return;
    LamResponse response(item);
    response.Set(computed);
    response.Store();
}

// A null item means the current load-response item, so a caller whose item may be missing has to
// check it first or the current one is zeroed.
void ZeroLamResponse(Handle item)
{
    if (item == nullptr)
        item = CurrentOrNull(IT_LAMLRSXX);
    const double zeros[LAM_RESPONSE_VALUE_COUNT] = {};
    Lists().laminate.Write(item, zeros);
}

void ZeroLayerResponse(Handle item)
{
    if (item == nullptr)
        item = CurrentOrNull(IT_LAYRESXX);
    const double zeros[LAYER_RESPONSE_VALUE_COUNT] = {};
    Lists().layer.Write(item, zeros);
}

// The load part's components are taken as they stand, without conversion; this function and
// CopyLoadPartToStresses differ only in which two groups of the response receive them.
void CopyLoadPartToResultants()
{
    OnCurrentResponse([](LamResponse& r, LaminateTerms&) { CopyLoadPartTo(r, Forces, Moments); });
}

void CopyLoadPartToStresses()
{
    OnCurrentResponse([](LamResponse& r, LaminateTerms&) { CopyLoadPartTo(r, MembraneStresses, BendingStresses); });
}

void CopyLoadPartToStrains()
{
    // The name passed here is the overload that takes a response and the laminate terms, not this
    // function again.
    OnCurrentResponse(CopyLoadPartToStrains);
}

// The load part, its loading and the load response must be current, and the response must already
// have its actual, mechanical and internal items, or 0 is returned. LamLoadCalcMechanical creates
// these three just before the call. Nothing is kept, so each call computes anew.
int LamApplyLoadDefinition()
{
    LaminateTerms terms;
    return ApplyLoadDefinition(nullptr, nullptr, terms);
}

// The kept responses and the matrix records go together, because the responses are matched to a
// compliance by its generation and should not outlast the records.
void LamForgetKeptLaminateMatrices()
{
    knownStiffness = KnownMatrix6{};
    knownCompliance = KnownMatrix6{};
    keptZeroResponse = KeptZeroResponse{};
    for (KeptPart& part : keptParts)
        part = KeptPart{};
    keptSums = KeptSums{};
}
