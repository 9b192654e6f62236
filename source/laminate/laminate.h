// Laminate mechanics: the expansion of lay-ups into layers, ply and laminate
// properties and load responses by classical laminate theory.
//
// This is the public header of source/laminate: it declares what other folders
// may call.
#pragma once

#include "store/store.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct DenseMatrix;
struct LayerDifferences;
struct HygroTermsShared;
struct LayerShearRecord;
struct ShearPassContext;
struct ShearStiffnessScratch;
class kvDialog;

// ---- lay-up expansion (layup.cpp) ----
//
// A laminate holds its formal lay-up as IT_FLAYER children (layers, group
// marks, symmetry marks, multipliers) and its layer stack as IT_LAYER
// children, one per physical layer from the top surface down. Every mechanical
// computation reads only the stack. z grows downward from -h/2 at the top.

// The modifier codes of a formal layer (VRY_FModifier).
enum LayupModifier : int {
    MOD_BLOCK = 0,        // "BS": opens a group
    MOD_STOP = 1,         // "BE": finishes lay-up input; a stored one is passed over
    MOD_REAL_LAYER = 2,   // "LY": one layer of a ply at an angle
    MOD_ANTISYMM_BAL = 3, // "AB": closes a group, mirrored with negated angles
    MOD_SYMM_EVEN = 4,    // "SE": closes a group, mirrored
    MOD_SYMM_ODD = 5,     // "SO": closes a group, mirrored without its last layer
    MOD_MULTIPLIER = 6,   // "MU": closes a group, repeated VRY_FMultiplier times
};

// The layer angles that stand for the parameter angle +theta and -theta of a
// theta laminate.
constexpr double LAYUP_THETA = 1000.0;

// Rebuilds the layer stack of the current laminate from its formal lay-up.
// With force 0 nothing happens when the laminate already has a stack layer.
// Otherwise the laminate's angle results, load responses and stack layers are
// deleted, its classification reset, the stack expanded and the laminate's
// VRL_h, VRL_n, VRL_m_A, VRL_rho, VRL_PricePerUnit, VRL_Currency and
// VRL_LayUpClassif written; each layer with a ply gets VRY_Lzt and VRY_Lzb.
// arealMassMode selects the areal-mass rule of LayerArealMassAdd. A layer
// without a ply has no z coordinates and makes the areal mass undefined; a
// layer whose thickness is unknown makes VRL_h undefined and then no layer
// gets z coordinates. Without a current laminate nothing changes. A lay-up
// that expands to more than MAX_STACK_LAYERS layers gets no stack: VRL_n 0 and
// VRL_h, VRL_m_A and VRL_rho undefined (see CountLaminateStackLayers).
void RebuildLaminateLayers(int force, int arealMassMode);

// The most stack layers a lay-up may expand to, and the deepest nesting of
// its groups; a larger multiplier product or deeper nesting read from a file
// would otherwise tie up the program for minutes or exhaust its stack.
constexpr int64_t MAX_STACK_LAYERS = 10000;
constexpr int MAX_GROUP_DEPTH = 1000;

// The number of stack layers that the formal lay-up of the laminate expands
// to, counted in 64 bits and saturated at INT64_MAX (also for groups nested
// deeper than MAX_GROUP_DEPTH); 0 for a null laminate.
int64_t CountLaminateStackLayers(Handle laminate);

// The ply of a formal layer: its VRY_FhPly when that is a ply of the current
// case whose name agrees with the layer's VRY_FPly (or the layer names none);

// otherwise the ply of the current case named VRY_FPly; null when there is
// none. A handle left behind by a deleted ply, or an address that a new ply
// took over, is never trusted on its own. Changes nothing.
Handle FormalLayerPly(Handle formal);

// Copies angle, thickness, ply name, letter code, ply handle, VRY_Fplayer and
// VRY_FGlobal_PlyId of the formal layer into the stack layer and gives the
// layer the formal layer's parent (without linking it there).
void CopyFormalLayerToLayer(Handle formal, Handle layer);

// The reverse, for stack layers that become formal layers again: copies angle,
// thickness, ply name, letter code, ply handle and VRY_Lplayer into the record,
// sets its modifier to MOD_REAL_LAYER and gives it the layer's parent (without
// linking it there). VRY_LGlobal_PlyId is not copied.
void CopyLayerToRecord(Handle layer, Handle formal);

// The number of stack layers that the formal layers first .. last - 1 of the
// current laminate yield, without building them; *consumed (when not null)
// receives how many formal layers were read (a closing mark ends the count).
// A closing mark of an empty group yields 0; a count above INT_MAX gives
// INT_MAX.
int CountExpandedLayers(int first, int last, int* consumed);

// 1 when every layer at an angle other than exactly 0 or 90 is paired with a
// later, unpaired layer of the opposite angle, the same ply and the same
// thickness (exact comparisons), else 0. The arrays hold the stack's angles
// (double), plies (handle) and thicknesses (double) in stack order.
int IsBalancedLayup(const Array* angles, const Array* plies, const Array* thicknesses);

// Writes VRL_LayUpClassif of the current laminate from the symmetry tests:
// the main class text (symmetric, antisymmetric, unsymmetric), followed by ";"
// and the cross-ply or balanced text where that applies; the empty text for a
// lay-up without layers.
void SetLayupClassText(const Array* angles, const Array* thicknesses, const Array* plies,
                       int balanced, int crossPly, int symmetric);

// Makes the current laminate's face and core thicknesses undefined and its
// VRL_iLaminateType 0, so that it is classified again.
void LamResetClassification();

// The areal mass after one more layer of thickness t and the ply. Mode 0 adds
// the ply's VRP_m_A when defined (whatever t is), else VRP_rho t; mode 1 adds
// VRP_rho t when VRP_rho is defined, else VRP_m_A t / VRP_t. Undefined (DBL_MAX)
// when massSoFar is undefined or a value the rule needs is.
double LayerArealMassAdd(double t, double massSoFar, Handle ply, int arealMassMode);

// Appends one formal layer to the current laminate: for MOD_REAL_LAYER with
// the ply named plyName (its handle when the current case has it), thickness t
// and angle theta; for MOD_MULTIPLIER with the multiplier; for the other marks
// only the modifier. MOD_STOP appends nothing and finishes the lay-up instead:
// ply references, stack, stiffness at angle 0 (or VRL_SMClassif "-" when a ply
// lacks its in-plane constants) and lay-up text. Without a current laminate
// nothing happens.
void NewItemWithValues(const char* plyName, int modifier, int multiplier, double t, double theta);

// The letter code of a formal layer's ply: its position k in the VRL_PlyRefList
// of the layer's laminate (the current laminate for an unlinked layer),
// searched from position count - 1 down to 0 (k = 0 when not found), written
// in base 26 with the digits a to z: 0 "a", 25 "z", 26 "ba".
std::string MakeLetterSuffix(int count, Handle formal);

// ---- ply references (plyrefs.cpp) ----

// Rebuilds the current laminate's VRL_PlyRefList (its plies in order of first
// use), its IT_LAMPREF items and the VRY_FCode of every layer record; a record
// whose ply the current case does not have is skipped and keeps its code. The
// plies named by VRL_MS_coreMaterial and VRL_MS_coreFilling follow, without
// reference item. Nothing happens without a current laminate.
void LamRebuildPlyRefs();

// For every laminate of the current case: LamRebuildPlyRefs, FormatLayupText
// and VRL_LaminateClass from GetCurrentLaminateTypeText. The laminate current
// before the call is current again afterwards.
void LamRebuildAllPlyRefs();

// Makes every laminate of the current case that refers to the old ply refer to
// the new one (a null new ply: the old ply itself changed): its layer records
// take the new ply's handle, name and nominal thickness; its ply references,
// stack, stiffness at angle 0 and lay-up text are rebuilt and it is marked
// changed, which drops its results. The current laminate stays current.
void LamUpdateAfterPlyChange(Handle newPly, Handle oldPly);

// A new text array (the caller deletes it with DeleteArray) with the VRL_Name
// ("(NULL)" when unset) of every laminate of the current case whose
// VRL_PlyRefList holds the ply, in case order.
Array* LamListUsingPly(Handle ply);

// ---- results that depend on plies and loadings (dependents.cpp) ----

// Drops the derived results (angle results, load responses, layer results,
// sensitivities and strength allowables) of every laminate of the ply's case
// that uses the ply: by handle in its formal layers, stack layers or ply
// references, or by name in a stack layer that has no ply handle. Called when
// the ply's data change.
void LamDropResultsUsingPly(Handle ply);

// Deletes every result keyed by the loading in its case: the load responses
// (IT_LAMLRSP), layer responses and layer failure results (IT_LAYRESXX,
// IT_LAYRESRF) and metal-sandwich results. Called when the loading or one of
// its load parts changes, and before the loading is freed.
void LamDropResultsOfLoading(Handle loading);

// Called before a ply or loading is freed. A ply: every laminate of any open
// case that uses it loses its results (as LamDropResultsUsingPly) and every
// handle of it (VRY_FhPly, VRY_LhPly, VRLR_hPly, VRL_PlyRefList entries become
// null). A loading: the load responses (IT_LAMLRSP), layer responses and layer
// failure results (IT_LAYRESXX, IT_LAYRESRF) and metal-sandwich results keyed
// by it are deleted. So no result can later be matched by a new item that
// happens to get the same address. Other item types are ignored.
void LamForgetDeletedItem(Handle item);

// ---- ply properties at an angle (plyangle.cpp) ----
//
// A ply's properties in axes turned by an angle (degrees) live in IT_PLYRES
// children of the ply keyed by VRP_theta (matched within 1e-15). The result at
// angle 0 is computed from the ply's constants (read through the ply
// accessors, so an environment set may answer for the ply); every other angle
// rotates it. Each operation works on the current ply, sets the rotation
// matrices of the options item for its angle (SetTransformationAngle) and, on
// success, leaves the result item of the angle current. A family once computed
// is only selected again. Without a current ply each answers 0.

// The in-plane stiffness and compliance, engineering constants, coupling
// coefficients and invariants at theta, and the rotated conductivities. 1, or
// 0 when one of VRP_E_1, VRP_E_2, VRP_G_12, VRP_nu_12 is undefined or the
// constants give no finite stiffness (a zero modulus); then the family stays
// undefined.
int PlyCalc2DEng(double theta);

// The thermal expansion and thermal stress coefficients at theta. 1, or 0
// when VRP_alpha_1 or VRP_alpha_2 is undefined. The stress coefficients stay
// undefined when the in-plane stiffness cannot be computed.
int PlyCalc2DThermal(double theta);

// The moisture expansion and moisture stress coefficients at theta; as
// PlyCalc2DThermal with VRP_beta_1 and VRP_beta_2.
int PlyCalc2DMoisture(double theta);

// The 6 x 6 stiffness and compliance at theta (the on-axis in-plane family is
// computed first when missing). 1, or 0 when one of VRP_E_1, VRP_E_2, VRP_E_3,
// VRP_G_23, VRP_G_31, VRP_nu_13, VRP_nu_23 is undefined or the constants give
// no finite stiffness.
int PlyCalc3DEng(double theta);

// The off-axis transverse constants VRP_G_yz, VRP_G_zx, VRP_nu_xz, VRP_nu_zx,
// VRP_nu_zy, VRP_nu_yz at theta; needs VRP_E_x and VRP_E_y at theta
// (PlyCalc2DEng). 1, or 0 with nothing written when an input is undefined.
int PlyCalcOffAxisEng(double theta);

// The 2 x 2 transverse shear stiffness of the current ply at theta in the
// order (yz, zx), written into target, or into a new 2 x 2 matrix when target
// is null (the caller frees it with FreeDenseMatrix). Null when VRP_G_23 or
// VRP_G_31 is undefined or a new matrix cannot be had.
DenseMatrix* PlyTransverseShearAtAngle(DenseMatrix* target, double theta);

// ---- ply data checks (plychecks.cpp) ----

// A ply predicate: 1 when the ply (null: the current ply) has the data, else 0.
using PlyPredicate = int (*)(Handle ply);

// 1 when the predicate holds for the ply of every stack layer of the current
// laminate (the stack is built first when missing), else 0 at the first that
// fails; a stack layer without a ply fails. 1 for a laminate without layers.
int CheckLaminatePlies(PlyPredicate predicate);

// 1 when every variable of the list (ended by -1) is defined on the ply (null:
// the current ply), read through the ply accessors; 0 at the first undefined
// one, and 0 when there is no ply.
int CheckPlyVarsDefined(const int* vars, Handle ply);

// The ply predicates: VRP_E_1, VRP_E_2, VRP_G_12, VRP_nu_12; VRP_alpha_1,
// VRP_alpha_2; VRP_beta_1, VRP_beta_2; VRP_lambda_1, VRP_lambda_2,
// VRP_lambda_3; the in-plane list and VRP_E_3, VRP_G_23, VRP_G_31, VRP_nu_23,
// VRP_nu_13; the in-plane list and VRP_G_23, VRP_G_31.
int CheckPlyInPlaneConstants(Handle ply);
int CheckPlyThermalExpansion(Handle ply);
int CheckPlyMoistureExpansion(Handle ply);
int CheckPlyThermalConductivity(Handle ply);
int CheckPly3DConstants(Handle ply);
int CheckPlyTransverseShearModuli(Handle ply);

