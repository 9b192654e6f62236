// Shared helpers of the laminate and lay-up tests: a store with the shipped
// user-interface texts, plies with given constants, laminates built record by
// record, and the layer stack read back.
#pragma once

#include "store/store_fixture.h"

#include "editors/editors.h"
#include "laminate/laminate.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The orthotropic in-plane constants of a ply and its nominal thickness.
struct PlyConstants {
    double E1;
    double E2;
    double G12;
    double nu12;
    double t;
};

// A carbon/epoxy ply (T300/5208 as in Kaw, Mechanics of Composite Materials,
// example 2.6), 0.125 mm thick.
constexpr PlyConstants CarbonEpoxy = {181e9, 10.3e9, 7.17e9, 0.28, 0.125e-3};

// Textbook formulas of a ply at an angle (Jones, Mechanics of Composite
// Materials, eqs. 2.85 and 2.88), written out independently of the code.

inline constexpr double PI = 3.14159265358979323846;

// The reduced stiffness of a ply on axis.
struct ReducedQ {
    double Q11, Q12, Q22, Q66;
};

inline ReducedQ ReducedStiffness(const PlyConstants& k)
{
    double nu21 = k.nu12 * k.E2 / k.E1;
    double d = 1.0 - k.nu12 * nu21;
    return {k.E1 / d, k.nu12 * k.E2 / d, k.E2 / d, k.G12};
}

// Qbar (order x, y, s, row by row) at theta degrees, Jones eq. 2.85.
inline std::array<double, 9> QbarAt(const PlyConstants& k, double theta)
{
    ReducedQ q = ReducedStiffness(k);
    double c = std::cos(theta * PI / 180.0);
    double s = std::sin(theta * PI / 180.0);
    double c2 = c * c, s2 = s * s, c4 = c2 * c2, s4 = s2 * s2;
    double Q11 = q.Q11 * c4 + 2.0 * (q.Q12 + 2.0 * q.Q66) * s2 * c2 + q.Q22 * s4;
    double Q12 = (q.Q11 + q.Q22 - 4.0 * q.Q66) * s2 * c2 + q.Q12 * (s4 + c4);
    double Q22 = q.Q11 * s4 + 2.0 * (q.Q12 + 2.0 * q.Q66) * s2 * c2 + q.Q22 * c4;
    double Q16 = (q.Q11 - q.Q12 - 2.0 * q.Q66) * s * c2 * c + (q.Q12 - q.Q22 + 2.0 * q.Q66) * s2 * s * c;
    double Q26 = (q.Q11 - q.Q12 - 2.0 * q.Q66) * s2 * s * c + (q.Q12 - q.Q22 + 2.0 * q.Q66) * s * c2 * c;
    double Q66 = (q.Q11 + q.Q22 - 2.0 * q.Q12 - 2.0 * q.Q66) * s2 * c2 + q.Q66 * (s4 + c4);
    return {Q11, Q12, Q16, Q12, Q22, Q26, Q16, Q26, Q66};
}

// Sbar at theta degrees, Jones eq. 2.88.
inline std::array<double, 9> SbarAt(const PlyConstants& k, double theta)
{
    double S11 = 1.0 / k.E1, S12 = -k.nu12 / k.E1, S22 = 1.0 / k.E2, S66 = 1.0 / k.G12;
    double c = std::cos(theta * PI / 180.0);
    double s = std::sin(theta * PI / 180.0);
    double c2 = c * c, s2 = s * s, c4 = c2 * c2, s4 = s2 * s2;
    double B11 = S11 * c4 + (2.0 * S12 + S66) * s2 * c2 + S22 * s4;
    double B12 = S12 * (s4 + c4) + (S11 + S22 - S66) * s2 * c2;
    double B22 = S11 * s4 + (2.0 * S12 + S66) * s2 * c2 + S22 * c4;
    double B16 = (2.0 * S11 - 2.0 * S12 - S66) * s * c2 * c - (2.0 * S22 - 2.0 * S12 - S66) * s2 * s * c;
    double B26 = (2.0 * S11 - 2.0 * S12 - S66) * s2 * s * c - (2.0 * S22 - 2.0 * S12 - S66) * s * c2 * c;
    double B66 = 2.0 * (2.0 * S11 + 2.0 * S22 - 4.0 * S12 - S66) * s2 * c2 + S66 * (s4 + c4);
    return {B11, B12, B16, B12, B22, B26, B16, B26, B66};
}

class LaminateTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
    }

    void TearDown() override
    {
        FreeTextTable();
        TxiValidCount = 0;
        StoreTest::TearDown();
    }

    // A new ply of the current case with the name and constants; it becomes
    // the current ply.
    static Handle MakePly(const char* name, const PlyConstants& k = CarbonEpoxy)
    {
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, name);
        SetItemDoubleVar(k.E1, VRP_E_1, ply);
        SetItemDoubleVar(k.E2, VRP_E_2, ply);
        SetItemDoubleVar(k.G12, VRP_G_12, ply);
        SetItemDoubleVar(k.nu12, VRP_nu_12, ply);
        SetItemDoubleVar(k.t, VRP_t, ply);
        return ply;
    }

    // A new laminate of the current case; it becomes the current laminate.
    static Handle MakeLaminate(const char* name = "L")
    {
        Handle laminate = CreateStoreItem(IT_LAMINATE);
        SetItemStringVar(VRL_Name, laminate, name);
        return laminate;
    }

    // Appends a layer record (thickness 0: the ply's nominal thickness).
    static void Layer(const char* ply, double theta, double t = 0.0)
    {
        NewItemWithValues(ply, MOD_REAL_LAYER, 0, t, theta);
    }

    // Appends a group mark.
    static void Mark(int modifier, int multiplier = 0)
    {
        NewItemWithValues(nullptr, modifier, multiplier, 0.0, 0.0);
    }

    static std::vector<Handle> Stack(Handle laminate)
    {
        std::vector<Handle> layers;
        for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
            if (child->type == IT_LAYER)
                layers.push_back(child);
        return layers;
    }

    static std::vector<Handle> ChildrenOf(Handle item, int type)
    {
        std::vector<Handle> children;
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            if (child->type == type)
                children.push_back(child);
        return children;
    }

    // A new double, handle or double array from values.
    static Array* Doubles(const std::vector<double>& values)
    {
        Array* array = CreateArray(0, SK_DBL_TBL);
        for (double value : values)
            SetDoubleArrayElem(array->count, array, value);
        return array;
    }

    static Array* Handles(const std::vector<Handle>& values)
    {
        Array* array = CreateArray(0, SK_HND_TBL);
        for (int i = 0; i < static_cast<int>(values.size()); ++i)
            SetHandleArrayElem(i, array, values[i]);
        return array;
    }
};

// The item's values of LamResponseVarList, in order.
inline std::vector<double> ResponseValues(Handle item)
{
    std::vector<double> values;
    for (const int* var = LamResponseVarList; *var != -1; ++var)
        values.push_back(GetItemDoubleVar(*var, item));
    return values;
}

// Expects the item's values of LamResponseVarList to have, in order, the bits
// of the values from expected on; returns how many it compared.
inline size_t ExpectResponseBits(const double* expected, Handle item, const std::string& what)
{
    size_t k = 0;
    for (const int* var = LamResponseVarList; *var != -1; ++var, ++k) {
        const double actual = GetItemDoubleVar(*var, item);
        EXPECT_EQ(std::memcmp(&expected[k], &actual, sizeof(double)), 0)
            << what << " " << GetVarName(*var) << " " << expected[k] << " against " << actual;
    }
    return k;
}

// Expects |actual - expected| <= tolerance * scale, with the scale the larger
// of |expected| and the given floor (for elements that should be 0).
inline void ExpectRelative(double actual, double expected, double tolerance, double floor, const std::string& what)
{
    double scale = std::fmax(std::fabs(expected), floor);
    EXPECT_LE(std::fabs(actual - expected), tolerance * scale)
        << what << ": actual " << actual << ", expected " << expected;
}
