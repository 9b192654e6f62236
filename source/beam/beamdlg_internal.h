// Internals of the beam and cross-section dialogs: the working copy of an
// object editor, the data marks and a text variable as a string.
#pragma once

#include "beam/beam.h"

#include <string>
#include <vector>

// The dialog's working copy of the current item of the type becomes current
// and `stored` the item it copies; false, with the dialog ended (112) after
// a message, when there is no item or no copy can be made.
bool OpenWorkingCopy(kvDialog* dialog, int type, Handle& stored);

// The label shows the text of TXI_GEN_DATAMARK_YES when the data is present,
// else that of TXI_GEN_DATAMARK_NO.
void SetBeamDataMark(kvDialog* dialog, int id, bool present);

// The item's text variable, empty when it is not set or the item is null.
std::string TextOf(int var, Handle item);

// A specification: what the user chose; one per dialog for the program run.
struct BeamAnalysisSpec {
    std::vector<Handle> sections;
    std::vector<Handle> beams;
    int sectionIndex = 0;
    int beamIndex = -1;
    int analysisType = 1; // 1 load response (transverse) or buckling only (axial); 0 failure
    int shear = 1;
    double kz = DBL_MAX;
    double ky = DBL_MAX;

    bool operator==(const BeamAnalysisSpec&) const = default;
};

// Deletes the IT_BEAMRES children of the current beam (nothing without one).
void ClearBeamResults();

// Makes the applicable cross-section at the section index and the applicable
// beam at the beam index (with its first load part) current, nothing for an
// index outside its list, and stores k_z, k_y, the shear switch and the load
// response switch (analysis type 1) in the options item.
void ApplyBeamAnalysisSettings(const BeamAnalysisSpec& spec);

// The results of every chosen combination of cross-section and beam (a
// summary row each when there are several), unless the case's summary holds
// this analysis's results already; a summary of another analysis is deleted
// first. False, with no summary left, when the run was cancelled.
bool ComputeTransverseResults(const BeamAnalysisSpec& spec);
bool ComputeAxialResults(const BeamAnalysisSpec& spec);
bool ComputeNatFreqResults(const BeamAnalysisSpec& spec);

// The templates and the analysis menu registrations of the specification
// dialogs.
void RegisterBeamSpecDialogs();

extern const DialogTemplate CrossSectionTemplates[];
extern const DialogTemplate LayoutTemplates[];
extern const DialogTemplate BeamLoadTemplates[];
extern const DialogTemplate BeamSpecTemplates[];
