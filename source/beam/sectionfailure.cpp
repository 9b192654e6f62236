// Beam section failure at recovery points: the beam moment and shear force at
// one position turned into the mid-plane strains and curvatures (forces and
// moments per width for the strip) of the wall laminate at the named points of
// each section kind, each point's laminate analysed for first-ply failure
// under a virtual loading.
#include "beam/beam_internal.h"

#include "failure/failure.h"
#include "laminate/laminate.h"
#include "special/special.h"

#include <cmath>
#include <numbers>

namespace {

// Rates the wall laminates of a beam section against failure, one beam station at a time.
// BeamSectionFailure is the entry: phase 1 builds a SectionFailureRun with the point table, wall
// stiffnesses and a virtual loading, and phase 2 frees it. For each position, ReadPosition puts
// moment, shear force and bending stiffness into the work slots, FillLoadRows turns them into one
// load row per point, and AnalysePoints sends each row through the laminate failure analysis into
// the point's record. Rows, records and names share the point index. The analysis works on the
// current laminate and loading, so the order of the SetCurrentItem calls matters.
constexpr double Pi = std::numbers::pi;
constexpr double OneDegree = 0.017453292519943295;

// Load types of the virtual loading: forces and moments, strains and curvatures.
constexpr int LoadTypeLFM = 2;
constexpr int LoadTypeLSC = 4;

struct PointTable {
    int count;
    int loadType;
    // A true angle only for the circular and elliptic kinds, where FillLoadRows uses it; for the
    // others it merely spaces the points along an axis.
    double step; // degrees between the positions
    const char* names[12];
};

// The recovery points of kinds 1 to 5 by position (row k - 1).
constexpr PointTable PointTables[5] = {
    {2, LoadTypeLFM, 180.0, {"tb", "core"}},
    {8, LoadTypeLSC, 45.0, {"t", "ul", "cl", "ll", "b", "lr", "cr", "ur"}},
    {8, LoadTypeLSC, 45.0, {"t", "ul", "cl", "ll", "b", "lr", "cr", "ur"}},
    {12, LoadTypeLSC, 30.0, {"tc", "tl", "lst", "lsc", "lsb", "bl", "bc", "br", "rsb", "rsc", "rst", "tr"}},
    {9, LoadTypeLSC, 40.0, {"tfl", "tfr", "tfe", "bfl", "bfr", "bfe", "wt", "wc", "wb"}},
};

// Signs per point: position across the neutral axis, shear-flow sign, wall
// curvature sign.
struct PointSigns {
    double z, q, k;
};

// Indexed like the names of the fourth point table row. Entry 3, lsc, is {0, 1, 0}: on the neutral
// axis, with shear flow but neither bending strain nor curvature.
constexpr PointSigns RectangleSigns[12] = {{-1, 0, 1}, {-1, 1, 1},  {-1, 1, 1}, {0, 1, 0},  {1, 1, 1},   {1, 1, -1},
                                           {1, 0, -1}, {1, -1, -1}, {1, -1, 1}, {0, -1, 0}, {-1, -1, 1}, {-1, -1, 1}};
constexpr PointSigns ISigns[9] = {{-1, -1, 1}, {-1, 1, 1},  {-1, 0, 1}, {1, -1, -1}, {1, 1, -1},
                                  {1, 0, -1},  {-1, -1, 0}, {0, 0, 0},  {1, 1, 0}};

// The points of each wall laminate (the second list on laminate 2).
constexpr int RectangleWalls[2][6] = {{0, 1, 5, 6, 7, 11}, {2, 3, 4, 8, 9, 10}};
// The -1 entries pad the shorter list to six, and the loops over the walls skip them.
constexpr int IWalls[2][6] = {{0, 1, 2, 3, 4, 5}, {6, 7, 8, -1, -1, -1}};

// The index order of a LoadRow. The same variables take forces and moments for the strip and
// strains and curvatures for the other kinds, as the load type of the virtual loading says.
constexpr int LoadRowVars[8] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3, VRD_q1, VRD_q2};

using LoadRow = std::array<double, 8>;

// Depends on the section kinds from CS_STRIP to CS_ISECTION being numbered 1 to 5 without gaps;
// any other kind yields null.
const PointTable* TableOf(int kind)
{
    return kind >= CS_STRIP && kind <= CS_ISECTION ? &PointTables[kind - 1] : nullptr;
}

