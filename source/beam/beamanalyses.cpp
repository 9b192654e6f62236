// The closed-form analyses of a beam: natural frequencies, buckling loads and
// the transverse response along the beam with its extremes and end slopes,
// stored as result items under the beam.
#include "beam/beam_internal.h"

#include <algorithm>
#include <map>

// EvalBeamTransverseResponse fills this list only while it is empty and otherwise takes it as it
// stands, so code that switches to a beam with another length or other load positions has to
// rebuild or empty it first.
std::vector<double> BeamSamplePoints;

namespace {

// What a transverse result was made from: the serial of its item and the
// change count of the beams and their load parts when it was made. A result
// without a record, or with another count, is stale.
struct TransverseOrigin {
    // Checked beside the handle, so that a record left under a handle that has since come to mean
    // another item doesn't match.
    uint64_t serial = 0;
    uint64_t changes = 0;
};
std::map<Handle, TransverseOrigin> TransverseOrigins;

uint64_t BeamLoadChanges()
{
    // Only beams and load parts count here. An edit of the cross-section or of the shear options
    // doesn't by itself make a stored response stale.
    return StoreChangeCount({IT_BEAM, IT_BEAMLOAD});
}

bool IsFreshTransverseResult(Handle result)
{
    const auto found = TransverseOrigins.find(result);
    // VRB_betaA doubles as the completion mark: EvalBeamTransverseResponse undefines it before
    // recomputing, so a run that fails halfway leaves a result that is not taken as fresh. Results
    // made by the frequency or buckling analysis have no record and fail the first test.
    return found != TransverseOrigins.end() && found->second.serial == GetItemSerial(result) &&
           found->second.changes == BeamLoadChanges() && GetItemDoubleVar(VRB_betaA, result) != DBL_MAX;
}

double BeamLength(Handle beam)
{
    double L = beam != nullptr ? GetItemDoubleVar(VRB_Length, beam) : DBL_MAX;
    return L == DBL_MAX ? 0.0 : L;
}

// The point-load rows of a load part: (P, a).
std::vector<std::pair<double, double>> PointLoadRows(Handle part)
{
    std::vector<std::pair<double, double>> rows;
    // The row count comes from the position table VRB_aa, and undefined cells count as 0. A row
    // without a force therefore adds nothing to the response.
    for (int i = 0, n = part != nullptr ? GetItemTblCount(VRB_aa, part) : 0; i < n; ++i) {
        double P = GetItemDoubleTblVar(VRB_aP, part, i);
        double a = GetItemDoubleTblVar(VRB_aa, part, i);
        rows.emplace_back(P == DBL_MAX ? 0.0 : P, a == DBL_MAX ? 0.0 : a);
    }
    return rows;
}

// Runs fn on the context once per load case: the first with every component
// (the first point-load row in place of the single point load), each further
// point-load row alone. The context's loads are as before afterwards.
template <typename Fn> void ForEachLoadCase(BeamContext& c, Fn fn)
{
    // The formulas are linear in the loads, so responses can be superposed case by case. With
    // three rows fn runs three times: row 0 together with the distributed load and end moments,
    // then rows 1 and 2 alone. Without rows it still runs once, with the point load the context
    // already holds.
    std::vector<std::pair<double, double>> rows = PointLoadRows(BeamLoadPartOf(c.beam));
    const BeamContext saved = c;
    double L = c.v[BC_L];
    auto setPoint = [&](const std::pair<double, double>& row) {
        c.v[BC_P] = row.first;
        c.v[BC_a] = row.second;
        c.v[BC_b] = L - row.second;
    };
    if (!rows.empty())
        setPoint(rows[0]);
    fn(static_cast<const BeamContext&>(c));
    if (rows.size() > 1) {
        // These components were already counted in the first call; left in place they would be
        // added once more for each further row.
        for (int slot : {BC_qa, BC_qb, BC_ma, BC_mb})
            c.v[slot] = 0.0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            setPoint(rows[i]);
            fn(static_cast<const BeamContext&>(c));
        }
    }
    c = saved;
}

