// Laminate failure analysis: the failure-evaluation state and its result
// records, shared by the criteria, the failure-load search and the store's
// record grids.
#pragma once

// provisional: only the leading text and the three values of a result record;
// the record's full field list comes with the failure evaluation.
// A failure-evaluation result record of one point.
struct FailureResultRecord {
    char modeText[40]; // failure-mode text, "-" when none
    double rf;         // reserve factor
    double ms;         // margin of safety
    double invRf;      // inverse reserve factor
};

// provisional: only the point count; the laminate, layer, stresses, strengths
// and result tables of an evaluation come with the failure evaluation.
// The state of one laminate failure evaluation.
struct FailureEvalState {
    int pointCount; // evaluation points per layer: 3, or 5
};

// The evaluation in use; it points at the first-ply-failure state unless the
// degraded-laminate pass runs.
extern FailureEvalState* activeFailureState;

// ---- ply-class criteria, result clean-up, first-ply failure (criteria.cpp, deleteresults.cpp, fpf.cpp) ----

// The substitutions between the homogeneous-material and orthotropic forms of
// a criterion (registry indices). To orthotropic: 6 (Von Mises) becomes 2
// (Tsai-Hill), 8 becomes 1 and 7 becomes 0 (maximum stress and strain), 23
// (None) stays; to homogeneous: 1 becomes 8 and 0 becomes 7. Every other
// number passes unchanged.
int ToOrthotropicCriterion(int criterion);
int ToHomogeneousCriterion(int criterion);

// The criterion of the reinforced plies of the options item, unidirectional
// (unidirectional not 0: VRG_FFuncNUD) or other (VRG_FFuncN); in a
// multiple-criteria run (VRG_MultipleCrit 1) for the class it runs for
// (VRG_MultiFFPlyType 1 unidirectional, 12 other) element VRG_MultipleCritInd
// of VRG_FailureFunctionsI instead. 0 without an options item.
int GetReinforcedFailureFunc(int unidirectional);

// The failure criterion that the options item sets for plies of the class
// (classIndex = VRP_Physical - 1: 0 core, 1 honeycomb core, 2 homogeneous, 3
// reinforced, 4 adhesive, 5 metal sandwich), the mechanical behaviour
// (VRP_Mechanical; 1 and 2 are isotropic) and the reinforcement
// (VRP_Reinforcement; 1 to 3 unidirectional). Core, homogeneous and adhesive
// plies take VRG_FFuncNC, VRG_FFuncNH, VRG_FFuncNADH, in the orthotropic form
// unless isotropic; honeycomb cores VRG_FFuncNCH; reinforced plies
// GetReinforcedFailureFunc, the other ones in the homogeneous form when
// isotropic; metal sandwich plies 24. 23 (None) for any other class.
int GetDefaultFailureFunc(int classIndex, int mechanical, int reinforcement);

// Deletes the analysis results of the current laminate: its load responses
// (IT_LAMLRSP, with their parts and failure results) and IT_MSWRES items, as
// children or grandchildren, and the layer load responses (IT_LAYRESXX) and
// layer failure results (IT_LAYRESRF) of the results of its first VRL_n
// layers, as children or grandchildren. Nothing without a current laminate.
void LamDeleteResults();

// provisional: no evaluation yet. Gives the load response of the current
// laminate for the current loading at theta, when there is one, the
// laminate failure result of the current settings (CurrentLamFailureKeys (1)),
// found or created with its reserve factors undefined; the load response
// itself, the layer criteria, the evaluation and the reserve factors come
// with the failure analysis. Returns 1.
int LamCalcFPF(double theta);
