// The making of a laminate load response's parts and items: each part's
// thermal, moisture, internal, mechanical and actual responses (taken from
// what the last response kept where everything they are made of is the same)
// and their sums, the items of a response made from images, and the steps a
// load-only run takes in place of the store path's response.
#include "laminate/loads_internal.h"

using namespace loaddetail;

namespace {

// LamCompletePartResponse with the laminate terms given, keeping the values
// of the part's items; with keptPart, the part's responses come from it
// where everything they are made of is the same (see KeptPart), and are
// kept there otherwise. The generation of the internal response kept there
// when it is this one, else 0.
uint64_t CompletePartResponse(const std::array<Handle, LOAD_TYPE_COUNT>& items, int internalType,
                              LaminateTerms& terms, KeptResponses* kept, KeptPart* keptPart = nullptr)
{
    const int base = internalType - LLR_VAR_INT;
    // Each response is made where its values are kept, when they are.
    LamResponse internalHere{LamResponse::Unmade{}};
    LamResponse termsHere[2] = {LamResponse{LamResponse::Unmade{}}, LamResponse{LamResponse::Unmade{}}};
    auto place = [&](int loadType, LamResponse& other) -> LamResponse& {
        return kept != nullptr ? kept->Place(loadType, items[loadType], other) : other;
    };
    LamResponse& internal = place(internalType, internalHere);
    const int termTypes[2] = {base + LLR_VAR_TEMP, base + LLR_VAR_MOIST};
    if (keptPart != nullptr)
        keptPart->taken = keptPart->matricesSeen = keptPart->matricesServed = false;
    if (keptPart != nullptr && items[termTypes[0]] != nullptr && items[termTypes[1]] != nullptr) {
        uint64_t compliance = 0;
        const bool complianceKnown = terms.ComplianceGeneration(compliance);
        const double thickness = terms.Thickness();
        KeptPart& keep = *keptPart;
        const bool sameThickness = std::memcmp(&keep.thickness, &thickness, sizeof thickness) == 0;
        const bool sameMatrices =
            keep.complianceKnown == complianceKnown && (!complianceKnown || keep.compliance == compliance) && sameThickness;
        auto matricesServe = [&] {
            return sameMatrices || (keep.zeroProducts && keep.complianceFinite && complianceKnown && sameThickness &&
                                    terms.ComplianceFinite());
        };
        // The kept responses taken, and the internal one written as its
        // image, where the thermal and moisture items hold the images of
        // the kept ones.
        const ResponseLists& lists = Lists();
        Handle internalItem = items[internalType];
        if (keep.generation != 0 && keep.termImages && lists.blocked && kept != nullptr &&
            ImagedItem(items[termTypes[0]]) && ImagedItem(items[termTypes[1]]) && ImagedItem(internalItem) &&
            HoldsImage(items[termTypes[0]], keep.temperatureImage, lists) &&
            HoldsImage(items[termTypes[1]], keep.moistureImage, lists) && matricesServe()) {
            keep.temperature.Rebind(items[termTypes[0]]);
            keep.moisture.Rebind(items[termTypes[1]]);
            keep.internal.Rebind(internalItem);
            kept->Refer(termTypes[0], keep.temperature);
            kept->Refer(termTypes[1], keep.moisture);
            kept->Refer(internalType, keep.internal);
            keep.matricesSeen = sameMatrices && complianceKnown;
            keep.matricesServed = !sameMatrices;
            keep.servedCompliance = compliance;
            StoreImage(internalItem, keep.internalImage, lists);
            ApplyLoadDefinition(&items, &keep.internal, terms, kept, keptPart);
            return keep.generation;
        }
        // The thermal and moisture responses are read first; nothing else
        // reads or writes them in between.
        LamResponse& temperature = place(termTypes[0], termsHere[0]);
        LamResponse& moisture = place(termTypes[1], termsHere[1]);
        temperature.ReadFrom(items[termTypes[0]]);
        moisture.ReadFrom(items[termTypes[1]]);
        if (keep.generation != 0 && keep.temperature.SameValues(temperature) && keep.moisture.SameValues(moisture) &&
            matricesServe()) {
            internal.CopyFor(keep.internal, items[internalType]);
            keep.matricesSeen = sameMatrices && complianceKnown;
            keep.matricesServed = !sameMatrices;
            keep.servedCompliance = compliance;
            if (lists.blocked && !keep.termImages)
                MakeTermImages(keep, lists);
        } else {
            internal.ZerosFor(items[internalType]);
            internal.Combine(temperature, 1.0);
            internal.Combine(moisture, 1.0);
            StrainsFromResultants(internal, terms);
            // A compliance or thickness that changes from response to
            // response (as in a run of samples) is only noted: the
            // responses are kept once the same ones come again. Responses
            // of zero products are kept all the same, as they serve every
            // finite compliance of that thickness.
            if (!sameMatrices && keep.matricesNoted &&
                !(internal.ZeroResultants() && complianceKnown && terms.ComplianceFinite())) {
                keep.generation = 0;
                keep.complianceKnown = complianceKnown;
                keep.compliance = compliance;
                keep.thickness = thickness;
                internal.Store();
                ApplyLoadDefinition(&items, &internal, terms, kept);
                return 0;
            }
            keep.generation = ++keptPartGenerations;
            keep.matricesNoted = true;
            keep.complianceFinite = complianceKnown && terms.ComplianceFinite();
            keep.zeroProducts = internal.ZeroResultants();
            keep.complianceKnown = complianceKnown;
            keep.compliance = compliance;
            keep.thickness = thickness;
            keep.temperature.Keep(temperature);
            keep.moisture.Keep(moisture);
            keep.internal.Keep(internal);
            keep.termImages = false;
            keep.matricesSeen = complianceKnown;
            if (lists.blocked)
                MakeTermImages(keep, lists);
        }
        internal.Store();
        ApplyLoadDefinition(&items, &internal, terms, kept, keptPart);
        return keep.generation;
    }
    internal.ZerosFor(items[internalType]);
    for (int k = 0; k < 2; ++k) {
        const int loadType = termTypes[k];
        Handle term = items[loadType];
        if (term == nullptr)
            continue;
        LamResponse& values = place(loadType, termsHere[k]);
        values.ReadFrom(term);
        internal.Combine(values, 1.0);
    }
    StrainsFromResultants(internal, terms);
    internal.Store();
    ApplyLoadDefinition(&items, &internal, terms, kept);
    return 0;
}

// CompletePartResponse with the part's kept responses, for the load part
// (current, of form A) under a definition that may be kept, where its
// thermal and moisture items hold the images of the kept ones and the
// compliance and thickness are those they were kept for, bit for bit: the
// internal response is written as its image, and so are the mechanical and
// actual responses where everything they are made of is the same (as
// ApplyLoadDefinition takes them); else, for components only noted, those
// two are defined from the part's components and the kept internal
// response. The generation of the internal response, or 0 with nothing
// done (for CompletePartResponse to do) in any other case. termStamps: the
// stamps of the zero images that the part's thermal and moisture calls
// copied into its term items, made new for the response (0 for an item
// written otherwise; see HygroTermsShared::zeroImageWritten).
uint64_t TakeKeptPart(const std::array<Handle, LOAD_TYPE_COUNT>& items, int base, Handle part,
                      const LoadDefinition& definition, LaminateTerms& terms, KeptResponses& kept, KeptPart& keep,
                      const ResponseLists& lists, const uint64_t (&termStamps)[2])
{
    Handle temperature = items[base + LLR_VAR_TEMP];
    Handle moisture = items[base + LLR_VAR_MOIST];
    Handle internal = items[base + LLR_VAR_INT];
    Handle mechanical = items[base + LLR_VAR_MECH];
    Handle actual = items[base + LLR_VAR_ACT];
    if (!lists.blocked || keep.generation == 0 || !keep.termImages || !definition.mayBeKept ||
        !definition.zeroesActual || definition.zeroesMechanical || !ImagedItem(temperature) ||
        !ImagedItem(moisture) || !ImagedItem(internal) || !ImagedItem(mechanical) || !ImagedItem(actual))
        return 0;
    uint64_t compliance = 0;
    if (!terms.ComplianceGeneration(compliance) || !keep.complianceKnown || keep.compliance != compliance)
        return 0;
    const double thickness = terms.Thickness();
    // The term items were made new for the response: one that its call
    // wrote as a copy of a zero image holds the kept image where a copy of
    // the same image held it before (the stamp noted then).
    auto holdsTermImage = [&](Handle item, const ResponseImage& image, int k) {
        const uint64_t stamp = termStamps[k];
        if (stamp != 0 && keep.termImageStamps[k] == stamp)
            return true;
        if (!HoldsImage(item, image, lists))
            return false;
        keep.termImageStamps[k] = stamp;
        return true;
    };
    if (std::memcmp(&keep.thickness, &thickness, sizeof thickness) != 0 ||
        !holdsTermImage(temperature, keep.temperatureImage, 0) || !holdsTermImage(moisture, keep.moistureImage, 1))
        return 0;
    keep.matricesSeen = true;
    double components[6];
    lists.ReadLoadPart(part, components);
    const bool sameComponents = std::memcmp(keep.components, components, sizeof components) == 0;
    const bool definedKept =
        sameComponents && keep.defined && keep.definedImages && keep.type == definition.type &&
        keep.internalGeneration == keep.generation &&
        (keep.definedCompliance == compliance ||
         (keep.definedZeroProducts && keep.definedFinite && terms.ComplianceFinite())) &&
        HoldsImage(mechanical, keep.mechanicalReadImage, lists);
    if (!definedKept && (sameComponents || !keep.noted))
        return 0;

    // The items are all of their type, and the lists direct (blocked).
    keep.temperature.Rebind(temperature);
    keep.moisture.Rebind(moisture);
    keep.internal.Rebind(internal);
    kept.Hold(base + LLR_VAR_TEMP, keep.temperature);
    kept.Hold(base + LLR_VAR_MOIST, keep.moisture);
    kept.Hold(base + LLR_VAR_INT, keep.internal);
    StoreImage(internal, keep.internalImage, lists);
    if (definedKept) {
        keep.actual.Rebind(actual);
        keep.mechanical.Rebind(mechanical);
        kept.Hold(base + LLR_VAR_ACT, keep.actual);
        kept.Hold(base + LLR_VAR_MECH, keep.mechanical);
        keep.taken = true;
        SetCurrentItem(actual);
        StoreImage(actual, keep.actualImage, lists);
        StoreImage(mechanical, keep.mechanicalImage, lists);
        return keep.generation;
    }
    // Components that change from response to response are only noted, as
    // ApplyLoadDefinition notes them.
    std::memcpy(keep.components, components, sizeof components);
    keep.defined = false;
    LamResponse actualHere{LamResponse::Unmade{}}, mechanicalHere{LamResponse::Unmade{}};
    LamResponse& actualResponse = kept.Place(base + LLR_VAR_ACT, actual, actualHere);
    LamResponse& mechanicalResponse = kept.Place(base + LLR_VAR_MECH, mechanical, mechanicalHere);
    mechanicalResponse.ReadFrom(mechanical);
    if (definition.define == DefineForcesAndMoments && keep.internal.IsZero() &&
        mechanicalResponse.DefineFromComponents(actualResponse, actual, components, terms)) {
        SetCurrentItem(actual);
    } else {
        actualResponse.ZerosFor(actual);
        PartResponses responses{actualResponse, mechanicalResponse, keep.internal, terms, components};
        definition.define(responses);
    }
    actualResponse.Store();
    mechanicalResponse.Store();
    return keep.generation;
}

// The sum 0 + the part's kept actual (k LLR_VAR_ACT - LLR_VAR_ACT) or
// mechanical (LLR_VAR_MECH - LLR_VAR_ACT) response, as a sum of the parts
// begins, when the present response took them from the part (else null):
// made once for the kept responses.
const LamResponse* KeptSumStart(KeptPart& keep, int k)
{
    const int i = k == 0 ? 0 : k == LLR_VAR_MECH - LLR_VAR_ACT ? 1 : -1;
    if (!keep.taken || i < 0)
        return nullptr;
    if (!keep.startsHeld) {
        for (int j = 0; j < 2; ++j) {
            keep.starts[j].Zero();
            keep.starts[j].Combine(j == 0 ? keep.actual : keep.mechanical, 1.0);
        }
        keep.startsHeld = true;
    }
    return &keep.starts[i];
}

// A new load-response item of the load type under the current load
// response, current on return (null when it cannot be made); its load type
// written at the place (ResponseLists::loadTypePlace) when there is one.
Handle NewPartItem(int loadType, std::array<Handle, LOAD_TYPE_COUNT>& items, int place)
{
    Handle item = CreateStoreItem(IT_LAMLRSXX);
    if (item != nullptr && item->type == IT_LAMLRSXX && place >= 0)
        *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + place) = loadType;
    else if (item != nullptr)
        SetItemIntVar(VRL_loadtype, loadType, item);
    items[loadType] = item;
    return item;
}