// The strains of a free wall across the beam axis: -(A12 eps_x + B12 kappa_x)/A22.
double TransverseStrain(const WallTerms& w, double epsX, double kappaX)
{
    return w.A22 != 0.0 ? -(w.A12 / w.A22) * epsX - (w.B12 / w.A22) * kappaX : 0.0;
}

// Solves flow = A66 gamma + B16 kappa_x for gamma. A flow of 10 with A66 = 5000 and no B16 gives
// 0.002.
double ShearStrain(const WallTerms& w, double flow, double kappaX)
{
    return w.A66 != 0.0 ? (flow - w.B16 * kappaX) / w.A66 : 0.0;
}

// Carries the mean axes and wall stiffnesses through the integrator's untyped context pointer to
// ShearFlowIntegrand.
struct ElasticFlow {
    double A, B, Ew, Bw;
};

double ShearFlowIntegrand(double phi, void* context)
{
    const auto* e = static_cast<const ElasticFlow*>(context);
    return CurvedWallShearFlow(phi, e->A, e->B, e->Ew, e->Bw);
}

} // namespace

// Lives from phase 1 to phase 2 and is reused for each position in between. The loading is held
// here because loadPart, obtained when it was created, is written to for each analysed point.
struct SectionFailureRun {
    int kind = 0;
    const PointTable* table = nullptr;
    std::vector<SectionPointRecord> records;
    std::vector<LoadRow> rows;
    TemporaryItem loading;
    Handle loadPart = nullptr;
    double localLoad = DBL_MAX; // the first point load when the position is its x
    WallTerms walls[2];
};

