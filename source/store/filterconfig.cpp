// Filter configurations: which object types, which of their variables and
// which objects (by criteria on their variables) an export or a data-base
// query takes. A configuration item (IT_FILTERCONF) is applied once into the
// lookups below; the exporters then ask per object and per variable.
#include "store/store.h"

#include "casefile/casefile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The applied filter, rebuilt by each ApplyFilterConfig.
struct AppliedFilter {
    // ApplyFilterConfig leaves out codes that have no variable definition, and the set collapses
    // duplicates, so a code listed twice in the configuration counts once here.
    std::unordered_set<int> variables;
    // Kept in the order of the configuration, duplicates included. ItemPassesFilter searches it
    // linearly, so a repeated type changes nothing in the answer.
    std::vector<int> objectTypes;
    // Indexed by item type, so an index must be checked against ITEM_TYPE_COUNT first. Each pair
    // holds a variable code and the text its value is compared with. An empty vector means the
    // type is unrestricted, not that it is excluded.
    std::array<std::vector<std::pair<int, std::string>>, ITEM_TYPE_COUNT> criteria;
};
// Shared by the query functions below and filled by ApplyFilterConfig alone. Until a configuration
// has been applied it is empty: ItemPassesFilter then refuses every item and IsFilterVar answers 0
// for every variable.
AppliedFilter Applied;

