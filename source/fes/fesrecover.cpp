// Stress recovery of the free-edge model and its result file fes.rfe: Gauss-point
// stresses per element, nodal averages, and the interlaminar stresses along
// every ply interface.
#include "fes/fes_internal.h"

#include <ctime>

namespace {

// The stresses of the current load case: Gauss-point rows into the laminate's
// stress table, nodal averages into the system's accumulators. False when an
// element routine refuses.
bool RecoverFesStresses(FesContext& ctx)
{
    std::size_t elementCount = ctx.elements.size();
    ctx.laminate.gaussStresses.assign(4 * 8 * elementCount, 0.0);
    ctx.system.nodalStress.assign(ctx.nodes.size(), std::array<double, 7>{});
    FesSlots slots;
    int32_t eq[60];
    const int lc = ctx.kase.loadCase;
    double* const* U = ctx.system.F->row;
    for (std::size_t index = 0; index < elementCount; ++index) {
        const FesElement& e = ctx.elements[index];
        int count = GetFesElementEquations(ctx, e, eq);
        for (int a = 0; a < count; ++a) {
            slots.displacement[a] = eq[a] >= 0 ? U[eq[a]][lc] : 0.0;
        }
        const double* strain = &ctx.loads[lc].strain[12 * static_cast<std::size_t>(e.row)];
        std::copy(strain, strain + 12, slots.strain.begin());
        if (FesElementTypeRow(e.type).compute(ctx, e, slots, FES_REQ_GAUSS | FES_REQ_STRAIN | FES_REQ_NODAL) == 0) {
            return false;
        }
        for (int n = 0; n < 8; ++n) {
            std::array<double, 7>& sum = ctx.system.nodalStress[e.nodes[n]];
            sum[0] += 1.0;
            for (int k = 0; k < 6; ++k) {
                sum[1 + k] += slots.nodal[6 * n + k];
            }
        }
        std::copy(slots.gauss.begin(), slots.gauss.end(), ctx.laminate.gaussStresses.begin() + 32 * index);
    }
    for (std::array<double, 7>& sum : ctx.system.nodalStress) {
        for (int k = 1; k < 7 && sum[0] > 0.0; ++k) {
            sum[k] /= sum[0];
        }
    }
    return true;
}

// The current local time in the 24-character form "Www Mmm dd hh:mm:ss yyyy".
std::string ClassicTimeText()
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  1900 + local.tm_year);
    return text;
}

void WriteFesResultHeader(const FesContext& ctx, std::FILE* out)
{
    const FesMesh& mesh = ctx.laminate.mesh;
    const FesLoad& load = ctx.loads[ctx.kase.loadCase];
    std::fprintf(out, "[FES result file]\n   type = straight\n   time = %s\n\n", ClassicTimeText().c_str());
    std::fprintf(out, "[case]\n   name = %s\n", ctx.kase.title.c_str());
    std::fprintf(out, "[laminate]\n   name = %s\n   time = %s\n", ctx.laminate.name.c_str(),
                 ctx.laminate.text.c_str());
    std::fprintf(out, "[load]\n   name = %s\n   time = %s\n", load.name.c_str(), load.text.c_str());
    std::fprintf(out, "[mesh]\n   NZE = %-d\n", mesh.NZE);
    for (double share : mesh.zBias) {
        std::fprintf(out, "   Z-BIAS = %-.6lf\n", share);
    }
    std::fprintf(out, "   NYSEC = %-d\n", mesh.NYSEC);
    for (int s = 0; s < mesh.NYSEC; ++s) {
        std::fprintf(out, "   Y-SEC = %-.6lf %-.6lf\n", mesh.ySections[2 * s], mesh.ySections[2 * s + 1]);
    }
}

// One section per ply interface: the upper surfaces of all plies but the top
// one, and of the top one too when the model is the symmetric half.
void WriteFesInterfaceStresses(const FesContext& ctx, std::FILE* out)
{
    const FesMesh& mesh = ctx.laminate.mesh;
    std::size_t interfaces = ctx.laminate.layup.size() - (mesh.symmetry == 1 ? 0 : 1);
    for (std::size_t i = 0; i < interfaces; ++i) {
        const FesLayupRow& ply = ctx.laminate.layup[i];
        std::fprintf(out, "\n[interface stresses]\n   type = %s\n", mesh.symmetry == 1 ? "symm" : "unsymm");
        for (int32_t n : FindFesNodes(ctx, 4, 0.0, 0.0, ply.zLow + ply.thickness)) {
            const std::array<double, 7>& s = ctx.system.nodalStress[n];
            std::fprintf(out, "-y = %-.6lf\n   sig_z = %-.6lf\n   sig_q = %-.6lf\n   sig_r = %-.6lf\n",
                         ctx.nodes[n].y, s[3], s[5], s[6]);
        }
    }
}

} // namespace

void RecoverFesStressStep(FesContext& ctx)
{
    FesProgress("Stress recovery...");
    std::string path = ctx.files.runDirectory + "/fes.rfe";
    for (ctx.kase.loadCase = 0; ctx.kase.loadCase < ctx.kase.loadCaseCount; ++ctx.kase.loadCase) {
        if (!RecoverFesStresses(ctx)) {
            FesReportError(ctx, FES_ERR_RECOVERY);
            return;
        }
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (out == nullptr) {
            FesProgress("Error opening the output file");
            FesFail();
            return;
        }
        WriteFesResultHeader(ctx, out);
        WriteFesInterfaceStresses(ctx, out);
        std::fprintf(out, "\n");
        std::fclose(out);
    }
}
