// Tests of the load definition modes and conversions: the conversions of a
// load part, the response operations, and the load definition of every type
// and input form on a laminate whose stiffness blocks are given by hand, so
// that every expected value is worked out per component with 2 x 2 algebra.
#include "laminate/laminate_fixture.h"
#include "laminate/laminate_internal.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The stiffness of the hand-made laminate: diagonal blocks per component
// (x, y, s) with [[a, b], [b, d]] = [[2, 1], [1, 1]], [[3, 1], [1, 1]] and
// [[1, 0], [0, 1]]; its thickness is 2, so nominal stresses are N/2 and 1.5 M
// and surface bending strains equal the curvatures. The compliance per
// component is [[d, -b], [-b, a]] / (a d - b^2).
constexpr double StiffA[3] = {2, 3, 1};
constexpr double StiffB[3] = {1, 1, 0};
constexpr double StiffD[3] = {1, 1, 1};
constexpr double Thickness = 2.0;

struct Triple {
    double x, y, s;
    double operator[](int c) const { return c == 0 ? x : c == 1 ? y : s; }
};

// Resultants and deformations of one load-response item.
struct Response {
    Triple N, M, eps, kappa;
};

constexpr int Forces[3] = {VRL_N_x, VRL_N_y, VRL_N_xy};
constexpr int Moments[3] = {VRL_M_x, VRL_M_y, VRL_M_xy};
constexpr int Strains[3] = {VRL_eps_x, VRL_eps_y, VRL_eps_s};
constexpr int Curvatures[3] = {VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
constexpr int MembraneStresses[3] = {VRL_sig_x, VRL_sig_y, VRL_sig_s};
constexpr int BendingStresses[3] = {VRL_sig_f_x, VRL_sig_f_y, VRL_sig_f_s};
constexpr int SurfaceStrains[3] = {VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s};

// The internal (hygrothermal) response of every part: resultants and the
// deformations the compliance gives for them.
constexpr Response Internal = {{1, 2, 0}, {0, 1, 0.5}, {1, 0.5, 0}, {-1, 0.5, 0.5}};
constexpr double InternalShear = 0.25; // VRL_cs_zx_t

class LoadsTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        laminate = MakeLaminate();
        SetItemDoubleVar(Thickness, VRL_h, laminate);
        result = MakeLaminateResult();
        loading = CreateStoreItem(IT_LOADING);
        part = CreateStoreItem(IT_LOADPART);
        SetCurrentItem(laminate);
        response = CreateStoreItem(IT_LAMLRSP);
        for (int base : {LLR_VAR_ACT, LLR_CONST_ACT}) {
            Handle internal = NewResponseItem(base + LLR_VAR_INT);
            WriteResponse(internal, Internal);
            for (int c = 0; c < 3; ++c) {
                SetItemDoubleVar(Internal.N[c] / Thickness, MembraneStresses[c], internal);
                SetItemDoubleVar(6 * Internal.M[c] / (Thickness * Thickness), BendingStresses[c], internal);
                SetItemDoubleVar(Internal.kappa[c] * Thickness / 2, SurfaceStrains[c], internal);
            }
            SetItemDoubleVar(InternalShear, VRL_cs_zx_t, internal);
            NewResponseItem(base + LLR_VAR_MECH);
            NewResponseItem(base + LLR_VAR_ACT);
        }
        SetCurrentItem(result);
        SetCurrentItem(part);
    }

    // The laminate result item with the hand-made blocks.
    static Handle MakeLaminateResult()
    {
        Handle result = CreateStoreItem(IT_LAMRES);
        SetItemDoubleVar(0.0, VRL_theta, result);
        auto diagonal = [result](int var, auto value) {
            double* M = ItemMatrix(var, result);
            for (int i = 0; i < 9; ++i)
                M[i] = 0.0;
            for (int c = 0; c < 3; ++c)
                M[c * 3 + c] = value(c);
        };
        auto det = [](int c) { return StiffA[c] * StiffD[c] - StiffB[c] * StiffB[c]; };
        diagonal(VRL_SA, [](int c) { return StiffA[c]; });
        diagonal(VRL_SB, [](int c) { return StiffB[c]; });
        diagonal(VRL_SD, [](int c) { return StiffD[c]; });
        diagonal(VRL_CA, [&](int c) { return StiffD[c] / det(c); });
        diagonal(VRL_CB, [&](int c) { return -StiffB[c] / det(c); });
        diagonal(VRL_CD, [&](int c) { return StiffA[c] / det(c); });
        diagonal(VRL_CA0, [](int c) { return 1.0 / StiffA[c]; });
        return result;
    }

    static double* ItemMatrix(int var, Handle item)
    {
        return static_cast<double*>(GetItemVarPtr(var, item));
    }

    Handle NewResponseItem(int loadType)
    {
        SetCurrentItem(response);
        Handle item = CreateStoreItem(IT_LAMLRSXX);
        SetItemIntVar(VRL_loadtype, loadType, item);
        return item;
    }

    Handle ResponseItem(int loadType)
    {
        return FindChildItemByIntVar(response, VRL_loadtype, IT_LAMLRSXX, loadType);
    }

    static void WriteResponse(Handle item, const Response& r)
    {
        for (int c = 0; c < 3; ++c) {
            SetItemDoubleVar(r.N[c], Forces[c], item);
            SetItemDoubleVar(r.M[c], Moments[c], item);
            SetItemDoubleVar(r.eps[c], Strains[c], item);
            SetItemDoubleVar(r.kappa[c], Curvatures[c], item);
        }
    }

    // Checks resultants, deformations, nominal stresses and surface bending
    // strains of the item.
    static void ExpectResponse(Handle item, const Response& r, const std::string& what)
    {
        for (int c = 0; c < 3; ++c) {
            std::string component = what + " component " + std::to_string(c);
            ExpectRelative(GetItemDoubleVar(Forces[c], item), r.N[c], 1e-13, 1.0, component + " N");
            ExpectRelative(GetItemDoubleVar(Moments[c], item), r.M[c], 1e-13, 1.0, component + " M");
            ExpectRelative(GetItemDoubleVar(Strains[c], item), r.eps[c], 1e-13, 1.0, component + " eps");
            ExpectRelative(GetItemDoubleVar(Curvatures[c], item), r.kappa[c], 1e-13, 1.0, component + " kappa");
            ExpectRelative(GetItemDoubleVar(MembraneStresses[c], item), r.N[c] / Thickness, 1e-13, 1.0,
                           component + " sig");
            ExpectRelative(GetItemDoubleVar(BendingStresses[c], item), 6 * r.M[c] / (Thickness * Thickness), 1e-13,
                           1.0, component + " sig_f");
            ExpectRelative(GetItemDoubleVar(SurfaceStrains[c], item), r.kappa[c] * Thickness / 2, 1e-13, 1.0,
                           component + " eps_f");
        }
    }

    void SetComponents(const Triple& f, const Triple& m)
    {
        const int forces[3] = {VRD_f1, VRD_f2, VRD_f3};
        const int moments[3] = {VRD_m1, VRD_m2, VRD_m3};
        for (int c = 0; c < 3; ++c) {
            SetItemDoubleVar(f[c], forces[c], part);
            SetItemDoubleVar(m[c], moments[c], part);
        }
    }

    // A case of the part response tests: the load type, every value of the
    // thermal and moisture items, N_x of the thermal item, the laminate's
    // thickness and the load part's components.
    struct PartCase {
        const char* what;
        int type;
        double term;
        double termNx;
        double thickness;
        Triple f, m;
    };

    // The variable part's thermal and moisture items, new, and its internal,
    // mechanical and actual items, by load type.
    std::array<Handle, LOAD_TYPE_COUNT> PartItems()
    {
        std::array<Handle, LOAD_TYPE_COUNT> items{};
        items[LLR_VAR_TEMP] = NewResponseItem(LLR_VAR_TEMP);
        items[LLR_VAR_MOIST] = NewResponseItem(LLR_VAR_MOIST);
        for (int loadType : {LLR_VAR_INT, LLR_VAR_MECH, LLR_VAR_ACT})
            items[loadType] = ResponseItem(loadType);
        return items;
    }

    // The case's load type, thickness and components.
    void SetPartCase(const PartCase& c)
    {
        SetItemIntVar(VRD_Type, c.type, loading);
        SetItemDoubleVar(c.thickness, VRL_h, laminate);
        SetComponents(c.f, c.m);
    }

    // The thermal and moisture items of the case and the other three
    // undefined, with the result and the part current.
    void PreparePartItems(const PartCase& c, const std::array<Handle, LOAD_TYPE_COUNT>& items)
    {
        for (const int* var = LamResponseVarList; *var != -1; ++var) {
            SetItemDoubleVar(c.term, *var, items[LLR_VAR_TEMP]);
            SetItemDoubleVar(c.term, *var, items[LLR_VAR_MOIST]);
            for (int loadType : {LLR_VAR_INT, LLR_VAR_MECH, LLR_VAR_ACT})
                SetItemDoubleVar(DBL_MAX, *var, items[loadType]);
        }
        SetItemDoubleVar(c.termNx, VRL_N_x, items[LLR_VAR_TEMP]);
        SetCurrentItem(result);
        SetCurrentItem(part);
    }

    Handle laminate = nullptr, result = nullptr, loading = nullptr, part = nullptr, response = nullptr;
};

