// Beam properties of thin-walled laminate sections against the textbook
// values of isotropic walls (Megson, Aircraft Structures, ch. 16; Timoshenko
// and Gere, Mechanics of Materials, app. D).
#include "beam/beam_fixture.h"

#include "panel/panel.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

double Read(Handle section, int var)
{
    SetCurrentItem(section);
    EvaluateVar(var);
    return GetItemDoubleVar(var, section);
}

void ExpectRel(double actual, double expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

class SectionPropertiesTest : public BeamTest {};

TEST_F(SectionPropertiesTest, StripHasTheRectangleValues)
{
    Wall("L2", 8); // 2 mm
    Handle s = Section(CS_STRIP, "L2", nullptr, {{VRCS_ao, 0.05}});
    const double a = 0.05, h = 2e-3;
    ExpectRel(Read(s, VRCS_ExA), Ealu * a * h, 1e-9, "EA");
    ExpectRel(Read(s, VRCS_EIy), Ealu * a * h * h * h / 12.0, 1e-9, "EIy");
    ExpectRel(Read(s, VRCS_EIz), Ealu * h * a * a * a / 12.0, 1e-9, "EIz");
    ExpectRel(Read(s, VRCS_GyA), Galu * a * h, 1e-9, "GyA");
    ExpectRel(Read(s, VRCS_A), a * h, 1e-12, "A");
    ExpectRel(Read(s, VRCS_mL), RhoAlu * a * h, 1e-9, "mL");
    EXPECT_DOUBLE_EQ(Read(s, VRCS_ky), 5.0 / 6.0);
}

TEST_F(SectionPropertiesTest, RoundTubeIsAThinRing)
{
    Handle current = Wall("L5", 20); // 5 mm
    SetItemDoubleVar(33.0, VRG_LamAngle, options);
    Handle s = Section(CS_CIRCULAR, "L5", nullptr, {{VRCS_ao, 0.1}, {VRCS_ai, 0.09}});
    const double P = 0.19 * Pi / 2.0, t = 0.005, d = 0.095;
    ExpectRel(Read(s, VRCS_A), 0.005 * P, 1e-12, "A");
    ExpectRel(Read(s, VRCS_ExA), Ealu * 0.005 * P, 1e-9, "EA");
    // Membrane ring plus the wall's own bending: pi d^3 t/8 + pi d t^3/24.
    double EI = Ealu * (Pi * d * d * d * t / 8.0 + Pi * d * t * t * t / 24.0);
    ExpectRel(Read(s, VRCS_EIy), EI, 1e-9, "EIy");
    EXPECT_EQ(Read(s, VRCS_EIz), Read(s, VRCS_EIy));
    double GA = Galu * t * d * Pi / 2.0;
    ExpectRel(Read(s, VRCS_GzA), GA, 1e-9, "GzA");
    EXPECT_EQ(Read(s, VRCS_GyA), Read(s, VRCS_GzA));
    // k = EI^2 / (GA t G int F) with int F = (E t)^2 d^5 3 pi / 128.
    double k = EI * EI * 256.0 / (3.0 * Pi * Pi * (Ealu * t) * (Ealu * t) * std::pow(d, 6));
    // The inner sum is a one-degree trapezoid sum as well: 1e-4.
    ExpectRel(Read(s, VRCS_kz), k, 1e-4, "kz");
    ExpectRel(Read(s, VRCS_mL), RhoAlu * 0.005 * P, 1e-9, "mL");
    EXPECT_EQ(GetItemPtrVar(VRCS_hCS, s), s);
    // The laminate and the angle the caller had are back.
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), current);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), 33.0);
}