// The same for the current fibre (0 without one) and the current matrix
// material (without one, the first matrix material of the current case is
// made current first; 0 when there is none).
int CheckFiberVarsDefined(const int* vars);
int CheckMatrixVarsDefined(const int* vars);
int CheckFiberEngConstants();
int CheckFiber3DConstants();
int CheckFiberThermalCoeffs();
int CheckFiberMoistureCoeffs();
int CheckMatrixEngConstants();

// ---- ply conductivities (conductivity.cpp) ----

// Writes VRP_lambda_x, VRP_lambda_y, VRP_lambda_xy and VRP_lambda_z of the ply
// result item for the angle theta (degrees) from the current ply's
// conductivities; a conductivity outside the limits of its quantity makes the
// values that need it undefined. Nothing for a null item.
void PlyCalcConductivity(Handle plyResult, double theta);

// ---- laminate stiffness (stiffness.cpp) ----

// The classical-laminate-theory stiffness of the current laminate (its stack
// must be built) in axes turned by theta (degrees), in its IT_LAMRES item at
// theta (found within 1e-15 or created with VRL_EgnCalcStat 0): A, B and D,
// their normalised forms, the compliances from the inverse of [[A, B], [B, D]],
// A^-1 and (A/h)^-1, the membrane, flexural and zero-curvature engineering
// constants, the neutral-plane positions and the class code VRL_SMClassif of
// the laminate. Sums over the layers are cancellation-safe (SortedSum), so B
// of a symmetric and A16, A26 of a balanced lay-up come out exactly 0. The
// reference plane is offset by VRG_LamOff_z of the options item.
// Returns 1 and sets bit 1 of VRL_EgnCalcStat when the family is available (a
// second call computes nothing). Returns 0, with the family left undefined and
// the bit clear, when there is no current laminate, when the laminate has no
// layers (VRL_SMClassif then becomes null), when a layer's ply is missing or
// lacks in-plane constants, or when the stiffness is singular or not finite
// (for instance a laminate of zero thickness; VRL_SMClassif then becomes
// null). The item at theta is the current IT_LAMRES item on return.
int LamCalc2DStiff(double theta);

// Writes the class code of the 3 x 3 block of the 6 x 6 matrix starting at
// (row, column) into out (no terminating zero) and returns the number of
// letters written, 0 to 2: "o" all zero, "l" only the two diagonal normal
// terms, "t" only the shear couplings, "q" isotropic, "s" specially
// orthotropic (followed by "e" when M11 = M22), "lt", "e" or "f" fully
// populated with equal or different M11 and M22; nothing for any other pattern.
int ClassifyStiffnessBlock(const double m[36], int row, int column, char* out);

// ---- result items and finders (results.cpp) ----
//
// Laminate results are items under the laminate, its load responses and its
// layers, each found again by its keys:
//   IT_LAMRES    under IT_LAMINATE  VRL_theta, within 1e-15
//   IT_LAMLRSP   under IT_LAMINATE  VRL_hLoading and VRL_Ltheta, exactly
//   IT_LAMLRSXX  under IT_LAMLRSP   VRL_loadtype
//   IT_LAMRESRF  under IT_LAMLRSP   VRL_FFuncN, VRL_FFuncNUD, VRL_FFuncNH,
//                                   VRL_FFuncNC, VRL_FFuncNCH, VRL_FFuncNADH
//                                   and VRL_ResType
//   IT_LAYRES    under IT_LAYER     VRY_theta, exactly in LayerFindResult,
//                                   else within 1e-15
//   IT_LAYRESXX  under IT_LAYRES    VRY_hLoading and VRY_loadtype
//   IT_LAYRESRF  under IT_LAYRES    VRY_fLoading, VRY_ResType, VRY_FailureFunc
//   IT_STRESS    under the ply      VRS_Type
// Angles are never normalised: 90 and -270 key different items. Results are
// caches: whatever changes their inputs deletes them, nothing updates them in
// place. A finder that takes a parent item makes it current first; a null
// parent goes to the diagnostic hook ("SetItemByHandle: NULL handle") and the
// search then runs under the current item of the parent type. A finder makes
// nothing else current unless its comment says so, reports nothing and
// answers null (or 0) when nothing matches.

// The result types of laminate failure results (VRG_ResType of the options
// item, VRL_ResType, VRY_ResType).
enum FailureResultType : int {
    FR_FPF_ONLY = 0,
    FR_DLF_ONLY = 1,
    FR_FPF = 2,
    FR_DLF = 3,
    FR_WRINK = 4,
    FR_MSFSB = 5,
    FR_MSWB = 6,
    FR_ILSS = 7,
};

// The seven keys of a laminate failure result: the failure criteria of the
// six ply classes and the result type.
struct LamFailureKeys {
    int fN;    // reinforced, other
    int fNUD;  // reinforced, unidirectional
    int fNH;   // homogeneous
    int fNC;   // core, foam or other
    int fNCH;  // honeycomb core
    int fNADH; // adhesive
    int resType;
};

// The keys for the current settings of the options item: VRG_FFuncN and
// VRG_FFuncNUD, each replaced by element VRG_MultipleCritInd of
// VRG_FailureFunctionsI in a multiple-criteria run (VRG_MultipleCrit 1) for
// its class (VRG_MultiFFPlyType 12 and 1); VRG_FFuncNH, VRG_FFuncNC and
// VRG_FFuncNADH through ToOrthotropicCriterion; VRG_FFuncNCH as it is; and
// VRG_ResType, through EffectiveResultType when useEffectiveType is not 0.
// Without an options item every key is 0.
LamFailureKeys CurrentLamFailureKeys(int useEffectiveType);

// The result type under which a failure result of the current laminate is
// stored: FR_DLF and FR_WRINK become FR_FPF for a laminate whose
// VRL_iLaminateType has LT_SANDW_METAL; every other type, and every type
// without a current laminate, passes unchanged.
int EffectiveResultType(int resType);

// The laminate result of the current laminate at theta (degrees), created
// with VRL_theta = theta and VRL_EgnCalcStat 0 when missing; its stiffness is
// computed (LamCalc2DStiff, with VRG_LamAngle set to theta meanwhile) unless
// bit 1 of VRL_EgnCalcStat says it has been. The item is current on return and
// VRG_LamAngle is as before. Null, with nothing created, without a current
// laminate or when the item cannot be made.
Handle LamGetResultAtAngle(double theta);

// The load response of the current laminate for the loading (null matches a
// response stored without loading) at exactly theta; null when there is none
// or no current laminate.
Handle LamFindLoadResponse(Handle loading, double theta);

// Makes the load response current and returns its IT_LAMLRSXX child of the
// load type.
Handle LamFindLoadResponsePart(Handle loadResponse, int loadType);

// A new IT_LAMRESRF under the load response (made current first) with the
// seven keys; it is current on return. Null, with nothing created, when there
// is no load response to put it under or the item cannot be made.
Handle LamResRFCreate(Handle loadResponse, int fN, int fNUD, int fNH, int fNC, int fNCH, int fNADH,
                      int resType);

// The first IT_LAMRESRF child of the load response whose seven keys all
// equal the values; the load response is made current. Null, with nothing
// made current, for a null load response.
Handle LamFindResRF(Handle loadResponse, int fN, int fNUD, int fNH, int fNC, int fNCH, int fNADH,
                    int resType);

// The IT_LAYRES child of the layer whose VRY_theta is exactly theta; null
// without one or for a null layer. Nothing is made current.
Handle LayerResultAt(Handle layer, double theta);

// The IT_LAYRES child of the current layer whose VRY_theta is exactly theta;
// null without one or without a current layer.
Handle LayerFindResult(double theta);

// Makes the layer result current and returns its first IT_LAYRESRF child
// with that VRY_fLoading, VRY_FailureFunc and VRY_ResType.
Handle LayerFindResRF(Handle layerResult, Handle loading, int failureFunc, int resType);

// Makes the layer result current and returns its first IT_LAYRESXX child
// with that VRY_hLoading and VRY_loadtype.
Handle LayerFindLoadResponse(Handle layerResult, Handle loading, int loadType);

// The load response of the loading and load type in the current layer's
// result at exactly theta, created when missing (VRY_hLoading, VRY_loadtype
// set, the layer response list 0). The layer result and the item are current
// on return. Null, with nothing created, when the layer has no result at
// theta.
Handle LayerGetLoadResponse(double theta, Handle loading, int loadType);

// Makes the layer's ply (VRY_LhPly) current and returns its first IT_STRESS
// child with VRS_Type equal to stressType; null for a layer without ply (the
// null ply goes to the diagnostic hook).
Handle LayerResStressItem(Handle layer, int stressType);

// Classifies the laminate (null: the current one) with LamClassify when its
// VRL_h_c is undefined. For a sandwich (LT_SANDWICH, LT_SANDW_HC, LT_SANDW_HM
// or LT_SANDW_METAL) makes a given laminate current and returns its first
// layer below the top face, stack layer VRL_iLastFaceT + 1 (null when the
// stack is shorter); null for any other laminate or without one.
Handle LamEnsureClassified(Handle laminate);

// Stiffness terms of the current laminate at theta for the FE solver. varId
// is either a 3 x 3 matrix variable of IT_LAMRES (VRL_SA, VRL_SD, ...), whose
// nine values go into out row by row, or one of the transverse shear terms
// of a group below, whose symmetric 2 x 2 block goes into out[0][0],
// out[0][1], out[1][0], out[1][1] (the rest of out is not written):
//   VRL_SA_44/45/55, VRL_CA_44/45/55 (after LamCalcOopShear),
//   VRL_kSA_..., VRL_kCA_..., VRL_kNSA_..., VRL_kNCA_... (after LamCalcOopShear
//   and LamCalcTransverseShearModuli), VRL_k_44/45/55 (after LamCalcOopShear
//   and LamCalcShearCorrection).
// Every computation runs with VRG_LamAngle set to theta; VRG_LamAngle is as
// before on return and the laminate result at theta is current. Nothing is
// written without a current laminate or for any other varId.
void LamGetFEStiffness(double out[3][3], int varId, double theta);

// LamGetFEStiffness into a zeroed 3 x 3 array, then m[i][j] := array[i][j] for
// i, j below the matrix's row count (at most 3, and j below its column
// count). Nothing for a null matrix.
void LamFillFEStiffnessMatrix(DenseMatrix* m, int varId, double theta);

// The z coordinates of the first n = VRL_n stack layers of the laminate, n
// rows of (VRY_Lzt, (VRY_Lzt + VRY_Lzb) / 2, VRY_Lzb), written into buffer
// (room for 3 n doubles) or into a new block that the caller frees with
// FreeBlock when buffer is null. An undefined coordinate, or a missing layer,
// gives undefined values (the mid-point is undefined when either is). Null
// when n < 1 or the block cannot be had. The laminate is current during the
// call and the laminate current before is current again afterwards (none when
// there was none).
double* LamLayerZList(double* buffer, Handle laminate);

// Makes the source current and appends deep copies of its first IT_STRESS
// child with VRS_Type 1 and then of its first with VRS_Type 0 as the last
// children of the target. Returns the number appended, 0 to 2 (0 for a null
// source or target).
int CopyFlaggedStressItems(Handle source, Handle target);

// Deletes every item of the laminate's VRL_PlyRefList, in list order (each
// once; null entries skipped), and then the laminate. Nothing for null.
void LamDeleteWithPlies(Handle laminate);

// For every laminate of the current case, in order: makes it current and
// deletes its IT_LAMRES items wherever they lie below it; then makes each of
// its stack layers current and deletes their IT_LAYRES items. The last
// laminate and its last layer stay current.
void LamDeleteAllAngleResults();

// 1 when the failure result of the current laminate for the current loading
// at LaminateAnalysisAngle and CurrentLamFailureKeys (useEffectiveType)
// exists; it is then current. 0, with the current failure result left as it
// was, otherwise.
int LamFindFailureResult(int useEffectiveType);

// 1 when the current layer's failure result for the current settings exists:
// its result at LaminateAnalysisAngle (within 1e-15; made current when found)
// holds an IT_LAYRESRF for the current loading, the two-valued layer result
// type of EffectiveResultType (VRG_ResType) (0 for FR_FPF_ONLY, FR_FPF and
// FR_WRINK, 1 for FR_DLF_ONLY and FR_DLF) and the ply's default criterion
// (GetDefaultFailureFunc; 23 when VRP_Physical is outside 1 to 6); that item
// is then current. Else 0.
int LayerFindFailureResult();

// The reserve factor that survives two runs: the previous one when the fresh
// one is undefined or infinite, or when the previous one is RF_CRIT; else the
// fresh one when it is smaller or RF_CRIT; else the previous one.
double MergedReserveFactor(double previous, double fresh);

// The second first-ply-failure run with neutral safety factors: with
// VRG_FoSc = VRG_FoSv = 1, VRG_DLF = 0 and VRG_ResType = FR_FPF, deletes the
// laminate's results (LamDeleteResults), runs LamCalcFPF (theta) and finds the
// new failure result (LamFindFailureResult (1)); its VRL_RF_v, VRL_RF_c,
// VRL_RF, VRL_RF_vc and VRL_RF_r become MergedReserveFactor of the values of
// the failure result current before the call (undefined without one) and the
// fresh ones. The four settings are restored; without a new failure result
// nothing is stored.
void LamEvalFailureResult(double theta);

// For the mechanical-only load response: for each of the first VRL_n stack
// layers of the current laminate whose result at theta (within 1e-15) exists,
// creates three new layer load responses for the loading of the current load
// response: LLR_VAR_ACT and LLR_RES_ACT equal to the layer's LLR_VAR_MECH
// response (zero without one) and LLR_CONST_ACT zero. Layers without a result
// at theta are skipped.
void LayerSetMechanicalTotals(double theta);