// ---------------------------------------------------------------------------
// The load definition, type by type and form by form
// ---------------------------------------------------------------------------

TEST_F(LoadsTest, EveryTypeAndFormDefinesTheResponses)
{
    // Forces and moments (4, 2, 1), (1, 0, 2) give MECH by the compliance and
    // ACT = MECH + INT; with the curvature suppressed ACT has eps = N / a and
    // M = b eps, and MECH carries M_ACT - M_INT. The strain rows give
    // (3, 1, 1), (-2, -1, 2), whose resultants are (4, 2, 1), (1, 0, 2).
    const Response zeroCurvatureAct = {{5, 4, 1}, {2.5, 4.0 / 3, 0}, {2.5, 4.0 / 3, 1}, {0, 0, 0}};
    const Response zeroCurvatureMech = {{4, 2, 1}, {2.5, 1.0 / 3, -0.5}, {1.5, 5.0 / 6, 1}, {1, -0.5, -0.5}};
    const Response forceMomentAct = {{5, 4, 1}, {1, 1, 2.5}, {4, 1.5, 1}, {-3, -0.5, 2.5}};
    const Response forceMomentMech = {{4, 2, 1}, {1, 0, 2}, {3, 1, 1}, {-2, -1, 2}};
    const Response strainAct = {{4, 2, 1}, {1, 0, 2}, {3, 1, 1}, {-2, -1, 2}};
    const Response strainMech = {{3, 0, 1}, {1, -1, 1.5}, {2, 0.5, 1}, {-1, -1.5, 1.5}};

    struct Case {
        const char* label;
        int type;
        int form;
        int loadPart;
        Triple f, m;
        double dz, h; // of the load part
        const Response* actual;
        const Response* mechanical;
        int currentAfterwards; // load type of the current response item
    };
    const Case cases[] = {
        // Type 1: the bending components are not used.
        {"forces, zero curvature, A", LOAD_FORCE0, LOADING_A, 0, {4, 2, 1}, {7, 7, 7}, DBL_MAX, DBL_MAX,
         &zeroCurvatureAct, &zeroCurvatureMech, LLR_VAR_MECH},
        // sigma h = N with h = 0.5.
        {"forces, zero curvature, B", LOAD_FORCE0, LOADING_B, 0, {8, 4, 2}, {7, 7, 7}, 0.1, 0.5,
         &zeroCurvatureAct, &zeroCurvatureMech, LLR_VAR_MECH},
        {"forces and moments, A", LOAD_FORCEM, LOADING_A, 0, {4, 2, 1}, {1, 0, 2}, DBL_MAX, DBL_MAX,
         &forceMomentAct, &forceMomentMech, LLR_VAR_ACT},
        // N = sigma h; M = sigma_f h^2/6 + dz N = (0, -0.5, 1.75) + 0.25 (4, 2, 1).
        {"forces and moments, B", LOAD_FORCEM, LOADING_B, 0, {8, 4, 2}, {0, -12, 42}, 0.25, 0.5,
         &forceMomentAct, &forceMomentMech, LLR_VAR_ACT},
        // N = sigma 2, M = sigma_f 4/6 with the laminate's thickness.
        {"nominal stresses, A", LOAD_NORMALIZED, LOADING_A, 0, {2, 1, 0.5}, {1.5, 0, 3}, DBL_MAX, DBL_MAX,
         &forceMomentAct, &forceMomentMech, LLR_VAR_ACT},
        // Resultants given for a section as thick as the laminate.
        {"nominal stresses, B", LOAD_NORMALIZED, LOADING_B, 0, {4, 2, 1}, {1, 0, 2}, DBL_MAX, Thickness,
         &forceMomentAct, &forceMomentMech, LLR_VAR_ACT},
        {"strains and curvatures, A", LOAD_STRAINS, LOADING_A, 0, {3, 1, 1}, {-2, -1, 2}, DBL_MAX, DBL_MAX,
         &strainAct, &strainMech, LLR_VAR_ACT},
        // Surface strains kappa h/2 with h = 4.
        {"strains and curvatures, B", LOAD_STRAINS, LOADING_B, 0, {3, 1, 1}, {-4, -2, 4}, DBL_MAX, 4,
         &strainAct, &strainMech, LLR_VAR_ACT},
        {"forces and moments, constant part", LOAD_FORCEM, LOADING_A, 1, {4, 2, 1}, {1, 0, 2}, DBL_MAX, DBL_MAX,
         &forceMomentAct, &forceMomentMech, LLR_CONST_ACT},
    };
    for (const Case& c : cases) {
        SetItemIntVar(VRD_Type, c.type, loading);
        SetItemIntVar(VRD_Choice, c.form, part);
        SetItemIntVar(VRD_Part, c.loadPart, part);
        SetComponents(c.f, c.m);
        SetItemDoubleVar(c.dz, VRD_dz, part);
        SetItemDoubleVar(c.h, VRD_h, part);
        int base = c.loadPart != 0 ? LLR_CONST_ACT : LLR_VAR_ACT;
        int other = c.loadPart != 0 ? LLR_VAR_ACT : LLR_CONST_ACT;
        for (int loadType : {LLR_VAR_ACT, LLR_VAR_MECH, LLR_CONST_ACT, LLR_CONST_MECH})
            for (const int* var = LamResponseVarList; *var != -1; ++var)
                SetItemDoubleVar(DBL_MAX, *var, ResponseItem(loadType));
        SetCurrentItem(part);

        ASSERT_EQ(LamApplyLoadDefinition(), 1) << c.label;
        ExpectResponse(ResponseItem(base + LLR_VAR_ACT), *c.actual, std::string(c.label) + " ACT");
        ExpectResponse(ResponseItem(base + LLR_VAR_MECH), *c.mechanical, std::string(c.label) + " MECH");
        EXPECT_EQ(GetCurrentItem(IT_LAMLRSXX), ResponseItem(c.currentAfterwards)) << c.label;
        EXPECT_EQ(GetCurrentItem(IT_LOADPART), part) << c.label;
        EXPECT_EQ(GetItemDoubleVar(VRD_f1, part), c.f.x) << c.label << ": the user's load is not converted";
        EXPECT_EQ(GetItemDoubleVar(VRD_m3, part), c.m.s) << c.label;
        EXPECT_EQ(GetItemDoubleVar(VRL_N_x, ResponseItem(other + LLR_VAR_ACT)), DBL_MAX)
            << c.label << ": the other part's items are untouched";
        if (c.type == LOAD_FORCEM) {
            EXPECT_EQ(GetItemDoubleVar(VRL_cs_zx_t, ResponseItem(base + LLR_VAR_ACT)), InternalShear) << c.label;
        }
        if (c.type == LOAD_STRAINS) {
            EXPECT_EQ(GetItemDoubleVar(VRL_cs_zx_t, ResponseItem(base + LLR_VAR_MECH)), -InternalShear) << c.label;
        }
    }
}