// The default filterable variables of each type, in the order they are added.
const int FiberFilterVars[] = {
    VRFI_alpha_l, VRFI_alpha_t, VRFI_beta_l, VRFI_beta_t, VRFI_E_l, VRFI_E_t, VRFI_G_lt,
    VRFI_G_tt, VRFI_m_A, VRFI_nu_tt, VRFI_nu_lt, VRFI_PricePerMass, VRFI_PricePerArea,
    VRFI_PricePerVolume, VRFI_Currency, VRFI_rho, VRFI_t, VRFI_oper_temp_min, VRFI_oper_temp_max,
    VRFI_oper_pres_min, VRFI_oper_pres_max, VRFI_Comment, VRFI_Keys, VRFI_Manufacturer, VRFI_Name,
    VRFI_ProductType, VRFI_Specification, VRFI_Time,
};
const int MatrixFilterVars[] = {
    VRMA_alpha, VRMA_beta, VRMA_E, VRMA_G, VRMA_nu, VRMA_PricePerArea, VRMA_PricePerMass,
    VRMA_PricePerVolume, VRMA_Currency, VRMA_p_vac, VRMA_p, VRMA_rho, VRMA_temp,
    VRMA_oper_temp_min, VRMA_oper_temp_max, VRMA_oper_pres_min, VRMA_oper_pres_max, VRMA_Comment,
    VRMA_Keys, VRMA_Manufacturer, VRMA_Name, VRMA_ProcComment, VRMA_ProductType,
    VRMA_Specification, VRMA_Applicability, VRMA_Time,
};
// One list serves two object types: its row in DefaultFilterLists selects IT_PLY together with
// IT_PLYENVIRON, so the VRP_ and VRPV_ codes are added in one go.
const int PlyFilterVars[] = {
    VRP_D_cell, VRP_f_1, VRP_f_2, VRP_m_A, VRP_PricePerArea, VRP_PricePerVolume,
    VRP_PricePerMass, VRP_Currency, VRP_p_vac, VRP_p, VRP_rho, VRP_t, VRP_t_cell,
    VRP_diffus_c, VRP_diffus_d, VRP_moist_max_a, VRP_moist_max_b, VRP_temp, VRP_V_f,
    VRP_oper_temp_min, VRP_oper_temp_max, VRP_oper_pres_min, VRP_oper_pres_max, VRP_Mechanical,
    VRP_Physical, VRP_Reinforcement, VRP_CoreCellForm, VRP_Comment, VRP_Keys, VRP_Manufacturer,
    VRP_ProcComment, VRP_ProductType, VRP_Specification, VRP_Nominal, VRP_StdDev,
    VRP_Distribution, VRP_Applicability, VRP_StatVarName, VRP_Time, VRP_Env_Temp, VRP_Env_Moist,
    VRPV_moisture, VRPV_temperature, VRPV_E_1, VRPV_E_2, VRPV_E_3, VRPV_G_12, VRPV_G_23,
    VRPV_G_31, VRPV_nu_12, VRPV_nu_13, VRPV_nu_23, VRPV_alpha_1, VRPV_alpha_2, VRPV_alpha_3,
    VRPV_beta_1, VRPV_beta_2, VRPV_beta_3, VRPV_lambda_1, VRPV_lambda_2, VRPV_lambda_3,
    VRPV_type, VRPV_Name, VRPV_StrengthSetName,
};
const int LaminateFilterVars[] = {
    VRL_MS_p, VRL_MS_f1, VRL_MS_f2, VRL_MS_g, VRL_MS_theta, VRL_MS_t_f, VRL_MS_t_fb,
    VRL_MS_h_c, VRL_MS_t_w, VRL_MS_h, VRL_MS_p_i, VRL_MS_f1_i, VRL_MS_f2_i, VRL_MS_g_i,
    VRL_MS_theta_i, VRL_MS_t_f_i, VRL_MS_t_fb_i, VRL_MS_h_c_i, VRL_MS_t_w_i, VRL_MS_h_i,
    VRL_MS_V_w, VRL_h, VRL_h_t, VRL_h_b, VRL_h_c, VRL_mr, VRL_m_A, VRL_t, VRL_PricePerUnit,
    VRL_rho, VRL_Tr, VRL_MS_CoreType, VRL_MS_SameMaterial, VRL_nplies, VRL_iLaminateType,
    VRL_ntheta, VRL_n, VRL_Type, VRL_MS_faceSheet, VRL_MS_bottomFaceSheet, VRL_MS_coreMaterial,
    VRL_MS_coreFilling, VRL_MS_core, VRL_Comment, VRL_Keys, VRL_LaminateClass, VRL_LaminateCode,
    VRL_LayUpClassif, VRL_SMClassif, VRL_Time,
};
const int FlayerFilterVars[] = {
    VRY_Ft, VRY_Ftheta, VRY_FModifier, VRY_FMultiplier, VRY_FCode, VRY_FPly,
};
const int PlyinterfaceFilterVars[] = {
    VRPI_ILSS, VRPI_TopLayerIndex, VRPI_BottomLayerIndex, VRPI_TopPlyName, VRPI_BottomPlyName,
};
// As with the plies, the row of this list selects two object types, IT_STRESS and IT_STRESSSET.
const int StressFilterVars[] = {
    VRS_Type, VRS_Name, VRSS_e1c, VRSS_e1t, VRSS_e2c, VRSS_e2t, VRSS_e3c, VRSS_e3t, VRSS_e4,
    VRSS_e5, VRSS_e6, VRSS_s1c, VRSS_s1t, VRSS_s2c, VRSS_s2t, VRSS_s3c, VRSS_s3t, VRSS_s4,
    VRSS_s5, VRSS_s6, VRSS_ie1c, VRSS_ie1t, VRSS_ie2c, VRSS_ie2t, VRSS_ie3c, VRSS_ie3t,
    VRSS_ie4, VRSS_ie5, VRSS_ie6, VRSS_is1c, VRSS_is1t, VRSS_is2c, VRSS_is2t, VRSS_is3c,
    VRSS_is3t, VRSS_is4, VRSS_is5, VRSS_is6, VRSS_Type, VRSS_Name,
};
const int LoadingFilterVars[] = {
    VRD_Type, VRD_Dependency, VRD_Comment, VRD_Keys, VRD_Name, VRD_Time,
};
const int LoadpartFilterVars[] = {
    VRD_CoeffOfVar, VRD_dz, VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_h, VRD_m1, VRD_m2,
    VRD_m3, VRD_mb, VRD_mt, VRD_tb, VRD_tt, VRD_Choice, VRD_Part, VRD_Distribution,
};
const int PlateFilterVars[] = {
    VRT_a, VRT_b, VRT_m, VRT_m_A, VRT_edge_up, VRT_edge_down, VRT_edge_left, VRT_edge_right,
    VRT_Lam, VRT_Comment, VRT_Keys, VRT_Name, VRT_Time, VRT_Stiffener, VRT_EdgeStStiffness,
    VRT_b_el, VRT_b_er, VRT_b_s, VRT_n_s,
};
const int CplateFilterVars[] = {
    VRCT_Name, VRCT_Time, VRCT_Comment, VRCT_Keys, VRCT_Lam, VRCT_a, VRCT_b_i, VRCT_m,
    VRCT_theta_i, VRCT_r_i, VRCT_FlatPlate, VRCT_RefPlane, VRCT_RefPlane2, VRCT_YStiffA,
    VRCT_XStiffTheta_i, VRCT_XStiffB_i, VRCT_XStiffFlags, VRCT_YStiffFlags, VRCT_XStiffName,
    VRCT_YStiffName,
};
const int PlateloadFilterVars[] = {
    VRTL_P, VRTL_xp, VRTL_yp, VRTL_aP, VRTL_axp, VRTL_ayp, VRTL_xq, VRTL_yq, VRTL_qxA,
    VRTL_qxB, VRTL_qyA, VRTL_qyB, VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab, VRTL_p00i,
    VRTL_pa0i, VRTL_p0bi, VRTL_pabi, VRTL_patch_P, VRTL_patch_a, VRTL_patch_b, VRTL_patch_xp,
    VRTL_patch_yp, VRTL_e_uniform, VRTL_s_uniform, VRTL_s_constant, VRTL_e1_nyA, VRTL_e1_nyB,
    VRTL_e2_nxA, VRTL_e2_nxB, VRTL_e3_nyA, VRTL_e3_nyB, VRTL_e4_nxA, VRTL_e4_nxB, VRTL_e1_nxyA,
    VRTL_e1_nxyB, VRTL_e2_nxyA, VRTL_e2_nxyB, VRTL_e3_nxyA, VRTL_e3_nxyB, VRTL_e4_nxyA,
    VRTL_e4_nxyB, VRTL_Type, VRTL_uniform, VRTL_Dependency, VRTL_Name, VRTL_Time, VRTL_Keys,
    VRTL_Comment,
};
const int BeamFilterVars[] = {
    VRB_Length, VRB_BCond, VRB_ExLoadType, VRB_Dependency, VRB_Comment, VRB_Keys, VRB_Name,
    VRB_Time,
};
const int BeamloadFilterVars[] = {
    VRB_a, VRB_b, VRB_i_a, VRB_i_b, VRB_P, VRB_qa, VRB_qb, VRB_ma, VRB_mb, VRB_Fx,
    VRB_sx, VRB_dx, VRB_LdType, VRB_uniform, VRB_centered, VRB_axial_lt, VRB_aa, VRB_ab,
    VRB_i_aa, VRB_i_ab, VRB_aP, VRB_aCentered,
};
const int CrossecFilterVars[] = {
    VRCS_ao, VRCS_ai, VRCS_bo, VRCS_bi, VRCS_h1, VRCS_h2, VRCS_h3, VRCS_input_ao,
    VRCS_input_ai, VRCS_input_bo, VRCS_input_bi, VRCS_ExA, VRCS_EIy, VRCS_EIz, VRCS_GyA,
    VRCS_GzA, VRCS_BT, VRCS_GJx, VRCS_ky, VRCS_kz, VRCS_A, VRCS_mL, VRCS_Csw, VRCS_RAb,
    VRCS_RIb, VRCS_RJb, VRCS_hCS, VRCS_Type, VRCS_square, VRCS_Dependency, VRCS_Comment,
    VRCS_Keys, VRCS_Name, VRCS_lm1, VRCS_lm2, VRCS_lm3, VRCS_lm4, VRCS_ply, VRCS_n_hat,
    VRCS_w_L, VRCS_w_b_i, VRCS_w_t_i, VRCS_alpha_i, VRCS_h_core_i, VRCS_h_tot_i, VRCS_Time,
};
const int FeimportFilterVars[] = {
    VRIM_Name, VRIM_Lam, VRIM_T_t, VRIM_T_b, VRIM_M_t, VRIM_M_b, VRIM_Comment, VRIM_Time,
    VRIM_Type, VRIM_LoadType, VRIM_RefDist, VRIM_no_data_pts, VRIM_E, VRIM_N, VRIM_I, VRIM_f1,
    VRIM_f2, VRIM_f3, VRIM_m1, VRIM_m2, VRIM_m3, VRIM_q1, VRIM_q2, VRIM_N_x, VRIM_N_y,
    VRIM_N_z, VRIM_N_dx, VRIM_N_dy, VRIM_N_dz, VRIM_E_dx, VRIM_E_dy, VRIM_E_dz, VRIM_E_type,
    VRIM_E_n1, VRIM_E_n2, VRIM_E_n3, VRIM_E_n4, VRIM_Theta, VRIM_z_offset, VRIM_RF, VRIM_RF_c,
    VRIM_RF_v, VRIM_FailureMode, VRIM_CritLayers, VRIM_FoSc, VRIM_FoSv, VRIM_SF_l, VRIM_FFuncN,
    VRIM_FFuncNH, VRIM_FFuncNC, VRIM_FailureFunc, VRIM_FailureFuncC, VRIM_FailureFuncH,
    VRIM_FailureFuncDesc, VRIM_FailureFuncCritDesc, VRIM_StressPlaneM, VRIM_Wrinkling,
    VRIM_FPFresults, VRIM_Tsai_Wu_F_12, VRIM_mc_E, VRIM_mc_N, VRIM_mc_I, VRIM_LaminateRef,
    VRIM_T_t_table, VRIM_T_b_table, VRIM_M_t_table, VRIM_M_b_table, VRIM_mode_f, VRIM_mode_RF,
    VRIM_ResultType, VRIM_LoadCase, VRIM_U_sum_min, VRIM_U_sum_max, VRIM_U_sum_min_E,
    VRIM_U_sum_max_E, VRIM_U_x_min, VRIM_U_x_max, VRIM_U_x_min_E, VRIM_U_x_max_E, VRIM_U_y_min,
    VRIM_U_y_max, VRIM_U_y_min_E, VRIM_U_y_max_E, VRIM_U_z_min, VRIM_U_z_max, VRIM_U_z_min_E,
    VRIM_U_z_max_E, VRIM_N_x_min, VRIM_N_x_max, VRIM_N_x_min_E, VRIM_N_x_max_E, VRIM_N_y_min,
    VRIM_N_y_max, VRIM_N_y_min_E, VRIM_N_y_max_E, VRIM_N_xy_min, VRIM_N_xy_max, VRIM_N_xy_min_E,
    VRIM_N_xy_max_E, VRIM_M_x_min, VRIM_M_x_max, VRIM_M_x_min_E, VRIM_M_x_max_E, VRIM_M_y_min,
    VRIM_M_y_max, VRIM_M_y_min_E, VRIM_M_y_max_E, VRIM_M_xy_min, VRIM_M_xy_max, VRIM_M_xy_min_E,
    VRIM_M_xy_max_E, VRIM_Q_x_min, VRIM_Q_x_max, VRIM_Q_x_min_E, VRIM_Q_x_max_E, VRIM_Q_y_min,
    VRIM_Q_y_max, VRIM_Q_y_min_E, VRIM_Q_y_max_E, VRIM_RF_min, VRIM_RF_max, VRIM_RF_min_E,
    VRIM_RF_max_E, VRIM_invRF_min, VRIM_invRF_max, VRIM_invRF_min_E, VRIM_invRF_max_E,
};
const int JointFilterVars[] = {
    VRJ_Adh1Ta, VRJ_Adh2Ta, VRJ_Length, VRJ_t1, VRJ_t2, VRJ_input_t1, VRJ_input_t2, VRJ_t_2t,
    VRJ_t_2b, VRJ_input_t_2t, VRJ_input_t_2b, VRJ_alpha, VRJ_delta_z, VRJ_Type, VRJ_midplane,
    VRJ_Dependency, VRJ_Comment, VRJ_Keys, VRJ_Manufacturer, VRJ_Name, VRJ_Lam1, VRJ_Lam2,
    VRJ_Lam3, VRJ_Adh1, VRJ_Adh2, VRJ_ProcComment, VRJ_ProductType, VRJ_Specification, VRJ_Time,
};
const int MjointFilterVars[] = {
    VRMJ_Length, VRMJ_Width, VRMJ_e_left, VRMJ_e_right, VRMJ_E, VRMJ_G, VRMJ_nu, VRMJ_AsD2,
    VRMJ_C, VRMJ_k, VRMJ_Type, VRMJ_n, VRMJ_symmetric, VRMJ_equal_pitch, VRMJ_rotation,
    VRMJ_Dependency, VRMJ_Comment, VRMJ_Keys, VRMJ_Manufacturer, VRMJ_Name, VRMJ_Lam1,
    VRMJ_Lam2, VRMJ_FastMater, VRMJ_ProcComment, VRMJ_ProductType, VRMJ_Specification, VRMJ_p_n,
    VRMJ_d, VRMJ_Time,
};
const int JointloadFilterVars[] = {
    VRJL_input_L_tot, VRJL_input_L_1, VRJL_input_L_2, VRJL_input_L_c, VRJL_L_tot, VRJL_L_1,
    VRJL_L_2, VRJL_L_c, VRJL_N_x_r, VRJL_N_xy_r, VRJL_Q_x_r, VRJL_M_x_r, VRJL_u_r, VRJL_v_r,
    VRJL_w_r, VRJL_beta_r, VRJL_Dependency, VRJL_Comment, VRJL_Keys, VRJL_Manufacturer,
    VRJL_Name, VRJL_ProcComment, VRJL_ProductType, VRJL_Specification, VRJL_Type, VRJL_Time,
};
const int CylshellFilterVars[] = {
    VRSH_RefPlane, VRSH_Dependency, VRSH_Comment, VRSH_Keys, VRSH_Name, VRSH_LStart, VRSH_LEnd,
    VRSH_Diam, VRSH_offset_y, VRSH_offset_z, VRSH_XDiam, VRSH_Laminate, VRSH_Time,
};
const int BcondFilterVars[] = {
    VRBC_Type, VRBC_Dependency, VRBC_Comment, VRBC_Keys, VRBC_Name, VRBC_Dvector, VRBC_BoundID,
    VRBC_Condition, VRBC_CondString, VRBC_Time,
};
const int LoadcylFilterVars[] = {
    VRLC_Fx_0, VRLC_Fy_0, VRLC_Fz_0, VRLC_Mx_0, VRLC_My_0, VRLC_Mz_0, VRLC_Fx_L, VRLC_Fy_L,
    VRLC_Fz_L, VRLC_Mx_L, VRLC_My_L, VRLC_Mz_L, VRLC_Rotation, VRLC_Accel_x, VRLC_Accel_y,
    VRLC_Accel_z, VRLC_Pressure, VRLC_Liquid_rho, VRLC_Liquid_vol, VRLC_Liquid_vfrac,
    VRLC_Orientation, VRLC_Dependency, VRLC_Comment, VRLC_Keys, VRLC_Name, VRLC_Time,
};
const int PanelSpecFilterVars[] = {
    VRPS_Name, VRPS_Time, VRPS_PanelName, VRPS_LoadName, VRPS_BCondName, VRPS_ResultName,
    VRPS_PanelTime, VRPS_LoadTime, VRPS_BCondTime, VRPS_ResultTime, VRPS_Type,
};
const int CylSpecFilterVars[] = {
    VRYS_Name, VRYS_Time, VRYS_CylinderName, VRYS_LoadName, VRYS_BCondName, VRYS_ResultName,
    VRYS_CylinderTime, VRYS_LoadTime, VRYS_BCondTime, VRYS_ResultTime, VRYS_Type,
};