// Whether LamComputeResponseParts may leave the last sums pending.
bool loadResponseItemsPendingOn = true;

// NewPartItem for each of the load types in turn, the items made by one
// store call when their load types are written at the place; made[k] gets
// the item of loadTypes[k].
template <int N>
void NewPartItems(const int (&loadTypes)[N], std::array<Handle, LOAD_TYPE_COUNT>& items, int place,
                  Handle (&made)[N])
{
    if (place < 0) {
        for (int k = 0; k < N; ++k)
            made[k] = NewPartItem(loadTypes[k], items, place);
        return;
    }
    CreateStoreItems(IT_LAMLRSXX, N, made);
    for (int k = 0; k < N; ++k) {
        Handle item = made[k];
        if (item != nullptr && item->type == IT_LAMLRSXX)
            *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + place) = loadTypes[k];
        else if (item != nullptr)
            SetItemIntVar(VRL_loadtype, loadTypes[k], item);
        items[loadTypes[k]] = item;
    }
}

} // namespace


void SetLoadResponseItemsPendingOn(bool on)
{
    loadResponseItemsPendingOn = on;
}

void LamCreateResponseItemsOfImages(Handle response, const int* loadTypes,
                                    const double (*images)[LAM_RESPONSE_VALUE_COUNT], int count,
                                    uint64_t maximaZeroTypes)
{
    count = std::min(count, LAM_RESPONSE_ITEM_COUNT);
    if (count <= 0)
        return;
    const ResponseLists& lists = Lists();
    SetCurrentItem(response);
    // Made at once where the load types are written at their place, else
    // one by one with their load types; every one of the first count set.
    Handle made[LAM_RESPONSE_ITEM_COUNT];
    const int loadTypePlace = lists.loadTypePlace;
    if (loadTypePlace >= 0) {
        CreateStoreItems(IT_LAMLRSXX, count, made);
    } else {
        std::array<Handle, LOAD_TYPE_COUNT> items{};
        for (int k = 0; k < count; ++k)
            made[k] = NewPartItem(loadTypes[k], items, loadTypePlace);
    }
    static constexpr double zeros[std::size(LamShearMaximaVars)] = {};
    // Where the load type, the values (the block of ascending lists takes
    // the image, whose values are in the order of AscendingIndex, as it is)
    // and the shear maxima lie at their places, each item is written there.
    const int blockPlace = lists.blockPlace;
    const int maximaPlace = lists.maximaPlace;
    const bool atPlaces = loadTypePlace >= 0 && lists.ascending && maximaPlace >= 0;
    for (int k = 0; k < count; ++k) {
        Handle item = made[k];
        if (item == nullptr)
            continue;
        const int loadType = loadTypes[k];
        const bool maximaZero = (maximaZeroTypes >> loadType & 1) != 0;
        if (atPlaces && ImagedItem(item)) {
            char* const bytes = reinterpret_cast<char*>(item);
            std::memcpy(bytes + loadTypePlace, &loadType, sizeof loadType);
            std::memcpy(bytes + blockPlace, images[k], sizeof images[k]);
            if (maximaZero)
                std::memcpy(bytes + maximaPlace, zeros, sizeof zeros);
            continue;
        }
        if (loadTypePlace >= 0 && ImagedItem(item))
            *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + loadTypePlace) = loadType;
        else if (loadTypePlace >= 0)
            SetItemIntVar(VRL_loadtype, loadType, item);
        if (lists.ascending && ImagedItem(item)) {
            std::memcpy(ResponseLists::Block(item, blockPlace), images[k], sizeof images[k]);
        } else {
            double values[LAM_RESPONSE_VALUE_COUNT];
            for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
                values[i] = images[k][AscendingIndex[i]];
            lists.WriteResponse(item, values, (uint64_t{1} << LAM_RESPONSE_VALUE_COUNT) - 1);
        }
        if (maximaZero)
            lists.shearMaxima.Write(item, zeros);
    }
}

