// Lay-up expansion: turns the formal lay-up of a laminate into its layer stack
// with thicknesses, z coordinates, areal mass, price and lay-up class, and
// builds formal lay-ups record by record.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "editors/editors.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The work of one expansion: the formal layers it reads, the stack layers it
// has made, the cursor of the next formal layer and the running thickness.
struct Expansion {
    // Not read during the expansion itself: the finished stack is hung on the laminate by
    // RebuildLaminateLayers.
    Handle laminate = nullptr;
    std::vector<Handle> formal;
    // In order from the top of the laminate down. Copy marks address it by index, so entries must
    // stay where they are until the expansion ends.
    std::vector<Handle> stack;
    // Shared by all recursion levels, so an outer group resumes right after the records a nested
    // one has read. It is advanced before a record is handled, which makes cursor - 1 the index of
    // the current record.
    size_t cursor = 0;
    double h = 0.0;
    // Once set it stays set; h then holds just the sum of the known thicknesses and must not be
    // used as the total.
    bool thicknessUnknown = false;
};

// Keeps the DBL_MAX of an undefined thickness out of the sum and records it as a flag instead.
void AddThickness(Expansion& expansion, double t)
{
    if (t > RF_CRIT)
        expansion.thicknessUnknown = true;
    else
        expansion.h += t;
}

// Appends the layer as the last stack layer; the stack becomes the laminate's
// last children once it is complete (AppendChildChain, one walk of them).
void LinkStackLayer(Expansion& expansion, Handle layer)
{
    expansion.stack.push_back(layer);
    // Indices are zero-based, and a copied layer gets its own here in place of the one it brought
    // from its source.
    SetItemIntVar(VRY_Index, static_cast<int>(expansion.stack.size()) - 1, layer);
    AddThickness(expansion, GetItemDoubleVar(VRY_Lt, layer));
}

// A new stack layer for the MOD_REAL_LAYER record read last. Returns false when
// the layer cannot be made.
bool AddRealLayer(Expansion& expansion, Handle record)
{
    Handle layer = AllocItem(IT_LAYER);
    if (layer == nullptr)
        return false;
    Handle ply = FormalLayerPly(record);
    // Must come before the copy below, which takes the stack layer's ply handle from the record.
    SetItemHandleVar(VRY_FhPly, record, ply);
    CopyFormalLayerToLayer(record, layer);
    SetItemIntVar(VRY_FLayerInd, static_cast<int>(expansion.cursor) - 1, layer);
    double t = GetItemDoubleVar(VRY_Ft, record);
    // Zero and undefined both mean that the record gives no thickness of its own.
    if (t == 0.0 || t > RF_CRIT) {
        // The ply's nominal thickness; without a ply the thickness is unknown.
        if (ply != nullptr) {
            t = GetItemDoubleVar(VRP_t, ply);
            // The nominal thickness is kept in the formal record too, so later reads of the record
            // find the value the stack was built with.
            SetItemDoubleVar(t, VRY_Ft, record);
        } else {
            t = DBL_MAX;
        }
        SetItemDoubleVar(t, VRY_Lt, layer);
    }
    // Linking comes last because it adds the layer's final thickness to the running total.
    LinkStackLayer(expansion, layer);
    return true;
}

