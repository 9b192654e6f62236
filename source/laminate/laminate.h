// Laminate mechanics: the expansion of lay-ups into layers, ply and laminate
// properties and load responses by classical laminate theory.
//
// This is the public header of source/laminate: it declares what other folders
// may call.
#pragma once

#include "store/store.h"

#include <string>

struct DenseMatrix;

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
// gets z coordinates. Without a current laminate nothing changes.
void RebuildLaminateLayers(int force, int arealMassMode);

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
// A closing mark of an empty group yields 0.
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
