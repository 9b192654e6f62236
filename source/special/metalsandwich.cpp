// The metal-sandwich results of a laminate load response: the stresses of
// the faces, webs and filling from the three-layer response, the result items
// per laminate, loading, load type and angle, and the sums of both load
// parts.
#include "special/metalsandwich_internal.h"
#include "special/special.h"

#include "laminate/laminate.h"

#include <cfloat>
#include <cmath>

namespace {

// One layer's stress tables: the layer handle cell and its _C and _V tables.
struct LayerTables {
    // These are indexes into a context's handles and tables, not pointers, so one constant list
    // serves whichever context is passed in.
    int layerCell;
    int constTable;
    int varTable;
};
constexpr LayerTables SandwichLayers[] = {
    {eMS_HLAY_TOP, eMS_HSTRESS_TOP_C, eMS_HSTRESS_TOP_V},
    {eMS_HLAY_CORE, eMS_HSTRESS_CORE_C, eMS_HSTRESS_CORE_V},
    {eMS_HLAY_BOT, eMS_HSTRESS_BOT_C, eMS_HSTRESS_BOT_V},
};

// The layer stresses of each point: sigma x, sigma y, tau xy, tau zx, tau yz.
constexpr int LayerStressVars[3][5] = {
    {VRY_sig_xt, VRY_sig_yt, VRY_sig_st, VRY_sig_zxt, VRY_sig_yzt},
    {VRY_sig_xm, VRY_sig_ym, VRY_sig_sm, VRY_sig_zxm, VRY_sig_yzm},
    {VRY_sig_xb, VRY_sig_yb, VRY_sig_sb, VRY_sig_zxb, VRY_sig_yzb},
};

// The table storage is untyped; the cast holds only for tables of doubles, and indexes are not
// checked.
double* TableData(GdsDataSpace& c, int table)
{
    return static_cast<double*>(c.tables[table].data);
}

void ClearTable(GdsDataSpace& c, int table)
{
    double* data = TableData(c, table);
    for (int i = 0; i < c.tables[table].count; ++i)
        data[i] = 0.0;
}

// The filling's in-plane stresses at the core's top, middle and bottom from
// the laminate strains (plane stress, isotropic filling).
void ComputeFillingStresses(GdsDataSpace& c, int strainTable, int fillTable)
{
    const double* d = c.doubles;
    const double* e = TableData(c, strainTable);
    double* fill = TableData(c, fillTable);
    const double Ev = d[eMS_Ev], nuv = d[eMS_nuv], Gv = d[eMS_Gv];
    // Plane-stress modulus, which is why each normal stress below also takes nuv times the other
    // direction's strain.
    const double Ep = Ev / (1.0 - nuv * nuv);
    const int zCells[3] = {eMS_ZT_CORE, eMS_ZM_CORE, eMS_ZB_CORE};
    for (int k = 0; k < 3; ++k) {
        // Strain is linear through the height: the plain entries hold the mid-plane value and the
        // F entries the bending share at the outer surface. zeta scales z to that surface, so H =
        // 50 and z = 20 give 0.8 of the bending share.
        const double zeta = GdsGetDouble(eMS_COORD_Z, zCells[k], &c) / (d[eMS_H] / 2.0);
        const double ex = e[eMS_EPSX] + e[eMS_EPSXF] * zeta;
        const double ey = e[eMS_EPSY] + e[eMS_EPSYF] * zeta;
        const double g = e[eMS_EPSS] + e[eMS_EPSSF] * zeta;
        // Top, middle and bottom are rows of MS_POINT_COLUMNS cells. The top-point column names
        // serve as offsets within each row.
        double* point = fill + k * MS_POINT_COLUMNS;
        point[eMS_SIGXT] = Ep * (ex + nuv * ey);
        point[eMS_SIGYT] = Ep * (ey + nuv * ex);
        point[eMS_SIGXYT] = Gv * g;
    }
}

// The core layer's transverse shear split between the filling and the webs
// (equal shear strain in both, the filling taking its share only when it has
// a shear modulus).
void SplitCoreShearStresses(GdsDataSpace& c, int coreTable, int fillTable, int webTable)
{
    const double* d = c.doubles;
    const double Vw = d[eMS_Vw], Gv = d[eMS_Gv];
    const double* core = TableData(c, coreTable);
    double* fill = TableData(c, fillTable);
    double* web = TableData(c, webTable);
    for (int k = 0; k < 3; ++k) {
        const int base = k * MS_POINT_COLUMNS;
        // Each shear direction is paired with its own core modulus. Both moduli are divisors, so
        // they must not be zero.
        const struct {
            int column;
            double Gc;
        } Parts[] = {{eMS_SIGZXT, d[eMS_G31c]}, {eMS_SIGYZT, d[eMS_G23c]}};
        for (const auto& part : Parts) {
            const double tauCore = core[base + part.column];
            double tauFill = 0.0;
            // A shear modulus of at most 1 counts as no filling: its stress stays zero and the
            // webs carry everything.
            if (Gv > 1.0)
                tauFill = Gv * (tauCore / part.Gc) / (1.0 - Vw);
            fill[base + part.column] = tauFill;
            // The web stress is what remains of the core stress, concentrated on the webs' share
            // Vw. Without filling, a core stress of 2 and Vw = 0.1 give 20 in the webs. Vw must
            // lie between 0 and 1, both excluded.
            web[base + part.column] = (tauCore - (1.0 - Vw) * (Gv / part.Gc) * tauFill) / Vw;
        }
    }
}

// The stresses that the result of both parts sums; face sheet values are not
// summed.
constexpr int SummedStresses[] = {
    VRMS_sig_xtc, VRMS_sig_xcc, VRMS_sig_xbc, VRMS_sig_zxtc, VRMS_sig_zxcc, VRMS_sig_zxbc,
    VRMS_sig_bxt, VRMS_sig_bxb, VRMS_sig_eqft, VRMS_sig_eqfm, VRMS_sig_eqfb,
};

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// VRG_LamAngle of the options item as stored; 0 without one or when it is
// undefined.
double StoredLaminateAngle()
{
    Handle options = CurrentOrNull(IT_GENERAL);
    const double angle = options != nullptr ? GetItemDoubleVar(VRG_LamAngle, options) : 0.0;
    return angle != DBL_MAX ? angle : 0.0;
}

} // namespace