// A type's default list and the object types it selects.
struct DefaultFilterList {
    // The key that AddDefaultFilterVars compares with its argument. It can differ from the set of
    // types selected, which stands in objectTypes.
    int type;
    // A slot of -1 is unused and is skipped when the types are added. Both slots must be given: an
    // omitted one would be initialised to 0, which passes the test for a non-negative type and
    // would be added as an object type.
    std::array<int, 2> objectTypes;
    // Points at one of the static tables above, so nothing has to be freed.
    const int* variables;
    size_t count;
};

// The table argument must be the array itself, because the count comes from sizeof:
// FlayerFilterVars with its six codes gives 6, whereas a pointer would give a wrong count. The
// trailing arguments fill the two objectTypes slots.
#define FILTER_LIST(type, table, ...) {type, {__VA_ARGS__}, table, sizeof table / sizeof table[0]}
// Each type has one row. The lookup does not stop at the first match, so a second row for a type
// would add its variables and object types as well.
const DefaultFilterList DefaultFilterLists[] = {
    FILTER_LIST(IT_FIBER, FiberFilterVars, IT_FIBER, -1),
    FILTER_LIST(IT_MATRIX, MatrixFilterVars, IT_MATRIX, -1),
    FILTER_LIST(IT_PLY, PlyFilterVars, IT_PLY, IT_PLYENVIRON),
    FILTER_LIST(IT_LAMINATE, LaminateFilterVars, IT_LAMINATE, -1),
    FILTER_LIST(IT_FLAYER, FlayerFilterVars, IT_FLAYER, -1),
    FILTER_LIST(IT_PLYINTERFACE, PlyinterfaceFilterVars, IT_PLYINTERFACE, -1),
    FILTER_LIST(IT_STRESS, StressFilterVars, IT_STRESS, IT_STRESSSET),
    FILTER_LIST(IT_LOADING, LoadingFilterVars, IT_LOADING, -1),
    FILTER_LIST(IT_LOADPART, LoadpartFilterVars, IT_LOADPART, -1),
    FILTER_LIST(IT_PLATE, PlateFilterVars, IT_PLATE, -1),
    FILTER_LIST(IT_CPLATE, CplateFilterVars, IT_CPLATE, -1),
    FILTER_LIST(IT_PLATELOAD, PlateloadFilterVars, IT_PLATELOAD, -1),
    FILTER_LIST(IT_BEAM, BeamFilterVars, IT_BEAM, -1),
    FILTER_LIST(IT_BEAMLOAD, BeamloadFilterVars, IT_BEAMLOAD, -1),
    FILTER_LIST(IT_CROSSEC, CrossecFilterVars, IT_CROSSEC, -1),
    FILTER_LIST(IT_FEIMPORT, FeimportFilterVars, IT_FEIMPORT, -1),
    FILTER_LIST(IT_JOINT, JointFilterVars, IT_JOINT, -1),
    FILTER_LIST(IT_MJOINT, MjointFilterVars, IT_MJOINT, -1),
    FILTER_LIST(IT_JOINTLOAD, JointloadFilterVars, IT_JOINTLOAD, -1),
    FILTER_LIST(IT_CYLSHELL, CylshellFilterVars, IT_CYLSHELL, -1),
    FILTER_LIST(IT_BCOND, BcondFilterVars, IT_BCOND, -1),
    FILTER_LIST(IT_LOADCYL, LoadcylFilterVars, IT_LOADCYL, -1),
    FILTER_LIST(IT_PANEL_SPEC, PanelSpecFilterVars, IT_PANEL_SPEC, -1),
    FILTER_LIST(IT_CYL_SPEC, CylSpecFilterVars, IT_CYL_SPEC, -1),
};
#undef FILTER_LIST

