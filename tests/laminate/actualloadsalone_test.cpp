// The actual loads of a layer written alone (WriteActualLoadsOfLayers) hold
// what the full computation of the layer's load types gives them
// (WriteLayerResponseValues), bit for bit, also where the thermal and
// moisture mid-planes are zero but the ply's expansion coefficients are not:
// with zero differences the free strains are zeros and the actual loads are
// the mechanical ones; with differences they are not.
#include "laminate/laminate_fixture.h"

#include "laminate/laminate_internal.h"

#include <bit>
#include <cfloat>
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
