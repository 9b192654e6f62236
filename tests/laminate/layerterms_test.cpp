// The thermal and moisture terms of a load response after an edit of one of
// their inputs: the next response of the edited case gives every laminate and
// layer value that a response in a case built from scratch with the edited
// inputs gives, bit for bit. The differences of both load parts are not
// zeros and run from top to bottom, so that each layer has a profile of its
// own in all four load types.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The inputs of the terms that the edits change.
struct TermInputs {
    std::vector<double> angles = {0.0, 45.0, -45.0, 90.0};
    double secondThickness = 0.0; // 0: the ply's nominal thickness
    double alpha2 = Alpha2;
    double beta2 = Beta2;
    double variableTop = 80.0;    // temperature at the top, variable part
    double constantBottom = 0.4; // moisture at the bottom, constant part
};

class LayerTermsTest : public ResponseTest {
protected:
    // A new case with the ply, the loading and the laminate the inputs say.
    void BuildCase(const TermInputs& inputs)
    {
        CreateStoreItem(IT_CASE);
        ply = MakePly("CE");
        const std::pair<int, double> constants[] = {
            {VRP_alpha_1, Alpha1}, {VRP_alpha_2, inputs.alpha2}, {VRP_beta_1, Beta1}, {VRP_beta_2, inputs.beta2}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        variablePart = MakeLoadPart(LOAD_PART_VARIABLE);
        constantPart = MakeLoadPart(LOAD_PART_CONSTANT);
        SetItemDoubleVar(1.0e5, VRD_f1, variablePart);
        SetSurfaceValues(variablePart, inputs.variableTop, 30.0, 0.1, 0.3);
        SetSurfaceValues(constantPart, -40.0, -10.0, 0.0, inputs.constantBottom);
        laminate = MakeLaminate("L");
        for (size_t k = 0; k < inputs.angles.size(); ++k)
            Layer("CE", inputs.angles[k], k == 1 ? inputs.secondThickness : 0.0);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
    }

    // The stiffness and load response of the current laminate and loading,
    // then the snapshot of the laminate.
    std::vector<std::string> RunAndSnapshot()
    {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamCalc2DStiff(0.0), 1);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamLoadCalc(0.0), 1);
        std::vector<std::string> lines;
        Snapshot(laminate, "IT_LAMINATE", lines);
        return lines;
    }

    Handle FormalLayer(int k) const { return ChildrenOf(laminate, IT_FLAYER)[k]; }

    void PlyChanged()
    {
        SetCurrentItem(ply);
        MarkItemChanged(IT_PLY);
    }

    void LayUpChanged()
    {
        SetCurrentItem(laminate);
        RebuildLaminateLayers(1, 0);
    }

    void LoadChanged(Handle part)
    {
        SetCurrentItem(part);
        MarkItemChanged(IT_LOADPART);
    }
};

// Each input of the terms changed in turn in a case that has its response:
// the next response is the one of a case built with the changed inputs, and
// differs from the first.
TEST_F(LayerTermsTest, AResponseAfterAnEditOfATermsInputEqualsOneFromScratch)
{
    struct Edit {
        const char* what;
        std::function<void(TermInputs&)> apply;
    };
    const Edit edits[] = {
        {"thermal expansion coefficient",
         [this](TermInputs& inputs) {
             inputs.alpha2 = 30.0e-6;
             SetItemDoubleVar(inputs.alpha2, VRP_alpha_2, ply);
             PlyChanged();
         }},
        {"moisture expansion coefficient",
         [this](TermInputs& inputs) {
             inputs.beta2 = 0.0;
             SetItemDoubleVar(inputs.beta2, VRP_beta_2, ply);
             PlyChanged();
         }},
        {"thickness",
         [this](TermInputs& inputs) {
             inputs.secondThickness = 2.5 * CarbonEpoxy.t;
             SetItemDoubleVar(inputs.secondThickness, VRY_Ft, FormalLayer(1));
             LayUpChanged();
         }},
        {"angle",
         [this](TermInputs& inputs) {
             inputs.angles[1] = 30.0;
             SetItemDoubleVar(inputs.angles[1], VRY_Ftheta, FormalLayer(1));
             LayUpChanged();
         }},
        {"temperature",
         [this](TermInputs& inputs) {
             inputs.variableTop = ReferenceTemperature;
             SetItemDoubleVar(inputs.variableTop, VRD_tt, variablePart);
             LoadChanged(variablePart);
         }},
        {"moisture",
         [this](TermInputs& inputs) {
             inputs.constantBottom = 0.9;
             SetItemDoubleVar(inputs.constantBottom, VRD_mb, constantPart);
             LoadChanged(constantPart);
         }},
    };
    for (const Edit& edit : edits) {
        TermInputs inputs;
        BuildCase(inputs);
        const std::vector<std::string> before = RunAndSnapshot();
        edit.apply(inputs);
        const std::vector<std::string> afterEdit = RunAndSnapshot();
        BuildCase(inputs);
        const std::vector<std::string> scratch = RunAndSnapshot();
        EXPECT_TRUE(afterEdit == scratch) << edit.what << FirstDifferences(afterEdit, scratch);
        EXPECT_FALSE(afterEdit == before) << edit.what;
    }
}