void LamCompletePartResponse(const std::array<Handle, LOAD_TYPE_COUNT>& items, int internalType)
{
    LaminateTerms terms;
    CompletePartResponse(items, internalType, terms, nullptr, nullptr);
}

void LamComputeResponseParts(Handle laminateResult, double theta, ResponseParts& parts)
{
    Handle response = parts.response;
    std::array<Handle, LOAD_TYPE_COUNT>& items = parts.items;
    // Nothing the response runs changes a variable's place or callbacks.
    ListsInScope scope;
    const ResponseLists& layoutLists = Lists();
    ForgetImagesOfOtherLayouts(layoutLists);
    KeptResponses kept(layoutLists);
    const int loadTypePlace = layoutLists.loadTypePlace;
    // The first thermal term takes the layers' differences of all four.
    parts.hygro.responseDifferences = parts.differences;
    // Both parts read the terms of the laminate and its result at theta,
    // which stay current (and unchanged) through the parts' thermal and
    // moisture terms; the constant part reads its own should either differ.
    LaminateTerms variableTerms;
    LaminateTerms constantTerms;
    Handle termsOf[2][2] = {};
    uint64_t internalGenerations[2] = {};
    // Whether each part took its kept responses (TakeKeptPart).
    bool tookKept[2] = {};
    // Whether each part was offered them.
    bool offered[2] = {};
    // Both load parts found at once; a part selected as LamSelectLoadPart
    // selects it (which creates a missing one) while the loading stays.
    Handle loading = CurrentOrNull(IT_LOADING);
    Handle loadParts[2] = {};
    if (loading != nullptr)
        LamFindLoadParts(loading, loadParts);
    // Where the load types are written at their place and the values at
    // theirs, with no other step of the store, the fifteen items are made at
    // once, in the order the steps one by one make them; each is made
    // current for the step that writes it as its making would leave it.
    constexpr int resultingTypes[] = {LLR_RES_ACT, LLR_RES_MECH, LLR_RES_INT, LLR_RES_MOIST, LLR_RES_TEMP};
    constexpr const int (&allTypes)[LAM_RESPONSE_ITEM_COUNT] = LamResponseItemTypes;
    // The last three, the sums that no later step of the run reads, may be
    // left pending where they end the response's children
    // (PendLoadResponseItems) when the sums are written from the kept ones.
    // Where the last response wrote them so and they are held with their
    // images, they are made where the sums are written unless left pending;
    // else with the others.
    constexpr int lateTypes[] = {LLR_RES_INT, LLR_RES_MOIST, LLR_RES_TEMP};
    constexpr size_t earlyCount = std::size(allTypes) - std::size(lateTypes);
    static_assert(std::equal(std::begin(lateTypes), std::end(lateTypes), std::begin(allTypes) + earlyCount));
    auto all = [](const bool (&flags)[3]) { return flags[0] && flags[1] && flags[2]; };
    const bool madeFirst = layoutLists.direct && loadTypePlace >= 0;
    KeptSums& keptSumsHere = keptSums;
    const bool lateMadeFirst = !(loadResponseItemsPendingOn && keptSumsHere.lastTaken && all(keptSumsHere.held) &&
                                 all(keptSumsHere.imaged));
    // The first count of allTypes made at once, the count known to the
    // compiler.
    auto makeFirst = [&]<size_t count>(std::integral_constant<size_t, count>) {
        Handle made[count] = {};
        SetCurrentItem(response);
        CreateStoreItems(IT_LAMLRSXX, static_cast<int>(count), made);
#pragma GCC unroll 15
        for (size_t k = 0; k < count; ++k) {
            Handle item = made[k];
            if (item != nullptr && item->type == IT_LAMLRSXX)
                *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + loadTypePlace) = allTypes[k];
            else if (item != nullptr)
                SetItemIntVar(VRL_loadtype, allTypes[k], item);
            items[allTypes[k]] = item;
        }
    };
    if (madeFirst && lateMadeFirst)
        makeFirst(std::integral_constant<size_t, std::size(allTypes)>{});
    else if (madeFirst)
        makeFirst(std::integral_constant<size_t, earlyCount>{});
    // The last made item of the load types made current, as making them
    // leaves it; none current when none was made.
    auto makeCurrent = [&](std::initializer_list<int> loadTypes) {
        Handle last = nullptr;
        for (int loadType : loadTypes)
            last = items[loadType] != nullptr ? items[loadType] : last;
        SetCurrentItem(last != nullptr ? last : response);
    };
    // The definition of the loading's type, which both parts read.
    const LoadDefinition* definition =
        loading != nullptr ? LoadDefinitionOf(GetItemIntVar(loading, VRD_Type)) : nullptr;
    for (int part : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
        const int base = part == LOAD_PART_VARIABLE ? LLR_VAR_ACT : LLR_CONST_ACT;
        Handle loadPart = loadParts[part == LOAD_PART_VARIABLE ? 0 : 1];
        const bool selected = loadPart != nullptr && CurrentOrNull(IT_LOADING) == loading;
        if (selected)
            SetCurrentItem(loadPart);
        else
            LamSelectLoadPart(part);
        SetCurrentItem(laminateResult);
        if (part == LOAD_PART_VARIABLE) {
            // The thermal and moisture terms without resultants take the
            // response of zero resultants, which the variable part's terms
            // give from the laminate and its result current now, as the
            // terms find them.
            HygroTermsShared& hygro = parts.hygro;
            hygro.zeroResponseOf[0] = CurrentLaminate();
            hygro.zeroResponseOf[1] = CurrentOrNull(IT_LAMRES);
            hygro.zeroResponse = ZeroResponse(variableTerms);
            hygro.zeroResponseKnown = true;
        }

        if (madeFirst) {
            makeCurrent({base + LLR_VAR_TEMP});
        } else {
            SetCurrentItem(response);
            NewPartItem(base + LLR_VAR_TEMP, items, loadTypePlace);
        }
        // What each call writes of its item, which TakeKeptPart reads.
        uint64_t (&zeroImages)[2] = parts.hygro.zeroImageWritten[part];
        zeroImages[0] = 0;
        LamCalcLayerHygroTerms(QC_TEMPERATURE, theta, &parts.differences[part][0], &parts.hygro);
        if (madeFirst) {
            makeCurrent({base + LLR_VAR_MOIST});
        } else {
            SetCurrentItem(response);
            NewPartItem(base + LLR_VAR_MOIST, items, loadTypePlace);
        }
        zeroImages[1] = 0;
        LamCalcLayerHygroTerms(QC_MOISTURE, theta, &parts.differences[part][1], &parts.hygro);

        // Made one by one, each new item follows the last one under the
        // still current response, so that the response need not be made
        // current again.
        if (!madeFirst) {
            SetCurrentItem(response);
            Handle three[3];
            NewPartItems({base + LLR_VAR_INT, base + LLR_VAR_MECH, base + LLR_VAR_ACT}, items, loadTypePlace, three);
        }

        const int p = part == LOAD_PART_VARIABLE ? 0 : 1;
        termsOf[p][0] = CurrentLaminate();
        termsOf[p][1] = CurrentCase != nullptr ? GetCurrentItem(IT_LAMRES) : nullptr;
        const bool shared = p == 1 && std::equal(termsOf[1], termsOf[1] + 2, termsOf[0]);
        LaminateTerms& terms = p == 0 || shared ? variableTerms : constantTerms;
        // A part selected in place, of form A, under a definition found
        // once for both, may take its kept responses, which leave the actual
        // item current as the part's items made one by one and the
        // definition leave it.
        if (madeFirst && selected && definition != nullptr && CurrentOrNull(IT_LOADING) == loading &&
            CurrentOrNull(IT_LOADPART) == loadPart && GetItemIntVar(loadPart, VRD_Choice) == LOADING_A) {
            keptParts[p].taken = false;
            offered[p] = true;
            internalGenerations[p] =
                TakeKeptPart(items, base, loadPart, *definition, terms, kept, keptParts[p], layoutLists, zeroImages);
            tookKept[p] = internalGenerations[p] != 0;
            if (tookKept[p])
                continue;
        }
        if (madeFirst)
            makeCurrent({base + LLR_VAR_INT, base + LLR_VAR_MECH, base + LLR_VAR_ACT});
        internalGenerations[p] = CompletePartResponse(items, base + LLR_VAR_INT, terms, &kept, &keptParts[p]);
    }

    // Each sum is CONST + VAR, the constant part added first because the
    // cancellation cut is relative to the first operand. The sums change no
    // current item.
    // The sums of the internal, moisture and thermal responses read only
    // what the parts' kept internal responses stand for: where both parts
    // have the generations of the kept sums, they are those sums.
    constexpr int partStride = LLR_CONST_ACT - LLR_VAR_ACT;
    const ResponseLists& sumLists = layoutLists;
    const bool sumsMayBeKept = internalGenerations[0] != 0 && internalGenerations[1] != 0;
    if (sumsMayBeKept && !std::equal(internalGenerations, internalGenerations + 2, keptSumsHere.generations)) {
        std::copy(internalGenerations, internalGenerations + 2, keptSumsHere.generations);
        std::fill(std::begin(keptSumsHere.held), std::end(keptSumsHere.held), false);
    }
    // Where both parts took their kept responses, the constant part all of
    // them, and the sums of the internal, moisture and thermal responses
    // are held with their images, those are written as their images and
    // the other two are the kept sums 0 + the constant part's responses
    // plus the variable part's.
    constexpr int sumTypes[2] = {LLR_RES_ACT, LLR_RES_MECH};
    const LamResponse* variableResponses[2] = {};
    const LamResponse* starts[2] = {};
    bool fromKept = madeFirst && tookKept[0] && tookKept[1] && keptParts[1].taken && sumsMayBeKept &&
                    sumLists.ascending && all(keptSumsHere.held) && all(keptSumsHere.imaged) &&
                    ImagedItem(items[LLR_RES_ACT]) && ImagedItem(items[LLR_RES_MECH]);
    if (fromKept) {
        for (int t = 0; t < 2; ++t) {
            const int k = sumTypes[t] - 2 * partStride;
            variableResponses[t] = kept.Of(LLR_VAR_ACT + k, items[LLR_VAR_ACT + k]);
            starts[t] = KeptSumStart(keptParts[1], k);
            fromKept = fromKept && variableResponses[t] != nullptr && starts[t] != nullptr;
        }
    }
    keptSumsHere.lastTaken = fromKept;
    keptSumsHere.partsOffered = madeFirst && offered[0] && offered[1] && sumLists.ascending;
    // The images of the last three sums, which nothing of the run reads, are
    // left pending at the end of the response's children, where making them
    // would have put them. The current item of their type is cleared before
    // anything reads it (LamCalcLayerResponses and LamLoadCalc make the
    // response current).
    static_assert(std::size(lateTypes) <= MAX_PENDING_RESPONSE_ITEMS);
    const double* const lateImages[] = {keptSumsHere.images[0].values, keptSumsHere.images[1].values,
                                        keptSumsHere.images[2].values};
    if (fromKept && !lateMadeFirst &&
        PendLoadResponseItems(response, lateTypes, lateImages, static_cast<int>(std::size(lateTypes)))) {
        makeCurrent({LLR_RES_ACT, LLR_RES_MECH});
        for (int t = 0; t < 2; ++t)
            starts[t]->StoreCombined(*variableResponses[t], 1.0, items[sumTypes[t]], sumLists);
        return;
    }
    if (madeFirst && !lateMadeFirst) {
        SetCurrentItem(response);
        Handle late[std::size(lateTypes)];
        NewPartItems(lateTypes, items, loadTypePlace, late);
    }
    // The last of the sums' items made is current, as making them leaves
    // it: the sums change no current item.
    if (madeFirst)
        makeCurrent({LLR_RES_ACT, LLR_RES_MECH, LLR_RES_INT, LLR_RES_MOIST, LLR_RES_TEMP});
    else
        SetCurrentItem(response);
    if (fromKept && std::all_of(std::begin(lateTypes), std::end(lateTypes),
                                [&](int type) { return ImagedItem(items[type]); })) {
        for (int t = 0; t < 2; ++t)
            starts[t]->StoreCombined(*variableResponses[t], 1.0, items[sumTypes[t]], sumLists);
        StoreImage(items[LLR_RES_INT], keptSumsHere.images[0], sumLists);
        StoreImage(items[LLR_RES_MOIST], keptSumsHere.images[1], sumLists);
        StoreImage(items[LLR_RES_TEMP], keptSumsHere.images[2], sumLists);
        return;
    }
    for (int type : resultingTypes) {
        Handle target = madeFirst ? items[type] : NewPartItem(type, items, loadTypePlace);
        if (target == nullptr)
            continue;
        const int k = type - 2 * partStride;
        const int s = type == LLR_RES_INT ? 0 : type == LLR_RES_MOIST ? 1 : type == LLR_RES_TEMP ? 2 : -1;
        const int terms[2] = {LLR_CONST_ACT + k, LLR_VAR_ACT + k};
        const LamResponse* keptTerms[2] = {kept.Of(terms[0], items[terms[0]]), kept.Of(terms[1], items[terms[1]])};
        const bool mayKeep = sumsMayBeKept && s >= 0 && keptTerms[0] != nullptr && keptTerms[1] != nullptr;
        if (mayKeep && keptSumsHere.held[s]) {
            if (sumLists.blocked && !keptSumsHere.imaged[s]) {
                keptSumsHere.sums[s].ImageTo(keptSumsHere.images[s], sumLists);
                keptSumsHere.imaged[s] = true;
            }
            if (keptSumsHere.imaged[s] && ImagedItem(target))
                StoreImage(target, keptSumsHere.images[s], sumLists);
            else
                keptSumsHere.sums[s].StoreTo(target);
            continue;
        }
        LamResponse sum;
        // A constant part whose responses are the kept ones (its values
        // here) begins the sum with the kept sum 0 + them.
        const LamResponse* start =
            s < 0 && keptTerms[0] != nullptr ? KeptSumStart(keptParts[1], k) : nullptr;
        if (start != nullptr && !mayKeep && items[terms[1]] != nullptr && keptTerms[1] != nullptr &&
            sumLists.ascending && ImagedItem(target)) {
            start->StoreCombined(*keptTerms[1], 1.0, target, sumLists);
            continue;
        }
        int t = 0;
        if (start != nullptr) {
            sum.CopyFor(*start, target);
            t = 1;
        } else {
            sum.ZerosFor(target);
        }
        for (; t < 2; ++t) {
            if (items[terms[t]] == nullptr)
                continue;
            if (keptTerms[t] != nullptr)
                sum.Combine(*keptTerms[t], 1.0);
            else
                sum.Combine(LamResponse(items[terms[t]]), 1.0);
        }
        if (mayKeep) {
            keptSumsHere.sums[s].Keep(sum);
            keptSumsHere.held[s] = true;
            keptSumsHere.imaged[s] = false;
        }
        sum.Store();
    }
}