// Adds quantity q of every component of one load case at the points.
void AddLoadCaseResponse(BeamContext& c, int quantity, const std::vector<double>& x, std::vector<double>& values)
{
    // Side 1 selects the branch left of the point load. The points must ascend, because the switch
    // to side 0 is never undone within a load case. A sample exactly at the load still gets the
    // left value, and a repeated position gets the right one, which lets a list show both sides of
    // a jump.
    int side = 1;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (side == 1 && (x[i] > c.v[BC_a] || (i > 0 && x[i] == x[i - 1])))
            side = 0;
        c.v[BC_x] = x[i];
        // The index follows the table layout of BeamFormulaTable: for support CS (2), moment (1)
        // and distributed load (k = 1) it is 18 + 1 + 3 = 22.
        for (int k = 0; k < 3; ++k)
            values[i] += BeamFormulaTable[9 * c.support + quantity + 3 * k](c, side);
    }
}

// The end slopes summed over every load case.
std::array<double, 2> SumAllEndSlopes(BeamContext& c)
{
    std::array<double, 2> beta = {0.0, 0.0};
    ForEachLoadCase(c, [&beta](const BeamContext& loadCase) {
        std::array<double, 2> part = SumEndSlopes(loadCase);
        beta[0] += part[0];
        beta[1] += part[1];
    });
    return beta;
}

Handle FirstOrNewResult(Handle beam)
{
    Handle result = FirstChildOfType(beam, IT_BEAMRES);
    if (result == nullptr) {
        SetCurrentItem(beam);
        return CreateStoreItem(IT_BEAMRES);
    }
    SetCurrentItem(result);
    return result;
}

// Makes the row of the current result at x current, or leaves no row
// current (a read then finds nothing defined).
void SelectRow(double x)
{
    Handle row = FindItemByDoubleVar(x, VRB_x, IT_BEAMRESX);
    if (row != nullptr)
        SetCurrentItem(row);
    else
        ClearCurrentItem(IT_BEAMRESX);
}

// The section, context and shear settings of an analysis; false when the
// beam or its section cannot be analysed (no beam, no length, no bending
// stiffness).
bool PrepareAnalysis(BeamContext& c)
{
    SectionWork work;
    // The order matters: the shear settings derive eta from the stiffnesses that CreateBeamContext
    // has put into the slots. The context is filled even when the answer is false, which
    // EvalBeamNaturalFrequencies relies on.
    ComputeCrossSectionProperties(work);
    c = CreateBeamContext();
    LoadBeamShearSettings(c);
    return c.beam != nullptr && work.valid && c.v[BC_L] > 0.0 && c.v[BC_EIy] > 0.0 && c.v[BC_EIz] > 0.0;
}

struct ExtremeVars {
    int min, xMin, max, xMax;
};

// Indexed by quantity in the order of the formula table: 0 Q, 1 M, 2 w. RowVars must keep the same
// order.
constexpr ExtremeVars QuantityExtremes[3] = {
    {VRB_QxMin, VRB_x_QxMin, VRB_QxMax, VRB_x_QxMax},
    {VRB_MxMin, VRB_x_MxMin, VRB_MxMax, VRB_x_MxMax},
    {VRB_wxMin, VRB_x_wxMin, VRB_wxMax, VRB_x_wxMax},
};

constexpr int RowVars[3] = {VRB_Qx, VRB_Mx, VRB_wx};

void StoreTransverseResults(Handle beam, int support, const std::vector<double>& x,
                            const std::vector<double> (&values)[3], const std::array<double, 2>& beta)
{
    Handle result = FirstOrNewResult(beam);
    SetItemDoubleVar(beta[0], VRB_betaA, result);
    SetItemDoubleVar(beta[1], VRB_betaB, result);
    for (int q = 0; q < 3; ++q) {
        SampleExtremes e = FindSampleExtremes(x, values[q]);
        SetItemDoubleVar(e.min, QuantityExtremes[q].min, result);
        SetItemDoubleVar(e.xMin, QuantityExtremes[q].xMin, result);
        SetItemDoubleVar(e.max, QuantityExtremes[q].max, result);
        SetItemDoubleVar(e.xMax, QuantityExtremes[q].xMax, result);
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Rows are created under the current item, so the result is made current again before each
        // one.
        SetCurrentItem(result);
        Handle row = CreateStoreItem(IT_BEAMRESX);
        if (row == nullptr)
            return;
        SetItemDoubleVar(x[i], VRB_x, row);
        for (int q = 0; q < 3; ++q)
            SetItemDoubleVar(values[q][i], RowVars[q], row);
        // Except for the clamped-free beam, end B cannot deflect. The last row gets an exact 0 in
        // place of the rounding residue of the summed formulas; the extremes above were taken from
        // the unadjusted values.
        if (i + 1 == x.size() && support != BS_CF)
            SetItemDoubleVar(0.0, VRB_wx, row);
    }
    SetCurrentItem(result);
}

