// The analysis menu identifier table: which analyses each item class offers,
// under which menu text, with which AnalysisKind, and the name report macros
// give in their `menuid` header key.
#include "analysis/analysis.h"

#include <cstring>

// Item class, menu text (-1: no menu shows the row), AnalysisKind, name.
// Menus list the rows of a class in this order; names are looked up in this
// order too, so the first of two equal names wins.
const AnalysisMenuId AnalysisMenuIdTable[AnalysisMenuIdCount + 1] = {
    /*   0 */ {IT_CASE, -1, 0, "none"},
    /*   1 */ {IT_JOINT, TXI_MENU_BJOINT_LOADRESP, 2, "bjoint_lrsp"},
    /*   2 */ {IT_JOINT, -1, 3, "bjoint_failure"},
    /*   3 */ {IT_MJOINT, TXI_MENU_MJOINT_LOADRESP, 4, "mjoint_lrsp"},
    /*   4 */ {IT_MJOINT, -1, 5, "mjoint_failure"},
    /*   5 */ {IT_FIBER, TXI_MENU_FIBER_MICROMECH, 61, "micromechanics"},
    /*   6 */ {IT_FEIMPORT, TXI_MENU_FEI_DP_FPF, 21, "feimport_datapoint_fpf"},
    /*   7 */ {IT_FEIMPORT, TXI_MENU_FEI_SET_FPF, 23, "feimport_importset_fpf"},
    /*   8 */ {IT_FEIMPORT, -1, 22, "feimport_datapoint_lrsp"},
    /*   9 */ {IT_CROSSEC, TXI_MENU_CS_PROPERTIES, 6, "crossec_prop"},
    /*  10 */ {IT_CROSSEC, TXI_MENU_CS_ALOAD, 8, "beam_aload"},
    /*  11 */ {IT_CROSSEC, TXI_MENU_CS_TLOAD, 7, "beam_tload"},
    /*  12 */ {IT_CROSSEC, TXI_MENU_CS_NFREQ, 13, "beam_natfreq"},
    /*  13 */ {IT_CROSSEC, -1, 9, "beam_tload_lrsp"},
    /*  14 */ {IT_CROSSEC, -1, 10, "beam_tload_failure"},
    /*  15 */ {IT_CROSSEC, -1, 11, "beam_aload_lrsp"},
    /*  16 */ {IT_CROSSEC, -1, 12, "beam_aload_failure"},
    /*  17 */ {IT_PLATE, TXI_MENU_PLATE_TLOAD, 14, "plate_tload"},
    /*  18 */ {IT_PLATE, TXI_MENU_PLATE_ILOAD, 17, "plate_iload"},
    /*  19 */ {IT_PLATE, TXI_MENU_PLATE_NATFREQ, 20, "plate_nat_freq"},
    /*  20 */ {IT_PLATE, -1, 15, "plate_tload_lrsp"},
    /*  21 */ {IT_PLATE, -1, 16, "plate_tload_failure"},
    /*  22 */ {IT_PLATE, -1, 18, "plate_iload_buckling"},
    /*  23 */ {IT_PLATE, -1, 19, "plate_iload_failure"},
    /*  24 */ {IT_PLY, TXI_MENU_PLY_2D_BEHAVIOR, 62, "ply2d"},
    /*  25 */ {IT_PLY, TXI_MENU_PLY_CARPET_PLOT, 63, "plycarpet"},
    /*  26 */ {IT_THETA_LAMINATE, TXI_MENU_LAM_2D_BEHAVIOR, 26, "lam2d"},
    /*  27 */ {IT_P_LAMINATE, TXI_MENU_LAM_2D_BEHAVIOR, 26, "lam2d"},
    /*  28 */ {IT_MS_LAMINATE, TXI_MENU_LAM_2D_BEHAVIOR, 26, "lam2d"},
    /*  29 */ {IT_MS_LAMINATE, TXI_MENU_LAM_STRENGTH, 49, "lamstrength"},
    /*  30 */ {IT_MS_LAMINATE, TXI_MENU_LAM_LOAD_RSP, 34, "lamloadrsp"},
    /*  31 */ {IT_LAMINATE, TXI_MENU_LAM_2D_BEHAVIOR, 26, "lam2d"},
    /*  32 */ {IT_LAMINATE, TXI_MENU_LAM_STRENGTH, 49, "lamstrength"},
    /*  33 */ {IT_LAMINATE, TXI_MENU_LAM_LOAD_RSP, 34, "lamloadrsp"},
    /*  34 */ {IT_LAMINATE, TXI_MENU_LAM_ENV_FD, 45, "lamenv_fd"},
    /*  35 */ {IT_LAMINATE, TXI_MENU_SEPARATOR, 0, "none"},
    /*  36 */ {IT_LAMINATE, TXI_MENU_LAM_PROBABILISTIC, 38, "lamprobabilistic"},
    /*  37 */ {IT_LAMINATE, TXI_MENU_LAM_STR_PROBAB, 40, "lampstrprobabilistic"},
    /*  38 */ {IT_LAMINATE, TXI_MENU_LAM_LRSP_PROBAB, 39, "lamlrspprobabilistic"},
    /*  39 */ {IT_LAMINATE, -1, 30, "lamfpfs_ppro"},
    /*  40 */ {IT_LAMINATE, -1, 33, "lamfpfs_orient"},
    /*  41 */ {IT_LAMINATE, TXI_MENU_LAM_2D_BEHAVIOR_SEN_PLY, 29, "lam25ds_ppro"},
    /*  42 */ {IT_LAMINATE, TXI_MENU_LAM_2D_BEHAVIOR_SEN_LOR, 32, "lam25ds_orient"},
    /*  43 */ {IT_LAMINATE, TXI_MENU_SEPARATOR, 0, "none"},
    /*  44 */ {IT_LAMINATE, TXI_MENU_LAM_NOTCHED, 55, "lamnotched"},
    /*  45 */ {IT_LAMINATE, TXI_MENU_LAM_LAYERDROPOFF, 54, "layerdropoff"},
    /*  46 */ {IT_LAMINATE, TXI_MENU_SEPARATOR, 0, "none"},
    /*  47 */ {IT_LAMINATE, TXI_MENU_LAM_FE_SOLVE, 36, "freeedgefesolve"},
    /*  48 */ {IT_LAMINATE, -1, 37, "freeedgefe"},
    /*  49 */ {IT_LAMINATE, -1, 27, "metal_sandw_2d"},
    /*  50 */ {IT_LAMINATE, -1, 35, "metal_sandw_loadrsp"},
    /*  51 */ {IT_LAMINATE, -1, 43, "metal_sandw_fpf"},
    /*  52 */ {IT_LAMINATE, -1, 53, "metal_sandw_strengthfpf"},
    /*  53 */ {IT_LAMINATE, -1, 41, "lamfpf"},
    /*  54 */ {IT_LAMINATE, -1, 42, "lamdlf"},
    /*  55 */ {IT_LAMINATE, -1, 51, "lamstrengthfpf"},
    /*  56 */ {IT_LAMINATE, -1, 52, "lamstrengthdlf"},
    /*  57 */ {IT_LAMINATE, -1, 47, "lamdes_eval"},
    /*  58 */ {IT_LAMINATE, -1, 48, "lamdes_evap"},
    /*  59 */ {IT_LAMINATE, -1, 56, "notchloadlr"},
    /*  60 */ {IT_LAMINATE, -1, 57, "notchloadfpf"},
    /*  61 */ {IT_LAMINATE, -1, 58, "notchratiolr"},
    /*  62 */ {IT_LAMINATE, -1, 59, "notchratiofpf"},
    /*  63 */ {IT_LAMINATE, TXI_MENU_SEPARATOR, 0, "none"},
    /*  64 */ {IT_LAMINATE, TXI_MENU_LAM_MOISTDIFF, 60, "lam_moistdiff"},
    /*  65 */ {IT_LOADING, -1, 97, "viewload"},
    /*  66 */ {IT_FEXPORT, -1, 25, "fxplies"},
    /*  67 */ {IT_FEXPORT, -1, 24, "fxlaminates"},
    /*  68 */ {IT_CASE, -1, 1, "batch"},
    /*  69 */ {IT_JOINT, -1, 92, "viewbjoint"},
    /*  70 */ {IT_FIBER, -1, 95, "viewfiber"},
    /*  71 */ {IT_PLY, -1, 99, "viewply"},
    /*  72 */ {IT_MATRIX, -1, 98, "viewmatrix"},
    /*  73 */ {IT_BEAMLOAD, -1, 91, "viewbeamload"},
    /*  74 */ {IT_LAMINATE, -1, 96, "viewlaminate"},
    /*  75 */ {IT_JOINTLOAD, -1, 93, "viewbjointload"},
    /*  76 */ {IT_CROSSEC, -1, 94, "viewcrossec"},
    /*  77 */ {IT_FEIMPORT, -1, 100, "viewfeimport"},
    /*  78 */ {IT_FEIMPORT, -1, 102, "composite_pressure_vessel"},
    /*  79 */ {IT_FEIMPORT, -1, 103, "composite_pressure_vessel_preview"},
    /*  80 */ {IT_FEIMPORT, -1, 104, "composite_pressure_vessel_solid"},
    /*  81 */ {IT_FEIMPORT, -1, 105, "composite_pressure_vessel_solid_preview"},
    /*  82 */ {IT_PLATE, -1, 101, "viewplate"},
    /*  83 */ {IT_CYLSHELL, TXI_MENU_CYL_LRSP, 65, "cyllrsp"},
    /*  84 */ {IT_CYLSHELL, TXI_MENU_CYL_NFREQ, 67, "cylnfreq"},
    /*  85 */ {IT_CYLSHELL, TXI_MENU_CYL_BUCK, 71, "cylbuck"},
    /*  86 */ {IT_CYLSHELL, TXI_MENU_CYL_NONLIN, 68, "cylnonlinlrsp"},
    /*  87 */ {IT_CYLSHELL, -1, 69, "cylnonlinfpf"},
    /*  88 */ {IT_CYLSHELL, -1, 70, "cylrestracker"},
    /*  89 */ {IT_CYLSHELL, -1, 66, "cylfpf"},
    /*  90 */ {IT_CYLSHELL, -1, 66, "cylnonlinfpf"},
    /*  91 */ {IT_CYLSHELL, -1, 72, "cylinderpreview"},
    /*  92 */ {IT_CPLATE, TXI_MENU_CYL_LRSP, 74, "panellrsp"},
    /*  93 */ {IT_CPLATE, TXI_MENU_CYL_NFREQ, 80, "panelnfreq"},
    /*  94 */ {IT_CPLATE, TXI_MENU_CYL_BUCK, 78, "panelbuck"},
    /*  95 */ {IT_CPLATE, TXI_MENU_CYL_NONLIN, 75, "panelnonlinlrsp"},
    /*  96 */ {IT_CPLATE, -1, 76, "panelnonlinfpf"},
    /*  97 */ {IT_CPLATE, -1, 77, "panelrestracker"},
    /*  98 */ {IT_CPLATE, -1, 81, "panelfpf"},
    /*  99 */ {IT_CPLATE, -1, 79, "panelpreview"},
    /* 100 */ {IT_OC_UNIT, TXI_MENU_CYL_LRSP, 88, "opencellbeamplateprop"},
    /* 101 */ {IT_OC_UNIT, TXI_MENU_CYL_LRSP, 89, "opencelllrsp"},
    /* 102 */ {IT_OC_UNIT, TXI_MENU_CYL_LRSP, 90, "opencellfexp"},
    /* 103 */ {IT_DELAM, TXI_MENU_LAM_LOAD_RSP, 82, "delamination"},
    /* 104 */ {IT_DELAM, -1, 83, "delamination_fpf"},
    /* 105 */ {IT_DELAM, -1, 86, "delamination_restracker"},
    /* 106 */ {IT_DELAM, -1, 87, "delamination_preview"},
    {0, 0, 0, nullptr},
};

int FindAnalysisMenuId(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int row = 0; row < AnalysisMenuIdCount; ++row) {
        if (std::strcmp(AnalysisMenuIdTable[row].name, name) == 0)
            return row;
    }
    return -1;
}

AnalysisMenuId GetMenuIdEntry(int itemClass, int n, int* index)
{
    int seen = 0;
    for (int row = 0; row < AnalysisMenuIdCount; ++row) {
        if (AnalysisMenuIdTable[row].itemClass != itemClass)
            continue;
        if (seen++ == n) {
            if (index != nullptr)
                *index = row;
            return AnalysisMenuIdTable[row];
        }
    }
    if (index != nullptr)
        *index = 0;
    return AnalysisMenuIdTable[AnalysisMenuIdCount];
}