int LamLoadOnlyKeptStep(int loadingType, const double (&components)[2][6], LoadOnlyKeptStep& step)
{
    // Only what the last response left decides: a load-only response reads
    // the same terms, thickness and compliance and makes its items as that
    // one made them, so that each part goes the same way to its kept
    // internal response (TakeKeptPart where it was offered its kept
    // responses with the matrices they were noted for, else
    // CompletePartResponse) and then decides on its mechanical and actual
    // responses by its components alone.
    const KeptSums& sums = keptSums;
    const LoadDefinition* definition = LoadDefinitionOf(loadingType);
    if (definition == nullptr || !definition->mayBeKept || !definition->zeroesActual ||
        definition->zeroesMechanical || !sums.partsOffered || !(sums.held[0] && sums.held[1] && sums.held[2]))
        return -1;
    bool tookKept[2] = {};
    step.type = definition->type;
    for (int p = 0; p < 2; ++p) {
        const KeptPart& keep = keptParts[p];
        if (keep.generation == 0 || !keep.termImages || !keep.noted || sums.generations[p] != keep.generation ||
            !(keep.matricesSeen ? keep.complianceKnown : keep.matricesServed))
            return -1;
        // The compliance of the response, and whether it is finite.
        const uint64_t compliance = keep.matricesSeen ? keep.compliance : keep.servedCompliance;
        const bool finite = keep.matricesSeen ? keep.complianceFinite : true;
        const bool sameComponents = std::memcmp(keep.components, components[p], sizeof components[p]) == 0;
        const bool sameDefinition = keep.defined && keep.type == definition->type &&
                                    keep.internalGeneration == keep.generation &&
                                    (keep.definedCompliance == compliance ||
                                     (keep.definedZeroProducts && keep.definedFinite && finite));
        // The mechanical item, new, holds the image of the new item that
        // the kept mechanical response was read from.
        if (sameComponents && sameDefinition) {
            if (!keep.definedImages)
                return -1;
            step.parts[p] = LoadOnlyKeptStep::Taken;
        } else if (!sameComponents) {
            step.parts[p] = LoadOnlyKeptStep::Noted;
        } else {
            step.parts[p] = LoadOnlyKeptStep::Defined;
            step.definedCompliance[p] = compliance;
            step.definedFinite[p] = finite;
        }
        // TakeKeptPart takes all but newly defined responses with the
        // matrices noted.
        tookKept[p] = keep.matricesSeen && step.parts[p] != LoadOnlyKeptStep::Defined;
    }
    const bool imaged = sums.imaged[0] && sums.imaged[1] && sums.imaged[2];
    step.sumsTaken = tookKept[0] && tookKept[1] && step.parts[1] == LoadOnlyKeptStep::Taken && imaged;
    // The last three sums left pending where the last response wrote its
    // sums from the kept ones too.
    return loadResponseItemsPendingOn && sums.lastTaken && imaged && step.sumsTaken ? 1 : 0;
}

