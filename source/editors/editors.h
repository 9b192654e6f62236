// Material, laminate and load editors: the ply, fibre and matrix editors, the
// lay-up editor, the load and environment dialogs, and the ply environments and
// strength sets that other subsystems rely on.
//
// This is the public header of source/editors: it declares what other folders
// may call. No Qt here; dialogs reach the GUI through gui/app.h.
#pragma once

#include "gui/app.h"

#include <cstdint>

#include "store/store.h"

// ---------------------------------------------------------------------------
// Ply environments and strength sets (plyenvironment.cpp)
// ---------------------------------------------------------------------------
//
// A ply (IT_PLY) keeps its environment-dependent data in environment sets, its
// IT_PLYENVIRON children, each identified by a temperature VRPV_temperature and
// a moisture content VRPV_moisture; each environment set keeps strength sets,
// its IT_STRESSSET children, named by VRSS_Name and typed by VRSS_Type like the
// ply's IT_STRESS items (0 ultimate, 1 first failure). The ply's VRP_Env_Temp
// and VRP_Env_Moist select an environment set and the set's
// VRPV_StrengthSetName a strength set; the store's ply redirection then sends
// every access to the ply's data there (store.h, ply property redirection).
// The nominal environment set is the one named "Nominal" whose temperature and
// moisture are undefined (DBL_MAX); a ply whose selection is undefined selects
// it, since undefined equals undefined.

// The name of the nominal environment set and of its strength sets.
constexpr const char* NOMINAL_NAME = "Nominal";

// The environment-dependent ply variables in their list order: the eighteen
// doubles VRP_E_1 to VRP_lambda_3, then the int table VRP_Distribution, the
// double table VRP_StdDev and the text table VRP_StatVarName; ended by -1. Each
// has its counterpart in every environment set (GetRedirectionTarget, store.h).
extern const int PlyNativeVars[];

// Returns the first IT_PLYENVIRON child of the ply, in child order, whose
// VRPV_temperature and VRPV_moisture equal the two values exactly (DBL_MAX
// equals DBL_MAX); null when there is none or the ply is null.
Handle FindPlyEnvironment(Handle ply, double temperature, double moisture);

// Gives a ply without environment sets its nominal environment set: a new
// IT_PLYENVIRON from the template appended as the ply's last child, named
// "Nominal", selected by setting the ply's VRP_Env_Temp and VRP_Env_Moist to
// undefined, and holding a copy of the ply's own values of every variable of
// PlyNativeVars (read directly, bypassing the redirection; tables element by
// element). Returns the new set. Returns null, changing nothing, for a null
// item, an item that is not a ply, a ply that already has an environment set,
// or when the set cannot be allocated.
Handle EnsureDefaultPlyEnvironment(Handle ply);

// Adds to the environment set each default strength set it lacks, in this
// order: ("Nominal", 1), ("Nominal", 0), ("A-values", 1), ("A-values", 0),
// ("B-values", 1), ("B-values", 0), ("Minimum", 1), ("Minimum", 0). A pair is
// lacking when no IT_STRESSSET child has that VRSS_Type and exactly that
// VRSS_Name. Each new set comes from the template, is appended as the last
// child and gets its type and name; creating a "Nominal" set also sets the
// environment's VRPV_StrengthSetName to "Nominal". Existing sets are never
// changed. Nothing happens for a null item or one that is not an environment
// set.
void CreateDefaultStrengthSets(Handle environment);

// Fills the nominal strength sets of an environment set from the allowables of
// its ply: unless a strength set of the environment is already named "Nominal"
// (of either type, in which case nothing changes), creates the default
// strength sets (CreateDefaultStrengthSets, which selects "Nominal") and copies
// the 36 allowables VRS_e1c to VRS_is6 of the ply's first IT_STRESS child of
// type 1 into the ("Nominal", 1) set and of its first of type 0 into the
// ("Nominal", 0) set; a missing IT_STRESS item leaves its set empty. The values
// are read from the strength items' own storage and written into the sets
// directly, whichever environment the ply has selected. The other default sets
// stay empty. Nothing happens for a null item, one that is not an environment
// set or one without a ply as parent.
void SetNominalStrengthSetFromPly(Handle environment);

// Numbers the ply's environment sets (VRPV_ID) 0, 1, 2 ... in child order and
// their strength sets (VRSS_ID) 0, 1, 2 ... counted over all sets of the ply.
// Nothing for an item that is not a ply.
void NumberPlyEnvironments(Handle ply);

// 1 when the ply has more than one environment set, or an environment set
// with a strength set not named "Nominal" in which some entered allowable
// (VRSS_ie1c to VRSS_is6) is defined; else 0 (also for an item that is not a
// ply).
int PlyHasExtraEnvironments(Handle ply);

// ---------------------------------------------------------------------------
// Formal lay-up, lay-up text and ply codes (layup.cpp)
// ---------------------------------------------------------------------------
//
// Formal layer n of a laminate is its n-th IT_FLAYER child, counted from 0
// (formal layer 0 is the top). A group is a start (MOD_BLOCK), layers and
// nested groups, and one end (MOD_ANTISYMM_BAL to MOD_MULTIPLIER); the modifier
// codes are those of laminate/laminate.h. Ply position m of a ply list has the
// code "a" + m for m below 26, then two letters 'a' + m / 26, 'a' + m % 26
// ("ba" for 26); a p-layer's code has its first letter in upper case. All
// functions work on the current laminate and do nothing without one.

#include <string>
#include <vector>

// Writes the lay-up text of the current laminate's formal lay-up into its
// VRL_LaminateCode, for example "(0a/+45b/-45b)", "(0a/90b)S" or
// "(+45a/(0b/90c)3)": 0 and 90 without sign, other angles with their sign,
// "theta" and "-theta" for the theta markers, each followed by the layer's
// code; "[t=%g]" in the display unit of thickness after a layer whose ply has
// no nominal thickness, and then " [unit]" at the end. A lay-up that is one
// group gets no outer parentheses. A plain group end (MOD_STOP) ends the text.
// A text longer than 100 characters is stored as "-", a laminate without
// formal layers gets the empty text. The stored code of every p-layer met gets
// its first letter in upper case.
void FormatLayupText();

