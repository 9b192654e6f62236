// Tests of the transverse shear stresses of a load response: the parabola of
// a homogeneous plate (tau = 1.5 Q / h at the mid-plane, 0 at the surfaces),
// the shear forces of each load type, normalized-stress loadings, the ply
// axes, the core tables of a sandwich, the sandwich core shear of beam theory
// against a section computed by hand, and the layer maxima of the FE solver.
#include "laminate/laminate_internal.h"
#include "laminate/shear_fixture.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The stress variables of one point through a layer's thickness: xz and yz in the laminate axes,
// tau13 and tau23 in the ply axes. The tests loop over such sets, so one check covers the four
// components at a point.
struct PointVars {
    int xz, yz, tau13, tau23;
};
constexpr PointVars TopVars = {VRY_sig_zxt, VRY_sig_yzt, VRY_sig_5t, VRY_sig_4t};
constexpr PointVars MiddleVars = {VRY_sig_zxm, VRY_sig_yzm, VRY_sig_5m, VRY_sig_4m};
constexpr PointVars BottomVars = {VRY_sig_zxb, VRY_sig_yzb, VRY_sig_5b, VRY_sig_4b};
// Ordered from top to bottom. PlyAxesFollowTheLayerAngle turns the index into a depth, and the
// test of the layer maxima writes its sample values by it, so the order must stay.
constexpr PointVars LayerPoints[3] = {TopVars, MiddleVars, BottomVars};

// The beam section of a sandwich computed by hand with z downward from the
// top of the top face: faces (Et, ht), (Eb, hb), core (Ec, hc).
struct HandSandwich {
    // Moduli and thicknesses alternate from top to bottom, and the tests fill them by position.
    // The section is taken per unit width, so a modulus times a thickness is an axial stiffness.
    double Et, ht, Ec, hc, Eb, hb;

    // Depth of a strip's middle below the top surface; strip 0 is the top face, 1 the core, 2 the
    // bottom face. With thicknesses 1, 10 and 0.5 mm the depths are 0.5, 6 and 11.25 mm.
    double Centroid(int strip) const
    {
        const double centres[3] = {ht / 2.0, ht + hc / 2.0, ht + hc + hb / 2.0};
        return centres[strip];
    }
    // Axial stiffness E h per unit width, with the strips numbered as in Centroid. It is the
    // weight of a strip in both NeutralAxis and EI.
    double Stiffness(int strip) const
    {
        const double values[3] = {Et * ht, Ec * hc, Eb * hb};
        return values[strip];
    }
    double Thickness(int strip) const
    {
        const double values[3] = {ht, hc, hb};
        return values[strip];
    }
    // Mean of the strip centroids weighted by stiffness. For E h in the ratio 70 : 20 : 20 at
    // depths 0.5, 6 and 11.25 mm this is 380 / 110 = 3.45 mm, well above the middle of the core
    // because the top face is the stiffer one.
    double NeutralAxis() const
    {
        double weighted = 0.0, total = 0.0;
        for (int i = 0; i < 3; ++i) {
            weighted += Stiffness(i) * Centroid(i);
            total += Stiffness(i);
        }
        return weighted / total;
    }
    // Bending stiffness about the neutral axis by the parallel axis theorem: a strip adds E h (h^2
    // / 12 + d^2), its own bending plus the offset d of its centroid. The core is included, so the
    // result also holds for a core that is not soft.
    double EI() const
    {
        double zn = NeutralAxis(), sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            double d = Centroid(i) - zn;
            sum += Stiffness(i) * (Thickness(i) * Thickness(i) / 12.0 + d * d);
        }
        return sum;
    }
    // Q times the first moment of the section above depth z (inside the
    // core) over EI.
    double CoreStress(double Q, double z) const
    {
        double zn = NeutralAxis();
        // The whole top face plus the core from ht down to z, whose centroid lies at (ht + z) / 2.
        // At z = ht the core term vanishes and the face alone remains. The moment grows until z
        // reaches the neutral axis and falls below it, so the stress peaks there when that axis
        // lies in the core.
        double moment = Et * ht * (zn - Centroid(0)) + Ec * (z - ht) * (zn - (ht + z) / 2.0);
        return Q * moment / EI();
    }
};

// Stack layer k's item of the load type for the loading at angle 0.
Handle LayerItemOf(Handle laminate, Handle loading, int k, int loadType)
{
    // Counts layer children alone, so k is the position in the stack and not among the laminate's
    // children.
    int n = 0;
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
        // The type test has to come first: the short circuit keeps n from advancing on a child
        // that is no layer.
        if (layer->type != IT_LAYER || n++ != k)
            continue;
        for (Handle result = FirstChild(layer); result != nullptr; result = result->next)
            if (result->type == IT_LAYRES && GetItemDoubleVar(VRY_theta, result) == 0.0)
                for (Handle item = FirstChild(result); item != nullptr; item = item->next)
                    if (item->type == IT_LAYRESXX && GetItemPtrVar(VRY_hLoading, item) == loading &&
                        GetItemIntVar(item, VRY_loadtype) == loadType)
                        return item;
    }
    // Reached when the layer, its result at angle 0 or the item of this loading and load type does
    // not exist. The callers assert on the handle before reading from it.
    return nullptr;
}

// Adds two plies to the shear fixture: ISO with equal transverse moduli, for closed-form
// parabolas, and R with unequal ones, for which the layer angle matters. The loading is current
// when a test starts, and several tests build their laminate and run LamLoadCalc relying on that.
class ShearStressTest : public ShearTest {
protected:
    void SetUp() override
    {
        ShearTest::SetUp();
        MakeShearPly("ISO", Isotropic, IsoG, IsoG, Homogeneous);
        MakeShearPly("R", CarbonEpoxy, 3.5e9, 7.17e9, Reinforced);
        SetCurrentItem(loading);
    }

    // Takes the item first and the variable second, the reverse of GetItemDoubleVar.
    static double Value(Handle item, int var)
    {
        return GetItemDoubleVar(var, item);
    }
};