// Looks up the result item by its four keys and creates it, keys filled in, when none matches. The
// angle is compared exactly, so callers must pass the stored value: 44.9999 would not find the
// item for 45 but add a second one. Null means no case or a failed creation.
Handle FindOrCreateMetalSandwichResult(Handle laminate, Handle loading, int loadType, double angle)
{
    if (CurrentCase == nullptr)
        return nullptr;
    for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next)
        if (item->type == IT_MSWRES && GetItemPtrVar(VRMS_hLam, item) == laminate &&
            GetItemPtrVar(VRMS_hLoading, item) == loading && GetItemIntVar(item, VRMS_loadtype) == loadType &&
            GetItemDoubleVar(VRMS_Ltheta, item) == angle)
            return item;
    Handle item = CreateStoreItem(IT_MSWRES);
    if (item == nullptr)
        return nullptr;
    SetItemHandleVar(VRMS_hLam, item, laminate);
    SetItemHandleVar(VRMS_hLoading, item, loading);
    SetItemIntVar(VRMS_loadtype, loadType, item);
    SetItemDoubleVar(angle, VRMS_Ltheta, item);
    return item;
}

// Stores the current loading in the context for the fetch steps. A missing loading is stored as
// null too, so no earlier one stays behind, and reported as 0.
int SetMetalSandwichLoading(GdsDataSpace& c)
{
    Handle loading = CurrentOrNull(IT_LOADING);
    c.handles[eMS_HLOAD] = loading;
    return loading != nullptr ? 1 : 0;
}