TEST_F(SectionPropertiesTest, RectangularTubeAndISectionHaveTheirExactBendingStiffness)
{
    Wall("T2", 8);  // 2 mm
    Wall("W3", 12); // 3 mm
    Handle current = GetCurrentItem(IT_LAMINATE);
    Handle currentPly = GetCurrentItem(IT_PLY);
    const double ao = 0.06, bo = 0.1, t = 2e-3, ai = ao - 2 * t, bi = bo - 2 * t;
    Handle rect = Section(CS_RECTANGULAR, "T2", nullptr, {{VRCS_ao, ao}, {VRCS_ai, ai}, {VRCS_bo, bo}, {VRCS_bi, bi}});
    ExpectRel(Read(rect, VRCS_A), ao * bo - ai * bi, 1e-12, "rect A");
    ExpectRel(Read(rect, VRCS_ExA), Ealu * (ao * bo - ai * bi), 1e-9, "rect EA");
    ExpectRel(Read(rect, VRCS_EIy), Ealu * (ao * bo * bo * bo - ai * bi * bi * bi) / 12.0, 1e-7, "rect EIy");
    ExpectRel(Read(rect, VRCS_EIz), Ealu * (bo * ao * ao * ao - bi * ai * ai * ai) / 12.0, 1e-7, "rect EIz");
    ExpectRel(Read(rect, VRCS_GzA), 2.0 * bi * Galu * t, 1e-9, "rect GzA");
    ExpectRel(Read(rect, VRCS_mL), RhoAlu * (ao * bo - ai * bi), 1e-9, "rect mL");

    const double a = 0.05, tf = 2e-3, tw = 3e-3, bw = bo - 2 * tf;
    Handle isec = Section(CS_ISECTION, "T2", "W3", {{VRCS_ao, a}, {VRCS_bo, bo}, {VRCS_bi, bw}}, "I");
    ExpectRel(Read(isec, VRCS_A), 2 * a * tf + tw * bw, 1e-12, "I A");
    ExpectRel(Read(isec, VRCS_ExA), Ealu * (2 * a * tf + tw * bw), 1e-9, "I EA");
    ExpectRel(Read(isec, VRCS_EIy), Ealu * (a * bo * bo * bo - (a - tw) * bw * bw * bw) / 12.0, 1e-7, "I EIy");
    ExpectRel(Read(isec, VRCS_EIz), Ealu * (bw * tw * tw * tw + 2.0 * tf * a * a * a) / 12.0, 1e-9, "I EIz");
    ExpectRel(Read(isec, VRCS_GzA), Galu * tw * bw, 1e-9, "I GzA");
    ExpectRel(Read(isec, VRCS_mL), RhoAlu * (2 * a * tf + tw * bw), 1e-9, "I mL");

    // No virtual ply or laminate stays behind; the current ones are back.
    for (Handle item : CaseItems())
        if (item->type == IT_PLY || item->type == IT_LAMINATE) {
            const char* name = GetItemStringVar(item->type == IT_PLY ? VRP_Name : VRL_Name, item);
            EXPECT_EQ(std::strstr(name, "VIRT"), nullptr) << name;
        }
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), current);
    EXPECT_EQ(GetCurrentItem(IT_PLY), currentPly);
}