// Gives the two load parts different forces and checks that each load type uses its own: the
// variable part, the constant part or their sum. One homogeneous layer makes the expected stress a
// plain parabola.
TEST_F(ShearStressTest, OneIsotropicLayerCarriesTheParabolaForEveryLoadType)
{
    const double h = Isotropic.t;
    // Opposite signs and unequal sizes keep the three possible forces apart: 1.0e5, -4.0e4 and
    // their sum 6.0e4. The negative one also shows that a stored maximum keeps its sign.
    const double Qv = 1.0e5, Qc = -4.0e4;
    BuildLayers({{"ISO", 0, h}});
    SetShearForces(variablePart, Qv, 0.0);
    SetShearForces(constantPart, Qc, 0.0);
    LamLoadCalc(0.0);
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    struct Case {
        int loadType;
        double Qx;
    };
    // The resultant types take the sum of both parts. Actual and mechanical types share a force
    // here, so they must give equal shear stresses.
    const Case cases[] = {{LLR_VAR_MECH, Qv},   {LLR_VAR_ACT, Qv},        {LLR_CONST_MECH, Qc},
                          {LLR_CONST_ACT, Qc},  {LLR_RES_MECH, Qv + Qc},  {LLR_RES_ACT, Qv + Qc}};
    for (const Case& c : cases) {
        std::string what = "load type " + std::to_string(c.loadType);
        Handle layer = LayerItem(0, c.loadType);
        ASSERT_NE(layer, nullptr) << what;
        double peak = 1.5 * c.Qx / h;
        // Magnitude of the peak, the yardstick for values that should vanish. They come out of a
        // computation and may carry rounding, so they are held below 1e-9 of the peak and not
        // compared with zero exactly.
        double scale = std::fabs(peak);
        ExpectRelative(Value(layer, VRY_sig_zxm), peak, 1e-9, 0, what + " middle");
        for (const PointVars& point : LayerPoints)
            EXPECT_LE(std::fabs(Value(layer, point.yz)), 1e-9 * scale) << what;
        EXPECT_LE(std::fabs(Value(layer, VRY_sig_zxt)), 1e-9 * scale) << what;
        EXPECT_LE(std::fabs(Value(layer, VRY_sig_zxb)), 1e-9 * scale) << what;
        // At angle 0 the ply axes are the laminate axes.
        ExpectRelative(Value(layer, VRY_sig_5m), peak, 1e-9, 0, what + " tau_13");
        EXPECT_LE(std::fabs(Value(layer, VRY_sig_4m)), 1e-9 * scale) << what;

        Handle part = Part(response, c.loadType);
        ASSERT_NE(part, nullptr) << what;
        // The component maximum is signed, so it is negative for the constant part, while the
        // resultant checked below is a magnitude and equals the absolute peak.
        ExpectRelative(Value(part, VRL_sig_zx_max), peak, 1e-9, 0, what + " maximum");
        EXPECT_EQ(Value(part, VRL_sig_z_zx_max), 0.0) << what << ": the mid-plane";
        ExpectRelative(Value(part, VRL_sig_prns_max), scale, 1e-9, 0, what + " resultant");
        EXPECT_EQ(Value(part, VRL_sig_z_prns_max), 0.0) << what;
        EXPECT_LE(std::fabs(Value(part, VRL_sig_yz_max)), 1e-9 * scale) << what;
    }
}

// Fills the items with nonzero stresses first and then repeats the pass without forces, so that
// stale values would show up.
TEST_F(ShearStressTest, WithoutShearForcesEveryValueIsZero)
{
    BuildLayers({{"R", 0, 0.125 * MM}, {"R", 90, 0.125 * MM}});
    SetShearForces(variablePart, 2.0e4, 1.0e4);
    // An undefined second force, DBL_MAX, beside a zero first one. The constant load type must
    // still give zero below, so an undefined force has to count as none.
    SetShearForces(constantPart, 0.0, DBL_MAX);
    LamLoadCalc(0.0);
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    // Without this the zeros checked later could have been there from the start.
    ASSERT_NE(Value(LayerItem(0, LLR_RES_ACT), VRY_sig_zxm), 0.0);

    SetShearForces(variablePart, 0.0, 0.0);
    // LamCalcTransverseShearStresses takes no arguments and works on the current items, so the
    // laminate and the loading are selected again before it runs.
    SetCurrentItem(laminate);
    SetCurrentItem(loading);
    LamCalcTransverseShearStresses();
    for (int loadType : {LLR_VAR_ACT, LLR_RES_ACT, LLR_CONST_MECH}) {
        for (int k = 0; k < 2; ++k)
            for (const PointVars& point : LayerPoints)
                for (int var : {point.xz, point.yz, point.tau13, point.tau23})
                    EXPECT_EQ(Value(LayerItem(k, loadType), var), 0.0) << GetVarName(var) << " layer " << k;
        // The laminate's own item is cleared as well: the maxima, the depths where they occur and
        // the core shear values, although this laminate has no core.
        for (int var : {VRL_sig_zx_max, VRL_sig_yz_max, VRL_sig_prns_max, VRL_sig_z_zx_max, VRL_sig_z_yz_max,
                        VRL_sig_z_prns_max, VRL_cs_zx_t, VRL_cs_yz_m, VRL_cs_zx_b})
            EXPECT_EQ(Value(Part(response, loadType), var), 0.0) << GetVarName(var) << " type " << loadType;
    }
}