// Copies the stresses of the three layers into the context, separately for the constant and the
// variable load part. A missing layer or layer result ends the fetch with 0, while a missing part
// is merely skipped.
int FetchSandwichLayerStresses(GdsDataSpace& c)
{
    Handle loading = c.handles[eMS_HLOAD];
    for (const LayerTables& layer : SandwichLayers) {
        Handle item = c.handles[layer.layerCell];
        if (item == nullptr)
            return 0;
        // LayerFindResult is given no layer, so the layer must be current first. The last layer
        // stays current afterwards.
        SetCurrentItem(item);
        Handle layerResult = LayerFindResult(0.0);
        if (layerResult == nullptr)
            return 0;
        const int parts[2][2] = {{c.ints[eMS_constResT], layer.constTable}, {c.ints[eMS_varResT], layer.varTable}};
        for (const auto& part : parts) {
            // A negative result type marks a load part that is not requested.
            if (part[0] < 0)
                continue;
            Handle response = LayerFindLoadResponse(layerResult, loading, part[0]);
            if (response == nullptr)
                continue;
            ClearTable(c, part[1]);
            double* data = TableData(c, part[1]);
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 5; ++j)
                    data[k * MS_POINT_COLUMNS + j] = GetItemDoubleVar(LayerStressVars[k][j], response);
        }
    }
    return 1;
}

// Derives web and filling stresses from the laminate strains and the core stresses.
// FetchSandwichLayerStresses has to run first, because the shear split reads the core tables. It
// returns 0 when the laminate has no response for this loading and angle.
int ComputeWebStresses(GdsDataSpace& c)
{
    Handle laminate = c.handles[eMS_HLAM];
    SetCurrentItem(laminate);
    Handle response = LamFindLoadResponse(c.handles[eMS_HLOAD], c.doubles[eMS_LamAng]);
    if (response == nullptr)
        return 0;
    const double* d = c.doubles;
    // The webs end at Hc / 2 from the mid-plane and the bending strain refers to H / 2, so their
    // ends see the fraction Hc / H of it.
    const double Ew = d[eMS_Ew], zeta = d[eMS_Hc] / d[eMS_H];
    const int parts[2][5] = {
        {c.ints[eMS_constResT], eMS_HSTRAIN_LAM_C, eMS_HSTRESS_WEB_C, eMS_HSTRESS_CORE_C, eMS_HSTRESS_FILL_C},
        {c.ints[eMS_varResT], eMS_HSTRAIN_LAM_V, eMS_HSTRESS_WEB_V, eMS_HSTRESS_CORE_V, eMS_HSTRESS_FILL_V},
    };
    for (const auto& part : parts) {
        const int strainTable = part[1], webTable = part[2];
        // Cleared before the lookup, so a part without strains gives zero in-plane filling
        // stresses in the second loop, not those of an earlier response.
        ClearTable(c, strainTable);
        Handle strains = part[0] >= 0 ? LamFindLoadResponsePart(response, part[0]) : nullptr;
        if (strains == nullptr)
            continue;
        double* e = TableData(c, strainTable);
        e[eMS_EPSS] = GetItemDoubleVar(VRL_eps_s, strains);
        e[eMS_EPSX] = GetItemDoubleVar(VRL_eps_x, strains);
        e[eMS_EPSY] = GetItemDoubleVar(VRL_eps_y, strains);
        e[eMS_EPSSF] = GetItemDoubleVar(VRL_eps_f_s, strains);
        e[eMS_EPSXF] = GetItemDoubleVar(VRL_eps_f_x, strains);
        e[eMS_EPSYF] = GetItemDoubleVar(VRL_eps_f_y, strains);
        ClearTable(c, webTable);
        double* web = TableData(c, webTable);
        const double ex = e[eMS_EPSX], efx = e[eMS_EPSXF];
        // The webs are taken as stressed along x only, hence Ew without a transverse strain term.
        // The top lies on the negative side: ex = 0.001, efx = 0.0005 and zeta = 0.8 give 0.0006 *
        // Ew at the top and 0.0014 * Ew at the bottom.
        web[eMS_SIGXT] = Ew * (ex - efx * zeta);
        web[eMS_SIGXM] = Ew * ex;
        web[eMS_SIGXB] = Ew * (ex + efx * zeta);
        // Bending share alone, without the membrane strain: equal and opposite at the two ends and
        // zero in the middle.
        web[eMS_SIGXBT] = -Ew * efx * zeta;
        web[eMS_SIGXBM] = 0.0;
        web[eMS_SIGXBB] = Ew * efx * zeta;
    }
    // This has to follow the first loop, whose clearing of the web table would wipe out the shear
    // stresses written here. It covers both parts even when one has no strains, since the shear
    // comes from the core table.
    for (const auto& part : parts) {
        ComputeFillingStresses(c, part[1], part[4]);
        SplitCoreShearStresses(c, part[3], part[4], part[2]);
    }
    SetCurrentItem(laminate);
    return 1;
}

