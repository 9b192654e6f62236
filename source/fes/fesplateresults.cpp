// The plate results of the FE solver: the static result phases (node items
// with displacements, element force resultants and the laminate's response or
// failure at every element, stiffener items, extremes with their positions),
// the buckling and natural-frequency results, and the temporary loading of an
// element's force resultants.
#include "fes/fes_internal.h"

#include "analysis/analysis.h"
#include "beam/beam.h"
#include "failure/failure.h"
#include "laminate/laminate.h"
#include "special/special.h"
#include "startup/startup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

// Copies of the plate model's grid coordinates, filled in RunPlateResultPhases. As copies they
// keep their contents when FreePlateNodeCoordinates clears the lists in the context.
std::vector<double> PlateGridXArray;
std::vector<double> PlateGridYArray;

namespace {

// The limit between real numbers and missing ones: DBL_MAX marks a value that was never set, and
// AsLoad treats a magnitude above this limit as missing. The extremes scan also uses it as the
// start value of its rows, so a row still holding exactly this number was never updated.
constexpr double kNotGiven = 0.98 * DBL_MAX;

// Turns a missing value into 0, for use where a number is needed in any case. The sign does not
// matter, so -DBL_MAX gives 0 as well, and so does an infinity, while a value of exactly kNotGiven
// passes unchanged.
double AsLoad(double value)
{
    return std::fabs(value) > kNotGiven ? 0.0 : value;
}

// Node record flags.
enum : int32_t {
    NODE_POINT_LOAD = 0x2000,
    NODE_BEAM = 0x4000,
    NODE_LINE_LOAD = 0x8000,
};

// What one mesh node reports. A node reports at most one plate or shell element and one beam, each
// given by its index in the context's element list, with -1 for none. LinkPlateNodeElements sets
// the links before the other steps use them.
struct PlateNodeResult {
    Handle item = nullptr;
    int32_t flags = 0;
    int32_t element = -1;         // plate or shell element reported here
    int32_t beam = -1;            // stiffener beam reported here
    double pointForce = 0.0;      // force of the point load in the element reported here
    double displacement[6] = {};
};

// One record per element, at the element's own index. Both arrays must start at zero: the averages
// are built up by adding, and elements that do not deliver all eight resultants leave the others
// at 0.
struct PlateElementResult {
    // A beam fills only places 0, 3, 5 and 6 of this list, for its axial force, bending moment,
    // torque and transverse force.
    double values[8] = {};        // Nx, Ny, Nxy, Mx, My, Mxy, Qx, Qy
    double average[8] = {};       // six mean node displacements, centre x, y
};

// The working state of one run of RunPlateResultPhases, handed from step to step. The context is
// borrowed, and the nodes and elements vectors run parallel to the context's own lists, so one
// index serves both.
struct PlateResultRecord {
    FesContext* ctx = nullptr;
    Handle result = nullptr;      // the IT_PFEARES item
    Handle laminate = nullptr;
    int32_t laminateType = -1;
    Handle section = nullptr;
    SectionWork sectionWork;
    // Set once sectionWork holds the computed section properties, so that many beams share one
    // computation.
    bool sectionReady = false;
    std::vector<PlateNodeResult> nodes;
    std::vector<PlateElementResult> elements;
    // Smallest laminate reserve factor met so far in the laminate phase. The failure texts on the
    // result item belong to this value, so both must change together.
    double smallestRF = DBL_MAX;

