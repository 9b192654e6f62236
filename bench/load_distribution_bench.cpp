// Times the distribution of panel loads to the nodes of a 200 x 200 shell
// mesh: 1,000 point and line loads against 10 of them, in the same run. The
// elements under a load are found through the distribution's grid, not by a
// scan per load, so the large set should take at most three times as long.
#include "ratio_reporter.h"

#include "elmer/elmer.h"
#include "panel/panel.h"

#include <memory>

namespace {

constexpr int Cells = 200;
constexpr double A = 2.0, B = 1.5;

// A flat Cells x Cells mesh over A x B with `loads` records: nine point loads
// in ten, the tenth a line load along x or y between the mesh lines.
std::unique_ptr<FeWorkModel> LoadedMesh(int loads)
{
    auto model = std::make_unique<FeWorkModel>();
    FeWorkModel& m = *model;
    m.gridCountX = m.gridCountY = Cells + 1;
    m.gridX = CreateArray(Cells + 1, SK_DBL_TBL);
    m.gridY = CreateArray(Cells + 1, SK_DBL_TBL);
    for (int i = 0; i <= Cells; ++i) {
        SetDoubleArrayElem(i, m.gridX, A * i / Cells);
        SetDoubleArrayElem(i, m.gridY, B * i / Cells);
    }
    m.nodeCount = m.loadNodeCount = GenerateTensorGridNodes(m);
    for (Array** cell : {&m.elemType, &m.elemNodeCount, &m.elemN1, &m.elemN2, &m.elemN3, &m.elemN4})
        *cell = CreateArray(Cells * Cells, SK_INT_TBL);
    int e = 0;
    for (int i = 0; i < Cells; ++i)
        for (int j = 0; j < Cells; ++j, ++e) {
            const int n = i * (Cells + 1) + j;
            SetIntArrayElem(e, m.elemType, 1);
            SetIntArrayElem(e, m.elemNodeCount, 4);
            SetIntArrayElem(e, m.elemN1, n);
            SetIntArrayElem(e, m.elemN2, n + Cells + 1);
            SetIntArrayElem(e, m.elemN3, n + Cells + 2);
            SetIntArrayElem(e, m.elemN4, n + 1);
        }
    m.shellElementCount = e;

    for (Array** cell : {&m.pointFx, &m.pointFy, &m.pointFz, &m.pointX, &m.pointY, &m.pointZ, &m.lineValueA,
                         &m.lineValueB, &m.lineSlope, &m.lineX0, &m.lineY0, &m.lineX1, &m.lineY1, &m.lineDirFx,
                         &m.lineDirFy, &m.lineDirFz, &m.lineDirMx, &m.lineDirMy, &m.lineDirMz})
        *cell = CreateArray(loads, SK_DBL_TBL);
    m.lineOnEdge = CreateArray(loads, SK_INT_TBL);
    for (int k = 0; k < loads; ++k) {
        const double u = 0.013 + 0.97 * ((k * 37) % 101) / 101.0, v = 0.011 + 0.97 * ((k * 53) % 97) / 97.0;
        if (k % 10 != 9) {
            const int p = m.pointLoadCount++;
            SetDoubleArrayElem(p, m.pointFz, 100.0 + k);
            SetDoubleArrayElem(p, m.pointX, u * A);
            SetDoubleArrayElem(p, m.pointY, v * B);
            continue;
        }
        const int l = m.lineLoadCount++;
        const bool alongX = (l % 2) == 0;
        SetDoubleArrayElem(l, m.lineValueA, 50.0);
        SetDoubleArrayElem(l, m.lineValueB, 80.0);
        SetDoubleArrayElem(l, m.lineSlope, 30.0 / (alongX ? A : B));
        SetDoubleArrayElem(l, m.lineX0, alongX ? 0.0 : u * A);
        SetDoubleArrayElem(l, m.lineY0, alongX ? v * B : 0.0);
        SetDoubleArrayElem(l, m.lineX1, alongX ? A : u * A);
        SetDoubleArrayElem(l, m.lineY1, alongX ? v * B : B);
        SetDoubleArrayElem(l, m.lineDirFz, 1.0);
    }
    return model;
}

void BM_DistributeLoads(benchmark::State& state)
{
    InitStore();
    auto model = LoadedMesh(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DistributeLoadsToNodes(*model, nullptr));
    model.reset();
    FreeStore();
}

} // namespace

BENCHMARK(BM_DistributeLoads)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_DistributeLoads/1000", "BM_DistributeLoads/10"}});
}
