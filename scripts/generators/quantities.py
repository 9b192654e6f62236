#!/usr/bin/env python3
"""Fills the quantity column of source/store/variables.def.

Every row keeps its number, name, owner, kind and evaluator; only the fifth
field is rewritten. Non-numeric kinds get their fixed codes, text-code
variables 68 or 69, and numeric variables the code of their physical quantity
from the name rules below (exact names first, then per-prefix patterns).
Matrix-element aliases take the code of their matrix; marker and reserved rows
keep 0. The script fails, listing them, when numeric variables match no rule.

Used once to produce the column; the build never runs it.
Usage: quantities.py source/store/variables.def   (rewrites the file in place)
"""
import os
import re
import sys

# Codes of the non-numeric kinds.
HANDLE, HANDLE_TBL, INT, INT_TBL = 23, 24, 26, 27
COMMENT, STRING, STRING_TBL, TIME = 6, 65, 66, 75
TEXT_CODE, TEXT_CODE_TBL = 68, 69

# Ints holding a code of a text-code table. Int tables listed here hold a set
# of codes written word by word in case files (code 68); the int tables in
# TEXT_CODE_TABLE_VARS hold one code per element (code 69).
TEXT_CODE_SETS = {"VRP_Applicability", "VRMA_Applicability"}
TEXT_CODE_TABLE_VARS = {"VRP_Distribution", "VRPV_Distribution", "VRPB_ResDistrib",
                        "VRIM_E_type"}
# Ints that have a text-code table but are stored and shown as plain numbers.
PLAIN_INTS_WITH_TABLE = {"VRYS_Type", "VRPS_Type", "VRES_Type", "VRSH_Type",
                         "VRIM_LoadType"}
TEXT_CODE_INTS = {
    "VRY_FModifier", "VRD_Choice", "VRD_Part", "VRD_Type", "VRL_Role", "VRTL_Role",
    "VRP_Role", "VRIM_Role", "VRP_Mechanical", "VRP_Physical", "VRP_Reinforcement",
    "VRP_CoreCellForm", "VRS_Type", "VRSS_Type", "VRP_PriceUnit", "VRFI_PriceUnit",
    "VRMA_PriceUnit", "VRP_Currency", "VRL_Currency", "VRFI_Currency", "VRMA_Currency",
    "VRX_na_fstress", "VRX_na_in", "VRX_na_ft", "VRX_na_grid", "VRX_na_isop",
    "VRE_EnvLoadPara", "VRL_Type", "VRJ_Type", "VRMJ_Type", "VRJL_Type", "VRCS_Type",
    "VRB_BCond", "VRB_ExLoadType", "VRT_edge_up", "VRT_edge_down", "VRT_edge_left",
    "VRT_edge_right", "VRDS_edge_up", "VRDS_edge_down", "VRDS_edge_left",
    "VRDS_edge_right", "VRIM_Type", "VRCL_failure_mode", "VRCF_failure_mode",
    "VRL_MS_CoreType", "VRIM_dp_idType", "VRDS_Target", "VRT_Type", "VRD_Distribution",
    "VRBC_Type", "VRG_CylNHoop", "VRG_CylAspRatio", "VRG_PanelNElem",
    "VRG_PanelAspRatio", "VRG_NL_substeps", "VRDE_shape",
}
# Comments written as one-line strings in case files.
ONE_LINE_COMMENTS = {"VRBC_Comment", "VRLC_Comment"}

# Physical quantities (unit-category codes and the plain-number codes).
NUMBER, AREA, BEAMAXSTF, BEAMBENDSTF, BEAMSHEARSTF = 1, 2, 3, 4, 5
CURRENCY, CURVATURE, DIRECTION, DISPLACEMENT, DENSITY = 7, 8, 9, 10, 12
DIFFUS_D, DIFFUS_E, PLAIN, PLAIN2, DURATION, FIBERVOL = 13, 14, 15, 16, 17, 19
FORCE, FORCELAM, FREQUENCY = 20, 21, 22
LAMCOMPL, LAMCOMPLN, LAMSTIFF, LAMSTIFFN, LENGTH = 28, 29, 30, 31, 32
LSTRAIN, LSTRESS, MASS, MASSUNIT, MASSULEN, MODULUS = 35, 36, 39, 40, 41, 42
MOISTURE, MOISTUREEX, MOISTUREEXC, MOISTURESTR = 44, 45, 46, 47
MOMENT, MOMENTLAM, MS, FACTOR, PLYANGLE = 48, 49, 50, 51, 52
PLYCOMPL, PLYSTIFF, POISSON, PREFERENCE, PRESSURE, PRESSURELOAD = 53, 54, 55, 56, 57, 58
RF, ROTATION, SHEARCF, STRAIN, STRESS, TEMPERATURE = 60, 61, 62, 63, 64, 67
THERMAL_CON, THERMALEX, THERMALEXC, THERMALSTR, THICKNESS = 70, 71, 72, 73, 74
VACUUM, VOLUME, AREAPRICE, MASSPRICE, VOLUMEPRICE = 76, 77, 78, 79, 80
NO_UNIT = 0  # a value with neither category nor code (accelerations)

