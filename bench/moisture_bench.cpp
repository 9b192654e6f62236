// Times one moisture diffusion run of a laminate of 50 material runs through
// one environment cycle and the final phase, solved in band form and by dense
// elimination of the same steps, and prints the ratio of the two times and how
// far their results lie apart. One run each: the dense run takes minutes.
#include "special/moisture_internal.h"
#include "editors/editors.h"
#include "laminate/laminate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

Handle DiffusingPly(const char* name, double a, double D0, double lambda3)
{
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, ply, name);
    const std::pair<int, double> values[] = {
        {VRP_E_1, 140e9}, {VRP_E_2, 9e9}, {VRP_G_12, 5e9}, {VRP_nu_12, 0.3}, {VRP_t, 0.125e-3},
        {VRP_rho, 1550.0}, {VRP_lambda_3, lambda3}, {VRP_diffus_c, 5000.0 - 273.15}, {VRP_diffus_d, D0},
        {VRP_moist_max_a, a}, {VRP_moist_max_b, 1.0}};
    for (const auto& [var, value] : values)
        SetItemDoubleVar(value, var, ply);
    return ply;
}

// The history averages and the final distribution of the last run.
std::vector<double> Results()
{
    std::vector<double> values;
    Handle result = GetNthItem(0, IT_MOISTRES);
    values.push_back(GetItemDoubleVar(VRMO_time999, result));
    for (Handle item = FirstChild(result); item != nullptr; item = item->next) {
        if (item->type == IT_MOISTDIFF)
            values.push_back(GetItemDoubleVar(VRMT_c, item));
        if (item->type == IT_ENVIRON && GetItemIntVar(item, VRTM_cycle) == 2)
            for (Handle node = FirstChild(item); node != nullptr; node = node->next)
                if (node->type == IT_MOISTDIST)
                    values.push_back(GetItemDoubleVar(VRMD_c, node));
    }
    return values;
}

double TimedRun(bool dense, std::vector<double>& values)
{
    MoistureUseDenseSolver = dense;
    const auto start = std::chrono::steady_clock::now();
    RunMoistureDiffusion();
    const auto end = std::chrono::steady_clock::now();
    values = Results();
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main()
{
    if (InitStore() != 0)
        return 1;
    DiffusingPly("A", 0.012, 6e-7, 0.6);
    DiffusingPly("B", 0.020, 3e-7, 0.4);
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, laminate, "fifty runs");
    for (int k = 0; k < 50; ++k)
        NewItemWithValues(k % 2 == 0 ? "A" : "B", MOD_REAL_LAYER, 0, 0.0, 0.0);
    RebuildLaminateLayers(1, 0);
    SetItemDoubleVar(1550.0, VRL_rho, laminate);

    MoistureSpec.cyclesInUse = 1;
    MoistureSpec.cycleCount = 1;
    MoistureSpec.cycles[0] = {1, 0, 10 * 86400.0, 40.0, 60.0, 0.8, 0.5};
    MoistureSpec.finalState = 1;
    MoistureSpec.final = {50.0, 30.0, 0.85, 0.85};

    std::vector<double> banded, dense;
    const double bandedTime = TimedRun(false, banded);
    const double denseTime = TimedRun(true, dense);
    double difference = banded.size() == dense.size() ? 0.0 : INFINITY;
    for (size_t k = 0; k < std::min(banded.size(), dense.size()); ++k) {
        const double scale = std::max(std::fabs(dense[k]), 1e-12);
        difference = std::max(difference, std::fabs(banded[k] - dense[k]) / scale);
    }
    std::printf("moisture run of 50 material runs: banded %.3f s, dense %.3f s\n", bandedTime, denseTime);
    std::printf("ratio dense / banded: %.1f\n", denseTime / bandedTime);
    std::printf("largest relative difference of %zu values: %.3g\n", banded.size(), difference);
    FreeStore();
    return 0;
}