double FeasibleSafetyFactor(double SF)
{
    // The factor is used as a divisor, so undefined and 0 both mean no reduction.
    return SF == DBL_MAX || SF == 0.0 ? 1.0 : SF;
}

} // namespace

std::vector<double> BuildBeamSamplePoints()
{
    std::vector<double> points;
    Handle beam = GetCurrentItem(IT_BEAM);
    Handle part = BeamLoadPartOf(beam);
    if (beam == nullptr || part == nullptr)
        return points;
    double L = BeamLength(beam);
    double h = 0.001 * L;
    std::vector<double> rows;
    for (const auto& row : PointLoadRows(part))
        rows.push_back(row.second);
    // A list ended by DBL_MAX with room for every candidate.
    std::vector<double> list(51 + 2 * rows.size() + 2, DBL_MAX);
    int count = 0;
    list[count++] = 0.0;
    list[count++] = L;
    // The loop ends at k = 49, since k = 50 would repeat L. With 0 and L that makes the 51 grid
    // points the list size allows for.
    for (int k = 1; k * L / 50.0 < L - h; ++k)
        list[count++] = k * L / 50.0;
    list[count] = DBL_MAX;
    for (double u : rows) {
        if (!(u > 0.0 && u < L))
            continue;
        // Two samples catch the jump at a load: the first on its left branch, the second just
        // right of it. With L = 1000 and a load at 250, the points 250 and 252 join the grid
        // points 240 and 260.
        for (double candidate : {u, u + 2.0 * h})
            if (int n = AppendDistinctValue(candidate, h, list.data()); n > 0)
                count = n;
    }
    points.assign(list.begin(), list.begin() + count);
    // L was entered second and the load positions last, while AddLoadCaseResponse needs ascending
    // points.
    std::sort(points.begin(), points.end());
    return points;
}

int IsValidBeamPosition(double x)
{
    double L = BeamLength(GetCurrentItem(IT_BEAM));
    return x >= 0.0 && CompareWithTolerance(L, x, 5e-05) != 1 ? 1 : 0;
}

SampleExtremes FindSampleExtremes(const std::vector<double>& x, const std::vector<double>& values)
{
    SampleExtremes e;
    // Relative tolerance, replaced by an absolute one near zero, where a relative one would shrink
    // to nothing.
    auto tolerance = [](double reference) {
        return reference > -5e-05 && reference < 5e-05 ? 5e-05 : std::fabs(5e-05 * reference);
    };
    for (std::size_t i = 0; i < x.size() && i < values.size(); ++i) {
        double v = values[i];
        if (v > e.max) {
            e.max = v;
            e.xMax = x[i];
        } else if (std::fabs(v - e.max) <= tolerance(e.max)) {
            // A negative position marks an extreme reached at more than one sample, and its size
            // is the last such place. Values 0, 5, 5, 2 at x = 0, 20, 40, 60 give max 5 with xMax
            // -40. A strictly larger value later sets a positive position again.
            e.xMax = -x[i];
        }
        if (v < e.min) {
            e.min = v;
            e.xMin = x[i];
        } else if (std::fabs(v - e.min) <= tolerance(e.min)) {
            e.xMin = -x[i];
        }
    }
    return e;
}

std::vector<double> SumBeamLoadResponse(BeamContext& c, int quantity, const std::vector<double>& x)
{
    std::vector<double> values(x.size(), 0.0);
    ForEachLoadCase(c, [&](const BeamContext& loadCase) {
        // AddLoadCaseResponse writes BC_x while it walks the points, so it works on a copy of the
        // constant load case.
        BeamContext working = loadCase;
        AddLoadCaseResponse(working, quantity, x, values);
    });
    return values;
}

bool HasFreshTransverseResult(Handle beam)
{
    Handle result = FirstChildOfType(beam, IT_BEAMRES);
    return result != nullptr && IsFreshTransverseResult(result);
}

