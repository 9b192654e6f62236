// Tests of the laminate thermal and moisture terms against classical laminate
// theory written out here (Jones, Mechanics of Composite Materials, sections
// 2.7 and 4.4, z growing downward from -h/2 at the top surface), the exact
// zeros of symmetric and balanced lay-ups, and the failure and cache rules.
#include "laminate/laminate_fixture.h"
#include "laminate/laminate_internal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>

namespace {

constexpr double T = 0.125e-3;

// Expansion coefficients of the ply (Kaw, Mechanics of Composite Materials,
// table 2.1, graphite/epoxy): thermal per degree, moisture per unit moisture.
constexpr double Alpha1 = 0.02e-6, Alpha2 = 22.5e-6;
constexpr double Beta1 = 0.0, Beta2 = 0.6;

struct LayerSpec {
    double theta;
    double t;
};

std::vector<LayerSpec> Layers(std::initializer_list<double> angles)
{
    std::vector<LayerSpec> layers;
    for (double angle : angles)
        layers.push_back({angle, T});
    return layers;
}

// Solves the n x n system a x = b by Gaussian elimination with partial
// pivoting.
std::vector<double> Solve(std::vector<double> a, std::vector<double> b)
{
    int n = static_cast<int>(b.size());
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = r;
        for (int j = 0; j < n; ++j)
            std::swap(a[col * n + j], a[pivot * n + j]);
        std::swap(b[col], b[pivot]);
        for (int r = col + 1; r < n; ++r) {
            double f = a[r * n + col] / a[col * n + col];
            for (int j = col; j < n; ++j)
                a[r * n + j] -= f * a[col * n + j];
            b[r] -= f * b[col];
        }
    }
    std::vector<double> x(n);
    for (int r = n - 1; r >= 0; --r) {
        double s = b[r];
        for (int j = r + 1; j < n; ++j)
            s -= a[r * n + j] * x[j];
        x[r] = s / a[r * n + r];
    }
    return x;
}

// The expected family of one lay-up turned by rotation degrees.
struct Expected {
    std::array<double, 3> N{}, M{}, third{};
    std::array<double, 3> strain{}, curvature{}, zeroCurvatureStrain{};
    std::vector<std::array<double, 3>> layerA, layerB;
};

// Free expansion e = (e1 c^2 + e2 s^2, e1 s^2 + e2 c^2, 2 (e1 - e2) c s) of a
// ply at theta (engineering shear), its stress coefficients gamma = Qbar e,
// and the laminate sums N = sum gamma t, M = 1/2 sum gamma (zb^2 - zt^2),
// third = 1/3 sum gamma (zb^3 - zt^3); the free deformation solves
// [[A, B], [B, D]] (eps, kappa) = (N, M), the zero-curvature strain A eps = N.
Expected ClassicalHygro(const std::vector<LayerSpec>& layers, double e1, double e2, double rotation)
{
    double h = 0;
    for (const LayerSpec& layer : layers)
        h += layer.t;
    Expected x;
    std::vector<double> ABD(36, 0.0), A(9, 0.0);
    double zt = -h / 2;
    for (const LayerSpec& layer : layers) {
        double zb = zt + layer.t;
        double theta = (layer.theta + rotation) * PI / 180;
        double c = std::cos(theta), s = std::sin(theta);
        std::array<double, 3> e = {e1 * c * c + e2 * s * s, e1 * s * s + e2 * c * c, 2 * (e1 - e2) * c * s};
        std::array<double, 9> Q = QbarAt(CarbonEpoxy, layer.theta + rotation);
        std::array<double, 3> gamma{}, a{}, b{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                gamma[i] += Q[i * 3 + j] * e[j];
            a[i] = gamma[i] * layer.t;
            b[i] = gamma[i] * (zb * zb - zt * zt) / 2;
            x.N[i] += a[i];
            x.M[i] += b[i];
            x.third[i] += gamma[i] * (zb * zb * zb - zt * zt * zt) / 3;
        }
        x.layerA.push_back(a);
        x.layerB.push_back(b);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                ABD[i * 6 + j] += Q[i * 3 + j] * layer.t;
                A[i * 3 + j] += Q[i * 3 + j] * layer.t;
                ABD[i * 6 + j + 3] += Q[i * 3 + j] * (zb * zb - zt * zt) / 2;
                ABD[(i + 3) * 6 + j] += Q[i * 3 + j] * (zb * zb - zt * zt) / 2;
                ABD[(i + 3) * 6 + j + 3] += Q[i * 3 + j] * (zb * zb * zb - zt * zt * zt) / 3;
            }
        zt = zb;
    }
    std::vector<double> deformation = Solve(ABD, {x.N[0], x.N[1], x.N[2], x.M[0], x.M[1], x.M[2]});
    std::vector<double> free0 = Solve(A, {x.N[0], x.N[1], x.N[2]});
    for (int i = 0; i < 3; ++i) {
        x.strain[i] = deformation[i];
        x.curvature[i] = deformation[i + 3];
        x.zeroCurvatureStrain[i] = free0[i];
    }
    return x;
}