// Appends copies of the stack layers start .. end - 1: backwards from end - 1
// for step -1, forwards from start for step 1; with negate every copy's angle
// becomes its negative, except an angle of exactly 90. Returns the number of
// layers appended.
int LayupAppendLayerCopies(Expansion& expansion, int end, int start, bool negate, int step)
{
    int count = end - start;
    if (count <= 0)
        return 0;
    int appended = 0;
    // With start 2 and end 5, step -1 visits 4, 3, 2 and step 1 visits 2, 3, 4. The bounds are
    // fixed on entry, so layers appended meanwhile are not copied again.
    for (int k = 0, source = step > 0 ? start : end - 1; k < count; ++k, source += step) {
        Handle copy = CopyItem(expansion.stack[source]);
        // A failed copy is left out and not counted, which keeps the returned number equal to the
        // growth of the stack.
        if (copy == nullptr)
            continue;
        if (negate) {
            double angle = GetItemDoubleVar(VRY_Ltheta, copy);
            // Subtracting from 0.0 keeps an angle of 0 at plain 0.0, where a unary minus would
            // give -0.0. An undefined angle stays undefined.
            if (angle != 90.0 && IsDefined(angle))
                SetItemDoubleVar(0.0 - angle, VRY_Ltheta, copy);
        }
        LinkStackLayer(expansion, copy);
        ++appended;
    }
    return appended;
}

// Expands formal layers from the cursor on; start is the stack index where the
// group being read begins. Returns the number of stack layers appended, those
// of nested groups and copies included. A closing mark ends the group it
// closes (at the outermost level: everything read so far) and the call.
int LayupExpandTree(Expansion& expansion, int start)
{
    // One past the group's last stack layer, which is also the current size of the stack. It must
    // move with every layer added, or a closing mark would copy the wrong range.
    int i = start;
    int produced = 0;
    while (expansion.cursor < expansion.formal.size()) {
        Handle record = expansion.formal[expansion.cursor];
        SetItemIntVar(VRY_FIndex, static_cast<int>(expansion.cursor), record);
        ++expansion.cursor;
        switch (GetItemIntVar(record, VRY_FModifier)) {
        case MOD_BLOCK: {
            // The nested group begins at the current end of the stack. Its whole result, copies
            // included, then counts as part of this group, so an outer mark repeats it as well.
            int k = LayupExpandTree(expansion, i);
            i += k;
            produced += k;
            break;
        }
        case MOD_REAL_LAYER:
            if (AddRealLayer(expansion, record)) {
                ++i;
                ++produced;
            }
            break;
        case MOD_ANTISYMM_BAL:
            // Layers 0/45 become 0/45/-45/0: the mirror image with the signs of the angles turned.
            return produced + LayupAppendLayerCopies(expansion, i, start, true, -1);
        case MOD_SYMM_EVEN:
            return produced + LayupAppendLayerCopies(expansion, i, start, false, -1);
        case MOD_SYMM_ODD:
            // The last layer is the middle one and is not repeated: 0/45 becomes 0/45/0. For an
            // empty group the range has length -1 and nothing is copied.
            return produced + LayupAppendLayerCopies(expansion, i - 1, start, false, -1);
        case MOD_MULTIPLIER:
            // The group itself is the first repetition, so a multiplier of 3 on two layers adds
            // two copies and gives six. A multiplier of 1 or less changes nothing, and the test on
            // i keeps an empty group from looping.
            for (int r = GetItemIntVar(record, VRY_FMultiplier); r > 1 && i > start; --r)
                produced += LayupAppendLayerCopies(expansion, i, start, false, 1);
            return produced;
        default:
            break;
        }
    }
    return produced;
}

// The price of the stack walked so far.
struct PriceSum {
    double price = 0.0;
    // The value -1 means that no ply has been counted yet; the first one sets the currency.
    int currency = -1;
};