// The types whose default lists the default configuration adds, in order (the
// cross-section list stands twice).
const int DefaultConfigTypes[] = {
    IT_LAMINATE, IT_MATRIX,   IT_FIBER,   IT_PLY,     IT_STRESS,  IT_FLAYER,    IT_PLYINTERFACE,
    IT_LOADING,  IT_LOADPART, IT_PLATE,   IT_CPLATE,  IT_CROSSEC, IT_PLATELOAD, IT_CROSSEC,
    IT_BEAM,     IT_BEAMLOAD, IT_FEIMPORT, IT_JOINT,  IT_JOINTLOAD, IT_MJOINT,   IT_CYLSHELL,
    IT_BCOND,    IT_LOADCYL,  IT_PANEL_SPEC, IT_CYL_SPEC,
};

// Appends by writing at the index equal to the current count: with three values present, the new
// one goes to index 3. Nothing checks for duplicates, so adding the same list twice stores it
// twice in the item.
void AppendInt(Handle config, int var, int value)
{
    SetItemIntTblVar(var, GetItemTblCount(var, config), config, value);
}

// The functions that take a configuration test this before touching its VRFC_ tables, so null or
// an item of another type makes them return without any change.
bool IsFilterConfig(Handle config)
{
    return config != nullptr && config->type == IT_FILTERCONF;
}