double MaxAbs(const std::array<double, 3>& v)
{
    return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
}

// The variables of one family, each (x, y, s).
struct Family {
    const char* name;
    int (*calc)(double theta);
    double e1, e2;
    int N[3], M[3], third[3], strain[3], curvature[3], zeroCurvatureStrain[3];
    int layerA[3], layerB[3];
    int bit;
};

const Family ThermalFamily = {
    "thermal", LamCalc2DThermal, Alpha1, Alpha2,
    {VRL_At_1, VRL_At_2, VRL_At_3}, {VRL_Bt_1, VRL_Bt_2, VRL_Bt_3}, {VRL_Dt_1, VRL_Dt_2, VRL_Dt_3},
    {VRL_alpha_x, VRL_alpha_y, VRL_alpha_s}, {VRL_delta_x, VRL_delta_y, VRL_delta_s},
    {VRL_alpha_k_0_x, VRL_alpha_k_0_y, VRL_alpha_k_0_s},
    {VRY_At0, VRY_At1, VRY_At2}, {VRY_Bt0, VRY_Bt1, VRY_Bt2}, 4,
};

const Family MoistureFamily = {
    "moisture", LamCalc2DMoisture, Beta1, Beta2,
    {VRL_Am_1, VRL_Am_2, VRL_Am_3}, {VRL_Bm_1, VRL_Bm_2, VRL_Bm_3}, {VRL_Dm_1, VRL_Dm_2, VRL_Dm_3},
    {VRL_beta_x, VRL_beta_y, VRL_beta_s}, {VRL_phi_x, VRL_phi_y, VRL_phi_s},
    {VRL_beta_k_0_x, VRL_beta_k_0_y, VRL_beta_k_0_s},
    {VRY_Am0, VRY_Am1, VRY_Am2}, {VRY_Bm0, VRY_Bm1, VRY_Bm2}, 8,
};

class ThermalTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        ply = MakePly("CE");
        SetItemDoubleVar(Alpha1, VRP_alpha_1, ply);
        SetItemDoubleVar(Alpha2, VRP_alpha_2, ply);
        SetItemDoubleVar(Beta1, VRP_beta_1, ply);
        SetItemDoubleVar(Beta2, VRP_beta_2, ply);
        laminate = MakeLaminate();
    }

    // Replaces the lay-up by the layers and rebuilds the stack.
    void Build(const std::vector<LayerSpec>& layers)
    {
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            DeleteStoreItem(record);
        SetCurrentItem(laminate);
        for (const LayerSpec& layer : layers)
            Layer("CE", layer.theta, layer.t);
        RebuildLaminateLayers(1, 0);
    }

    // An eight-layer stack of the ply CE and a ply X of negative nu12 (a
    // negative Q12 turns the sign of its products), with the expansions
    // alpha1, alpha2, beta1, beta2 of each; gives X.
    Handle BuildTwoPlyStack(const double (&ce)[4], const double (&x)[4])
    {
        Handle other = MakePly("X", {140e9, 9e9, 5e9, -0.1, 0.2e-3});
        const int vars[4] = {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2};
        for (int i = 0; i < 4; ++i) {
            SetItemDoubleVar(ce[i], vars[i], ply);
            SetItemDoubleVar(x[i], vars[i], other);
        }
        SetCurrentItem(laminate);
        for (auto [name, angle] : {std::pair{"CE", 0.0}, {"X", 45.0}, {"CE", -45.0}, {"X", 90.0}, {"X", 90.0},
                                   {"CE", -45.0}, {"X", 45.0}, {"CE", 0.0}})
            Layer(name, angle);
        RebuildLaminateLayers(1, 0);
        return other;
    }

    static std::array<double, 3> Read(Handle item, const int vars[3])
    {
        return {GetItemDoubleVar(vars[0], item), GetItemDoubleVar(vars[1], item), GetItemDoubleVar(vars[2], item)};
    }

    static void ExpectTriple(Handle item, const int vars[3], const std::array<double, 3>& expected, double scale,
                             const std::string& what)
    {
        std::array<double, 3> actual = Read(item, vars);
        for (int c = 0; c < 3; ++c)
            ExpectRelative(actual[c], expected[c], 1e-9, scale, what + " component " + std::to_string(c));
    }

    // The layer result of stack layer k at theta.
    Handle LayerResult(int k, double theta)
    {
        for (Handle result : ChildrenOf(Stack(laminate)[k], IT_LAYRES))
            if (GetItemDoubleVar(VRY_theta, result) == theta)
                return result;
        return nullptr;
    }

    Handle ply = nullptr;
    Handle laminate = nullptr;
};

// ---------------------------------------------------------------------------
// Textbook laminates
// ---------------------------------------------------------------------------

TEST_F(ThermalTest, TextbookLaminatesMatchClassicalLaminateTheory)
{
    struct Case {
        const char* label;
        std::vector<LayerSpec> layers;
        double rotation;
    };
    const Case cases[] = {
        {"single ply [0]", Layers({0}), 0},
        {"cross-ply [0/90]s", Layers({0, 90, 90, 0}), 0},
        {"unsymmetric [0/90]", Layers({0, 90}), 0},
        {"antisymmetric [45/-45]", Layers({45, -45}), 0},
        {"unbalanced [30/-60/10] turned by 30", {{30, T}, {-60, 2 * T}, {10, T}}, 30},
    };
    for (const Family* family : {&ThermalFamily, &MoistureFamily})
        for (const Case& c : cases) {
            std::string label = std::string(family->name) + " " + c.label;
            Build(c.layers);
            ASSERT_EQ(LamCalc2DStiff(c.rotation), 1) << label;
            ASSERT_EQ(family->calc(c.rotation), 1) << label;
            Handle result = GetCurrentItem(IT_LAMRES);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), c.rotation);
            EXPECT_NE(GetItemIntVar(result, VRL_EgnCalcStat) & family->bit, 0) << label;

            Expected x = ClassicalHygro(c.layers, family->e1, family->e2, c.rotation);
            double h = 0;
            for (const LayerSpec& layer : c.layers)
                h += layer.t;
            ExpectTriple(result, family->N, x.N, MaxAbs(x.N), label + " N");
            ExpectTriple(result, family->M, x.M, MaxAbs(x.N) * h, label + " M");
            ExpectTriple(result, family->third, x.third, MaxAbs(x.N) * h * h, label + " third moment");
            double strainScale = MaxAbs(x.zeroCurvatureStrain);
            ExpectTriple(result, family->strain, x.strain, strainScale, label + " expansion");
            ExpectTriple(result, family->curvature, x.curvature, strainScale / h, label + " curvature");
            ExpectTriple(result, family->zeroCurvatureStrain, x.zeroCurvatureStrain, strainScale,
                         label + " zero-curvature expansion");
            for (int k = 0; k < static_cast<int>(c.layers.size()); ++k) {
                Handle layerResult = LayerResult(k, c.rotation);
                ASSERT_NE(layerResult, nullptr) << label << " layer " << k;
                ExpectTriple(layerResult, family->layerA, x.layerA[k], MaxAbs(x.N), label + " layer A");
                ExpectTriple(layerResult, family->layerB, x.layerB[k], MaxAbs(x.N) * h, label + " layer B");
            }
        }
}