// Load parts with the same difference at both surfaces: each layer's
// profile is that difference, so that the force resultants of each thermal
// and moisture item are the sums over the layers of the terms A of their
// results as they are at the response times the difference (times 100 for
// moisture), response after response as the terms change.
TEST_F(LayerTermsTest, TheResultantsOfEachResponseAreThoseOfTheLayersTermsAtThatResponse)
{
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"load", [this] { LoadChanged(variablePart); }},
        {"thermal expansion coefficient",
         [this] {
             SetItemDoubleVar(31.0e-6, VRP_alpha_2, ply);
             PlyChanged();
         }},
        {"moisture expansion coefficient",
         [this] {
             SetItemDoubleVar(0.45, VRP_beta_2, ply);
             PlyChanged();
         }},
    };
    struct Slot {
        int loadType;
        bool variable;
        bool thermal;
        double difference; // to the reference
    };
    const Slot slots[] = {{LLR_VAR_TEMP, true, true, 60.0},
                          {LLR_VAR_MOIST, true, false, 0.3},
                          {LLR_CONST_TEMP, false, true, -50.0},
                          {LLR_CONST_MOIST, false, false, 0.4}};
    constexpr int thermalA[3] = {VRY_At0, VRY_At1, VRY_At2};
    constexpr int moistureA[3] = {VRY_Am0, VRY_Am1, VRY_Am2};
    constexpr int forces[3] = {VRL_N_x, VRL_N_y, VRL_N_xy};
    auto expectResultants = [&](const std::string& what) {
        Handle response = Response(loading, 0.0);
        ASSERT_NE(response, nullptr) << what;
        for (const Slot& slot : slots) {
            std::array<double, 3> expected = {};
            for (Handle layer : Stack(laminate))
                for (Handle result : ChildrenOf(layer, IT_LAYRES))
                    if (GetItemDoubleVar(VRY_theta, result) == 0.0)
                        for (int c = 0; c < 3; ++c)
                            expected[c] += (slot.thermal ? 1.0 : 100.0) *
                                           GetItemDoubleVar((slot.thermal ? thermalA : moistureA)[c], result) *
                                           slot.difference;
            const double scale = std::fabs(expected[0]) + std::fabs(expected[1]);
            ASSERT_GT(scale, 0.0) << what;
            ExpectTriple(Part(response, slot.loadType), forces, expected, scale,
                         what + " load type " + std::to_string(slot.loadType), 1e-12);
        }
    };
    for (const Edit& edit : edits) {
        BuildCase(TermInputs{});
        for (const Slot& slot : slots) {
            Handle part = slot.variable ? variablePart : constantPart;
            const double value = (slot.thermal ? ReferenceTemperature : ReferenceMoisture) + slot.difference;
            SetItemDoubleVar(value, slot.thermal ? VRD_tt : VRD_mt, part);
            SetItemDoubleVar(value, slot.thermal ? VRD_tb : VRD_mb, part);
        }
        RunAndSnapshot();
        expectResultants(std::string("before ") + edit.what);
        edit.apply();
        RunAndSnapshot();
        expectResultants(edit.what);
    }
}