TEST_F(SectionPropertiesTest, EllipticTubeWithEqualOuterWidthsIsTheCircle)
{
    Wall("L2", 8);
    Handle circle = Section(CS_CIRCULAR, "L2", nullptr, {{VRCS_ao, 0.1}, {VRCS_ai, 0.096}}, "C");
    Handle ellipse =
        Section(CS_ELLIPTIC, "L2", nullptr, {{VRCS_ao, 0.1}, {VRCS_ai, 0.096}, {VRCS_bo, 0.1}, {VRCS_bi, 0.096}}, "E");
    for (int var : {VRCS_A, VRCS_ExA, VRCS_EIy, VRCS_EIz, VRCS_GyA, VRCS_GzA, VRCS_ky, VRCS_kz})
        ExpectRel(Read(ellipse, var), Read(circle, var), 1e-9, GetVarName(var));
    // An ellipse: the mid-line perimeter of the series and the area P t.
    Handle flat =
        Section(CS_ELLIPTIC, "L2", nullptr, {{VRCS_ao, 0.1}, {VRCS_ai, 0.096}, {VRCS_bo, 0.05}, {VRCS_bi, 0.046}}, "F");
    double A = 0.098 / 2, B = 0.048 / 2, h = (A - B) * (A - B) / ((A + B) * (A + B));
    double ramanujan = Pi * (A + B) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)));
    ExpectRel(Read(flat, VRCS_A), ramanujan * 0.002, 2e-4, "elliptic A");
    // EI_y = E t (closed integral of z^2 along the mid-line), z along b; the
    // wall's own bending adds a term of order t^2/b^2.
    double alpha = A, beta = B, ring = 0.0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        double th = 2 * Pi * (i + 0.5) / n, z = beta * std::sin(th);
        ring += z * z * std::hypot(alpha * std::sin(th), beta * std::cos(th)) * 2 * Pi / n;
    }
    ExpectRel(Read(flat, VRCS_EIy), Ealu * 0.002 * ring, 3e-3, "elliptic EIy");
}

TEST_F(SectionPropertiesTest, StiffenersHaveNoFirstMomentAboutTheirCentroid)
{
    Wall("F", 8);
    Wall("W", 12);
    for (int kind : {CS_STIFF_T, CS_STIFF_I, CS_STIFF_C, CS_STIFF_Z}) {
        Handle s = Section(kind, "F", "W", {{VRCS_ai, 0.04}, {VRCS_ao, 0.03}, {VRCS_bi, 0.05}, {VRCS_bo, 0.054}});
        SetItemStringVar(VRCS_lm3, s, "F");
        EXPECT_NEAR(Read(s, VRCS_BT), 0.0, 1e-9 * Read(s, VRCS_ExA)) << kind;
        EXPECT_EQ(Read(s, VRCS_GyA), DBL_MAX) << "stiffeners have no shear stiffness in y";
    }
    // A T stiffener: foot and web only; centroid of the two rectangles.
    Handle t = Section(CS_STIFF_T, "F", "W", {{VRCS_ai, 0.04}, {VRCS_bi, 0.05}});
    double foot = 0.04 * 2e-3, web = 0.05 * 3e-3;
    double zc = (foot * 1e-3 + web * (2e-3 + 0.025)) / (foot + web);
    ExpectRel(Read(t, VRCS_Csw), zc, 1e-9, "centroid");
    ExpectRel(Read(t, VRCS_ExA), Ealu * (foot + web), 1e-9, "EA");
    // C and Z agree in everything but the lateral terms.
    Handle c = Section(CS_STIFF_C, "F", "W", {{VRCS_ai, 0.04}, {VRCS_ao, 0.03}, {VRCS_bi, 0.05}}, "C");
    Handle z = Section(CS_STIFF_Z, "F", "W", {{VRCS_ai, 0.04}, {VRCS_ao, 0.03}, {VRCS_bi, 0.05}}, "Z");
    for (Handle s : {c, z})
        SetItemStringVar(VRCS_lm3, s, "F");
    for (int var : {VRCS_ExA, VRCS_Csw, VRCS_EIy, VRCS_GJx})
        EXPECT_DOUBLE_EQ(Read(c, var), Read(z, var)) << GetVarName(var);
    EXPECT_NE(Read(c, VRCS_EIz), Read(z, VRCS_EIz));
}