EXACT = {
    # case
    "VRC_gip_a": DISPLACEMENT, "VRC_gip_m": FACTOR, "VRC_gip_n": FACTOR,
    "VRC_gip_tk": FACTOR,
    # materials
    "VRFI_t": THICKNESS, "VRFI_Price": CURRENCY, "VRMA_Price": CURRENCY,
    "VRP_Price": CURRENCY, "VRP_PValue": PREFERENCE, "VRL_PValue": PREFERENCE,
    "VRP_MMIP": FACTOR, "VRPI_MMIP": FACTOR, "VRPI_ILSS": STRESS,
    "VRP_D_cell": THICKNESS, "VRP_t_cell": THICKNESS,
    "VRP_diffus_c": TEMPERATURE, "VRP_diffus_d": DIFFUS_D,
    "VRP_moist_max_a": MOISTURE, "VRP_moist_max_b": PLAIN,
    "VRP_f_1": DIRECTION, "VRP_f_2": DIRECTION, "VRP_V_f": FIBERVOL,
    "VRL_PricePerUnit": AREAPRICE,
    # micromechanics specification
    "VRPM_V_f": FIBERVOL, "VRPM_W_f": FIBERVOL, "VRPM_FSel": FACTOR,
    "VRPM_FValueSel": FACTOR, "VRPM_DValueSel": FACTOR, "VRPM_c_1": PLAIN,
    "VRPM_c_2": PLAIN, "VRPM_m_Af": MASSUNIT, "VRPM_Variable": FACTOR,
    "VRPM_Parameter": FACTOR,
    # joints
    "VRJ_Adh1Ta": THICKNESS, "VRJ_Adh2Ta": THICKNESS, "VRJ_Length": LENGTH,
    "VRJ_alpha": PLAIN, "VRJ_delta_z": DISPLACEMENT, "VRJL_beta_r": ROTATION,
    "VRJL_Q_x_r": FORCELAM, "VRJL_M_x_r": MOMENTLAM,
    "VRMJ_E": MODULUS, "VRMJ_G": MODULUS, "VRMJ_nu": POISSON, "VRMJ_AsD2": FACTOR,
    "VRMJ_C": FACTOR, "VRMJ_k": FACTOR, "VRMJ_p_n": LENGTH, "VRMJ_d": LENGTH,
    "VRCL_Load": FORCE, "VRCL_CharDist": LENGTH, "VRCL_Flexibility": LAMCOMPL,
    "VRCL_Stiffness": LAMSTIFF, "VRCL_j_flex": LAMCOMPL, "VRCL_j_stiff": LAMSTIFF,
    "VRCF_w_corr_f": FACTOR, "VRCF_w_corr_b": FACTOR, "VRCF_sig_bearing": LSTRESS,
    "VRCR_r": LENGTH, "VRCM_mjLoad_p": FORCE, "VRCM_mjLoad_n": FORCE,
    # laminate
    "VRL_zOffset": DISPLACEMENT, "VRL_MS_theta": PLAIN, "VRL_MS_theta_i": PLAIN,
    "VRL_MS_V_w": FACTOR, "VRL_t": THICKNESS, "VRL_h": THICKNESS,
    "VRL_h_t": THICKNESS, "VRL_h_b": THICKNESS, "VRL_h_c": THICKNESS,
    "VRL_theta": PLAIN, "VRL_Ltheta": PLAIN, "VRL_zn_x": THICKNESS,
    "VRL_zn_y": THICKNESS, "VRL_ThetaSen": PLAIN,
    "VRL_TolMin": NUMBER, "VRL_TolMax": NUMBER, "VRL_Tolerance": NUMBER,
    "VRL_core_zscalc": THICKNESS, "VRY_Ftheta": PLYANGLE, "VRY_Ltheta": PLYANGLE,
    "VRY_theta": PLAIN, "VRP_theta": PLAIN,
    # plates and plate loads
    "VRT_m": MASS, "VRT_n_s": FACTOR, "VRT_input_n_s": FACTOR,
    "VRTL_P": FORCE, "VRTL_PSum": FORCE, "VRTL_aP": FORCE, "VRTL_patch_P": FORCE,
    "VRTL_xp": PLAIN, "VRTL_yp": PLAIN, "VRTL_xq": PLAIN, "VRTL_yq": PLAIN,
    "VRTL_axp": PLAIN, "VRTL_ayp": PLAIN, "VRTL_patch_xp": PLAIN,
    "VRTL_patch_yp": PLAIN, "VRTL_patch_a": LENGTH, "VRTL_patch_b": LENGTH,
    "VRCT_theta": PLAIN, "VRCT_theta_i": PLAIN, "VRCT_m": MASS,
    "VRCT_XStiffTheta": PLAIN, "VRCT_XStiffTheta_i": PLAIN,
    "VRCT_YStiffA": LENGTH, "VRCT_XStiffB": LENGTH, "VRCT_XStiffB_i": LENGTH,
    # load parts
    "VRD_CoeffOfVar": PLAIN, "VRD_dz": DISPLACEMENT, "VRD_h": THICKNESS,
    "VRD_mb": MOISTURE, "VRD_mt": MOISTURE, "VRD_tb": TEMPERATURE,
    "VRD_tt": TEMPERATURE,
    # layers
    "VRY_Ft": THICKNESS, "VRY_Lt": THICKNESS, "VRY_Lzb": THICKNESS,
    "VRY_Lzt": THICKNESS, "VRY_ma": MOISTURE, "VRY_mb": MOISTURE, "VRY_mt": MOISTURE,
    "VRY_ta": TEMPERATURE, "VRY_tt": TEMPERATURE, "VRY_tb": TEMPERATURE,
    # design
    "VRDS_plate_a": LENGTH, "VRDS_plate_b": LENGTH, "VRDC_Weight": FACTOR,
    "VRDL_AngleRange": PLYANGLE, "VRDL_AngleSingle": PLYANGLE,
    "VRDL_AngleSource": PLYANGLE,
    # FE export
    "VRX_an_temp": TEMPERATURE, "VRX_na_temp": TEMPERATURE,
    "VRX_id_tbot": TEMPERATURE, "VRX_an_useroffset": DISPLACEMENT,
    "VRX_an_efs": FACTOR, "VRX_id_nsm": MASSUNIT, "VRX_na_nsm": MASSUNIT, "VRX_id_sbond": STRESS,
    "VRX_na_sbond": STRESS, "VRX_na_refdist": THICKNESS, "VRX_na_sthick": THICKNESS,
    "VRX_na_z1": THICKNESS, "VRX_na_z2": THICKNESS, "VRX_orientation": PLAIN,
    "VRX_theta": PLAIN,
    # options
    "VRG_CCD_pressure": PRESSURE, "VRG_MS_deflection": DISPLACEMENT,
    "VRG_MS_tmin_pl": THICKNESS, "VRG_MS_tminB_pl": THICKNESS,
    "VRG_Fraction": FIBERVOL, "VRG_Direction": DIRECTION,
    "VRG_ntc_a": LENGTH, "VRG_ntc_b": LENGTH, "VRG_ntc_d0": LENGTH,
    "VRG_ntc_d2": LENGTH, "VRG_ntc_r": LENGTH, "VRG_ntc_phi": PLAIN,
    "VRG_ntc_delta": PLAIN, "VRG_ntc_range": PLAIN, "VRG_ntc_load_x": FORCELAM,
    "VRG_ntc_load_y": FORCELAM, "VRG_ntc_load_xy": FORCELAM,
    "VRG_pstiff_Y": MODULUS, "VRG_mjLoad_p": FORCE, "VRG_mjLoad_n": FORCE,
    "VRG_mj_d_0": LENGTH, "VRG_LamAngle": PLAIN, "VRG_PlyAngle": PLAIN,
    "VRG_LamOff_z": DISPLACEMENT, "VRG_larc_alpha": PLAIN,
    "VRG_crp_delta0": PLAIN, "VRG_crp_delta90": PLAIN, "VRG_crp_deltath": PLAIN,
    "VRG_crp_tauxy": STRESS, "VRG_crp_gamxy": STRAIN,
    "VRG_env_temp": TEMPERATURE, "VRG_env_moist": MOISTURE,
    # layer drop-off
    "VRLO_Transition": LENGTH, "VRLO_Mx": MOMENTLAM, "VRLO_Nx": FORCELAM,
    # notched laminates
    "VRLN_n": FACTOR, "VRLN_n_max": FACTOR, "VRLN_n_min": FACTOR,
    # micromechanics results
    "VRMR_Fraction": FIBERVOL, "VRMR_Direction": DIRECTION, "VRMR_V_f": FIBERVOL,
    "VRMR_W_f": FIBERVOL, "VRMR_t": THICKNESS,
    # cross sections
    "VRCS_h1": LENGTH, "VRCS_h2": LENGTH, "VRCS_h3": LENGTH, "VRCS_h_core": LENGTH,
    "VRCS_h_tot": LENGTH, "VRCS_h_core_i": LENGTH, "VRCS_h_tot_i": LENGTH,
    "VRCS_alpha": PLAIN, "VRCS_alpha_i": PLAIN, "VRCS_ExA": BEAMAXSTF,
    "VRCS_EIy": BEAMBENDSTF, "VRCS_EIz": BEAMBENDSTF, "VRCS_GyA": BEAMSHEARSTF,
    "VRCS_GzA": BEAMSHEARSTF, "VRCS_BT": PLAIN, "VRCS_GJx": PLAIN,
    "VRCS_ky": SHEARCF, "VRCS_kz": SHEARCF, "VRCS_A": AREA, "VRCS_mL": MASSULEN,
    "VRCS_Csw": FACTOR, "VRCS_RAb": PLAIN, "VRCS_RIb": PLAIN, "VRCS_RJb": PLAIN,
    "VRCU_ExA": BEAMAXSTF, "VRCU_EIy": BEAMBENDSTF, "VRCU_EIz": BEAMBENDSTF,
    "VRCU_GyA": BEAMSHEARSTF, "VRCU_GzA": BEAMSHEARSTF, "VRCU_ky": SHEARCF,
    "VRCU_kz": SHEARCF, "VRCU_A": AREA, "VRCU_mL": MASSULEN,
    # beams
    "VRB_Length": LENGTH, "VRB_P": FORCE, "VRB_PSum": FORCE, "VRB_aP": FORCE,
    "VRB_qa": FORCELAM, "VRB_qb": FORCELAM, "VRB_ma": MOMENT, "VRB_mb": MOMENT,
    "VRB_Fx": FORCE, "VRB_sx": LSTRAIN, "VRB_dx": DISPLACEMENT,
    "VRB_cs_loc": LENGTH, "VRB_g_x": LENGTH, "VRBU_g_x": LENGTH,
    # FE import
    "VRIM_T_t": TEMPERATURE, "VRIM_T_b": TEMPERATURE, "VRIM_M_t": MOISTURE,
    "VRIM_M_b": MOISTURE, "VRIM_T_t_table": TEMPERATURE,
    "VRIM_T_b_table": TEMPERATURE, "VRIM_M_t_table": MOISTURE,
    "VRIM_M_b_table": MOISTURE, "VRIM_RefDist": THICKNESS,
    "VRIM_mode_f": FREQUENCY, "VRIM_N_x": LENGTH, "VRIM_N_y": LENGTH,
    "VRIM_N_z": LENGTH, "VRIM_E_mat_theta": NUMBER, "VRIM_E_length": LENGTH,
    "VRIM_E_position": LENGTH, "VRIM_E_thickness": THICKNESS,
    "VRIM_E_lam_thickness": THICKNESS, "VRIM_Theta": PLAIN, "VRIM_z_offset": LENGTH,
    "VRIM_G_tot_VCCT": LAMSTIFF, "VRIM_G_tot_CTE": LAMSTIFF,
    "VRIM_G_I": LAMSTIFF, "VRIM_G_II": LAMSTIFF, "VRIM_G_III": LAMSTIFF,
    "VRIM_f1": FORCELAM, "VRIM_f2": FORCELAM, "VRIM_f3": FORCELAM,
    "VRIM_m1": MOMENTLAM, "VRIM_m2": MOMENTLAM, "VRIM_m3": MOMENTLAM,
    "VRIM_q1": FORCELAM, "VRIM_q2": FORCELAM,
    # plate FE results
    "VRT_lambda": FACTOR, "VRTU_lambda": FACTOR,
    # beam FE results
    "VRTB_tauzx": LSTRESS, "VRTB_Qx": FORCE,
    # moisture and environment histories
    "VRMT_c": MOISTURE, "VRMT_m": MOISTURE, "VRMT_m_rel": FACTOR,
    "VRTM_Phi_t": FACTOR, "VRTM_Phi_b": FACTOR, "VRTD_z": THICKNESS,
    "VRTD_T": TEMPERATURE, "VRMD_z": THICKNESS, "VRMD_c": MOISTURE,
    "VRMD_m": MOISTURE,
    # metal sandwich results
    "VRMS_Ltheta": PLAIN,
    # ply interfaces and environments
    "VRPI_z": THICKNESS, "VRPI_Thickness": THICKNESS,
    "VRPV_moisture": MOISTURE, "VRPV_temperature": TEMPERATURE,
    # probabilistic analysis
    "VRPB_Confidence": FACTOR, "VRPB_ErrorProc": FACTOR, "VRPB_LayAngErr": PLAIN,
    # cylindrical shells, delaminations, boundary conditions, cylinder loads
    "VRSH_Location": LENGTH, "VRSH_Theta": PLAIN, "VRSH_DeltaR": LENGTH,
    "VRSH_m": MASS, "VRSH_LStart": FACTOR, "VRSH_LEnd": FACTOR,
    "VRSH_Diam": LENGTH, "VRSH_XDiam": LENGTH, "VRSH_offset_y": LENGTH,
    "VRSH_offset_z": LENGTH, "VRSH_RadialLocation": PLAIN2,
    "VRSH_AxialLocation": PLAIN2, "VRDE_z_1": THICKNESS, "VRDE_z_2": THICKNESS,
    "VRBC_Dvector": PLAIN2,
    "VRLC_Rotation": FREQUENCY, "VRLC_Accel_x": NO_UNIT, "VRLC_Accel_y": NO_UNIT,
    "VRLC_Accel_z": NO_UNIT, "VRLC_Pressure": PRESSURELOAD,
    "VRLC_Liquid_rho": DENSITY, "VRLC_Liquid_vol": VOLUME,
    "VRLC_Liquid_vfrac": FACTOR,
    # FE loads, exchange tables, open cells
    "VRFL_Scale": FACTOR, "VRXT_scale": FACTOR, "VRXF_scale": FACTOR,
    "VRO_w": LENGTH, "VRO_h": LENGTH, "VRO_lw": LENGTH, "VRO_angle": PLAIN, "VRO_t1": THICKNESS, "VRO_t2": THICKNESS,
    "VROL_pressure": PRESSURELOAD, "VROL_unitForce": FORCE,
    "VROL_unitPressure": PRESSURELOAD,
    # sensitivity and other result tables
    "VRLS_Min_Eng": MODULUS, "VRLS_Max_Eng": MODULUS, "VRLS_Min_Alphas": THERMALEX,
    "VRLS_Max_Alphas": THERMALEX, "VRLS_Min_Betas": MOISTUREEX,
    "VRLS_Max_Betas": MOISTUREEX, "VRLS_Min_LayerOrientations": PLYANGLE,
    "VRLS_Max_LayerOrientations": PLYANGLE, "VRFR_y_edge": LENGTH,
}