    // The test for a negative type is needed because -1 has every bit set and would otherwise pass
    // as a metal sandwich.
    bool MetalSandwich() const { return laminateType >= 0 && (laminateType & LT_SANDW_METAL) != 0; }
};

// Resultant k of an element's pre-stress goes to column list[k].
const int kPlateCopy[5] = {3, 4, 5, 7, 6};
// The last two entries are swapped because the elements deliver the transverse forces in the order
// Qy, Qx. Resultant 6 thus goes to column 7 and resultant 7 to column 6; the plate list does the
// same with its resultants 3 and 4.
const int kShellCopy[8] = {0, 1, 2, 3, 4, 5, 7, 6};
// The four beam resultants go to the columns of Nx, Mx, Mxy and Qx. BeamForcesAndStrains reads
// them back from the same places, so the two lists must agree.
const int kBeamCopy[4] = {0, 3, 5, 6};

// The extremes table: result, x and y variables; source variable and a second
// source; the position of the source (node or element centre); largest or
// smallest, compared by value or by absolute value.
enum ExtremeFlag : int {
    EX_LARGEST = 0x40,
    EX_SMALLEST = 0x80,
    EX_ABSOLUTE = 0x200,
};

// One row of the scan in ScanAndWritePlateExtremes. A second source of -1 means there is none;
// with two sources, such as the top and bottom stress, the more extreme of both is kept. atNode
// selects the node's own x and y instead of the element centre.
struct PlateExtremesRow {
    int result, x, y;
    int source, second;
    bool atNode;
    int flags;
};

// Makes two table rows from one quantity, first the largest and then the smallest value, with the
// names of the result and position variables pasted together from res and tag.
#define EX_PAIR(src, second, atNode, res, tag)                                                                     \
    {VRT_##res##_max, VRT_x_max_##tag, VRT_y_max_##tag, src, second, atNode, EX_LARGEST},                          \
    {                                                                                                              \
        VRT_##res##_min, VRT_x_min_##tag, VRT_y_min_##tag, src, second, atNode, EX_SMALLEST                        \
    }

// The order of the rows does not affect the results, since each row is tracked on its own. The
// scan's working list is built from this table and shares its indexes.
const PlateExtremesRow kExtremes[] = {
    EX_PAIR(VRT_w, -1, true, w, w),
    EX_PAIR(VRT_phix, -1, true, phix, phix),
    EX_PAIR(VRT_phiy, -1, true, phiy, phiy),
    EX_PAIR(VRT_Mx, -1, false, Mx, Mx),
    EX_PAIR(VRT_My, -1, false, My, My),
    EX_PAIR(VRT_Mxy, -1, false, Mxy, Mxy),
    EX_PAIR(VRT_Qx, -1, false, Qx, Qx),
    EX_PAIR(VRT_Qy, -1, false, Qy, Qy),
    EX_PAIR(VRT_sig_zx, -1, false, sigzx, sigzx),
    EX_PAIR(VRT_sig_yz, -1, false, sigyz, sigyz),
    EX_PAIR(VRT_sig_pr, -1, false, sigpr, sigpr),
    EX_PAIR(VRT_Nx, -1, false, Nx, Nx),
    EX_PAIR(VRT_Ny, -1, false, Ny, Ny),
    EX_PAIR(VRT_Nxy, -1, false, Nxy, Nxy),
    EX_PAIR(VRT_sig_xt, VRT_sig_xb, false, sigx, sigx),
    EX_PAIR(VRT_sig_yt, VRT_sig_yb, false, sigy, sigy),
    EX_PAIR(VRT_sig_xyt, VRT_sig_xyb, false, sigxy, sigxy),
    {VRT_RF_crit, VRT_x_RF_crit, VRT_y_RF_crit, VRT_RF, -1, false, EX_SMALLEST},
    EX_PAIR(VRT_c_sigx, -1, false, c_sigx, c_sigx),
    EX_PAIR(VRT_c_sigzx, -1, false, c_sigzx, c_sigzx),
    EX_PAIR(VRT_c_sigyz, -1, false, c_sigyz, c_sigyz),
    EX_PAIR(VRT_c_sigpr, -1, false, c_sigpr, c_sigpr),
    {VRT_sig_eq_f_max, VRT_x_max_sig_eq_f, VRT_y_max_sig_eq_f, VRT_sig_eq_f, -1, false, EX_LARGEST},
    {VRT_max_efx, VRT_x_max_efx, VRT_y_max_efx, VRT_efx, -1, false, EX_LARGEST},
    {VRT_max_efy, VRT_x_max_efy, VRT_y_max_efy, VRT_efy, -1, false, EX_LARGEST},
    {VRT_max_efs, VRT_x_max_efs, VRT_y_max_efs, VRT_efs, -1, false, EX_LARGEST},
    {VRT_min_efx, VRT_x_min_efx, VRT_y_min_efx, VRT_efx, -1, false, EX_SMALLEST},
    {VRT_min_efy, VRT_x_min_efy, VRT_y_min_efy, VRT_efy, -1, false, EX_SMALLEST},
    {VRT_min_efs, VRT_x_min_efs, VRT_y_min_efs, VRT_efs, -1, false, EX_SMALLEST},
    {VRT_eps1_max, VRT_x_eps1_max, VRT_y_eps1_max, VRT_eps1_lmax, -1, false, EX_LARGEST},
    {VRT_eps2_max, VRT_x_eps2_max, VRT_y_eps2_max, VRT_eps2_lmax, -1, false, EX_LARGEST},
    {VRT_gam12_max, VRT_x_gam12_max, VRT_y_gam12_max, VRT_gam12_lmax, -1, false, EX_LARGEST | EX_ABSOLUTE},
    {VRT_sig1_max, VRT_x_sig1_max, VRT_y_sig1_max, VRT_sig1_lmax, -1, false, EX_LARGEST},
    {VRT_sig2_max, VRT_x_sig2_max, VRT_y_sig2_max, VRT_sig2_lmax, -1, false, EX_LARGEST},
    {VRT_tau12_max, VRT_x_tau12_max, VRT_y_tau12_max, VRT_tau12_lmax, -1, false, EX_LARGEST | EX_ABSOLUTE},
    {VRT_eps1_min, VRT_x_eps1_min, VRT_y_eps1_min, VRT_eps1_lmin, -1, false, EX_SMALLEST},
    {VRT_eps2_min, VRT_x_eps2_min, VRT_y_eps2_min, VRT_eps2_lmin, -1, false, EX_SMALLEST},
    {VRT_sig1_min, VRT_x_sig1_min, VRT_y_sig1_min, VRT_sig1_lmin, -1, false, EX_SMALLEST},
    {VRT_sig2_min, VRT_x_sig2_min, VRT_y_sig2_min, VRT_sig2_lmin, -1, false, EX_SMALLEST},
};
#undef EX_PAIR
// Guards the row count when the table is edited: 21 pairs give 42 rows, and the 18 single rows
// bring it to 60.
static_assert(sizeof kExtremes / sizeof kExtremes[0] == 60);

// Replaces the case's plate results by a new, current IT_PFEARES.
Handle ResetPlateResultItems()
{
    // The old items go first, so that one result item is left. Handles to an earlier result are no
    // longer valid after this call.
    DeleteStoreItemsOfType(IT_PFEARES);
    return CreateStoreItem(IT_PFEARES);
}

// Progress of a laminate phase every `stepPercent` percent of the nodes, with
// the stop check; false once the user stopped the run.
class PhaseProgress {
public:
    // The step is a whole number of nodes, rounded down: 250 nodes at 8 percent give 20. With 10
    // nodes at 5 percent it becomes 0, which Report replaces by 1. The format string is kept as a
    // pointer and must outlive the object.
    PhaseProgress(const char* format, std::size_t count, int stepPercent)
        : format_(format), count_(count), step_(stepPercent * count / 100)
    {
    }
    // Call it with rising indexes. The user's stop is looked for only when a progress text is due,
    // so between two reports the answer is true without a check.
    bool Report(std::size_t index)
    {
        if (index == 0 || index >= threshold_) {
            char text[96];
            // The percentage comes from the threshold and not from the index. With 250 nodes and a
            // step of 20, the report at index 20 shows 20 * 100 / 250 = 8.
            std::snprintf(text, sizeof text, format_, static_cast<int>(threshold_ * 100 / std::max<std::size_t>(count_, 1)));
            FesProgress(text);
            threshold_ += step_ == 0 ? 1 : step_;
            return FesCheckUserStop() == 0;
        }
        return true;
    }

private:
    const char* format_;
    std::size_t count_;
    std::size_t step_;
    std::size_t threshold_ = 0;
};

// Node items with their displacements; element averages; the element links.
void InitPlateResultPhase(PlateResultRecord& record)
{
    // Has to run after LinkPlateNodeElements, which sizes and clears the records, and before
    // RecoverPlateElementResults, which can free the solution matrix read here.
    FesContext& ctx = *record.ctx;
    // The solved displacements stand in column 0 of F, with one row per equation.
    double* const* U = ctx.system.F->row;
    for (std::size_t n = 0; n < ctx.nodes.size(); ++n) {
        PlateNodeResult& node = record.nodes[n];
        for (int k = 0; k < 6; ++k) {
            // Each node has six consecutive entries in the equation list, so node 3 uses entries
            // 18 to 23. A negative number means that the freedom has no equation, and its
            // displacement is taken as 0.
            int32_t eq = ctx.system.equations[6 * n + k];
            node.displacement[k] = eq >= 0 ? U[eq][0] : 0.0;
        }
    }
    for (std::size_t index = 0; index < ctx.elements.size(); ++index) {
        const FesElement& e = ctx.elements[index];
        int count = FesElementTypeRow(e.type).nodeCount;
        PlateElementResult& result = record.elements[index];
        for (int i = 0; i < count; ++i) {
            const PlateNodeResult& node = record.nodes[e.nodes[i]];
            for (int k = 0; k < 6; ++k) {
                // Dividing each share by the node count while adding gives the mean without a
                // second pass: with four nodes, each adds a quarter of its value.
                result.average[k] += node.displacement[k] / count;
            }
            result.average[6] += ctx.nodes[e.nodes[i]].x / count;
            result.average[7] += ctx.nodes[e.nodes[i]].y / count;
        }
    }
    const int nodeVars[5] = {VRT_u, VRT_v, VRT_w, VRT_phix, VRT_phiy};
    const int elementVars[5] = {VRT_ue, VRT_ve, VRT_we, VRT_phixe, VRT_phiye};
    for (std::size_t n = 0; n < ctx.nodes.size(); ++n) {
        PlateNodeResult& node = record.nodes[n];
        // Set again for each node, so that every node item is created with the result item as the
        // current one. ScanAndWritePlateExtremes later finds the node items among the children of
        // the result.
        SetCurrentItem(record.result);
        node.item = CreateStoreItem(IT_PFEARESXY);
        for (int k = 0; k < 5; ++k) {
            SetItemDoubleVar(node.displacement[k], nodeVars[k], node.item);
        }
        SetItemIntVar(VRT_node, static_cast<int>(n), node.item);
        SetItemDoubleVar(ctx.nodes[n].x, VRT_x, node.item);
        SetItemDoubleVar(ctx.nodes[n].y, VRT_y, node.item);
        // Nodes that report no element get no centre position and no element means, but their own
        // displacements still take part in the extremes.
        if (node.element >= 0) {
            const PlateElementResult& e = record.elements[node.element];
            for (int k = 0; k < 5; ++k) {
                SetItemDoubleVar(e.average[k], elementVars[k], node.item);
            }
            SetItemDoubleVar(e.average[6], VRT_xe, node.item);
            SetItemDoubleVar(e.average[7], VRT_ye, node.item);
        }
    }
}

// Computes each element's force resultants from the displacements of its nodes, sorts them into
// the common order of eight columns, and then writes them to the items of the reporting nodes. The
// node items must already exist.
void RecoverPlateElementResults(PlateResultRecord& record)
{
    FesContext& ctx = *record.ctx;
    // One set of slots serves all elements, so whatever an element needs has to be filled in
    // afresh on each turn of the loop.
    FesSlots slots;
    int32_t eq[60];
    double* const* U = ctx.system.F->row;
    for (std::size_t index = 0; index < ctx.elements.size(); ++index) {
        const FesElement& e = ctx.elements[index];
        int count = GetFesElementEquations(ctx, e, eq);
        for (int a = 0; a < count; ++a) {
            slots.displacement[a] = eq[a] >= 0 ? U[eq[a]][0] : 0.0;
        }
        // Without clearing, resultants of the previous element could remain in places that this
        // element type does not write.
        slots.prestress.fill(0.0);
        FesElementTypeRow(e.type).compute(ctx, e, slots, FES_REQ_PRESTRESS);
        // Type 1 delivers five resultants and no membrane forces, so Nx, Ny and Nxy stay 0 for it.
        // Type 2 delivers all eight, and the remaining type, the beam, four.
        const int* copy = e.type == 1 ? kPlateCopy : e.type == 2 ? kShellCopy : kBeamCopy;
        int copies = e.type == 1 ? 5 : e.type == 2 ? 8 : 4;
        for (int k = 0; k < copies; ++k) {
            record.elements[index].values[copy[k]] = slots.prestress[k];
        }
    }
    // The displacements are not needed any more in this run, so the matrix is released here,
    // except for fesType 6. The pointer is cleared with it, because RunPlateResultPhases tests it
    // before use.
    if (ctx.kase.fesType != 6) {
        FreeDenseMatrix(ctx.system.F);
        ctx.system.F = nullptr;
    }
    const int forceVars[8] = {VRT_Nx, VRT_Ny, VRT_Nxy, VRT_Mx, VRT_My, VRT_Mxy, VRT_Qx, VRT_Qy};
    for (const PlateNodeResult& node : record.nodes) {
        if (node.element < 0) {
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            SetItemDoubleVar(record.elements[node.element].values[k], forceVars[k], node.item);
        }
    }
}

// The stress, face-strain and layer extremes of the laminate's response to the
// loading into the node item.
void StorePlateLaminateResponse(Handle loading, Handle item, int32_t laminateType)
{
    // Tested for a negative type for the same reason as in MetalSandwich: an unknown type of -1
    // would match every bit.
    bool sandwich = laminateType >= 0 && (laminateType & (4 | 8 | 16 | 32)) != 0;
    double theta = GetDoubleVar(VRG_LamAngle);
    Handle response = LamFindLoadResponse(loading, theta);
    Handle part = response != nullptr ? LamFindLoadResponsePart(response, 0) : nullptr;
    // Without a response to this loading nothing is written, and the node item keeps these
    // variables unset.
    if (part == nullptr) {
        return;
    }
    struct Copy {
        int target, plain, sandwich;
    };
    // Each row names the target and its source for a plain laminate and for a sandwich. A plain
    // laminate gives the same stress to top and bottom, while a sandwich has separate values for
    // its top and bottom face.
    const Copy copies[] = {
        {VRT_sig_xt, VRL_sig_x, VRL_sig_ft_x},          {VRT_sig_xb, VRL_sig_x, VRL_sig_fb_x},
        {VRT_sig_yt, VRL_sig_y, VRL_sig_ft_y},          {VRT_sig_yb, VRL_sig_y, VRL_sig_fb_y},
        {VRT_sig_xyt, VRL_sig_s, VRL_sig_ft_s},         {VRT_sig_xyb, VRL_sig_s, VRL_sig_fb_s},
        {VRT_sig_zx, VRL_sig_zx_max, VRL_sig_zx_max},   {VRT_sig_yz, VRL_sig_yz_max, VRL_sig_yz_max},
        {VRT_sig_pr, VRL_sig_prns_max, VRL_sig_prns_max},
    };
    for (const Copy& c : copies) {
        // A missing stress is stored as 0, so it enters the extremes scan as a number and not as a
        // gap.
        SetItemDoubleVar(AsLoad(GetItemDoubleVar(sandwich ? c.sandwich : c.plain, part)), c.target, item);
    }
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    if (sandwich) {
        Handle core = LamEnsureClassified(laminate);
        if (core != nullptr) {
            double values[3] = {}, z[3] = {};
            // Fills the two transverse shear stresses and the principal stress of the core, in the
            // order in which they are stored below.
            LayerMaxTransverseShear(core, loading, theta, values, z);
            SetItemDoubleVar(values[0], VRT_c_sigzx, item);
            SetItemDoubleVar(values[1], VRT_c_sigyz, item);
            SetItemDoubleVar(values[2], VRT_c_sigpr, item);
        }
        if ((laminateType & LT_SANDW_METAL) != 0) {
            EvaluateMetalSandwichPlateElement(theta, loading, laminate, item);
        }
    }
    const int faceSources[3] = {VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s};
    const int faceTargets[3] = {VRT_efx, VRT_efy, VRT_efs};
    for (int k = 0; k < 3; ++k) {
        double value = GetItemDoubleVar(faceSources[k], part);
        // Unlike the stresses above, a missing face strain is left unset instead of becoming 0, so
        // the extremes scan can pass over it.
        if (value < kNotGiven) {
            SetItemDoubleVar(value, faceTargets[k], item);
        }
    }
    // The layer extremes: bottom, middle and top values of six quantities.
    const int layerVars[6][3] = {{VRY_eps_1b, VRY_eps_1m, VRY_eps_1t}, {VRY_eps_2b, VRY_eps_2m, VRY_eps_2t},
                                 {VRY_eps_6b, VRY_eps_6m, VRY_eps_6t}, {VRY_sig_1b, VRY_sig_1m, VRY_sig_1t},
                                 {VRY_sig_2b, VRY_sig_2m, VRY_sig_2t}, {VRY_sig_6b, VRY_sig_6m, VRY_sig_6t}};
    const int maxTargets[6] = {VRT_eps1_lmax, VRT_eps2_lmax, VRT_gam12_lmax, VRT_sig1_lmax, VRT_sig2_lmax, VRT_tau12_lmax};
    // A -1 marks the shear strain and shear stress, for which no smallest value is stored;
    // kExtremes has no row for one either.
    const int minTargets[6] = {VRT_eps1_lmin, VRT_eps2_lmin, -1, VRT_sig1_lmin, VRT_sig2_lmin, -1};
    double largest[6], smallest[6];
    // The start values lie at the far ends, so the first value read replaces both. They must never
    // reach the item, which is why `any` guards the writing below.
    std::fill_n(largest, 6, -DBL_MAX);
    std::fill_n(smallest, 6, DBL_MAX);
    bool any = false;
    for (Handle layer = laminate != nullptr ? FirstChild(laminate) : nullptr; layer != nullptr; layer = layer->next) {
        if (layer->type != IT_LAYER) {
            continue;
        }
        // The layer is made current before its response is requested. The laminate is made current
        // again after the loop, so that the caller's selection is restored.
        SetCurrentItem(layer);
        Handle layerResponse = LayerGetLoadResponse(theta, loading, 24);
        if (layerResponse == nullptr) {
            continue;
        }
        any = true;
        for (int q = 0; q < 6; ++q) {
            for (int var : layerVars[q]) {
                // A missing value counts as 0 in both extremes: the values 5, 7 and a missing one
                // give a largest of 7 and a smallest of 0.
                double value = AsLoad(GetItemDoubleVar(var, layerResponse));
                largest[q] = std::max(largest[q], value);
                smallest[q] = std::min(smallest[q], value);
            }
        }
    }
    for (int q = 0; any && q < 6; ++q) {
        SetItemDoubleVar(largest[q], maxTargets[q], item);
        if (minTargets[q] >= 0) {
            SetItemDoubleVar(smallest[q], minTargets[q], item);
        }
    }
    if (laminate != nullptr) {
        SetCurrentItem(laminate);
    }
}

// The mean of the beam's force resultants; the section strains of the four
// section forces (axial force, bending moment, torque, transverse force)
// through the inverted section stiffness.
void BeamForcesAndStrains(const PlateResultRecord& record, const PlateNodeResult& node, double forces[8],
                          double strains[6])
{
    // Expects a node with a beam, since node.beam is used as an index without a test.
    std::copy_n(record.elements[node.beam].values, 8, forces);
    const std::array<double, 4>& D = record.ctx->plate.beamD;
    std::fill_n(strains, 6, 0.0);
    const int source[4] = {0, 3, 5, 6};
    double sectionStrain[4];
    for (int k = 0; k < 4; ++k) {
        // Strain is force over stiffness: an axial force of 1000 with a stiffness of 5e6 gives
        // 2e-4. A stiffness of 0 gives a strain of 0 and avoids the division.
        sectionStrain[k] = D[k] != 0.0 ? forces[source[k]] / D[k] : 0.0;
    }
    // The section evaluation has its own strain order, so the axial strain goes to place 0, the
    // transverse strain to 2 and the curvature to 3. The other places stay 0.
    strains[0] = sectionStrain[0];
    strains[2] = sectionStrain[3];
    strains[3] = sectionStrain[1];
}

// Shared by the response and the failure evaluation: creates the stiffener item under the result
// and stores what both have in common. The response array must be filled before the call. The
// returned item lets the failure evaluation add its reserve factors and texts.
Handle CreatePlateBeamItem(const PlateResultRecord& record, const PlateNodeResult& node, const double* response)
{
    const FesContext& ctx = *record.ctx;
    const FesElement& beam = ctx.elements[node.beam];
    SetCurrentItem(record.result);
    Handle item = CreateStoreItem(IT_PFEARBEAM);
    SetItemDoubleVar(response[8], VRTB_tauzx, item);
    SetItemDoubleVar(response[6], VRTB_epsxmax, item);
    SetItemDoubleVar(response[7], VRTB_epsxmin, item);
    SetItemDoubleVar(response[1], VRTB_Qx, item);
    // Slot 1 is the node at which LinkPlateNodeElements reports the beam, so the stored position
    // is that of the reporting node. The centre is the mean of both ends: x values of 100 and 120
    // give 110.
    const FesNode& first = ctx.nodes[beam.nodes[1]];
    const FesNode& second = ctx.nodes[beam.nodes[0]];
    SetItemDoubleVar(first.x, VRTB_x, item);
    SetItemDoubleVar(first.y, VRTB_y, item);
    SetItemDoubleVar((first.x + second.x) / 2.0, VRTB_xe, item);
    SetItemDoubleVar((first.y + second.y) / 2.0, VRTB_ye, item);
    return item;
}

void PrepareSection(PlateResultRecord& record)
{
    // Computes the section on first use and only once per run, since all stiffeners share one
    // section. A plate without beams never pays for it.
    if (!record.sectionReady && record.section != nullptr) {
        SetCurrentItem(record.section);
        ComputeCrossSectionProperties(record.sectionWork);
        record.sectionReady = true;
    }
}

void EvaluatePlateBeamResponse(PlateResultRecord& record, const PlateNodeResult& node)
{
    PrepareSection(record);
    double forces[8], strains[6], response[STIFFENER_RESPONSE_SLOTS];
    // Cleared first, so that a slot which the evaluation does not write is stored as 0 and not as
    // a random number.
    std::fill_n(response, STIFFENER_RESPONSE_SLOTS, 0.0);
    BeamForcesAndStrains(record, node, forces, strains);
    EvalSectionResponse(record.sectionWork, strains, forces, response);
    CreatePlateBeamItem(record, node, response);
}

void EvaluatePlateBeamFailure(PlateResultRecord& record, const PlateNodeResult& node)
{
    PrepareSection(record);
    double forces[8], strains[6], response[STIFFENER_RESPONSE_SLOTS];
    std::fill_n(response, STIFFENER_RESPONSE_SLOTS, 0.0);
    for (int k = 15; k <= 20; ++k) {
        // Slots 15 to 18 are the reserve factors stored below. They start at DBL_MAX, meaning no
        // result, because a 0 would look like the most critical value; StorePlateBeamCritical
        // skips DBL_MAX.
        response[k] = DBL_MAX;
    }
    std::string texts[STIFFENER_TEXTS];
    BeamForcesAndStrains(record, node, forces, strains);
    AnalyseSectionWallLaminates(record.sectionWork, strains, forces, response, texts);
    Handle item = CreatePlateBeamItem(record, node, response);
    const std::pair<int, int> values[] = {
        {VRTB_RF, 15}, {VRTB_RF_TopFlange, 16}, {VRTB_RF_Web, 17}, {VRTB_RF_BotFlange, 18}};
    for (const auto& [var, slot] : values) {
        SetItemDoubleVar(response[slot], var, item);
    }
    const std::pair<int, int> textVars[] = {{VRTB_CL, 1},           {VRTB_FM, 2},
                                            {VRTB_CL_TopFlange, 3}, {VRTB_CL_Web, 4},
                                            {VRTB_CL_BotFlange, 5}, {VRTB_FM_TopFlange, 6},
                                            {VRTB_FM_Web, 7},       {VRTB_FM_BotFlange, 8}};
    for (const auto& [var, slot] : textVars) {
        SetItemStringVar(var, item, texts[slot].c_str());
    }
}

// The laminate's first-ply failure under the current loading into the node
// item: its reserve factor, failure mode and critical layers; the plate's
// failure texts and smallest reserve factor when it is the most critical so
// far; for a metal sandwich the element centre as the position of every
// governing row this evaluation updated.
void StorePlateNodeFailure(PlateResultRecord& record, const PlateNodeResult& node)
{
    // No current failure result means that the reserve factor and texts of this node stay unset.
    Handle rf = GetCurrentItem(IT_LAMRESRF);
    if (rf != nullptr) {
        // The reserve factor is evaluated before the three reads, which take the value, the
        // failure mode and the critical layers from the same result.
        EvaluateVar(VRL_RF);
        double RF = GetDoubleVar(VRL_RF);
        const char* mode = GetStringVar(VRL_FailureMode);
        const char* layers = GetStringVar(VRL_CritLayers);
        SetItemDoubleVar(RF, VRT_RF, node.item);
        SetItemStringVar(VRT_Fm, node.item, mode);
        SetItemStringVar(VRT_CL, node.item, layers);
        if (IsMoreCriticalRF(RF, record.smallestRF) == 1) {
            SetItemStringVar(VRT_FailMode, record.result, mode);
            SetItemStringVar(VRT_CrLayer, record.result, layers);
            record.smallestRF = RF;
        }
    }
    if (record.MetalSandwich()) {
        const PlateElementResult& e = record.elements[node.element];
        for (MetalSandwichFeRow& row : MetalSandwichFeSummary) {
            if (row.flag != 0) {
                row.x = e.average[6];
                row.y = e.average[7];
                // Clearing the flag ties the row to this element. If it stayed set, the next
                // element would overwrite the position although it had not changed the row.
                row.flag = 0;
            }
        }
    }
}

// Metal sandwich plates: flag 0x8000 on the nodes of the plate load's line
// loads and flag 0x2000 with the force on the node reporting the element that
// holds a point load; the governing rows start undefined.
void MarkPlateLocalLoadNodes(PlateResultRecord& record)
{
    const FesContext& ctx = *record.ctx;
    const FesPlateModel& plate = ctx.plate;
    std::vector<int32_t> lineNodes;
    // Bit 2 stands for a line load along y = yq and bit 4 for one along x = xq. With both set, a
    // node on the crossing is in the list twice, which does no harm because the flag is only set.
    if (plate.loadBits & 2) {
        lineNodes = FindFesNodes(ctx, 2, 0.0, plate.yq, 0.0);
    }
    if (plate.loadBits & 4) {
        std::vector<int32_t> more = FindFesNodes(ctx, 1, plate.xq, 0.0, 0.0);
        lineNodes.insert(lineNodes.end(), more.begin(), more.end());
    }
    for (int32_t n : lineNodes) {
        record.nodes[n].flags |= NODE_LINE_LOAD;
    }
    Handle load = GetCurrentItem(IT_PLATELOAD);
    Handle current = GetCurrentItem(IT_PLATE);
    if (load != nullptr && current != nullptr) {
        for (const FesPlatePointLoad& p : LocateFesPlatePointLoads(load, current, ctx)) {
            // A point load that lies in no element has a negative index and is left out.
            if (p.element >= 0) {
                // Slot 2 is the node where LinkPlateNodeElements reports a plate or shell element,
                // so the laminate phase meets the flag while it evaluates the loaded element.
                PlateNodeResult& node = record.nodes[ctx.elements[p.element].nodes[2]];
                node.flags |= NODE_POINT_LOAD;
                node.pointForce = p.force;
            }
        }
    }
    ResetMetalSandwichFeSummary();
}

// Runs the laminate of the plate under every reporting element's force
// resultants: its load response, and with `failure` its first-ply failure;
// through a copy of the laminate when the case environment varies through
// the thickness. False when the user stopped the run.
bool RunPlateLaminatePhase(PlateResultRecord& record, bool failure)
{
    // The results are computed and read at laminate angle 0; StorePlateLaminateResponse takes its
    // angle from this same variable.
    SetDoubleVar(VRG_LamAngle, 0.0);
    record.smallestRF = DBL_MAX;
    bool localLoads = failure && record.MetalSandwich();
    if (localLoads) {
        MarkPlateLocalLoadNodes(record);
        // This is global state seen by the laminate evaluation, so it has to be switched off on
        // both ways out of this function, at the end and after a stop by the user.
        MetalSandwichLocalLoad.active = 1;
    }
    bool distributed = IsEnvironmentDistributed() != 0;
    PhaseProgress progress(failure ? "Load response/FPF analysis %-d%%" : "Load response analysis %d%%",
                           record.nodes.size(), failure ? 5 : 8);
    for (std::size_t n = 0; n < record.nodes.size(); ++n) {
        const PlateNodeResult& node = record.nodes[n];
        if (node.element >= 0 && record.laminate != nullptr) {
            Handle loading = CreateVirtualLoading(record.elements[node.element].values);
            // The laminate and the loading are made current before the analysis, which takes no
            // arguments and works on the current items.
            SetCurrentItem(record.laminate);
            SetCurrentItem(loading);
            if (failure) {
                SetIntVar(VRG_ResType, 2);
                if (localLoads) {
                    // Both flags and the force are written for each node, so that the load of one
                    // element does not carry over to the next.
                    MetalSandwichLocalLoad.pointLoad = (node.flags & NODE_POINT_LOAD) != 0;
                    MetalSandwichLocalLoad.lineLoad = (node.flags & NODE_LINE_LOAD) != 0;
                    MetalSandwichLocalLoad.pointForce = node.pointForce;
                }
                if (distributed) {
                    RunAnalysisObject(AO_LAMINATE_MARGINS);
                } else {
                    ApplyFailureSettings();
                }
                // Reads the failure result while it still exists and is current; LamDeleteResults
                // further down removes the laminate's results.
                StorePlateNodeFailure(record, node);
            } else if (distributed) {
                RunAnalysisObject(AO_LAMINATE_STRAINS);
            } else {
                ComputeLaminateStrains();
            }
            StorePlateLaminateResponse(loading, node.item, record.laminateType);
            // The order matters: everything needed has been copied to the node item, then the
            // laminate's results go, and last the temporary loading they belong to. Without this
            // clean-up each node would leave its loading and results in the store.
            SetCurrentItem(record.laminate);
            LamDeleteResults();
            DeleteStoreItem(loading);
        }
        if (node.beam >= 0 && record.section != nullptr) {
            if (failure) {
                EvaluatePlateBeamFailure(record, node);
            } else {
                EvaluatePlateBeamResponse(record, node);
            }
        }
        if (!progress.Report(n)) {
            MetalSandwichLocalLoad.active = 0;
            return false;
        }
    }
    if (localLoads) {
        SetCurrentItem(record.laminate);
        // The closing evaluation of the local loads runs once, after all nodes, and while the
        // local load state is still active.
        AnalyseMetalSandwichLocalLoad(1, DBL_MAX);
        MetalSandwichLocalLoad.active = 0;
    }
    return true;
}

// Walks the node items once and keeps, for each table row, the best value with its position. It
// reads only what the earlier steps stored in the items, so it must come after the laminate phase.
void ScanAndWritePlateExtremes(const PlateResultRecord& record)
{
    struct Working {
        double value, x, y;
    };
    std::vector<Working> work;
    for (const PlateExtremesRow& row : kExtremes) {
        // The start value lies at the losing end, so for rows compared by signed value the first
        // ordinary number replaces it. The position starts as missing.
        work.push_back({(row.flags & EX_LARGEST) ? -kNotGiven : kNotGiven, DBL_MAX, DBL_MAX});
    }
    for (Handle item = FirstChild(record.result); item != nullptr; item = item->next) {
        if (item->type != IT_PFEARESXY) {
            continue;
        }
        for (std::size_t r = 0; r < work.size(); ++r) {
            const PlateExtremesRow& row = kExtremes[r];
            // Both sources compete for the same row: a top stress of 120 and a bottom stress of
            // -150 give 120 for the largest row and -150 for the smallest, both at the same
            // element centre.
            double candidates[2] = {GetItemDoubleVar(row.source, item),
                                    row.second >= 0 ? GetItemDoubleVar(row.second, item) : DBL_MAX};
            for (double c : candidates) {
                // DBL_MAX stands for a variable without a value and also for a row without a
                // second source.
                if (c == DBL_MAX) {
                    continue;
                }
                double current = work[r].value;
                double a = (row.flags & EX_ABSOLUTE) ? std::fabs(c) : c;
                double b = (row.flags & EX_ABSOLUTE) ? std::fabs(current) : current;
                bool better = (row.flags & EX_LARGEST) ? a > b : a < b;
                // The comparison is strict, so among equal values the position of the first item
                // is kept.
                if (better) {
                    work[r] = {c, GetItemDoubleVar(row.atNode ? VRT_x : VRT_xe, item),
                               GetItemDoubleVar(row.atNode ? VRT_y : VRT_ye, item)};
                }
            }
        }
    }
    for (std::size_t r = 0; r < work.size(); ++r) {
        const PlateExtremesRow& row = kExtremes[r];
        // A row that was never updated still holds its start value and is stored as missing,
        // together with its missing position.
        double value = std::fabs(work[r].value) == kNotGiven ? DBL_MAX : work[r].value;
        SetItemDoubleVar(value, row.result, record.result);
        SetItemDoubleVar(work[r].x, row.x, record.result);
        SetItemDoubleVar(work[r].y, row.y, record.result);
    }
}

// A stiffener's reserve factor governs when it is smaller than the plate's.
void StorePlateBeamCritical(const PlateResultRecord& record)
{
    // Needs the plate's critical reserve factor, so it can only run after
    // ScanAndWritePlateExtremes has written it. If the plate has none, the value is DBL_MAX and
    // any smaller stiffener value takes its place.
    double rf = GetItemDoubleVar(VRT_RF_crit, record.result);
    std::string mode = GetItemStringVar(VRT_FailMode, record.result) ? GetItemStringVar(VRT_FailMode, record.result) : "";
    std::string layers = GetItemStringVar(VRT_CrLayer, record.result) ? GetItemStringVar(VRT_CrLayer, record.result) : "";
    bool changed = false;
    for (Handle item = FirstChild(record.result); item != nullptr; item = item->next) {
        if (item->type != IT_PFEARBEAM) {
            continue;
        }
        double beamRF = GetItemDoubleVar(VRTB_RF, item);
        // Stiffeners without a reserve factor or with an infinite one cannot govern. Once the
        // governing value is kNotGiven, no later stiffener replaces it.
        if (beamRF == DBL_MAX || beamRF == DBL_INF || rf == kNotGiven) {
            continue;
        }
        // With 1.8 for the plate and stiffeners of 2.1 and 1.4, the first is passed over and the
        // second governs with its own failure mode and layers. A stiffener value of exactly
        // kNotGiven wins over any number.
        if (beamRF < rf || beamRF == kNotGiven) {
            rf = beamRF;
            const char* fm = GetItemStringVar(VRTB_FM, item);
            const char* cl = GetItemStringVar(VRTB_CL, item);
            mode = fm != nullptr ? fm : "";
            layers = cl != nullptr ? cl : "";
            changed = true;
        }
    }
    if (changed) {
        SetItemDoubleVar(rf, VRT_RF_crit, record.result);
        SetItemStringVar(VRT_FailMode, record.result, mode.c_str());
        SetItemStringVar(VRT_CrLayer, record.result, layers.c_str());
    }
}

// The records of every node and element, with each plate or shell element
// reported at its slot-2 node and each beam at its slot-1 node.
void LinkPlateNodeElements(PlateResultRecord& record)
{
    const FesContext& ctx = *record.ctx;
    // Assigning fresh records also resets the flags and the sums of the averages, which the next
    // step relies on.
    record.nodes.assign(ctx.nodes.size(), PlateNodeResult{});
    record.elements.assign(ctx.elements.size(), PlateElementResult{});
    for (std::size_t index = 0; index < ctx.elements.size(); ++index) {
        const FesElement& e = ctx.elements[index];
        if (e.type == 3) {
            PlateNodeResult& node = record.nodes[e.nodes[1]];
            node.flags |= NODE_BEAM;
            node.beam = static_cast<int32_t>(index);
        } else {
            // If several elements have the same node in slot 2, the last one is reported there.
            record.nodes[e.nodes[2]].element = static_cast<int32_t>(index);
        }
    }
    // A node with a beam but no element of its own, as can happen at an edge, takes the first
    // plate or shell element that has it in slot 1. That element is then reported at two nodes.
    for (PlateNodeResult& node : record.nodes) {
        if (node.beam < 0 || node.element >= 0) {
            continue;
        }
        // The node's index follows from its address, which works because a vector stores its
        // elements without gaps.
        std::size_t n = &node - record.nodes.data();
        for (std::size_t index = 0; index < ctx.elements.size(); ++index) {
            const FesElement& e = ctx.elements[index];
            if (e.type != 3 && e.nodes[1] == static_cast<int32_t>(n)) {
                node.element = static_cast<int32_t>(index);
                break;
            }
        }
    }
}

} // namespace

// Builds a temporary loading with one load part from eight resultants in the order Nx, Ny, Nxy,
// Mx, My, Mxy, Qx, Qy. The caller has to delete it, and gets null when the loading cannot be
// created. Missing resultants become 0.
Handle CreateVirtualLoading(const double resultants[8])
{
    Handle loading = CreateStoreItem(IT_LOADING);
    if (loading == nullptr) {
        return nullptr;
    }
    SetItemStringVar(VRD_Name, loading, "PFEA_VIRT");
    SetItemIntVar(VRD_Type, 2, loading);
    Handle part = CreateStoreItem(IT_LOADPART);
    SetItemIntVar(VRD_Part, 0, part);
    const int vars[8] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3, VRD_q1, VRD_q2};
    for (int k = 0; k < 8; ++k) {
        SetItemDoubleVar(AsLoad(resultants[k]), vars[k], part);
    }
    return loading;
}

