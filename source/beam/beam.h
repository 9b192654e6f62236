// Beams and cross sections: the objects, shapes and thin-wall rules of beam and
// stiffener cross sections, their beam properties, the response and wall
// failure of stiffener sections, beam loads, the closed-form beam formulas and
// analyses, and the failure margins of a beam's wall laminates.
//
// This is the public header of source/beam: it declares what other folders may
// call.
#pragma once

#include "gui/app.h"

#include <cstdint>

#include "store/store.h"

#include <array>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Cross-section objects, shapes and thin-wall rules (crosssection.cpp)
// ---------------------------------------------------------------------------

// The shape kinds of VRCS_Type.
enum CrossSectionKind : int {
    CS_NONE = 0,
    CS_STRIP = 1,
    CS_CIRCULAR = 2,
    CS_ELLIPTIC = 3,
    CS_RECTANGULAR = 4,
    CS_ISECTION = 5,
    CS_STIFF_T = 6,
    CS_STIFF_I = 7,
    CS_STIFF_C = 8,
    CS_STIFF_Z = 9,
    CS_HAT_BONDED = 10,
    CS_HAT_INTEGRAL = 11,
};

// The lay-up class bits of a laminate's classification text.
enum LaminateClassBit : int {
    LC_ANTISYMMETRIC = 1,
    LC_BALANCED = 2,
    LC_CROSSPLY = 4,
    LC_GENERAL = 8,
    LC_SYMMETRIC = 16,
    LC_UNSYMMETRIC = 32,
};

// 1 when every bit of the mask is in the laminate's class set, read from its
// VRL_LayUpClassif by case-sensitive search for the texts of TXI_LAM_CLASS_ASY
// (1), _BAL (2), _CRS (4), _GEN (8), _SYM (16, only when the text holds
// neither the antisymmetric nor the unsymmetric text) and _USY (32); else 0.
// A mask of 0 gives 1; a null laminate or one without text has the empty set.
int TestLaminateClass(Handle laminate, int mask);

// 1 when some laminate of the current case passes TestLaminateClass with the
// mask (tried in case order), else 0.
int HasLaminateOfClass(int mask);

// The wall predicates (1 suitable): a strip laminate has VRL_Type 0 or 3 and
// class 18 or 20; a tube wall or I flange VRL_Type 0 and class 2, 4 or 1; an I
// web VRL_Type 0 and class 18 or 20. 0 for a null laminate.
int IsLaminateSectionLaminate(Handle laminate);
int IsWallLaminate(Handle laminate);
int IsWebLaminate(Handle laminate);

// Derive the effective dimensions of the current cross-section from its
// entered ones and the thickness VRL_h of its wall laminates (found by name in
// the current case; a given laminate whose VRL_Name equals the wall's name
// stands in for it). For each outer/inner pair: only the outer entered gives
// inner = outer - 2 t, only the inner entered gives outer = inner + 2 t, both
// or neither change nothing; a wall without laminate leaves its pair alone.
// Circular: (a_o, a_i) with lm1. Elliptic: both pairs with lm1. Rectangular:
// (a_o, a_i) with lm2, (b_o, b_i) with lm1; square: a and b alike from the a
// inputs and lm1, the inner input governing. I: (b_o, b_i) with lm1. Nothing
// without a current cross-section.
void UpdateCircularSectionDims(Handle laminate);
void UpdateEllipticSectionDims(Handle laminate);
void UpdateRectSectionDims(Handle laminate);
void UpdateISectionDims(Handle laminate);

// The thin-wall checks of the section (laminates resolved as above): 0 as
// soon as a wall's thickness over its dimension exceeds the limit (0.1; 0.2
// for the I web over the flange width), else 1. A wall without laminate or an
// undefined dimension passes; a zero dimension with a wall fails. Circular:
// lm1/a_o; elliptic: lm1/a_o, lm1/b_o; rectangular: lm1/b_o, lm2/a_o; I:
// lm2/a_o (0.2), lm1/b_o.
int CheckCircularSectionLaminate(Handle section, Handle laminate);
int CheckEllipticSectionLaminate(Handle section, Handle laminate);
int CheckRectSectionLaminates(Handle section, Handle laminate);
int CheckISectionLaminates(Handle section, Handle laminate);

