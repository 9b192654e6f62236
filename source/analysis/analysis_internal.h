// Helpers shared by the files of source/analysis and not called elsewhere.
#pragma once

#include <string>

// The failure-criterion part of the options summary: the text of
// VRG_FailureFuncUD (or "Multiple" when the flag is set and a multiple-criteria
// run covers unidirectional plies, VRG_MultiFFPlyType 1), then "; " and the
// registry name of VRG_FFuncN (or "; Multiple" for a multiple run of the other
// reinforced plies, type 12), then "; " and VRG_FailureFuncH, VRG_FailureFuncCH,
// VRG_FailureFuncC and VRG_FailureFuncADH. Without an options item every text
// is "(NULL)" and the criterion is registry entry 0.
std::string FailureCriteriaSummary(int multipleFlag);

struct Array;

// The selections the applicability check copies at its beginning and frees at
// its end; handlers collect from them and may replace the laminate copy by a
// list of their own.
struct ApplicabilitySelectionCopies {
    Array* laminates;
    Array* plies;
    Array* loads;
    Array* fibers;
    Array* matrices;
};
extern ApplicabilitySelectionCopies ApplicabilityCopies;

// The whole check of one kind, with or without the nominal-strength step of
// the probabilistic kinds.
int CheckApplicability(void* parent, int kind, bool withNominalStrengthSets);