TEST_F(ThermalTest, SinglePlyExpandsLikeThePly)
{
    Build(Layers({0}));
    ASSERT_EQ(LamCalc2DThermal(0.0), 1);
    Handle result = GetCurrentItem(IT_LAMRES);
    ExpectRelative(GetItemDoubleVar(VRL_alpha_x, result), Alpha1, 1e-12, 0, "alpha_x");
    ExpectRelative(GetItemDoubleVar(VRL_alpha_y, result), Alpha2, 1e-12, 0, "alpha_y");
    EXPECT_EQ(GetItemDoubleVar(VRL_alpha_s, result), 0.0);
    ExpectRelative(GetItemDoubleVar(VRL_alpha_k_0_x, result), Alpha1, 1e-12, 0, "alpha_k_0_x");
    ExpectRelative(GetItemDoubleVar(VRL_alpha_k_0_y, result), Alpha2, 1e-12, 0, "alpha_k_0_y");
    EXPECT_EQ(GetItemDoubleVar(VRL_delta_x, result), 0.0) << "one layer is symmetric";
}

TEST_F(ThermalTest, SymmetricCrossPlyHasEqualExpansionAndNoCurvature)
{
    Build(Layers({0, 90, 90, 0}));
    for (const Family* family : {&ThermalFamily, &MoistureFamily}) {
        ASSERT_EQ(family->calc(0.0), 1);
        Handle result = GetCurrentItem(IT_LAMRES);
        std::array<double, 3> strain = Read(result, family->strain);
        ExpectRelative(strain[0], strain[1], 1e-12, 0, std::string(family->name) + " x equals y");
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(GetItemDoubleVar(family->M[c], result), 0.0) << family->name << " moment " << c;
            EXPECT_EQ(GetItemDoubleVar(family->curvature[c], result), 0.0) << family->name << " curvature " << c;
        }
    }
}

TEST_F(ThermalTest, UnsymmetricCrossPlyCurvesWithTheSignOfZDownward)
{
    // 0 on top, 90 below: warming stretches the lower layer along x more than
    // the upper one, so with z downward the curvature about y is positive and
    // the one about x negative.
    Build(Layers({0, 90}));
    ASSERT_EQ(LamCalc2DThermal(0.0), 1);
    Handle result = GetCurrentItem(IT_LAMRES);
    EXPECT_GT(GetItemDoubleVar(VRL_delta_x, result), 0.0);
    EXPECT_LT(GetItemDoubleVar(VRL_delta_y, result), 0.0);
    EXPECT_GT(GetItemDoubleVar(VRL_Bt_1, result), 0.0) << "the hotter-expanding layer lies at positive z";
}

TEST_F(ThermalTest, BalancedLayupHasNoShearExpansion)
{
    Build(Layers({45, -45, -45, 45}));
    ASSERT_EQ(LamCalc2DThermal(0.0), 1);
    Handle result = GetCurrentItem(IT_LAMRES);
    EXPECT_EQ(GetItemDoubleVar(VRL_At_3, result), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_alpha_s, result), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_alpha_k_0_s, result), 0.0);
}

// ---------------------------------------------------------------------------
// Order, cache and failures
// ---------------------------------------------------------------------------