// Runs the static result steps in their fixed order on the solved system: linking, displacements,
// resultants, laminate and stiffeners, extremes, governing values. It needs the solution in
// ctx.system.F and, except for fesType 6, has released it on return.
void RunPlateResultPhases(FesContext& ctx)
{
    PlateResultRecord record;
    record.ctx = &ctx;
    record.result = ResetPlateResultItems();
    // Without a result item or a solution there is nothing to report, and the case ends with an
    // error before any step runs.
    if (record.result == nullptr || ctx.system.F == nullptr) {
        FesReportError(ctx, FES_ERR_OUT_OF_MEMORY, FES_PLACE_NODES);
        return;
    }
    PlateGridXArray = ctx.plate.xs;
    PlateGridYArray = ctx.plate.ys;
    record.laminate = MakePlateLaminateCurrent();
    if (record.laminate != nullptr) {
        // The type word is only known once the lay-up is classified.
        LamEnsureClassified(record.laminate);
        record.laminateType = GetItemIntVar(record.laminate, VRL_iLaminateType);
    }
    Handle current = GetCurrentItem(IT_PLATE);
    // A stiffener section is looked up by name only when stiffened is 2. Otherwise the handle
    // stays null and the laminate phase skips its beam evaluation.
    record.section = current != nullptr && ctx.plate.stiffened == 2
                         ? FindItemByTypeName(IT_CROSSEC, GetItemStringVar(VRT_Stiffener, current))
                         : nullptr;
    LinkPlateNodeElements(record);
    InitPlateResultPhase(record);
    RecoverPlateElementResults(record);
    // A zero setting asks for the failure analysis; any other value limits the run to the load
    // response.
    bool failure = GetIntVar(VRG_plate_lrsp) == 0;
    // After a stop the result item stays in the store with what was written so far, but without
    // extremes and governing values.
    if (!RunPlateLaminatePhase(record, failure)) {
        return;
    }
    ScanAndWritePlateExtremes(record);
    if (record.MetalSandwich()) {
        StoreMetalSandwichFeResults(record.result);
    }
    StorePlateBeamCritical(record);
    // The steps before have changed the current items. The result is made current again, because
    // StorePlateGlobalBuckling fetches it that way when fesType is 6.
    SetCurrentItem(record.result);
}