void EvalBeamTransverseResponse()
{
    Handle beam = GetCurrentItem(IT_BEAM);
    if (beam == nullptr)
        return;
    // VRG_ntc_n carries the requested position; one outside the beam falls back to end A.
    double x = GetOptionDouble(VRG_ntc_n, 0.0);
    if (IsValidBeamPosition(x) == 0)
        x = 0.0;
    Handle result = FirstChildOfType(beam, IT_BEAMRES);
    if (result != nullptr) {
        SetCurrentItem(result);
        if (IsFreshTransverseResult(result)) {
            SelectRow(x);
            return;
        }
        // Made before an edit of the beam or its loads: computed anew.
        DeleteChildItems(result, IT_BEAMRESX);
        // Old rows go first because storing only appends rows. The undefined slope keeps the
        // result stale if the analysis below cannot run.
        SetItemDoubleVar(DBL_MAX, VRB_betaA, result);
        SetCurrentItem(result);
    }
    BeamContext c;
    bool ready = PrepareAnalysis(c);
    SetCurrentItem(beam);
    if (!ready) {
        ClearCurrentItem(IT_BEAMRESX);
        return;
    }
    if (BeamSamplePoints.empty())
        BeamSamplePoints = BuildBeamSamplePoints();
    const std::vector<double> points = BeamSamplePoints;
    std::vector<double> values[3];
    for (int q = 0; q < 3; ++q)
        values[q] = SumBeamLoadResponse(c, q, points);
    StoreTransverseResults(beam, c.support, points, values, SumAllEndSlopes(c));
    if (Handle made = FirstChildOfType(beam, IT_BEAMRES))
        TransverseOrigins[made] = {GetItemSerial(made), BeamLoadChanges()};
    SelectRow(x);
}

void EvalBeamNaturalFrequencies()
{
    Handle beam = GetCurrentItem(IT_BEAM);
    if (beam == nullptr)
        return;
    BeamContext c;
    // The answer isn't needed: for a mass, stiffness or length that is not positive, the frequency
    // functions return DBL_MAX, which is stored as undefined.
    PrepareAnalysis(c);
    Handle result = FirstOrNewResult(beam);
    constexpr int planeVars[2][5] = {{VRB_fqy1, VRB_fqy2, VRB_fqy3, VRB_fqy4, VRB_fqy5},
                                     {VRB_fqz1, VRB_fqz2, VRB_fqz3, VRB_fqz4, VRB_fqz5}};
    for (int plane = 0; plane < 2; ++plane) {
        // The search starts well below the first root: a slender clamped-free beam, the lowest
        // case, has about 0.36 of the simply supported frequency. Each root found, times the
        // support's factor, then starts the search for the next.
        double start = SimplySupportedFrequency(c, plane, 1) / 20.0;
        for (int j = 1; j <= 5; ++j) {
            double omega;
            if (c.support == BS_SS) {
                omega = SimplySupportedFrequency(c, plane, j);
            } else {
                omega = FindFrequencyRoot(plane, start, c, c.support);
                start = omega * BeamNextRootFactor[c.support];
            }
            SetItemDoubleVar(omega, planeVars[plane][j - 1], result);
        }
    }
}

void EvalBeamBuckling()
{
    Handle beam = GetCurrentItem(IT_BEAM);
    if (beam == nullptr)
        return;
    BeamContext c;
    bool ready = PrepareAnalysis(c);
    double SF = FeasibleSafetyFactor(GetOptionDouble(VRG_SF_g, 1.0));
    SetCurrentItem(beam);
    Handle result = CreateStoreItem(IT_BEAMRES);
    if (result == nullptr)
        return;
    auto critical = [&](double EI, double kGA) {
        if (!ready)
            return DBL_MAX;
        double L = c.v[BC_L];
        // Euler load lowered by shear flexibility, then by the safety factor, negative as
        // compression. Pe = 100 with kGA = 400 gives 100 / 1.25 = 80, and SF = 2 stores -40. A kGA
        // of 0 means shear is off and leaves the Euler load.
        double Pe = BeamEulerCoefficient[c.support] * EI / (L * L);
        if (kGA > 0.0)
            Pe /= 1.0 + Pe / kGA;
        return -Pe / SF;
    };
    double fbz = critical(c.v[BC_EIz], c.v[BC_ky] * c.v[BC_GyA]);
    double fby = critical(c.v[BC_EIy], c.v[BC_kz] * c.v[BC_GzA]);
    SetItemDoubleVar(fbz, VRB_fbz, result);
    SetItemDoubleVar(fby, VRB_fby, result);
    // The governing load is the one of smaller magnitude, with the compression sign put back: -40
    // and -25 give -25.
    SetItemDoubleVar(ready ? -std::min(std::fabs(fby), std::fabs(fbz)) : DBL_MAX, VRB_fbcrit, result);
}