TEST_F(LoadsTest, AxialTypeDefinesNothing)
{
    SetItemIntVar(VRD_Type, LOAD_AXIAL, loading);
    SetComponents({4, 2, 1}, {1, 0, 2});
    EXPECT_EQ(LamApplyLoadDefinition(), 1);
    for (int loadType : {LLR_VAR_ACT, LLR_VAR_MECH})
        for (const int* var = LamResponseVarList; *var != -1; ++var)
            EXPECT_EQ(GetItemDoubleVar(*var, ResponseItem(loadType)), DBL_MAX) << GetVarName(*var);
}

TEST_F(LoadsTest, ZeroStrainsGiveMinusTheInternalResponse)
{
    SetItemIntVar(VRD_Type, LOAD_STRAINS, loading);
    SetComponents({0, 0, 0}, {0, 0, 0});
    ASSERT_EQ(LamApplyLoadDefinition(), 1);
    Handle actual = ResponseItem(LLR_VAR_ACT);
    Handle mechanical = ResponseItem(LLR_VAR_MECH);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(GetItemDoubleVar(Forces[c], actual), 0.0);
        EXPECT_EQ(GetItemDoubleVar(Moments[c], actual), 0.0);
        EXPECT_EQ(GetItemDoubleVar(Forces[c], mechanical), -Internal.N[c]);
        EXPECT_EQ(GetItemDoubleVar(Moments[c], mechanical), -Internal.M[c]);
        EXPECT_EQ(GetItemDoubleVar(Strains[c], mechanical), -Internal.eps[c]);
        EXPECT_EQ(GetItemDoubleVar(Curvatures[c], mechanical), -Internal.kappa[c]);
    }
}