// Computes the stresses of the current laminate and loading for one load type and stores them in
// the matching result item. It returns 0 when an item, the context or the result is missing.
int ComputeMetalSandwichLoadResponse(int loadType)
{
    Handle laminate = CurrentOrNull(IT_LAMINATE);
    Handle loading = CurrentOrNull(IT_LOADING);
    if (laminate == nullptr || loading == nullptr)
        return 0;
    MetalSandwichContextStash own;
    GdsDataSpace* c = SetUpMetalSandwichContext(-1, loadType);

    if (c == nullptr)
        return 0;
    // Setting up the context can leave other items current, such as the layers visited by the
    // stress fetch, so both are restored.
    SetCurrentItem(laminate);
    SetCurrentItem(loading);
    Handle result = FindOrCreateMetalSandwichResult(laminate, loading, loadType, StoredLaminateAngle());
    if (result == nullptr)
        return 0;
    auto cell = [c](int table, int column) { return GdsGetDouble(table, column, c); };
    // The values come from the variable part's tables whatever the load type. The top face is read
    // at its top point and the bottom face at its bottom point, the outer surfaces where the
    // bending strain is largest.
    static constexpr struct {
        int table;
        int column;
        int var;
    } Rows[] = {
        {eMS_HSTRESS_WEB_V, eMS_SIGXT, VRMS_sig_xtc},    {eMS_HSTRESS_WEB_V, eMS_SIGXM, VRMS_sig_xcc},
        {eMS_HSTRESS_WEB_V, eMS_SIGXB, VRMS_sig_xbc},    {eMS_HSTRESS_WEB_V, eMS_SIGXBT, VRMS_sig_bxt},
        {eMS_HSTRESS_WEB_V, eMS_SIGXBB, VRMS_sig_bxb},   {eMS_HSTRESS_WEB_V, eMS_SIGZXT, VRMS_sig_zxtc},
        {eMS_HSTRESS_WEB_V, eMS_SIGZXM, VRMS_sig_zxcc},  {eMS_HSTRESS_WEB_V, eMS_SIGZXB, VRMS_sig_zxbc},
        {eMS_HSTRESS_TOP_V, eMS_SIGXT, VRMS_sig_xfst},   {eMS_HSTRESS_TOP_V, eMS_SIGYT, VRMS_sig_yfst},
        {eMS_HSTRESS_TOP_V, eMS_SIGXYT, VRMS_sig_xyfst}, {eMS_HSTRESS_BOT_V, eMS_SIGXB, VRMS_sig_xfsb},
        {eMS_HSTRESS_BOT_V, eMS_SIGYB, VRMS_sig_yfsb},   {eMS_HSTRESS_BOT_V, eMS_SIGXYB, VRMS_sig_xyfsb},
    };
    for (const auto& row : Rows)
        SetItemDoubleVar(cell(row.table, row.column), row.var, result);
    // Equivalent stresses are stored only for a laminate with a filling ply; otherwise these
    // variables are not touched.
    if (c->handles[eMS_HPLY_FILL] != nullptr) {
        const int eqVars[3] = {VRMS_sig_eqft, VRMS_sig_eqfm, VRMS_sig_eqfb};
        for (int k = 0; k < 3; ++k) {
            const int base = k * MS_POINT_COLUMNS;
            const double sx = cell(eMS_HSTRESS_FILL_V, base + eMS_SIGXT);
            const double sy = cell(eMS_HSTRESS_FILL_V, base + eMS_SIGYT);
            const double txy = cell(eMS_HSTRESS_FILL_V, base + eMS_SIGXYT);
            const double tzx = cell(eMS_HSTRESS_FILL_V, base + eMS_SIGZXT);
            const double tyz = cell(eMS_HSTRESS_FILL_V, base + eMS_SIGYZT);
            // Von Mises stress with zero stress through the thickness. Pure shear of 10 gives
            // sqrt(300) = 17.3.
            SetItemDoubleVar(std::sqrt(sx * sx + sy * sy - sx * sy + 3.0 * (txy * txy + tzx * tzx + tyz * tyz)),
                             eqVars[k], result);
        }
    }
    SetCurrentItem(laminate);
    return 1;
}

