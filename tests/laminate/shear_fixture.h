// Shared helpers of the transverse shear tests: plies with transverse shear
// moduli and a physical class, laminates built layer by layer, and the
// parabolic shear shape of a laminate whose layers share one in-plane
// stiffness (Timoshenko and Goodier, Theory of Elasticity, section 21: tau =
// (6 Q / h^3) (h^2 / 4 - z^2)).
#pragma once

#include "laminate/response_fixture.h"

constexpr double MM = 1e-3;

// Physical classes of a ply (VRP_Physical).
constexpr int HomogeneousCore = 1, HoneycombCore = 2, Homogeneous = 3, Reinforced = 4, MetalCore = 6;

// An isotropic ply (aluminium-like), 2 mm thick.
constexpr double IsoE = 70e9;
constexpr double IsoNu = 0.3;
constexpr double IsoG = IsoE / (2.0 * (1.0 + IsoNu));
constexpr PlyConstants Isotropic = {IsoE, IsoE, IsoG, IsoNu, 2 * MM};

// One layer of a lay-up: ply name, angle (degrees), thickness.
struct ShearLayer {
    const char* ply;
    double theta;
    double t;
};

// The shape value f (z) = (6 / h^3) (h^2 / 4 - z^2) of a laminate of
// thickness h, and the integral of f^2 from a to b.
inline double ParabolicShape(double h, double z)
{
    return 6.0 / (h * h * h) * (h * h / 4.0 - z * z);
}

inline double ParabolicShapeSquaredIntegral(double h, double a, double b)
{
    auto P = [h](double z) {
        return 36.0 / std::pow(h, 6) * (std::pow(h, 4) * z / 16.0 - h * h * z * z * z / 6.0 + std::pow(z, 5) / 5.0);
    };
    return P(b) - P(a);
}

class ShearTest : public ResponseTest {
protected:
    // A new ply of the constants with transverse shear moduli (DBL_MAX: none)
    // and the physical class; it becomes current.
    static Handle MakeShearPly(const char* name, const PlyConstants& k, double g23, double g31, int physical)
    {
        Handle item = MakePly(name, k);
        SetItemDoubleVar(g23, VRP_G_23, item);
        SetItemDoubleVar(g31, VRP_G_31, item);
        SetItemIntVar(VRP_Physical, physical, item);
        return item;
    }

    // A new finished laminate of the layers (stack built); it becomes the
    // current laminate.
    Handle BuildLayers(const std::vector<ShearLayer>& layers, const char* name = "S")
    {
        laminate = MakeLaminate(name);
        for (const ShearLayer& layer : layers)
            Layer(layer.ply, layer.theta, layer.t);
        Mark(MOD_STOP);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        SetCurrentItem(laminate);
        return laminate;
    }

    static void SetShearForces(Handle part, double q1, double q2)
    {
        SetItemDoubleVar(q1, VRD_q1, part);
        SetItemDoubleVar(q2, VRD_q2, part);
    }

    static Handle Options()
    {
        return GetCurrentItem(IT_GENERAL);
    }
};