TEST_F(LoadsTest, FormBInRealUnits)
{
    // h = 10 mm, dz = 2 mm, 100 MPa membrane and 60 MPa bending stress:
    // N_x = 1000 N/mm, M_x = 60 100 / 6 + 2 1000 = 3000 N mm/mm.
    SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
    SetItemIntVar(VRD_Choice, LOADING_B, part);
    SetComponents({100e6, 0, 0}, {60e6, 0, 0});
    SetItemDoubleVar(10e-3, VRD_h, part);
    SetItemDoubleVar(2e-3, VRD_dz, part);
    ASSERT_EQ(LamApplyLoadDefinition(), 1);
    ExpectRelative(GetItemDoubleVar(VRL_N_x, ResponseItem(LLR_VAR_MECH)), 1e6, 1e-14, 0, "N_x");
    ExpectRelative(GetItemDoubleVar(VRL_M_x, ResponseItem(LLR_VAR_MECH)), 3000, 1e-14, 0, "M_x");
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, part), 100e6);
    EXPECT_EQ(GetItemDoubleVar(VRD_m1, part), 60e6);
    EXPECT_EQ(CountChildItemsOfType(loading, IT_LOADPART), 1) << "the work copy is gone";
}

TEST_F(LoadsTest, MissingResponseItemWritesNothing)
{
    SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
    SetComponents({4, 2, 1}, {1, 0, 2});
    DeleteStoreItem(ResponseItem(LLR_VAR_INT));
    SetCurrentItem(part);
    EXPECT_EQ(LamApplyLoadDefinition(), 0);
    EXPECT_EQ(GetItemDoubleVar(VRL_N_x, ResponseItem(LLR_VAR_MECH)), DBL_MAX);
}

// ---------------------------------------------------------------------------
// Conversions of a load part
// ---------------------------------------------------------------------------

TEST_F(LoadsTest, NominalStressConversionsAreInverse)
{
    SetComponents({4, 2, 1}, {1, 0, 2});
    SetItemDoubleVar(DBL_MAX, VRD_m2, part);
    SetItemDoubleVar(0.5, VRD_h, part);
    ASSERT_EQ(LoadPartToNominalStresses(), 1);
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, part), 8.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_m3, part), 2 * 6 / 0.25);
    EXPECT_EQ(GetItemDoubleVar(VRD_m2, part), DBL_MAX);
    ASSERT_EQ(LoadPartFromNominalStresses(), 1);
    ExpectRelative(GetItemDoubleVar(VRD_f1, part), 4, 1e-15, 0, "f1");
    ExpectRelative(GetItemDoubleVar(VRD_m1, part), 1, 1e-15, 0, "m1");
    ExpectRelative(GetItemDoubleVar(VRD_m3, part), 2, 1e-15, 0, "m3");
    EXPECT_EQ(GetItemDoubleVar(VRD_m2, part), DBL_MAX) << "undefined stays undefined";

    ASSERT_EQ(LoadPartScaleHalfHeight(), 1);
    ExpectRelative(GetItemDoubleVar(VRD_m1, part), 0.25, 1e-15, 0, "m1 h/2");
    ExpectRelative(GetItemDoubleVar(VRD_f1, part), 4, 1e-15, 0, "f1 untouched");
    ASSERT_EQ(LoadPartScaleInvHalfHeight(), 1);
    ExpectRelative(GetItemDoubleVar(VRD_m1, part), 1, 1e-15, 0, "m1 2/h");
}