// Without shear forces the pass clears every load type's results at once:
// each value +0, in the records of the pending layers too, and the current
// items those that the pass with shear forces leaves; a missing layer item
// is created as that pass creates it, and cleared.
TEST_F(ShearStressTest, WithoutShearForcesTheResultsArePlusZeroAndTheCurrentItemsThoseOfAPassWithForces)
{
    BuildLayers({{"R", 0, 0.125 * MM}, {"R", 45, 0.125 * MM}, {"R", 90, 0.125 * MM}});
    constexpr int loadTypes[] = {LLR_VAR_MECH, LLR_VAR_ACT, LLR_CONST_MECH, LLR_CONST_ACT, LLR_RES_MECH, LLR_RES_ACT};
    constexpr int laminateVars[] = {VRL_sig_zx_max, VRL_sig_yz_max, VRL_sig_prns_max, VRL_sig_z_zx_max,
                                    VRL_sig_z_yz_max, VRL_sig_z_prns_max, VRL_cs_zx_t, VRL_cs_zx_m,
                                    VRL_cs_zx_b, VRL_cs_yz_t, VRL_cs_yz_m, VRL_cs_yz_b};
    constexpr int currentTypes[] = {IT_LAYER, IT_LAYRES, IT_LAYRESXX, IT_LAMLRSP, IT_LAMLRSXX, IT_PLY, IT_PLYRES};
    // Runs the pass with the given variable forces and returns the handles it leaves current, one
    // for each listed type. The constant part has -0.0 and an undefined force, so it never adds a
    // real load, and pass(0.0, -0.0) has no force at all.
    auto pass = [&](double q1, double q2) {
        SetShearForces(variablePart, q1, q2);
        SetShearForces(constantPart, -0.0, DBL_MAX);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        LamCalcTransverseShearStresses();
        std::vector<Handle> current;
        for (int type : currentTypes)
            current.push_back(GetCurrentItem(type));
        return current;
    };
    // Compares the bits, because v == 0.0 would also accept -0.0, which a product with the -0.0
    // forces could leave behind.
    auto isPlusZero = [](double v) { return std::bit_cast<uint64_t>(v) == 0; };
    SetShearForces(variablePart, 2.0e4, 1.0e4);
    LamLoadCalc(0.0);
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    for (bool missingItem : {false, true}) {
        const char* what = missingItem ? "a missing layer item" : "every layer item";
        // Removes a middle layer's item before the pass with forces, so that this pass has to
        // create it.
        if (missingItem)
            DeleteStoreItem(LayerItem(1, LLR_VAR_MECH));
        const std::vector<Handle> withForces = pass(2.0e4, 1.0e4);
        // The pass with forces has just created the item again, so it is deleted a second time to
        // give both passes the same starting point.
        if (missingItem)
            DeleteStoreItem(LayerItem(1, LLR_VAR_MECH));
        // Handles are compared, not values: the two passes must end on the very same items.
        EXPECT_EQ(pass(0.0, -0.0), withForces) << what;
        for (int loadType : loadTypes) {
            for (int k = 0; k < 3; ++k) {
                Handle item = LayerItem(k, loadType);
                // In the second round this also proves that the pass without forces created the
                // deleted item of layer 1.
                ASSERT_NE(item, nullptr) << what << " layer " << k << " type " << loadType;
                for (const PointVars& point : LayerPoints)
                    for (int var : {point.xz, point.yz, point.tau13, point.tau23})
                        EXPECT_TRUE(isPlusZero(Value(item, var)))
                            << what << " layer " << k << " type " << loadType << " " << GetVarName(var);
            }
            for (int var : laminateVars)
                EXPECT_TRUE(isPlusZero(Value(Part(response, loadType), var)))
                    << what << " type " << loadType << " " << GetVarName(var);
        }
    }
}

// Without shear forces a load type whose laminate item the response lacks
// is passed over as the pass with forces passes it over: its layer items
// keep their values, while every other load type is cleared; also for a
// laminate that stores only the failure items, whose layers have items of
// the actual loads alone.
TEST_F(ShearStressTest, WithoutShearForcesALoadTypeWithoutLaminateItemKeepsItsLayerValues)
{
    constexpr int loadTypes[] = {LLR_VAR_MECH, LLR_VAR_ACT, LLR_CONST_MECH, LLR_CONST_ACT, LLR_RES_MECH, LLR_RES_ACT};
    // One factor drives the four forces. With q = 2.0e4 the variable part gets 2.0e4 and 1.0e4 and
    // the constant part 5.0e3 and 2.0e4, so no load type is without shear; with q = -0.0 every
    // force is a negative zero.
    auto pass = [&](double q) {
        SetShearForces(variablePart, q, 0.5 * q);
        SetShearForces(constantPart, 0.25 * q, q);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        LamCalcTransverseShearStresses();
    };
    const struct {
        const char* name;
        bool failureItemsOnly;
        std::vector<int> withoutInTurn;
    } cases[] = {
        {"every item", false, {LLR_CONST_MECH, LLR_RES_ACT}},
        {"failure items only", true, {LLR_RES_MECH, LLR_CONST_ACT}},
    };
    for (const auto& c : cases) {
        BuildLayers({{"R", 0, 0.125 * MM}, {"R", 45, 0.125 * MM}, {"R", 90, 0.125 * MM}}, c.name);
        // Set before LamLoadCalc, which creates the items, so that the layers of the second case
        // get items of the failure load types alone. The null handle of the first case turns the
        // restriction off.
        LamLoadCalcFailureItemsOnly(c.failureItemsOnly ? laminate : nullptr);
        SetShearForces(variablePart, 2.0e4, 1.0e4);
        SetCurrentItem(loading);
        LamLoadCalc(0.0);
        Handle response = Response(loading, 0.0);
        ASSERT_NE(response, nullptr) << c.name;
        // Grows from turn to turn: a deleted laminate item is not put back, so the second turn
        // runs with two load types missing.
        std::vector<int> missing;
        for (int without : c.withoutInTurn) {
            // Writes nonzero stresses into the load types that still have a laminate item. A type
            // deleted in the turn before is passed over and keeps its older values, which are
            // nonzero too.
            pass(2.0e4);
            ASSERT_NE(Part(response, without), nullptr) << c.name << " type " << without;
            // Deletes the laminate's item of this type but leaves the items below the layers,
            // which is the state under test.
            DeleteStoreItem(Part(response, without));
            missing.push_back(without);
            auto isMissing = [&](int loadType) {
                return std::find(missing.begin(), missing.end(), loadType) != missing.end();
            };
            // The values to be kept, gathered by load type and then by layer. The check after the
            // pass walks in the same order and reads them back through a running index, so both
            // loops must keep that order.
            std::vector<double> kept;
            for (int loadType : loadTypes)
                for (int k = 0; k < 3; ++k)
                    if (Handle item = LayerItem(k, loadType); item != nullptr && isMissing(loadType)) {
                        kept.push_back(Value(item, VRY_sig_zxm));
                        // A kept value of zero could not be told from a cleared one.
                        EXPECT_NE(kept.back(), 0.0) << c.name << " type " << loadType << " layer " << k;
                    }
            pass(-0.0);
            size_t i = 0;
            for (int loadType : loadTypes) {
                const bool passedOver = isMissing(loadType);
                for (int k = 0; k < 3; ++k) {
                    Handle item = LayerItem(k, loadType);
                    // With failure items only, a layer has an item exactly for the load types that
                    // IsFailureLoadType accepts; otherwise it has one for every type. For a type
                    // such as LLR_RES_MECH there is then nothing to keep, and the turn shows that
                    // the remaining types are still cleared.
                    ASSERT_EQ(item != nullptr, !c.failureItemsOnly || IsFailureLoadType(loadType))
                        << c.name << " type " << loadType << " layer " << k;
                    if (item == nullptr)
                        continue;
                    // The mid-layer stress stands for the whole item here.
                    const double value = Value(item, VRY_sig_zxm);
                    if (passedOver)
                        EXPECT_EQ(value, kept[i++]) << c.name << " type " << loadType << " layer " << k;
                    else
                        EXPECT_EQ(std::bit_cast<uint64_t>(value), 0u) << c.name << " type " << loadType;
                }
            }
        }
        // The restriction outlasts the laminate it was set for, so it is lifted before the next
        // case.
        LamLoadCalcFailureItemsOnly(nullptr);
    }
}

