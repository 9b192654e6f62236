// Natural-neighbour interpolation of scattered values at one point, through the
// natgrid library of ngmath. This file is the only place that includes its
// header. The library keeps process-wide state, so calls are serialised.
#include "editors/editors_internal.h"

extern "C" {
#include <ncarg/ngmath.h>
}

#include <cmath>
#include <cstdlib>
#include <mutex>

int NaturalNeighbourValue(std::vector<double> x, std::vector<double> y, std::vector<double> z, double xTarget,
                          double yTarget, double* value)
{
    if (x.size() < 4 || y.size() != x.size() || z.size() != x.size())
        return 0;
    static std::mutex natgridLock;
    std::lock_guard<std::mutex> lock(natgridLock);
    double xOut[1] = {xTarget};
    double yOut[1] = {yTarget};
    int error = 0;
    double* grid = c_natgridd(static_cast<int>(x.size()), x.data(), y.data(), z.data(), 1, 1, xOut, yOut, &error);
    const bool usable = grid != nullptr && error == 0 && std::isfinite(grid[0]);
    if (usable)
        *value = grid[0];
    free(grid);
    return usable ? 1 : 0;
}