TEST_F(LoadsTest, OffsetConversionsSkipUndefinedComponents)
{
    SetComponents({4, 2, 1}, {1, 0, 2});
    SetItemDoubleVar(DBL_MAX, VRD_m2, part);
    SetItemDoubleVar(0.5, VRD_dz, part);
    ASSERT_EQ(LoadPartMomentsAddOffset(), 1);
    EXPECT_EQ(GetItemDoubleVar(VRD_m1, part), 3.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_m2, part), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRD_m3, part), 2.5);
    ASSERT_EQ(LoadPartMomentsSubOffset(), 1);
    EXPECT_EQ(GetItemDoubleVar(VRD_m1, part), 1.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_m3, part), 2.0);
}

TEST_F(LoadsTest, ConversionsNeedTheirValue)
{
    SetComponents({4, 2, 1}, {1, 0, 2});
    SetItemDoubleVar(DBL_MAX, VRD_dz, part);
    SetItemDoubleVar(DBL_MAX, VRD_h, part);
    for (int (*convert)() : {LoadPartMomentsAddOffset, LoadPartMomentsSubOffset, LoadPartToNominalStresses,
                             LoadPartFromNominalStresses, LoadPartScaleHalfHeight, LoadPartScaleInvHalfHeight})
        EXPECT_EQ(convert(), 0);
    SetItemDoubleVar(0.0, VRD_h, part);
    EXPECT_EQ(LoadPartToNominalStresses(), 0) << "a zero thickness is refused";
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, part), 4.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_m1, part), 1.0);
    ClearCurrentItem(IT_LOADPART);
    SetItemDoubleVar(1.0, VRD_dz, part);
    EXPECT_EQ(LoadPartMomentsAddOffset(), 0) << "no current load part";
}

// ---------------------------------------------------------------------------
// Response operations and matrix assembly
// ---------------------------------------------------------------------------

TEST_F(LoadsTest, SumsCancelToExactZeroAndCountUndefinedAsZero)
{
    Handle first = ResponseItem(LLR_VAR_ACT);
    Handle second = ResponseItem(LLR_VAR_MECH);
    ZeroLamResponse(first);
    ZeroLamResponse(second);
    SetItemDoubleVar(0.1 + 0.2, VRL_N_x, first);
    SetItemDoubleVar(-0.3, VRL_N_x, second);
    SetItemDoubleVar(DBL_MAX, VRL_M_y, first);
    SetItemDoubleVar(5.0, VRL_M_y, second);
    SetItemDoubleVar(3.0, VRL_cs_yz_m, first);
    SetItemDoubleVar(DBL_MAX, VRL_cs_yz_m, second);
    AddLamResponse(first, second);
    EXPECT_EQ(GetItemDoubleVar(VRL_N_x, first), 0.0) << "0.1 + 0.2 - 0.3 cancels to exactly 0";
    EXPECT_EQ(GetItemDoubleVar(VRL_M_y, first), 5.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_cs_yz_m, first), 3.0);
    SubtractLamResponse(first, second);
    EXPECT_EQ(GetItemDoubleVar(VRL_M_y, first), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_N_x, first), 0.3);
}

// The one-pass sum with deformations skips terms of zeros and products of
// zero resultants; it must give the bits that zeroing, adding each term and
// then the strains from the resultants give, zeros of either sign and
// undefined values included, and a compliance with an infinite element must
// still make NaN of zero resultants.
TEST_F(LoadsTest, OnePassSumsGiveTheBitsOfTheStepwiseOperations)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    enum Strain { PositiveZero, NaN, Finite };
    struct Case {
        const char* what;
        double first, second; // every value of the terms (N_x of the second: secondNx)
        double secondNx;
        double complianceElement; // CA[0][1]
        Strain epsX;
    };
    const Case cases[] = {
        {"negative zeros", -0.0, -0.0, -0.0, 0.0, PositiveZero},
        {"undefined and negative zeros", DBL_MAX, -0.0, -0.0, 0.0, PositiveZero},
        {"zeros and one force", -0.0, -0.0, 2.5, 0.0, Finite},
        {"values that cancel", 0.5, -0.5, -0.5, 0.0, PositiveZero},
        {"zero resultants and an infinite compliance", -0.0, 0.0, 0.0, Inf, NaN},
        {"a force and an infinite compliance", 0.0, 0.0, 1.0, Inf, NaN},
    };
    Handle first = ResponseItem(LLR_CONST_ACT);
    Handle second = ResponseItem(LLR_CONST_MECH);
    Handle sum = ResponseItem(LLR_VAR_ACT);
    Handle stepwise = ResponseItem(LLR_VAR_MECH);
    for (const Case& c : cases) {
        ItemMatrix(VRL_CA, result)[1] = c.complianceElement;
        for (const int* var = LamResponseVarList; *var != -1; ++var) {
            SetItemDoubleVar(c.first, *var, first);
            SetItemDoubleVar(c.second, *var, second);
            SetItemDoubleVar(1.0, *var, sum);
        }
        SetItemDoubleVar(c.secondNx, VRL_N_x, second);
        LamSumResponses(sum, first, second, true);
        ZeroLamResponse(stepwise);
        AddLamResponse(stepwise, first);
        AddLamResponse(stepwise, second);
        SetCurrentItem(stepwise);
        LamStrainsFromResultants();
        for (const int* var = LamResponseVarList; *var != -1; ++var) {
            const double one = GetItemDoubleVar(*var, sum);
            const double other = GetItemDoubleVar(*var, stepwise);
            EXPECT_EQ(std::memcmp(&one, &other, sizeof(double)), 0)
                << c.what << ": " << GetVarName(*var) << " " << one << " against " << other;
        }
        const double epsX = GetItemDoubleVar(VRL_eps_x, sum);
        switch (c.epsX) {
        case PositiveZero:
            EXPECT_TRUE(epsX == 0.0 && !std::signbit(epsX)) << c.what << ": " << epsX;
            break;
        case NaN:
            EXPECT_TRUE(std::isnan(epsX)) << c.what << ": " << epsX;
            break;
        case Finite:
            EXPECT_TRUE(std::isfinite(epsX) && epsX != 0.0) << c.what << ": " << epsX;
            break;
        }
    }
}

