// The shared state, preparation and driver table of the plate, panel,
// cylinder and pressure-vessel FE runs.
#include "elmer/elmer.h"

#include "cylinder/cylinder.h"
#include "gui/app.h"
#include "panel/panel.h"

int FeAnalysisFlags = 0;
int FeImperfectionMode = 0;
int FeResultKind = 0;

namespace {

const FeRunDriver BuiltinFeDriver = {
    PrepareElmerRunDirectory, RunPanelElmerAnalysis, RunCylinderAnalysis,      ComputeFeResultExtremes,
    EvalPlateExtremes,        CheckPanelLoadNoPatch, RunPressureVesselAnalysis,
};

const FeRunDriver* InstalledFeDriver = &BuiltinFeDriver;

} // namespace

const FeRunDriver& FeDriver()
{
    return *InstalledFeDriver;
}

void SetFeRunDriver(const FeRunDriver* driver)
{
    InstalledFeDriver = driver ? driver : &BuiltinFeDriver;
}