// 1 when the effective dimensions the shape needs are defined on the current
// cross-section: a_o (strip); a_o, a_i (circular); all four (elliptic and
// rectangular); a_o, b_o, b_i (I). 0 otherwise or without one.
int LaminateSectionDimsDefined();
int CircularSectionDimsDefined();
int SectionBoxDimsDefined();
int ISectionDimsDefined();

// 1 when the current cross-section has dimensions: for types 1 to 9 any of
// VRCS_ao, _ai, _bo, _bi, _w_b defined; for types 10 and 11 any of the hat
// values. 0 for type 0, types above 11 and without a current cross-section.
int CrossSectionHasDimensions();

// 1 when every variable the current cross-section's type requires is defined
// (none for type 0 and types above 11), else 0; 1 without a current one.
int CrossSectionLayoutComplete();

// ---------------------------------------------------------------------------
// Section properties (sectionprops.cpp)
// ---------------------------------------------------------------------------

// The data one section computation leaves for the section response, the wall
// analysis and the beam section failure. It belongs to the caller: a worker
// and the GUI thread each compute with their own.
//
// Slots, beam kinds 1 to 5: 0 a_o, 1 a_i, 2 b_o, 3 b_i, 4..6 VRCS_h1..h3,
// 7 EA, 8 EI_y, 9 EI_z, 10 GA_y, 11 GA_z, 12 k_y, 13 k_z, 14 A, 15 mass per
// length, 16 M, 17 Q, 18 w (set by the beam section failure). Stiffener kinds
// 6 to 9: 0 foot width, 1 cap width, 2 web height, 3..5 foot, cap, web
// thickness; foot, cap, web membrane stiffness 6..8, bending 9..11, shear
// 14..16, twisting 17..19, density 22..24; results 25 centroid height, 26
// lateral offset, 27 EA, 28 EI (web plane), 29 EI (lateral), 30 GA, 31 GJ,
// 32 BT, 33 mass per length, 34 RI, 35 RJ, 36 A, 37 k.
struct SectionWork {
    std::string names[4]; // section, laminates 1 to 3
    int kind = 0;
    std::array<double, 40> slots{};
    Handle section = nullptr;
    Handle laminates[3] = {nullptr, nullptr, nullptr}; // lm1, lm2, lm3
    Handle results[3] = {nullptr, nullptr, nullptr};   // their results at 0 degrees
    bool valid = false;                                // the results were computed (laminates found)
};

// The beam properties of the current cross-section into its result variables
// (VRCS_ExA ... VRCS_RJb; beam kinds 1 to 5 write the nine beam values,
// stiffener kinds 6 to 9 their set) and into work; VRCS_hCS becomes the
// section. Kinds 0, 10 and 11 compute nothing. Laminates are found by name in
// the current case (a beam section's unset lm2 or lm3 means lm1); a beam
// section whose needed wall laminate is missing, or whose needed dimensions
// are undefined, gets undefined results (work.valid false). Virtual plies and
// laminates made on the way are deleted. The current ply and laminate (those
// that existed) and VRG_PlyAngle, VRG_LamAngle (unless undefined) are restored.
// Nothing without a current cross-section (work.valid false).
void ComputeCrossSectionProperties(SectionWork& work);

// The evaluator of the VRCS_ result variables: the computation above with a
// work record of its own.
void ComputeCrossSectionProperties();

// Sets VRCS_ExA, _EIy, _EIz, _GyA, _GzA, _ky, _kz, _A and _mL of the section to
// undefined; the stiffener-only results stay. Nothing for a null item or one
// that is not a cross-section.
void ClearCrossSectionResults(Handle section);

// Sets every result of the section (the beam and the stiffener results) to
// undefined unless the evaluator computed them after the last change of any
// cross-section, laminate, layer, ply, ply environment or options item
// (judged by the store's change counts, so also within the second of the
// computation). Results the section holds without having been computed in
// this run (read from a case file, written by a script) count as stale.
// Nothing for a null item or one that is not a cross-section.
void DropStaleCrossSectionResults(Handle section);

// The mid-line perimeter of a tube of outer widths a, b and inner widths c, d.
double TubePerimeter(double a, double b, double c, double d);