// The first IT_LAYRESXX child of the current layer result with the loading
// and load type; null when there is none. Changes nothing.
Handle LayerResponseOfType(Handle loading, int loadType);

// first.v := first.v + second.v (first.v - second.v) for every v of
// LayerResponseVarList; an undefined value, or a null second item, counts as
// 0, and a result smaller in magnitude than 1e-13 times first's value is
// stored as exactly 0. Nothing for a null first item.
void AddLayerResponse(Handle first, Handle second);
void SubtractLayerResponse(Handle first, Handle second);

// ---- transverse shear steps (results_shear.cpp) ----

// The out-of-plane shear stiffness VRL_SA_44/45/55 (thickness sum of the
// plies' transverse shear stiffness at theta plus the layer angle, order yz,
// zx) and its inverse VRL_CA_44/45/55 of the current laminate's result at
// theta, which is found or created and left current; sets VRL_EgnCalcStat
// bit 2. Computes nothing when VRL_SA_44 is already defined. A layer whose ply
// lacks 2D or transverse shear constants makes the SA values DBL_MAX and
// leaves the CA values and the bit unchanged; a singular SA gives DBL_MAX CA.
void LamCalcOopShear(double theta);

// Sets VRG_LamAngle to angle and runs the mode 3 pass there: the equilibrium
// transverse shear stiffness K of the laminate (CalcLaminateShearStiffness)
// into its result at the angle. 1 when it ran, 0 when bit
// CALC_SHEAR_STIFFNESS said the values were current or the pass could not run
// (see PrepareShearPass; no record memory).
int LamCalcTransverseShearModuli(double angle);

// The mode 2 pass at VRG_LamAngle: the shear correction factors VRL_k_44,
// VRL_k_55, VRL_k_45 of the laminate result, the ratios of K to the plain
// out-of-plane shear stiffness. Nothing when bit CALC_SHEAR_CORRECTION says
// they are current or the pass cannot run.
void LamCalcShearCorrection();

// The equilibrium transverse shear stiffness K (2 x 2, order yz, xz) of the
// pass's laminate, written into and returned as scratch.result: the inverse
// of the flexibility F = sum over the layers of the three-point Gauss
// integral of T^T G^-1 T, T the shape matrix and G the ply's transverse shear
// stiffness at its angle plus phi (the zero matrix for a singular G), with
// elements below 1e-12 of the largest cleared. K is zero when a layer has no
// ply or its ply has no transverse shear moduli, and when F is singular.
// The layers' plies are made current in turn.
DenseMatrix* CalcLaminateShearStiffness(ShearStiffnessScratch& scratch, ShearPassContext& context,
                                        const LayerShearRecord* records);

// The mode 2 work: VRL_k_44, VRL_k_55, VRL_k_45 = the elementwise ratios of
// K to the plain stiffness [[VRL_SA_44, VRL_SA_45], [VRL_SA_45, VRL_SA_55]]
// at phi (computed when missing): a value below 1e-14 in magnitude counts as
// zero; DBL_MAX when either exceeds RF_CRIT or only the plain one is zero, 1
// when both are zero, 0 when only K is. A metal-core sandwich gets VRL_k_44 =
// 1 and VRL_k_45 = 0. Sets CALC_SHEAR_CORRECTION; the result is current.
void LamStoreShearCorrection(ShearStiffnessScratch& scratch, ShearPassContext& context,
                             const LayerShearRecord* records);

// ---- through-thickness passes (shearpass.cpp) ----
//
// The transverse shear behaviour of a laminate comes from integrating the
// in-plane stiffness of its layers through the thickness. Three passes share
// this machinery, each with a mode: 1 the transverse shear stresses of a load
// response (shearstresses.cpp), 2 the shear correction factors and 3 the
// transverse shear stiffness and moduli (results_shear.cpp). Each mode has
// one process-wide context; a pass must not start while another pass of the
// same mode runs (asserted), the modes are independent.
//
// Calling order of a pass: ShearPassContextOf (mode); PrepareShearPass; for
// modes 2 and 3 NewShearStiffnessScratch; NewLayerShearRecords;
// BuildLayerShearRecords; AccumulateLayerStiffnessIntegrals; the mode's work;
// EndShearPass (always, whatever PrepareShearPass answered); for modes 2 and 3
// FreeShearStiffnessScratch.
//
// z grows from -h/2 at the top of the first layer to +h/2 at the bottom of the
// last. In-plane 3 x 3 matrices are ordered x, y, xy; transverse shear pairs
// and 2 x 2 matrices (yz, xz): index 0 is the 4 (yz), index 1 the 5 (xz)
// direction. The first moments are taken with z shifted by VRG_LamOff_z as
// the laminate stiffness shifts it, so that they refer to the plane of the
// laminate's compliances.

// The pass modes.
enum ShearPassMode : int {
    SHEAR_PASS_STRESSES = 1,
    SHEAR_PASS_CORRECTION = 2,
    SHEAR_PASS_STIFFNESS = 3,
};

// Bits of VRL_EgnCalcStat: the shear correction factors (mode 2) and the
// transverse shear stiffness values (mode 3) of the laminate result are
// current.
constexpr int CALC_SHEAR_CORRECTION = 0x10;
constexpr int CALC_SHEAR_STIFFNESS = 0x20;

// Through-thickness points of a core layer (VRP_Physical 1, 2 or 6) and of
// any other layer in mode 1.
constexpr int SHEAR_CORE_POINTS = 11;
constexpr int SHEAR_LAYER_POINTS = 3;

// The state of one pass.
struct ShearPassContext {
    int32_t layerCount;      // VRL_n of the current laminate
    int32_t totalPointCount; // sum of the layers' point counts
    int32_t laminateType;    // VRL_iLaminateType
    int32_t loadType;        // VRL_loadtype being processed (mode 1)
    int32_t mode;            // ShearPassMode
    double phi;              // laminate angle, degrees
    double zOffset;          // VRG_LamOff_z as the laminate stiffness applies it
    double Qx, Qy;           // transverse shear forces (mode 1)
    DenseMatrix* b;          // copy of VRL_CB at phi
    DenseMatrix* d;          // copy of VRL_CD at phi
    DenseMatrix* T;          // 2 x 2 shape matrix
    std::atomic<bool> busy;      // a pass of the mode runs
};

// One layer of the stack, in stack order from the top.
struct LayerShearRecord {
    int32_t kind;           // VRP_Physical of the layer's ply
    int32_t pointCount;     // SHEAR_CORE_POINTS or SHEAR_LAYER_POINTS
    Handle layer;           // the IT_LAYER item
    Handle ply;             // VRY_LhPly
    Handle layerResult;     // mode 1: its IT_LAYRESXX of the load type
    double theta;           // VRY_Ltheta, degrees
    double zTop, zBottom;   // VRY_Lzt, VRY_Lzb
    DenseMatrix* Qbar;      // VRP_Q_bar of the ply at theta + phi
    DenseMatrix* A;         // integral of Qbar from the top to the bottom of the layer
    DenseMatrix* B;         // integral of (z + zOffset) Qbar, the same range
};

// The 2 x 2 work matrices of modes 2 and 3 and the laminate result at phi.
struct ShearStiffnessScratch {
    DenseMatrix* G;           // ply transverse shear stiffness at an angle
    DenseMatrix* S;           // its inverse
    DenseMatrix* T;           // shape matrix
    DenseMatrix* H;           // plain stiffness of the correction pass
    DenseMatrix* result;
    DenseMatrix* accumulator;
    Handle laminateResult;
};

// One through-thickness point of mode 1.
struct ShearStressPoint {
    int32_t position; // 1 top, 2 middle, 3 bottom point of its layer, else 0
    double z;
    double tauXz, tauYz; // laminate axes
    double shape[2][2];  // T at the point
};

// The process-wide context of the mode (1 to 3), with its mode set.
ShearPassContext& ShearPassContextOf(int mode);

// Fills the context for its mode: phi = VRG_LamAngle (0 when it cannot be
// read or is undefined), the laminate result at phi made current through
// LamGetResultAtAngle, VRL_n, VRL_iLaminateType, copies of VRL_CB and VRL_CD
// read directly from the result, the zeroed T and the z offset (0 when undefined or beyond
// RF_CRIT). Marks the mode busy, asserting that it was not; EndShearPass
// frees it. Returns 1 when the pass must run; 0 when, in modes 2 and 3, the
// result's VRL_EgnCalcStat says its results are current, and 0 when there is
// no current laminate, the laminate has no stack layers or fewer than VRL_n,
// its compliances at phi are undefined, or a matrix cannot be had.
int PrepareShearPass(ShearPassContext& context);

// A zeroed array of count records with their Qbar, A and B matrices (null
// ones without withMatrices, for a pass that reads none), given back by
// EndShearPass (the block is kept for a later pass that fits in it); null
// (nothing kept) when count < 1 or memory runs out.
LayerShearRecord* NewLayerShearRecords(int count, bool withMatrices = true);

// A zeroed array of count points (mode 1), released by EndShearPass; null when
// count < 1 or memory runs out.
ShearStressPoint* NewShearStressPoints(int count);

// Fills the records of the first layerCount stack layers of the current
// laminate (the last of them made current): layer, ply, angle, z, kind, point
// count and Qbar (LayerFillQbar; for records without matrices only its
// evaluations, with what they store and leave current; a layer whose ply and
// angle an earlier record of the pass has points at that record's Qbar, which
// the passes only read); clears their layer results. The context's total point count becomes the sum of the counts.
void BuildLayerShearRecords(LayerShearRecord* records, ShearPassContext& context, int layerCount);

// Copies VRP_Q_bar of the layer's ply at VRY_Ltheta + phi (taken into
// [-180, 180]) into the 3 x 3 matrix, through EvalPlyStiffness2D with
// VRG_PlyAngle set to that angle. VRG_PlyAngle and the current ply are as
// before afterwards (no current ply when there was none); the current ply
// result is not. The matrix becomes 0 for a layer without ply or a ply whose
// in-plane stiffness cannot be computed.
void LayerFillQbar(Handle layer, DenseMatrix* matrix, double phi);

// The running integrals of every record: with A = B = 0 above the first
// layer, A_k = A_(k-1) + (zb - zt) Qbar_k and B_k = B_(k-1) + ((zb + o)^2 -
// (zt + o)^2) / 2 Qbar_k, o the context's z offset.
void AccumulateLayerStiffnessIntegrals(const ShearPassContext& context, LayerShearRecord* records);

// The 2 x 2 shape matrix T at depth z inside a layer (A, B its running
// integrals, Qbar its stiffness, zBottom its bottom), written into T: with
// A(z), B(z) the integrals from the top surface down to z and R = -(A(z) b +
// B(z) d), T = [[R(1,1), R(2,0)], [R(2,1), R(0,0)]]. T maps the transverse
// shear forces (Qy, Qx) to the stresses (tau_yz, tau_xz) at z, each element
// of A(z) b and B(z) d summed from +0 in the order of the inner index.
void CalcShearStressShape(ShearPassContext& context, DenseMatrix* T, const DenseMatrix* A, const DenseMatrix* B,
                          const DenseMatrix* b, const DenseMatrix* d, const DenseMatrix* Qbar, double z,
                          double zBottom);

// Finds or creates the laminate result at the context's phi (LamGetResultAtAngle)
// and sets up the six zeroed 2 x 2 matrices in storage the mode keeps. 1; 0
// when the result cannot be had.
int NewShearStiffnessScratch(const ShearPassContext& context, ShearStiffnessScratch& scratch);

// Releases the scratch's matrices and clears its references.
void FreeShearStiffnessScratch(ShearStiffnessScratch& scratch);

// Releases, for the context's layer count of records, Qbar, A and B,
// clearing the references. Nothing for null records.
void FreeLayerShearRecords(const ShearPassContext& context, LayerShearRecord* records);

// Ends a pass: FreeLayerShearRecords, gives back the record array, frees the
// context's matrices and the point array (either array may be null), and marks the mode
// free again.
void EndShearPass(LayerShearRecord* records, ShearPassContext& context, ShearStressPoint* points);

// ---- ply property evaluators (plyevaluators.cpp) ----
//
// The evaluators that the variable table names for the ply result variables
// (IT_PLYRES): each works on the current ply at the ply angle, computes its
// family when missing (a family once computed is only selected) and makes the
// ply result of that angle current when it exists, so that the read that
// triggered it finds the value. Missing ply constants leave the family
// undefined; nothing is reported. Without a current ply nothing happens.

// The ply angle is VRG_PlyAngle of the options item when it lies in [-180,
// 180] (both ends included), else 0 (an undefined angle included); 0 without
// an options item.

// Finds the current ply's IT_PLYRES at the ply angle (within 1e-15) or
// creates it with VRP_theta set, and makes it current. Null, with nothing
// created, without a current ply or when the item cannot be made.
Handle SelectPlyResultItem();

// The in-plane family (PlyCalc2DEng): VRP_Q_bar, VRP_S_bar, engineering
// constants, coupling coefficients, invariants and conductivities; the
// result item is selected or created first.
void EvalPlyStiffness2D();

// The thermal (PlyCalc2DThermal) and moisture (PlyCalc2DMoisture) expansion
// and stress coefficients.
void EvalPlyThermal();
void EvalPlyMoisture();