// Adds the stored variable and constant results into the LLR_RES_ACT item and returns it. Nothing
// is recomputed, so ComputeMetalSandwichLoadResponse has to run beforehand for each part that
// should count.
Handle GetMetalSandwichLoadResult()
{
    Handle laminate = CurrentOrNull(IT_LAMINATE);
    Handle loading = CurrentOrNull(IT_LOADING);
    if (laminate == nullptr || loading == nullptr)
        return nullptr;
    double angle = StoredLaminateAngle();
    Handle variable = FindOrCreateMetalSandwichResult(laminate, loading, LLR_VAR_ACT, angle);
    Handle constant = FindOrCreateMetalSandwichResult(laminate, loading, LLR_CONST_ACT, angle);
    Handle both = FindOrCreateMetalSandwichResult(laminate, loading, LLR_RES_ACT, angle);
    if (variable == nullptr || constant == nullptr || both == nullptr)
        return nullptr;
    // For the equivalent stresses a plain sum is an upper bound, since they carry no sign and the
    // two parts may partly cancel.
    for (int var : SummedStresses) {
        double v = GetItemDoubleVar(var, variable);
        double c = GetItemDoubleVar(var, constant);
        // An undefined part counts as zero as long as the other is defined: 30 and undefined give
        // 30. If both are undefined the sum stays undefined, so a missing result does not look
        // like zero stress.
        double sum = DBL_MAX;
        if (v != DBL_MAX || c != DBL_MAX)
            sum = (v != DBL_MAX ? v : 0.0) + (c != DBL_MAX ? c : 0.0);
        SetItemDoubleVar(sum, var, both);
    }
    return both;
}

// Product of VRL_h and the core ply's VRP_G_23, or DBL_MAX when either is undefined or an item is
// missing. The core is found through the name in VRL_MS_core, as CreateMetalCorePly stores it, so
// renaming only the ply breaks the link.
double GetMetalSandwichCoreShearTerm()
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return DBL_MAX;
    Handle core = FindChildItemByName(CurrentCase, IT_PLY, VRP_Name, GetItemStringVar(VRL_MS_core, laminate));
    double h = GetItemDoubleVar(VRL_h, laminate);
    double G23 = core != nullptr ? GetItemDoubleVar(VRP_G_23, core) : DBL_MAX;
    return h != DBL_MAX && G23 != DBL_MAX ? h * G23 : DBL_MAX;
}