TEST_F(ThermalTest, StiffnessIsComputedFirstWhenMissing)
{
    Build(Layers({0, 90}));
    ASSERT_EQ(LamCalc2DThermal(15.0), 1);
    Handle result = GetCurrentItem(IT_LAMRES);
    EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 5, 5);
    Expected x = ClassicalHygro(Layers({0, 90}), Alpha1, Alpha2, 15.0);
    ExpectRelative(GetItemDoubleVar(VRL_delta_x, result), x.curvature[0], 1e-9, 0, "delta_x");
}

TEST_F(ThermalTest, SecondCallComputesNothing)
{
    Build(Layers({0, 90}));
    ASSERT_EQ(LamCalc2DThermal(0.0), 1);
    Handle result = GetCurrentItem(IT_LAMRES);
    double alphaY = GetItemDoubleVar(VRL_alpha_y, result);
    SetItemDoubleVar(2 * Alpha2, VRP_alpha_2, ply);
    SetCurrentItem(laminate);
    EXPECT_EQ(LamCalc2DThermal(0.0), 1);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);
    EXPECT_EQ(GetItemDoubleVar(VRL_alpha_y, result), alphaY);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 1);
}

TEST_F(ThermalTest, PlyWithoutExpansionLeavesTheFamilyUndefined)
{
    Handle dry = MakePly("Dry");
    SetCurrentItem(laminate);
    Layer("CE", 0);
    Layer("Dry", 90);
    RebuildLaminateLayers(1, 0);
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    EXPECT_EQ(LamCalc2DThermal(0.0), 0);
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    for (const int var : {VRL_At_1, VRL_Bt_3, VRL_Dt_2, VRL_alpha_x, VRL_delta_s, VRL_alpha_k_0_y})
        EXPECT_EQ(GetItemDoubleVar(var, result), DBL_MAX) << GetVarName(var);
    EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 4, 0);
    EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 1, 1) << "stiffness unaffected";
    EXPECT_NE(GetItemDoubleVar(VRL_SA_11, result), DBL_MAX);
    Handle firstLayer = LayerResult(0, 0.0);
    ASSERT_NE(firstLayer, nullptr);
    EXPECT_NE(GetItemDoubleVar(VRY_At0, firstLayer), DBL_MAX) << "the layer before keeps its terms";

    SetItemDoubleVar(Beta1, VRP_beta_1, dry);
    SetItemDoubleVar(Beta2, VRP_beta_2, dry);
    SetCurrentItem(laminate);
    EXPECT_EQ(LamCalc2DMoisture(0.0), 1) << "the moisture family does not need thermal data";
}

// The case as a computation leaves it: each item's place in the tree with
// the bits of its double variables, and the places of the current laminate
// result, layer, layer result, ply and ply result.
std::vector<std::string> CaseState()
{
    std::vector<std::string> lines;
    std::map<Handle, std::string> places;
    std::function<void(Handle, const std::string&)> walk = [&](Handle item, const std::string& place) {
        places[item] = place;
        lines.push_back(place);
        Array* vars = ItemTypes[item->type].varList;
        for (int i = 0; GetIntArrayElem(vars, i) != -1; ++i) {
            int var = GetIntArrayElem(vars, i);
            const int kind = GetVarDef(var)->kind;
            if (kind == SK_DOUBLE)
                lines.push_back(place + ' ' + GetVarName(var) + ' ' +
                                std::to_string(std::bit_cast<uint64_t>(GetItemDoubleVar(var, item))));
            else if (kind == SK_INT)
                lines.push_back(place + ' ' + GetVarName(var) + ' ' + std::to_string(GetItemIntVar(item, var)));
            else if (const double* matrix = kind == SK_MAT3 ? ItemMatrix(item, var) : nullptr)
                for (int e = 0; e < 9; ++e)
                    lines.push_back(place + ' ' + GetVarName(var) + '[' + std::to_string(e) + "] " +
                                    std::to_string(std::bit_cast<uint64_t>(matrix[e])));
        }
        int index = 0;
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            walk(child, place + '/' + ItemTypes[child->type].name + ':' + std::to_string(index++));
    };
    walk(CurrentCase, "case");
    for (int type : {IT_LAMRES, IT_LAYER, IT_LAYRES, IT_PLY, IT_PLYRES, IT_LAMINATE})
        lines.push_back(std::string("current ") + ItemTypes[type].name + ' ' + places[GetCurrentItem(type)]);
    lines.push_back("strength parent " + std::to_string(ItemTypes[IT_STRESS].parentType));
    return lines;
}

