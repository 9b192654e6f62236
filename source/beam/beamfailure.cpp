// Failure margins of a beam's wall laminates at every sample point and
// section location with the most critical location over the beam, the
// analysis of a beam under axial load, and the summary rows of a run over
// several sections and beams.
#include "beam/beam_internal.h"

#include "failure/failure.h"
#include "laminate/laminate.h"

#include <utility>

namespace {

// Marks the summary item among a row's location items. It is stored in VRB_cs_loc and looked up by
// exact comparison, so it must stay outside the angles SectionPointPosition can return and must
// match the -10 tests in SnapSectionLocation.
constexpr double SummaryLocation = -10.0;

// The children are gathered into a vector before anything is done with them, so a caller may
// create or delete items while it goes through the list. A null item gives an empty list.
std::vector<Handle> ChildrenOfType(Handle item, int type)
{
    std::vector<Handle> children;
    for (Handle child = item != nullptr ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
        if (child->type == type)
            children.push_back(child);
    return children;
}

// The comparison is exact, without tolerance: a value is found only if it is bit for bit the one
// that was stored. The first match wins, and a null item gives null.
Handle ChildWithDouble(Handle item, int type, int var, double value)
{
    for (Handle child : ChildrenOfType(item, type))
        if (GetItemDoubleVar(var, child) == value)
            return child;
    return nullptr;
}

// The angle is passed apart from the record because one record can be written twice: under its own
// position and, when it is the most critical so far, under SummaryLocation.
void StoreFailureRecord(const SectionPointRecord& record, double angle, Handle item)
{
    SetItemDoubleVar(angle, VRB_cs_loc, item);
    SetItemDoubleVar(record.rf, VRB_RF, item);
    SetItemDoubleVar(record.invRF, VRB_invRF, item);
    SetItemDoubleVar(record.ms, VRB_MS, item);
    SetItemStringVar(VRB_CritLayers, item, record.critLayers.c_str());
    SetItemStringVar(VRB_FailureMode, item, record.failureMode.c_str());
    SetItemStringVar(VRB_Location, item, record.name.c_str());
}

// The location items of one row: the summary (-10) first, then one per point.
void CreateSectionFailureItems(Handle row, const std::vector<SectionPointRecord>& records, int kind)
{
    // CreateStoreItem takes no parent, so the row is made current before each creation. The later
    // lookups expect the location items among the row's children.
    SetCurrentItem(row);
    Handle summary = CreateStoreItem(IT_BEAMFPF);
    if (summary == nullptr)
        return;
    SetItemDoubleVar(SummaryLocation, VRB_cs_loc, summary);
    double minimum = DBL_MAX;
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        SetCurrentItem(row);
        Handle item = CreateStoreItem(IT_BEAMFPF);
        if (item == nullptr)
            return;
        StoreFailureRecord(records[i], SectionPointPosition(kind, i), item);
        // The strict comparison keeps the first of equal points: with RF 2.0, 1.5, 1.5 the summary
        // takes the second point. A point with RF DBL_MAX never reaches the summary, so if no
        // point has a smaller one, the summary holds only its location.
        if (records[i].rf < minimum) {
            StoreFailureRecord(records[i], SummaryLocation, summary);
            minimum = records[i].rf;
        }
    }
}

// The critical item of the result: the first row with the smallest summary RF.
void CreateCriticalFailureItem(Handle result)
{
    // The previous critical item goes first, so that a repeated evaluation leaves one critical
    // item.
    DeleteChildItems(result, IT_BEAMFCR);
    Handle best = nullptr, bestRow = nullptr;
    double minimum = DBL_MAX;
    for (Handle row : ChildrenOfType(result, IT_BEAMRESX)) {
        Handle summary = ChildWithDouble(row, IT_BEAMFPF, VRB_cs_loc, SummaryLocation);
        double rf = summary != nullptr ? GetItemDoubleVar(VRB_RF, summary) : DBL_MAX;
        // The first summary found is taken whatever its RF, even DBL_MAX; later rows must be
        // strictly smaller, so the row nearest the start of the list wins a tie.
        if (summary != nullptr && (best == nullptr || rf < minimum)) {
            best = summary;
            bestRow = row;
            minimum = rf;
        }
    }
    SetCurrentItem(result);
    Handle critical = CreateStoreItem(IT_BEAMFCR);
    // Without any summary the critical item still exists, but none of its values are set here.
    if (critical == nullptr || best == nullptr)
        return;
    SetItemDoubleVar(GetItemDoubleVar(VRB_x, bestRow), VRB_g_x, critical);
    const std::pair<int, int> doubles[] = {{VRB_RF, VRB_g_RF}, {VRB_MS, VRB_g_MS}, {VRB_invRF, VRB_g_invRF}};
    for (const auto& [from, to] : doubles)
        SetItemDoubleVar(GetItemDoubleVar(from, best), to, critical);
    const std::pair<int, int> texts[] = {
        {VRB_CritLayers, VRB_g_CritLayers}, {VRB_FailureMode, VRB_g_FailureMode}, {VRB_Location, VRB_g_Location}};
    for (const auto& [from, to] : texts)
        SetItemStringVar(to, critical, GetItemStringVar(from, best));
}

// One section work and one run are shared by all rows, so the section properties are computed
// once. The calls to BeamSectionFailure keep a fixed order: 1 for the first row, 0 for the
// following ones, and a closing 2 without a row, which is made even when the result has no rows.
// The critical item comes last because it compares the summaries of all rows.
void EvalBeamWallFailureAllPositions(Handle result, int kind)
{
    SectionWork work;
    ComputeCrossSectionProperties(work);
    SectionFailureRun* run = nullptr;
    bool first = true;
    for (Handle row : ChildrenOfType(result, IT_BEAMRESX)) {
        const std::vector<SectionPointRecord>* records = BeamSectionFailure(run, work, first ? 1 : 0, row);
        first = false;
        if (records != nullptr)
            CreateSectionFailureItems(row, *records, kind);
    }
    BeamSectionFailure(run, work, 2, nullptr);
    CreateCriticalFailureItem(result);
}

// An invalid position falls back to 0.0, the start of the beam.
double BeamPosition()
{
    double x = GetOptionDouble(VRG_ntc_n, 0.0);
    return IsValidBeamPosition(x) ? x : 0.0;
}

// Makes the location at the snapped angle of the row current (none when it
// has no such location).
void SelectLocation(Handle row, int kind)
{
    SetCurrentItem(row);
    double angle = SnapSectionLocation(kind, GetOptionDouble(VRG_ntc_phi, SummaryLocation));
    Handle location = ChildWithDouble(row, IT_BEAMFPF, VRB_cs_loc, angle);
    if (location != nullptr)
        SetCurrentItem(location);
    else
        ClearCurrentItem(IT_BEAMFPF);
}

} // namespace