// The curved-wall shear correction factor of a tube (outer a, b; inner c, d)
// with its shear and bending stiffness, for a wall of membrane term Ew,
// coupling term Bw and shear compliance a66: the inner shear-flow integral is
// carried along the outer sum (one pass of 360 one-degree steps).
double CurvedWallShearFactor(double a, double b, double c, double d, double GA, double EI, double Ew, double Bw,
                             double a66);

// The shear-flow integrand G(phi) of an elliptic wall with mid-line widths A, B.
double CurvedWallShearFlow(double phi, double A, double B, double Ew, double Bw);

// ---------------------------------------------------------------------------
// Stiffener section response and wall analysis (sectionresponse.cpp)
// ---------------------------------------------------------------------------

// The slots of the stiffener response array the callers pass (at least 21).
constexpr int STIFFENER_RESPONSE_SLOTS = 21;
// The texts of the wall analysis.
constexpr int STIFFENER_TEXTS = 9;

// The response of a stiffener section (kinds 6 to 9) of work to the element
// strains (at least 4: [0] centroid axial strain, [3] web-plane curvature) and
// forces (8: [0] N, [6] web-plane Q): result slots 1 Q, 2 cap force, 3 web
// force, 4 web strain-difference force, 6 largest and 7 smallest axial strain
// of the six points, 8 web shear stress 1.2 Q/(h_w b_w), 9..12 shear-flow
// coefficients, 13, 14 foot and cap mid-plane heights over the centroid. Other
// slots are not touched. Returns 1, or 0 (nothing written) when work holds no
// stiffener section.
int EvalSectionResponse(const SectionWork& work, const double* strains, const double* forces, double* result);

// EvalSectionResponse, then a first-ply failure analysis of each analysed
// point's wall laminate under the point's strains (slots 16 foot, 17 web, 18
// cap keep a value only when the new one is more critical, with its mode and
// layers in texts 6..8 and 3..5), the web and cap flange buckling reserve
// factors (20, 19) and the governing one (15, with its location text 2 and
// layers text 1). Texts are emptied first (text 0 stays empty). The temporary
// loadings are deleted; the current laminate's analysis results are dropped.
// Returns 0, writing nothing, when work holds no stiffener section.
int AnalyseSectionWallLaminates(const SectionWork& work, const double* strains, const double* forces, double* result,
                                std::string* texts);

// The web's critical line loads of compression, bending and shear (N_w, M_w,
// S_w) of a plate strip of height L with bending stiffness D (row order 11,
// 12, 16, 22, 26, 66). M_w is undefined (DBL_MAX) when its trial-length bound
// is not above 0.01 L or needs more than the capped number of trial lengths.
struct PlateStripBuckling {
    double compression;
    double bending;
    double shear;
};
PlateStripBuckling WebBucklingLoads(const double D[6], double L);

// ---------------------------------------------------------------------------
// Beam load parts (beamload.cpp)
// ---------------------------------------------------------------------------

// Converts an old single point load of the beam load part (the scalars VRB_P,
// VRB_a, VRB_b, VRB_i_a, VRB_i_b, VRB_centered) into row 0 of its point-load
// tables (VRB_aP, VRB_aa, VRB_ab, VRB_i_aa, VRB_i_ab, VRB_aCentered) when the
// tables are empty and one of VRB_P, VRB_a, VRB_b is defined; row 0 of VRB_i_aa
// and VRB_i_ab is undefined for a centred load; the scalars then become
// undefined and VRB_centered 0. Then stores the sum of the defined elements of
// VRB_aP (0 for none) in VRB_PSum. Returns 1 when it converted, else 0; 0, changing nothing, for a null
// item or one that is not a beam load part.
int UpdateBeamPointLoadSum(Handle part);

// The first load part of the current beam whose VRB_LdType holds every bit of
// the mask; null when none or without a current beam.
Handle FindBeamLoadPart(int mask);

// 1 when the current beam's transverse part (mask 14) has a defined non-zero
// VRB_P, qa, qb, ma or mb, or a row in VRB_aa; else 0.
int HasBeamTransverseLoad();

// 1 when the current beam's axial part (mask 1) has a defined non-zero VRB_Fx,
// VRB_dx or VRB_sx; else 0.
int HasBeamAxialLoad();