namespace {

// The load rows of every point for M, Q and EI_y in work's slots 16, 17, 8.
void FillLoadRows(SectionFailureRun& run, const SectionWork& work)
{
    const auto& s = work.slots;
    double M = s[16], Q = s[17], EI = s[8];
    // Zero bending stiffness gives zero curvature and shear terms instead of a division by zero.
    double kappa = EI != 0.0 ? M / EI : 0.0, chi = EI != 0.0 ? Q / EI : 0.0;
    double ao = s[0], ai = s[1], bo = s[2], bi = s[3];
    const WallTerms& l1 = run.walls[0];
    const WallTerms& l2 = run.walls[1];
    // The rows are reused from one position to the next, and the strip fills only two of its
    // entries.
    for (LoadRow& row : run.rows)
        row.fill(0.0);
    switch (run.kind) {
    case CS_STRIP:
        // The strip is loaded per width: M = 2000 on a width of 50 gives 40. Row 1, the core,
        // stays zero because StripCore works from the shear force directly.
        run.rows[0][3] = ao != 0.0 ? M / ao : 0.0;
        run.rows[0][6] = ao != 0.0 ? Q / ao : 0.0;
        break;
    case CS_CIRCULAR:
    case CS_ELLIPTIC: {
        double Am = (ao + ai) / 2.0, Bm = run.kind == CS_ELLIPTIC ? (bo + bi) / 2.0 : Am;
        ElasticFlow flow{Am, Bm, l1.Ew, l1.Bw};
        for (int i = 0; i < run.table->count; ++i) {
            // Measured from the top of the section. Point 2 of the eight, cl, lies at 90 degrees,
            // where the cosine and with it the bending strain vanish.
            double theta = i * run.table->step * Pi / 180.0;
            double c = std::cos(theta), sn = std::sin(theta);
            double kx = kappa * c;
            double ex, q;
            if (run.kind == CS_CIRCULAR) {
                // The dimensions are diameters, so the mean radius is a quarter of their sum: 50
                // and 46 give 24.
                double R = (ao + ai) / 4.0;
                ex = -R * kx;
                q = EI != 0.0 ? sn * Q * R * (R * l1.Ew - l1.Bw) / EI : 0.0;
            } else {
                // The factor on kappa is the height of the wall point seen under theta on the mean
                // ellipse. At the top it is Bm/2, and for Am = Bm it becomes R cos(theta), as in
                // the circular case.
                ex = -kappa * Bm * Bm * c / (2.0 * std::sqrt(Am * Am * sn * sn + Bm * Bm * c * c));
                // The flow is zero at the top and builds up along the wall, so it is integrated
                // from 0 to theta in steps of one degree and then scaled by Q/EI.
                q = IntegrateTrapezoid({0.0, theta, OneDegree}, ShearFlowIntegrand, &flow) * chi;
            }
            run.rows[i] = {ex, TransverseStrain(l1, ex, kx), ShearStrain(l1, q, kx), kx, 0, 0, 0, 0};
        }
        break;
    }
    case CS_RECTANGULAR:
    case CS_ISECTION: {
        bool isI = run.kind == CS_ISECTION;
        const PointSigns* signs = isI ? ISigns : RectangleSigns;
        const int(*walls)[6] = isI ? IWalls : RectangleWalls;
        // The distance between the mid-planes of the two flanges: an inner height of 46 and a
        // flange of 2 give 48.
        double H = l1.h + bi;
        double flangeMoment = H * l1.Ew / 2.0 - l1.Bw;
        for (int p : walls[0]) {
            if (p < 0)
                continue;
            const PointSigns& sg = signs[p];
            double ex = sg.z * kappa * H / 2.0, kx = sg.k * kappa;
            double width = isI ? (ao - l1.h) / 2.0 : ai * 0.5;
            // The flow grows in proportion to the flange width that feeds it. Points with a q sign
            // of 0, such as tc and tfe, carry none.
            double q = sg.q * chi * width * flangeMoment;
            run.rows[p] = {ex, TransverseStrain(l1, ex, kx), ShearStrain(l1, q, kx), kx, 0, 0, 0, 0};
        }
        for (int p : walls[1]) {
            if (p < 0)
                continue;
            const PointSigns& sg = signs[p];
            double ex = sg.z * kappa * bi / 2.0;
            // Shear flow in the web or side wall: the flange's first moment
            // plus the wall's own above the point, times Q/EI.
            double zSign = isI ? sg.q : sg.k;
            // The single web of the I-section collects the flow of the whole flange, each side
            // wall of the box that of half the mean width.
            double flangePart = isI ? flangeMoment * ao : (l2.h + ai) / 2.0 * flangeMoment;
            double webPart = (H * H - (zSign * bi) * (zSign * bi)) * l2.Ew / 8.0;
            double gamma = (isI ? -1.0 : sg.q) * (flangePart + webPart) * l2.a66 * chi;
            run.rows[p] = {ex, TransverseStrain(l2, ex, 0.0), gamma, 0, 0, 0, 0, 0};
        }
        break;
    }
    default:
        break;
    }
}

// A null result leaves the numbers undefined and the texts as dashes, so the record can still be
// listed under its name.
void FillRecord(SectionPointRecord& record, Handle result, const char* name)
{
    record.rf = result != nullptr ? GetItemDoubleVar(VRL_RF, result) : DBL_MAX;
    record.invRF = result != nullptr ? GetItemDoubleVar(VRL_invRF, result) : DBL_MAX;
    record.ms = result != nullptr ? GetItemDoubleVar(VRL_MS, result) : DBL_MAX;
    record.failureMode = TextOrDash(result != nullptr ? GetItemStringVar(VRL_FailureMode, result) : nullptr);
    record.critLayers = TextOrDash(result != nullptr ? GetItemStringVar(VRL_CritLayers, result) : nullptr);
    record.name = name;
}

// Analyses point p on the laminate of wall w.
void AnalysePoint(SectionFailureRun& run, int p, int w)
{
    Handle laminate = run.walls[w].laminate;
    if (laminate == nullptr || run.loadPart == nullptr)
        return;
    for (int i = 0; i < 8; ++i)
        SetItemDoubleVar(run.rows[p][i], LoadRowVars[i], run.loadPart);
    // The failure evaluation takes no arguments and uses the current items, so both are set just
    // before it.
    SetCurrentItem(run.loading.Get());
    SetCurrentItem(laminate);
    // A metal sandwich strip under the beam's point load at this station has
    // its webs rated for collapse under it; the row starts anew, so that no
    // earlier run's value is reported for this one.
    const MetalSandwichLocalLoadState previous = MetalSandwichLocalLoad;
    if (run.kind == CS_STRIP) {
        EvaluateVar(VRL_iLaminateType);
        if ((GetItemIntVar(laminate, VRL_iLaminateType) & LT_SANDW_METAL) != 0) {
            MetalSandwichFeSummary[MSFE_WEB_COLLAPSE] = {DBL_MAX, 0.0, 0.0, 0};
            if (run.localLoad != DBL_MAX)
                MetalSandwichLocalLoad = {1, 1, 0, run.localLoad};
        }
    }
    Handle result = EvaluateCurrentLaminateFailure();
    // The local load is global state and is put back at once, so that it affects no other
    // laminate's analysis.
    MetalSandwichLocalLoad = previous;
    FillRecord(run.records[p], result, run.table->names[p]);
    // The record must be filled before this point, as the results it is read from are deleted
    // next.
    SetCurrentItem(laminate);
    LamDeleteResults();
}

// The strip's core record: the sandwich core's shear reserve factor under the
// shear force per width, for a sandwich laminate.
void StripCore(SectionFailureRun& run, const SectionWork& work)
{
    SectionPointRecord& core = run.records[1];
    core.name = "core";
    core.failureMode = GetTxiText(TXI_FMODE_SHEAR);
    Handle laminate = run.walls[0].laminate;
    if (laminate == nullptr)
        return;
    SetCurrentItem(laminate);
    EvaluateVar(VRL_iLaminateType);
    int type = GetItemIntVar(laminate, VRL_iLaminateType);
    // For a metal sandwich the core record keeps its undefined factors; just the local load
    // analysis is run.
    if (type & LT_SANDW_METAL) {
        if (run.localLoad != DBL_MAX)
            AnalyseMetalSandwichLocalLoad(0, run.localLoad);
        return;
    }
    if ((type & (LT_SANDWICH | LT_SANDW_HC | LT_SANDW_HM)) == 0)
        return;
    double width = work.slots[0];
    double tau = SandwichCoreShearStress(0, 1, width != 0.0 ? work.slots[17] / width : 0.0);
    SetCurrentItem(laminate);
    double rf = CoreShearRF(tau);
    core.rf = rf;
    // A reserve factor of 2 gives an inverse of 0.5 and a margin of 1.
    core.invRF = rf != DBL_MAX && rf != 0.0 ? 1.0 / rf : DBL_MAX;
    core.ms = rf != DBL_MAX ? rf - 1.0 : DBL_MAX;
    // Counts from zero over the layer children only: if the last layer of the top face has index
    // 2, the core is index 3, the fourth layer.
    int coreLayer = GetItemIntVar(laminate, VRL_iLastFaceT) + 1;
    int n = 0;
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        if (n++ == coreLayer) {
            core.critLayers = TextOrDash(GetItemStringVar(VRY_LCode, layer));
            break;
        }
    }
}

