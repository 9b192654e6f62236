// The object identity table: which variables hold the name, creation time,
// keywords, comment and dependency mark of each named item type.
#include "casefile/casefile.h"

#include "store/store.h"

#include <array>

namespace {
// Short alias that keeps the columns below aligned. It marks a role for which the type has no
// variable: IT_PLYENVIRON and IT_STRESSSET have a name but no time, keys, comment or dependency.
constexpr int NONE = NO_IDENT_VAR;
} // namespace

// The initialisers are positional, so each row must keep the column order given in the heading.
// The row with item type -1 ends the table: the scan that builds IdentityRows stops there, so a
// row added after it would not be found. Two types may share variables, as IT_BCOND and
// IT_CPLATEBCOND do.
constexpr ObjectIdentity ObjectIdentityTable[] = {
    // item type       name         time         keys         comment         dependency
    {IT_CASE,          VRC_Name,    VRC_Time,    VRC_Keys,    VRC_Comment,    NONE},
    {IT_PLY,           VRP_Name,    VRP_Time,    VRP_Keys,    VRP_Comment,    VRP_Dependency},
    {IT_JOINT,         VRJ_Name,    VRJ_Time,    VRJ_Keys,    VRJ_Comment,    VRJ_Dependency},
    {IT_MJOINT,        VRMJ_Name,   VRMJ_Time,   VRMJ_Keys,   VRMJ_Comment,   VRMJ_Dependency},
    {IT_LAMINATE,      VRL_Name,    VRL_Time,    VRL_Keys,    VRL_Comment,    VRL_Dependency},
    {IT_BEAM,          VRB_Name,    VRB_Time,    VRB_Keys,    VRB_Comment,    VRB_Dependency},
    {IT_PLATE,         VRT_Name,    VRT_Time,    VRT_Keys,    VRT_Comment,    VRT_Dependency},
    {IT_PLATELOAD,     VRTL_Name,   VRTL_Time,   VRTL_Keys,   VRTL_Comment,   VRTL_Dependency},
    {IT_LOADING,       VRD_Name,    VRD_Time,    VRD_Keys,    VRD_Comment,    VRD_Dependency},
    {IT_RESULT,        VRR_Name,    VRR_Time,    VRR_Keys,    VRR_Comment,    NONE},
    {IT_DESSPEC,       VRDS_Name,   VRDS_Time,   VRDS_Keys,   VRDS_Comment,   NONE},
    {IT_MATRIX,        VRMA_Name,   VRMA_Time,   VRMA_Keys,   VRMA_Comment,   VRMA_Dependency},
    {IT_FIBER,         VRFI_Name,   VRFI_Time,   VRFI_Keys,   VRFI_Comment,   VRFI_Dependency},
    {IT_JOINTLOAD,     VRJL_Name,   VRJL_Time,   VRJL_Keys,   VRJL_Comment,   VRJL_Dependency},
    {IT_CROSSEC,       VRCS_Name,   VRCS_Time,   VRCS_Keys,   VRCS_Comment,   VRCS_Dependency},
    {IT_FEIMPORT,      VRIM_Name,   VRIM_Time,   VRIM_Keys,   VRIM_Comment,   VRIM_Dependency},
    {IT_PLYENVIRON,    VRPV_Name,   NONE,        NONE,        NONE,           NONE},
    {IT_CYLSHELL,      VRSH_Name,   VRSH_Time,   VRSH_Keys,   VRSH_Comment,   VRSH_Dependency},
    {IT_LOADCYL,       VRLC_Name,   VRLC_Time,   VRLC_Keys,   VRLC_Comment,   VRLC_Dependency},
    {IT_BCOND,         VRBC_Name,   VRBC_Time,   VRBC_Keys,   VRBC_Comment,   VRBC_Dependency},
    {IT_STRESSSET,     VRSS_Name,   NONE,        NONE,        NONE,           NONE},
    {IT_CPLATE,        VRCT_Name,   VRCT_Time,   VRCT_Keys,   VRCT_Comment,   VRCT_Dependency},
    // The panel boundary-condition list type shows IT_BCOND items.
    {IT_CPLATEBCOND,   VRBC_Name,   VRBC_Time,   VRBC_Keys,   VRBC_Comment,   VRBC_Dependency},
    {IT_OC_UNIT,       VRO_Name,    VRO_Time,    VRO_Keys,    VRO_Comment,    VRO_Dependency},
    {IT_OC_PANEL,      VROP_Name,   VROP_Time,   VROP_Keys,   VROP_Comment,   VROP_Dependency},
    {IT_OC_BCOND,      VROB_Name,   VROB_Time,   VROB_Keys,   VROB_Comment,   VROB_Dependency},
    {IT_OC_LOAD,       VROL_Name,   VROL_Time,   VROL_Keys,   VROL_Comment,   VROL_Dependency},
    {IT_CYL_SPEC,      VRYS_Name,   VRYS_Time,   NONE,        NONE,           NONE},
    {IT_PANEL_SPEC,    VRPS_Name,   VRPS_Time,   NONE,        NONE,           NONE},
    {IT_DELAM,         VRDE_Name,   VRDE_Time,   VRDE_Keys,   VRDE_Comment,   VRDE_Dependency},
    {IT_DELAM_SPEC,    VRES_Name,   VRES_Time,   NONE,        NONE,           NONE},
    {-1,               NONE,        NONE,        NONE,        NONE,           NONE},
};

namespace {

// The index of each item type's identity row (its first row in the table),
// or -1 for a type without one; the laminate list types share the laminate's.
constexpr std::array<int, ITEM_TYPE_COUNT> IdentityRows = [] {
    // The lambda runs at compile time. Every entry starts at -1 because 0 is a real row, the one
    // of IT_CASE.
    std::array<int, ITEM_TYPE_COUNT> rows{};
    rows.fill(-1);
    // The end row is the loop's one stop condition. Without it the constant evaluation would read
    // past the table, which fails to compile.
    for (int row = 0; ObjectIdentityTable[row].itemType != -1; ++row) {
        int type = ObjectIdentityTable[row].itemType;
        // The range test comes first because type is used as an index. Testing for -1 lets the
        // first of several rows for one type win.
        if (type >= 0 && type < ITEM_TYPE_COUNT && rows[type] == -1)
            rows[type] = row;
    }
    // This must follow the loop, since it copies the row index that the loop stored for
    // IT_LAMINATE.
    for (int type : {IT_THETA_LAMINATE, IT_P_LAMINATE, IT_MS_LAMINATE})
        rows[type] = rows[IT_LAMINATE];
    return rows;
}();

} // namespace

// Looks a type up by index, without searching. The result points into the constant table, so the
// caller must not free it. For IT_MS_LAMINATE it is the IT_LAMINATE row, so its itemType can
// differ from the type asked for.
const ObjectIdentity* FindObjectIdentity(int itemType)
{
    // The bounds are checked before IdentityRows is indexed, so a negative type such as -1 gives
    // null.
    if (itemType < 0 || itemType >= ITEM_TYPE_COUNT || IdentityRows[itemType] < 0)
        return nullptr;
    return &ObjectIdentityTable[IdentityRows[itemType]];
}
