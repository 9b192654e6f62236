// The notched laminate specification dialog's state and entry points, shared
// with its tests.
#pragma once

#include "special/special.h"

#include <cfloat>

// What the dialog keeps from program start to exit. Lengths in metres.
struct NotchedSpecState {
    int laminatePosition = 0;
    int loadPosition = 0;
    int loadMode = 1;  // 0 a load of the case, 1 a load ratio
    int ratioKind = 0; // 0 stress, 1 strain
    double ratio[3] = {1.0, 0.0, 0.0};
    double stressRatio[3] = {1.0, 0.0, 0.0};
    double strainRatio[3] = {1.0, 0.0, 0.0};
    int shape = 0; // 0 circular, 1 elliptic
    double r = DBL_MAX, a = DBL_MAX, b = DBL_MAX;
    int analysisType = 1; // 1 load response, 0 failure
    double distance = 0.0;
    double distanceRatio = 0.0;
};

// The state the dialog edits.
NotchedSpecState& NotchedSpec();

// The procedure of NOTCHEDLAM.
int NotchedSpecDlgProc(kvDialog* dialog, int code, intptr_t value);

// The open NOTCHEDLAM dialog, or null.
kvDialog* NotchedSpecDialog();

// 1 rejects a loading the notched analysis cannot take: a temperature or
// moisture in either part, a moment, or a force of the constant part; else 0.
// The loading becomes current.
int NotchedLoadFilter(Handle load);

// The checks of OK on the state, with a message and the focus on the field of
// the first that fails (0); 1 when all pass. An ellipse with a = b becomes the
// circle of that radius.
int ValidateNotchedSpec(kvDialog* dialog);

// Writes the state into the notch settings of the options item (a ratio
// first normalised by its largest component) and makes the chosen laminate
// and load current and the only entries of the analysis selection.
void StoreNotchedSpec();

// The opener of analysis kind 55: the selection and loop lists prepared, the
// dialog opened modelessly. 1 when it stays open.
int OpenNotchedSpecDialog(int row, kvWidget* parent, int itemClass);