# (owner-prefix pattern, name-rest pattern, code), tried in order. The prefix is
# the part of the name up to and including the first underscore.
PATTERNS = [
    # matrices: stiffness, compliance and transformation matrices
    (r"VRPM_", r"VRange\w+|WRange\w+", FIBERVOL),
    (r"VRPM_", r"DRange\w+", DIRECTION),
    (r"VRLC_", r"F[xyz]_[0L]", FORCE),
    (r"VRLC_", r"M[xyz]_[0L]", MOMENT),
    (r"VRP_", r"(Q|C)_bar", PLYSTIFF),
    (r"VRP_", r"S6?_bar", PLYCOMPL),
    (r"VRL_", r"S[ABD]", LAMSTIFF),
    (r"VRL_", r"NS[ABD]", LAMSTIFFN),
    (r"VRL_", r"C(A0|[ABD])", LAMCOMPL),
    (r"VRL_", r"NC(A0|[ABD])", LAMCOMPLN),
    (r"VRLO_", r"S_[ABD]_\w+", LAMSTIFF),
    (r"VRG_", r"T3?(_inv)?", NUMBER),
    # transverse shear stiffness and compliance terms
    (r"VRL_", r"k?SA_4[45]|k?SA_55|k?CA_4[45]|k?CA_55|k?N[SC]A_\d\d", None),
    (r"VRL_", r"k_\d\d", SHEARCF),
    # positions along a length or across a plate
    (r"VR[A-Za-z0-9]*_", r"(Plate_)?[xy](e|\d)?(_\w+)?|[XYZ]", LENGTH),
    # metal sandwich geometry and options that read like margins
    (r"VRL_", r"MS_(t_f|t_fb|t_w|h_c|h)(_i)?", THICKNESS),
    (r"VRL_", r"MS_(p|f1|f2|g)(_i)?", LENGTH),
    (r"VRG_", r"MS_c_[abxy]", FACTOR),
    (r"VRIM_", r"G([4-9]|1[0-6])", PLAIN),
    # reserve factors and margins
    (r"VR[A-Za-z0-9]*_", r"(\w+_)?(inv|Inv|s)?RF\w*", RF),
    (r"VR[A-Za-z0-9]*_", r"(\w+_)?MS\w*", MS),
    # environment, temperatures and moistures
    (r"VR[A-Za-z0-9]*_", r"Env_Temp\w*|temp|T_Min|oper_temp_m(in|ax)|Tr|T_[tb]", TEMPERATURE),
    (r"VR[A-Za-z0-9]*_", r"Env_Moist\w*|mr", MOISTURE),
    (r"VR[A-Za-z0-9]*_", r"oper_pres_m(in|ax)|p", PRESSURE),
    (r"VR[A-Za-z0-9]*_", r"p_vac", VACUUM),
    (r"VR[A-Za-z0-9]*_", r"PricePerArea", AREAPRICE),
    (r"VR[A-Za-z0-9]*_", r"PricePerVolume", VOLUMEPRICE),
    (r"VR[A-Za-z0-9]*_", r"PricePerMass", MASSPRICE),
    (r"VR[A-Za-z0-9]*_", r"rho", DENSITY),
    (r"VR[A-Za-z0-9]*_", r"m_A", MASSUNIT),
    (r"VR[A-Za-z0-9]*_", r"G_I+C", LAMSTIFF),
    (r"VR[A-Za-z0-9]*_", r"time\d*|tot_time", DURATION),
    # material and laminate constants
    (r"VR[A-Za-z0-9]*_", r"alpha_?([123lt]|[xys]|k_0_[xys](_[tb]s)?)?", THERMALEX),
    (r"VR[A-Za-z0-9]*_", r"beta_?([123lt]|[xys]|k_0_[xys](_[tb]s)?)?", MOISTUREEX),
    (r"VRL_", r"delta_[xys]", THERMALEXC),
    (r"VRL_", r"phi_[xys]", MOISTUREEXC),
    (r"VR[A-Za-z0-9]*_", r"lambda_?([123]|[xyz]|xy)", THERMAL_CON),
    (r"VR[A-Za-z0-9]*_", r"(E|G)_?(\d+|[lt]+|iso|[xyz]+|f_[xys]+|k_0_[xys]+(_[tb]s|e)?)?", MODULUS),
    (r"VR[A-Za-z0-9]*_", r"(E|G)_(a\d|c)", MODULUS),
    (r"VR[A-Za-z0-9]*_", r"nu_?(\d+|[lt]+|iso|[xyz]+|f_[xy]+|k_0_[xy]+(_[tb]s|e)?)?", POISSON),
    (r"VR[A-Za-z0-9]*_", r"Poisson_\w+", POISSON),
    (r"VR[A-Za-z0-9]*_", r"eta_\w+", FACTOR),
    (r"VR[A-Za-z0-9]*_", r"U_[1-5]", MODULUS),
    (r"VRP_", r"gamma_t_[xys]", THERMALSTR),
    (r"VRP_", r"gamma_m_[xys]", MOISTURESTR),
    (r"VR(L|Y)_", r"(At|Bt|Dt)_?\d", THERMALSTR),
    (r"VR(L|Y)_", r"(Am|Bm|Dm)_?\d", MOISTURESTR),
    # strengths and allowables
    (r"VR(S|SS)_", r"i?s\d[ct]?", STRESS),
    (r"VR(S|SS)_", r"i?e\d[ct]?", STRAIN),
    (r"VRL_", r"sig_\w+_FPFe?", STRESS),
    (r"VRL_", r"eps[tcs]", STRAIN),
    (r"VRSA_", r"n\w+_FPF|q\w+_FPF", FORCELAM),
    (r"VRSA_", r"m\w+_FPF", MOMENTLAM),
    (r"VRSA_", r"epsf?_\w+_FPF", STRAIN),
    (r"VRSA_", r"sigf?_\w+_FPF", STRESS),
    (r"VRSA_", r"kappa_\w+_FPF", CURVATURE),
    (r"VRG_", r"crp_sig\w+", STRESS),
    (r"VRG_", r"crp_eps\w+", STRAIN),
    # options: factors and criterion parameters
    (r"VRG_", r"beam_k[yz]|plate_k\d\d", SHEARCF),
    (r"VRG_", r"CurrentTable|ntc_n|mjMu|ar_\d+|bias\d|d\d+"
              r"|FoS[vc]|SF_[lg]|Tsai_Wu_F_12|pT\w+|p_[sM]_[cg]|larc_\w+|HalpinTsaiKsi"
              r"|fescale_\w+", FACTOR),
    (r"VR[A-Za-z0-9]*_", r"FoS[vc]|SF_[lg]|Tsai_Wu_F_12", FACTOR),
    # lengths, thicknesses and positions
    (r"VR[A-Za-z0-9]*_", r"(input_)?t(\d|_\w+)?|t_?Lam\d|t_a\d|t_c|h(_\w+|\d)?|Thickness", THICKNESS),
    (r"VR[A-Za-z0-9]*_", r"(input_)?(L_\w+|Length|Width|e_left|e_right|a\d?|b\d?|b_e[lr]|b_s|b_i|"
                 r"[ab][oi]|w_[btL](_i)?|r(_fea|_i)?|"
                 r"a[ab]|i_a|i_b|i_a[ab])", LENGTH),
    (r"VR[A-Za-z0-9]*_", r"(\w+_)?(sigma|tau[xy]?)(_c)?_x_max\d?", LENGTH),
    # displacements and rotations
    (r"VR[A-Za-z0-9]*_", r"(U_\w+|[uvw](e|_r|\d)?|(Plate_)?w_m(ax|in)|wx(Min|Max)?|delta_x|d[xyz]|[NE]_d[xyz]|X0D[XYZ]|XLD[XYZ])",
     DISPLACEMENT),
    (r"VR[A-Za-z0-9]*_", r"phi[xy]e?(_m(ax|in))?|B\d|beta[AB]|r[xyz]", ROTATION),
    # resultants: beams carry forces and moments, plates and laminates per length
    (r"VRBU?_", r"Qx(Min|Max)?|fb(crit|y|z)|P_x", FORCE),
    (r"VRBU?_", r"Mx(Min|Max)?", MOMENT),
    (r"VR[A-Za-z0-9]*_", r"N_?(x|y|xy|n|delta|ndelta)(_r|_m(in|ax)|\d)?|N\d|Q_?[xy](_m(in|ax)|\d)?|Q\d"
                 r"|q[12]|f[123]|N[xy]{1,2}(_m(in|ax))?|Q[xy](_m(in|ax))?", FORCELAM),
    (r"VRTL_", r"q[xy][AB]|e\d_n\w+", FORCELAM),
    (r"VRTL_", r"e\d_m\w+", MOMENTLAM),
    (r"VRTL_", r"p\w+", PRESSURELOAD),
    (r"VR[A-Za-z0-9]*_", r"M_?(x|y|xy)(_r|_m(in|ax)|\d)?|M\d|m[123]|M[xy]{1,2}(_m(in|ax))?", MOMENTLAM),
    (r"VRCF_", r"Pr?(_by)?", FORCE),
    # frequencies
    (r"VR[A-Za-z0-9]*_", r"fq[yz]?\d", FREQUENCY),
    (r"VR[A-Za-z0-9]*_", r"f(x|y|xy)", FACTOR),
    # strains, curvatures and stresses of results (the FE view shows imported
    # element strains and stresses in the strain and stress units)
    (r"VRIM_", r"(eps|strain)_\w+", STRAIN),
    (r"VRIM_", r"stress_\w+", STRESS),
    (r"VR[A-Za-z0-9]*_", r"(\w+_)?(eps|gam|strain)\w*|ef[xys]|(Plate_)?(max|min)_ef[xys]|epsx(max|min)", LSTRAIN),
    (r"VR[A-Za-z0-9]*_", r"kappa\w*", CURVATURE),
    (r"VR[A-Za-z0-9]*_", r"(\w+_)?(sig|sigma|tau|stress|cs_)\w*|s[xy]?z|syz|sxz|core_prns", LSTRESS),
    # angles in degrees
    (r"VR[A-Za-z0-9]*_", r"(\w+_)?theta(_\w+)?|Ltheta|phi(_m(in|ax))?|delta(_m(in|ax))?|angle", PLAIN),
    # notch factors
    (r"VRLN_", r"Kt(_m(in|ax))?", FACTOR),
    # generic tables and parameters
    (r"VR[A-Za-z0-9]*_", r"DoubleTbl\d?|Nominal|StdDev|Values|Min_PlyProperties|Max_PlyProperties"
                 r"|Constraint|Objective|[XY]Res|e\d+|G\d+|Load|DblParam", NUMBER),
    (r"VRPB_", r"\w+", NUMBER),
    (r"VRE_", r"EnvPara\w+", NUMBER),
    (r"VRX_", r"an_efs|id_damp|units_\w+|na_bstiff|na_ge", FACTOR),
]
TRANSVERSE_SHEAR = [(r"k?SA_", LAMSTIFF), (r"k?NSA_", LAMSTIFFN), (r"k?CA_", LAMCOMPL),
                    (r"k?NCA_", LAMCOMPLN)]