// Load parts at the laminate's reference values: every thermal and moisture
// item of each response holds the response of zero resultants, zeros written
// over the values a response writes and nothing else, response after
// response (the same response, then another after each edit), and the case
// is the one built from scratch with the edited inputs.
TEST_F(LayerTermsTest, ResponsesWithoutDifferencesWriteZeroResultantsIntoEachThermalAndMoistureItem)
{
    struct Edit {
        const char* what;
        std::function<void(TermInputs&)> apply;
    };
    const Edit edits[] = {
        {"load", [this](TermInputs&) { LoadChanged(variablePart); }},
        {"no thermal expansion",
         [this](TermInputs& inputs) {
             inputs.alpha2 = 0.0;
             SetItemDoubleVar(inputs.alpha2, VRP_alpha_2, ply);
             PlyChanged();
         }},
        {"thickness",
         [this](TermInputs& inputs) {
             inputs.secondThickness = 3.0 * CarbonEpoxy.t;
             SetItemDoubleVar(inputs.secondThickness, VRY_Ft, FormalLayer(1));
             LayUpChanged();
         }},
    };
    constexpr int zeroWritten[] = {VRL_N_x,     VRL_N_y,     VRL_N_xy,    VRL_M_x,     VRL_M_y,     VRL_M_xy,
                                   VRL_sig_x,   VRL_sig_y,   VRL_sig_s,   VRL_sig_f_x, VRL_sig_f_y, VRL_sig_f_s,
                                   VRL_eps_x,   VRL_eps_y,   VRL_eps_s,   VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s,
                                   VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
    constexpr int leftAsNew[] = {VRL_cs_zx_t, VRL_cs_zx_b, VRL_cs_zx_m, VRL_cs_yz_t, VRL_cs_yz_b, VRL_cs_yz_m};
    auto expectZeroResponses = [&](const std::string& what) {
        Handle response = Response(loading, 0.0);
        ASSERT_NE(response, nullptr) << what;
        // A new item holds the template's values.
        const Handle fresh = ItemTypes[IT_LAMLRSXX].templateItem;
        ASSERT_NE(fresh, nullptr);
        for (int loadType : {LLR_VAR_TEMP, LLR_VAR_MOIST, LLR_CONST_TEMP, LLR_CONST_MOIST}) {
            Handle item = Part(response, loadType);
            ASSERT_NE(item, nullptr) << what << " load type " << loadType;
            for (int var : zeroWritten)
                EXPECT_EQ(Hex(GetItemDoubleVar(var, item)), Hex(0.0)) << what << " " << GetVarDef(var)->name;
            for (int var : leftAsNew)
                EXPECT_EQ(Hex(GetItemDoubleVar(var, item)), Hex(GetItemDoubleVar(var, fresh)))
                    << what << " " << GetVarDef(var)->name;
        }
    };
    for (const Edit& edit : edits) {
        TermInputs inputs;
        BuildCase(inputs);
        for (Handle part : {variablePart, constantPart})
            SetSurfaceValues(part, ReferenceTemperature, ReferenceTemperature, ReferenceMoisture, ReferenceMoisture);
        RunAndSnapshot();
        LoadChanged(variablePart);
        RunAndSnapshot();
        expectZeroResponses(std::string("again before ") + edit.what);
        edit.apply(inputs);
        const std::vector<std::string> afterEdit = RunAndSnapshot();
        expectZeroResponses(edit.what);
        BuildCase(inputs);
        for (Handle part : {variablePart, constantPart})
            SetSurfaceValues(part, ReferenceTemperature, ReferenceTemperature, ReferenceMoisture, ReferenceMoisture);
        const std::vector<std::string> scratch = RunAndSnapshot();
        EXPECT_TRUE(afterEdit == scratch) << edit.what << FirstDifferences(afterEdit, scratch);
    }
}

} // namespace
