// The free-edge model of the FE solver: plies and sub-layers placed through the
// thickness, the node and element mesh of the half width, the supports, the
// equation numbers, the banded global stiffness with the load matrix, and the
// static solution.
#include "fes/fes_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Turns the lay-up into a mesh in the plane x = 0, assembles its banded stiffness and load
// columns, and solves them. CreateFesFreeEdgeModel places the plies first, because the mesh needs
// their positions and the support search needs the node tolerance; the supports then set mask
// bits, and numbering gives equations to the bits left clear. BuildFesGlobalArrays relies on those
// numbers and runs the element pass for each load case. SolveFesStatic comes last; a prestressed
// pass reads F as displacements, not loads.
void PlaceFesPlies(FesContext& ctx)
{
    FesLaminateModel& lam = ctx.laminate;
    double total = 0.0;
    double thinnest = std::numeric_limits<double>::max();
    for (const FesLayupRow& row : lam.layup) {
        total += row.thickness;
        thinnest = std::min(thinnest, row.thickness);
    }
    // Two plies of 0.25 fill -0.5 to 0 with symmetry, so that the symmetry plane is z = 0, and
    // -0.25 to 0.25 without it.
    double z = lam.mesh.symmetry != 0 ? -total : -total / 2.0;
    for (FesLayupRow& row : lam.layup) {
        row.zLow = z;
        z += row.thickness;
    }
    lam.mesh.totalThickness = total;
    lam.mesh.minPlyThickness = thinnest;
    ctx.nodeTolerance = 1e-12 * thinnest;
}

// Replaces every load case's ply rows by one row per sub-layer, interpolated
// linearly through the ply by the sub-layer shares.
void BuildFesSubLayerStrains(FesContext& ctx)
{
    const FesMesh& mesh = ctx.laminate.mesh;
    const std::vector<FesLayupRow>& layup = ctx.laminate.layup;
    int rowCount = static_cast<int>(layup.size()) * mesh.NZE;
    for (FesLoad& load : ctx.loads) {
        std::vector<double> rows(12 * static_cast<std::size_t>(rowCount));
        for (std::size_t p = 0; p < layup.size(); ++p) {
            // A row holds 12 values: six strains at the ply's lower face, then six at its upper
            // face. The pointer reads the old table, so the new rows are built apart and moved in
            // afterwards.
            const double* e = &load.strain[12 * static_cast<std::size_t>(layup[p].loadRow)];
            double g = 0.0;
            for (int k = 0; k < mesh.NZE; ++k) {
                // With shares 25 and 75 and a strain running from 0 to 4, the first sub-layer goes
                // from 0 to 1 and the second from 1 to 4.
                double gNext = g + mesh.zBias[k] / 100.0;
                double* out = &rows[12 * (p * mesh.NZE + k)];
                for (int c = 0; c < 6; ++c) {
                    out[c] = e[c] + g * (e[6 + c] - e[c]);
                    out[6 + c] = e[c] + gNext * (e[6 + c] - e[c]);
                }
                g = gNext;
            }
        }
        // From here on the rows are indexed by sub-layer, as FesElement::row expects, and no
        // longer by loadRow. Running this function twice would therefore read wrong rows.
        load.strain = std::move(rows);
        load.rowCount = rowCount;
    }
}

// Node number of the node on z line i and y line j (odd z lines carry nodes on
// the even y lines only).
int32_t NodeAt(const std::vector<int32_t>& rowStart, int i, int j)
{
    return rowStart[i] + (i % 2 == 0 ? j : j / 2);
}