// The case states of two ways of computing are the same, line by line.
void ExpectSameState(const std::vector<std::string>& together, const std::vector<std::string>& apart,
                     const char* label)
{
    ASSERT_EQ(together.size(), apart.size()) << label;
    auto [differs, expected] = std::mismatch(together.begin(), together.end(), apart.begin());
    EXPECT_TRUE(differs == together.end()) << label << ": " << *differs << " instead of " << *expected;
}

// Both families computed together leave the case as the two computed one
// after the other, also where a ply lacks the data of one or both.
TEST_F(ThermalTest, BothFamiliesTogetherAsOneAfterTheOther)
{
    struct Case {
        const char* label;
        bool stiffnessFirst;
        bool alpha[2], beta[2]; // of the plies "CE" and "X"
    };
    const Case cases[] = {
        {"complete", true, {true, true}, {true, true}},
        {"stiffness computed by the thermal family", false, {true, true}, {true, true}},
        {"second ply without thermal constants", true, {true, false}, {true, true}},
        {"second ply without moisture constants", false, {true, true}, {true, false}},
        {"first ply without moisture constants", true, {true, true}, {false, true}},
        {"second ply without either", true, {true, false}, {true, false}},
    };
    auto run = [this](const Case& c, bool together) {
        TearDown();
        SetUp();
        Handle other = MakePly("X", {140e9, 9e9, 5e9, 0.3, 0.2e-3});
        Handle plies[2] = {ply, other};
        for (int i = 0; i < 2; ++i) {
            SetItemDoubleVar(c.alpha[i] ? Alpha1 : DBL_MAX, VRP_alpha_1, plies[i]);
            SetItemDoubleVar(c.alpha[i] ? Alpha2 : DBL_MAX, VRP_alpha_2, plies[i]);
            SetItemDoubleVar(c.beta[i] ? 0.1 : DBL_MAX, VRP_beta_1, plies[i]);
            SetItemDoubleVar(c.beta[i] ? Beta2 : DBL_MAX, VRP_beta_2, plies[i]);
        }
        SetCurrentItem(laminate);
        for (auto [name, angle] : {std::pair{"CE", 0.0}, {"X", 45.0}, {"CE", -45.0}, {"X", 90.0}})
            Layer(name, angle);
        RebuildLaminateLayers(1, 0);
        if (c.stiffnessFirst)
            LamCalc2DStiff(30.0);
        if (together) {
            LamCalc2DThermalAndMoisture(30.0);
        } else {
            LamCalc2DThermal(30.0);
            LamCalc2DMoisture(30.0);
        }
        return CaseState();
    };
    for (const Case& c : cases)
        ExpectSameState(run(c, true), run(c, false), c.label);
}