// Zero resultants take the shortcut of +0 deformations only with a finite
// compliance: an infinite element anywhere in a, b or d, the last of d too,
// makes NaN of the deformations of its row.
TEST_F(LoadsTest, AnInfiniteComplianceElementAnywhereMakesNaNOfZeroResultants)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    Handle zeros = ResponseItem(LLR_CONST_ACT);
    Handle sum = ResponseItem(LLR_VAR_ACT);
    // Per row of the compliance [[a, b], [b^T, d]]: the strain or curvature.
    const int deformations[6] = {VRL_eps_x, VRL_eps_y, VRL_eps_s, VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
    const std::pair<int, int> elements[] = {{VRL_CA, 0}, {VRL_CA, 5}, {VRL_CB, 4},
                                            {VRL_CB, 8}, {VRL_CD, 0}, {VRL_CD, 8}}; // row-major in 3 x 3
    for (const auto& [matrix, element] : elements) {
        double* M = ItemMatrix(matrix, result);
        const double kept = M[element];
        M[element] = Inf;
        for (const int* var = LamResponseVarList; *var != -1; ++var) {
            SetItemDoubleVar(0.0, *var, zeros);
            SetItemDoubleVar(1.0, *var, sum);
        }
        SetCurrentItem(result);
        LamSumResponses(sum, zeros, zeros, true);
        const int row = (matrix == VRL_CD ? 3 : 0) + element / 3;
        EXPECT_TRUE(std::isnan(GetItemDoubleVar(deformations[row], sum)))
            << GetVarName(matrix) << "[" << element << "]: " << GetVarName(deformations[row]);
        M[element] = kept;
    }
}

// The one-pass sum takes the values two at a time: every position, the last
// one too, must still get the bits of its own stepwise sum, with a different
// pair of special values at each position (undefined, its negative, NaN,
// infinities, zeros of either sign, values that cancel below the cut and
// values that stay), once with a first term that is all zeros or undefined.
TEST_F(LoadsTest, EachPositionOfAOnePassSumGetsTheBitsOfItsOwnStepwiseSum)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    const double specials[] = {DBL_MAX, -DBL_MAX, std::numeric_limits<double>::quiet_NaN(), Inf, -Inf, 0.0, -0.0,
                               1.0, -1.0 + 1e-15, 3.5e-300, -2.0, 1e13};
    constexpr int Count = sizeof(specials) / sizeof(specials[0]);
    Handle first = ResponseItem(LLR_CONST_ACT);
    Handle second = ResponseItem(LLR_CONST_MECH);
    Handle sum = ResponseItem(LLR_VAR_ACT);
    Handle stepwise = ResponseItem(LLR_VAR_MECH);
    for (int shift = 0; shift < Count; ++shift)
        for (bool zeroFirst : {false, true}) {
            int i = 0;
            for (const int* var = LamResponseVarList; *var != -1; ++var, ++i) {
                const double a = specials[(i + shift) % Count];
                SetItemDoubleVar(zeroFirst ? (i % 2 == 0 ? -0.0 : DBL_MAX) : a, *var, first);
                SetItemDoubleVar(specials[(i * 5 + shift + 1) % Count], *var, second);
            }
            LamSumResponses(sum, first, second);
            ZeroLamResponse(stepwise);
            AddLamResponse(stepwise, first);
            AddLamResponse(stepwise, second);
            for (const int* var = LamResponseVarList; *var != -1; ++var) {
                const double one = GetItemDoubleVar(*var, sum);
                const double other = GetItemDoubleVar(*var, stepwise);
                EXPECT_EQ(std::memcmp(&one, &other, sizeof(double)), 0)
                    << "shift " << shift << (zeroFirst ? " zero first " : " ") << GetVarName(*var) << " " << one
                    << " against " << other;
            }
        }
}