// A laminate that stores only the failure items, without shear forces: the
// pass leaves what a pass with forces leaves current (every type), the
// rotation and the ply angle, and +0 in every layer item, after each edit
// made before both: none, another ply current with the rotation and the ply
// angle elsewhere, a layer's angle, a layer's ply, a ply result without
// stiffness (evaluated again), another layer count.
TEST_F(ShearStressTest, WithoutShearForcesFailureItemsOnlyLeaveWhatAPassWithForcesLeaves)
{
    // Shares R's in-plane constants but has other transverse moduli. It serves both as the ply
    // made current elsewhere and as the ply put into a layer.
    Handle other = MakeShearPly("R2", CarbonEpoxy, 3.0e9, 6.0e9, Reinforced);
    // R occurs at 0 in the first and the last layer. The angle edit turns the last one to 30, an
    // angle no other layer has.
    BuildLayers({{"R", 0, 0.125 * MM}, {"R", 45, 0.125 * MM}, {"R", -45, 0.125 * MM}, {"R", 90, 0.125 * MM},
                 {"R", 0, 0.125 * MM}});
    const Handle ply = GetItemPtrVar(VRY_LhPly, Stack(laminate)[0]);
    ASSERT_NE(ply, nullptr);
    LamLoadCalcFailureItemsOnly(laminate);
    SetShearForces(variablePart, 2.0e4, 1.0e4);
    SetCurrentItem(loading);
    LamLoadCalc(0.0);
    // The ply's result at exactly this angle, or a null handle if it has none. The edit that
    // removes the stiffness uses it for the layer at 90.
    auto plyResultAt = [](Handle of, double theta) {
        for (Handle result : ChildrenOf(of, IT_PLYRES))
            if (GetItemDoubleVar(VRP_theta, result) == theta)
                return result;
        return Handle{};
    };
    // A snapshot of what a pass leaves behind: the current handle of every item type, followed by
    // the bits of the two option values. Each handle is prefixed with its type number, so a failed
    // comparison shows which type differs.
    auto state = [&] {
        std::vector<std::string> seen;
        for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
            seen.push_back(std::to_string(type) + " " +
                           std::to_string(reinterpret_cast<uintptr_t>(GetCurrentItem(type))));
        for (int var : {VRG_CurrentTable, VRG_PlyAngle})
            seen.push_back(std::to_string(std::bit_cast<uint64_t>(GetItemDoubleVar(var, Options()))));
        return seen;
    };
    // Applies the edit, sets the forces and runs the pass. The edit is part of the pass because a
    // pass may undo it, for example by selecting another ply, and both passes must start from the
    // edited state.
    auto pass = [&](const std::function<void()>& edit, double q) {
        edit();
        SetShearForces(variablePart, q, 0.5 * q);
        SetShearForces(constantPart, -0.0, q);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        LamCalcTransverseShearStresses();
        return state();
    };
    // The edits pile up, since the loop does not rebuild the laminate between them: when the layer
    // count is lowered to 3, layer 1 still has the ply R2 given to it before.
    const NamedEdit edits[] = {
        {"nothing", [] {}},
        {"another ply current, the rotation and the ply angle elsewhere", [&] {
             SetCurrentItem(other);
             SetTransformationAngle(17.0);
             SetItemDoubleVar(33.0, VRG_PlyAngle, Options());
         }},
        {"a layer's angle", [&] { SetItemDoubleVar(30.0, VRY_Ltheta, Stack(laminate)[4]); }},
        {"a layer's ply", [&] { SetItemHandleVar(VRY_LhPly, Stack(laminate)[1], other); }},
        {"a ply result without stiffness", [&] { SetItemDoubleVar(DBL_MAX, VRP_Q_bar_11, plyResultAt(ply, 90.0)); }},
        {"fewer layers counted", [&] { SetItemIntVar(VRL_n, 3, laminate); }},
    };
    for (const NamedEdit& e : edits) {
        const std::vector<std::string> withForces = pass(e.edit, 2.0e4);
        EXPECT_EQ(pass(e.edit, 0.0), withForces) << e.name;
        // Read after the passes, since the last edit lowers the count from 5 to 3 and only the
        // counted layers are checked.
        const int layerCount = GetItemIntVar(laminate, VRL_n);
        // Variable and constant actual loads, whose layer items exist even when only the failure
        // items are stored.
        for (int loadType : {LLR_VAR_ACT, LLR_CONST_ACT})
            for (int k = 0; k < layerCount; ++k) {
                Handle item = LayerItem(k, loadType);
                ASSERT_NE(item, nullptr) << e.name << " layer " << k << " type " << loadType;
                for (const PointVars& point : LayerPoints)
                    for (int var : {point.xz, point.yz, point.tau13, point.tau23})
                        EXPECT_EQ(std::bit_cast<uint64_t>(Value(item, var)), 0u)
                            << e.name << " layer " << k << " type " << loadType << " " << GetVarName(var);
            }
    }
    LamLoadCalcFailureItemsOnly(nullptr);
}