// Plies that expand neither with temperature nor with moisture: both
// families computed together give the items, bits (zeros of either sign),
// current items and transformation of the two computed one after the other,
// and so do plies with expansion mixed in, families or layer results
// already there and a stiffness not yet computed.
TEST_F(ThermalTest, ZeroExpansionTogetherAsOneAfterTheOther)
{
    constexpr double Z = 0.0;
    constexpr double N = -0.0;
    struct Case {
        const char* label;
        double theta;
        double ce[4], x[4]; // alpha_1, alpha_2, beta_1, beta_2 of "CE" and of "X"
        bool stiffnessFirst;
        int before; // 0 nothing, 1 the families computed, 2 layer results kept from a run
    };
    const Case cases[] = {
        {"zeros off axis", 30.0, {Z, Z, Z, Z}, {Z, Z, Z, Z}, true, 0},
        {"zeros with layers on axis", 0.0, {Z, Z, Z, Z}, {Z, Z, Z, Z}, true, 0},
        {"negative zeros", 0.0, {N, N, N, Z}, {N, Z, N, N}, true, 0},
        {"negative zeros off axis", -15.0, {N, N, Z, N}, {N, N, N, N}, true, 0},
        {"one ply expanding", 0.0, {Z, Z, Z, Z}, {Alpha1, Alpha2, Z, Z}, true, 0},
        {"one family expanding", 30.0, {Z, Z, Beta1, Beta2}, {Z, Z, Z, Z}, true, 0},
        {"stiffness not computed", 0.0, {Z, Z, Z, Z}, {N, N, N, N}, false, 0},
        {"families computed before", 0.0, {N, Z, Z, Z}, {Z, Z, Z, Z}, true, 1},
        {"layer results kept", 30.0, {N, N, N, N}, {Z, Z, Z, Z}, true, 2},
    };
    auto run = [this](const Case& c, bool together) {
        TearDown();
        SetUp();
        Handle plies[2] = {ply, BuildTwoPlyStack(c.ce, c.x)};
        auto compute = [&] {
            if (c.stiffnessFirst)
                LamCalc2DStiff(c.theta);
            if (together) {
                LamCalc2DThermalAndMoisture(c.theta);
            } else {
                LamCalc2DThermal(c.theta);
                LamCalc2DMoisture(c.theta);
            }
        };
        if (c.before != 0) {
            compute();
            if (c.before == 2) {
                DeleteChildItems(laminate, IT_LAMRES);
                DeleteChildItems(plies[0], IT_PLYRES);
                DeleteChildItems(plies[1], IT_PLYRES);
            }
            SetCurrentItem(plies[1]);
            SetCurrentItem(laminate);
        }
        compute();
        return CaseState();
    };
    for (const Case& c : cases)
        ExpectSameState(run(c, true), run(c, false), c.label);
}

// Both families right after a stiffness computation that records its walk
// over the layers leave the case as the stiffness and the families computed
// without it, also when the walk is of another angle, was not completed (the
// stiffness known before) or meets plies that expand.
TEST_F(ThermalTest, AfterTheStiffnessWalkAsWithoutIt)
{
    constexpr double Z = 0.0;
    constexpr double N = -0.0;
    struct Case {
        const char* label;
        double walkTheta, theta;
        double ce[4], x[4]; // alpha_1, alpha_2, beta_1, beta_2 of "CE" and of "X"
        bool stiffnessBefore;
        int otherPlyAt; // a layer whose ply handle is "X" while its ply name stays, -1 for none
    };
    const Case cases[] = {
        {"zeros off axis", 30.0, 30.0, {Z, Z, Z, Z}, {Z, Z, Z, Z}, false, -1},
        {"zeros on axis", 0.0, 0.0, {N, Z, Z, N}, {Z, N, N, Z}, false, -1},
        {"walk of another angle", 0.0, 30.0, {Z, Z, Z, Z}, {N, N, N, N}, false, -1},
        {"stiffness known before", -15.0, -15.0, {Z, Z, Z, Z}, {Z, Z, Z, Z}, true, -1},
        {"one ply expanding", 30.0, 30.0, {Z, Z, Z, Z}, {Alpha1, Alpha2, Beta1, Beta2}, false, -1},
        {"a layer's ply handle not its named ply", 30.0, 30.0, {Z, Z, Z, Z}, {N, Z, Z, N}, false, 2},
        {"the first layer's ply handle not its named ply", 0.0, 0.0, {N, Z, Z, Z}, {Z, Z, Z, Z}, false, 0},
    };
    auto run = [this](const Case& c, bool withWalk) {
        TearDown();
        SetUp();
        Handle plies[2] = {ply, BuildTwoPlyStack(c.ce, c.x)};
        Handle other = plies[1];
        if (c.otherPlyAt >= 0)
            SetItemHandleVar(VRY_LhPly, Stack(laminate)[c.otherPlyAt], other);
        if (c.stiffnessBefore) {
            LamCalc2DStiff(c.walkTheta);
            SetCurrentItem(plies[1]);
            SetCurrentItem(laminate);
        }
        if (withWalk) {
            StiffnessWalk walk;
            LamCalc2DStiffWithWalk(c.walkTheta, walk);
            LamCalc2DThermalAndMoistureAfter(c.theta, walk);
        } else {
            LamCalc2DStiff(c.walkTheta);
            LamCalc2DThermalAndMoisture(c.theta);
        }
        return CaseState();
    };
    for (const Case& c : cases)
        ExpectSameState(run(c, true), run(c, false), c.label);
}