void AnalysePoints(SectionFailureRun& run, const SectionWork& work)
{
    switch (run.kind) {
    case CS_STRIP:
        AnalysePoint(run, 0, 0);
        StripCore(run, work);
        break;
    case CS_CIRCULAR:
    case CS_ELLIPTIC:
        for (int p = 0; p < run.table->count; ++p)
            AnalysePoint(run, p, 0);
        break;
    default: {
        // The same wall lists as in FillLoadRows, so each point is analysed on the laminate whose
        // stiffness produced its strains.
        const int(*walls)[6] = run.kind == CS_ISECTION ? IWalls : RectangleWalls;
        for (int w = 0; w < 2; ++w)
            for (int p : walls[w])
                if (p >= 0)
                    AnalysePoint(run, p, w);
        break;
    }
    }
}

void ReadPosition(SectionFailureRun& run, SectionWork& work, Handle position)
{
    run.localLoad = DBL_MAX;
    double x = GetItemDoubleVar(VRB_x, position);
    Handle part = BeamLoadPartOf(GetCurrentItem(IT_BEAM));
    // An exact comparison, so the local load applies only when the station's x equals the stored
    // load position. Only the first load of the table is considered.
    if (part != nullptr && GetItemTblCount(VRB_aa, part) > 0 && GetItemDoubleTblVar(VRB_aa, part, 0) == x)
        run.localLoad = GetItemTblCount(VRB_aP, part) > 0 ? GetItemDoubleTblVar(VRB_aP, part, 0) : DBL_MAX;
    SetCurrentItem(position);
    // Undefined moments, forces and stiffness count as zero, which keeps DBL_MAX out of the load
    // rows.
    auto defined = [](double value) { return value == DBL_MAX ? 0.0 : value; };
    work.slots[16] = defined(GetItemDoubleVar(VRB_Mx, position));
    work.slots[17] = defined(GetItemDoubleVar(VRB_Qx, position));
    work.slots[18] = defined(GetItemDoubleVar(VRB_wx, position));
    Handle section = work.section;
    work.slots[8] = section != nullptr ? defined(GetItemDoubleVar(VRCS_EIy, section)) : 0.0;
}

} // namespace