// The 6 x 6 stiffness and compliance: PlyCalc2DEng, then PlyCalc3DEng.
void EvalPlyStiffness3D();

// The off-axis transverse constants: PlyCalc2DEng, PlyCalc3DEng, then
// PlyCalcOffAxisEng.
void EvalPlyEngConstants3D();

// ---- laminate matrix numerics (numerics.cpp) ----
//
// Small fixed-size linear algebra on plain arrays of doubles stored row by row
// (3 x 3 in the order 1, 2, 6 or x, y, s; 6 x 6 in the order 1, 2, 3, 23, 31,
// 12), and the cancellation-safe sums that make the coupling terms of balanced
// and symmetric lay-ups exactly zero. Nothing here touches the item store.

// x = a⁻¹ for a 3 x 3 (6 x 6) matrix, by Gauss–Jordan elimination without row
// exchanges on a copy of a (a is not changed; x may be a). Meant for
// positive-definite stiffness matrices. Returns 1 when every element of x is
// finite; 0 when a is singular or has a zero pivot on the way, and x then holds
// the non-finite numbers the elimination produced.
int InvertMatrix3(const double a[9], double x[9]);
int InvertMatrix6(const double a[36], double x[36]);

// c = a b for 3 x 3 (6 x 6) matrices; each element is accumulated from 0 in
// index order. c may be a or b.
void MatMul3(double c[9], const double a[9], const double b[9]);
void MatMul6(double c[36], const double a[36], const double b[36]);

// t = aᵀ for a 6 x 6 matrix; t may be a.
void Transpose6(const double a[36], double t[36]);

// The order of the cancellation-safe sums: -1 when a comes first, 1 when b
// comes first, 0 when a equals b. Ascending magnitude; of two values with the
// same magnitude the smaller one first (so -2 before 2); a NaN after every
// number. A strict weak ordering, as std::sort needs.
int CompareAbsAscending(double a, double b);

// The cancellation-safe sum of n terms: sorts terms in place by
// CompareAbsAscending, then adds them in that order, replacing a partial sum
// whose magnitude drops below 1e-13 times the previous partial sum by exactly
// 0. Returns 0 for n < 1.
double SortedSum(double terms[], int n);

// SortedSum of the n terms without moving them: adds terms[order[0]],
// terms[order[1]], ... when that order sorts them (the order a previous call
// left, so that sums over one laminate are ordered once), else first sorts
// the indices into order. The result is SortedSum's to the last bit. order
// must be empty or as a previous call left it.
double SortedSumInOrder(const double terms[], int n, std::vector<int>& order);

// out_i = the cancellation-safe sum of the products m_ij v_j (j in index
// order) for a 3 x 3 (6 x 6) matrix m. A null m leaves out unchanged; out may
// be v.
void MatVec3Sorted(const double* m, const double v[3], double out[3]);
void MatVec6Sorted(const double* m, const double v[6], double out[6]);

// dst = src⁻¹ for 2 x 2 matrices reached through their row tables (dst may be
// src). Returns 1; 0, with dst unchanged, when the determinant is 0 or a
// matrix is null, smaller than 2 x 2 or without its rows.
int Invert2x2(const DenseMatrix* src, DenseMatrix* dst);

// The coefficients (a, b, c) of y = a x² + b x + c through the three points
// (x[i], y[i]). Returns 1; 0 with coef all 0 when two abscissae coincide (the
// system is singular).
int FitQuadraticThreePoints(const double x[3], const double y[3], double coef[3]);

// Of the quadratic coef[0] x² + coef[1] x + coef[2], the value of largest
// magnitude among its stationary point (when strictly between x[0] and x[2])
// and the three abscissae, in that order, an earlier candidate winning a tie;
// *where receives its abscissa. When a coefficient exceeds RF_CRIT in magnitude
// the answer is DBL_MAX with *where = DBL_MAX; when an abscissa does, the
// stationary point or else DBL_MAX (where likewise).
double QuadraticPeak(const double coef[3], const double x[3], double* where);

// 1 when a < b, else 0 (also when either is not a number).
int IsLessThan(double a, double b);

// 1 when |v_i| < limit for all three components, else 0.
int AllAbsLessThan3(const double v[3], double limit);

// Sets every element of nrows rows of ncols doubles to value; null rows are
// skipped; nothing for a null table or ncols <= 0.
void FillMatrixRows(double** rows, int nrows, int ncols, double value);

// A zeroed table of nrows row pointers, each row a separate zeroed block of
// ncols ints (std::malloc family). When a row cannot be had, that row and all
// later ones stay null; with ncols <= 0 every row stays null. Null when nrows <
// 1 or the table cannot be had. Release with FreeIntMatrix.
int** AllocIntMatrix(int nrows, int ncols);

// Frees the non-null rows of an AllocIntMatrix table and the table; null does
// nothing.
void FreeIntMatrix(int** rows, int nrows);

// Frees a pointer matrix: for each of the nrows non-null rows, each non-null
// cell of its ncols cells and then the row; then the row table. Every block
// must come from the std::malloc family. Null does nothing.
void FreePtrMatrix(void*** rows, int nrows, int ncols);

// ---- laminate thermal and moisture terms (thermal.cpp) ----
//
// The force, moment and third-moment resultants per unit temperature (or
// moisture) change that the free expansion of the plies produces, and the
// laminate's expansion and curvature coefficients, in the IT_LAMRES item at
// theta; each layer keeps its share in its IT_LAYRES item at theta. With z
// growing downward and layer k between zt and zb (Jones, Mechanics of
// Composite Materials, 2nd ed., section 4.4):
//   At = sum gamma_k (zb - zt), Bt = 1/2 sum gamma_k (zb^2 - zt^2),
//   Dt = 1/3 sum gamma_k (zb^3 - zt^3),
// gamma_k the ply's rotated thermal (moisture) stress coefficients; the
// expansion and curvature coefficients are the compliance of the stiffness
// step times (At, Bt), the zero-curvature expansion A^-1 At. Moisture terms
// are per unit of moisture as the ply's coefficients are; no scaling here.

// The thermal family of the current laminate at theta: VRL_At_1 ... VRL_Dt_3,
// VRL_alpha_x/y/s, VRL_delta_x/y/s, VRL_alpha_k_0_x/y/s, and VRY_At0 ...
// VRY_Dt2 of every layer. Runs LamCalc2DStiff at theta first when the
// stiffness is not there yet. Returns 1 and sets bit 4 of VRL_EgnCalcStat
// when the family is available (a second call computes nothing). Returns 0
// with the laminate-level family DBL_MAX and the bit clear when a layer has no
// ply, no z coordinates, or a ply without in-plane or expansion constants, or
// when the stiffness cannot be computed; layer items already written keep
// their terms. Returns 0 without a current laminate, changing nothing. A
// laminate without layers gets zero resultants and undefined coefficients and
// answers 1. The laminate result item at theta is current on return.
int LamCalc2DThermal(double theta);

// The same for the moisture family: VRL_Am_1 ... VRL_Dm_3, VRL_beta_x/y/s,
// VRL_phi_x/y/s, VRL_beta_k_0_x/y/s, VRY_Am0 ... VRY_Dm2, bit 8.
int LamCalc2DMoisture(double theta);

// ---- load definition modes and conversions (loads.cpp) ----
//
// A loading (IT_LOADING) says by VRD_Type how its load parts (IT_LOADPART)
// give the mechanical load, and each part by VRD_Choice in which form. The
// load definition turns the current part into the load-response items of the
// current laminate load response (IT_LAMLRSP): resultants N, M, nominal
// stresses N/h and 6M/h^2, mid-plane strains, curvatures and surface bending
// strains kappa h/2.

// Load definition types (VRD_Type).
enum LoadDefinitionType : int {
    LOAD_AXIAL = 0,      // no laminate load definition
    LOAD_FORCE0 = 1,     // in-plane forces, curvature suppressed
    LOAD_FORCEM = 2,     // forces and moments
    LOAD_NORMALIZED = 3, // nominal stresses
    LOAD_STRAINS = 4,    // mid-plane strains and curvatures
};

// Input forms of a load part (VRD_Choice).
enum LoadInputForm : int {
    LOADING_A = 0, // each type's natural form
    LOADING_B = 1, // types 1, 2: nominal stresses of a section of thickness
                   // VRD_h acting at VRD_dz; type 3: resultants; type 4:
                   // bending given as surface strains
};

// The two load parts of a loading (VRD_Part).
constexpr int LOAD_PART_VARIABLE = 0;
constexpr int LOAD_PART_CONSTANT = 1;

// Load types of load-response items (VRL_loadtype, VRY_loadtype): 12 p + k
// with p 0 the variable part, 1 the constant part, 2 both parts.
enum LoadResponseType : int {
    LLR_VAR_ACT = 0,
    LLR_VAR_ACTSTRAIN = 1,
    LLR_VAR_INT = 2,
    LLR_VAR_INT_FREE = 3,
    LLR_VAR_INT_RES = 4,
    LLR_VAR_MECH = 5,
    LLR_VAR_MOIST = 6,
    LLR_VAR_MOIST_FREE = 7,
    LLR_VAR_MOIST_RES = 8,
    LLR_VAR_TEMP = 9,
    LLR_VAR_TEMP_FREE = 10,
    LLR_VAR_TEMP_RES = 11,
    LLR_CONST_ACT = 12,
    LLR_CONST_ACTSTRAIN = 13,
    LLR_CONST_INT = 14,
    LLR_CONST_INT_FREE = 15,
    LLR_CONST_INT_RES = 16,
    LLR_CONST_MECH = 17,
    LLR_CONST_MOIST = 18,
    LLR_CONST_MOIST_FREE = 19,
    LLR_CONST_MOIST_RES = 20,
    LLR_CONST_TEMP = 21,
    LLR_CONST_TEMP_FREE = 22,
    LLR_CONST_TEMP_RES = 23,
    LLR_RES_ACT = 24,
    LLR_RES_ACTSTRAIN = 25,
    LLR_RES_INT = 26,
    LLR_RES_INT_FREE = 27,
    LLR_RES_INT_RES = 28,
    LLR_RES_MECH = 29,
    LLR_RES_MOIST = 30,
    LLR_RES_MOIST_FREE = 31,
    LLR_RES_MOIST_RES = 32,
    LLR_RES_TEMP = 33,
    LLR_RES_TEMP_FREE = 34,
    LLR_RES_TEMP_RES = 35,
};

// The 27 doubles of a load-response item (IT_LAMLRSXX), ended by -1: N_x,
// N_y, N_xy, M_x, M_y, M_xy, sig_x/y/s, sig_f_x/y/s, eps_x/y/s, eps_f_x/y/s,
// kappa_x/y/s and the six transverse shear values.
inline constexpr int LamResponseVarList[] = {
    VRL_N_x,     VRL_N_y,     VRL_N_xy,    VRL_M_x,     VRL_M_y,     VRL_M_xy,    VRL_sig_x,
    VRL_sig_y,   VRL_sig_s,   VRL_sig_f_x, VRL_sig_f_y, VRL_sig_f_s, VRL_eps_x,   VRL_eps_y,
    VRL_eps_s,   VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s, VRL_kappa_x, VRL_kappa_y, VRL_kappa_s,
    VRL_cs_zx_t, VRL_cs_zx_b, VRL_cs_zx_m, VRL_cs_yz_t, VRL_cs_yz_b, VRL_cs_yz_m, -1,
};

// The 48 doubles of a layer load-response item (IT_LAYRESXX), ended by -1.
extern const int LayerResponseVarList[];

// Conversions of the current load part (the report macros' "calc_lco_1",
// "calc_lco_1a", "calc_ssc_1" to "calc_ssc_4"). Each returns 1 when done and 0,
// changing nothing, without a current load part or when the value it needs
// (VRD_dz, or VRD_h, which must also be non-zero) is undefined. Undefined
// components stay undefined.
// m_i += dz f_i (i = 1..3), where both f_i and m_i are defined.
int LoadPartMomentsAddOffset();

// m_i -= dz f_i, the inverse.
int LoadPartMomentsSubOffset();

// f_i /= h, m_i *= 6/h^2: resultants to nominal stresses.
int LoadPartToNominalStresses();

// f_i *= h, m_i *= h^2/6: nominal stresses to resultants.
int LoadPartFromNominalStresses();

// m_i *= h/2.
int LoadPartScaleHalfHeight();

// m_i *= 2/h.
int LoadPartScaleInvHalfHeight();

// The 6 x 6 laminate stiffness [[A, B], [B^T, D]] (compliance [[a, b], [b^T,
// d]], b in general not symmetric) of the current IT_LAMRES item, row by row.
// Returns 1; 0, with out all DBL_MAX, without a current result item or when
// its matrices are undefined.
int BuildLamStiffness6(double out[36]);
int BuildLamCompliance6(double out[36]);

// out = the transpose of VRG_T3 of the current options item; 0, with out
// unchanged, without one.
int GetTransposedT3(double out[9]);

// Response operations on the current load-response item (IT_LAMLRSXX), with the
// matrices of the current IT_LAMRES item and h = VRL_h of the current laminate.
// Undefined inputs count as 0; products are the cancellation-safe ones. An
// output that needs a missing matrix, or a division by an h that is undefined
// or 0, becomes undefined (DBL_MAX). Nothing without a current item.
// N, M = [[A, B], [B^T, D]] (eps, kappa).
void LamResultantsFromStrains();

