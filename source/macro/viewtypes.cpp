// The view types of report macros: the header key `type` names one of these
// rows; a result window of the view shows its page. Codes 1 to 36 and 113 to
// 124 are plot views, 37 to 66 and 125 to 132 object views, 69 to 112 the FE
// export output macros, 133 a saved macro.
#include "macro/macro.h"

#include <strings.h>

// Rows are searched by name, not indexed by code: the fourth row, Vplateload, holds 5 and the
// fifth holds 4. Each code from 1 to 133 occurs once, and the names differ even when case is
// ignored, so a name leads to one code and a code to one name. Keep both true when adding a row,
// and raise the array size with it: too small a size does not compile, and too large a one leaves
// a blank row that FindMacroViewType would still hand to strcasecmp.
const MacroViewType MacroViewTypes[133] = {
    {"Vnone", 1}, {"Vply", 2}, {"Vplate", 3}, {"Vplateload", 5},
    {"VplateVload", 4}, {"Vjoint", 9}, {"Vjointload", 10}, {"VjointVload", 11},
    {"Vbeam", 6}, {"Vbeamload", 7}, {"VbeamVload", 8}, {"Vangle", 12},
    {"Vtheta", 13}, {"Vplayer", 14}, {"VlamPplayer", 30}, {"VplayerPlam", 29},
    {"VplyPangle", 15}, {"VanglePply", 16}, {"view_layup", 17}, {"Vlam", 18},
    {"Vload", 19}, {"VlamPload", 20}, {"VlamPangle", 21}, {"VlamPcriterion", 22},
    {"VloadPlam", 23}, {"VloadPangle", 24}, {"VloadPcriterion", 25}, {"VanglePlam", 26},
    {"VthetaPlam", 27}, {"VlamPtheta", 28}, {"VanglePload", 31}, {"VanglePcriterion", 32},
    {"Vcriterion", 33}, {"VcriterionPlam", 34}, {"VcriterionPload", 35}, {"VcriterionPangle", 36},
    {"view_1ply", 37}, {"view_Nply", 38}, {"view_1fiber", 39}, {"view_Nfiber", 40},
    {"view_1matrix", 41}, {"view_Nmatrix", 42}, {"view_1lam", 43}, {"view_Nlam", 44},
    {"view_1load", 45}, {"view_Nload", 46}, {"view_1bjoint", 47}, {"view_Nbjoint", 48},
    {"view_1mjoint", 49}, {"view_Nmjoint", 50}, {"view_1jload", 51}, {"view_Njload", 52},
    {"view_1bload", 55}, {"view_Nbload", 56}, {"view_1plate", 58}, {"view_Nplate", 59},
    {"view_1plateload", 60}, {"view_Nplateload", 61}, {"view_1panel", 62}, {"view_Npanel", 63},
    {"view_1panelbc", 64}, {"view_Npanelbc", 65}, {"view_1feimport", 125}, {"view_Nfeimport", 126},
    {"view_1crossec", 53}, {"view_Ncrossec", 54}, {"view_1cylinder", 127}, {"view_Ncylinder", 128},
    {"view_1cylinderbc", 129}, {"view_Ncylinderbc", 130}, {"view_1cylinderload", 131}, {"view_Ncylinderload", 132},
    {"view_case", 57}, {"view_desspec", 66}, {"fxna_pcomp", 69}, {"fxna_pcomp_ext", 70},
    {"fxna_pcomp_ext_short", 71}, {"fxna_pshell", 72}, {"fxna_psolid", 73}, {"fxna_mat", 74},
    {"fxid_laminate", 75}, {"fxid_ply", 76}, {"fxan_shell91", 92}, {"fxan_shell99", 93},
    {"fxan_shell131", 96}, {"fxan_shell181", 97}, {"fxan_shell181_ext", 98}, {"fxan_shell281", 99},
    {"fxan_solid64", 94}, {"fxan_solid46", 95}, {"fxas_shell", 100}, {"fxas_layer", 101},
    {"fxas_sandw", 102}, {"fxas_solid", 103}, {"fxab_lshell", 104}, {"fxab_lshell_ext", 105},
    {"fxlamod", 106}, {"fxab_lsolid", 107}, {"fxacp_sublam", 90}, {"fxacp_stackup", 91},
    {"fxacp_ply", 89}, {"fxrv_ply", 77}, {"fxdv_pcomp", 78}, {"fxdv_pcompg", 79},
    {"fxdv_pcompp", 80}, {"fxdv_pcomp_ext", 81}, {"fxdv_pshell", 82}, {"fxdv_psolid_mat9", 83},
    {"fxdv_psolid_mat9or", 84}, {"fxdv_mat", 85}, {"fxrt_ply", 86}, {"fxrt_laminate", 87},
    {"fxawb_ply", 88}, {"fxab_solid", 108}, {"fxni_nktp32", 109}, {"fxni_nktp33", 110},
    {"fxni_material", 111}, {"fxls_part_composite", 112}, {"Vy", 67}, {"VyPinterface", 68},
    {"Vfiber", 113}, {"Vmatrix", 114}, {"Vfraction", 115}, {"Vdirection", 116},
    {"VfiberPmatrix", 117}, {"VmatrixPfiber", 118}, {"VfractionPmatrix", 119}, {"VfractionPfiber", 120},
    {"VfractionPdirection", 121}, {"VdirectionPmatrix", 122}, {"VdirectionPfiber", 123}, {"VdirectionPfraction", 124},
    {"saved", 133},
};

// Searches the rows in order, ignoring case but needing the whole name: VIEW_1PLY gives 37, view_1
// gives -1. The result is the code stored in the row, not the row's position, so it must not serve
// as an index into MacroViewTypes.
int FindMacroViewType(const char* name)
{
    // strcasecmp must not get a null pointer, so a null name ends here with the same result as an
    // unknown one.
    if (name == nullptr)
        return -1;
    for (const MacroViewType& row : MacroViewTypes)
        if (strcasecmp(row.name, name) == 0)
            return row.code;
    // No row holds a negative code, so -1 cannot be mistaken for a view. An empty name also ends
    // here.
    return -1;
}