// Gives every layer record (MOD_REAL_LAYER) the code of the last position of
// its ply name in the ply list (VRL_PlyRefList, by the referenced plies'
// names, when flags has 0x20; else VRL_PlyNameList), upper-cased for a
// p-layer, and the same code to the last ply reference (IT_LAMPREF) of that
// name; a layer whose ply is not listed keeps its code. Unless flags has 4,
// every stack layer then takes the code of the formal layer named by its
// VRY_FLayerInd (none when that has none). Other bits are ignored.
void AssignPlyCodes(int flags);

// Empties VRL_PlyNameList and appends, in formal-layer order, the VRY_FPly of
// every layer record whose name is not in the list yet.
void RebuildPlyNameList();

// The code of ply-list position m (0 to 675), lower case; the empty text for
// any other m.
std::string PlyCode(int m);

// The rows of the ply-name list box: "<code> <name>" for each entry of
// VRL_PlyNameList, in order ("a P1", "b P2", ...).
std::vector<std::string> PlyNameListRows();

// Adds to the caller's double array (not emptied first): with withDefaults
// 0, 45 and 90, and with withTheta as well the markers 1000 and -1000; then
// the angle of every stack layer whose angle is defined. Each goes through
// AddUniqueSortedValue with absolute = withDefaults, except the markers, which
// keep their sign.
void CollectLaminateAngles(Array* angles, int withDefaults, int withTheta);

// Appends the value (its magnitude when absolute is non-zero) to the double
// array unless an element equals it exactly, then sorts the array ascending.
// Returns 1 when added, 0 when present (or when it cannot be stored).
int AddUniqueSortedValue(Array* angles, int absolute, double value);

// The rows of an angle list box for the array: "%g" of each angle in array
// order, followed at once by "%g" of its negative when withNegatives is set and
// the angle is neither 0 nor 90; the markers 1000 and -1000 get no numeric row,
// but when either is present "theta" and "-theta" end the list.
std::vector<std::string> AngleListRows(const Array* angles, int withNegatives);

// From a group start (direction +1) the index of its matching end, from a group
// end (direction -1) the index of its matching start, skipping nested groups;
// callers pass depth 0. Returns -1 when the walk leaves the formal lay-up.
int FindMatchingGroupMarker(int index, int direction, int depth);

// When formal layer index is a group end (MOD_ANTISYMM_BAL to MOD_MULTIPLIER),
// gives it the modifier and, unless multiplier is -1, the multiplier, and
// returns 1; otherwise returns 0 and changes nothing.
int SetGroupEndKind(int multiplier, int index, int modifier);

// The flag bits of UpdateLaminateAfterEdit. Callers combine them: 21 (stack,
// stiffness, text) after a batch or script lay-up edit.
enum LaminateUpdateFlag : int {
    LAU_STIFFNESS = 0x01,     // 2-D stiffness at angle 0, or VRL_SMClassif "-"
    LAU_PLY_CODES = 0x02,     // AssignPlyCodes with the same flags
    LAU_STACK = 0x04,         // RebuildLaminateLayers (1, 0)
    LAU_LAYUP_TEXT = 0x10,    // FormatLayupText
    LAU_CODES_BY_REFS = 0x20, // ply codes by VRL_PlyRefList
};

// Brings the current laminate's derived data up to date after its formal lay-up
// changed, by the flag bits in this order: ply codes (AssignPlyCodes with the
// flags, 0x40 added unless LAU_CODES_BY_REFS is set), the layer stack rebuilt
// unconditionally, the 2-D stiffness at angle 0 when every stack layer's ply has
// its in-plane constants (else VRL_SMClassif "-"), the lay-up text. Bit 8 is the
// lay-up editor's and does nothing here. Nothing happens without a current
// laminate.
void UpdateLaminateAfterEdit(int flags);

// Unlinks formal layer n from the current laminate and returns it with its
// sibling link cleared; the caller owns it (deletes it with FreeItem or links
// it elsewhere). When it was the current IT_FLAYER item, that and the current
// items of its child types are cleared first. Null when there is no formal
// layer n.
Handle DetachFormalLayer(int n);

// ---------------------------------------------------------------------------
// Laminate type text and symmetry tests (laminatetype.cpp)
// ---------------------------------------------------------------------------

// The layer-kind flag bits of CountLayerKinds.
enum LayerKindFlag : int {
    LK_HOMOGENEOUS = 0x04,      // VRP_Physical 3
    LK_REINFORCED = 0x08,       // 4
    LK_HONEYCOMB_CORE = 0x10,   // 2
    LK_HOMOGENEOUS_CORE = 0x20, // 1
    LK_ADHESIVE = 0x40,         // 5
    LK_METAL_CORE = 0x80,       // 6
};

// The physical class (VRP_Physical, 0 for a layer without ply) of the ply of
// each of the first n stack layers of the current laminate, in order; the
// caller passes at most the number of stack layers.
std::vector<int> GetLayerKindArray(int n);

// The same, after the stack has been built when it was missing.
std::vector<int> GetLayerKindArrayRebuilt(int n);

// Counts the first n kinds: homogeneous cores (1), honeycomb cores (2) and face
// layers (3, 4, 5), and returns the LayerKindFlag bits of the kinds met. A
// metal core (6) stops the count at once: metalCore 1, faces 0, result
// LK_METAL_CORE. Other kinds count nothing.
int CountLayerKinds(int* faces, int* homogeneousCores, int* honeycombCores, int* metalCore,
                    const int* kinds, int n);

// The text of the laminate type, borrowed from the text table: sandwich for a
// metal core; solid without core; mixed when both core kinds occur, a core
// layer is the first or last layer, or the core layers are not one block of
// one ply (and, unless the core ply's VRP_Mechanical is 1 or 2, of one
// angle); sandwich otherwise. Reads the stack layers of the current laminate.
const char* GetLaminateTypeText(int homogeneousCores, const int* kinds, int honeycombCores,
                                int metalCore, int n);