// Adds one layer of the ply to the price (only while it is defined).
void AddLayerPrice(PriceSum& sum, Handle ply, double t)
{
    // DBL_MAX marks an undefined price, and once reached it is final for the whole stack.
    if (!IsDefined(sum.price))
        return;
    // The bases are tried in the order area, mass, volume, and the first defined one wins. Per
    // mass, a price of 20 with density 1.5 and thickness 0.2 adds 20 * 1.5 * 0.2 = 6.
    double basis = GetItemDoubleVar(VRP_PricePerArea, ply);
    double factor = 1.0;
    bool factorKnown = true;
    if (!IsDefined(basis)) {
        basis = GetItemDoubleVar(VRP_PricePerMass, ply);
        double rho = GetItemDoubleVar(VRP_rho, ply);
        if (IsDefined(basis)) {
            factorKnown = IsDefined(rho) && t <= RF_CRIT;
            factor = rho * t;
        } else {
            basis = GetItemDoubleVar(VRP_PricePerVolume, ply);
            factorKnown = t <= RF_CRIT;
            factor = t;
        }
    }
    int currency = GetItemIntVar(ply, VRP_Currency);
    if (sum.currency == -1) {
        sum.currency = currency;
    } else if (currency != sum.currency) {
        // Amounts in different currencies cannot be added, so a mixed stack has no price, even if
        // the differing ply costs nothing.
        sum.price = DBL_MAX;
        return;
    }
    // A basis of 0 takes the other branch, so a free ply leaves the price defined even when its
    // thickness or density is unknown.
    if (basis > 0.0) {
        if (!IsDefined(basis) || !factorKnown)
            sum.price = DBL_MAX;
        else
            sum.price += basis * factor;
    } else {
        sum.price += basis;
    }
}

// The formal layers of the current laminate, or none without one.
std::vector<Handle> CurrentFormalLayers()
{
    return ChildrenOfType(CurrentLaminate(), IT_FLAYER);
}

// The product of two layer counts, saturated at INT64_MAX.
int64_t SaturatedProduct(int64_t a, int64_t b)
{
    int64_t product = 0;
    // Layer counts are not negative, so an overflow can only be upwards and the maximum is the
    // right bound.
    return __builtin_mul_overflow(a, b, &product) ? INT64_MAX : product;
}