void LamTakeLoadOnlyKeptStep(const double (&components)[2][6], const LoadOnlyKeptStep& step,
                             const double (*mechanical[2])[LAM_RESPONSE_VALUE_COUNT],
                             const double (*actual[2])[LAM_RESPONSE_VALUE_COUNT])
{
    for (int p = 0; p < 2; ++p) {
        KeptPart& keep = keptParts[p];
        keep.taken = step.parts[p] == LoadOnlyKeptStep::Taken;
        if (step.parts[p] == LoadOnlyKeptStep::Noted) {
            std::memcpy(keep.components, components[p], sizeof components[p]);
            keep.defined = false;
        } else if (step.parts[p] == LoadOnlyKeptStep::Defined) {
            // As the definition keeps them, the values of the responses
            // from their images (what is known of them besides the values
            // changes no result of theirs), the mechanical response as read
            // the same as before (that of a new item).
            keep.mechanical = LamResponse::OfImage(*mechanical[p]);
            keep.actual = LamResponse::OfImage(*actual[p]);
            std::memcpy(keep.components, components[p], sizeof components[p]);
            keep.defined = true;
            keep.type = step.type;
            keep.internalGeneration = keep.generation;
            keep.definedCompliance = step.definedCompliance[p];
            keep.definedFinite = step.definedFinite[p];
            keep.definedZeroProducts = keep.mechanical.ZeroResultants() && keep.actual.ZeroResultants();
            // Images of ascending lists hold the values in their order.
            std::memcpy(keep.mechanicalImage.values, *mechanical[p], sizeof keep.mechanicalImage.values);
            std::memcpy(keep.actualImage.values, *actual[p], sizeof keep.actualImage.values);
            keep.mechanicalRead.ToImage(keep.mechanicalReadImage.values);
            keep.definedImages = true;
            keep.startsHeld = false;
        }
    }
    // The held sums' images made where the sums were not written from them.
    for (int s = 0; s < 3; ++s)
        if (!keptSums.imaged[s]) {
            keptSums.sums[s].ToImage(keptSums.images[s].values);
            keptSums.imaged[s] = true;
        }
    keptSums.lastTaken = step.sumsTaken;
}