// The type text followed, for each flag bit present in the order reinforced,
// homogeneous, honeycomb core, homogeneous core, adhesive, metal core, by ";"
// and the kind's text.
std::string AppendLayerKindTexts(const char* typeText, int flags);

// The type text of the current laminate with its kind texts (the stack is
// built first when missing); the empty text without a current laminate or
// without layers.
std::string GetCurrentLaminateTypeText();

// The getter of VRL_LaminateClass (installed by InitStore): before a read of
// the class of a laminate of the current case whose layer stack is built,
// stores the type text of its stack (GetCurrentLaminateTypeText with the
// laminate current) in VRL_LaminateClass, then puts every current item of the
// case back; nothing else of the laminate changes. A laminate without stack,
// outside the current case, or read while the text is being made keeps the
// text it holds. Returns null, so the
// read takes the stored text.
void* GetLaminateClassText(Handle* laminateCell);

// Bit 1 when every mirrored pair (i, n - 1 - i) is 0 and 90 or 90 and 0 and n
// is even (antisymmetric cross-ply), bit 2 when every pair has opposite angles
// (antisymmetric angle-ply), bit 4 when every pair is one or the other; 0 at
// once when a pair differs in ply or thickness. An odd middle layer is not
// looked at. Exact comparisons.
int ClassifyLayupSymmetry(const Array* angles, const Array* plies, const Array* thicknesses);

// 1 when every angle is exactly 0 or 90 (also for no layers), else 0.
int IsCrossPlyLayup(const Array* angles);

// 1 when every mirrored pair of layers has exactly the same angle, ply and
// thickness (also for 0 or 1 layers), else 0.
int IsSymmetricLayup(const Array* angles, const Array* plies, const Array* thicknesses);

// ---------------------------------------------------------------------------
// Load parts and load predicates (loadpredicates.cpp)
// ---------------------------------------------------------------------------
//
// A loading (IT_LOADING) owns a constant part (IT_LOADPART with VRD_Part 1)
// and a variable part (VRD_Part 0); the first child of that VRD_Part, in
// sibling order, is the part. A component is set when it is defined (not
// DBL_MAX) and not 0. The predicates read only and answer 1 or 0.

// Sets VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3 of the
// current load part to 0 and VRD_dz and VRD_h to undefined; nothing without
// a current load part.
void ZeroLoadPartComponents();

// The same on the given load part; nothing for a null part.
void ResetLoadPartComponents(Handle part);

// 1 when one of VRD_f1 .. VRD_f3, VRD_q1, VRD_q2, VRD_m1 .. VRD_m3, VRD_dz,
// VRD_h of the part is set, else 0 (also for a null part).
int PartHasExternalLoad(Handle part);
// 1 when VRD_tt or VRD_tb is defined (0 counts as a load).
int PartHasThermalLoad(Handle part);
// 1 when VRD_mt or VRD_mb is defined (0 counts as a load).
int PartHasMoistureLoad(Handle part);
// 1 when the part has a thermal load and VRD_tb differs from VRD_tt as stored
// (a defined and an undefined value differ).
int PartHasThermalGradient(Handle part);
// 1 when VRD_q1 or VRD_q2 is set.
int PartHasTransverseShear(Handle part);

// The tests of the current loading's constant or variable part; 0 without a
// current loading or without that part.
int HasConstExternalLoad();
int HasVarExternalLoad();
int HasConstThermalLoad();
int HasVarThermalLoad();
int HasConstMoistureLoad();
int HasVarMoistureLoad();
// The variable part's test, and when that is 0 the constant part's.
int HasThermalGradientLoad();
int HasTransverseShearLoad();
// 1 when VRD_Type of the current loading is 3 (normalized stresses).
int IsCurrentLoadingStressType();
// 1 when VRD_Distribution of the constant or of the variable part is not 0.
int HasLoadDistribution();

// ---------------------------------------------------------------------------
// Ply data brought by a case file (plyreading.cpp), allowables completion
// (allowables.cpp), old price fields (prices.cpp) and ply interfaces
// (plyinterfaces.cpp)
// ---------------------------------------------------------------------------

// When the ply's own VRP_StatVarName table (read directly) has entries and no
// environment of the ply has any VRPV_StatVarName entry, copies the ply's own
// VRP_Distribution, VRP_StdDev and VRP_StatVarName element by element into the
// counterpart tables of every environment; otherwise nothing. Nothing for an
// item that is not a ply.
void MigratePlyStatisticalData(Handle ply);

// Sets each double of PlyNativeVars in the ply's own storage to undefined and
// empties each table there, directly, without the redirection. Returns the
// number of list entries handled (0 for an item that is not a ply); a list
// entry of another storage kind gives "PlyEnvironment_ClearNativeVars() error!".
int PlyEnvironment_ClearNativeVars(Handle ply);

// For every environment of the ply, empties VRPV_StatVar and fills it with the
// variable number (GetVarId, -1 for an unknown name) of each name of
// VRPV_StatVarName, in order.
void RebuildPlyStatVarIds(Handle ply);

// Selects the ply's environment at the temperature and moisture and the
// strength set of the name in it (a null name means "Nominal"), and returns the
// environment. With an environment there (FindPlyEnvironment) the ply's
// VRP_Env_Temp and VRP_Env_Moist select it, and when it has no type-1 set of
// the name CreateInterpolatedStrengthSets adds the pair. Without one, and
// unless both values are undefined, CreateInterpolatedPlyEnvironment makes a
// generated environment there and CreateInterpolatedStrengthSets its pair of
// sets. The environment's VRPV_StrengthSetName then selects the name and each
// of the ply's IT_STRESS items is completed (ResolvePlyStressType); the
// current items stay as they were. Values the data environments cannot
// determine are named in one message (ReportUndeterminedPlyValues). Returns
// null, changing nothing, for an item that is not a ply or when there is no
// environment at two undefined values.
Handle FindOrCreatePlyEnvironment(Handle ply, const char* strengthSetName, double temperature,
                                  double moisture);