// A pass leaves the bits of a first pass with its shear forces, whatever the
// forces of the pass before it on the same items: nothing of one pass (its
// records, the rotations into the ply axes, the zeros) carries over into the
// next. The core values, which only a pass without forces writes in a
// laminate without core, are left out.
TEST_F(ShearStressTest, APassLeavesTheBitsOfAFirstPassWhateverThePassBefore)
{
    struct Forces {
        double q1, q2;
    };
    constexpr Forces none = {0.0, 0.0};
    constexpr Forces some = {2.0e4, -1.0e4};
    constexpr Forces other = {-0.5e4, 3.0e4};
    // Forces then none, none then forces, and forces then others of opposite signs, so that
    // leftovers of a zeroing pass and of a full pass would both show.
    const struct {
        Forces before, after;
    } cases[] = {{some, none}, {none, some}, {some, other}};
    constexpr int loadTypes[] = {LLR_VAR_MECH, LLR_VAR_ACT, LLR_CONST_MECH, LLR_CONST_ACT, LLR_RES_MECH, LLR_RES_ACT};
    constexpr int maximaVars[] = {VRL_sig_zx_max,   VRL_sig_yz_max,   VRL_sig_prns_max,
                                  VRL_sig_z_zx_max, VRL_sig_z_yz_max, VRL_sig_z_prns_max};
    // Collects the results at angle 0 in a fixed order: for each of the six load types 3 layers x
    // 3 points x 4 components and 6 maxima, so 6 x 42 = 252 values. Bits are compared because the
    // claim is identity, signed zeros included.
    auto bits = [&] {
        std::vector<uint64_t> values;
        Handle response = Response(loading, 0.0);
        for (int loadType : loadTypes) {
            for (int k = 0; k < 3; ++k)
                for (const PointVars& point : LayerPoints)
                    for (int var : {point.xz, point.yz, point.tau13, point.tau23})
                        values.push_back(std::bit_cast<uint64_t>(Value(LayerItem(k, loadType), var)));
            for (int var : maximaVars)
                values.push_back(std::bit_cast<uint64_t>(Value(Part(response, loadType), var)));
        }
        return values;
    };
    // Builds a laminate under a name of its own and loads it, so the results start fresh and do
    // not come from the case before.
    auto loadCalc = [&](const char* name, Forces forces) {
        SetShearForces(variablePart, forces.q1, forces.q2);
        SetShearForces(constantPart, 0.0, 0.0);
        BuildLayers({{"R", 0, 0.125 * MM}, {"R", 30, 0.125 * MM}, {"R", -60, 0.125 * MM}}, name);
        SetCurrentItem(loading);
        LamLoadCalc(0.0);
    };
    int n = 0;
    for (const auto& [before, after] : cases) {
        const std::string name = std::to_string(n++);
        loadCalc(("first " + name).c_str(), after);
        // Taken before the next laminate is built, since BuildLayers makes the fixture's laminate
        // the new one.
        const std::vector<uint64_t> first = bits();
        loadCalc(("again " + name).c_str(), before);
        // Only the pass is repeated here, on the items that already hold the stresses of the
        // forces before. These must end up with the bits of the laminate that saw the second
        // forces alone.
        SetShearForces(variablePart, after.q1, after.q2);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        LamCalcTransverseShearStresses();
        EXPECT_EQ(bits(), first) << "case " << name;
    }
}

// Without shear forces, runs whose layers leave their items pending see what
// runs that create them at once see, also when a reader changed a layer's
// angle or ply in place before the run, wrote the ply results' stiffness or
// the ply angle, or deleted the ply results: the plies are evaluated, or
// stood in for, in the stack's order of the run.
TEST_F(ShearStressTest, WithoutShearForcesRunsAfterInPlaceEditsSeeWhatRunsCreatingTheItemsAtOnceSee)
{
    // Null for now. The edits capture it by reference and so read whatever it holds when they run,
    // not its value here.
    Handle other = nullptr;
    // Looks the layer up again at each call, so an edit acts on the laminate that is the fixture's
    // at that moment.
    auto layer = [&](int k) { return Stack(laminate)[k]; };
    auto plyResults = [&](int k) { return ChildrenOf(GetItemPtrVar(VRY_LhPly, layer(k)), IT_PLYRES); };
    const NamedEdit edits[] = {
        {"nothing", [] {}},
        {"last layer's angle", [&] { SetItemDoubleVar(30.0, VRY_Ltheta, layer(4)); }},
        {"a layer's ply", [&] { SetItemHandleVar(VRY_LhPly, layer(2), other); }},
        {"first layer's angle to -0", [&] { SetItemDoubleVar(-0.0, VRY_Ltheta, layer(0)); }},
        {"ply results' stiffness", [&] {
             // DBL_MAX marks the stiffness as undefined, so a run that needs this ply result
             // cannot simply reuse it.
             for (Handle result : plyResults(1))
                 SetItemDoubleVar(DBL_MAX, VRP_Q_bar_11, result);
         }},
        {"ply angle", [&] { SetItemDoubleVar(12.5, VRG_PlyAngle, Options()); }},
        {"ply results", [&] {
             for (Handle result : plyResults(0))
                 DeleteStoreItem(result);
         }},
    };
    Handle ply = nullptr;
    ExpectPendingRunsSeeWhatEagerRunsSee(edits, std::size(edits), 1, ply, other);
}

// Loads the same layup once by forces and once by mean stresses. A stress times the laminate
// thickness is the force, so both must give the same layer stresses.
TEST_F(ShearStressTest, NormalizedStressLoadingEqualsTheForceLoading)
{
    const std::vector<ShearLayer> layup = {{"R", 0, 0.125 * MM}, {"R", 45, 0.25 * MM}, {"R", 90, 0.125 * MM}};
    // Sum of the layup's thicknesses, 0.125 + 0.25 + 0.125 mm; it has to follow the layup if that
    // changes.
    const double h = 0.5 * MM;
    const double stress1 = 3.0e6, stress2 = -1.0e6;

    BuildLayers(layup, "Forces");
    SetShearForces(variablePart, stress1 * h, stress2 * h);
    LamLoadCalc(0.0);
    // Kept because the second BuildLayers replaces the fixture's laminate.
    Handle forced = laminate;

    // A second loading with both load parts, the constant one without shear forces set. The first
    // loading stays intact, so that its results can be read afterwards.
    Handle normalized = CreateStoreItem(IT_LOADING);
    SetItemIntVar(VRD_Type, LOAD_NORMALIZED, normalized);
    SetShearForces(MakeLoadPart(LOAD_PART_VARIABLE), stress1, stress2);
    MakeLoadPart(LOAD_PART_CONSTANT);
    BuildLayers(layup, "Stresses");
    SetCurrentItem(normalized);
    LamLoadCalc(0.0);

    for (int k = 0; k < 3; ++k) {
        // Both the laminate and the loading are named here, since the two results belong to
        // different pairs of them.
        Handle byForce = LayerItemOf(forced, loading, k, LLR_VAR_ACT);
        Handle byStress = LayerItemOf(laminate, normalized, k, LLR_VAR_ACT);
        ASSERT_NE(byForce, nullptr);
        ASSERT_NE(byStress, nullptr);
        ASSERT_NE(Value(byForce, VRY_sig_zxm), 0.0);
        // The mid-layer stress is the scale for the whole layer: values at the outer surfaces are
        // zero or close to it, so a purely relative comparison would fail on rounding.
        double scale = std::fabs(Value(byForce, VRY_sig_zxm));
        for (const PointVars& point : LayerPoints)
            for (int var : {point.xz, point.yz, point.tau13, point.tau23})
                ExpectRelative(Value(byStress, var), Value(byForce, var), 1e-12, scale,
                               GetVarName(var) + std::string(" layer ") + std::to_string(k));
    }
}

