// The actual loads of a layer written alone (WriteActualLoadsOfLayers) hold
// what the full computation of the layer's load types gives them
// (WriteLayerResponseValues), bit for bit, also where the thermal and
// moisture mid-planes are zero but the ply's expansion coefficients are not:
// with zero differences the free strains are zeros and the actual loads are
// the mechanical ones; with differences they are not.
#include "laminate/laminate_fixture.h"

#include "laminate/laminate_internal.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct AlonesCase {
    const char* name;
    double temperature, moisture; // every difference of both parts
    double alpha, beta;           // scale of the thermal and moisture coefficients
};

const AlonesCase Cases[] = {
    {"zero differences, expansion coefficients", 0.0, 0.0, 1.0, 1.0},
    {"negative zero and undefined differences, expansion coefficients", -0.0, DBL_MAX, 1.0, 1.0},
    {"temperature differences, expansion coefficients", -80.0, 0.0, 1.0, 1.0},
    {"moisture differences, expansion coefficients", 0.0, 0.01, 1.0, 1.0},
    {"temperature differences, no coefficients", -80.0, 0.0, 0.0, 0.0},
};

class ActualLoadsAloneTest : public LaminateTest {};

TEST_F(ActualLoadsAloneTest, TheActualLoadsWrittenAloneAreThoseOfTheFullComputation)
{
    for (const AlonesCase& row : Cases) {
        SCOPED_TRACE(row.name);
        LayerResponseInputs inputs;
        inputs.zt = -0.5e-3;
        inputs.zb = -0.375e-3;
        inputs.phi = 30.0;
        inputs.hasStiffness = true;
        inputs.stiffness = {140e9, 3e9, 0.0, 3e9, 10e9, 0.0, 0.0, 0.0, 5e9};
        inputs.hasPlyResult = true;
        inputs.expansions[0] = {1e-6 * row.alpha, 20e-6 * row.alpha, -3e-6 * row.alpha};
        inputs.expansions[1] = {0.0, 0.5 * row.beta, 0.1 * row.beta};
        for (auto& part : inputs.differences) {
            part[0].fill(row.temperature);
            part[1].fill(row.moisture);
        }
        // Zero thermal and moisture mid-planes, the mechanical ones of both
        // parts (steps 2 and 5) not.
        ResponseMidPlanes midPlanes{};
        midPlanes[2] = {1e-3, -2e-4, 5e-4, 0.1, 0.0, -0.05};
        midPlanes[5] = {2e-4, 0.0, 0.0, 0.0, 0.02, 0.0};
        const std::vector<LayerResponseInputs> layers{inputs};
        Handle alone[2] = {NewLoadOnlyActualImage(), NewLoadOnlyActualImage()};
        ASSERT_NE(alone[0], nullptr);
        ASSERT_NE(alone[1], nullptr);
        WriteActualLoadsOfLayers(*MakeLayerOpticsList(layers), layers, midPlanes, alone);

        inputs.midPlanes = std::make_shared<const ResponseMidPlanes>(midPlanes);
        const int loadTypes[2] = {LLR_VAR_ACT, LLR_CONST_ACT};
        for (int part = 0; part < 2; ++part) {
            Handle full = NewLoadOnlyActualImage();
            ASSERT_NE(full, nullptr);
            const DeferredLayerItem item = {full, loadTypes[part]};
            WriteLayerResponseValues(inputs, &item, &item + 1);
            for (int v = 0; v < LAYER_RESPONSE_VALUE_COUNT; ++v) {
                const double expected = GetItemDoubleVar(LayerResponseVarList[v], full);
                const double written = GetItemDoubleVar(LayerResponseVarList[v], alone[part]);
                EXPECT_EQ(std::bit_cast<uint64_t>(written), std::bit_cast<uint64_t>(expected))
                    << "part " << part << ", variable " << LayerResponseVarList[v] << ": " << written
                    << ", expected " << expected;
            }
            FreeLoadOnlyImage(full, StoreLayoutGeneration());
        }
        for (Handle image : alone)
            FreeLoadOnlyImage(image, StoreLayoutGeneration());
    }
}

} // namespace