// Nothing is rounded to the nearest point. An angle of -10, one outside -10 to 360, or a section
// kind without points gives the summary; an exact point position is returned as it is; anything
// else goes to the first point. So 400 gives -10, while -5 gives the position of point 0.
double SnapSectionLocation(int kind, double angle)
{
    int count = SectionPointCount(kind);
    if (count == 0 || angle < -10.0 || angle > 360.0 || angle == -10.0)
        return SummaryLocation;
    for (int i = 0; i < count; ++i)
        if (SectionPointPosition(kind, i) == angle)
            return angle;
    return SectionPointPosition(kind, 0);
}

// Works in stages, each reusing what is already there: the transverse response, the row at the
// chosen position, the failure items of all rows, then the selection. On success the critical
// item, the row and the location are current for those who read the results next.
void EvalBeamFailure()
{
    Handle beam = GetCurrentItem(IT_BEAM);
    if (beam == nullptr)
        return;
    if (!HasFreshTransverseResult(beam))
        EvalBeamTransverseResponse();
    Handle result = FirstChildOfType(beam, IT_BEAMRES);
    if (result == nullptr)
        return;
    SetCurrentItem(result);
    Handle section = GetCurrentItem(IT_CROSSEC);
    int kind = section != nullptr ? GetItemIntVar(section, VRCS_Type) : 0;
    double x = BeamPosition();
    Handle row = ChildWithDouble(result, IT_BEAMRESX, VRB_x, x);
    // Positions are matched exactly, so a valid position without a stored row ends here, with no
    // row current and no failure evaluation.
    if (row == nullptr) {
        ClearCurrentItem(IT_BEAMRESX);
        return;
    }
    // One evaluation covers all rows of the result, so failure items on this row mean that it has
    // already run and moving to another position needs no new one.
    if (FirstChildOfType(row, IT_BEAMFPF) == nullptr)
        EvalBeamWallFailureAllPositions(result, kind);
    if (Handle critical = FirstChildOfType(result, IT_BEAMFCR)) {
        SetCurrentItem(result);
        SetCurrentItem(critical);
    }
    SelectLocation(row, kind);
}