// The layers share one isotropic stiffness, so the laminate-axis stresses do
// not depend on the middle layer's angle; its ply axes do, with the angle
// taken into [-90, 90].
TEST_F(ShearStressTest, PlyAxesFollowTheLayerAngle)
{
    struct Case {
        double layerAngle;
        double plyAxesAngle;
    };
    // Angles beyond a right angle are brought back by 180 degrees: -100 becomes 80 and 135 becomes
    // -45. Half a turn reverses the sign of both ply stresses, so the unreduced angle would fail
    // the checks.
    const Case cases[] = {{90.0, 90.0}, {-100.0, 80.0}, {135.0, -45.0}, {30.0, 30.0}};
    const double Qx = 5.0e4, Qy = -2.0e4, t = 1 * MM, h = 3 * MM;
    SetShearForces(variablePart, Qx, Qy);
    for (const Case& c : cases) {
        BuildLayers({{"ISO", 0, t}, {"ISO", c.layerAngle, t}, {"ISO", 0, t}});
        LamLoadCalc(0.0);
        Handle middle = LayerItem(1, LLR_VAR_ACT);
        ASSERT_NE(middle, nullptr);
        double a = c.plyAxesAngle * PI / 180.0;
        for (int p = 0; p < 3; ++p) {
            // The middle layer lies symmetrically about the mid-plane, so p = 0, 1, 2 gives z =
            // -0.5, 0 and 0.5 mm.
            double z = -t / 2.0 + p * t / 2.0;
            double tauXz = ParabolicShape(h, z) * Qx;
            double tauYz = ParabolicShape(h, z) * Qy;
            const PointVars& vars = LayerPoints[p];
            std::string what = "angle " + std::to_string(c.layerAngle) + " point " + std::to_string(p);
            ExpectRelative(Value(middle, vars.xz), tauXz, 1e-9, 0, what + " tau_xz");
            ExpectRelative(Value(middle, vars.yz), tauYz, 1e-9, 0, what + " tau_yz");
            // Rotation of the stress pair into the ply axes. The scale is passed along because the
            // two terms can nearly cancel or, at 90 degrees, one of them vanishes.
            ExpectRelative(Value(middle, vars.tau13), std::sin(a) * tauYz + std::cos(a) * tauXz, 1e-9,
                           std::fabs(tauXz), what + " tau_13");
            ExpectRelative(Value(middle, vars.tau23), std::cos(a) * tauYz - std::sin(a) * tauXz, 1e-9,
                           std::fabs(tauXz), what + " tau_23");
        }
        // At 90 degrees the axes just swap, with one sign change. Comparing the stored values with
        // each other leaves out the parabola and permits a tighter tolerance.
        if (c.layerAngle == 90.0) {
            ExpectRelative(Value(middle, VRY_sig_5m), Value(middle, VRY_sig_yzm), 1e-12, 0, "tau_13 = tau_yz");
            ExpectRelative(Value(middle, VRY_sig_4m), -Value(middle, VRY_sig_zxm), 1e-12, 0, "tau_23 = -tau_xz");
        }
    }
}

// Splits the core into layers of 6 and 4 mm to show that the tables cover the first core layer and
// not the whole core.
TEST_F(ShearStressTest, SandwichCoreTablesComeFromTheFirstCoreLayer)
{
    MakeShearPly("C", {0.1e9, 0.1e9, 0.04e9, 0.25, 10 * MM}, 0.04e9, 0.04e9, HomogeneousCore);
    BuildLayers({{"R", 0, 0.5 * MM}, {"C", 0, 6 * MM}, {"C", 0, 4 * MM}, {"R", 90, 0.5 * MM}});
    SetShearForces(variablePart, 1.0e4, 3.0e3);
    LamLoadCalc(0.0);
    Handle part = Part(Response(loading, 0.0), LLR_VAR_ACT);
    ASSERT_NE(part, nullptr);
    Handle core = LayerItem(1, LLR_VAR_ACT);
    ASSERT_NE(core, nullptr);
    for (int var : {VRL_core_sig_zx, VRL_core_sig_yz, VRL_core_prns, VRL_core_zscalc})
        EXPECT_EQ(GetItemTblCount(var, part), 11) << GetVarName(var);
    for (int var : {VRY_sig_zx, VRY_sig_yz, VRY_sig_31, VRY_sig_23})
        EXPECT_EQ(GetItemTblCount(var, core), 11) << GetVarName(var);
    EXPECT_EQ(GetItemTblCount(VRY_sig_zx, LayerItem(0, LLR_VAR_ACT)), 0) << "a face gets no table";

    // The laminate is 11 mm thick, so its top is at -5.5 mm and the core begins below the 0.5 mm
    // face at -5 mm.
    const double zTop = -5.0 * MM;
    for (int j = 0; j <= 10; ++j) {
        std::string what = "station " + std::to_string(j);
        // Ten steps of 0.6 mm span the 6 mm layer, so the last station lies at +1 mm, where the
        // second core layer begins.
        EXPECT_NEAR(GetItemDoubleTblVar(VRL_core_zscalc, part, j), zTop + j * 0.6 * MM, 1e-15) << what;
        double xz = GetItemDoubleTblVar(VRL_core_sig_zx, part, j);
        double yz = GetItemDoubleTblVar(VRL_core_sig_yz, part, j);
        // A homogeneous layer's stress is a parabola in z: the stations and
        // the parabola through its three points agree.
        ExpectRelative(GetItemDoubleTblVar(VRY_sig_zx, core, j), xz, 1e-9, 0, what + " tau_xz");
        ExpectRelative(GetItemDoubleTblVar(VRY_sig_yz, core, j), yz, 1e-9, 0, what + " tau_yz");
        ExpectRelative(GetItemDoubleTblVar(VRL_core_prns, part, j), std::hypot(xz, yz), 1e-12, 0, what);
    }
    // First, middle and last station, matching the top, middle and bottom variables below. Those
    // are expected to be the very table entries, hence the exact comparison.
    const int stations[3] = {0, 5, 10};
    const int xzVars[3] = {VRL_cs_zx_t, VRL_cs_zx_m, VRL_cs_zx_b};
    const int yzVars[3] = {VRL_cs_yz_t, VRL_cs_yz_m, VRL_cs_yz_b};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(Value(part, xzVars[p]), GetItemDoubleTblVar(VRL_core_sig_zx, part, stations[p]));
        EXPECT_EQ(Value(part, yzVars[p]), GetItemDoubleTblVar(VRL_core_sig_yz, part, stations[p]));
    }
}

