// What the notched laminate files share: the closed-form point solution of an
// infinite anisotropic plate with an elliptic notch, and the run state that
// the point analysis leaves for the summaries.
//
// The point solution is Lekhnitskii's complex-variable solution (Lekhnitskii,
// Anisotropic Plates, 1968, ch. 6) with the conformal mapping of the ellipse:
// the characteristic roots mu1, mu2 of
//   a11 mu^4 - 2 a16 mu^3 + (2 a12 + a66) mu^2 - 2 a26 mu + a22 = 0
// with positive imaginary part, and for coincident roots (an isotropic plate)
// the limit mu2 -> mu1 of the same expressions.
#pragma once

#include "special/special.h"

#include "laminate/laminate.h"

#include <complex>
#include <memory>
#include <vector>

// The geometry and the compliance of one point evaluation. Lengths in one
// consistent unit: only ratios enter the stresses.
struct NotchPointInput {
    double A = 0.0;     // semi-axis along x
    double B = 0.0;     // semi-axis along y
    double phi = 0.0;   // polar angle of the edge point, radians
    double n = 0.0;     // distance from the edge along the outward normal
    double a[6] = {};   // normalized compliance a11, a12, a16, a22, a26, a66
    double farField[3] = {}; // sigma_x, sigma_y, tau_xy far from the notch
};

// What the point solution gives besides the stresses.
struct NotchPointGeometry {
    double R = 0.0;     // polar radius of the edge point
    double delta = 0.0; // angle of the outward edge normal, radians
};

// The stresses (sigma_x, sigma_y, tau_xy) at the point of the input, each
// component whose magnitude is below 1 set to 0 (the far field is expected in
// Pa). Writes the edge point's radius and normal angle into *geometry when it
// is not null. False, writing nothing into stress, when the compliance gives
// fewer than two characteristic roots in the upper half-plane.
bool NotchPointStresses(const NotchPointInput& input, double stress[3], NotchPointGeometry* geometry);

// The normal angle of the edge point at polar angle phi (radians) of the
// ellipse with semi-axes A, B: +-|atan(tan(phi) (A/B)^2)|, negative for phi < 0.
double NotchNormalAngle(double A, double B, double phi);

// The state the point analysis and the summaries share: the three load
// vectors (0 the specified ratios, 1 the far-field stresses of the last run,
// 2 its point stresses, both unscaled) and the temporary loadings of the run.
struct NotchRunState {
    double loadVectors[3][3] = {};
    std::vector<std::unique_ptr<TemporaryItem>> virtualLoadings;
    bool running = false;
};
extern NotchRunState NotchRun;

// A temporary loading "_VirtNtc_<k>" (k counts the run's loadings from 1) of
// the load type (3, 4, 9 or 10) for the current laminate, made current. Null,
// with nothing created, for another type or when it cannot be made.
Handle CreateNotchVirtualLoading(int loadType, double h);

// Deletes the run's temporary loadings and rebuilds the current laminate's
// layers, which drops its angle results and load responses.
void DeleteNotchVirtualLoadings();

// The far-field stresses of the current loading on the current laminate at
// theta (the type-24 part of its load response) into load vector 1. False,
// changing nothing, when the response has no such part.
bool ComputeNotchFarField(double theta);