// Builds the coordinate lines, nodes and elements. False when the model is too
// large to number in 32 bits.
bool GenerateFesMesh(FesContext& ctx)
{
    FesMesh& mesh = ctx.laminate.mesh;
    int64_t B = 0;
    double S = 0.0;
    for (int s = 0; s < mesh.NYSEC; ++s) {
        // Dividing by this sum later means the section shares need not add up to 100. Width 20
        // with shares 1 and 3 gives sections of 2.5 and 7.5.
        S += mesh.ySections[2 * s];
        B += static_cast<int64_t>(mesh.ySections[2 * s + 1]);
    }
    int64_t D = static_cast<int64_t>(ctx.laminate.layup.size()) * mesh.NZE;
    // B elements across and D sub-layers through the thickness give D + 1 full lines of 2B + 1
    // nodes and D middle lines of B + 1. For B = 2 and D = 1 that is 10 + 3 = 13.
    int64_t nodeCount = (2 * B + 1) * (D + 1) + D * (B + 1);
    // Up to three equations per node are numbered in 32 bits, so the limits are checked in 64 bits
    // before anything is allocated.
    if (nodeCount * 3 > std::numeric_limits<int32_t>::max() || D * B > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    mesh.y.assign(1, 0.0);
    for (int s = 0; s < mesh.NYSEC; ++s) {
        int m = static_cast<int>(mesh.ySections[2 * s + 1]);
        // Half an element's width: the sections share the half width from the
        // centre line to the free edge.
        double h = mesh.width / 2.0 * mesh.ySections[2 * s] / (2.0 * S * m);
        for (int k = 0; k < m; ++k) {
            double y0 = mesh.y.back();
            mesh.y.push_back(y0 + h);
            mesh.y.push_back(y0 + 2.0 * h);
        }
    }
    mesh.z.assign(1, ctx.laminate.layup.front().zLow);
    for (const FesLayupRow& row : ctx.laminate.layup) {
        // Restarting from zLow keeps rounding in the shares of one ply from shifting the next.
        double l = row.zLow;
        for (int k = 0; k < mesh.NZE; ++k) {
            // Half the sub-layer's thickness, because a middle node line lies between its faces:
            // 0.2 with a share of 50 percent gives two steps of 0.05.
            double d = row.thickness * mesh.zBias[k] / 200.0;
            mesh.z.push_back(l + d);
            mesh.z.push_back(l + 2.0 * d);
            l += 2.0 * d;
        }
    }
    ctx.kase.nodeCount = static_cast<int32_t>(nodeCount);
    ctx.nodes.reserve(nodeCount);
    std::vector<int32_t> rowStart(mesh.z.size());
    for (std::size_t i = 0; i < mesh.z.size(); ++i) {
        rowStart[i] = static_cast<int32_t>(ctx.nodes.size());
        for (std::size_t j = 0; j < mesh.y.size(); j += (i % 2 == 0 ? 1 : 2)) {
            // Mask 56 sets bits 3 to 5, which holds the last three degrees of freedom and leaves
            // the first three free.
            ctx.nodes.push_back(FesNode{56, 0.0, mesh.y[j], mesh.z[i]});
        }
    }
    ctx.kase.elementCount = static_cast<int32_t>(D * B);
    ctx.elements.reserve(D * B);
    for (int d = 0; d < D; ++d) {
        int ply = d / mesh.NZE;
        int column = 0;
        for (int s = 0; s < mesh.NYSEC; ++s) {
            int m = static_cast<int>(mesh.ySections[2 * s + 1]);
            int group = static_cast<int>(ctx.groups.size());
            // The elements of one sub-layer within one section have the same size and material, so
            // they can share matrices. The key is the index of the group's first element, its
            // master.
            ctx.groups.push_back(FesGroup{static_cast<int32_t>(ctx.elements.size()), {}, {}, {}});
            for (int k = 0; k < m; ++k, ++column) {
                FesElement e;
                e.type = 0;
                e.groupMaster = ctx.groups[group].key;
                e.group = group;
                e.material = ctx.laminate.layup[ply].plyMaterial;
                e.row = d;
                int lo = 2 * d, c = 2 * column;
                // The order is the lower line from left to right, the two middle nodes, then the
                // upper line.
                e.nodes = {NodeAt(rowStart, lo, c),         NodeAt(rowStart, lo, c + 1),
                           NodeAt(rowStart, lo, c + 2),     NodeAt(rowStart, lo + 1, c),
                           NodeAt(rowStart, lo + 1, c + 2), NodeAt(rowStart, lo + 2, c),
                           NodeAt(rowStart, lo + 2, c + 1), NodeAt(rowStart, lo + 2, c + 2)};
                ctx.elements.push_back(e);
            }
        }
    }
    return true;
}

void ApplyFesFreeEdgeSupports(FesContext& ctx)
{
    const FesMesh& mesh = ctx.laminate.mesh;
    // Holds the first two degrees of freedom on the centre line y = 0.
    for (int32_t n : FindFesNodes(ctx, 2, 0.0, 0.0, 0.0)) {
        ctx.nodes[n].mask |= 1 | 2;
    }
    bool midplaneHeld = mesh.midplaneFixed != 0 || mesh.symmetry != 0;
    // The third is held over the whole plane z = 0 when that plane is fixed or a symmetry plane;
    // otherwise just where y and z are both 0, enough to stop the body from shifting along z.
    for (int32_t n : FindFesNodes(ctx, midplaneHeld ? 4 : 2 | 4, 0.0, 0.0, 0.0)) {
        ctx.nodes[n].mask |= 4;
    }
}

} // namespace