// Selects the laminate and the in-plane load as current items and sets the laminate angle to 0;
// the context is not used.
void PreparePlateInPlaneStep(FesContext&)
{
    MakePlateLaminateCurrent();
    MakePlateInPlaneLoadCurrent();
    SetDoubleVar(VRG_LamAngle, 0.0);
}

// Stores the square roots of the first five eigenvalues, so an eigenvalue of 400 is stored as 20.
// Earlier plate results are replaced, and the eigenvalues are cleared once they are stored.
void StorePlateFrequencies(FesContext& ctx)
{
    Handle result = ResetPlateResultItems();
    const int vars[FES_FREQUENCY_MODES] = {VRT_fq1, VRT_fq2, VRT_fq3, VRT_fq4, VRT_fq5};
    const std::vector<double>& w = ctx.system.eigenvalues;
    for (std::size_t k = 0; k < FES_FREQUENCY_MODES; ++k) {
        // A mode the model does not have, or a negative eigenvalue, has no frequency.
        double value = k < w.size() && w[k] >= 0.0 ? std::sqrt(w[k]) : DBL_MAX;
        SetItemDoubleVar(value, vars[k], result);
    }
    ctx.system.eigenvalues.clear();
}

// Turns the first eigenvalue into buckling loads and a reserve factor, and then compares that with
// the critical reserve factor already on the result item.
void StorePlateGlobalBuckling(FesContext& ctx)
{
    double FoSv = GetDoubleVar(VRG_FoSv), SFg = GetDoubleVar(VRG_SF_g);
    // With fesType 6 the static results are kept and the buckling values are added to the same
    // item. Otherwise a new result replaces the old ones.
    Handle result = ctx.kase.fesType == 6 ? GetCurrentItem(IT_PFEARES) : ResetPlateResultItems();
    if (result == nullptr) {
        FesReportError(ctx, FES_ERR_OUT_OF_MEMORY, FES_PLACE_NODES);
        return;
    }
    double lambda = ctx.system.eigenvalues.empty() ? FES_NO_RESULT : ctx.system.eigenvalues.front();
    const FesPlateModel& plate = ctx.plate;
    double values[5];
    // The eigenvalue scales the applied loads. With lambda 2.5 and Nx 100, the buckling load is
    // 250; with SFg 1.25 and FoSv 1.5, the reserve factor is 2.5 / 1.875, about 1.33.
    if (lambda < DBL_INF) {
        values[0] = lambda * plate.Nx;
        values[1] = lambda * plate.Ny;
        values[2] = lambda * plate.Nxy;
        values[3] = lambda;
        values[4] = lambda / (SFg * FoSv);
    } else {
        // Without a finite factor all five values are infinite, so buckling is shown as not
        // critical instead of as missing.
        std::fill_n(values, 5, DBL_INF);
    }
    const int vars[5] = {VRT_fx, VRT_fy, VRT_fxy, VRT_lambda, VRT_RFB};
    for (int k = 0; k < 5; ++k) {
        SetItemDoubleVar(values[k], vars[k], result);
    }
    ctx.system.eigenvalues.clear();
    double rfCrit = GetItemDoubleVar(VRT_RF_crit, result);
    // VRT_RFB_FPF receives the more critical of buckling and first-ply failure. The failure texts
    // are replaced only when buckling governs, so in the other case those of the static analysis
    // remain.
    if (IsMoreCriticalRF(values[4], rfCrit) == 1) {
        SetItemStringVar(VRT_FailMode, result, "Global buckling");
        SetItemStringVar(VRT_CrLayer, result, "-");
        SetItemDoubleVar(values[4], VRT_RFB_FPF, result);
    } else {
        SetItemDoubleVar(rfCrit, VRT_RFB_FPF, result);
    }
}

// Empties the coordinate lists of the model; the grid arrays at the top of the file are separate
// copies and stay filled.
void FreePlateNodeCoordinates(FesContext& ctx)
{
    ctx.plate.xs.clear();
    ctx.plate.ys.clear();
}