namespace {

// A layer of a list: its angle, depths and ply.
struct ListLayer {
    const char* name;
    double phi, zt, zb;
    bool hasStiffness;
    double stiffnessScale; // of every element (infinity: not finite)
    double q11 = 0.0;      // Q11 in place of the scaled one, when not 0
};

// Layers of every kind the list tells apart: rotations whose rows have one
// element (0, 90 degrees) or three, an angle met twice at other depths
// (shared optics), a ply without stiffness or with one that is not finite,
// a layer of no thickness at the mid-plane, and one without depths.
const ListLayer ListLayers[] = {
    {"30 degrees", 30.0, -0.5e-3, -0.375e-3, true, 1.0},
    {"0 degrees", 0.0, -0.375e-3, -0.25e-3, true, 1.0},
    {"90 degrees", 90.0, -0.25e-3, -0.125e-3, true, 1.0},
    {"-45 degrees", -45.0, -0.125e-3, 0.0, true, 1.0},
    {"30 degrees again", 30.0, 0.0, 0.125e-3, true, 1.0},
    {"no stiffness", 45.0, 0.125e-3, 0.25e-3, false, 1.0},
    {"stiffness not finite", 60.0, 0.25e-3, 0.375e-3, true, HUGE_VAL},
    {"no thickness at the mid-plane", 15.0, 0.0, 0.0, true, 1.0},
    {"no depths", 30.0, DBL_MAX, DBL_MAX, true, 1.0},
    {"huge stiffness", 75.0, 0.375e-3, 0.5e-3, true, 1e290},
    {"Q11 of half DBL_MAX", 0.0, 0.5e-3, 0.625e-3, true, 1.0, DBL_MAX / 2.0},
};

// Mid-planes of the load types (steps: variable temperature, moisture,
// mechanical, constant temperature, moisture, mechanical).
struct ListMidPlanes {
    const char* name;
    ResponseMidPlanes midPlanes;
};

const double Tiny = 4.9e-324; // the smallest subnormal

const ListMidPlanes ListCases[] = {
    {"stretching and bending", {{{}, {}, {1e-3, -2e-4, 5e-4, 0.1, 0.03, -0.05}, {}, {}, {2e-4, 0.0, 1e-5, 0.0, 0.02, 0.0}}}},
    {"stretching alone, points alike", {{{}, {}, {1e-3, -2e-4, 5e-4, 0.0, 0.0, 0.0}, {}, {}, {}}}},
    {"constant part alone", {{{}, {}, {}, {}, {}, {-3e-4, 1e-4, 0.0, 0.0, -0.2, 0.0}}}},
    // The layers with a face at the mid-plane strain at the other face alone,
    // and there only in y.
    {"bending in y alone", {{{}, {}, {0.0, 0.0, 0.0, 0.0, 0.5, 0.0}, {}, {}, {}}}},
    {"negative zeros", {{{}, {}, {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0}, {}, {}, {-0.0, 0.0, -0.0, 0.0, 0.0, 0.0}}}},
    {"curvature underflowing", {{{}, {}, {0.0, 0.0, 0.0, Tiny, Tiny, 0.0}, {}, {}, {}}}},
    {"products overflowing", {{{}, {}, {1e300, -1e300, 1e299, 0.0, 0.0, 0.0}, {}, {}, {}}}},
    {"infinite strain", {{{}, {}, {HUGE_VAL, 0.0, 0.0, 0.0, 0.0, 0.0}, {}, {}, {}}}},
    {"infinite shear strain", {{{}, {}, {1e-4, 0.0, -HUGE_VAL, 0.0, 0.0, 0.0}, {}, {}, {}}}},
    {"undefined strain", {{{}, {}, {DBL_MAX, 1e-4, 0.0, 0.0, 0.0, 0.0}, {}, {}, {}}}},
    {"stretching to a stress of DBL_MAX, the mark of an undefined value", {{{}, {}, {2.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {}, {}, {}}}},
    {"a thermal mid-plane", {{{1e-6, 0.0, 0.0, 0.0, 0.0, 0.0}, {}, {1e-3, -2e-4, 5e-4, 0.1, 0.03, -0.05}, {}, {}, {}}}},
};

bool IsLaminateAxisStress(int var)
{
    static const int Vars[] = {VRY_sig_xb, VRY_sig_xm, VRY_sig_xt, VRY_sig_yb, VRY_sig_ym,
                               VRY_sig_yt, VRY_sig_sb, VRY_sig_sm, VRY_sig_st};
    return std::find(std::begin(Vars), std::end(Vars), var) != std::end(Vars);
}

LayerResponseInputs InputsOf(const ListLayer& layer)
{
    LayerResponseInputs inputs;
    inputs.zt = layer.zt;
    inputs.zb = layer.zb;
    inputs.phi = layer.phi;
    inputs.hasStiffness = layer.hasStiffness;
    inputs.stiffness = {140e9, 3e9, 0.0, 3e9, 10e9, 0.0, 0.0, 0.0, 5e9};
    for (double& q : inputs.stiffness)
        q *= layer.stiffnessScale;
    if (layer.q11 != 0.0)
        inputs.stiffness[0] = layer.q11;
    inputs.hasPlyResult = true;
    inputs.expansions[0] = {1e-6, 20e-6, -3e-6};
    inputs.expansions[1] = {0.0, 0.5, 0.1};
    return inputs;
}

double Value(Handle item, int var)
{
    return GetItemDoubleVar(var, item);
}

uint64_t Bits(double x)
{
    return std::bit_cast<uint64_t>(x);
}

TEST_F(ActualLoadsAloneTest, EveryLayerOfAListHoldsTheFullComputation)
{
    std::vector<LayerResponseInputs> layers;
    for (const ListLayer& layer : ListLayers)
        layers.push_back(InputsOf(layer));
    const std::shared_ptr<const LayerOpticsList> list = MakeLayerOpticsList(layers);
    const size_t n = layers.size();
    std::vector<Handle> images(2 * n);
    for (Handle& image : images) {
        image = NewLoadOnlyActualImage();
        ASSERT_NE(image, nullptr);
    }
    Handle full = NewLoadOnlyActualImage();
    ASSERT_NE(full, nullptr);
    const int loadTypes[2] = {LLR_VAR_ACT, LLR_CONST_ACT};
    for (const ListMidPlanes& row : ListCases) {
        for (bool laminateStresses : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (laminateStresses ? "" : ", no laminate-axis stresses"));
            std::vector<uint8_t> zeroParts(n, 0xff);
            WriteActualLoadsOfLayers(*list, layers, row.midPlanes, images.data(), laminateStresses, zeroParts.data());
            for (size_t i = 0; i < n; ++i) {
                SCOPED_TRACE(ListLayers[i].name);
                EXPECT_EQ(zeroParts[i] & ~3u, 0u);
                LayerResponseInputs inputs = layers[i];
                inputs.midPlanes = std::make_shared<const ResponseMidPlanes>(row.midPlanes);
                for (int part = 0; part < 2; ++part) {
                    const DeferredLayerItem item = {full, loadTypes[part]};
                    WriteLayerResponseValues(inputs, &item, &item + 1);
                    const Handle image = images[2 * i + part];
                    const bool zero = (zeroParts[i] >> part & 1u) != 0;
                    for (int v = 0; v < LAYER_RESPONSE_VALUE_COUNT; ++v) {
                        const int var = LayerResponseVarList[v];
                        if (zero) {
                            EXPECT_EQ(Bits(Value(image, var)), 0u) << "part " << part << " told zero, variable " << var;
                        }
                        if (!laminateStresses && IsLaminateAxisStress(var))
                            continue;
                        EXPECT_EQ(Bits(Value(image, var)), Bits(Value(full, var)))
                            << "part " << part << ", variable " << var << ": " << Value(image, var) << ", expected "
                            << Value(full, var);
                    }
                }
            }
        }
    }
    FreeLoadOnlyImage(full, StoreLayoutGeneration());
    for (Handle image : images)
        FreeLoadOnlyImage(image, StoreLayoutGeneration());
}

// The values against the formulas, at the top of the first layers of the
// list: eps = eps0 + z kappa; at 0 degrees the ply strains are the laminate
// strains; at 30 degrees eps_1 = c^2 eps_x + s^2 eps_y + c s gamma_xy and
// sigma_1 = Q11 eps_1 + Q12 eps_2 (Jones, eqs. 2.80 and 2.61).
TEST_F(ActualLoadsAloneTest, TheValuesAreThoseOfTheFormulas)
{
    const std::vector<LayerResponseInputs> layers{InputsOf(ListLayers[0]), InputsOf(ListLayers[1])};
    const ResponseMidPlanes& midPlanes = ListCases[0].midPlanes;
    std::vector<Handle> images(4);
    for (Handle& image : images) {
        image = NewLoadOnlyActualImage();
        ASSERT_NE(image, nullptr);
    }
    uint8_t zeroParts[2] = {};
    WriteActualLoadsOfLayers(*MakeLayerOpticsList(layers), layers, midPlanes, images.data(), false, zeroParts);
    EXPECT_EQ(zeroParts[0], 0u);
    EXPECT_EQ(zeroParts[1], 0u);
    const std::array<double, 6>& m = midPlanes[2];
    for (size_t i = 0; i < 2; ++i) {
        const double zt = layers[i].zt;
        const Handle variable = images[2 * i];
        EXPECT_EQ(Value(variable, VRY_eps_xt), m[0] + zt * m[3]);
        EXPECT_EQ(Value(variable, VRY_eps_yt), m[1] + zt * m[4]);
        EXPECT_EQ(Value(variable, VRY_eps_st), m[2] + zt * m[5]);
        const double zm = (layers[i].zt + layers[i].zb) / 2.0;
        EXPECT_EQ(Value(variable, VRY_eps_xm), m[0] + zm * m[3]);
    }
    const Handle zeroDegrees = images[2];
    EXPECT_EQ(Value(zeroDegrees, VRY_eps_1t), Value(zeroDegrees, VRY_eps_xt));
    EXPECT_EQ(Value(zeroDegrees, VRY_eps_2b), Value(zeroDegrees, VRY_eps_yb));
    EXPECT_EQ(Value(zeroDegrees, VRY_eps_6m), Value(zeroDegrees, VRY_eps_sm));

    const Handle thirty = images[0];
    const double c = std::cos(30.0 * PI / 180.0), s = std::sin(30.0 * PI / 180.0);
    const double ex = Value(thirty, VRY_eps_xt), ey = Value(thirty, VRY_eps_yt), gxy = Value(thirty, VRY_eps_st);
    const double e1 = c * c * ex + s * s * ey + c * s * gxy;
    const double e2 = s * s * ex + c * c * ey - c * s * gxy;
    EXPECT_NEAR(Value(thirty, VRY_eps_1t), e1, 1e-12 * std::fabs(e1));
    EXPECT_NEAR(Value(thirty, VRY_eps_2t), e2, 1e-12 * std::fabs(e2));
    const double sigma1 = 140e9 * e1 + 3e9 * e2;
    EXPECT_NEAR(Value(thirty, VRY_sig_1t), sigma1, 1e-12 * std::fabs(sigma1));
    // The constant part's mid-plane bends: its own values, not zeros.
    EXPECT_EQ(Value(images[1], VRY_eps_yt), midPlanes[5][1] + layers[0].zt * midPlanes[5][4]);
    for (Handle image : images)
        FreeLoadOnlyImage(image, StoreLayoutGeneration());
}

} // namespace