TEST_F(SectionPropertiesTest, AMissingWallLaminateLeavesTheResultsUndefined)
{
    Wall("L2", 8);
    Handle s =
        Section(CS_RECTANGULAR, "L2", "gone", {{VRCS_ao, 0.06}, {VRCS_ai, 0.056}, {VRCS_bo, 0.1}, {VRCS_bi, 0.096}});
    for (int var : {VRCS_ExA, VRCS_EIy, VRCS_A, VRCS_mL})
        EXPECT_EQ(Read(s, var), DBL_MAX) << GetVarName(var);
    // Clearing leaves the stiffener-only values alone.
    SetItemDoubleVar(5.0, VRCS_BT, s);
    SetItemDoubleVar(1.0, VRCS_ExA, s);
    ClearCrossSectionResults(s);
    EXPECT_EQ(GetItemDoubleVar(VRCS_ExA, s), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRCS_BT, s), 5.0);
}

} // namespace

namespace {

TEST_F(SectionPropertiesTest, PlateMassComputesItsStiffenerSection)
{
    Wall("Skin", 8);
    Wall("F", 8);
    Wall("W", 12);
    Handle stiffener = Section(CS_STIFF_T, "F", "W", {{VRCS_ai, 0.04}, {VRCS_bi, 0.05}}, "Stiffener");
    SetCurrentItem(caseItem);
    Handle plate = CreateStoreItem(IT_PLATE);
    SetItemDoubleVar(1.0, VRT_a, plate);
    SetItemDoubleVar(0.5, VRT_b, plate);
    SetItemDoubleVar(3.0, VRT_n_s, plate);
    SetItemStringVar(VRT_Stiffener, plate, "Stiffener");
    SetItemStringVar(VRT_Lam, plate, "Skin");
    ASSERT_EQ(GetItemDoubleVar(VRCS_mL, stiffener), DBL_MAX);
    ComputeStiffenedPlateMass(plate);
    double mL = RhoAlu * (0.04 * 2e-3 + 0.05 * 3e-3);
    EXPECT_NEAR(GetItemDoubleVar(VRT_m, plate), RhoAlu * 2e-3 * 0.5 + 3.0 * mL, 1e-9);
}

} // namespace

namespace {

// A result a section keeps is computed anew after an edit of anything it
// depends on, however soon after the computation, also when the edit is one
// step away (a ply of its wall laminate): the strip's EA = E a h follows each
// edit.
TEST_F(SectionPropertiesTest, AnEditOfAnythingTheResultsDependOnMakesThemStale)
{
    Handle wall = Wall("L2", 8); // 2 mm
    Handle s = Section(CS_STRIP, "L2", nullptr, {{VRCS_ao, 0.05}});
    ExpectRel(Read(s, VRCS_ExA), Ealu * 0.05 * 2e-3, 1e-9, "as built");
    struct Edit {
        const char* what;
        std::function<void()> change;
        double EA;
    };
    const Edit edits[] = {
        {"the section's width",
         [&] {
             SetCurrentItem(s);
             SetDoubleVar(VRCS_ao, 0.10);
         },
         Ealu * 0.10 * 2e-3},
        {"the ply's modulus along the fibres",
         [&] {
             // As a script or a batch `set` writes it: the ply's own
             // results and the laminates' go with the old value.
             SetItemDoubleVar(2 * Ealu, VRP_E_1, ply);
             DropDerivedResults(ply);
         },
         2 * Ealu * 0.10 * 2e-3},
        {"a layer's thickness",
         [&] {
             Handle entry = FirstChild(wall);
             while (entry != nullptr && entry->type != IT_FLAYER)
                 entry = entry->next;
             ASSERT_NE(entry, nullptr);
             SetItemDoubleVar(0.5e-3, VRY_Ft, entry);
             SetCurrentItem(wall);
             RebuildLaminateLayers(1, 0);
         },
         2 * Ealu * 0.10 * 2.25e-3},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.change();
        ExpectRel(Read(s, VRCS_ExA), edit.EA, 1e-9, "after the edit");
        // Unchanged inputs keep the results: reading again computes nothing.
        const uint64_t before = StoreChangeCount(IT_CROSSEC);
        Read(s, VRCS_ExA);
        EXPECT_EQ(StoreChangeCount(IT_CROSSEC), before);
    }
}

} // namespace