// Plies without Poisson coupling make the layered analysis a beam: its core
// stresses then equal beam theory, for unequal faces and a stiff core.
TEST_F(ShearStressTest, LayeredCoreStressesEqualBeamTheoryWithoutPoissonCoupling)
{
    const HandSandwich hand = {70e9, 1.0 * MM, 2.0e9, 10 * MM, 40e9, 0.5 * MM};
    // With a Poisson's ratio of 0 an isotropic in-plane shear modulus is E / 2, as given to the
    // three plies.
    MakeShearPly("Top", {hand.Et, hand.Et, hand.Et / 2.0, 0.0, hand.ht}, 26e9, 26e9, Homogeneous);
    MakeShearPly("Bottom", {hand.Eb, hand.Eb, hand.Eb / 2.0, 0.0, hand.hb}, 15e9, 15e9, Homogeneous);
    MakeShearPly("Core", {hand.Ec, hand.Ec, hand.Ec / 2.0, 0.0, hand.hc}, 0.5e9, 0.5e9, HomogeneousCore);
    BuildLayers({{"Top", 0, hand.ht}, {"Core", 0, hand.hc}, {"Bottom", 0, hand.hb}});
    const double Q = 2.0e4;
    SetShearForces(variablePart, Q, 0.0);
    LamLoadCalc(0.0);
    Handle core = LayerItem(1, LLR_VAR_ACT);
    ASSERT_NE(core, nullptr);
    // The hand section measures z from the top surface, so the core runs from ht to ht + hc, here
    // from 1 to 11 mm.
    double top = hand.CoreStress(Q, hand.ht);
    double bottom = hand.CoreStress(Q, hand.ht + hand.hc);
    ExpectRelative(Value(core, VRY_sig_zxt), top, 1e-9, 0, "layered, top of the core");
    ExpectRelative(Value(core, VRY_sig_zxb), bottom, 1e-9, 0, "layered, bottom of the core");

    SetCurrentItem(laminate);
    ExpectRelative(SandwichCoreShearStress(0, 0, Q), top, 1e-9, 0, "beam, top of the core");
    ExpectRelative(SandwichCoreShearStress(0, 2, Q), bottom, 1e-9, 0, "beam, bottom of the core");
    // Position 1 is the neutral axis, not the middle of the core: 3.45 mm below the top surface
    // for this section, against 6 mm.
    ExpectRelative(SandwichCoreShearStress(0, 1, Q), hand.CoreStress(Q, hand.NeutralAxis()), 1e-9, 0,
                   "beam, neutral axis");
}

// Equal faces on a core without stiffness: the same stress at the top of
// the core, the neutral axis and the bottom, Q Et ht (ht + hc) / (2 EI).
TEST_F(ShearStressTest, SandwichCoreShearOfEqualFacesOnASoftCore)
{
    const double Et = 70e9, ht = 0.8 * MM, hc = 12 * MM, Q = 1.5e4;
    MakeShearPly("Face", {Et, Et, Et / 2.0, 0.0, ht}, 26e9, 26e9, Homogeneous);
    // A modulus of 1 in place of 0 keeps the ply valid as an elastic material, while the core's
    // share of the stress, about 5e-11, stays below the tolerance of 1e-9.
    MakeShearPly("Soft", {1.0, 1.0, 0.5, 0.0, hc}, 1.0, 1.0, HomogeneousCore);
    BuildLayers({{"Face", 0, ht}, {"Soft", 0, hc}, {"Face", 0, ht}});
    // Distance from the neutral axis, at mid-depth by symmetry, to the middle of either face: (0.8
    // + 12) / 2 = 6.4 mm.
    double arm = (ht + hc) / 2.0;
    double EI = 2.0 * Et * (ht * ht * ht / 12.0 + ht * arm * arm);
    double expected = Q / EI * Et * ht * arm;
    for (int position = 0; position < 3; ++position)
        ExpectRelative(SandwichCoreShearStress(0, position, Q), expected, 1e-9, 0,
                       "position " + std::to_string(position));
    EXPECT_EQ(SandwichCoreShearStress(1, 1, 0.0), 0.0);
}