void NumberFesEquations(FesContext& ctx)
{
    ctx.system.equations.assign(6 * ctx.nodes.size(), -1);
    int32_t next = 0;
    for (std::size_t n = 0; n < ctx.nodes.size(); ++n) {
        for (int k = 0; k < 6; ++k) {
            // A node with mask 56 gets three consecutive numbers; one on the centre line with mask
            // 59 gets one. The rest stay at -1, the mark for a held degree of freedom.
            if ((ctx.nodes[n].mask & (1 << k)) == 0) {
                ctx.system.equations[6 * n + k] = next++;
            }
        }
    }
    ctx.kase.equationCount = next;
}

int32_t FesBandWidth(const FesContext& ctx)
{
    int32_t width = 1;
    int32_t eq[60];
    for (const FesElement& e : ctx.elements) {
        int count = GetFesElementEquations(ctx, e, eq);
        int32_t lo = std::numeric_limits<int32_t>::max(), hi = -1;
        for (int i = 0; i < count; ++i) {
            if (eq[i] >= 0) {
                lo = std::min(lo, eq[i]);
                hi = std::max(hi, eq[i]);
            }
        }
        if (hi >= 0) {
            // The width includes the diagonal: equations 10 to 33 in one element need 24 columns.
            // An element with every degree of freedom held has hi = -1 and is passed over.
            width = std::max(width, hi - lo + 1);
        }
    }
    return width;
}

bool FesBandStorageFits(int64_t bandWidth, int64_t equationCount)
{
    double bytes = static_cast<double>(bandWidth) * static_cast<double>(equationCount) * 8.0;
    std::printf("FES memory requirement: %f\n", bytes);
    // The limit is in 8-byte entries, so it allows 1.8e9 bytes. 200000 equations with a band of
    // 1000 make 2e8 entries and fit.
    return bandWidth * equationCount <= 225000000;
}

std::vector<int32_t> FindFesNodes(const FesContext& ctx, int which, double x, double y, double z)
{
    double tolerance = ctx.nodeTolerance;
    std::vector<int32_t> found;
    for (std::size_t n = 0; n < ctx.nodes.size(); ++n) {
        const FesNode& node = ctx.nodes[n];
        // Bits 1, 2 and 4 choose whether x, y and z must match; coordinates not chosen are
        // ignored. The strict comparison finds nothing if the tolerance is 0.
        if (((which & 1) && !(std::fabs(node.x - x) < tolerance)) ||
            ((which & 2) && !(std::fabs(node.y - y) < tolerance)) ||
            ((which & 4) && !(std::fabs(node.z - z) < tolerance))) {
            continue;
        }
        found.push_back(static_cast<int32_t>(n));
    }
    return found;
}

int GetFesElementEquations(const FesContext& ctx, const FesElement& e, int32_t* out)
{
    const FesElementType& type = FesElementTypeRow(e.type);
    int count = 0;
    for (int n = 0; n < type.nodeCount; ++n) {
        // The type's list of degrees of freedom ends at a negative entry or after six. Numbers are
        // written node by node, in the order of the element matrix rows, and held ones stay in as
        // -1 to keep that order.
        for (int k = 0; k < 6 && type.nodeDofs[k] >= 0; ++k) {
            out[count++] = ctx.system.equations[6 * static_cast<std::size_t>(e.nodes[n]) + type.nodeDofs[k]];
        }
    }
    return count;
}