// eps, kappa = [[a, b], [b^T, d]] (N, M); eps_f = kappa h/2 (0 without a
// current laminate).
void LamStrainsFromResultants();

// eps = A^-1 N; kappa = eps_f = 0.
void LamStrainsCurvatureSuppressed();

// M = B eps, the moments that hold the curvature at zero.
void LamRestraintMoments();

// sig = N/h, sig_f = 6 M/h^2.
void LamNominalStressesFromResultants();

// N = sig h, M = sig_f h^2/6.
void LamResultantsFromNominalStresses();

// Sums and differences of load-response items. Undefined values count as 0; a
// result smaller in magnitude than 1e-13 times the first operand is stored as
// exactly 0. Null items do nothing.
// target.N := first.N + second.N; target.M := second.M.
void LamCombineMembraneResultants(Handle first, Handle second, Handle target);

// target.M := first.M - second.M.
void LamSubtractMoments(Handle first, Handle second, Handle target);

// first.v := first.v + second.v (first.v - second.v) over LamResponseVarList.
void AddLamResponse(Handle first, Handle second);
void SubtractLamResponse(Handle first, Handle second);

// Sets LamResponseVarList (LayerResponseVarList) of the item to 0; a null item
// means the current load-response (layer load-response) item.
void ZeroLamResponse(Handle item);
void ZeroLayerResponse(Handle item);

// Copies the six in-plane components of the current load part into the
// current load-response item (undefined components, or no load part, give 0):
// as resultants (f into N, m into M); as nominal stresses (f into sig, m into
// sig_f); as deformations (f into eps, m into kappa, and eps_f = kappa h/2 with
// h = VRL_h of the current laminate, 0 without one).
void CopyLoadPartToResultants();
void CopyLoadPartToStresses();
void CopyLoadPartToStrains();

// The load definition of the current load part: fills the actual (ACT), and
// mechanical (MECH) load-response items of the part (load types 0 and 5, or
// 12 and 17 for the constant part) under the current load response from the
// part's components and its internal item (2 or 14), by VRD_Type of the
// current loading. Types 1 to 3 give MECH and add INT for ACT; type 4 gives
// ACT and MECH = ACT - INT; type 1 suppresses the curvature of ACT. A form-B
// part is converted on a copy, so the user's load part never changes.
// Returns 1; returns 0 and writes nothing when one of the three items is
// missing or a form-B work copy cannot be made. Type 0 (and any other) writes
// nothing and returns 1. Afterwards
// MECH (type 1) or ACT (types 2 to 4) is the current load-response item and
// the current load part is the one current before.
int LamApplyLoadDefinition();

// ---- laminate classification and virtual laminates (classify.cpp) ----
//
// A laminate is solid, mixed or a sandwich with a top face, a core and a
// bottom face, decided from the physical classes (VRP_Physical) of its stack
// layers. Sandwich properties are computed on virtual laminates: ordinary
// laminates of the current case built from part of a stack, computed, read and
// deleted again by their handle, so a user laminate that happens to carry the
// same name is never touched.

// The laminate type bits of VRL_iLaminateType (0: not classified).
enum LaminateTypeBit : int {
    LT_SOLID = 1,
    LT_MIXED = 2,
    LT_SANDWICH = 4,
    LT_SANDW_HC = 8,     // honeycomb-core layers
    LT_SANDW_HM = 16,    // homogeneous-core layers
    LT_SANDW_METAL = 32, // a metal-core layer
};

// Owns a temporary item (a virtual laminate, a temporary loading): deletes it
// with DeleteStoreItem when the guard goes out of scope, on every path, unless
// released. Never looks anything up by name.
class TemporaryItem {
public:
    explicit TemporaryItem(Handle item = nullptr) : item_(item) {}
    TemporaryItem(const TemporaryItem&) = delete;
    TemporaryItem& operator=(const TemporaryItem&) = delete;
    ~TemporaryItem() { Reset(); }
    Handle Get() const { return item_; }
    // Deletes the item now (when there is one) and takes over the new one.
    void Reset(Handle item = nullptr);
    // Hands the item over to the caller, who deletes it.
    Handle Release()
    {
        Handle item = item_;
        item_ = nullptr;
        return item;
    }

private:
    Handle item_;
};

// The angle laminate analyses work at: VRG_LamAngle of the options item, or 0
// when it lies outside [-180, 180] (undefined included) or there is no options
// item.
double LaminateAnalysisAngle();

// Classifies the laminate (null: the current laminate): VRL_iLaminateType,
// VRL_iLastFaceT (-1 without top face), VRL_iFirstFaceB (-1 for a laminate
// that is not a sandwich; the layer count when the core reaches the last
// layer), VRL_h_t, VRL_h_c, VRL_h_b (0 for a laminate that is not a sandwich;
// adhesive and unclassified layers between the faces count as core). The
// current laminate is current again afterwards. Nothing without a laminate.
void LamClassify(Handle laminate);

// LamCalc2DStiff, LamCalc2DThermal and LamCalc2DMoisture at theta on the
// current laminate.
void LamCalc2DAll(double theta);

// A new laminate of the current case named name (it becomes current) whose
// lay-up is one layer record per stack layer first .. last of the source (null:
// the current laminate) with that layer's ply, angle and thickness, finished
// like a lay-up (ply references, stack, stiffness at 0, lay-up text) and its
// stack rebuilt. The range is clipped to the source's stack. The caller
// deletes it (TemporaryItem). Null without a source or when it cannot be made.
Handle LamCreateVirtualCopy(Handle source, int first, int last, const char* name);

// The process-wide counter of the faces-only laminates' names: 1, 2, ...,
// 32000, then 0 again.
extern int FacesOnlyLaminateCounter;

// Classifies the laminate and returns a new laminate "_VSTS_<counter>" of the
// current case (current on return) made of its top-face and bottom-face layers
// without the core; a laminate that is not a sandwich contributes no layers.
// The caller deletes it. Null without a laminate.
Handle LamCreateFacesOnlyLaminate(Handle laminate);

// For the current sandwich laminate at LaminateAnalysisAngle: computes the two
// face laminates "_V_Face" and "_V_Bot" (deleted again) and copies their
// zero-curvature moduli and expansion coefficients into the _ts and _bs
// values of the laminate's result item, then sets bit 64 of its
// VRL_EgnCalcStat; with the bit already set nothing is computed. A laminate
// not yet classified is classified first; one without a top or a bottom face
// gets no face values. The laminate and then its result are current
// afterwards. Nothing without a current laminate.
void LamCreateFaceLaminates();

// The solid evaluation of the current sandwich laminate at
// LaminateAnalysisAngle: the equivalent zero-curvature moduli and first-ply
// failure allowables of its faces-only laminate go into the _e values of its
// result item; the faces-only laminate is deleted again. The laminate and then
// its result are current afterwards.
void LamSolidEvaluate();

// Appends the source's stack layers, in order, as layer records (ply name,
// thickness, angle) to the target, which becomes current; with finish not 0
// the lay-up is then finished and the stack rebuilt once more. Nothing when
// either is null.
void LamCreateFromLayerList(Handle source, Handle target, int finish);

// Copies the ten face values (zero-curvature moduli, Poisson ratio, expansion
// coefficients) of the current laminate's result at theta (within 1e-15) into
// the target result's _ts (isTop not 0) or _bs variables; nothing when there
// is no such result or no target.
void LamCopyFaceResultValues(int isTop, Handle target, double theta);

// Copies VRL_E_k_0_x, VRL_E_k_0_y, VRL_G_k_0_xy, VRL_nu_k_0_xy of the current
// laminate's result at theta into the target's _xe, _ye, _xye values; nothing
// without such a result or target.
void LamCopyEquivalentStiffness(Handle target, double theta);

// Copies the six first-ply-failure stress allowables of the current strength
// item (IT_STRENGTH) into the target's _FPFe values, then deletes the
// IT_STRENGTH items of the current laminate. Copies nothing without a current
// strength item or target.
void LamCopyEquivalentAllowables(Handle target);

// ---- strength allowables (strength.cpp) ----

// Evaluator of the strength allowables (the VRSA_ variables of IT_STRENGTH).
// When the current laminate has an IT_STRENGTH child, the first one is made
// current and nothing is computed, also for values that stayed undefined.
// Otherwise a new allowables item is created under the laminate and filled
// from fourteen unit load cases (N_x, N_y, N_xy both ways, M_x, M_y, M_xy both
// ways, Q_x, Q_y), each run through EvalLaminateMargins on a temporary loading
// "Virtual" whose constant part carries VRG_env_temp and VRG_env_moist of the
// options item (no constant part when both are undefined), with VRG_FoSc and
// VRG_FoSv at 1. Per load case: the resultant RF times the unit value, the
// nominal stress (N/h, 6 M/h^2), the strain over the laminate's modulus, the
// surface curvature (moments) and the failure mode and critical layers; a
// load case that does not fail (RF 1e40 or more), or that yields no failure
// result, leaves its values undefined and its texts "-". When the environment
// alone fails the laminate every double allowable is RF_CRIT and the texts
// stay unset. Each load case rebuilds the laminate's layer stack, so its
// earlier angle results and load responses are gone afterwards. The
// temporary loading is deleted by its handle (a user loading of the same
// name is untouched), the loading current before is current again, the
// safety factors are restored, VRG_LamAngle is 0 and VRG_ResType holds the
// result type used. The laminate and then its allowables item are current on
// return. When the temporary loading cannot be created the new item stays
// empty. Nothing without a current laminate.
void LamCalcStrengthAllowables();

// Discards the allowables items (IT_STRENGTH) of every laminate of the
// analysis selection, so that they are computed afresh, after setting
// VRG_ResType to FR_FPF_ONLY. The laminate current before is current again.
// Nothing without the selection.
void LamStrengthSetItems();

// ---- layer angles (orientations.cpp) ----

// Rebuilds the current laminate's stack (RebuildLaminateLayers (1, 0), which
// drops its results) and returns the number of distinct VRY_Ltheta values of
// its stack layers (exact comparison); 0 without layers or current laminate.
int CountLaminateOrientations();

// ---- laminate load response (loadresponse.cpp) ----
//
// The response of the current laminate, turned by theta (degrees), to the
// current loading of the current case: an IT_LAMLRSP under the laminate keyed
// by the loading's handle and the exact angle, holding one IT_LAMLRSXX per
// load type (LoadResponseType), and one IT_LAYRESXX per layer and load type
// under each layer's IT_LAYRES at theta. A full response holds the laminate
// load types 9, 6, 2, 5, 0, 21, 18, 14, 17, 12, 24, 29, 26, 30, 33 (in that
// order) and all 36 load types in every layer. Responses are caches: once
// stored, a response is returned unchanged until something deletes it.

// The full load response of the current laminate to the current loading at
// theta. An existing response for the loading and exactly theta is made
// current and nothing is computed. Otherwise the laminate is classified when
// its faces are unknown, a new response is created and filled: stiffness,
// thermal and moisture terms at theta, per load part (variable, then
// constant) the thermal, moisture, internal, mechanical and actual items, the
// five sums of both parts, the layer strains and stresses, the transverse
// shear stresses and, for a metal-core sandwich, the metal-sandwich results.
// A loading without load parts gains the two parts, with zero components.
// Missing ply data or surface values give zero thermal or moisture responses;
// nothing is reported. Without a current laminate or loading, or for a
// lay-up without layers, nothing is created and the results stay undefined.
// The response is current on return (for a metal-core sandwich the
// metal-sandwich result too). Returns 1.
int LamLoadCalc(double theta);

// LamLoadCalc for a run that makes layers or their results current
// afterwards (which clears the current layer load-response item): the last
// layer's load-response items may be left pending like the other layers',
// and no layer load-response item is left current. Every other current item
// is as LamLoadCalc leaves it. Returns what LamLoadCalc returns.
int LamLoadCalcLayerItemsUncurrent(double theta);

// Makes LamLoadCalc store for the laminate only the items that the
// first-ply-failure evaluation reads: every laminate-level load-response
// item, and of the layers' load-response items only those of LLR_VAR_ACT and
// LLR_CONST_ACT, each with every value it has in a full response (transverse
// shear included). A sandwich laminate still gets every item (its face
// stresses read the other layer items). Meant for a private laminate copy
// that nothing but its own run reads. One laminate at a time: a later call
// replaces the earlier laminate, and a null laminate (or the laminate's
// deletion) gives every laminate every item again.
void LamLoadCalcFailureItemsOnly(Handle laminate);

// The response of the current laminate to the mechanical load of the variable
// part of the current loading alone, at theta: always a new IT_LAMLRSP
// (callers look for an existing one with LamFindLoadResponse) holding the
// LLR_VAR_INT (zero), LLR_VAR_MECH and LLR_VAR_ACT items, the layers' MECH
// items and their mechanical totals (LayerSetMechanicalTotals), the sandwich
// face stresses and the transverse shear steps. Nothing without a current
// laminate or loading.
void LamLoadCalcMechanical(double theta);

// Makes current the first load response of the current laminate, in child
// order, for the current loading at exactly theta and returns 1; returns 0
// and changes nothing when there is none (or no current laminate or loading).
int LamReuseLoadResponse(double theta);

// Creates an IT_LAMLRSP under the current laminate (current on return) with
// VRL_Ltheta = theta and VRL_hLoading = the current loading; null, with
// nothing created, without a current laminate.
Handle LamCreateLoadResponse(double theta);