// The owner type of a variable (built-in or extension), or -1.
int OwnerTypeOf(int var)
{
    // Negative codes are answered here and do not reach GetVarDef. The result -1 differs from
    // every valid item type, so comparing it with an item's type fails for unknown variables too.
    const VarDef* def = var >= 0 ? GetVarDef(var) : nullptr;
    return def != nullptr ? def->ownerType : -1;
}

// Tests one criterion by converting its text to the storage kind of the variable and comparing for
// equality. The item must not be null; ItemMatchesFilterCriteria has checked that before it calls.
bool CriterionHolds(Handle item, int var, const std::string& text)
{
    // Must come before the getters, so that a variable is not read from an item of a type that
    // does not own it. A criterion that names a variable of another type therefore fails.
    if (OwnerTypeOf(var) != item->type)
        return false;
    switch (GetVarStorageKind(var)) {
    case SK_DOUBLE:
        // The comparison is exact, with no tolerance: the text 0.5 matches a stored 0.5 but not
        // 0.5000001. The stored value is compared as the getter returns it, without a unit
        // conversion here.
        return atof(text.c_str()) == GetItemDoubleVar(var, item);
    case SK_INT:
        return atoi(text.c_str()) == GetItemIntVar(item, var);
    case SK_STRING: {
        const char* value = GetItemStringVar(var, item);
        // The whole text must agree, including case. A null value or the NullText marker, which is
        // recognised by its address, counts as no text and fails the criterion.
        return value != nullptr && value != NullText && text == value;
    }
    // Other storage kinds, such as SK_TIME, cannot be used as criteria. If a type's criteria all
    // name such variables, no item of that type matches.
    default:
        return false;
    }
}

} // namespace

