// Joint and layer drop-off analyses.
//
// This is the public header of source/joint: it declares what other folders
// may call.
#pragma once

#include "store/store.h"

// The ply of the current case whose name equals the name exactly; failing
// that the matrix material of that name; null when neither exists or for a
// null name.
Handle FindPlyOrMatrixByName(const char* name);

// The bonded joint load response and failure runs of the current joint
// (analysis run kinds 8 and 9); they poll the cancel flag of the analysis run
// and return 1 when complete.
// provisional: the bonded joint solver is not built yet; both return 0
// without computing.
int RunBondedJointLoadResponse();
int RunBondedJointFailure();

// The mechanical joint load response/failure run (run kinds 10 and 11).
// provisional: the mechanical joint solver is not built yet; returns 0.
int RunMechJointAnalysis();