// LamCompletePartResponse knows when the internal response it sums from the
// thermal and moisture items is all +0 and then adds it without the general
// sum; the internal, mechanical and actual items must still get the bits of
// the stepwise operations (LamApplyLoadDefinition reading the internal item
// back), with zeros of either sign and undefined values in the terms, -0 in
// the load part, and a negative thickness, whose surface strains of zero
// curvatures are -0.
TEST_F(LoadsTest, PartResponseGivesTheBitsOfTheStepwiseOperations)
{
    const PartCase cases[] = {
        {"forces and moments, -0 terms", LOAD_FORCEM, -0.0, -0.0, Thickness, {4, -0.0, 1}, {-0.0, 0, 2}},
        {"forces and moments, undefined terms", LOAD_FORCEM, DBL_MAX, DBL_MAX, Thickness, {4, -0.0, 1}, {-0.0, 0, 2}},
        {"forces and moments, one thermal force", LOAD_FORCEM, 0.0, 1.5, Thickness, {4, -0.0, 1}, {-0.0, 0, 2}},
        {"zero curvature, +0 terms", LOAD_FORCE0, 0.0, 0.0, Thickness, {4, -0.0, 1}, {-0.0, 0, 2}},
        {"nominal stresses, +0 terms", LOAD_NORMALIZED, 0.0, 0.0, Thickness, {2, -0.0, 0.5}, {1.5, 0, -0.0}},
        {"strains, +0 terms", LOAD_STRAINS, 0.0, 0.0, Thickness, {1e-3, -0.0, 0}, {-0.0, 2e-3, 0}},
        {"strains, -0 terms", LOAD_STRAINS, -0.0, -0.0, Thickness, {-0.0, -0.0, -0.0}, {-0.0, -0.0, -0.0}},
        {"negative thickness, +0 terms", LOAD_FORCEM, 0.0, 0.0, -Thickness, {-0.0, 0, 1}, {-0.0, -0.0, 2}},
        {"negative thickness, strains", LOAD_STRAINS, 0.0, 0.0, -Thickness, {1e-3, 0, 0}, {-0.0, 0, 0}},
    };
    const std::array<Handle, LOAD_TYPE_COUNT> items = PartItems();
    const int results[] = {LLR_VAR_INT, LLR_VAR_MECH, LLR_VAR_ACT};
    for (const PartCase& c : cases) {
        SetPartCase(c);

        PreparePartItems(c, items);
        LamCompletePartResponse(items, LLR_VAR_INT);
        const Handle current = GetCurrentItem(IT_LAMLRSXX);
        std::vector<double> once;
        for (int loadType : results) {
            const std::vector<double> values = ResponseValues(items[loadType]);
            once.insert(once.end(), values.begin(), values.end());
        }

        PreparePartItems(c, items);
        ZeroLamResponse(items[LLR_VAR_INT]);
        AddLamResponse(items[LLR_VAR_INT], items[LLR_VAR_TEMP]);
        AddLamResponse(items[LLR_VAR_INT], items[LLR_VAR_MOIST]);
        SetCurrentItem(items[LLR_VAR_INT]);
        LamStrainsFromResultants();
        SetCurrentItem(part);
        ASSERT_EQ(LamApplyLoadDefinition(), 1) << c.what;
        EXPECT_EQ(current, GetCurrentItem(IT_LAMLRSXX)) << c.what;
        size_t k = 0;
        for (int loadType : results)
            k += ExpectResponseBits(&once[k], items[loadType],
                                    std::string(c.what) + ": load type " + std::to_string(loadType));
    }
}

// The definitions that complete one response from the other (forces and
// moments, nominal stresses, strains) give, after the internal response of
// the part, the bits of their single operations on the items: a copy of the
// load part, the sums of whole responses and the deformations and nominal
// stresses of each item. Terms of +0 give an internal response of +0 (one of
// -0 surface strains for a negative thickness); components of -0 give
// resultants whose sums differ from them.
TEST_F(LoadsTest, PartDefinitionsGiveTheBitsOfTheirSingleOperations)
{
    const PartCase cases[] = {
        {"forces and moments, +0 terms", LOAD_FORCEM, 0.0, 0.0, Thickness, {4, 3, 1}, {0.5, 1, 2}},
        {"forces and moments, -0 components", LOAD_FORCEM, 0.0, 0.0, Thickness, {4, -0.0, 1}, {-0.0, 0, 2}},
        {"forces and moments, zero components", LOAD_FORCEM, 0.0, 0.0, Thickness, {0, 0, 0}, {0, 0, 0}},
        {"forces and moments, one thermal force", LOAD_FORCEM, 0.0, 1.5, Thickness, {4, 3, 1}, {0.5, 1, 2}},
        {"forces and moments, undefined terms", LOAD_FORCEM, DBL_MAX, DBL_MAX, Thickness, {4, 3, 1}, {0.5, 1, 2}},
        {"forces and moments, negative thickness", LOAD_FORCEM, 0.0, 0.0, -Thickness, {4, 3, 1}, {0.5, 1, 2}},
        {"nominal stresses, +0 terms", LOAD_NORMALIZED, 0.0, 0.0, Thickness, {2, 1, 0.5}, {1.5, 3, 1}},
        {"nominal stresses, -0 components", LOAD_NORMALIZED, 0.0, 0.0, Thickness, {2, -0.0, 0.5}, {1.5, 0, -0.0}},
        {"strains, +0 terms", LOAD_STRAINS, 0.0, 0.0, Thickness, {1e-3, 2e-3, 0}, {-0.0, 2e-3, 0}},
        {"strains, one thermal force", LOAD_STRAINS, 0.0, 1.5, Thickness, {1e-3, 2e-3, 0}, {-0.0, 2e-3, 0}},
    };
    const std::array<Handle, LOAD_TYPE_COUNT> items = PartItems();
    const Handle internal = items[LLR_VAR_INT], mechanical = items[LLR_VAR_MECH], actual = items[LLR_VAR_ACT];
    auto on = [&](Handle item, void (*operation)()) {
        SetCurrentItem(item);
        operation();
    };
    auto bits = [&] {
        std::vector<uint64_t> all;
        for (Handle item : {internal, mechanical, actual})
            for (const int* var = LamResponseVarList; *var != -1; ++var)
                all.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(*var, item)));
        return all;
    };
    for (const PartCase& c : cases) {
        SetPartCase(c);

        PreparePartItems(c, items);
        LamCompletePartResponse(items, LLR_VAR_INT);
        const std::vector<uint64_t> whole = bits();

        PreparePartItems(c, items);
        ZeroLamResponse(internal);
        AddLamResponse(internal, items[LLR_VAR_TEMP]);
        AddLamResponse(internal, items[LLR_VAR_MOIST]);
        on(internal, LamStrainsFromResultants);
        if (c.type == LOAD_STRAINS) {
            on(actual, CopyLoadPartToStrains);
            on(actual, LamResultantsFromStrains);
            on(actual, LamNominalStressesFromResultants);
            ZeroLamResponse(mechanical);
            AddLamResponse(mechanical, actual);
            SubtractLamResponse(mechanical, internal);
        } else {
            if (c.type == LOAD_NORMALIZED) {
                on(mechanical, CopyLoadPartToStresses);
                on(mechanical, LamResultantsFromNominalStresses);
            } else {
                on(mechanical, CopyLoadPartToResultants);
            }
            ZeroLamResponse(actual);
            AddLamResponse(actual, mechanical);
            AddLamResponse(actual, internal);
            for (Handle item : {mechanical, actual}) {
                on(item, LamStrainsFromResultants);
                on(item, LamNominalStressesFromResultants);
            }
        }
        const std::vector<uint64_t> single = bits();
        ASSERT_EQ(whole.size(), single.size());
        for (size_t k = 0; k < whole.size(); ++k)
            EXPECT_EQ(whole[k], single[k]) << c.what << ": value " << k % LAM_RESPONSE_VALUE_COUNT << " of item "
                                           << k / LAM_RESPONSE_VALUE_COUNT;
    }
}