// One data point of an interpolation: a condition and the value there.
struct PlyDataPoint {
    double temperature;
    double moisture;
    double value;
};

// Writes the double variable of the item at (temperature, moisture) from the
// points. When only the temperatures (or only the moistures) vary, linearly
// through the two neighbouring points, extrapolating on the end segments; when
// both vary, on the plane through three points, or for four or more by
// natural-neighbour gridding, which extrapolates outside the points' hull
// towards their least-squares plane. Returns 1 when written; 0, writing
// nothing, for fewer than two points or an undefined target; -1, writing
// nothing, when the points cannot determine a value: two of them coincide,
// two vary in both coordinates, all lie on one line in (temperature,
// moisture), one target coordinate is undefined, or the gridding fails.
int InterpolatePlyValue(Handle item, int var, const std::vector<PlyDataPoint>& points, double temperature,
                        double moisture);

// Creates a generated environment (VRPV_type 1) at the condition, named after
// an environment at the same condition of a ply of the current case
// (FindEnvironmentInCasePlies) or "interp./extrap.", selects it on the ply and
// interpolates each of its eighteen values over the ply's data environments
// whose condition and value are defined (InterpolatePlyValue); the
// statistical tables stay empty. The environment is appended as the ply's last
// child and returned. The names of values left undefined by unusable points
// are appended to *undetermined, or reported at once when it is null. Null,
// changing nothing, for an item that is not a ply.
Handle CreateInterpolatedPlyEnvironment(Handle ply, double temperature, double moisture,
                                        std::vector<std::string>* undetermined = nullptr);

// Selects the name (null: "Nominal") in the environment and appends to it a
// type-1 and then a type-0 strength set of that name, each allowable
// interpolated at the environment's condition over the last set of that name
// and type of each data environment of the ply. Undetermined values as for
// CreateInterpolatedPlyEnvironment. Nothing for a wrong item type.
void CreateInterpolatedStrengthSets(Handle environment, const char* name, Handle ply,
                                    std::vector<std::string>* undetermined = nullptr);

// Tells the user which values of the ply at the condition (in display units)
// the data points could not determine; nothing for an empty list.
void ReportUndeterminedPlyValues(Handle ply, double temperature, double moisture,
                                 const std::vector<std::string>& names);

// The first environment of a ply of the current case, plies in child order, at
// exactly the temperature and moisture; null when there is none.
Handle FindEnvironmentInCasePlies(double temperature, double moisture);

// 1 when any of the strength set's 36 allowables is defined, else 0 (also for
// an item that is not a strength set).
int StrengthSetHasData(Handle set);

// 1 when an environment of the ply defines one of its eighteen values or has a
// strength set with data, else 0 (also for an item that is not a ply).
int PlyEnvironmentsHaveData(Handle ply);

// Completes an allowables item (IT_STRESS) by its VRS_Type: 0 by
// CompleteUltimateAllowables, 1 by CompleteFirstFailureAllowables; any other
// type gives "Cannot resolve stress type" and changes nothing. Nothing for a
// null item or one that is not an IT_STRESS item.
void ResolvePlyStressType(Handle item);

// For each of the nine components (1t, 1c, 2t, 2c, 12, 3t, 3c, 31, 23) of a
// first-failure item under a ply: with the ply's modulus M of the component
// usable (defined, not -DBL_MAX, not 0) the completed stress is the entered
// stress s and the completed strain s / M, or, without usable s, the entered
// strain e and e M; otherwise s and e as entered. When neither is given
// (undefined or 2.2250738585072014e-308) the component's entered and completed
// values of the ply's ultimate item (its first IT_STRESS child of type 0)
// become undefined. Reads and writes go through the accessors, so they follow
// the ply's selected environment and strength set.
void CompleteFirstFailureAllowables(Handle item);

// The checks of a ply's allowables items, component by component in the order
// 1t, 1c, 2t, 2c, 12, 3t, 3c, 31, 23 (a value 2.2250738585072014e-308 counts
// as not given).
//
// FirstFailureAllowablesGiven: 0 for a null item; else completes the item
// (ResolvePlyStressType) and answers 1 when a completed stress or strain of a
// component is given.
int FirstFailureAllowablesGiven(Handle item);
// The stress field id (181, 190, 184, 193, 226, 187, 196, 232, 229) of the
// first component whose completed ultimate stress is defined and below the
// completed first-failure stress (an undefined one is above every value);
// 0 when there is none.
int UltimateStressBelowFirstFailure(Handle firstFailure, Handle ultimate);
// The strain field id (182, 191, 185, 194, 227, 188, 197, 233, 230) of the
// first component without completed ultimate stress whose completed ultimate
// strain is below the first-failure one; 0 when there is none.
int UltimateStrainBelowFirstFailure(Handle firstFailure, Handle ultimate);
// The strain field id of the first component whose entered ultimate stress and
// strain are both given and whose secant modulus stress / strain exceeds the
// ply's modulus of the component; 0 when there is none.
int UltimateSecantModulusTooLarge(Handle ultimate);

// For each component of an ultimate item: a defined entered stress or strain
// becomes the completed one; undefined entered values leave it as it is.
void CompleteUltimateAllowables(Handle item);

// When the object's old price (VRP_Price, VRFI_Price, VRMA_Price) is defined,
// copies it unchanged into the price per mass, area or volume that its unit
// code (0, 1, 2) names; another code copies nothing. A fibre's or matrix's old
// price then becomes undefined; a ply's stays. Nothing for an item of another
// type.
void SplitPlyPriceByUnit(Handle ply);
void UpgradeFiberPrice(Handle fiber);
void UpgradeMatrixPrice(Handle matrix);