namespace {

// The images of the part's kept mechanical and actual responses into the
// part's images, where the response takes them (LoadOnlyKeptStep::Taken):
// kept for ascending lists of the present layout, of the part's internal
// response and of a mechanical item that held mechanicalHeld, bit for bit.
// False (nothing written) otherwise.
bool TakeKeptPartImages(const KeptPart& keep, const PartImages& part, const double* mechanicalHeld)
{
    const ResponseLists& lists = Lists();
    constexpr size_t bytes = sizeof(ResponseImage::values);
    if (!keep.termImages || !keep.definedImages || !lists.ascending || lists.layout != keptImagesLayout ||
        std::memcmp(keep.internalImage.values, part.internal, bytes) != 0 ||
        std::memcmp(keep.mechanicalReadImage.values, mechanicalHeld, bytes) != 0)
        return false;
    std::memcpy(part.mechanical, keep.mechanicalImage.values, bytes);
    std::memcpy(part.actual, keep.actualImage.values, bytes);
    return true;
}

} // namespace

bool LamDefinePartImages(int loadingType, const double* mechanicalHeld, const PartImages* parts, int count,
                         const LoadOnlyKeptStep* step)
{
    const LoadDefinition* definition = LoadDefinitionOf(loadingType);
    if (definition == nullptr || !definition->mayBeKept || !definition->zeroesActual ||
        definition->zeroesMechanical)
        return false;
    // Both parts read the same terms, as the parts of a response read them.
    LaminateTerms terms;
    for (int p = 0; p < count; ++p) {
        const PartImages& part = parts[p];
        // The part's kept responses, as the response of the step takes them.
        if (step != nullptr && p < 2 && step->parts[p] == LoadOnlyKeptStep::Taken &&
            TakeKeptPartImages(keptParts[p], part, mechanicalHeld))
            continue;
        // An internal response of +0 values only is the one of Zero, as a
        // response makes it where the thermal and moisture ones add nothing.
        uint64_t internalBits = 0;
#pragma GCC unroll 27
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
            internalBits |= std::bit_cast<uint64_t>(part.internal[i]);
        const bool zeroInternal = internalBits == 0;
        LamResponse mechanical = LamResponse::OfImage(mechanicalHeld);
        LamResponse actual;
        // The internal response is made only where the definition reads it
        // (that of Zero IsZero, one of an image not).
        if (!(definition->define == DefineForcesAndMoments && zeroInternal &&
              mechanical.DefineFromComponents(actual, nullptr, part.components, terms))) {
            LamResponse internal;
            if (zeroInternal)
                internal.Zero();
            else
                internal = LamResponse::OfImage(part.internal);
            actual.Zero();
            PartResponses responses{actual, mechanical, internal, terms, part.components};
            definition->define(responses);
        }
        mechanical.ToImage(part.mechanical);
        actual.ToImage(part.actual);
    }
    return true;
}