int64_t SaturatedSum(int64_t a, int64_t b)
{
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

// CountExpandedLayers over a list of formal layers, in 64 bits; groups nested
// deeper than MAX_GROUP_DEPTH count as INT64_MAX layers.
int64_t CountLayers(const std::vector<Handle>& formal, int first, int last, int* consumed, int depth = 0)
{
    *consumed = 0;
    // This walk follows the same group rules as LayupExpandTree without making layers. A change to
    // a mark's meaning must be made in both, or the size limit is tested against a wrong number.
    int64_t count = 0;
    for (int j = first; j < last && j < static_cast<int>(formal.size()); ++j) {
        ++*consumed;
        switch (GetItemIntVar(formal[j], VRY_FModifier)) {
        case MOD_BLOCK: {
            // LayupExpandTree has no depth limit of its own; it relies on this count being taken
            // first. Reporting the whole remaining range as consumed makes the outer levels stop
            // too, with their sums saturated.
            if (depth >= MAX_GROUP_DEPTH) {
                *consumed = last - first;
                return INT64_MAX;
            }
            int nested = 0;
            count = SaturatedSum(count, CountLayers(formal, j + 1, last, &nested, depth + 1));
            // Skips the records the nested call has read, its closing mark included; the loop's
            // own increment then moves on to the next one.
            j += nested;
            *consumed += nested;
            break;
        }
        case MOD_REAL_LAYER:
            count = SaturatedSum(count, 1);
            break;
        case MOD_ANTISYMM_BAL:
        case MOD_SYMM_EVEN:
            return SaturatedProduct(2, count);
        case MOD_SYMM_ODD:
            // Three layers give 5, as the middle one is shared. The test keeps an empty group at 0
            // instead of -1.
            return count > 0 ? SaturatedProduct(2, count) - 1 : 0;
        case MOD_MULTIPLIER: {
            int multiplier = GetItemIntVar(formal[j], VRY_FMultiplier);
            return SaturatedProduct(multiplier > 1 ? multiplier : 1, count);
        }
        default:
            break;
        }
    }
    return count;
}

bool TextsEqual(const char* a, const char* b)
{
    // A missing text equals nothing, not even another missing text.
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

} // namespace

Handle FormalLayerPly(Handle formal)
{
    if (formal == nullptr)
        return nullptr;
    Handle ply = GetItemPtrVar(VRY_FhPly, formal);
    const char* name = ItemTextOrNull(VRY_FPly, formal);
    // The stored handle is trusted only while its ply belongs to the current case and still bears
    // the record's name; a record without a name accepts the handle alone. Otherwise the ply is
    // looked up again by name.
    if (ply != nullptr && IsPlyOfCurrentCase(ply) &&
        (name == nullptr || TextsEqual(ItemTextOrNull(VRP_Name, ply), name)))
        return ply;
    return name != nullptr ? FindItemByName(name, GetItemIdentVar(IT_PLY, IDENT_NAME), IT_PLY) : nullptr;
}

void CopyFormalLayerToLayer(Handle formal, Handle layer)
{
    if (formal == nullptr || layer == nullptr)
        return;
    SetItemDoubleVar(GetItemDoubleVar(VRY_Ftheta, formal), VRY_Ltheta, layer);
    SetItemDoubleVar(GetItemDoubleVar(VRY_Ft, formal), VRY_Lt, layer);
    ClearItemText(VRY_LPly, layer);
    SetItemStringVar(VRY_LPly, layer, ItemTextOrNull(VRY_FPly, formal));
    ClearItemText(VRY_LCode, layer);
    SetItemStringVar(VRY_LCode, layer, ItemTextOrNull(VRY_FCode, formal));
    SetItemHandleVar(VRY_LhPly, layer, GetItemPtrVar(VRY_FhPly, formal));
    SetItemIntVar(VRY_Lplayer, GetItemIntVar(formal, VRY_Fplayer), layer);
    SetItemIntVar(VRY_LGlobal_PlyId, GetItemIntVar(formal, VRY_FGlobal_PlyId), layer);
    // Sets just the back pointer; the layer is not yet in the laminate's child list.
    layer->parent = formal->parent;
}

void CopyLayerToRecord(Handle layer, Handle formal)
{
    if (formal == nullptr || layer == nullptr)
        return;
    formal->parent = layer->parent;
    SetItemDoubleVar(GetItemDoubleVar(VRY_Ltheta, layer), VRY_Ftheta, formal);
    SetItemDoubleVar(GetItemDoubleVar(VRY_Lt, layer), VRY_Ft, formal);
    ClearItemText(VRY_FPly, formal);
    SetItemStringVar(VRY_FPly, formal, ItemTextOrNull(VRY_LPly, layer));
    ClearItemText(VRY_FCode, formal);
    SetItemStringVar(VRY_FCode, formal, ItemTextOrNull(VRY_LCode, layer));
    SetItemHandleVar(VRY_FhPly, formal, GetItemPtrVar(VRY_LhPly, layer));
    SetItemIntVar(VRY_Fplayer, GetItemIntVar(layer, VRY_Lplayer), formal);
    // A stack layer is always a single ply layer, so whatever mark the record held before is
    // overwritten.
    SetItemIntVar(VRY_FModifier, MOD_REAL_LAYER, formal);
}

int CountExpandedLayers(int first, int last, int* consumed)
{
    // CountLayers writes its count of records unconditionally, so a local takes it when the caller
    // passes null.
    int read = 0;
    int64_t count = CountLayers(CurrentFormalLayers(), first, last, &read);
    if (consumed != nullptr)
        *consumed = read;
    return static_cast<int>(std::min<int64_t>(count, INT_MAX));
}

int64_t CountLaminateStackLayers(Handle laminate)
{
    std::vector<Handle> formal = ChildrenOfType(laminate, IT_FLAYER);
    int read = 0;
    // The result stays in 64 bits so that a saturated count still compares as larger than the
    // stack limit.
    return CountLayers(formal, 0, static_cast<int>(formal.size()), &read);
}

int IsBalancedLayup(const Array* angles, const Array* plies, const Array* thicknesses)
{
    int n = angles != nullptr ? angles->count : 0;
    std::vector<bool> matched(n, false);
    for (int i = 0; i < n; ++i) {
        if (matched[i])
            continue;
        double angle = GetDoubleArrayElem(angles, i);
        // Layers at exactly 0 or 90 need no partner.
        if (angle == 90.0 || angle == 0.0) {
            matched[i] = true;
            continue;
        }
        int partner = -1;
        // Searching forwards is enough, since all earlier layers are already matched. Angle, ply
        // and thickness must agree exactly, and each partner serves once: 45/-45/45 is unbalanced
        // because the third layer finds none left.
        for (int j = i + 1; j < n && partner < 0; ++j)
            if (!matched[j] && GetDoubleArrayElem(angles, j) == -angle &&
                GetHandleArrayElem(plies, j) == GetHandleArrayElem(plies, i) &&
                GetDoubleArrayElem(thicknesses, j) == GetDoubleArrayElem(thicknesses, i))
                partner = j;
        if (partner < 0)
            return 0;
        matched[i] = matched[partner] = true;
    }
    return 1;
}

void SetLayupClassText(const Array* angles, const Array* thicknesses, const Array* plies,
                       int balanced, int crossPly, int symmetric)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    if (plies == nullptr || plies->count == 0) {
        SetItemStringVar(VRL_LayUpClassif, laminate, "");
        return;
    }
    int main = TXI_LAM_CLASS_USY;
    int second = -1;
    if (symmetric) {
        main = TXI_LAM_CLASS_SYM;
        // Cross-ply is asked first because a lay-up of only 0 and 90 layers also passes as
        // balanced.
        second = crossPly ? TXI_LAM_CLASS_CRS : balanced ? TXI_LAM_CLASS_BAL : -1;
    } else if (crossPly || balanced) {
        // The antisymmetric pattern that matches the kind: cross-ply (bit 1) or
        // angle-ply (bit 2); bit 4 alone makes the lay-up antisymmetric without
        // the kind's name.
        int kindBit = crossPly ? 1 : 2;
        int kindText = crossPly ? TXI_LAM_CLASS_CRS : TXI_LAM_CLASS_BAL;
        int bits = ClassifyLayupSymmetry(angles, plies, thicknesses);
        if (bits & kindBit) {
            main = TXI_LAM_CLASS_ASY;
            second = kindText;
        } else if (bits & 4) {
            main = TXI_LAM_CLASS_ASY;
        } else {
            second = kindText;
        }
    }
    std::string text = GetTxiText(main);
    // second may still be -1 here; the code counts on an empty, non-null text for it, and then no
    // separator is added.
    const char* secondText = GetTxiText(second);
    if (secondText[0] != '\0')
        text.append(";").append(secondText);
    SetItemStringVar(VRL_LayUpClassif, laminate, text.c_str());
}