// Sets the options and current items to values that the calculation could easily disturb, or use
// by mistake, and checks both the stresses and that the state is unchanged.
TEST_F(ShearStressTest, SandwichCoreShearUsesTheLaminateAngleAndPutsTheStateBack)
{
    const HandSandwich hand = {70e9, 1.0 * MM, 0.4e9, 10 * MM, 70e9, 1.0 * MM};
    const double Ey = 0.1e9;
    MakeShearPly("Face", {hand.Et, hand.Et, hand.Et / 2.0, 0.0, hand.ht}, 26e9, 26e9, Homogeneous);
    // The core's moduli differ by a factor of 4 between x and y, so taking the wrong angle gives a
    // clearly different stress.
    MakeShearPly("Cell", {hand.Ec, Ey, 0.05e9, 0.0, hand.hc}, 0.1e9, 0.2e9, HoneycombCore);
    BuildLayers({{"Face", 0, hand.ht}, {"Cell", 0, hand.hc}, {"Face", 0, hand.ht}});
    const double Q = 1.0e4;
    SetShearForces(variablePart, Q, 0.0);
    SetShearForces(constantPart, 0.0, 0.0);
    LamLoadCalcMechanical(0.0);
    Handle response = GetCurrentItem(IT_LAMLRSP);
    Handle item = Part(response, LLR_VAR_MECH);
    ASSERT_NE(item, nullptr);
    Handle other = MakePly("Other");
    // Deliberately at odds with the laminate angle of 0: a calculation using this angle would take
    // the core's y modulus of 0.1e9 and miss the expected values.
    SetItemDoubleVar(90.0, VRG_PlyAngle, Options());
    SetItemDoubleVar(0.0, VRG_LamAngle, Options());
    LamSelectLoadPart(LOAD_PART_VARIABLE);
    // Selected from parent to child, after MakePly and the options are done. This is the state the
    // checks below expect to find again.
    SetCurrentItem(laminate);
    SetCurrentItem(response);
    SetCurrentItem(item);

    LamCalcSandwichCoreShear(item);
    // The core's x modulus at the laminate angle 0, whatever VRG_PlyAngle says.
    ExpectRelative(Value(item, VRL_cs_zx_t), hand.CoreStress(Q, hand.ht), 1e-9, 0, "top");
    ExpectRelative(Value(item, VRL_cs_zx_m), hand.CoreStress(Q, hand.NeutralAxis()), 1e-9, 0, "neutral axis");
    ExpectRelative(Value(item, VRL_cs_zx_b), hand.CoreStress(Q, hand.ht + hand.hc), 1e-9, 0, "bottom");
    for (int var : {VRL_cs_yz_t, VRL_cs_yz_m, VRL_cs_yz_b})
        EXPECT_EQ(Value(item, var), 0.0) << GetVarName(var);
    EXPECT_EQ(GetItemDoubleVar(VRG_PlyAngle, Options()), 90.0);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, Options()), 0.0);
    EXPECT_EQ(GetCurrentItem(IT_PLY), other);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSXX), item);

    // At the laminate angle 90 the x direction of the core is its y.
    HandSandwich turned = hand;
    // The faces are isotropic, so turning the section changes the core modulus alone. By symmetry
    // the neutral axis stays at 6 mm.
    turned.Ec = Ey;
    SetItemDoubleVar(90.0, VRG_LamAngle, Options());
    ExpectRelative(SandwichCoreShearStress(0, 1, Q), turned.CoreStress(Q, turned.NeutralAxis()), 1e-9, 0,
                   "turned");
}

// Two thin plies have no core to take the shear. The answer is DBL_MAX, the mark for undefined,
// and not zero, which would read as a real stress.
TEST_F(ShearStressTest, CoreShearOfALaminateThatIsNoSandwichIsUndefined)
{
    BuildLayers({{"R", 0, 0.125 * MM}, {"R", 90, 0.125 * MM}});
    for (int position = 0; position < 3; ++position)
        EXPECT_EQ(SandwichCoreShearStress(0, position, 1.0e4), DBL_MAX) << position;
}

TEST_F(ShearStressTest, LayerMaximaComeFromTheParabolasThroughTheStoredValues)
{
    // A thickness of 2 puts the surfaces at z = -1 and 1, so the parabolas through the three
    // points have simple coefficients.
    MakeShearPly("Thick", {IsoE, IsoE, IsoG, IsoNu, 2.0}, IsoG, IsoG, Homogeneous);
    BuildLayers({{"Thick", 0, 2.0}});
    Handle layer = Stack(laminate)[0];
    ASSERT_EQ(GetItemDoubleVar(VRY_Lzt, layer), -1.0);
    ASSERT_EQ(GetItemDoubleVar(VRY_Lzb, layer), 1.0);
    double values[3];
    double z[3];
    // Asked before any result exists, the function must fill its three values and three depths
    // with DBL_MAX.
    LayerMaxTransverseShear(layer, loading, 0.0, values, z);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(values[i], DBL_MAX);
        EXPECT_EQ(z[i], DBL_MAX);
    }
    EXPECT_TRUE(ChildrenOf(layer, IT_LAYRES).empty()) << "asking creates nothing";

    // CreateStoreItem is given no parent, so the layer is selected first for the new result to
    // belong to it.
    SetCurrentItem(layer);
    Handle result = CreateStoreItem(IT_LAYRES);
    // Has to equal the angle passed to LayerMaxTransverseShear below, by which the result is
    // found.
    SetItemDoubleVar(0.0, VRY_theta, result);
    Handle item = LayerGetLoadResponse(0.0, loading, LLR_RES_ACT);
    ASSERT_NE(item, nullptr);
    // Samples at the top, middle and bottom, then the expected maxima and their depths in the
    // order tau_xz, tau_yz, resultant.
    struct Case {
        double xz[3], yz[3];
        double expected[3], where[3];
    };
    // 0.5 (z + 1)^2 through (0, 0.5, 2): its vertex lies on the top, the
    // largest value 2 at the bottom; with tau_xz = -z the resultant peaks
    // there too.
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 0}, {1, 0, 1}, {0, -1, 0}},
        {{1, 0, -1}, {0, 0.5, 2}, {1, 2, std::sqrt(5.0)}, {-1, 1, 1}},
    };
    for (const Case& c : cases) {
        for (int p = 0; p < 3; ++p) {
            SetItemDoubleVar(c.xz[p], LayerPoints[p].xz, item);
            SetItemDoubleVar(c.yz[p], LayerPoints[p].yz, item);
        }
        // The first case is 1 - z^2, with its maximum 1 at z = 0, and a zero tau_yz whose depth is
        // given as the top, -1. In the second, tau_xz = -z has magnitude 1 at both surfaces and
        // the top one is expected, while the resultant at the bottom is sqrt(1 + 4).
        LayerMaxTransverseShear(layer, loading, 0.0, values, z);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(values[i], c.expected[i], 1e-12) << i;
            EXPECT_NEAR(z[i], c.where[i], 1e-12) << i;
        }
    }
}

} // namespace