// Replaces the whole filter and returns 1. For null or an item of another type it returns 0 and
// leaves the previous filter in force. The lookups are copies, so later changes to the
// configuration take effect only after another call.
int ApplyFilterConfig(Handle config)
{
    if (!IsFilterConfig(config))
        return 0;
    // All three lookups are emptied before filling; otherwise types, variables and criteria of the
    // previous configuration would stay active beside the new ones.
    Applied.variables.clear();
    Applied.objectTypes.clear();
    for (auto& criteria : Applied.criteria)
        criteria.clear();
    for (int i = 0, n = GetItemTblCount(VRFC_filterVars, config); i < n; ++i) {
        const int var = GetItemIntTblVar(VRFC_filterVars, config, i);
        // Drops codes without a definition, for example those of an extension variable that is not
        // defined at the moment.
        if (OwnerTypeOf(var) >= 0)
            Applied.variables.insert(var);
    }
    // Stored without a range check, since these values are compared and not used as an index. An
    // out-of-range type selects nothing, because ItemMatchesFilterCriteria refuses items of such
    // types.
    for (int i = 0, n = GetItemTblCount(VRFC_filterObjects, config); i < n; ++i)
        Applied.objectTypes.push_back(GetItemIntTblVar(VRFC_filterObjects, config, i));
    // The criteria stand in three parallel tables, where row i of each belongs together.
    // VRFC_itemType sets the number of rows, and the other two may be shorter.
    const int variables = GetItemTblCount(VRFC_variable, config);
    const int texts = GetItemTblCount(VRFC_critVal, config);
    for (int i = 0, n = GetItemTblCount(VRFC_itemType, config); i < n; ++i) {
        const int type = GetItemIntTblVar(VRFC_itemType, config, i);
        // The type indexes the criteria array below, so a row out of range is skipped. The rows
        // after it stay aligned, because all three tables are read with the same i.
        if (type < 0 || type >= ITEM_TYPE_COUNT)
            continue;
        // A row beyond the end of the variable table gets code 0, and one beyond the text table
        // gets the text (NULL). With three types, three variables and two texts, the third
        // criterion compares its variable with (NULL).
        const int var = i < variables ? GetItemIntTblVar(VRFC_variable, config, i) : 0;
        const char* text = i < texts ? GetItemStrTblVar(VRFC_critVal, config, i) : nullptr;
        // The text is copied into a std::string, so the filter keeps no pointer into the
        // configuration item.
        Applied.criteria[type].emplace_back(var, text != nullptr && text != NullText ? text : "(NULL)");
    }
    return 1;
}

