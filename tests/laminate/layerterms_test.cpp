// The thermal and moisture terms of a load response after an edit of one of
// their inputs: the next response of the edited case gives every laminate and
// layer value that a response in a case built from scratch with the edited
// inputs gives, bit for bit. The differences of both load parts are not
// zeros and run from top to bottom, so that each layer has a profile of its
// own in all four load types.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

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

} // namespace