// Makes the current loading's first load part with VRD_Part = part current;
// when there is none, creates one under the loading with that VRD_Part and
// zero components (ZeroLoadPartComponents). An existing part is used
// unchanged. Returns the part; without a current loading nothing is created,
// no load part is current and the answer is null.
Handle LamSelectLoadPart(int part);

// ---- layer hygrothermal load terms (layerterms.cpp) ----

// The thermal (quantity QC_TEMPERATURE) or moisture (any other quantity;
// the load response passes QC_MOISTURE) load of the current load part on the current load-response item
// at theta: the difference to the laminate's reference value runs piecewise
// linearly from the top to the bottom surface, each layer taking a share of
// the drop proportional to its thermal resistance (thermal load, every
// conductivity known) or else to its thickness. Writes the item's resultants
// (moisture resultants 100 times the plain integral), nominal stresses,
// strains and curvatures, and into each layer's load-response item for the
// loading and the item's load type (found or created under the layer's
// result at theta) the mean, top and bottom differences (VRY_ta, VRY_tt,
// VRY_tb or VRY_ma, VRY_mt, VRY_mb; plain, unscaled). A ply lacking in-plane
// or expansion constants, or an undefined surface or reference value, gives a
// zero response and no layer values. A layer without a result at theta
// contributes nothing and gets no layer values; a layer of zero thickness
// takes no share of the drop and contributes nothing. With differences, also
// the top, bottom and middle difference of each layer that gets values there
// (by stack index; none for the others); a laminate that stores only the
// failure items (LamLoadCalcFailureItemsOnly) gets them only there, without
// layer items. With shared, the ply data checks and the layers' data it
// shares with the other calls of one load response: each is made or read on
// first use only. Returns 1.
int LamCalcLayerHygroTerms(int quantity, double theta, LayerDifferences* differences = nullptr,
                           HygroTermsShared* shared = nullptr);

// (VRY_Lzb - VRY_Lzt) / VRP_lambda_3 of the layer's ply; 0 when the
// conductivity is 0 or undefined, or for a null layer.
double LayerThermalResistance(Handle layer);

// The sum of LayerThermalResistance over the first n stack layers of the
// current laminate; 0 as soon as one of them gives 0, and 0 for n <= 0.
double LamThermalResistance(int n);

// ---- layer strains and stresses (layerstress.cpp) ----
//
// For every layer and load type: strains at the layer's top (t), bottom (b)
// and middle (m) from the laminate's mid-plane strains and curvatures, in
// laminate axes and in the ply axes of the layer's angle phi = VRY_Ltheta +
// theta; stresses from the ply's on-axis reduced stiffness. Products are the
// cancellation-safe ones (MatVec3Sorted).

// For the current load-response item and the first n stack layers of the
// current laminate: finds or creates each layer's result at theta and its
// load-response item for (loading, loadType), and fills its strains and
// stresses. Undefined mid-plane strains or curvatures count as 0. A layer
// without ply (or without on-axis stiffness) gets its strains and undefined
// stresses. Returns 1.
int LayerCalcStrainsAndStresses(Handle loading, int n, int loadType, double theta);

// ---- sandwich face stresses (sandwichfaces.cpp) ----

// For a sandwich laminate (the current laminate, classified first when its
// core thickness is unknown): the thickness-averaged stresses of the top face
// (layers 0 .. VRL_iLastFaceT) and of the bottom face (VRL_iFirstFaceB .. n -
// 1), and the principal value of larger magnitude of each average, written
// into the current response's items of LLR_VAR_ACT, LLR_VAR_MECH,
// LLR_CONST_ACT, LLR_CONST_MECH, LLR_RES_ACT and LLR_RES_MECH that exist
// (VRL_sig_ft_x/y/s/pr, VRL_sig_fb_x/y/s/pr), from the layers' items for the
// current loading at theta. A face whose layers have no items is left as it
// was. Nothing for a laminate that is not a sandwich.
void LamCalcFaceStresses(double theta);

// ---- transverse shear stresses (shearstresses.cpp) ----

// The transverse shear stresses of the current laminate's load response to
// the current loading at phi = VRG_LamAngle (the mode 1 pass), for the load
// types LLR_VAR_MECH, LLR_VAR_ACT, LLR_CONST_MECH, LLR_CONST_ACT,
// LLR_RES_MECH and LLR_RES_ACT in turn. The shear forces of a load type are
// the sums of VRD_q1 (Qx) and VRD_q2 (Qy) of the load parts that make it up
// (undefined components count as 0), times VRL_h for a loading given as
// normalized stresses. Each layer gets tau_xz, tau_yz and, in its ply axes
// (angle VRY_Ltheta + phi taken into [-90, 90]), tau_13, tau_23 at its top,
// middle and bottom (VRY_sig_zxt ... VRY_sig_4b) in its load-response item
// (created when missing); a core layer (VRP_Physical 1, 2 or 6) is evaluated
// at 11 stations and also gets the tables VRY_sig_zx, VRY_sig_yz, VRY_sig_31,
// VRY_sig_23 from the parabolas through its three values. The laminate's item
// of the load type gets the signed largest tau_xz and tau_yz, the largest
// resultant and their depths (VRL_sig_zx_max ... VRL_sig_z_prns_max) and,
// from the first core layer, the tables VRL_core_sig_zx, VRL_core_sig_yz,
// VRL_core_prns, VRL_core_zscalc and VRL_cs_zx_t ... VRL_cs_yz_b. A load type
// without shear forces gets zeros instead (tables untouched); one without a
// response or response item at phi is skipped. Nothing without a current
// laminate, a built stack or its compliances at phi.
void LamCalcTransverseShearStresses();

// The largest transverse shear stresses of the IT_LAYER item under the
// loading (load type LLR_RES_ACT) at phi, from the parabolas through its
// stored top, middle and bottom values: values[0], z[0] the signed tau_xz of
// largest magnitude and its depth (vertex or end or middle point), values[1],
// z[1] the same for tau_yz, values[2], z[2] the largest resultant at 11
// evenly spaced depths (0 at depth 0 when all are 0). The layer becomes
// current. All six are DBL_MAX when the layer has no load-response item for
// the loading at exactly phi (none is created) or its values are undefined.
void LayerMaxTransverseShear(Handle layer, Handle loading, double phi, double values[3], double z[3]);

// The sandwich core shear stress of beam theory on the current laminate and
// its result at the laminate angle: faces (VRL_E_k_0_x_ts and _bs, or the _y
// moduli, from LamCreateFaceLaminates, thicknesses VRL_h_t, VRL_h_b) and core
// (VRL_h_c, VRP_E_x or VRP_E_y of the ply of stack layer VRL_iLastFaceT + 1
// at its angle plus the laminate angle) as three homogeneous strips; the
// shear force Q times the first moment of the section beyond the point over
// the bending stiffness. direction 0: zx with x moduli, 1: yz with y moduli;
// position 0 the top of the core, 1 the neutral axis, 2 the bottom of the
// core. The current IT_LAMRES, IT_LAMLRSP, IT_LAMLRSXX (those that existed)
// and IT_PLY, VRG_PlyAngle and VRG_LamAngle are as before afterwards. DBL_MAX
// when an input is undefined, the section has no bending stiffness (a
// laminate that is not a sandwich), or for another direction or position.
double SandwichCoreShearStress(int direction, int position, double Q);

// On the laminate load-response item: VRL_cs_zx_t, VRL_cs_zx_b, VRL_cs_zx_m
// from SandwichCoreShearStress with Q = VRD_q1 of the current load part and
// VRL_cs_yz_t, VRL_cs_yz_b, VRL_cs_yz_m with VRD_q2, each force times VRL_h
// for a current loading given as normalized stresses; a component that is
// undefined, or missing with the load part, counts as 0. Nothing for a null
// item or without a current laminate.
void LamCalcSandwichCoreShear(Handle item);

// ---- material constants of a ply (matcomplete.cpp) ----
//
// A ply's elastic behaviour is given by twelve constants (VRP_E_1 ... VRP_nu_32)
// of which a file or a user gives some. A constant counts as given when it lies
// within the limits of its quantity (a modulus 1 to 5e12 Pa, a Poisson ratio 0
// to 5). The constants are read and written through their getters and setters,
// so a ply with a selected environment set works on that set.
//
// Material codes: 0 to 4 isotropic; 5 to 9 isotropic in the 1-2 plane with
// in-plane constants only; 10 to 18 transversely isotropic with the 1-2 plane
// of isotropy; 19 to 27 with the 2-3 plane; 28 to 40 orthotropic. Within a
// class the code says which constants were given.
//
// Material type flags: 0x02 stiff (a modulus of 1e9 Pa or more), 0x20 very
// stiff, 0x40 strongly anisotropic in the plane (E1 and E2 both given, one
// over three times the other), 0x80 Young's moduli equal within 1 %; 0x01,
// 0x04 and 0x10 grade the soft materials (cores).

// Finds the material code of the ply's given constants and the material type
// flags they imply; changes nothing on the ply. The classes tried follow the
// ply's VRP_Mechanical (1 isotropic, 2 both 1-2 plane classes, 3 the 2-3 plane,
// 4 orthotropic, anything else all). Returns the code, also stored in *code;
// the flags go to *typeFlags (either pointer may be null). The code is -1 when
// no class fits the constants; a null ply gives -1 for both.
int MatClassifyConstants(Handle ply, int* code, int* typeFlags);

// Completes the ply's missing constants for the material code and writes back
// every constant that is then given (a value a completion cannot determine
// lies outside the limits and is not written). Returns 1, or 0 with nothing
// changed for a null ply or a code outside 0 to 40.
int MatCompleteByClass(Handle ply, int materialCode);

// Stores the mechanical class of the material code in VRP_Mechanical and
// returns it: 0 to 4 gives 1, 5 to 18 gives 2, 19 to 27 gives 3, 28 to 40
// gives 4. Returns -1 and stores nothing for any other code; a null ply
// stores nothing.
int PlySetMechanicalClass(int materialCode, Handle ply);

// Stores the physical class of the material type flags in VRP_Physical and
// returns it (0 none, 1 core, 2 honeycomb core, 3 homogeneous, 4 reinforced,
// 5 adhesive for flag 0x200, 6 metal core for 0x100); flag 0x40 also sets VRP_Reinforcement to 1 (unidirectional), and a very
// stiff (0x20) reinforced ply is marked as carbon (MarkPlyCarbon). A null ply
// stores nothing.
int PlySetPhysicalClass(int typeFlags, Handle ply);

// 1 when the ply's VRP_Comment or VRP_Keys contains "carbon" in any letter
// case, else 0 (also for a null ply).
int PlyIsCarbon(Handle ply);

// Appends " Carbon" to the ply's VRP_Comment and to its VRP_Keys, each unless
// it already contains "carbon" in any letter case; a missing text becomes
// " Carbon". Nothing for a null ply.
void MarkPlyCarbon(Handle ply);

// 1 when a ply of the current case, in child order, selects (by its
// VRP_Env_Temp and VRP_Env_Moist) an environment set whose VRPV_Name is set
// and is not exactly "Nominal"; else 0 (also without a current case).
int PlyEnvironmentsActive();

// 1 when an environment set of a ply of the current case names a strength set
// (VRPV_StrengthSetName) that is not exactly "Nominal"; else 0.
int PlyStrengthSetsActive();

// ---- layer profile tree: laminate conductivity and environment profiles (envprofiles.cpp) ----
//
// A laminate's stack copied into a small tree (TreeNode, store.h) that carries
// per layer the thickness, the angle and the ply's thermal conductivities, on
// which the laminate's conductivities and the temperature and moisture
// profiles through its thickness are computed. A conductivity is valid
// strictly inside the limits of the thermal conductivity quantity.

// The kinds of the profile nodes: n + 1 values, one per layer interface from
// the top surface (index 0) to the bottom surface (index n).
enum LayerProfileKind : int {
    PROFILE_TEMPERATURE = 4,
    PROFILE_MOISTURE = 5,
};

// The effective thermal conductivities of the current laminate in its result
// at LaminateAnalysisAngle (found or created with VRL_EgnCalcStat 0):
// VRL_lambda_x, VRL_lambda_y, VRL_lambda_xy the thickness-weighted means of
// the layers' in-plane conductivities turned by the layer angle plus the
// laminate angle, written only when every layer's lambda_1 and lambda_2 are
// valid; VRL_lambda_z the series value h / sum (t / lambda_3), written only
// when every layer's lambda_3 is valid. Nothing without a current laminate.
void LamCalcConductivity();

// A new layer profile tree of the laminate, which must be the current
// laminate, with the steady temperature at every layer interface between the
// current case's VRC_Env_Temp_top and VRC_Env_Temp_bottom (0 without a case):
// the drop is shared by the layers' through-thickness resistances t /
// lambda_3, or by their thicknesses when some lambda_3 is not valid. Both
// values undefined at either surface make every value undefined. Null, with
// nothing left allocated, when memory runs out or the total resistance is not
// positive. The caller frees the tree with FreeLayerProfileTree.
TreeNode* LamBuildTempProfile(Handle laminate);

// Adds the moisture profile to a tree of LamBuildTempProfile: linear in the
// thickness VRL_h from VRC_Env_Moist_top to exactly VRC_Env_Moist_bottom
// (every value undefined when either is). Returns the number of layers; 0 when
// the node cannot be allocated or the tree has no layers (its single value is
// then VRC_Env_Moist_bottom).
int LamBuildMoistProfile(TreeNode* root);