// Sets the current beam's VRB_ExLoadType: 1 axial, else 0 transverse, else 16.
// Nothing without a current beam.
void UpdateBeamExternalLoadType();

// Adjusts every point-load row of the current transverse load part from the
// length L0 to L: a centred row gets a = b = L/2 and undefined entered values;
// another row has a, b and its defined entered values scaled by L/L0. Nothing
// without a part, or for L0 of 0 or undefined.
void RescaleBeamPointLoads(double L0, double L);

// ---------------------------------------------------------------------------
// Beam formula library (beamformulas.cpp)
// ---------------------------------------------------------------------------

// The support conditions of VRB_BCond.
enum BeamSupport : int { BS_CC = 0, BS_SS = 1, BS_CS = 2, BS_CF = 3 };

// The slots of a beam context (slots 1, 3, 5, 6, 8, 19, 27, 28 unused).
enum BeamContextSlot : int {
    BC_a = 0,
    BC_b = 2,
    BC_L = 4,
    BC_x = 7,
    BC_A = 9,
    BC_m = 10,
    BC_EA = 11,
    BC_EIy = 12,
    BC_EIz = 13,
    BC_GzA = 14,
    BC_GyA = 15,
    BC_ky = 16,
    BC_kz = 17,
    BC_P = 18,
    BC_qa = 20,
    BC_qb = 21,
    BC_ma = 22,
    BC_mb = 23,
    BC_phi = 24,
    BC_psi = 25,
    BC_eta = 26,
    BEAM_CONTEXT_SLOTS = 29,
};

// The working record of one beam evaluation.
struct BeamContext {
    std::array<double, BEAM_CONTEXT_SLOTS> v{};
    int support = BS_CC;
    Handle beam = nullptr;
};

// The context of the current beam, its transverse load part and the current
// cross-section (the section values read through their evaluator); a missing
// item leaves its slots 0, an undefined value counts as 0.
BeamContext CreateBeamContext();

// Slots ky, kz, phi, psi, eta from the options' VRG_beam_shear, VRG_beam_kz,
// VRG_beam_ky (or the section's VRCS_kz, VRCS_ky when undefined): with shear
// off ky = kz = 0, phi = psi = 1, eta = 0; eta = EIy/(kz GzA), 0 when kz GzA is 0.
void LoadBeamShearSettings(BeamContext& context);

using BeamFormula = double (*)(const BeamContext& context, int side);
using FrequencyEquation = double (*)(double EI, double kGA, double L, double m, double omega);

constexpr int BEAM_FORMULA_COUNT = 48;
// Slots 0..35: quantity q (0 Q, 1 M, 2 w) of load component k (0 point load,
// 1 distributed load, 2 end moments) under support s at 9 s + q + 3 k, side 1
// the branch left of the point load, 0 the right one; 36..47: the end slope of
// k under s at 36 + 3 s + k (side 0 end A, 1 end B). The entries are the exact
// solutions of the shear-flexible beam (EI w_b'' = -M, w_s' = Q/kGA, Q = M'),
// except the slope at B of the distributed load under CS.
extern const std::array<BeamFormula, BEAM_FORMULA_COUNT> BeamFormulaTable;
// The frequency equation of each support (null for SS, which has a closed form).
extern const std::array<FrequencyEquation, 4> BeamFrequencyEquations;
// Euler buckling coefficients and next-root factors by support.
extern const std::array<double, 4> BeamEulerCoefficient;
extern const std::array<double, 4> BeamNextRootFactor;

// (betaA, betaB): the three slopes of the context's support summed.
std::array<double, 2> SumEndSlopes(const BeamContext& context);

// sqrt((sqrt(mu^2 + 4 lambda) + sign mu)/2) with lambda = m w^2/EI and
// mu = m w^2/kGA (0 for kGA = 0).
double ShearBeamWaveNumber(double m, double omega, double kGA, double EI, double sign);

// Frequency residuals of the clamped-clamped, clamped-simply supported and
// clamped-free beam.
double FreqEquationCC(double EI, double kGA, double L, double m, double omega);
double FreqEquationCS(double EI, double kGA, double L, double m, double omega);
double FreqEquationCF(double EI, double kGA, double L, double m, double omega);