// Computes the buckling load first, then completes force, strain and shortening from the one that
// is given, derives the buckling reserve and, if failure is asked for, the reserve of the wall
// laminates. Each early return leaves the values stored so far in the result.
void RunBeamAxialAnalysis()
{
    Handle beam = GetCurrentItem(IT_BEAM);
    Handle section = GetCurrentItem(IT_CROSSEC);
    Handle part = FirstChildOfType(beam, IT_BEAMLOAD);
    if (beam == nullptr || section == nullptr || part == nullptr)
        return;
    SetCurrentItem(part);
    EvalBeamBuckling();
    Handle result = GetCurrentItem(IT_BEAMRES);
    if (result == nullptr)
        return;
    // The steps below make other laminates current; the guard is created before them and lives
    // until the function returns.
    CurrentLaminateGuard guard;
    int kind = GetItemIntVar(section, VRCS_Type);
    const char* lm1 = GetItemStringVar(VRCS_lm1, section);
    const char* lm2 = GetItemStringVar(VRCS_lm2, section);
    Handle laminates[2] = {lm1 != nullptr && lm1 != NullText ? FindItemByName(lm1, VRL_Name, IT_LAMINATE) : nullptr,
                           nullptr};
    // If no second laminate is named, the first one serves both walls. If one is named but not
    // found, the entry stays null and the second wall is not evaluated.
    laminates[1] = lm2 != nullptr && lm2 != NullText ? FindItemByName(lm2, VRL_Name, IT_LAMINATE) : laminates[0];
    if (laminates[0] != nullptr)
        DeleteChildItems(laminates[0], IT_LAMRES);

    double Fx = GetItemDoubleVar(VRB_Fx, part), eps = GetItemDoubleVar(VRB_sx, part);
    double delta = GetItemDoubleVar(VRB_dx, part);
    double ao = GetItemDoubleVar(VRCS_ao, section), L = GetItemDoubleVar(VRB_Length, beam);
    double EA = GetItemDoubleVar(VRCS_ExA, section);
    // These are the divisors used below; zero or the undefined value DBL_MAX ends the analysis
    // before any division.
    for (double value : {ao, L, EA})
        if (value == 0.0 || value == DBL_MAX)
            return;
    // For any other load type only the applied force is stored; strain, elongation and reserves
    // are not computed.
    if (GetItemIntVar(beam, VRB_ExLoadType) != 1) {
        SetItemDoubleVar(Fx, VRB_P_x, result);
        return;
    }
    // The given quantity determines the other two through eps = delta / L and Fx = eps * EA. With
    // L = 2000, EA = 1e7 and delta = 2, case 1 gives eps = 0.001 and Fx = 10000.
    switch (GetItemIntVar(part, VRB_axial_lt)) {
    case 1:
        eps = delta / L;
        Fx = eps * EA;
        break;
    case 2:
        delta = eps * L;
        Fx = eps * EA;
        break;
    default:
        eps = Fx / EA;
        delta = eps * L;
        break;
    }
    // The given quantity is never overwritten, so an undefined input is still DBL_MAX here and is
    // caught even though the values derived from it are not.
    if (Fx == DBL_MAX || eps == DBL_MAX || delta == DBL_MAX)
        return;
    SetItemDoubleVar(Fx, VRB_P_x, result);
    SetItemDoubleVar(eps, VRB_eps_x, result);
    SetItemDoubleVar(delta, VRB_delta_x, result);
    double FoS = GetOptionDouble(VRG_FoSv, 1.0);
    double fbcrit = GetItemDoubleVar(VRB_fbcrit, result);
    bool buckles = Fx < 0.0 && FoS != 0.0 && FoS != DBL_MAX && fbcrit != DBL_MAX;
    // Only compression, a negative Fx, can buckle the beam; otherwise the reserve is infinite. The
    // ratio is positive when fbcrit is negative too: -3000 / (-1000 * 1.5) gives 2.
    SetItemDoubleVar(buckles ? fbcrit / (Fx * FoS) : DBL_INF, VRB_RF_buck, result);
    if (GetOptionInt(VRG_beam_lrsp) != 0 || laminates[0] == nullptr)
        return;

    // The line load of a wall laminate under the axial strain.
    auto lineLoad = [eps](Handle laminate) {
        SetCurrentItem(laminate);
        LamCalc2DStiff(0.0);
        Handle lamResult = LamGetResultAtAngle(0.0);
        double h = GetItemDoubleVar(VRL_h, laminate);
        double c = lamResult != nullptr ? GetItemDoubleVar(VRL_NCA0_11, lamResult) : 0.0;
        // Dividing the strain by c gives a mean stress, and the thickness turns it into a load per
        // width: eps = 0.001, c = 1e-5 and h = 2 give 200. Without a usable compliance the load is
        // 0.
        return c > 0.0 && c != DBL_MAX ? h * eps / c : 0.0;
    };
    Handle loadPart = nullptr;
    TemporaryItem loading(CreateVirtualLoading("_temp_beam_axial_load", 1, &loadPart));
    if (loading.Get() == nullptr || loadPart == nullptr)
        return;
    // Only f1 varies between the walls; the other components are zeroed so that they add nothing
    // to the margins.
    for (int var : {VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
        SetItemDoubleVar(0.0, var, loadPart);
    Handle constantPart = AllocItem(IT_LOADPART);
    if (constantPart != nullptr) {
        AppendChildItem(loading.Get(), constantPart);
        SetItemIntVar(VRD_Part, 1, constantPart);
    }
    SetOptionDouble(VRG_LamAngle, 0.0);
    if (Handle options = GetCurrentItem(IT_GENERAL))
        SetItemIntVar(VRG_ResType, 2, options);
    struct Margin {
        // The DBL_MAX default stands for no failure result and loses every comparison with a real
        // reserve.
        double rf = DBL_MAX;
        std::string mode, layers;
    };
    auto margins = [&](Handle laminate, double f1) {
        SetItemDoubleVar(f1, VRD_f1, loadPart);
        SetCurrentItem(loading.Get());
        SetCurrentItem(laminate);
        EvalLaminateMargins();
        Handle failure = LamFindFailureResult(1) != 0 ? GetCurrentItem(IT_LAMRESRF) : nullptr;
        Margin m;
        if (failure != nullptr) {
            m.rf = GetItemDoubleVar(VRL_RF, failure);
            m.mode = TextOrDash(GetItemStringVar(VRL_FailureMode, failure));
            m.layers = TextOrDash(GetItemStringVar(VRL_CritLayers, failure));
        }
        // The results are deleted only after the reserve and texts have been copied into the
        // Margin, which owns its strings.
        SetCurrentItem(laminate);
        LamDeleteResults();
        return m;
    };
    double N1 = lineLoad(laminates[0]);
    // A strip carries the whole force over its width, so 10000 over ao = 50 gives 200. The other
    // shapes use the line load that follows from the common axial strain.
    Margin governing = margins(laminates[0], kind == CS_STRIP ? Fx / ao : N1);
    std::string location = " ";
    if ((kind == CS_RECTANGULAR || kind == CS_ISECTION) && laminates[1] != nullptr) {
        Margin second = margins(laminates[1], lineLoad(laminates[1]));
        // The second wall governs only with a strictly smaller reserve; on a tie the first wall
        // and its location are reported. Other shapes keep the blank location.
        if (second.rf < governing.rf) {
            governing = second;
            location = kind == CS_RECTANGULAR ? "s" : "w";
        } else {
            location = kind == CS_RECTANGULAR ? "tb" : "f";
        }
    }
    SetItemDoubleVar(governing.rf, VRB_RF_fpf, result);
    SetItemStringVar(VRB_AxFailureMode, result, governing.mode.c_str());
    SetItemStringVar(VRB_AxCritLayers, result, governing.layers.c_str());
    SetItemStringVar(VRB_AxFailureLoc, result, location.c_str());
}

// Returns the index of the new row, or -1 when the beam, section, case or summary is not
// available. Writing the names creates the row; the callers fill its other columns.
int AddBeamSummaryRow()
{
    Handle beam = GetCurrentItem(IT_BEAM);
    Handle section = GetCurrentItem(IT_CROSSEC);
    Handle caseItem = GetCurrentItem(IT_CASE);
    if (beam == nullptr || section == nullptr || caseItem == nullptr)
        return -1;
    Handle summary = GetCurrentItem(IT_BRESMULTI);
    if (summary == nullptr) {
        summary = CreateStoreItem(IT_BRESMULTI);
        if (summary == nullptr)
            return -1;
    }
    // The length of the name column is the row count, so with two rows present the new index is 2.
    // The name must be written for every row, or the next call would return the same index.
    int row = GetItemTblCount(VRBU_CSName, summary);
    SetItemStrTblVar(VRBU_CSName, summary, row, GetItemStringVar(VRCS_Name, section));
    SetItemStrTblVar(VRBU_BMLoad, summary, row, GetItemStringVar(VRB_Name, beam));
    return row;
}

namespace {

struct SummaryPair {
    int from, to;
};

// The source is checked before the row is added, so a combination without a result leaves no row
// holding names alone.
int CopyToBeamSummaryRow(Handle source, std::initializer_list<SummaryPair> doubles,
                         std::initializer_list<SummaryPair> texts)
{
    if (source == nullptr)
        return -1;
    int row = AddBeamSummaryRow();
    // AddBeamSummaryRow returns only the index and may have just created the summary, so the item
    // is fetched after that call.
    Handle summary = GetCurrentItem(IT_BRESMULTI);
    if (row < 0 || summary == nullptr)
        return -1;
    for (const SummaryPair& pair : doubles)
        SetItemDoubleTblVar(row, GetItemDoubleVar(pair.from, source), pair.to, summary);
    for (const SummaryPair& pair : texts)
        SetItemStrTblVar(pair.to, summary, row, GetItemStringVar(pair.from, source));
    return row;
}

} // namespace

int AddTransverseSummaryRow()
{
    return CopyToBeamSummaryRow(GetCurrentItem(IT_BEAMRES),
                                {{VRB_betaA, VRBU_betaA},
                                 {VRB_betaB, VRBU_betaB},
                                 {VRB_QxMin, VRBU_QxMin},
                                 {VRB_QxMax, VRBU_QxMax},
                                 {VRB_MxMin, VRBU_MxMin},
                                 {VRB_MxMax, VRBU_MxMax},
                                 {VRB_wxMin, VRBU_wxMin},
                                 {VRB_wxMax, VRBU_wxMax},
                                 {VRB_x_QxMin, VRBU_x_QxMin},
                                 {VRB_x_QxMax, VRBU_x_QxMax},
                                 {VRB_x_MxMin, VRBU_x_MxMin},
                                 {VRB_x_MxMax, VRBU_x_MxMax},
                                 {VRB_x_wxMin, VRBU_x_wxMin},
                                 {VRB_x_wxMax, VRBU_x_wxMax}},
                                {});
}

// Reads the current critical item, which EvalBeamFailure makes current; that evaluation has to
// come first.
int AddFailureSummaryRow()
{
    return CopyToBeamSummaryRow(
        GetCurrentItem(IT_BEAMFCR),
        {{VRB_g_RF, VRBU_g_RF}, {VRB_g_MS, VRBU_g_MS}, {VRB_g_invRF, VRBU_g_invRF}, {VRB_g_x, VRBU_g_x}},
        {{VRB_g_CritLayers, VRBU_g_CritLayers},
         {VRB_g_FailureMode, VRBU_g_FailureMode},
         {VRB_g_Location, VRBU_g_Location}});
}

// Values are copied as they stand in the result: when RunBeamAxialAnalysis stops after buckling,
// it has not set the laminate reserve and texts.
int AddAxialSummaryRow()
{
    return CopyToBeamSummaryRow(GetCurrentItem(IT_BEAMRES),
                                {{VRB_P_x, VRBU_P_x},
                                 {VRB_eps_x, VRBU_eps_x},
                                 {VRB_delta_x, VRBU_delta_x},
                                 {VRB_RF_buck, VRBU_RF_buck},
                                 {VRB_RF_fpf, VRBU_RF_fpf}},
                                {{VRB_AxFailureMode, VRBU_AxFailureMode},
                                 {VRB_AxCritLayers, VRBU_AxCritLayers},
                                 {VRB_AxFailureLoc, VRBU_AxFailureLoc}});
}

// No text columns are copied here; the row still gets its section and beam names from
// AddBeamSummaryRow.
int AddFrequencySummaryRow()
{
    return CopyToBeamSummaryRow(GetCurrentItem(IT_BEAMRES),
                                {{VRB_fqy1, VRBU_fqy1},
                                 {VRB_fqy2, VRBU_fqy2},
                                 {VRB_fqy3, VRBU_fqy3},
                                 {VRB_fqy4, VRBU_fqy4},
                                 {VRB_fqy5, VRBU_fqy5},
                                 {VRB_fqz1, VRBU_fqz1},
                                 {VRB_fqz2, VRBU_fqz2},
                                 {VRB_fqz3, VRBU_fqz3},
                                 {VRB_fqz4, VRBU_fqz4},
                                 {VRB_fqz5, VRBU_fqz5}},
                                {});
}