// The n + 1 values of the profile node of the kind, or null when the tree has
// none.
const double* LayerProfileValues(const TreeNode* root, int kind);

// Frees a layer profile tree, every node with its payload; null does nothing.
void FreeLayerProfileTree(TreeNode* root);

// ---- result evaluators (evaluators.cpp) ----
//
// Reading a laminate or layer result while it is undefined runs the evaluator
// that the variable table names for it. An evaluator makes the result exist on
// the current laminate, current loading and (for layer results) current layer
// of the current case at LaminateAnalysisAngle and for the load type
// VRG_LoadResponse of the options item (0 without one): it finds the result by
// its keys, computes it only when it is missing, and leaves the item that
// holds it current, so that the accessor then reads the value. When the case
// environment varies through the thickness (IsEnvironmentDistributed) the
// computation runs on a temporary copy of the laminate through an analysis
// object (RunAnalysisObject, analysis/analysis.h) and its results end up
// under the laminate itself. A result that cannot be made (no laminate, no
// loading, missing ply data) stays undefined; nothing is reported.

// The laminate kinds (VRL_Type).
enum LaminateKind : int {
    LAM_TYPE_NORMAL = 0,
    LAM_TYPE_THETA = 1,
    LAM_TYPE_P = 2,
    LAM_TYPE_MS = 3,
    LAM_TYPE_ALL = 4,
};

// Evaluator of the laminate margins (IT_LAMRESRF): the first-ply-failure
// result of the current settings for the current loading is found, or made by
// ApplyFailureSettings, and left current.
void EvalLaminateMargins();

// Evaluator of the layer margins (IT_LAYRESRF): the current layer's failure
// result for the current settings is found (LayerFindFailureResult); when it
// is missing the laminate margins are evaluated, the layer that was current is
// made current again and the result looked up once more. A null current layer
// goes to the store's diagnostic hook and the search runs on whatever is
// current.
void EvalLayerMargins();

// Evaluator of the laminate load response (IT_LAMLRSXX, and the metal-sandwich
// stresses of IT_MSWRES): ComputeLaminateStrains, through an analysis object
// of kind 7 when the environment is distributed and the response is not there
// yet.
void EvalLaminateStrains();

// Makes current the first load response of the current laminate for the
// current loading at exactly LaminateAnalysisAngle and, under it, its item of
// the load type VRG_LoadResponse; when either is missing, runs LamLoadCalc at
// that angle and searches once more. Returns 1 when the item is current, 0
// when it cannot be had (no laminate or loading, or the response holds no item
// of the type; the response then stays current when there is one).
int ComputeLaminateStrains();

// Evaluator of the layer load response (IT_LAYRESXX): SelectLayerLoadResponse;
// when that finds nothing, the load response is computed
// (LamLoadCalcAtLamAngle, through an analysis object of kind 9 when the
// environment is distributed), the layer that was current is made current
// again and the item looked up once more.
void EvalPlyStrains();

// For each result of the current layer at exactly LaminateAnalysisAngle, in
// child order: makes it current and looks among its layer load responses for
// the current loading and VRG_LoadResponse; the first found is made current
// and 1 returned. 0 when there is none (an angle result that matched stays
// current), or without a current layer or loading.
int SelectLayerLoadResponse();

// LamLoadCalc at LaminateAnalysisAngle, the angle under which the evaluators
// look the results up. Returns what LamLoadCalc returns.
int LamLoadCalcAtLamAngle();

// Makes the current laminate's result at LaminateAnalysisAngle (VRL_theta
// within 1e-15) current and returns 1. When there is none it is created
// (current, VRL_theta the angle, VRL_EgnCalcStat 0) and 0 returned; computing
// it is left to the caller. A laminate of kind LAM_TYPE_P, or no current
// laminate, gives 0 with nothing created or selected.
int SelectLamResultItem();

// Evaluator of the laminate property families (stiffness, engineering
// constants, conductivities, thermal and moisture terms, transverse shear
// terms of IT_LAMRES): SelectLamResultItem; when that found the result at the
// angle nothing is computed (an existing result counts as complete);

// otherwise ComputeLaminateProperties, through an analysis object of kind 1
// when the environment is distributed (a theta or percentage laminate
// directly: its virtual laminate takes the environment), after which the
// result at the angle is selected again.
void EvalLaminateProperties();

// Evaluator of the thermal and moisture terms of a layer (VRY_At0 to VRY_Dt2,
// VRY_Am0 to VRY_Dm2 of IT_LAYRES): EvalLaminateProperties for the current
// laminate, after which the layer that was current is current again with its
// result at the laminate angle, where the laminate computation left the
// layer's terms. Without a current layer only the laminate is evaluated.
void EvalLaminateHygroThermal();

// Evaluator of the face, core and type classification of the current
// laminate (VRL_h_t, VRL_h_b, VRL_h_c, VRL_iLaminateType, VRL_iLastFaceT,
// VRL_iFirstFaceB): LamClassify when VRL_h_t is undefined, else nothing.
void EvalLaminateThickness();

// Every laminate property family of the current laminate at
// LaminateAnalysisAngle. Kinds LAM_TYPE_NORMAL and LAM_TYPE_MS: stiffness,
// thermal and moisture terms, out-of-plane shear stiffness, transverse shear
// moduli, face laminates, shear correction and conductivity, in this order,
// each whatever the others gave; LAM_TYPE_THETA: the theta-laminate evaluation
// at the angle; LAM_TYPE_P: the percentage-laminate evaluation at VRG_Fraction
// of the options item; other kinds nothing. Afterwards the laminate's result
// at the angle (for LAM_TYPE_P: at VRG_Fraction, its key) is current when it
// exists. Nothing without a current laminate.
void ComputeLaminateProperties();

// Makes ComputeLaminateProperties of the laminate leave out the plain
// out-of-plane shear stiffness (LamCalcOopShear, which its readers compute
// when missing), the shear correction factors (LamCalcShearCorrection) and the
// conductivities (LamCalcConductivity), which neither the load response, the
// failure evaluations nor a probabilistic run's samples read. Meant for a
// private laminate copy that nothing but its own run reads. One laminate at a
// time: a later call replaces the earlier laminate, and a null laminate (or
// the laminate's deletion) gives every laminate every property again.
void LamPropertiesForSamplesOnly(Handle laminate);

// With on, ComputeLaminateProperties of the laminate named by
// LamPropertiesForSamplesOnly also leaves out the transverse shear moduli
// (LamCalcTransverseShearModuli), for a run whose samples read nothing but
// expansion coefficients and run no load or strength step; off again with
// false and with each LamPropertiesForSamplesOnly.
void LamSamplesReadNoShearModuli(bool on);

// ---- parametric laminates (parametric.cpp) ----
//
// A theta laminate (LAM_TYPE_THETA) has formal layers at the placeholder
// angles +LAYUP_THETA and -LAYUP_THETA, standing for +theta and -theta; a
// percentage laminate (LAM_TYPE_P) has stack layers marked with VRY_Lplayer
// that take a given percentage of its thickness. Their properties for one
// parameter value come from a virtual laminate: a temporary ordinary laminate
// of the current case ("TH_VIRTUAL", "PL_VIRT", held and deleted by its
// handle only, so that a user laminate of that name is never touched) whose
// property families (ComputeLaminateProperties, through an analysis object
// of kind AO_LAMINATE_PROPERTIES when the case environment varies through the
// thickness) are computed at angle 0 and whose result at 0 is copied under
// the laminate, keyed by the parameter (VRL_theta). Each evaluation first
// deletes every IT_LAMRES of the laminate, so it keeps the result of its last
// parameter only. VRG_LamAngle is 0 during the evaluation and as before
// afterwards. Afterwards the laminate and its new result are current; when
// the virtual laminate yields no result at 0 the laminate has no result.
// Nothing without a current laminate; the two evaluations do not nest.

// The properties of the current theta laminate for the parameter angle theta
// (degrees): the virtual laminate is a copy of it whose formal layers at the
// placeholder angles get +theta and -theta (other layers are as they are; a
// laminate without placeholders is evaluated unchanged).
void LamCalcThetaLaminate(double theta);

// The properties of the current percentage laminate whose marked layers take
// x percent of its thickness (x limited to 100, and x <= 0 taken as
// 2.220446049250313e-16 so that the marked layers keep a thickness): the
// virtual laminate is a flat list of the stack layers with the marked layers'
// thicknesses scaled to share x percent of the total and the others the
// rest, each group in proportion to its layers; layers that come out without
// thickness are left out. The result is keyed by x as given.
void LamCalcPercentLaminate(double x);

// Appends one element to each of the twenty plate tables of the laminate
// (VRL_Plate_RF_crit, VRL_Plate_w_max, VRL_Plate_max_efx ... VRL_Plate_min_efs
// and the twelve locations VRL_Plate_x_max_efx ... VRL_Plate_y_min_efs) from
// the plate FE result's VRT_RF_crit, VRT_w_max, VRT_Nx_max ... VRT_Nxy_min and
// VRT_x_max_Nx ... VRT_y_min_Nxy as they read; a null result appends the
// undefined value to every table, so that the tables keep one row per call.
// Nothing for a null laminate.
void LamAppendPlateDesignRow(Handle laminate, Handle feResult);

// The plate design values of the current laminate (the rule engine's
// "calc-plate-failure"): when no plate load is current, the first plate load
// of the analysis selection becomes current; a temporary plate of the
// laminate's name with the plate dimensions and edge codes of the current
// design specification is made current, the run state is prepared (no dialog,
// run kind 4, progress text 100) and the FE solver runs on it in store mode as
// a linear static analysis; one row is appended to the laminate's plate tables
// (LamAppendPlateDesignRow) from the plate FE result the run leaves current,
// or undefined when the run failed. The temporary plate is deleted by its
// handle and the plate current before is current again; the plate FE result
// stays in the case. Returns the solver's result (1 on success); 0 with
// nothing created for a laminate without a name or without a current
// laminate.
int LamCalcPlateDesignValues();

// ---- micromechanics models (micromodels.cpp) ----
//
// A micromechanical model estimates the constants of a ply from one fibre and
// one matrix. Models are functions of rule files (kind 1) and Python scripts
// (kind 2) that declare themselves with MicMecDefineModel; a build of the model
// table takes the pending declarations into the table the user picks a model
// from by row. A model, called by CallMicromechanicsModel (rules/rules.h),
// reads the current fibre (VRFI_), matrix (VRMA_), options item (VRG_Fraction,
// VRG_Direction, VRG_HalpinTsaiKsi) and specification item (IT_PLYMIC) and
// sets the VRMR_ constants of the current IT_MICRES result in SI units; a
// constant it leaves alone stays undefined. Everything here runs on the GUI
// thread.

enum MicMecModelKind : int {
    MICMEC_RULES = 1,  // a function of the rule engine
    MICMEC_PYTHON = 2, // a Python function
};

// Bytes of the name fields of a table row, terminating zero included.
inline constexpr int MicMecNameSize = 50;

// One row of the model table.
struct MicromechanicsModel {
    int index;                      // position of the row; -1 in the end row
    char name[MicMecNameSize];      // display name
    char function[MicMecNameSize];  // function name; identifies the model
    int kind;                       // MicMecModelKind
};

// Queues the declaration of a model for the next table build. Dropped without
// a word: a null name or function, an empty function name, a function name
// longer than MicMecNameSize - 1 bytes, and a function name already pending
// (the first declaration wins). A display name longer than MicMecNameSize - 1
// bytes is cut at a character boundary.
void MicMecDefineModel(const char* name, const char* function, int kind);

// Takes the pending declarations into the model table and returns the number
// of rows. A declaration whose function name is a row of the table already
// renews that row's display name and kind in place; any other is appended, so
// the row of a model, and the index the options keep, stays the same across
// builds. The pending list is empty afterwards. Without pending declarations
// the table stays as it is (no table before the first build that has some).
// Returns -1, with table and pending list unchanged, when memory runs out.
int MicMecBuildModelTable();

// The number of rows of the model table; 0 while there is no table.
int MicMecModelCount();

// The rows of the model table followed by the end row (index -1, empty names);

// null while there is no table. Valid until the next build or MicMecFreeModels.
const MicromechanicsModel* MicMecModelTable();

// Copies the function name and the kind of row `index` into `function` and
// `kind`; for an index outside the table neither is touched.
void MicMecGetModel(int index, std::string& function, int& kind);

// Forgets the model table and the pending declarations (end of the program).
void MicMecFreeModels();

// The fibre volume fraction for the fibre weight fraction w, both fractions of
// 1, from the densities VRFI_rho of the current fibre and VRMA_rho of the
// current matrix: (w / rho_f) / (w / rho_f + (1 - w) / rho_m). DBL_MAX when w
// or a density is undefined, a density is not above 0 (no current fibre or
// matrix) or the quotient does not exist.
double MicMecVolumeFraction(double w);

// The fibre weight fraction for the fibre volume fraction v:
// v rho_f / (v rho_f + (1 - v) rho_m); DBL_MAX in the cases of
// MicMecVolumeFraction.
double MicMecWeightFraction(double v);

// What a model reads of its inputs, for the rule functions and the module
// functions that hand them over.
//
// The fibre volume fraction of the analysis as a fraction of 1: VRG_Fraction
// of the current options item / 100 (0 without one), taken as a weight fraction
// and converted with MicMecVolumeFraction when VRPM_FSel of the current
// specification item is not 0. Returns it for a non-zero `which`, the matrix
// share 1 - V for 0; DBL_MAX when the fraction or its conversion is undefined.
double MicMecModelVolumeFraction(int which);