void LamResetClassification()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    // DBL_MAX is the undefined value, so results of the former stack cannot be taken for those of
    // the new one.
    for (int var : {VRL_h_c, VRL_h_t, VRL_h_b})
        SetItemDoubleVar(DBL_MAX, var, laminate);
    SetItemIntVar(VRL_iLaminateType, 0, laminate);
}

double LayerArealMassAdd(double t, double massSoFar, Handle ply, int arealMassMode)
{
    // An undefined sum stays undefined, so one layer of unknown mass settles the whole laminate.
    if (!IsDefined(massSoFar) || ply == nullptr)
        return DBL_MAX;
    double nominal = GetItemDoubleVar(VRP_t, ply);
    double rho = GetItemDoubleVar(VRP_rho, ply);
    double arealMass = GetItemDoubleVar(VRP_m_A, ply);
    bool tKnown = t <= RF_CRIT;
    // Mode 0 prefers the ply's own areal mass whatever the layer's thickness; the other modes
    // prefer density times thickness.
    if (arealMassMode == 0) {
        if (IsDefined(arealMass))
            return massSoFar + arealMass;
        return IsDefined(rho) && tKnown ? massSoFar + rho * t : DBL_MAX;
    }
    if (IsDefined(rho))
        return tKnown ? massSoFar + rho * t : DBL_MAX;
    if (!IsDefined(arealMass) || !IsDefined(nominal) || nominal == 0.0 || !tKnown)
        return DBL_MAX;
    // Scales the areal mass to the actual thickness: 300 at a nominal 0.2 gives 450 for a layer of
    // 0.3. In mode 0 the same layer counts 300.
    return massSoFar + arealMass * t / nominal;
}