// The circular frequency root of support s's equation from start (1 for 0) in
// plane 0 (EIy, kz GzA) or 1 (EIz, ky GyA). DBL_MAX at once when m, EI or L is
// not finite and positive, or when the stepping reaches its cap.
double FindFrequencyRoot(int plane, double start, const BeamContext& context, int support);

// The j-th circular frequency of the simply supported beam in the plane;
// DBL_MAX when m, EI or L is not finite and positive.
double SimplySupportedFrequency(const BeamContext& context, int plane, int j);

// ---------------------------------------------------------------------------
// Beam analyses (beamanalyses.cpp)
// ---------------------------------------------------------------------------

// The sample positions of the current beam and its transverse load part: 0, L
// and k L/50 below L - L/1000, each point-load position u inside the beam and
// u + L/500 unless within L/1000 of an existing point; ascending. Empty
// without a current beam or load part.
std::vector<double> BuildBeamSamplePoints();

// The shared sample list of the transverse analysis (the transverse
// specification dialog rebuilds it for each beam).
extern std::vector<double> BeamSamplePoints;

// 1 when 0 <= x and x is not above L (tolerance 5e-05) for the current beam.
int IsValidBeamPosition(double x);

// The evaluators of the beam results (current beam, load part, cross-section).
void EvalBeamNaturalFrequencies();
void EvalBeamBuckling();
void EvalBeamTransverseResponse();

// The extremes of one quantity over the sample points.
struct SampleExtremes {
    double min = DBL_INF, xMin = 0.0, max = -DBL_INF, xMax = 0.0;
};
SampleExtremes FindSampleExtremes(const std::vector<double>& x, const std::vector<double>& values);

// The values of quantity q (0 Q, 1 M, 2 w) at the points x: every point-load
// row, the distributed load and the end moments of the context's load part.
std::vector<double> SumBeamLoadResponse(BeamContext& context, int quantity, const std::vector<double>& x);

// ---------------------------------------------------------------------------
// Beam section failure at recovery points (sectionfailure.cpp)
// ---------------------------------------------------------------------------

// One recovery point's margins.
struct SectionPointRecord {
    double rf = DBL_MAX;
    double invRF = DBL_MAX;
    double ms = DBL_MAX;
    std::string failureMode = " ";
    std::string critLayers = " ";
    std::string name = " ";
};

// The state of one beam's section failure from its first to its last
// position: the records, the load rows and the virtual loading.
struct SectionFailureRun;

// Phase 1 (first position) prepares the run for work's kind and evaluates, 0
// evaluates a further position (an IT_BEAMRESX), 2 releases the run. Phases 1
// and 0 return the records of the kind's points in table order (valid until
// the next call); null for phase 2, a kind without points, or when work holds
// no valid section.
const std::vector<SectionPointRecord>* BeamSectionFailure(SectionFailureRun*& run, SectionWork& work, int phase,
                                                          Handle position);

// The number of recovery points of kind 1 to 5 (0 for others).
int SectionPointCount(int kind);

// The position value of point index of the kind; DBL_MAX for other kinds or
// an index outside the table.
double SectionPointPosition(int kind, int index);

// -10 followed by the position values of the current cross-section's kind.
std::vector<double> FillSectionPointPositions();

// ---------------------------------------------------------------------------
// Beam failure margins, axial analysis and summary rows (beamfailure.cpp)
// ---------------------------------------------------------------------------

// The evaluator of the wall failure variables (VRB_cs_loc ... VRB_Location,
// VRB_g_...): ends with the requested IT_BEAMFPF and the IT_BEAMFCR current.
void EvalBeamFailure();

// -10 for an angle below -10 or above 360 or equal to -10, or for a kind
// without locations; the angle when it is one of the kind's location angles;
// else the kind's first location angle.
double SnapSectionLocation(int kind, double angle);

// The axial analysis of the current beam (its first load part, the current
// cross-section).
void RunBeamAxialAnalysis();