TEST_F(LoadsTest, ZeroingCoversTheWholeLists)
{
    int laminateCount = 0;
    for (const int* var = LamResponseVarList; *var != -1; ++var, ++laminateCount)
        EXPECT_EQ(GetVarDef(*var)->ownerType, IT_LAMLRSXX) << GetVarName(*var);
    EXPECT_EQ(laminateCount, 27);
    SetCurrentItem(ResponseItem(LLR_VAR_ACT));
    ZeroLamResponse(nullptr);
    for (const int* var = LamResponseVarList; *var != -1; ++var)
        EXPECT_EQ(GetItemDoubleVar(*var, ResponseItem(LLR_VAR_ACT)), 0.0) << GetVarName(*var);

    SetCurrentItem(laminate);
    CreateStoreItem(IT_LAYER);
    CreateStoreItem(IT_LAYRES);
    Handle layerResponse = CreateStoreItem(IT_LAYRESXX);
    ZeroLayerResponse(nullptr);
    int layerCount = 0;
    for (const int* var = LayerResponseVarList; *var != -1; ++var, ++layerCount) {
        EXPECT_EQ(GetVarDef(*var)->ownerType, IT_LAYRESXX) << GetVarName(*var);
        EXPECT_EQ(GetItemDoubleVar(*var, layerResponse), 0.0) << GetVarName(*var);
    }
    EXPECT_EQ(layerCount, 48);
}

TEST_F(LoadsTest, ComplianceAssemblyTransposesTheCouplingBlock)
{
    double* b = ItemMatrix(VRL_CB, result);
    for (int i = 0; i < 9; ++i)
        b[i] = 10 + i; // not symmetric
    double C[36];
    ASSERT_EQ(BuildLamCompliance6(C), 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(C[r * 6 + c + 3], 10 + r * 3 + c) << "upper right is b";
            EXPECT_EQ(C[(r + 3) * 6 + c], 10 + c * 3 + r) << "lower left is b transposed";
        }
    EXPECT_EQ(C[0], StiffD[0] / 1.0);
    EXPECT_EQ(C[4 * 6 + 4], StiffA[1] / 2.0);

    double K[36];
    ASSERT_EQ(BuildLamStiffness6(K), 1);
    EXPECT_EQ(K[3 * 6 + 0], StiffB[0]);
    ClearCurrentItem(IT_LAMRES);
    EXPECT_EQ(BuildLamStiffness6(K), 0);
    EXPECT_EQ(K[0], DBL_MAX);
}

TEST_F(LoadsTest, TransposedRotation)
{
    SetTransformationAngle(30.0);
    const double* T3 = static_cast<const double*>(GetItemVarPtr(VRG_T3, GetCurrentItem(IT_GENERAL)));
    double out[9];
    ASSERT_EQ(GetTransposedT3(out), 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(out[i * 3 + j], T3[j * 3 + i]);
    EXPECT_NE(out[2], out[6]) << "T3 is not symmetric at 30 degrees";
}

TEST_F(LoadsTest, ResponseOperationsWithoutThickness)
{
    Handle item = ResponseItem(LLR_VAR_ACT);
    SetCurrentItem(item);
    SetItemDoubleVar(4.0, VRL_N_x, item);
    SetItemDoubleVar(DBL_MAX, VRL_h, laminate);
    LamNominalStressesFromResultants();
    EXPECT_EQ(GetItemDoubleVar(VRL_sig_x, item), DBL_MAX) << "no thickness, no nominal stress";
    LamStrainsFromResultants();
    EXPECT_EQ(GetItemDoubleVar(VRL_eps_x, item), 4.0 * StiffD[0] / 1.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_eps_f_x, item), DBL_MAX);
}

} // namespace