// The n-th (from 1) ply interface of the current laminate, in child order,
// whose two ply names (VRPI_TopPlyName, VRPI_BottomPlyName) are nameA and nameB
// in either order (a null name counts as the empty text); null when fewer
// match.
Handle FindPlyInterface(const char* nameA, const char* nameB, int n);

// True when the ply interface lies between the two plies, in either order (a
// null name counts as the empty text).
bool PlyInterfaceJoins(Handle face, const char* nameA, const char* nameB);

// Links the unlinked items, in order, as the parent's last children. Nothing
// for a null parent.
void AppendChildChain(Handle parent, const std::vector<Handle>& items);

// Recreates the ply interfaces of the current laminate from its stack: one
// new IT_PLYINTERFACE item (appended, current) per pair of adjacent stack
// layers i and i + 1, with the layers, their indices and ply names, z halfway
// between them, and the interlaminar strength VRPI_ILSS (and, for two
// different plies, VRPI_G_IC, VRPI_G_IIC, VRPI_G_IIIC and VRPI_MMIP) of the last
// earlier interface of the same ply pair; the earlier interfaces are deleted.
// Values of ply pairs that no longer meet are dropped. Nothing without a
// current laminate.
void RebuildPlyInterfaces();

// RebuildPlyInterfaces for every laminate of the current case, each made
// current in turn (the last stays current).
void RebuildAllPlyInterfaces();

// Describes interface n of the current laminate, counted from 1 (between
// stack layers n and n + 1 counted from 1 at the top), into the caller's
// buffer of size bytes: the text of TXI_FMODE_INTFDESC for mode 0, of
// TXI_FMODE_INTFDES2 for mode 1, and for any other mode the buffer's own
// content, used as the format of n (int), the upper layer's VRY_Ltheta
// (double), its VRY_LCode (text, at most 11 characters), the lower layer's
// angle and its code. n below 1 writes "-". Returns 1 when the buffer was
// written; 0, leaving it unchanged, without a current laminate, when layer n
// or n + 1 does not exist, for a buffer of size 0, or when the buffer's own
// format does not take exactly those five arguments (it is never handed to
// printf then).
int FormatLayerInterfaceText(int mode, int n, char* buffer, size_t size);

// ---------------------------------------------------------------------------
// Laminate load dialog fields (loadfields.cpp)
// ---------------------------------------------------------------------------

// One row of the label table of the external load components: the label
// control (row labels 181, 184, 187, 290, 292, 294, 296, 333; column unit
// labels 288 for the in-plane and shear components, 289 for the bending
// ones), the load type 1 to 4 (VRD_Type), the component set 0 or 1
// (VRD_Choice), the label's format ("(%s)" takes the unit label of the
// quantity) and the quantity of the column (0 for the row labels).
struct LoadFieldLabelRow {
    int32_t control;
    int32_t loadType;
    int32_t componentSet;
    const char* format;
    int32_t quantity;
};

// The 72 rows, no two with the same control, type and set, ended by a row
// of zeros.
constexpr int LOAD_FIELD_LABEL_ROWS = 72;
extern const LoadFieldLabelRow LoadFieldLabel[LOAD_FIELD_LABEL_ROWS + 1];

// The quantity code of the first LoadFieldLabel row with the control,
// component set and load type; 0 when the table has none. Control 288 gives
// the quantity of the in-plane and shear components, 289 that of the bending
// components.
int GetLoadFieldQuantity(int control, int componentSet, int loadType);

// ---------------------------------------------------------------------------
// The fibre and matrix editor (fiberdialog.cpp, fiberproperties.cpp)
// ---------------------------------------------------------------------------
//
// FIBERDLG edits a fibre (user value IT_FIBER) or a matrix (IT_MATRIX): at
// message 4 a copy of the type's current item becomes current in its place
// (the working copy) and the name field 314 shows its name; OK commits the copy
// (CheckObjectNameGiven, StoreObjectName, CommitEditedObject, which ends the
// dialog with 111 or refuses and leaves it open); 313 runs the identification
// dialog; Cancel and close make the stored item current again and free the
// copy. When no copy can be made the editor says so and ends as Cancel. The
// buttons open the sub-dialogs, each on a nested copy of the working copy
// that its OK hands on and its Cancel or close drops, so that Cancel at any
// depth restores what that level opened with. Numbers are read with the field
// reader in the case's display units and stored in SI; "Units..." runs
// UNITSDIALOG and shows the fields again in the new units.

int FiberDlgProc(kvDialog* dialog, int code, intptr_t value);
// FIBERCOMPDLG and MATRIXCOMPDLG: diameter and density (matrix: density),
// written straight into the working copy on OK. Clearing the density of a
// constituent whose old price is per mass clears that price ("Fiber price will
// be cleared", "Matrix price will be cleared").
int FiberCompDlgProc(kvDialog* dialog, int code, intptr_t value);
int MatrixCompDlgProc(kvDialog* dialog, int code, intptr_t value);
// PRODUCTDLG (user value: the item type, fibre, matrix or ply; per area only
// for a ply with a valid thickness): manufacturer, type, specification,
// currency and one price on the basis of the checked button (per area 605,
// volume 606, mass 607). A price shown on a basis it cannot be shown on (per
// mass without a valid density, per area without a valid diameter, a matrix
// per area) opens as an empty price per volume; OK changes the three prices
// only when the price field or the basis was changed, and then keeps the one
// typed on the checked basis.
int ProductDlgProc(kvDialog* dialog, int code, intptr_t value);
// FIBERMATRIXMECHDLG (user value: the item type): the engineering constants
// 369 and expansion coefficients 375 with their data markers 370 and 368.
int MechDataDlgProc(kvDialog* dialog, int code, intptr_t value);
// FIBERENGCONSTDLG and MATRIXENGCONSTDLG: leaving a changed E, G or nu field
// of the isotropic plane (fibre: E_T, G_TT, nu_TT) completes the third from
// the other two (E = 2 G (1 + nu)); OK refuses constants that are not elastic
// (1 - nu_TT^2 - A - A (1 + 2 nu_TT) <= 0 with A = nu_LT^2 E_T / E_L) and a
// matrix nu outside 0 <= nu < 0.5.
int FiberEngConstDlgProc(kvDialog* dialog, int code, intptr_t value);
int MatrixEngConstDlgProc(kvDialog* dialog, int code, intptr_t value);
// FIBEREXPCOEFDLG and MATRIXEXPCOEFDLG: thermal and moisture expansion.
int FiberExpCoefDlgProc(kvDialog* dialog, int code, intptr_t value);
int MatrixExpCoefDlgProc(kvDialog* dialog, int code, intptr_t value);
// PLYOPERENV for a fibre, matrix or ply (user value: the item type): the operating
// temperature and pressure ranges, each read with ReadMinMaxFields.
int OperEnvDlgProc(kvDialog* dialog, int code, intptr_t value);
// PROCESSINGDLG of a matrix or ply (user value: the item type):
// applicability codes (Set/Clear 383 or a double
// click marks a row with '>'), curing temperature and pressures, and a
// processing comment of at most 200 characters.
int ProcessingDlgProc(kvDialog* dialog, int code, intptr_t value);

