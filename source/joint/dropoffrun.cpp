// The layer drop-off analysis run: the kernel input from the case's drop-off
// item, the kernel run, and its results in a new IT_DROPRES item. Started by
// the report macro keyword analyse.layerdropoff.
#include "joint/joint.h"

#include "startup/startup.h"
#include "store/store.h"

#include <cfloat>
#include <memory>
#include <new>

namespace {

// Text of the last failed run, shared by the functions below: RunLayerDropOffAnalysis clears it on
// entry, Fail sets it and LayerDropOffLastRunError hands it out. It is therefore empty after a
// successful run.
std::string LastRunError;

// A failure of the run: kept for the caller and, in a batch run, a line of
// the batch log.
int Fail(const std::string& text)
{
    LastRunError = text;
    // Line breaks are stripped at both ends only, so "\nNo solution\n\n" becomes "No solution"
    // while inner breaks stay. The empty() tests come first because back() and front() need at
    // least one character.
    while (!LastRunError.empty() && LastRunError.back() == '\n')
        LastRunError.pop_back();
    while (!LastRunError.empty() && LastRunError.front() == '\n')
        LastRunError.erase(0, 1);
    if (RunMode & RUN_BATCH)
        AppMessage(nullptr, "%s", LastRunError.c_str());
    // 0 is the failure value of the run, so a caller can leave with `return Fail(...)`.
    return 0;
}

// Offsets of the terms 11, 12, 16, 22, 26, 66 within a 3 x 3 block.
constexpr int TermOffsets[6] = {0, 1, 2, 4, 5, 8};
constexpr int StiffnessBase[4] = {VRLO_S_A_Orig_11, VRLO_S_A_Lam1_11, VRLO_S_A_Lam2_11, VRLO_S_A_Lam3_11};

// Copies the item's values as they stand. A value left undefined in the item, such as the second
// and third resin layers of a surface drop, arrives in the input as DBL_MAX.
void FillKernelInput(JointKernelInput& in, Handle item)
{
    // The item holds 6 terms per matrix, the kernel block 9 per matrix, with m running over A, B
    // and D. For block 1, m = 2, t = 3 the variable is VRLO_S_A_Lam1_11 + 15, the D 22 term, and
    // it goes to element 9 * 2 + 4 = 22. The terms below the diagonal (3, 6 and 7 of each matrix)
    // are not written here.
    for (int block = 0; block < 4; ++block)
        for (int m = 0; m < 3; ++m)
            for (int t = 0; t < 6; ++t)
                in.LamBlock(block)[9 * m + TermOffsets[t]] = GetItemDoubleVar(StiffnessBase[block] + 6 * m + t, item);
    in.LamThickness(1) = GetItemDoubleVar(VRLO_t_Lam1, item);
    in.LamThickness(2) = GetItemDoubleVar(VRLO_t_Lam2, item);
    in.LamThickness(3) = GetItemDoubleVar(VRLO_t_Lam3, item);
    static constexpr std::pair<int, int> Doubles[] = {
        {JI_CoreThickness, VRLO_t_c},       {JI_CoreModulus, VRLO_E_c},         {JI_CorePoisson, VRLO_Poisson_c},
        {JI_Adh1Thickness, VRLO_t_a1},      {JI_Adh1Modulus, VRLO_E_a1},        {JI_Adh1Poisson, VRLO_Poisson_a1},
        {JI_Adh2Thickness, VRLO_t_a2},      {JI_Adh2Modulus, VRLO_E_a2},        {JI_Adh2Poisson, VRLO_Poisson_a2},
        {JI_Adh3Thickness, VRLO_t_a3},      {JI_Adh3Modulus, VRLO_E_a3},        {JI_Adh3Poisson, VRLO_Poisson_a3},
        {JI_TransitionLength, VRLO_Transition}, {JI_LoadNx, VRLO_Nx},           {JI_LoadMx, VRLO_Mx},
    };
    for (const auto& [element, var] : Doubles)
        in.d[element] = GetItemDoubleVar(var, item);
    // The integer getter takes the item first and the variable second, the reverse of the double
    // getter above.
    in.i[JI_Embedded] = GetItemIntVar(item, VRLO_Embedded);
    in.i[JI_OrigLamType] = GetItemIntVar(item, VRLO_OrigLamType);
    in.i[JI_CoreBeforeDrop] = GetItemIntVar(item, VRLO_CoreBeforeDrop);
    in.i[JI_IsTopBase] = GetItemIntVar(item, VRLO_IsTopBase);
}

// One result table of R rows: element i from the kernel while i < count, the
// no-value marker after.
template <typename At>
void WriteTable(Handle item, int var, int rows, int count, At at)
{
    // `at` is not called for rows from count on, so it need not handle them; a count above rows is
    // cut off at rows.
    for (int i = 0; i < rows; ++i)
        SetItemDoubleTblVar(i, i < count ? at(i) : DBL_MAX, var, item);
}

void StoreDropOffResults(Handle item, const DropOffKernelResult& r)
{
    using R = DropOffKernelResult;
    SetItemIntVar(VROR_adh_x_no1, r.AdhPointCount(1), item);
    SetItemIntVar(VROR_adh_x_no2, r.AdhPointCount(2), item);
    SetItemIntVar(VROR_adh_x_no3, r.AdhPointCount(3), item);
    // The kernel numbers the resin layers from 1 and the tables count rows from 0, so layer 3
    // lands in row 2.
    for (int a = 1; a <= 3; ++a) {
        SetItemDoubleTblVar(a - 1, r.at(R::AdhSigmaMax(a)), VROR_sigma_max, item);
        SetItemDoubleTblVar(a - 1, r.at(R::AdhSigmaMaxX(a)), VROR_sigma_x_max, item);
        SetItemDoubleTblVar(a - 1, r.at(R::AdhTauMax(a)), VROR_tau_max, item);
        SetItemDoubleTblVar(a - 1, r.at(R::AdhTauMaxX(a)), VROR_tau_x_max, item);
    }
    for (int k = 1; k <= 2; ++k) {
        SetItemDoubleTblVar(k - 1, r.at(R::CoreSigmaMax(k)), VROR_sigma_c_max, item);
        SetItemDoubleTblVar(k - 1, r.at(R::CoreSigmaMaxX(k)), VROR_sigma_c_x_max, item);
        SetItemDoubleTblVar(k - 1, r.at(R::CoreTauMax(k)), VROR_tau_c_max, item);
        SetItemDoubleTblVar(k - 1, r.at(R::CoreTauMaxX(k)), VROR_tau_c_x_max, item);
    }
    SetItemIntVar(VROR_x_1_no, r.PointCount(1), item);
    SetItemIntVar(VROR_x_2_no, r.PointCount(2), item);
    SetItemIntVar(VROR_x_3_no, r.PointCount(3), item);
    // The point count of laminate set 1 fixes the length of all the station tables below, those of
    // the resin layers, the core and sets 2 and 3 included.
    const int rows = r.PointCount(1);
    static constexpr int AdhVars[3][3] = {{VROR_tau1, VROR_sigma1, VROR_x_adh1},
                                          {VROR_tau2, VROR_sigma2, VROR_x_adh2},
                                          {VROR_tau3, VROR_sigma3, VROR_x_adh3}};
    // The kernel presets the stations it leaves without a value to the marker.
    for (int a = 1; a <= 3; ++a) {
        WriteTable(item, AdhVars[a - 1][0], rows, rows, [&](int i) { return r.at(R::AdhTau(a, i)); });
        WriteTable(item, AdhVars[a - 1][1], rows, rows, [&](int i) { return r.at(R::AdhSigma(a, i)); });
        WriteTable(item, AdhVars[a - 1][2], rows, rows, [&](int i) { return r.at(R::AdhX(a, i)); });
    }
    WriteTable(item, VROR_tau_c, rows, rows, [&](int i) { return r.at(R::CoreTau(i)); });
    WriteTable(item, VROR_sigma_c, rows, rows, [&](int i) { return r.at(R::CoreSigma(i)); });
    WriteTable(item, VROR_x_core, rows, rows, [&](int i) { return r.at(R::CoreX(i)); });
    static constexpr int SetVars[3][7] = {{VROR_u1, VROR_w1, VROR_B1, VROR_N1, VROR_M1, VROR_Q1, VROR_x1},
                                          {VROR_u2, VROR_w2, VROR_B2, VROR_N2, VROR_M2, VROR_Q2, VROR_x2},
                                          {VROR_u3, VROR_w3, VROR_B3, VROR_N3, VROR_M3, VROR_Q3, VROR_x3}};
    // The column order of SetVars must match the quantity index k that R::Lam takes, or values end
    // up under the wrong variable. A set with fewer points than set 1 is padded with the marker.
    for (int s = 1; s <= 3; ++s)
        for (int k = 0; k < 7; ++k)
            WriteTable(item, SetVars[s - 1][k], rows, r.PointCount(s), [&](int i) { return r.at(R::Lam(s, k, i)); });
}

// Looks at direct children only and returns the first match in list order, or null.
Handle FirstChildOfType(Handle parent, int type)
{
    for (Handle child = FirstChild(parent); child != nullptr; child = child->next)
        if (child->type == type)
            return child;
    return nullptr;
}

} // namespace

