// The named constants of the macro language: a token that matches no keyword
// is looked up here (exactly, letter case counting) before it is read as a
// number, and compiles into a number literal with the constant's value.
#include "macro/macro_internal.h"

#include <cfloat>
#include <cstring>

const MacroConstant MacroConstants[] = {
    // ply codes
    {"PLY_A0", 0}, {"PLY_AWL", 1}, {"PLY_APL", 2}, {"PLY_ASL", 3}, {"PLY_AFW", 4}, {"PLY_ARM", 5},
    {"PLY_APM", 6}, {"PLY_APU", 7}, {"PLY_AO", 8}, {"PLY_ACU", 9},
    // loading codes
    {"LOADING_A", 0}, {"LOADING_B", 1},
    // load types
    {"LOAD_AXIAL", 0}, {"LOAD_FORCE0", 1}, {"LOAD_FORCEM", 2}, {"LOAD_NORMALIZED", 3},
    {"LOAD_STRAINS", 4},
    // ply material symmetry
    {"PLY_ISOTROPIC", 1}, {"PLY_TRANS12", 2}, {"PLY_TRANS23", 3}, {"PLY_ORTHOTROPIC", 4},
    // ply kinds
    {"PLY_CORE", 1}, {"PLY_COREHONEY", 2}, {"PLY_HOMOGENEOUS", 3}, {"PLY_REINFORCED", 4},
    {"PLY_ADHESIVE", 5},
    // ply price units
    {"PLY_PP_KG", 0}, {"PLY_PP_M2", 1}, {"PLY_PP_M3", 2},
    // ply codes
    {"PLY_R0", 0}, {"PLY_RU", 1}, {"PLY_RUP", 2}, {"PLY_RUT", 3}, {"PLY_RWP", 4}, {"PLY_RWT", 5},
    {"PLY_RWS", 6}, {"PLY_RB", 7}, {"PLY_R3", 8}, {"PLY_R3R", 9}, {"PLY_RMD", 10}, {"PLY_RMC", 11},
    {"PLY_RO", 12},
    // stress group types
    {"ST_FINAL", 0}, {"ST_FIRST", 1}, {"ST_LINT", 2}, {"ST_LDEG", 3},
    // lay-up layer modifiers
    {"MOD_BLOCK", 0}, {"MOD_STOP", 1}, {"MOD_REAL_LAYER", 2}, {"MOD_ANTISYMM_BAL", 3},
    {"MOD_SYMM_EVEN", 4}, {"MOD_SYMM_ODD", 5}, {"MOD_MULTIPLIER", 6},
    // markers
    {"VALUE_INFINITY", DBL_INF}, {"VALUE_UNDEFINED", DBL_MAX}, {"VALUE_RF_CRIT", RF_CRIT},
    // load response kinds
    {"LLR_VAR_ACT", 0}, {"LLR_VAR_ACTSTRAIN", 1}, {"LLR_VAR_INT", 2}, {"LLR_VAR_INT_FREE", 3},
    {"LLR_VAR_INT_RES", 4}, {"LLR_VAR_MECH", 5}, {"LLR_VAR_MOIST", 6}, {"LLR_VAR_MOIST_FREE", 7},
    {"LLR_VAR_MOIST_RES", 8}, {"LLR_VAR_TEMP", 9}, {"LLR_VAR_TEMP_FREE", 10},
    {"LLR_VAR_TEMP_RES", 11}, {"LLR_CONST_ACT", 12}, {"LLR_CONST_ACTSTRAIN", 13},
    {"LLR_CONST_INT", 14}, {"LLR_CONST_INT_FREE", 15}, {"LLR_CONST_INT_RES", 16},
    {"LLR_CONST_MECH", 17}, {"LLR_CONST_MOIST", 18}, {"LLR_CONST_MOIST_FREE", 19},
    {"LLR_CONST_MOIST_RES", 20}, {"LLR_CONST_TEMP", 21}, {"LLR_CONST_TEMP_FREE", 22},
    {"LLR_CONST_TEMP_RES", 23}, {"LLR_RES_ACT", 24}, {"LLR_RES_ACTSTRAIN", 25}, {"LLR_RES_INT", 26},
    {"LLR_RES_INT_FREE", 27}, {"LLR_RES_INT_RES", 28}, {"LLR_RES_MECH", 29}, {"LLR_RES_MOIST", 30},
    {"LLR_RES_MOIST_FREE", 31}, {"LLR_RES_MOIST_RES", 32}, {"LLR_RES_TEMP", 33},
    {"LLR_RES_TEMP_FREE", 34}, {"LLR_RES_TEMP_RES", 35},
    // variable id bounds
    {"VR_DOUBLE_FIRST", VR_DOUBLE_FIRST}, {"VR_DOUBLE_LAST", VR_DOUBLE_LAST}, {"VR_INT_FIRST", VR_INT_FIRST},
    {"VR_INT_LAST", VR_INT_LAST}, {"VR_STRING_FIRST", VR_STRING_FIRST}, {"VR_STRING_LAST", VR_STRING_LAST},
    {"VR_TIME_FIRST", VR_TIME_FIRST}, {"VR_TIME_LAST", VR_TIME_LAST},
    // failure strain or stress
    {"FS_STRESS", 0}, {"FS_STRAIN", 1},
    // FE integration
    {"FIN_DEFAULT", 0}, {"FIN_2", 1}, {"FIN_3", 2},
    // FE result points
    {"GR_GRID", 0}, {"GR_GAUSS", 1},
    // FE integration scheme
    {"IS_DEFAULT", 0}, {"IS_REDUCED", 1}, {"IS_FULL", 2},
    // failure result kinds
    {"FR_FPF_ONLY", 0}, {"FR_DLF_ONLY", 1}, {"FR_FPF", 2}, {"FR_DLF", 3}, {"FR_WRINK", 4},
    {"FR_MSFSB", 5}, {"FR_MSWB", 6}, {"FR_ILSS", 7},
    // layer kinds
    {"LAYER_PLY", 0}, {"LAYER_MATRIX", 1},
    // envelope kinds
    {"ENV_FPF", 0}, {"ENV_DLF", 1}, {"ENV_FPF_DLF", 2}, {"ENV_D_FPF", 3}, {"ENV_D_DLF", 4},
    {"ENV_D_FPF_DLF", 5}, {"ENV_D_DLF_FPF", 6},
    // envelope results
    {"ENV_NONE_LAM", 0}, {"ENV_LAYER", 1}, {"ENV_LOAD", 2}, {"ENV_FAILURE", 3},
    // bonded joint types
    {"JT_SINGLELAP", 0}, {"JT_SINGLESTRAP", 1}, {"JT_DOUBLELAP", 2}, {"JT_DOUBLESTRAP", 3},
    {"JT_SINGLESCARF", 4}, {"JT_DOUBLESCARF", 5}, {"JT_BONDEDDOUBLER", 6},
    // joint load cases
    {"JLT_BC1", 0}, {"JLT_BC2", 1}, {"JLT_BC3", 2},
    // bonded joint layers
    {"BJLAYER_LAMINATE", 0}, {"BJLAYER_PLY", 1}, {"BJLAYER_MATRIX", 2},
    // beam boundary conditions
    {"BBC_CC", 0}, {"BBC_SS", 1}, {"BBC_CS", 2}, {"BBC_CF", 3},
    // beam load types
    {"BLT_TRANSVERSE", 0}, {"BLT_AXIAL", 1}, {"BLT_POINT", 2}, {"BLT_DISTRIBUTED", 4},
    {"BLT_MOMENT", 8},
    // laminate types
    {"LT_SOLID", 1}, {"LT_SANDW_HC", 8}, {"LT_SANDW_HM", 16}, {"LT_SANDW_METAL", 32},
    {"LT_SANDWICH", 4}, {"LT_MIXED", 2},
    // plate types
    {"PT_NORMAL", 1}, {"PT_STIFFENED", 2},
    // FE import kinds
    {"FEI_ABAQUS", 0}, {"FEI_ANSYS", 1}, {"FEI_ENHANSYS", 2}, {"FEI_ANSYS_ACP", 9},
    {"FEI_RAVELINX", 10}, {"FEI_IDEAS", 3}, {"FEI_NASTRAN", 4}, {"FEI_LAMINATEMODELER", 5},
    {"FEI_ONDRAVELIX", 11},
    // data point kinds
    {"DPID_N", 1}, {"DPID_I", 2}, {"DPID_E", 4},
    // laminate kinds
    {"LAM_TYPE_NORMAL", 0}, {"LAM_TYPE_THETA", 1}, {"LAM_TYPE_P", 2}, {"LAM_TYPE_MS", 3},
    {nullptr, 0.0},
};
static_assert(std::size(MacroConstants) == 178, "177 named constants and the end row");

bool FindMacroConstant(const char* name, double* value)
{
    if (name == nullptr)
        return false;
    for (const MacroConstant* row = MacroConstants; row->name != nullptr; ++row)
        if (std::strcmp(row->name, name) == 0) {
            *value = row->value;
            return true;
        }
    return false;
}

int LookupMacroConstant(const char* token)
{
    double value = 0.0;
    if (!FindMacroConstant(token, &value))
        return -1;
    return AddDoubleArg(value);
}