COMPILED = [(re.compile(p + r"(?:" + r + r")$"), c) for p, r, c in PATTERNS]


def numeric_quantity(name):
    """Returns the quantity code of a numeric variable, or None when no rule fits."""
    if name in EXACT:
        return EXACT[name]
    for regex, code in COMPILED:
        if regex.match(name):
            if code is None:
                rest = name.split("_", 1)[1]
                for prefix, shear_code in TRANSVERSE_SHEAR:
                    if re.match(prefix + r"\d\d$", rest):
                        return shear_code
                return None
            return code
    return None


def quantity(number, name, owner, kind, matrix_codes):
    """Returns the quantity code of one row of the table."""
    if owner == "-1":
        return 0
    if 1597 <= number <= 1884:
        base = re.sub(r"_\d\d$", "", name)
        return matrix_codes[base]
    if kind == "SK_HANDLE":
        return HANDLE
    if kind == "SK_HND_TBL":
        return HANDLE_TBL
    if kind == "SK_INT":
        if name in TEXT_CODE_INTS:
            return TEXT_CODE
        return INT
    if kind == "SK_INT_TBL":
        if name in TEXT_CODE_SETS:
            return TEXT_CODE
        if name in TEXT_CODE_TABLE_VARS:
            return TEXT_CODE_TBL
        return INT_TBL
    if kind == "SK_LONG_TBL":
        return INT_TBL
    if kind == "SK_STRING":
        if name.endswith("Comment") and name not in ONE_LINE_COMMENTS:
            return COMMENT
        return STRING
    if kind == "SK_STR_TBL":
        return STRING_TBL
    if kind == "SK_TIME":
        return TIME
    return numeric_quantity(name)


ROW = re.compile(r"VAR\((\d+), (\w+), (-1|\w+), (\w+), (\d+), (\w+)\)$")


def main():
    path = sys.argv[1]
    lines = open(path, encoding="utf-8").read().splitlines()
    rows = [(i, ROW.match(line)) for i, line in enumerate(lines)]
    rows = [(i, m) for i, m in rows if m]
    matrix_codes = {}
    for _, m in rows:
        if m.group(4) in ("SK_MAT3", "SK_MAT6") and m.group(3) != "-1":
            matrix_codes[m.group(2)] = numeric_quantity(m.group(2))
    missing = []
    for i, m in rows:
        number, name, owner, kind, _, evaluator = m.groups()
        code = quantity(int(number), name, owner, kind, matrix_codes)
        if code is None:
            missing.append(f"{name} ({owner}, {kind})")
        lines[i] = f"VAR({number}, {name}, {owner}, {kind}, {code}, {evaluator})"
    if missing:
        raise SystemExit("no quantity rule for:\n  " + "\n  ".join(missing))
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