void RebuildLaminateLayers(int force, int arealMassMode)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    // Without force an existing stack is kept as it is, even if the formal layers have changed
    // since.
    if (force == 0 && CountChildItemsOfType(laminate, IT_LAYER) > 0)
        return;
    for (int type : {IT_LAMRES, IT_LAMLRSP, IT_LAYER})
        DeleteStoreItemsOfType(type);
    LamResetClassification();

    Expansion expansion;
    expansion.laminate = laminate;
    expansion.formal = ChildrenOfType(laminate, IT_FLAYER);
    // Counted before anything is expanded, because a few nested multipliers can ask for an
    // enormous stack. Beyond the limit the stack stays empty and thickness and mass become
    // undefined.
    const bool tooLarge = CountLaminateStackLayers(laminate) > MAX_STACK_LAYERS;
    if (!tooLarge)
        LayupExpandTree(expansion, 0);
    AppendChildChain(laminate, expansion.stack);
    double h = expansion.thicknessUnknown || tooLarge ? DBL_MAX : expansion.h;

    Array* angles = CreateArray(static_cast<int>(expansion.stack.size()), SK_DBL_TBL);
    Array* plies = CreateArray(static_cast<int>(expansion.stack.size()), SK_HND_TBL);
    Array* thicknesses = CreateArray(static_cast<int>(expansion.stack.size()), SK_DBL_TBL);
    // z runs from the top face down with the mid-plane at 0: two layers of 0.2 get -0.2 to 0 and 0
    // to 0.2.
    double z = -h / 2.0;
    double mass = tooLarge ? DBL_MAX : 0.0;
    PriceSum price;
    for (int i = 0; i < static_cast<int>(expansion.stack.size()); ++i) {
        Handle layer = expansion.stack[i];
        Handle ply = GetItemPtrVar(VRY_LhPly, layer);
        double t = GetItemDoubleVar(VRY_Lt, layer);
        // The arrays are filled before the test for a missing ply, so the classification below
        // sees every layer.
        SetHandleArrayElem(i, plies, ply);
        SetDoubleArrayElem(i, angles, GetItemDoubleVar(VRY_Ltheta, layer));
        SetDoubleArrayElem(i, thicknesses, t);
        if (ply == nullptr) {
            mass = DBL_MAX;
            continue;
        }
        if (IsDefined(mass))
            mass = LayerArealMassAdd(t, mass, ply, arealMassMode);
        if (IsDefined(h)) {
            SetItemDoubleVar(z, VRY_Lzt, layer);
            double zNext = z + t;
            // With z = -0.1 and a rounding rest of 1.4e-17 the ratio is about 1e-16, so the rest
            // becomes 0 and the next layer starts exactly there. The first test avoids a division
            // by zero.
            if (z != 0.0 && std::fabs(zNext) / std::fabs(z) < 1e-13)
                zNext = 0.0; // the mid-plane comes out as 0 despite rounding
            SetItemDoubleVar(zNext, VRY_Lzb, layer);
            z = zNext;
        }
        AddLayerPrice(price, ply, t);
    }

    int layerCount = static_cast<int>(expansion.stack.size());
    int balanced = 0;
    int crossPly = 0;
    int symmetric = 0;
    // An empty stack must not reach the tests: IsBalancedLayup, for one, answers 1 for no layers.
    if (layerCount > 0) {
        balanced = IsBalancedLayup(angles, plies, thicknesses);
        crossPly = IsCrossPlyLayup(angles);
        symmetric = IsSymmetricLayup(angles, plies, thicknesses);
    }
    SetLayupClassText(angles, thicknesses, plies, balanced, crossPly, symmetric);

    SetItemDoubleVar(h, VRL_h, laminate);
    SetItemIntVar(VRL_n, layerCount, laminate);
    SetItemDoubleVar(mass, VRL_m_A, laminate);
    SetItemDoubleVar(IsDefined(mass) && IsDefined(h) && h > 0.0 ? mass / h : DBL_MAX, VRL_rho, laminate);
    SetItemDoubleVar(price.price, VRL_PricePerUnit, laminate);
    SetItemIntVar(VRL_Currency, price.currency, laminate);
    // The arrays belong to this function; the early returns all come before they are created.
    DeleteArray(&angles);
    DeleteArray(&plies);
    DeleteArray(&thicknesses);
}