// Sets the data markers of FIBERDLG from the current item of the type, and
// enables the processing button and marker for a matrix only.
void UpdateFiberDlgMarkers(kvDialog* dialog, int type);

// With mark set, sets the markers 370 (engineering constants) and 368
// (expansion) of the dialog and returns 0; without, 1 when any engineering
// constant or expansion coefficient of the type's current item is defined
// (or there is no current item), else 0.
int HasMechanicalData(kvDialog* dialog, int type, int mark);

// Reads a minimum and a maximum field in the display unit of the minimum
// variable's quantity and stores both (either may be undefined) into the
// current item; 1 when stored. 0, storing nothing, after the field reader's
// message on a bad field or "Minimum value must not exceed maximum value"
// when both are given and the maximum is below the minimum; the focus is on
// the offending field (the minimum for the order).
int ReadMinMaxFields(kvDialog* dialog, int minimumId, int maximumId, int minimumVar, int maximumVar);

// Fills combo box 392 with the core cell forms of VRP_CoreCellForm in code
// order and shows the current ply's form; returns 0.
int FillCoreCellFormCombo(kvDialog* dialog);

// Registers the editors' dialog templates (the main window calls it when it
// registers its own).
void RegisterEditorTemplates();

// ---------------------------------------------------------------------------
// The laminate load editor (loaddialog.cpp, loadcomponents.cpp)
// ---------------------------------------------------------------------------
//
// LOADDLG edits a loading (IT_LOADING) on a working copy made current in the
// stored loading's place at message 4, as FIBERDLG does; the copy always gets
// its constant and variable load parts (created with zero components when
// missing), so Cancel leaves a stored loading without parts as it was. The
// four type buttons set VRD_Type; a change while external components exist
// asks first and, confirmed, resets the components of both parts. OK refuses
// a loading whose variable part carries no external, thermal or moisture load
// ("Variable load must be specified"), then commits the copy; a design
// specification naming the loading is marked changed once it is committed.
// Nothing the sub-dialogs do reaches the case before that commit.
int LoadDlgProc(kvDialog* dialog, int code, intptr_t value);

// THERMALLOADDLG (user value 286 thermal, 123 moisture): the top and bottom
// values, equal when "Constant through the thickness" is checked, written on
// OK into the chosen part (Constant or Variable) of the working copy while
// the other part loses its values; only one of the two given is refused with
// the text of TXI_GEN_VALUE_NEEDED.
int ThermalLoadDlgProc(kvDialog* dialog, int code, intptr_t value);

// LAMLOADSTATDLG: the distribution and coefficient of variation of each part,
// a coefficient in 0 < c <= 1 and required with a distribution. The fields of
// a part without load are disabled.
int LoadStatisticsDlgProc(kvDialog* dialog, int code, intptr_t value);

// VARIABLE1DLG: the eight external components of the variable part (user
// value 0, on a nested copy of the loading that OK hands to LOADDLG and
// Cancel drops) or of the given constant part (user value: the part, opened
// by "Constant part..." without a copy of its own). Labels, units and enabled
// fields follow LoadFieldLabel for the loading's type and the part's
// component set; a part of component set 1, or of a load type outside 1 to 4,
// keeps its components. Empty fields store 0; a part left without components
// loses its distribution.
int LoadComponentDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// The laminate editor (laminatedialog.cpp)
// ---------------------------------------------------------------------------
//
// LAMINATEDIALOG edits a laminate on a working copy made current in the
// stored laminate's place at message 4, as FIBERDLG does, and makes the ply
// that was current when it opened current again when it ends. OK refuses a
// laminate without stack layers (TXI_GEN_NO_LAYERS_IN_LAMINATE), then commits
// the copy with the laminate checks and brings the plates up to date. The
// buttons open the lay-up editor (the copy's layer results go after its OK),
// the reference environment (the copy's load responses and laminate results
// go after its OK), the interlaminar data, the comment, the keywords and the
// extension variables; markers show which groups hold data. Nothing they do
// reaches the case before the commit.
int LaminateDlgProc(kvDialog* dialog, int code, intptr_t value);

// REFENVDLG: the reference temperature VRL_Tr and moisture content VRL_mr of
// the current laminate, in the case's units; OK stores both, or nothing after
// a field's message.
int RefEnvDlgProc(kvDialog* dialog, int code, intptr_t value);

// INTERLAMINARSHEARSDLG (interlaminardialog.cpp): one row per pair of plies
// that meet in the current laminate (the laminate editor's working copy),
// with its interlaminar shear strength, mode I to III toughness and
// mixed-mode parameter in the case's units; a same-ply pair shows the ply's
// own toughness, disabled, and keeps only its strength. OK writes each row
// into every interface of its pair, and with "Apply to all laminates" into
// those of every laminate of the case (each marked changed). A malformed
// field keeps the row's values, with the field's message, and the dialog
// stays open; Cancel writes nothing.
int InterlaminarShearDlgProc(kvDialog* dialog, int code, intptr_t value);

