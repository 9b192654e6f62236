// The text-code tables: for each int variable that holds a code, the word its
// code is written as in case files and the user-interface text shown for it.
//
// A table's rows stand in code order (row position = code) and end with a row
// whose code is -1. Variables with the same codes share one table.

#include "store/store.h"
#include "store/store_internal.h"

namespace {

// Code and row position must agree because GetTextN and GetTextTableTextN use the code as a row
// index: code 4 reads row 4, "AFW". RowCount stops at the row with code -1, so it gives 10 here
// and index 10 is refused as out of range. Without that closing row the count would run past the
// array. VRMA_Applicability is attached to these rows too, so a change reaches both variables.
const TextCode kVRP_Applicability[] = {
    {0, "A0", TXI_CODE_AP_A0},
    {1, "AWL", TXI_CODE_AP_AWL},
    {2, "APL", TXI_CODE_AP_APL},
    {3, "ASL", TXI_CODE_AP_ASL},
    {4, "AFW", TXI_CODE_AP_AFW},
    {5, "ARM", TXI_CODE_AP_ARM},
    {6, "APM", TXI_CODE_AP_APM},
    {7, "APU", TXI_CODE_AP_APU},
    {8, "AO", TXI_CODE_AP_AO},
    {9, "ACU", TXI_CODE_AP_ACU},
    {-1, nullptr, -1},
};

// A row inserted in the middle would shift the codes behind it and give numbers already held in
// variables another meaning. A new code belongs just before the closing row, here as 7.
const TextCode kVRY_FModifier[] = {
    {0, "BS", TXI_CODE_MO_BLOCK_START},
    {1, "BE", TXI_CODE_MO_BLOCK_END},
    {2, "LY", TXI_CODE_MO_REAL_LAYER},
    {3, "AB", TXI_CODE_MO_ANTIS_BAL},
    {4, "SE", TXI_CODE_MO_SYMM_EVEN},
    {5, "SO", TXI_CODE_MO_SYMM_ODD},
    {6, "MU", TXI_CODE_MO_MULTIPLIER},
    {-1, nullptr, -1},
};

const TextCode kVRD_Choice[] = {
    {0, "LCA", TXI_CODE_LC_LCA},
    {1, "LCB", TXI_CODE_LC_LCB},
    {-1, nullptr, -1},
};

const TextCode kVRD_Part[] = {
    {0, "LPV", TXI_CODE_LP_LPV},
    {1, "LPC", TXI_CODE_LP_LPC},
    {-1, nullptr, -1},
};

// VRIM_LoadType is attached to this table as well, so its codes 0 to 4 mean the same as those of
// VRD_Type.
const TextCode kVRD_Type[] = {
    {0, "LAB", TXI_CODE_LT_LAB},
    {1, "LF0", TXI_CODE_LT_LF0},
    {2, "LFM", TXI_CODE_LT_LFM},
    {3, "LNS", TXI_CODE_LT_LNS},
    {4, "LSC", TXI_CODE_LT_LSC},
    {-1, nullptr, -1},
};

// Shared by VRL_Role, VRTL_Role, VRP_Role and VRIM_Role; a role added for one of them becomes a
// valid code for the other three.
const TextCode kVRL_Role[] = {
    {0, "CA", TXI_LAM_ROLE_CASE},
    {1, "VI", TXI_LAM_ROLE_VIRTUAL},
    {-1, nullptr, -1},
};

// Code 0 takes the text TXI_CS_NONE, which kVRP_Physical, kVRCS_Type and kVRP_Distribution use
// too, so rewording it changes what all four tables show.
const TextCode kVRP_Mechanical[] = {
    {0, "PN", TXI_CS_NONE},
    {1, "PI", TXI_CODE_ME_PI},
    {2, "P12", TXI_CODE_ME_P12},
    {3, "P23", TXI_CODE_ME_P23},
    {4, "PO", TXI_CODE_ME_PO},
    {-1, nullptr, -1},
};

// Code 0 is written "PN" here and in kVRP_Mechanical, but then the two part: code 1 is "PC" here
// and "PI" there. A number is only meaningful together with its variable.
const TextCode kVRP_Physical[] = {
    {0, "PN", TXI_CS_NONE},
    {1, "PC", TXI_CODE_PH_PC},
    {2, "PCH", TXI_CODE_PH_PCH},
    {3, "PH", TXI_CODE_PH_PH},
    {4, "PR", TXI_CODE_PH_PR},
    {5, "PA", TXI_CODE_PH_PA},
    {6, "PCM", TXI_CODE_PH_PCM},
    {-1, nullptr, -1},
};

// The words are not sorted and must not be: the position is the code, so "RB" has to stay in row
// 7.
const TextCode kVRP_Reinforcement[] = {
    {0, "R0", TXI_CODE_RE_R0},
    {1, "RU", TXI_CODE_RE_RU},
    {2, "RUP", TXI_CODE_RE_RUP},
    {3, "RUT", TXI_CODE_RE_RUT},
    {4, "RWP", TXI_CODE_RE_RWP},
    {5, "RWT", TXI_CODE_RE_RWT},
    {6, "RWS", TXI_CODE_RE_RWS},
    {7, "RB", TXI_CODE_RE_RB},
    {8, "R3", TXI_CODE_RE_R3},
    {9, "R3R", TXI_CODE_RE_R3R},
    {10, "RMD", TXI_CODE_RE_RMD},
    {11, "RMC", TXI_CODE_RE_RMC},
    {12, "RO", TXI_CODE_RE_RO},
    {-1, nullptr, -1},
};

// A dash stands for code 0, so that code has a word as well; kVRP_Currency does the same.
const TextCode kVRP_CoreCellForm[] = {
    {0, "-", TXI_CODE_CCF_NONE},
    {1, "HX", TXI_CODE_CCF_HEXA},
    {2, "UE", TXI_CODE_CCF_UEXP},
    {3, "OE", TXI_CODE_CCF_OEXP},
    {4, "FX", TXI_CODE_CCF_FLEX},
    {5, "OT", TXI_CODE_CCF_OTHE},
    {-1, nullptr, -1},
};

// VRSS_Type shares these rows with VRS_Type.
const TextCode kVRS_Type[] = {
    {0, "SFF", TXI_CODE_SS_SFF},
    {1, "SF1", TXI_CODE_SS_SF1},
    {2, "SLI", TXI_CODE_SS_SLI},
    {3, "SLD", TXI_CODE_SS_SLD},
    {-1, nullptr, -1},
};

// Shared by VRP_PriceUnit, VRFI_PriceUnit and VRMA_PriceUnit, so the three hold comparable codes.
const TextCode kVRP_PriceUnit[] = {
    {0, "PP_KG", TXI_CODE_PP_KG},
    {1, "PP_M2", TXI_CODE_PP_M2},
    {2, "PP_M3", TXI_CODE_PP_M3},
    {-1, nullptr, -1},
};

// EUR, USD and GBP come first, then the list runs alphabetically from AUD, 4, to ZAR, 34. A
// further currency goes after ZAR whatever its letters, since sorting it in would renumber those
// behind it. VRP_Currency, VRL_Currency, VRFI_Currency and VRMA_Currency share the list.
const TextCode kVRP_Currency[] = {
    {0, "-", TXI_CUR_NA},
    {1, "EUR", TXI_CUR_EUR},
    {2, "USD", TXI_CUR_USD},
    {3, "GBP", TXI_CUR_GBP},
    {4, "AUD", TXI_CUR_AUD},
    {5, "BGN", TXI_CUR_BGN},
    {6, "BRL", TXI_CUR_BRL},
    {7, "CAD", TXI_CUR_CAD},
    {8, "CHF", TXI_CUR_CHF},
    {9, "CNY", TXI_CUR_CNY},
    {10, "CZK", TXI_CUR_CZK},
    {11, "DKK", TXI_CUR_DKK},
    {12, "HKD", TXI_CUR_HKD},
    {13, "HRK", TXI_CUR_HRK},
    {14, "HUF", TXI_CUR_HUF},
    {15, "IDR", TXI_CUR_IDR},
    {16, "ILS", TXI_CUR_ILS},
    {17, "INR", TXI_CUR_INR},
    {18, "JPY", TXI_CUR_JPY},
    {19, "KRW", TXI_CUR_KRW},
    {20, "LTL", TXI_CUR_LTL},
    {21, "LVL", TXI_CUR_LVL},
    {22, "MXN", TXI_CUR_MXN},
    {23, "MYR", TXI_CUR_MYR},
    {24, "NOK", TXI_CUR_NOK},
    {25, "NZD", TXI_CUR_NZD},
    {26, "PHP", TXI_CUR_PHP},
    {27, "PLN", TXI_CUR_PLN},
    {28, "RON", TXI_CUR_RON},
    {29, "RUB", TXI_CUR_RUB},
    {30, "SEK", TXI_CUR_SEK},
    {31, "SGD", TXI_CUR_SGD},
    {32, "THB", TXI_CUR_THB},
    {33, "TRY", TXI_CUR_TRY},
    {34, "ZAR", TXI_CUR_ZAR},
    {-1, nullptr, -1},
};

// Words are unique within this table but not across tables: "S" is code 0 here and code 1 in
// kVRT_edge_up.
const TextCode kVRX_na_fstress[] = {
    {0, "S", TXI_FEX_STRESS},
    {1, "E", TXI_FEX_STRAIN},
    {-1, nullptr, -1},
};

// The word is not the code: code 1 is written "2" and code 2 is written "3". Taking the word as a
// number would go wrong, as "3" would lead to the closing row.
const TextCode kVRX_na_in[] = {
    {0, "0", TXI_FEX_FINDEFAULT},
    {1, "2", TXI_FEX_FIN2},
    {2, "3", TXI_FEX_FIN3},
    {-1, nullptr, -1},
};

// The word of code 0 is four blanks, as long as the four-letter words of the other rows. Trimming
// it would leave an empty word that no longer equals this entry.
const TextCode kVRX_na_ft[] = {
    {0, "    ", TXI_FF_NONE},
    {1, "HILL", TXI_FF_TSAI_HILL},
    {2, "HOFF", TXI_FF_HOFFMAN},
    {3, "TSAI", TXI_FF_TSAI_WU},
    {4, "STRN", TXI_FF_MAX_STRAIN},
    {-1, nullptr, -1},
};

// GetTextN goes by position and does not compare the code column with the index, so a row moved
// without renumbering would go unnoticed there.
const TextCode kVRX_na_grid[] = {
    {0, "GR", TXI_FEX_GRID},
    {1, "GA", TXI_FEX_GAUSS},
    {-1, nullptr, -1},
};

// Code 0 carries a default text, as in kVRX_na_in, so a variable holding zero shows as the default
// in both.
const TextCode kVRX_na_isop[] = {
    {0, "D", TXI_FEX_IDEFAULT},
    {1, "R", TXI_FEX_REDUCED},
    {2, "F", TXI_FEX_FULL},
    {-1, nullptr, -1},
};

// The words count from one and the codes from zero, so "LP4" is code 3. Codes 0 to 2 take the N
// texts and 3 to 5 the M texts in the same order, so adding 3 leads from one to the other: 1 (N_Y)
// becomes 4 (M_Y). Codes 6 and 7 stand outside this pattern.
const TextCode kVRE_EnvLoadPara[] = {
    {0, "LP1", TXI_ENV_LPA_N_X},
    {1, "LP2", TXI_ENV_LPA_N_Y},
    {2, "LP3", TXI_ENV_LPA_N_XY},
    {3, "LP4", TXI_ENV_LPA_M_X},
    {4, "LP5", TXI_ENV_LPA_M_Y},
    {5, "LP6", TXI_ENV_LPA_M_XY},
    {6, "TEM", TXI_ENV_LPA_TEMP},
    {7, "MOI", TXI_ENV_LPA_MOIS},
    {-1, nullptr, -1},
};

const TextCode kVRL_Type[] = {
    {0, "NOR", TXI_LAM_TYPE_NORMAL},
    {1, "THE", TXI_LAM_TYPE_THETA},
    {2, "P", TXI_LAM_TYPE_P},
    {3, "MS", TXI_LAM_TYPE_MS},
    {4, "ALL", TXI_LAM_TYPE_ALL},
    {-1, nullptr, -1},
};

// "SS" and "SSC" begin alike, as do "DS" and "DSC", so words must be compared whole: by two
// letters alone, code 4 would pass for code 1. VRMJ_Type shares the rows.
const TextCode kVRJ_Type[] = {
    {0, "SL", TXI_JT_SINGLELAP},
    {1, "SS", TXI_JT_SINGLESTRAP},
    {2, "DL", TXI_JT_DOUBLELAP},
    {3, "DS", TXI_JT_DOUBLESTRAP},
    {4, "SSC", TXI_JT_SINGLESCARF},
    {5, "DSC", TXI_JT_DOUBLESCARF},
    {6, "BD", TXI_JT_BONDEDDOUBLER},
    {-1, nullptr, -1},
};

// The number in the word is one above the code: "BC3" is code 2.
const TextCode kVRJL_Type[] = {
    {0, "BC1", TXI_JLT_BC1},
    {1, "BC2", TXI_JLT_BC2},
    {2, "BC3", TXI_JLT_BC3},
    {-1, nullptr, -1},
};

// Codes 1 to 5 take the TXI_CS_ section texts and 6 to 11 the TXI_ST_ texts. Code 5, "I", and code
// 7, "STI", are therefore different entries.
const TextCode kVRCS_Type[] = {
    {0, "NONE", TXI_CS_NONE},
    {1, "LAM", TXI_CS_RCTSOLID},
    {2, "CIR", TXI_CS_RDTUBE},
    {3, "ELL", TXI_CS_ELLIPSE},
    {4, "REC", TXI_CS_RCTTUBE},
    {5, "I", TXI_CS_ISECTION},
    {6, "STT", TXI_ST_T},
    {7, "STI", TXI_ST_I},
    {8, "STC", TXI_ST_C},
    {9, "STZ", TXI_ST_Z},
    {10, "STHATB", TXI_ST_HAT_B},
    {11, "STHATI", TXI_ST_HAT_I},
    {-1, nullptr, -1},
};

// "SS" is code 1 here and in kVRJ_Type, but with a different text.
const TextCode kVRB_BCond[] = {
    {0, "CC", TXI_BBC_CC},
    {1, "SS", TXI_BBC_SS},
    {2, "CS", TXI_BBC_CS},
    {3, "CF", TXI_BBC_CF},
    {-1, nullptr, -1},
};

// Rows 3, 5 to 7 and 9 to 15 are fillers with the untitled text; they keep the named codes 4, 8
// and 16 at their own positions. Without them "MO" would move to row 4 and code 8 would be out of
// range. RowCount includes the fillers and gives 17.
const TextCode kVRB_ExLoadType[] = {
    {0, "TRA", TXI_BLT_TRANSVERSE},
    {1, "AX", TXI_BLT_AXIAL},
    {2, "PO", TXI_BLT_POINT},
    {3, "N3", TXI_GEN_UNTITLED},
    {4, "DI", TXI_BLT_DISTRIBUTED},
    {5, "N5", TXI_GEN_UNTITLED},
    {6, "N6", TXI_GEN_UNTITLED},
    {7, "N7", TXI_GEN_UNTITLED},
    {8, "MO", TXI_BLT_MOMENT},
    {9, "N9", TXI_GEN_UNTITLED},
    {10, "N10", TXI_GEN_UNTITLED},
    {11, "N11", TXI_GEN_UNTITLED},
    {12, "N12", TXI_GEN_UNTITLED},
    {13, "N13", TXI_GEN_UNTITLED},
    {14, "N14", TXI_GEN_UNTITLED},
    {15, "N15", TXI_GEN_UNTITLED},
    {16, "NONE", TXI_BLT_NOLOAD},
    {-1, nullptr, -1},
};

// Serves eight variables, the up, down, left and right edges of both VRT_ and VRDS_, so a
// condition added here is offered for each of them.
const TextCode kVRT_edge_up[] = {
    {0, "C", TXI_ES_C},
    {1, "S", TXI_ES_S},
    {2, "F", TXI_ES_F},
    {-1, nullptr, -1},
};

// The next free code is 13, the present position of the closing row.
const TextCode kVRIM_Type[] = {
    {0, "ABA", TXI_FEI_TYPE_ABAQUS},
    {1, "ANS", TXI_FEI_TYPE_ANSYS},
    {2, "ENHANS", TXI_FEI_TYPE_ENHANSYS},
    {3, "IDE", TXI_FEI_TYPE_IDEAS},
    {4, "NAS", TXI_FEI_TYPE_NASTRAN},
    {5, "LMOD", TXI_FEI_TYPE_LAMINATEMODELER},
    {6, "ELMPP", TXI_FEI_TYPE_ELMER_POST},
    {7, "ELMRES", TXI_FEI_TYPE_ELMER_RESULT},
    {8, "ELMPRV", TXI_FEI_TYPE_ELMER_PREVIEW},
    {9, "ACP", TXI_FEI_TYPE_ANSYS_ACP},
    {10, "RVLX", TXI_FEI_TYPE_RAVELINX},
    {11, "OD", TXI_FEI_TYPE_ONDRAVELIX},
    {12, "TRVX", TXI_FEI_TYPE_CPV},
    {-1, nullptr, -1},
};

// The undefined mode is an ordinary code, 6, and so has a word and a text; GetTextN would refuse
// -1 as out of range. VRCF_failure_mode shares the rows.
const TextCode kVRCL_failure_mode[] = {
    {0, "BEAR", TXI_MJ_FMODE_BEAR},
    {1, "BSHR", TXI_MJ_FMODE_BSHEAR},
    {2, "SHER", TXI_MJ_FMODE_SHEAR},
    {3, "TSHR", TXI_MJ_FMODE_TSHEAR},
    {4, "TENS", TXI_MJ_FMODE_TENS},
    {5, "COMP", TXI_MJ_FMODE_COMP},
    {6, "UNDF", TXI_MJ_FMODE_UNDEF},
    {-1, nullptr, -1},
};

const TextCode kVRL_MS_CoreType[] = {
    {0, "MSCT_I", TXI_MS_CORE_I},
    {1, "MSCT_O", TXI_MS_CORE_O},
    {2, "MSCT_V", TXI_MS_CORE_V},
    {3, "MSCT_C", TXI_MS_CORE_C},
    {4, "MSCT_Z", TXI_MS_CORE_Z},
    {-1, nullptr, -1},
};

const TextCode kVRIM_dp_idType[] = {
    {0, "...", TXI_GEN_UNTITLED},
    {1, "..N", TXI_GEN_UNTITLED},
    {2, ".I.", TXI_GEN_UNTITLED},
    {3, ".IN", TXI_GEN_UNTITLED},
    {4, "E..", TXI_GEN_UNTITLED},
    {5, "E.N", TXI_GEN_UNTITLED},
    {6, "EI.", TXI_GEN_UNTITLED},
    {7, "EIN", TXI_GEN_UNTITLED},
    {-1, nullptr, -1},
};

// "LAM" is code 0 here but code 1 in kVRCS_Type, so a word has to be looked up in its own
// variable's table.
const TextCode kVRDS_Target[] = {
    {0, "LAM", TXI_ITEM_LAMINATE},
    {1, "PLA", TXI_ITEM_PLATE},
    {-1, nullptr, -1},
};

// Codes 0 and 1 have the same word and text, so neither tells which of the two is stored. Both
// rows are needed to keep "STIFFENED" at 2.
const TextCode kVRT_Type[] = {
    {0, "NORMAL", TXI_PT_NORMAL},
    {1, "NORMAL", TXI_PT_NORMAL},
    {2, "STIFFENED", TXI_PT_STIFFENED},
    {-1, nullptr, -1},
};

// Shared by VRP_Distribution, VRPV_Distribution, VRD_Distribution and VRPB_ResDistrib.
const TextCode kVRP_Distribution[] = {
    {0, "NONE", TXI_CS_NONE},
    {1, "NORMAL", TXI_NORMAL},
    {2, "LOGNORMAL", TXI_LOGNORMAL},
    {3, "WEIBULL", TXI_WEIBULL},
    {4, "EVD", TXI_EVD},
    {-1, nullptr, -1},
};

const TextCode kVRBC_Type[] = {
    {0, "BCCY", TXI_BC_CYLINDER},
    {1, "BCCP", TXI_BC_CPLATE},
    {2, "BCOC", TXI_BC_OPENCELL},
    {-1, nullptr, -1},
};

// Code 3, whose text says both, equals axial (1) plus radial (2).
const TextCode kVRSH_Type[] = {
    {0, "CSHN", TXI_CSH_NORMAL},
    {1, "CSHA", TXI_CSH_AXIAL},
    {2, "CSHR", TXI_CSH_RADIAL},
    {3, "CSHB", TXI_CSH_BOTH},
    {-1, nullptr, -1},
};

// The word is 40 * (code + 1), so code 2 is "120". VRG_PanelNElem uses the rows too. With one
// untitled text throughout, GetTextN cannot tell the codes apart; the word carries the value.
const TextCode kVRG_CylNHoop[] = {
    {0, "40", TXI_GEN_UNTITLED},
    {1, "80", TXI_GEN_UNTITLED},
    {2, "120", TXI_GEN_UNTITLED},
    {3, "160", TXI_GEN_UNTITLED},
    {4, "200", TXI_GEN_UNTITLED},
    {5, "240", TXI_GEN_UNTITLED},
    {6, "280", TXI_GEN_UNTITLED},
    {-1, nullptr, -1},
};

// The step changes at code 9: up to there the word is (code + 1) / 10, from there on it is code -
// 8. Code 4 is "0.5", code 9 "1.0" by either rule, code 28 "20.0". VRG_PanelAspRatio shares the
// rows.
const TextCode kVRG_CylAspRatio[] = {
    {0, "0.1", TXI_GEN_UNTITLED},
    {1, "0.2", TXI_GEN_UNTITLED},
    {2, "0.3", TXI_GEN_UNTITLED},
    {3, "0.4", TXI_GEN_UNTITLED},
    {4, "0.5", TXI_GEN_UNTITLED},
    {5, "0.6", TXI_GEN_UNTITLED},
    {6, "0.7", TXI_GEN_UNTITLED},
    {7, "0.8", TXI_GEN_UNTITLED},
    {8, "0.9", TXI_GEN_UNTITLED},
    {9, "1.0", TXI_GEN_UNTITLED},
    {10, "2.0", TXI_GEN_UNTITLED},
    {11, "3.0", TXI_GEN_UNTITLED},
    {12, "4.0", TXI_GEN_UNTITLED},
    {13, "5.0", TXI_GEN_UNTITLED},
    {14, "6.0", TXI_GEN_UNTITLED},
    {15, "7.0", TXI_GEN_UNTITLED},
    {16, "8.0", TXI_GEN_UNTITLED},
    {17, "9.0", TXI_GEN_UNTITLED},
    {18, "10.0", TXI_GEN_UNTITLED},
    {19, "11.0", TXI_GEN_UNTITLED},
    {20, "12.0", TXI_GEN_UNTITLED},
    {21, "13.0", TXI_GEN_UNTITLED},
    {22, "14.0", TXI_GEN_UNTITLED},
    {23, "15.0", TXI_GEN_UNTITLED},
    {24, "16.0", TXI_GEN_UNTITLED},
    {25, "17.0", TXI_GEN_UNTITLED},
    {26, "18.0", TXI_GEN_UNTITLED},
    {27, "19.0", TXI_GEN_UNTITLED},
    {28, "20.0", TXI_GEN_UNTITLED},
    {-1, nullptr, -1},
};

// The steps are uneven, so the number has to come from the word and not from arithmetic on the
// code: code 3 is "10".
const TextCode kVRG_NL_substeps[] = {
    {0, "1", TXI_GEN_UNTITLED},
    {1, "3", TXI_GEN_UNTITLED},
    {2, "5", TXI_GEN_UNTITLED},
    {3, "10", TXI_GEN_UNTITLED},
    {4, "20", TXI_GEN_UNTITLED},
    {-1, nullptr, -1},
};

// VRPS_Type shares these rows.
const TextCode kVRYS_Type[] = {
    {0, "LRSP", TXI_GEN_UNTITLED},
    {1, "NFREQ", TXI_GEN_UNTITLED},
    {2, "BUCK", TXI_GEN_UNTITLED},
    {3, "NONLIN", TXI_GEN_UNTITLED},
    {-1, nullptr, -1},
};

// The codes differ from those of kVRYS_Type, though the words recur: "NONLIN" is 1 here and 3
// there. Copying a number between such variables would change its meaning.
const TextCode kVRES_Type[] = {
    {0, "LRSP", TXI_GEN_UNTITLED},
    {1, "NONLIN", TXI_GEN_UNTITLED},
    {-1, nullptr, -1},
};

const TextCode kVRDE_shape[] = {
    {0, "FULL", TXI_GEN_UNTITLED},
    {1, "HALF", TXI_GEN_UNTITLED},
    {-1, nullptr, -1},
};

// "NONE" is an ordinary code, 0, and counts as one of the thirteen rows.
const TextCode kVRIM_E_type[] = {
    {0, "NONE", TXI_GEN_UNTITLED},
    {1, "MITC4", TXI_GEN_UNTITLED},
    {2, "BEAM2", TXI_GEN_UNTITLED},
    {3, "TRIA3", TXI_GEN_UNTITLED},
    {4, "Q25D", TXI_GEN_UNTITLED},
    {5, "PIN", TXI_GEN_UNTITLED},
    {6, "BNODE", TXI_GEN_UNTITLED},
    {7, "BBEAM", TXI_GEN_UNTITLED},
    {8, "RLINK", TXI_GEN_UNTITLED},
    {9, "BTRIP", TXI_GEN_UNTITLED},
    {10, "BQUAD", TXI_GEN_UNTITLED},
    {11, "SOLID6", TXI_GEN_UNTITLED},
    {12, "SOLID8", TXI_GEN_UNTITLED},
    {-1, nullptr, -1},
};

// Variable number -> its table; ended by variable -1.
struct TextCodeAttachment {
    // Compared with the requested number by GetTCTable; -1 is taken by the closing row and cannot
    // be attached.
    int var;
    // Points to one of the constant tables above, which last as long as the program; several rows
    // may name the same one.
    const TextCode* table;
};

// The search stops at the first match, so a second row for a variable would have no effect;
// otherwise the order is free. A new text-code variable needs a row here, before the closing one,
// even when it shares an existing table.
const TextCodeAttachment kAttachments[] = {
    {VRP_Applicability, kVRP_Applicability},
    {VRMA_Applicability, kVRP_Applicability},
    {VRY_FModifier, kVRY_FModifier},
    {VRD_Choice, kVRD_Choice},
    {VRD_Part, kVRD_Part},
    {VRD_Type, kVRD_Type},
    {VRL_Role, kVRL_Role},
    {VRTL_Role, kVRL_Role},
    {VRP_Role, kVRL_Role},
    {VRIM_Role, kVRL_Role},
    {VRP_Mechanical, kVRP_Mechanical},
    {VRP_Physical, kVRP_Physical},
    {VRP_Reinforcement, kVRP_Reinforcement},
    {VRP_CoreCellForm, kVRP_CoreCellForm},
    {VRS_Type, kVRS_Type},
    {VRSS_Type, kVRS_Type},
    {VRP_PriceUnit, kVRP_PriceUnit},
    {VRFI_PriceUnit, kVRP_PriceUnit},
    {VRMA_PriceUnit, kVRP_PriceUnit},
    {VRP_Currency, kVRP_Currency},
    {VRL_Currency, kVRP_Currency},
    {VRFI_Currency, kVRP_Currency},
    {VRMA_Currency, kVRP_Currency},
    {VRX_na_fstress, kVRX_na_fstress},
    {VRX_na_in, kVRX_na_in},
    {VRX_na_ft, kVRX_na_ft},
    {VRX_na_grid, kVRX_na_grid},
    {VRX_na_isop, kVRX_na_isop},
    {VRE_EnvLoadPara, kVRE_EnvLoadPara},
    {VRL_Type, kVRL_Type},
    {VRJ_Type, kVRJ_Type},
    {VRMJ_Type, kVRJ_Type},
    {VRJL_Type, kVRJL_Type},
    {VRCS_Type, kVRCS_Type},
    {VRB_BCond, kVRB_BCond},
    {VRB_ExLoadType, kVRB_ExLoadType},
    {VRT_edge_up, kVRT_edge_up},
    {VRT_edge_down, kVRT_edge_up},
    {VRT_edge_left, kVRT_edge_up},
    {VRT_edge_right, kVRT_edge_up},
    {VRDS_edge_up, kVRT_edge_up},
    {VRDS_edge_down, kVRT_edge_up},
    {VRDS_edge_left, kVRT_edge_up},
    {VRDS_edge_right, kVRT_edge_up},
    {VRIM_LoadType, kVRD_Type},
    {VRIM_Type, kVRIM_Type},
    {VRCL_failure_mode, kVRCL_failure_mode},
    {VRCF_failure_mode, kVRCL_failure_mode},
    {VRL_MS_CoreType, kVRL_MS_CoreType},
    {VRIM_dp_idType, kVRIM_dp_idType},
    {VRDS_Target, kVRDS_Target},
    {VRT_Type, kVRT_Type},
    {VRP_Distribution, kVRP_Distribution},
    {VRPV_Distribution, kVRP_Distribution},
    {VRD_Distribution, kVRP_Distribution},
    {VRPB_ResDistrib, kVRP_Distribution},
    {VRBC_Type, kVRBC_Type},
    {VRSH_Type, kVRSH_Type},
    {VRG_CylNHoop, kVRG_CylNHoop},
    {VRG_CylAspRatio, kVRG_CylAspRatio},
    {VRG_PanelNElem, kVRG_CylNHoop},
    {VRG_PanelAspRatio, kVRG_CylAspRatio},
    {VRG_NL_substeps, kVRG_NL_substeps},
    {VRYS_Type, kVRYS_Type},
    {VRPS_Type, kVRYS_Type},
    {VRES_Type, kVRES_Type},
    {VRDE_shape, kVRDE_shape},
    {VRIM_E_type, kVRIM_E_type},
    {-1, nullptr},
};

}  // namespace

// Returns a pointer into constant data that the caller must not free. CodeTable and GetTextCount
// check the variable's quantity before they call this; here the attachment alone decides.
const TextCode* GetTCTable(int var)
{
    for (const TextCodeAttachment* a = kAttachments; a->var != -1; ++a) {
        if (a->var == var)
            return a->table;
    }
    // The definition is looked up just to name the variable in the report, and may be null for an
    // unknown number.
    const VarDef* def = FindVarDef(var);
    StoreDiagnosticHook(nullptr, "GetTCTable: No text code table for %s",
                        def != nullptr ? def->name : "(unknown)");
    // GetTextCount turns this null into -1, GetTextN and GetTextTableTextN into a null text.
    return nullptr;
}