const std::vector<SectionPointRecord>* BeamSectionFailure(SectionFailureRun*& run, SectionWork& work, int phase,
                                                          Handle position)
{
    // A second phase 1 call discards the run before it builds a new one, so starting again does
    // not leak.
    if (phase == 2 || (phase == 1 && run != nullptr)) {
        delete run;
        run = nullptr;
        if (phase == 2)
            return nullptr;
    }
    if (phase == 1) {
        const PointTable* table = TableOf(work.kind);
        if (table == nullptr)
            return nullptr;
        run = new SectionFailureRun;
        run->kind = work.kind;
        run->table = table;
        run->records.resize(table->count);
        run->rows.resize(table->count);
        CurrentLaminateGuard guard;
        run->walls[0] = ReadWallTerms(work.valid ? work.laminates[0] : nullptr);
        // Kinds below CS_RECTANGULAR have one wall laminate, and their second entry is read from
        // null.
        run->walls[1] = ReadWallTerms(work.valid && work.kind >= CS_RECTANGULAR ? work.laminates[1] : nullptr);
        // The current loading is remembered and restored so that setting up the virtual one does
        // not change the caller's selection.
        Handle previousLoading = GetCurrentItem(IT_LOADING);
        run->loading.Reset(CreateVirtualLoading("CS_LDVIRT", table->loadType, &run->loadPart));
        if (previousLoading != nullptr)
            SetCurrentItem(previousLoading);
    }
    // Phase 1 without a position only prepares the run.
    if (run == nullptr || position == nullptr)
        return nullptr;
    // Cleared for each position so that no value of the previous station survives. The returned
    // pointer refers to these same records: the next call overwrites them and phase 2 destroys
    // them.
    for (SectionPointRecord& record : run->records)
        record = SectionPointRecord{};
    for (int p = 0; p < run->table->count; ++p)
        run->records[p].name = run->table->names[p];
    // An invalid section still returns its named points, all without results.
    if (!work.valid)
        return &run->records;
    ReadPosition(*run, work, position);
    FillLoadRows(*run, work);
    CurrentLaminateGuard guard;
    Handle previousLoading = GetCurrentItem(IT_LOADING);
    if (Handle options = GetCurrentItem(IT_GENERAL))
        SetItemIntVar(VRG_ResType, 2, options);
    AnalysePoints(*run, work);
    if (previousLoading != nullptr)
        SetCurrentItem(previousLoading);
    return &run->records;
}

int SectionPointCount(int kind)
{
    const PointTable* table = TableOf(kind);
    return table != nullptr ? table->count : 0;
}

// The position is index times step, so index 2 of an elliptic section gives 90; an unknown kind or
// an index out of range gives DBL_MAX.
double SectionPointPosition(int kind, int index)
{
    const PointTable* table = TableOf(kind);
    if (table == nullptr || index < 0 || index >= table->count)
        return DBL_MAX;
    return index * table->step;
}

// The list starts with -10 whatever the section, followed by one position per point: a strip gives
// -10, 0, 180. Without a current section only the first entry remains.
std::vector<double> FillSectionPointPositions()
{
    std::vector<double> positions = {-10.0};
    Handle section = GetCurrentItem(IT_CROSSEC);
    int kind = section != nullptr ? GetItemIntVar(section, VRCS_Type) : 0;
    for (int i = 0, n = SectionPointCount(kind); i < n; ++i)
        positions.push_back(SectionPointPosition(kind, i));
    return positions;
}