// The first ply interface of the current laminate between the two plies (by
// their VRP_Name, in either order); null when none or a ply is null.
Handle FindPlyInterfaceOfPlies(Handle plyA, Handle plyB);

// ---------------------------------------------------------------------------
// The lay-up editor (layupdialog.cpp)
// ---------------------------------------------------------------------------
//
// LAYUPDLG edits the formal lay-up of the current laminate (the laminate
// editor's working copy) and keeps a backup of it that Cancel and close put
// back in its place. Add inserts a layer of the selected ply, thickness and
// angle before the selected row (or at the end); Cut, Copy and Paste move
// rows through the editor's clipboard; Symm. Even, Symm. Odd, Antis.balanced
// and Multiply enclose the selected rows in a group or change the kind of a
// selected group end; Expand replaces a group by its plain layers; P-layer
// toggles the p-layer mark. Every refusal is a message that leaves the lay-up
// unchanged: no ply, thickness or angle, an angle that is no number or lies
// outside -90 to 90 (-90 is stored as 90), no or a broken selection, a
// multiplier below 2, theta and p-layers mixed. OK refuses a lay-up without
// layers or of p-layers only, then sets the laminate type, rebuilds the ply
// interfaces and drops the laminate's results.
int LayupDlgProc(kvDialog* dialog, int code, intptr_t value);

// SIMPLIFYDLG (user value: the lay-up view or null): runs the rule engine's
// lay-up simplification on the current laminate and shows the lay-up text
// before and after; Cancel and close put the lay-up back.
int SimplifyDlgProc(kvDialog* dialog, int code, intptr_t value);

// Brings the current laminate up to date (UpdateLaminateAfterEdit with the
// flags), refreshes a pinned-up lay-up view, refills the lay-up list when the
// flags have 8, and shows the labels again (RefreshLayupDlg).
void RefreshLayupAfterChange(int flags, kvWidget* view, kvDialog* dialog);

// Shows the current laminate's layer count, thickness, areal mass,
// classifications, type text (also stored in VRL_LaminateClass) and lay-up
// text in the lay-up editor's labels.
void RefreshLayupDlg(kvDialog* dialog);

// CHANGEPLIESDLG (user value: the SelectRequest whose result is the
// laminate's ply list): "Switch" puts the ply selected in the left list on
// the selected row of the laminate's plies; OK gives every layer of each
// switched row's old ply the new ply (each layer once, so that switching two
// rows crosswise exchanges the plies) with its nominal thickness, and
// rebuilds the ply lists; Help, Cancel and close apply nothing.
int ChangePliesDlgProc(kvDialog* dialog, int code, intptr_t value);

// 1 when no layer of the current laminate's formal lay-up uses the ply of
// that name, else 0.
int IsPlyUnusedInLayup(const char* name);

// The list fillers: list 146 with LayupListLines, list 202 with
// PlyNameListRows, the angle list with AngleListRows of the array.
void LayupListFill(kvDialog* dialog);
void FillPlyNameListWidget(kvDialog* dialog);
void FillAngleListWidget(const Array* angles, int listId, kvDialog* dialog, int withNegatives);

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// The extension-variable dialogs (extvardialogs.cpp). Both list the
// extension variables of an object as rows "name, value, unit, data type,
// saved" and Apply reads the value field 572 into the selected variable: a
// double in its display unit (an empty field or "-" clears it), an int as the
// integer reader takes it (empty gives 2147483647), a text as typed (empty
// clears it). A value that is no number is refused with a message that names
// the variable and quotes the text; nothing is stored.
//
// USEREXTVARDLG, command 2096: every object of the case whose type has
// extension variables (and an object name; the options item always), or the
// single row "No applicable objects in case". Apply edits a copy of the
// selected object; OK commits the copies (laminates first) through
// CommitEditedObject, the options item by ReplaceItem, drops a copy whose
// commit is refused and ends with 111; Cancel and close drop every copy.
int UserExtVarDlgProc(kvDialog* dialog, int code, intptr_t value);

// OBJEXTVARDLG, user value: the object an editor edits. Lists the variables
// case files keep, every variable with "Show all" (252) checked; Apply writes
// into the object itself. OK keeps the values. Cancel and close put a backup
// taken at message 4 in the object's place (ReplaceItem, which frees the
// object) and make it current, so the caller takes the current item of the
// type afterwards, not the handle it passed. Without an object, or when no
// backup can be made, the dialog ends as Cancel at once.
int ObjExtVarDlgProc(kvDialog* dialog, int code, intptr_t value);

// Before imported objects (a handle Array; null lists none) replace objects
// of the current case: a MULTINOTE lists the objects of the case with the type
// (the laminate kinds as laminates) and name of an imported object, grouped by
// type, and a second one the objects that use them (CollectDependentItems).
// Returns 1 to go on (also when nothing is replaced), 0 when a note was not
// closed with OK (in a batch run no note is).
int ShowImportConflictNote(const Array* items);