// Looks at the criteria alone and ignores whether the type is selected; ItemPassesFilter adds that
// test. Null and out-of-range types give 0, which also protects the array index below.
int ItemMatchesFilterCriteria(Handle item)
{
    if (item == nullptr || item->type < 0 || item->type >= ITEM_TYPE_COUNT)
        return 0;
    const auto& criteria = Applied.criteria[item->type];
    // Without criteria for its type, an item is accepted as it is.
    if (criteria.empty())
        return 1;
    // The criteria of a type are alternatives: one that holds is enough. With a name criterion A
    // and another B, items named A and items named B both match.
    for (const auto& [var, text] : criteria)
        if (CriterionHolds(item, var, text))
            return 1;
    return 0;
}

// An item passes when its type is among the selected object types and its criteria accept it. A
// type that is not selected fails even if it has no criteria, and an empty type list lets nothing
// through.
int ItemPassesFilter(Handle item)
{
    if (item == nullptr)
        return 0;
    const bool selected =
        std::find(Applied.objectTypes.begin(), Applied.objectTypes.end(), item->type) != Applied.objectTypes.end();
    return selected && ItemMatchesFilterCriteria(item) ? 1 : 0;
}

// Answers from the variable list alone; whether the variable's owner type is selected plays no
// part.
int IsFilterVar(int var)
{
    return Applied.variables.count(var) != 0 ? 1 : 0;
}