// A clone for processors with AVX, of the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("avx", "default")]]
#endif
void LamSumPartImages(const double* constantImage, const double* variableImage, double* sumImage)
{
    // The operations of Zero and Combine of each term with the sign 1, value
    // by value: the sums take each value alone, so that they are made in the
    // images' order without reordering. Terms all zeros or undefined leave
    // the +0 of Zero; the first term added to it is 0 + each of its values,
    // which for a variable term of such values is +0 at each, as Zero left
    // it. Combine adds 0 + ZeroIfUndefined(1 * ZeroIfUndefined(value)):
    // 1 * x is x bit for bit (a NaN comes out quiet, as 0 + it does anyway)
    // and is never DBL_MAX after the first ZeroIfUndefined, so that this is
    // 0 + ZeroIfUndefined(value).
    const Pair one = Splat(1.0);
    auto started = [](Pair b) { return Splat(0.0) + ZeroIfUndefinedPair(b); };
    auto to = [sumImage](int i, Pair result) {
        if (i + 2 <= LAM_RESPONSE_VALUE_COUNT)
            std::memcpy(sumImage + i, &result, sizeof result);
        else
            sumImage[i] = result[0];
    };
    if (ZeroOrUndefinedValues(constantImage)) {
        CombinePairsTo(variableImage, variableImage, [&](Pair b, Pair) { return started(b); }, to);
        return;
    }
    CombinePairsTo(constantImage, variableImage, [&](Pair a, Pair b) {
        return SumWithCutPair(started(a), one * ZeroIfUndefinedPair(b));
    }, to);
}
