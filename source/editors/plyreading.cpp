// The ply data that a case file brings: statistical definitions moved into the
// environments, the ply's own copies of environment data cleared, variable
// numbers of the statistical names.
#include "editors/editors.h"

#include "gui/app.h"

#include <vector>

namespace {

// The ply's own storage of a native table, bypassing the redirection.
Array* OwnTable(Handle ply, int var)
{
    return static_cast<Array*>(GetItemVarPtr(var, ply));
}

std::vector<Handle> Environments(Handle ply)
{
    std::vector<Handle> environments;
    for (Handle child = ply ? FirstChild(ply) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_PLYENVIRON)
            environments.push_back(child);
    return environments;
}

bool IsPly(Handle item)
{
    return item != nullptr && item->type == IT_PLY;
}

} // namespace

// Copies the three ply-level tables into each environment. Names already present in a single
// environment stop the whole copy before anything is written, so running it twice changes nothing
// more. The ply's own tables stay as they were.
void MigratePlyStatisticalData(Handle ply)
{
    if (!IsPly(ply))
        return;
    const Array* names = OwnTable(ply, VRP_StatVarName);
    if (names == nullptr || names->count == 0)
        return;
    std::vector<Handle> environments = Environments(ply);
    for (Handle environment : environments)
        if (GetItemTblCountDirect(VRPV_StatVarName, environment) > 0)
            return;
    const Array* distributions = OwnTable(ply, VRP_Distribution);
    const Array* deviations = OwnTable(ply, VRP_StdDev);
    for (Handle environment : environments) {
        // Each table runs to its own count, and row n keeps its number, so a name, its
        // distribution and its deviation stay matched by index.
        for (int n = 0; n < distributions->count; ++n)
            SetItemIntTblVarDirect(VRPV_Distribution, environment, n, GetIntArrayElem(distributions, n));
        for (int n = 0; n < deviations->count; ++n)
            SetItemDoubleTblVar(n, GetDoubleArrayElem(deviations, n), VRPV_StdDev, environment);
        for (int n = 0; n < names->count; ++n)
            SetItemStrTblVar(VRPV_StatVarName, environment, n, GetStringArrayElem(names, n));
    }
}

// Returns how many entries of PlyNativeVars were visited before the closing -1, including those of
// a kind that only raises the message. An item that is not a ply gives 0.
int PlyEnvironment_ClearNativeVars(Handle ply)
{
    if (!IsPly(ply))
        return 0;
    int handled = 0;
    for (const int* var = PlyNativeVars; *var != -1; ++var, ++handled) {
        switch (GetVarStorageKind(*var)) {
        // DBL_MAX is the mark for a value that is not set, so a number is cleared by storing it,
        // while tables are emptied.
        case SK_DOUBLE: SetItemDoubleVarDirect(DBL_MAX, *var, ply); break;
        case SK_DBL_TBL:
        case SK_INT_TBL:
        case SK_STR_TBL: ClearArray(OwnTable(ply, *var)); break;
        default: AppMessage(nullptr, "PlyEnvironment_ClearNativeVars() error!"); break;
        }
    }
    return handled;
}

void RebuildPlyStatVarIds(Handle ply)
{
    // A null or foreign item becomes a null ply, for which the list of environments is empty and
    // nothing is done.
    for (Handle environment : Environments(IsPly(ply) ? ply : nullptr)) {
        ClearItemTblVar(VRPV_StatVar, environment);
        int count = GetItemTblCount(VRPV_StatVarName, environment);
        for (int n = 0; n < count; ++n) {
            const char* name = GetItemStrTblVar(VRPV_StatVarName, environment, n);
            // A missing name still gets a row, with id -1, so that row n of the ids belongs to row
            // n of the names.
            SetItemIntTblVar(VRPV_StatVar, n, environment, name ? GetVarId(name) : -1);
        }
    }
}