// Adds the extension variables of the type whose keywordFlag is 1. It selects no object type, so a
// caller must add the type itself if its items are to pass.
void AddExtFilterVars(Handle config, int type)
{
    if (!IsFilterConfig(config))
        return;
    // Code 0 marks the end of the enumeration. The counter also advances past variables that are
    // not added, since it counts the type's extension variables and not the appended ones.
    for (int n = 0, var; (var = GetNthExtVarOfType(type, n)) != 0; ++n)
        if (const VarDef* def = GetVarDef(var); def != nullptr && def->keywordFlag == 1)
            AppendInt(config, VRFC_filterVars, var);
}

// Appends to the configuration item and leaves the active filter alone, so ApplyFilterConfig must
// follow. Calling it again for the same type appends everything again. A type without a default
// list gets its extension variables but no object type.
void AddDefaultFilterVars(Handle config, int type)
{
    if (!IsFilterConfig(config))
        return;
    for (const DefaultFilterList& list : DefaultFilterLists) {
        if (list.type != type)
            continue;
        for (size_t i = 0; i < list.count; ++i)
            AppendInt(config, VRFC_filterVars, list.variables[i]);
        // IT_PLY adds two object types here, IT_FIBER one, as its second slot is -1.
        for (int objectType : list.objectTypes)
            if (objectType >= 0)
                AppendInt(config, VRFC_filterObjects, objectType);
    }
    AddExtFilterVars(config, type);
}

// Takes every built-in variable of the type with keywordFlag 1 in place of the chosen default
// list. It selects just the given type: IT_PLY does not bring IT_PLYENVIRON along, as
// AddDefaultFilterVars does.
void AddAllFilterVars(Handle config, int type)
{
    if (!IsFilterConfig(config))
        return;
    // The index into BuiltinVars is the variable code itself, so it is what gets appended.
    for (int var = 0; var < BUILTIN_VAR_COUNT; ++var)
        if (BuiltinVars[var].ownerType == type && BuiltinVars[var].keywordFlag == 1)
            AppendInt(config, VRFC_filterVars, var);
    AppendInt(config, VRFC_filterObjects, type);
    AddExtFilterVars(config, type);
}

// Builds the configuration and also makes it the active filter, replacing whatever was applied
// before. If the item cannot be created it returns null and the earlier filter stays in force.
Handle CreateDefaultFilterConfig()
{
    Handle config = CreateStoreItem(IT_FILTERCONF);
    if (config == nullptr)
        return nullptr;
    for (int type : DefaultConfigTypes)
        AddDefaultFilterVars(config, type);
    // Has to come after the loop, because the lookups are filled from the tables as they stand at
    // this moment. The codes of the doubled cross-section list collapse in the variable set,
    // though the item keeps both copies.
    ApplyFilterConfig(config);
    return config;
}