// Returns 1 on success and 0 on failure, with the reason kept in LastRunError. The result item is
// created only after the kernel has succeeded, so a failed kernel run adds no IT_DROPRES item.
int RunLayerDropOffAnalysis()
{
    LastRunError.clear();
    Handle caseItem = GetCurrentItem(IT_CASE);
    Handle dropOff = caseItem != nullptr ? FirstChildOfType(caseItem, IT_LDROPOFF) : nullptr;
    if (dropOff == nullptr)
        return Fail("No layer drop-off specified");
    // Both blocks live on the heap and are released on every return. A failed allocation gives
    // null here and an exception for the result below; the empty catch leaves that pointer null,
    // so one test covers both.
    std::unique_ptr<JointKernelInput> input(new (std::nothrow) JointKernelInput());
    std::unique_ptr<DropOffKernelResult> result;
    try {
        result = std::make_unique<DropOffKernelResult>();
    } catch (const std::bad_alloc&) {
    }
    if (input == nullptr || result == nullptr)
        return Fail("Out of memory for the layer drop-off analysis");
    FillKernelInput(*input, dropOff);
    std::string error;
    // Only a return of 1 counts as success; the general message stands in when the kernel gives no
    // text.
    if (RunLayerDropOffModule(*input, *result, &error) != 1)
        return Fail(error.empty() ? "The layer drop-off analysis failed" : error);
    SetCurrentItem(caseItem);
    Handle item = CreateStoreItem(IT_DROPRES);
    if (item == nullptr)
        return Fail("No layer drop-off specified");
    SetCurrentItem(item);
    StoreDropOffResults(item, *result);
    return 1;
}

// The pointer refers to LastRunError's own buffer, so copy the text before starting another run,
// which clears it.
const char* LayerDropOffLastRunError()
{
    return LastRunError.c_str();
}