void NewItemWithValues(const char* plyName, int modifier, int multiplier, double t, double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    // MOD_STOP adds no record but finishes the lay-up: the stack is rebuilt by force in areal mass
    // mode 0, and the steps after it work on that new stack.
    if (modifier == MOD_STOP) {
        LamRebuildPlyRefs();
        RebuildLaminateLayers(1, 0);
        // Stiffness is computed only when the plies pass the check; otherwise the stiffness class
        // reads "-".
        if (CheckLaminatePlies(CheckPlyInPlaneConstants))
            LamCalc2DStiff(0.0);
        else
            SetItemStringVar(VRL_SMClassif, laminate, "-");
        FormatLayupText();
        return;
    }
    Handle record = AllocItem(IT_FLAYER);
    if (record == nullptr)
        return;
    if (modifier == MOD_REAL_LAYER) {
        SetItemDoubleVar(theta, VRY_Ftheta, record);
        SetItemDoubleVar(t, VRY_Ft, record);
        SetItemHandleVar(VRY_FhPly, record, FindItemByName(plyName, GetItemIdentVar(IT_PLY, IDENT_NAME), IT_PLY));
        // The name is stored beside the handle so that FormalLayerPly can find the ply again when
        // the handle no longer fits.
        SetItemStringVar(VRY_FPly, record, plyName);
    } else if (modifier == MOD_MULTIPLIER) {
        SetItemIntVar(VRY_FMultiplier, multiplier, record);
    }
    // Every record gets its modifier, and for group marks other than the multiplier it is the only
    // value set.
    SetItemIntVar(VRY_FModifier, modifier, record);
    AppendChildItem(laminate, record);
}

std::string MakeLetterSuffix(int count, Handle formal)
{
    Handle laminate = formal != nullptr && formal->parent != nullptr ? formal->parent : CurrentLaminate();
    Handle ply = GetItemPtrVar(VRY_FhPly, formal);
    // Searches backwards through at most the first count entries of the reference list, so the
    // last match wins.
    int k = std::min(count, GetItemTblCount(VRL_PlyRefList, laminate)) - 1;
    while (k >= 0 && (ply == nullptr || GetItemHandleTblVar(VRL_PlyRefList, laminate, k) != ply))
        --k;
    // A ply that is missing or not listed gets the same code as entry 0, the letter a.
    if (k < 0)
        k = 0;
    std::string code;
    do {
        // Writes k in base 26 with a as the zero digit, lowest digit first and each further one
        // put in front: 0 gives a, 25 gives z, 26 gives ba. The loop runs at least once, so the
        // code is never empty.
        code.insert(code.begin(), static_cast<char>('a' + k % 26));
        k /= 26;
    } while (k > 0);
    return code;
}