// Summary rows of the case's IT_BRESMULTI (created when missing): each answers
// the new row index, or -1 without a current beam or cross-section.
int AddBeamSummaryRow();
int AddTransverseSummaryRow();
int AddFailureSummaryRow();
int AddAxialSummaryRow();
int AddFrequencySummaryRow();

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// The cross-section editor CROSSECDLG, run modally by the object commands
// with the current cross-section to edit and the user value 56: name, shape
// type, lay-out, keywords and comment, edited on an unlinked working copy
// that stays the current cross-section while the dialog is open (a lay-out
// dialog replaces it with its own copy on OK). OK commits it
// (CommitEditedObject, end code 111) once it is named and its lay-out
// complete; Cancel frees it and makes the stored cross-section current again.
int CrossSectionDlgProc(kvDialog* dialog, int code, intptr_t value);

// The steps of CROSSECDLG on the current cross-section: the type radios (type
// 0 shown as laminate/sandwich; only the shown type enabled once the section
// has dimensions), the lay-out and comment data marks, the checked radio into
// VRCS_Type (unchanged when none is checked), the whole init, and the
// "Lay-out..." action (the type's lay-out dialog after its suitable-laminate
// check).
void ShowCrossSectionTypeRadios(kvDialog* dialog);
void ShowCrossSectionMarks(kvDialog* dialog);
void StoreCrossSectionType(kvDialog* dialog);
void InitCrossSectionDlg(kvDialog* dialog);
void RunCrossSectionLayoutDlg(kvDialog* dialog);

// The lay-out dialogs CSLSLAYOUTDLG, CSCIRLAYOUTDLG, CSELLAYOUTDLG,
// CSRECLAYOUTDLG and CSILAYOUTDLG, run modally without user value on the
// current cross-section: they edit a copy of it, which on OK (laminates
// stored, dimensions read, complete and thin-walled) replaces the caller's
// copy, freed, and stays current (111); Cancel frees their copy and makes the
// caller's current again.
int LaminateSectionDlgProc(kvDialog* dialog, int code, intptr_t value);
int CircularSectionDlgProc(kvDialog* dialog, int code, intptr_t value);
int EllipticSectionDlgProc(kvDialog* dialog, int code, intptr_t value);
int RectSectionDlgProc(kvDialog* dialog, int code, intptr_t value);
int ISectionDlgProc(kvDialog* dialog, int code, intptr_t value);

// The beam editor BEAMLOADDLG, run modally by the object commands with the
// current beam and the user value 17: name, length, end supports, external
// load type and comment on a deep copy of the beam (with its load part,
// created with VRB_LdType 15 when it has none), committed on OK; its
// "Components..." opens the transverse (BEAMVLOADDLG) or axial (BEAMALOADDLG)
// page, each of which edits a copy of the load part (the axial page the part
// holding the axial component) that takes its place under the
// beam copy on OK. Cancel leaves the stored beam and its load part untouched.
int BeamLoadDlgProc(kvDialog* dialog, int code, intptr_t value);
int BeamTransverseLoadDlgProc(kvDialog* dialog, int code, intptr_t value);
int BeamAxialLoadDlgProc(kvDialog* dialog, int code, intptr_t value);

// The specification dialogs of the beam analyses, opened modelessly from the
// cross-section analysis menu: cross-section properties (CSANPROPERTIESDLG,
// kind 6), transverse load (CSANTRANSVERSELOADDLG, kind 7), axial load
// (CSANAXIALLOADDLG, kind 8, opened with a record whose clear function it
// calls and frees when it closes) and natural frequencies (CSANNATURALFREQDLG,
// kind 13). Each keeps its choices for the program run; OK checks
// applicability, computes the chosen combinations (reused while nothing
// changed) and runs the chosen report macro into a result window.
int CrossSectionPropDlgProc(kvDialog* dialog, int code, intptr_t value);
int BeamTransverseDlgProc(kvDialog* dialog, int code, intptr_t value);
int BeamAxialDlgProc(kvDialog* dialog, int code, intptr_t value);
int BeamNatFreqDlgProc(kvDialog* dialog, int code, intptr_t value);

// The open beam specification dialog, null when none is.
kvDialog* BeamSpecDialog();

// Puts the choices the beam specification dialogs remember back to their
// start values (for the tests and a new session).
void ResetBeamSpecDialogs();

// Registers the templates of the beam and cross-section dialogs and the beam
// analysis specification dialogs with the analysis menu. Called at start-up
// and by the tests; a second call changes nothing.
void RegisterBeamDialogs();