void CreateFesFreeEdgeModel(FesContext& ctx)
{
    FesProgress("Creating FE model...");
    PlaceFesPlies(ctx);
    BuildFesSubLayerStrains(ctx);
    if (!GenerateFesMesh(ctx)) {
        FesReportError(ctx, FES_ERR_OUT_OF_MEMORY, FES_PLACE_NODES);
        return;
    }
    ApplyFesFreeEdgeSupports(ctx);
    NumberFesEquations(ctx);
}

int FesRequestBits(int fesType, bool firstLoadCase)
{
    switch (fesType) {
    case 1:
        // The stiffness does not change between load cases, so it is requested for the first one
        // only.
        return FES_REQ_LOAD | FES_REQ_STRAIN | (firstLoadCase ? FES_REQ_STIFFNESS : 0);
    case 2:
        return FES_REQ_LOAD | (firstLoadCase ? FES_REQ_STIFFNESS : 0);
    case 3:
        return firstLoadCase ? FES_REQ_STIFFNESS | FES_REQ_GEOMETRIC : 0;
    case 4:
        return firstLoadCase ? FES_REQ_STIFFNESS | FES_REQ_MASS : 0;
    case 5:
    case 6:
        return firstLoadCase ? FES_REQ_STIFFNESS : 0;
    default:
        return 0;
    }
}

bool RunFesElementPass(FesContext& ctx, int bits, bool prestressed, const FesElementSink& add)
{
    // The matrices a group stores for its members, with their slots.
    struct Shared {
        int bit;
        std::array<double, 24 * 24> FesSlots::*slot;
        std::vector<double> FesGroup::*stored;
    };
    const Shared shared[] = {{FES_REQ_STIFFNESS, &FesSlots::K, &FesGroup::K},
                             {FES_REQ_MASS, &FesSlots::M, &FesGroup::M},
                             {FES_REQ_GEOMETRIC, &FesSlots::KG, &FesGroup::KG}};
    FesSlots slots;
    int32_t eq[60];
    const int lc = ctx.kase.loadCase;
    for (std::size_t index = 0; index < ctx.elements.size(); ++index) {
        // Elements run in index order, so a master is computed and stored before its group's other
        // members ask for its matrices. A failure returns at once and leaves what was already
        // added in place.
        const FesElement& e = ctx.elements[index];
        const FesElementType& type = FesElementTypeRow(e.type);
        int count = GetFesElementEquations(ctx, e, eq);
        if (bits & FES_REQ_STRAIN) {
            const double* strain = &ctx.loads[lc].strain[12 * static_cast<std::size_t>(e.row)];
            std::copy(strain, strain + 12, slots.strain.begin());
        }
        if (prestressed) {
            // F must already hold the solution here; its first column is read, and held degrees of
            // freedom have displacement 0.
            double* const* U = ctx.system.F->row;
            for (int a = 0; a < count; ++a) {
                slots.displacement[a] = eq[a] >= 0 ? U[eq[a]][0] : 0.0;
            }
        }
        // Under prestress the geometric matrix depends on the element's own displacements, so it
        // is taken out of the shared request and computed separately for every element.
        int request = prestressed ? bits & ~FES_REQ_GEOMETRIC : bits;
        FesGroup* group = e.groupMaster >= 0 ? &ctx.groups[e.group] : nullptr;
        bool master = e.groupMaster == static_cast<int32_t>(index);
        int n2 = count * count;
        if (group != nullptr && !master) {
            for (const Shared& m : shared) {
                if ((request & m.bit) && !((*group).*m.stored).empty()) {
                    std::copy(((*group).*m.stored).begin(), ((*group).*m.stored).end(), (slots.*m.slot).begin());
                    // Clearing the bit spares the computation. If the master stored nothing, the
                    // bit stays set and the element computes its own matrix.
                    request &= ~m.bit;
                }
            }
        }
        if (request != 0 && type.compute(ctx, e, slots, request) == 0) {
            return false;
        }
        if (prestressed && (bits & FES_REQ_GEOMETRIC) && type.compute(ctx, e, slots, FES_REQ_GEOMETRIC) == 0) {
            return false;
        }
        if (group != nullptr && master) {
            for (const Shared& m : shared) {
                if ((request & m.bit) && !(prestressed && m.bit == FES_REQ_GEOMETRIC)) {
                    ((*group).*m.stored).assign((slots.*m.slot).begin(), (slots.*m.slot).begin() + n2);
                }
            }
        }
        add(slots, eq, count);
    }
    return true;
}