// A pass over layers that repeat a ply and angle leaves the items of the
// last layer current and its angle set; one that fails at a layer after such
// repeats leaves that layer current with the items and angle of the layer
// before it, whose ply and angle differ from those of the last layer that
// met them first.
TEST_F(ThermalTest, RepeatedPliesAndAnglesLeaveTheLastLayersItemsCurrent)
{
    Handle other = MakePly("X", {140e9, 9e9, 5e9, 0.3, 0.2e-3});
    SetItemDoubleVar(Alpha1, VRP_alpha_1, other);
    SetItemDoubleVar(Alpha2, VRP_alpha_2, other);
    SetCurrentItem(laminate);
    for (auto [name, angle] : {std::pair{"CE", 0.0}, {"X", 45.0}, {"X", 45.0}, {"CE", 0.0}, {"CE", 0.0}})
        Layer(name, angle);
    RebuildLaminateLayers(1, 0);
    auto plyResultAt = [](Handle owner, double theta) {
        for (Handle result : ChildrenOf(owner, IT_PLYRES))
            if (GetItemDoubleVar(VRP_theta, result) == theta)
                return result;
        return Handle{nullptr};
    };
    std::vector<Handle> stack = Stack(laminate);
    ASSERT_EQ(stack.size(), 5u);

    ASSERT_EQ(LamCalc2DThermal(30.0), 1);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), stack[4]);
    EXPECT_EQ(GetCurrentItem(IT_LAYRES), LayerResult(4, 30.0));
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    EXPECT_EQ(GetCurrentItem(IT_PLYRES), plyResultAt(ply, 30.0));
    EXPECT_EQ(GetDoubleVar(VRG_CurrentTable), 30.0);

    // The last layer's ply missing: the pass fails there after the second X
    // and CE layers, which repeat earlier layers.
    DeleteChildItems(laminate, IT_LAMRES);
    SetItemHandleVar(VRY_LhPly, stack[4], nullptr);
    SetCurrentItem(laminate);
    EXPECT_EQ(LamCalc2DThermal(30.0), 0);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), stack[4]);
    EXPECT_EQ(GetCurrentItem(IT_LAYRES), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    EXPECT_EQ(GetCurrentItem(IT_PLYRES), plyResultAt(ply, 30.0));
    EXPECT_EQ(GetDoubleVar(VRG_CurrentTable), 30.0);
}

TEST_F(ThermalTest, WithoutLaminateOrLayers)
{
    ClearCurrentItemTree(IT_LAMINATE);
    EXPECT_EQ(LamCalc2DThermal(0.0), 0);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 0);

    SetCurrentItem(laminate);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(LamCalc2DMoisture(0.0), 1);
    Handle result = GetCurrentItem(IT_LAMRES);
    EXPECT_EQ(GetItemDoubleVar(VRL_Am_1, result), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_Bm_2, result), 0.0);
}

} // namespace
