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