void AddFesBandedMatrix(DenseMatrix* global, const double* element, const int32_t* eq, int count)
{
    double* const* G = global->row;
    for (int a = 0; a < count; ++a) {
        int32_t p = eq[a];
        for (int b = 0; p >= 0 && b < count; ++b) {
            // Only the upper half is stored: row p, column eq[b] - p, so entry (4, 6) goes to
            // G[4][2]. Held entries are skipped, since -1 is never >= p.
            if (eq[b] >= p) {
                G[p][eq[b] - p] += element[count * a + b];
            }
        }
    }
}

void BuildFesGlobalArrays(FesContext& ctx)
{
    FesProgress("Building global arrays...");
    ctx.kase.loadCase = 0;
    ctx.kase.bandWidth = FesBandWidth(ctx);
    int32_t n = ctx.kase.equationCount;
    if (n < 1 || !FesBandStorageFits(ctx.kase.bandWidth, n)) {
        // Tells the two causes apart: 0 for a model without free equations, 1 for too much
        // storage.
        FesModelTooLarge = n < 1 ? 0 : 1;
        FesReportError(ctx, FES_ERR_ASSEMBLY);
        return;
    }
    ctx.system.K = ZeroDenseMatrix(NewDenseMatrix(n, ctx.kase.bandWidth));
    // An F created by AddFesNodeLoad already carries point loads and is kept with its single
    // column; otherwise there is one column per load case.
    if (ctx.system.F == nullptr) {
        ctx.system.F = ZeroDenseMatrix(NewDenseMatrix(n, std::max(ctx.kase.loadCaseCount, 1)));
        ctx.kase.loadCaseCount = std::max(ctx.kase.loadCaseCount, 1);
    }
    if (ctx.system.K == nullptr || ctx.system.F == nullptr) {
        FesReportError(ctx, FES_ERR_ASSEMBLY);
        return;
    }
    // The counter lives in ctx because the element pass reads it to pick the strains. It ends
    // equal to loadCaseCount, so a later pass that reads strains must set it again.
    for (ctx.kase.loadCase = 0; ctx.kase.loadCase < ctx.kase.loadCaseCount; ++ctx.kase.loadCase) {
        bool first = ctx.kase.loadCase == 0;
        int column = ctx.kase.loadCase;
        double* const* F = ctx.system.F->row;
        bool assembled = RunFesElementPass(
            ctx, FesRequestBits(ctx.kase.fesType, first), false,
            [&](const FesSlots& slots, const int32_t* eq, int count) {
                for (int a = 0; a < count; ++a) {
                    if (eq[a] >= 0) {
                        F[eq[a]][column] += slots.F[a];
                    }
                }
                // Adding K in every load case would multiply the stiffness by their number.
                if (first) {
                    AddFesBandedMatrix(ctx.system.K, slots.K.data(), eq, count);
                }
            });
        if (!assembled) {
            FesReportError(ctx, FES_ERR_ASSEMBLY);
            return;
        }
    }
}

void SolveFesStatic(FesContext& ctx)
{
    FesProgress("Solving...");
    if (SolveBandedDenseMatrix(ctx.system.K, ctx.system.F) == 0) {
        // A stop by the user also ends the solver with 0 and is not reported as an error. K is
        // released only after success.
        if (FesUserStopped.load() == 0) {
            FesReportError(ctx, FES_ERR_SOLVER);
        }
        return;
    }
    FreeDenseMatrix(ctx.system.K);
    ctx.system.K = nullptr;
}
