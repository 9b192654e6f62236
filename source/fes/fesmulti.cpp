// The multi-plate summary: one row of IT_PFEAMULTI per plate run over several
// plates or loads, with the names and the key results of the run's IT_PFEARES.
#include "fes/fes.h"

#include "store/store.h"

#include <cmath>

namespace {

// A summary table, the result variable it takes its value from, and a second
// source whose value is taken when its magnitude is larger (-1 none).
struct PlateMultiRow {
    int destination, source, second;
};

// AddPlateMultiRow takes one of these tables by run type, and each entry stands alone, so their
// order does not matter. The pairs bring a maximum and a minimum down to one signed value; an
// entry with -1 copies its source unchanged.
const PlateMultiRow kStaticRows[] = {
    {VRTU_w, VRT_w_max, -1},
    {VRTU_phix, VRT_phix_max, VRT_phix_min},
    {VRTU_phiy, VRT_phiy_max, VRT_phiy_min},
    {VRTU_Mx, VRT_Mx_max, VRT_Mx_min},
    {VRTU_My, VRT_My_max, VRT_My_min},
    {VRTU_Mxy, VRT_Mxy_max, VRT_Mxy_min},
    {VRTU_Qx, VRT_Qx_max, VRT_Qx_min},
    {VRTU_Qy, VRT_Qy_max, VRT_Qy_min},
    {VRTU_RF, VRT_RF_crit, -1},
    {VRTU_Nx, VRT_Nx_max, VRT_Nx_min},
    {VRTU_Ny, VRT_Ny_max, VRT_Ny_min},
    {VRTU_Nxy, VRT_Nxy_max, VRT_Nxy_min},
    {VRTU_sig_x, VRT_sigx_max, VRT_sigx_min},
    {VRTU_sig_y, VRT_sigy_max, VRT_sigy_min},
    {VRTU_sig_xy, VRT_sigxy_max, VRT_sigxy_min},
    {VRTU_sig_zx, VRT_sigzx_max, VRT_sigzx_min},
    {VRTU_sig_yz, VRT_sigyz_max, VRT_sigyz_min},
    {VRTU_sig_pr, VRT_sigpr_max, VRT_sigpr_min},
    {VRTU_c_sigx, VRT_c_sigx_max, VRT_c_sigx_min},
    {VRTU_c_sigzx, VRT_c_sigzx_max, VRT_c_sigzx_min},
    {VRTU_c_sigyz, VRT_c_sigyz_max, VRT_c_sigyz_min},
    {VRTU_c_sigpr, VRT_c_sigpr_max, VRT_c_sigpr_min},
    {VRTU_sig_eq_f, VRT_sig_eq_f_max, -1},
    {VRTU_Fm, VRT_FailMode, -1},
    {VRTU_CL, VRT_CrLayer, -1},
};

const PlateMultiRow kFrequencyRows[] = {
    {VRTU_fq1, VRT_fq1, -1}, {VRTU_fq2, VRT_fq2, -1}, {VRTU_fq3, VRT_fq3, -1},
    {VRTU_fq4, VRT_fq4, -1}, {VRTU_fq5, VRT_fq5, -1},
};

const PlateMultiRow kBucklingRows[] = {
    {VRTU_fx, VRT_fx, -1},         {VRTU_fy, VRT_fy, -1},   {VRTU_fxy, VRT_fxy, -1},
    {VRTU_lambda, VRT_lambda, -1}, {VRTU_RFB, VRT_RFB, -1}, {VRTU_RFB_FPF, VRT_RFB_FPF, -1},
};

// Appends the plate's (and the load's) name as row n of the summary; returns n.
int AppendPlateMultiRow(Handle load, Handle plate, Handle summary)
{
    // The length of VRTU_Plate is the row number, so it is read before the name is stored.
    // Everything else this run writes uses the same n, which keeps the tables of one run aligned.
    int n = GetItemTblCount(VRTU_Plate, summary);
    SetItemStrTblVar(VRTU_Plate, summary, n, GetItemStringVar(VRT_Name, plate));
    // The first row (n = 0) leaves VRTU_NumPlates alone; the second (n = 1) sets it to 2.
    if (n > 0)
        SetItemIntVar(VRTU_NumPlates, n + 1, summary);
    if (load != nullptr) {
        SetItemStrTblVar(VRTU_Load, summary, n, GetItemStringVar(VRTL_Name, load));
        if (n > 0)
            SetItemIntVar(VRTU_NumPlates, n + 1, summary);
    }
    return n;
}

template <std::size_t N> void CopyPlateResultRow(const PlateMultiRow (&rows)[N], Handle result, Handle summary, int n)
{
    for (const PlateMultiRow& row : rows) {
        // The storage kind of the source picks the accessor; a source that is neither double nor
        // string writes nothing into row n.
        switch (GetVarStorageKind(row.source)) {
        case SK_DOUBLE: {
            double value = GetItemDoubleVar(row.source, result);
            if (row.second >= 0) {
                double other = GetItemDoubleVar(row.second, result);
                // Magnitudes decide but the sign is kept: a maximum of 0.2 with a minimum of -0.5
                // stores -0.5. On a tie the first source stays.
                if (std::fabs(value) < std::fabs(other))
                    value = other;
            }
            // The arguments run row, value, variable, item here, while SetItemStrTblVar takes
            // variable, item, row, value.
            SetItemDoubleTblVar(n, value, row.destination, summary);
            break;
        }
        case SK_STRING:
            SetItemStrTblVar(row.destination, summary, n, GetItemStringVar(row.source, result));
            break;
        default:
            break;
        }
    }
}

template <std::size_t N> void AddPlateMultiRow(const PlateMultiRow (&rows)[N])
{
    Handle summary = GetCurrentItem(IT_PFEAMULTI);
    Handle plate = GetCurrentItem(IT_PLATE);
    Handle result = GetCurrentItem(IT_PFEARES);
    // Without a summary or a plate no row is begun. A missing result is different: the row is
    // still appended with its names, and its result columns get no entry from this run.
    if (summary == nullptr || plate == nullptr)
        return;
    int n = AppendPlateMultiRow(GetCurrentItem(IT_PLATELOAD), plate, summary);
    if (result != nullptr)
        CopyPlateResultRow(rows, result, summary, n);
}

} // namespace

void AddPlateStaticMultiRow()
{
    AddPlateMultiRow(kStaticRows);
}

void AddPlateFrequencyMultiRow()
{
    AddPlateMultiRow(kFrequencyRows);
}

void AddPlateBucklingMultiRow()
{
    AddPlateMultiRow(kBucklingRows);
}