// The correction factor c_1 (i = 1) or c_2 (i = 2) of the current
// specification item, 1 when it is undefined; 1 for any other i; 0 without a
// current specification item.
double MicMecModelCorrection(int i);

// The directionality f_1 as a fraction of 1: VRG_Direction of the current
// options item / 100; 0 without one, DBL_MAX when it is undefined.
double MicMecModelDirectionality();

// ---- parameter ranges and value lists (valuelists.cpp) ----
//
// A micromechanics analysis can run over several fibre fractions or
// directionalities, given as a range that becomes an explicit value list.

// A range of percentages as the range dialog edits it.
struct ParameterRange {
    double from; // first value
    double to;   // last value; DBL_MAX when not given
    double step; // DBL_MAX when not given, 0 when never set
    double kind; // 1.0 fibre fraction range, 2.0 directionality range
};

// The most values a range gives; a finer step ends the list there.
inline constexpr int MaxRangeValues = 10001;

// Clears the double Array `values` and fills it with the values of the range:
// [from] when to is undefined, equals from or the step is 0; [from, to] when
// the step is undefined (the step then becomes to - from); otherwise from,
// from + step, ... with round((to - from) / step) steps, halves upward, so the
// last value may lie up to half a step beyond to, and at most MaxRangeValues
// values. Normalises the record on the way: from and to are swapped when to is
// below from, and the step is made positive. A value that falls below 1e-13
// times its predecessor in magnitude is stored as exactly 0, and the values
// after a 0 are not adjusted. A null Array only normalises the record.
void FillRangeValues(Array* values, ParameterRange* range);

// ---- micromechanics results (microeval.cpp) ----

// Evaluator of the micromechanics results VRMR_E1 to VRMR_m_A: makes the one
// IT_MICRES child of the current case hold the results for the current fibre
// and matrix (their names, "(NULL)" without one), VRG_Fraction and
// VRG_Direction of the options item (0 without one), and leaves it current.
// When the current result already belongs to exactly these names and values it
// is kept and nothing runs; otherwise every IT_MICRES of the case is deleted,
// a new one created with these inputs, and the model of row VRG_MicroMechFuncN
// called (CallMicromechanicsModel, rules/rules.h), which sets the constants it
// knows. Then VRMR_V_f and VRMR_W_f (percent; VRG_Fraction is a weight
// fraction when VRPM_FSel of the current IT_PLYMIC is not 0), VRMR_rho =
// V rho_f + (1 - V) rho_m, VRMR_t = m_Af / (rho_f V) with VRPM_m_Af of the
// current IT_PLYMIC, and VRMR_m_A = rho t; each is undefined when an input is
// undefined or not above 0 (an undefined VRG_Fraction leaves all five
// undefined). Nothing happens without a current case.
void EvalMicromechanicsResults();

// ---- micromechanics specification state (microspec.cpp) ----

// What the micromechanics specification dialog holds for the whole run, fields
// in the dialog's order: the fraction basis and values, the three ranges, the
// directionality, the correction factors, the fibre areal mass, the roles of a
// multiple analysis, the model row and the Halpin-Tsai parameter, the offered
// report macros, the selection copies taken at the last refresh and the
// snapshot of the last run. Every number is 0 and every list empty at program
// start; the dialog sets the defaults at its opening, writes the state into
// the case's IT_PLYMIC item at every change (MicSpecStoreState) and reads it
// back when it opens in a case that has one (MicSpecLoad).
struct MicromechanicsSpecState {
    int fractionKind;           // 0 volume fraction, 1 weight fraction
    int fractionMultiple;       // 0 single value, 1 values of the range
    double V_f;                 // fibre volume fraction, percent
    double W_f;                 // fibre weight fraction, percent
    ParameterRange volumeRange;
    ParameterRange weightRange;
    int directionalityMultiple; // 0 single value, 1 values of the range
    double f_1;                 // share of the fibres in direction 1, percent
    ParameterRange directionalityRange;
    double c_1;                 // correction factors, in ]0, 1]
    double c_2;
    double m_Af;                // fibre areal mass, kg/m^2
    int variable;               // role codes of a multiple analysis
    int parameter;
    int modelIndex;             // row of the model table
    double ksi;                 // Halpin-Tsai parameter
    std::vector<int> macroList; // registry indexes of the offered macros
    int macroPosition;
    std::vector<Handle> fiberCopy; // the selections at the last refresh
    std::vector<Handle> matrixCopy;
    // The numbers (fraction basis to ksi) and selection copies of the last
    // run; empty before the first.
    std::vector<double> snapshotNumbers;
    std::vector<Handle> snapshotFibers;
    std::vector<Handle> snapshotMatrices;
};

extern MicromechanicsSpecState MicSpecState;

// Role codes of a multiple micromechanics analysis.
enum MicSpecRole : int {
    MICROLE_NONE = 1,
    MICROLE_FIBERS = 2,
    MICROLE_MATRICES = 3,
    MICROLE_DIRECTIONALITY = 4,
    MICROLE_FRACTION = 8,
};

// The range of the current fraction basis (volume or weight).
ParameterRange& MicSpecFractionRange();

// Writes the state into the first IT_PLYMIC child of the current case (made
// when there is none), which becomes current: fractions, basis, ranges, the
// directionality (VRPM_DRangeFrom holds f_1 when it is single), the
// correction factors (1 for a multiple directionality), m_Af and the roles;
// on the options item VRG_Direction (single f_1), VRG_Fraction (single
// fraction of the basis) and VRG_HalpinTsaiKsi. A multiple directionality or
// fraction refills its value list of AnalysisSelection from the range. A
// fibre or matrix list of one item makes that item current. Nothing without a
// current case.
void MicSpecStoreState();

// Reads the state back from the case's first IT_PLYMIC child (made current):
// fractions, basis, ranges, m_Af and roles from the item, and for a single
// directionality f_1 (VRPM_DRangeFrom) and the correction factors; the model
// row and ksi from the options item (0 without one; an undefined ksi is 2, as
// the models take it), which a case file holds only when the options are
// saved with it; the value lists of the multiple quantities refilled.
// Nothing when the case has none.
void MicSpecLoad();

// The default range of the fraction (code 8) or the directionality (code 4):
// a range whose step is 0 becomes 30..70 by 1 (by 10 when the fraction is not
// the variable) resp. 0..100 by 1 (by 25), and its value list is refilled; a
// range with a step stays as it is.
void MicSpecDefaultRange(int code);

// The report view type of the roles VRPM_Variable and VRPM_Parameter of the
// current specification item: 1 for a single analysis, 113 to 124 for the
// multiple analyses, 0 for any other pair or without an item.
int MicSpecViewType();

// Takes the snapshot of the state (the run's inputs); MicSpecUnchanged is 1
// when the state and the selection copies equal it exactly.
void MicSpecSnapshot();
int MicSpecUnchanged();

// ---- ply creation from micromechanics (microply.cpp) ----
//
// The operations read the fraction basis, V_f, W_f, f_1, c_1 and c_2 of
// MicSpecState, the current fibre and matrix, and the options item.

// Creates a new ply under the current case from the micromechanics result and
// leaves it current: its default environment with the nominal strength sets,
// the first free name "<fibre>/<matrix>/<V or W>_f=<fraction>,f_1=<f_1> (<n>)"
// (n from 1; ';' written as '_'; n = 999 when all are taken), a comment on how
// it was made, and CopyMicromechanicsToPly. Returns the ply, or null when it
// cannot be created (no current case).
Handle CreateMicromechanicsPly();

// Fills the current ply from a fresh micromechanics result (every IT_MICRES of
// the case deleted, EvalMicromechanicsResults): the elastic, thermal and
// moisture constants, thickness, density and areal mass as the result holds
// them (undefined included), VRP_V_f (from W_f by MicMecVolumeFraction on the
// weight basis), VRP_f_1 and VRP_f_2, the material classes (physical 4;
// unidirectional 3 and reinforcement 1 when f_1 is exactly 100, else 4 and 0),
// the matrix's applicability and processing data where the matrix has them,
// and the price from the fibre and matrix prices by their price units. An
// undefined price of either constituent leaves the ply's price and unit as
// they are; a pair of units that cannot be combined, or a density or fraction
// the pair needs that is undefined, makes the price undefined. Nothing without
// a current ply.
void CopyMicromechanicsToPly();

// 1 when another ply of the current case bears the name of `ply` (VRP_Name,
// "(NULL)" for a missing name), else 0.
int MicPlyNameTaken(Handle ply);

// The procedure of the modal "Create ply" dialog MICROMECHCREATEPLY: at
// opening it creates the ply (CreateMicromechanicsPly) and shows its name;
// "Identification/keywords" renames it through IDENTDLG; "Preview" runs the
// first ply view macro (slot 0, view type 37) into a pinned-up window, or says
// "No ply view macros found". Cancel and closing delete the ply and the
// preview; OK closes the preview and keeps the ply unless another ply bears
// its name ("Ply with that name already exists", the dialog stays open).
int CreatePlyDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---- laminate filters and lay-up editor helpers (layuphelpers.cpp) ----

// Item filters of laminate selection lists: 1 when the laminate's VRL_Type is
// not LAM_TYPE_NORMAL / neither LAM_TYPE_NORMAL nor LAM_TYPE_MS / not
// LAM_TYPE_P / not LAM_TYPE_THETA / not LAM_TYPE_MS, else 0; 0 for a null
// handle.
int LamFilterTypeNonZero(Handle laminate);
int LamFilterTypeNot0Or3(Handle laminate);
int LamFilterTypeNot2(Handle laminate);
int LamFilterTypeNot1(Handle laminate);
int LamFilterTypeNot3(Handle laminate);

// Orders doubles ascending: 0 when a equals b, 1 when a is greater, -1
// otherwise.
int CompareDoubleAscending(const double& a, const double& b);

// The lines of the lay-up editor's layer list for the current laminate: one
// per formal layer, indented by four blanks per open group, and a final line
// of one blank. A group start is "("; a layer is "%g%s" of its angle and
// letter code ("theta %s" / "-theta %s" for the markers +-LAYUP_THETA),
// followed by " %g %s" of VRY_Ft in the user's length unit when its ply has no
// nominal thickness and VRY_Ft is defined; a closing mark is ") " with the
// symmetry abbreviation or the multiplier, one level out. A stored MOD_STOP or
// an unknown modifier shows only its indentation. Without a current laminate
// the list is the final line alone.
std::vector<std::string> LayupListLines();

// Removes degenerate groups from the current laminate's formal lay-up until
// none is left: a group start followed at once by its closing mark loses both,
// and a group of one layer closed by MOD_SYMM_ODD loses its start and mark
// (the layer stays). The stack expands to the same layers afterwards but is not
// rebuilt. Nothing happens without a current laminate.
void LayupPruneModifierLayers();

// Replaces the formal layers start .. end - 1 of the current laminate by plain
// MOD_REAL_LAYER records, one per stack layer that they produce (copies by
// CopyLayerToRecord), in their place; the stack is built first when the
// laminate has none, and is not rebuilt afterwards. Returns the first new
// record; null when the range produced no layer (the range is then just
// removed). Returns null and changes nothing without a current laminate, for
// an empty or out-of-range range, for a range that does not hold whole groups
// (a mark closing a group opened before start, or a group left open before
// end that the lay-up closes later), or when the stack does not show the
// range's layers (out of date) or a record cannot be made.
Handle LayupCopyLayerRange(int start, int end);

// ---- environment and strength sets of the case (caseenvironments.cpp) ----

// 1 as soon as a ply of the current case stands in an environment property
// set (the one FindPlyEnvironment finds for its VRP_Env_Temp and
// VRP_Env_Moist) whose VRPV_Name is set and is not "Nominal"; 0 otherwise,
// also without plies or without a current case.
int HasNonNominalPlyEnvironment();

// 1 as soon as an environment property set of a ply of the current case names
// a strength set (VRPV_StrengthSetName) other than "Nominal"; 0 otherwise.
int HasNonNominalStrengthSet();

// Sets up the shear-correction data of the current plate for its failure
// evaluation. Returns 1 when the plate result items are ready to be read, 0
// when they are not.
// provisional: the plate shear correction is not built yet; reports "Plate
// failure analysis not available in this version" and gives 0.
int SetPlateShearCorrectionData();

// ---- carpet plots (carpetplot.cpp) ----

// Computes the carpet plot that the case's options item specifies
// (VRG_crp_resitem, VRG_crp_PlyName, VRG_crp_deltath, VRG_crp_delta0,
// VRG_crp_delta90; theta the first value of the analysis value list, 0
// without one) on virtual 1 mm laminates "VirtCplLam" of the ply at 0,
// +theta, -theta and 90 degrees, and for strengths under a virtual unit
// loading "VirtCplLoading". Leaves in the macro double store row 0 the +-theta
// shares (columns 1 on) and one row per curve (0-degree family, then 90-degree
// family) of results in the display unit; column 0 of every row holds the
// result variable's number. The curve labels go to MacroSelectionList, the
// values of the pure 0, 90 and +-theta laminates to VRG_crp_RF_0100,
// VRG_crp_RF_90100 and VRG_crp_RF_th100. The plot runs with VRG_ResType and
// VRG_DLF at 0 and gives them back their values at the end; the virtual
// items are deleted at the end. A step not above 0 or above 100 (from a case
// file, a rule or a script) computes nothing and says so.
void CarpetPlotCalcResult();