// CASEENVIRONMENTDLG, command 2053 (caseenvironment.cpp): the case
// environment (a temperature and moisture at the top and the bottom, from an
// environment of the case's plies or typed, and a strength set) and per listed
// ply (the plies with environments) its status against it: "match" (a data
// environment within 1e-8 there with the set), "interp./extrap." or "forced"
// (set by hand with CASEENVPLYSETDLG, "Ply setting..."; a locked ply keeps
// its setting). Apply reads the fields with the field reader and recomputes
// the statuses; OK, enabled only after Apply or a ply setting, stores the case
// environment, deletes the listed plies' generated environments and selects
// each ply's environment and strength set with FindOrCreatePlyEnvironment,
// marks the plies, laminates and case changed and ends with 111. A bad field
// refuses OK with the field reader's message. Cancel changes nothing.
int CaseEnvironmentDlgProc(kvDialog* dialog, int code, intptr_t value);
// CASEENVPLYSETDLG, user value: the row of the ply in the case environment
// dialog's list; OK sets the ply's environment, strength set and lock there.
int CaseEnvPlySetDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// The ply editor (plydialog.cpp, plypages.cpp)
// ---------------------------------------------------------------------------
//
// PLYDIALOG edits the current ply on a working copy made current in the
// stored ply's place, as FIBERDLG does: at message 4 the copy loses its ply
// results, gets a first-failure and then an ultimate allowables item when it
// has none, and the nominal environment with its eight strength sets (filled
// from its allowables) when it has no environment. The physical radios (1309
// reinforced unidirectional, 315 reinforced other, 316 homogeneous, 751
// adhesive, 317 honeycomb, 318 foam core) and the mechanical radios (319
// orthotropic, 321 transversely isotropic in 2-3, 320 in 1-2, 322 isotropic)
// clear or copy the data that the change makes meaningless, asking first where
// data would be lost; "No" puts the previous radio back and changes nothing.
// The buttons open the pages, each on a nested copy that its Cancel drops. OK
// refuses an empty name, asks (OK/Cancel) when the in-plane constants are
// missing or out of range, commits the copy (CommitEditedObject, which may
// refuse and leave everything as it was), rebuilds the laminates' ply
// references, derives the generated environments anew and selects again the
// environment and strength set the ply had when the dialog opened (else the
// first environment and its first set). Cancel and close change nothing.
int PlyDlgProc(kvDialog* dialog, int code, intptr_t value);

// 1 when the ply has composition data: thickness, density or areal mass, or
// by its kind the honeycomb cell data or the reinforcement data; else 0
// (also for a null ply).
int CheckPlyKindConstantsGiven(Handle ply);
// With show set: the label shows the yes or no data mark by whether a
// variable of the -1 ended list is defined on the current item of its type
// (AnyVarDefined), and the result is 0; with show 0 only that answer.
int UpdateDataMark(kvDialog* dialog, int label, int show, const int* vars);
// The mechanical data marks of MECHANICALDLG (engineering 370, expansion 368,
// conductivity 285, toughness 1530, first failure 371, ultimate 373,
// statistics 1228) of the current ply; with show 0 nothing is shown and the
// first non-zero answer is returned (1 when any of them has data).
int UpdateMechanicalDataMarks(int show, kvDialog* dialog);
// Makes the current ply's first allowables item of the type current and
// answers whether it holds data (types 0 and 1, FirstFailureAllowablesGiven)
// or 1 (other types); without one: 0, or with create a new item of the type
// under the ply (current) and 1.
int FindPlyStressItem(int type, int create);
// The data marks of PLYDIALOG for the ply.
void UpdatePlyDataMarks(kvDialog* dialog, Handle ply);
// 1 when the ply has no out-of-plane constant and its allowables items no
// completed out-of-plane allowable; else 0.
int PlyOutOfPlaneDataEmpty(Handle ply);
// Enables the mechanical radios the current ply's kind and data allow.
void EnableMechanicalBehaviourRadios(kvDialog* dialog);
// Copies the 1-direction and 12-plane constants and allowables of the ply
// into the other directions (not the conductivities), completes each
// allowables item and sets the behaviour to isotropic.
void MakePlyIsotropic(Handle ply);
// 1 when E_1, E_2, G_12 and nu_12 of the current ply are defined and within
// the limits of their quantities; else 0.
int PlyInPlaneConstantsValid();

// The pages of the ply editor. Each edits a nested copy of the current ply:
// OK reads its fields with the field reader in the case's display units into
// the copy and hands it on (111); a refused field keeps the page open with
// the values read before it; Cancel and close drop the copy. "Units..." reads
// the fields as OK does, then shows them again in the units chosen.
//
// HONEYCOMBDLG, REINFORCEDDLG (user value: the physical radio, 1309 or 315,
// which chooses the reinforcement forms offered) and PLYPHYSICALDLG: thickness,
// density and areal mass, which complete each other when two are typed and
// must agree within 1e-6 kg/m^3 when all three are given (an areal mass needs
// a thickness or a density); fibre volume fraction and directionalities
// (f_1 + f_2 <= 100 %) and the form; the honeycomb cell diameter, wall
// thickness and form. Removing the thickness of a ply priced per m^2, or the
// density of one priced per kg, clears the price ("Ply price will be
// cleared").
int CompositionDlgProc(kvDialog* dialog, int code, intptr_t value);
// MECHANICALDLG: the environment list (the data environments of the ply and
// then of every ply of the case, one entry per condition) selects the
// environment the data pages edit, creating it with the default strength
// sets when the ply lacks it; the buttons open the data pages; the marks
// follow the data. OK keeps, Cancel drops everything edited through it.
int MechanicalDlgProc(kvDialog* dialog, int code, intptr_t value);
// ENGINEERINGDLG: the nine engineering constants, the fields the behaviour
// makes dependent disabled and following their masters; leaving a changed
// field of the isotropic plane completes its E, G and nu. OK refuses
// inadmissible constants (E_1/E_2 - nu_12^2 <= 0 and the three others) and
// clears the ultimate allowables below their first-failure values.
int EngineeringDlgProc(kvDialog* dialog, int code, intptr_t value);
// EXPDLG and THERMALCONDLG: expansion coefficients and conductivities, the
// dependent fields following their masters when a field is left.
int ExpansionDlgProc(kvDialog* dialog, int code, intptr_t value);
int ThermalConductivityDlgProc(kvDialog* dialog, int code, intptr_t value);
// MOISTDIFFDLG: D_0, C_0 (a temperature) or the activation energy
// E_0 = R (C_0 + 273.15), each completing the other, and the maximum moisture
// content a and exponent b.
int MoistureDiffusionDlgProc(kvDialog* dialog, int code, intptr_t value);
// PLYOPERENV of a ply: OperEnvDlgProc on the current ply.
int PlyOperEnvDlgProc(kvDialog* dialog, int code, intptr_t value);
