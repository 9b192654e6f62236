// What the files of source/rules share: the engine's C interface and the
// helpers of the environment that the rule-file loader uses.
#pragma once

// The engine's headers declare C functions without C++ linkage of their own,
// and define many macros: only this folder includes them, through here.
extern "C" {
#include <clips/clips.h>
}

// Hands the engine's unfinished output line, if any, to the sink.
void FlushClipsOutput();

// Adds the router that carries the output of `environment` to the sink.
// Returns 1 on success, 0 when the engine refuses it.
int InstallClipsRouter(void* environment);

// ---- rule functions of the micromechanical models (micromechanics.cpp) ----
//
// define-micmec-model (name, function): declares a rule model
// (MicMecDefineModel, kind 1).
void ClpDefUserMMModel(void* environment);
// get-fiber-eng-const (key) and get-matrix-eng-const (key): the current
// fibre's or matrix's constant that the key names ("Efl", "Eft", "Gflt",
// "Gftt", "nuflt", "nuftt", "alphafl", "alphaft", "betafl", "betaft"; "Em",
// "Gm", "num", "alpham", "betam"); DBL_MAX for any other key.
double GetFiberEngConstClp(void* environment);
double GetMatrixEngConstClp(void* environment);
// get-volume-fraction (which): MicMecModelVolumeFraction.
double GetVolumeFractionClp(void* environment);
// get-correction (i): MicMecModelCorrection.
double GetCorrectionClp(void* environment);
// get-f-1 (): MicMecModelDirectionality.
double GetF1Clp(void* environment);
// set-ply-eng-const (name, value): SetDoubleVar of the variable named "vrmr_"
// and the name (any letter case); without such a variable, or with a value
// that is not a number, "Invalid parameter in CLIPS code 'set-ply-eng-const
// %s'" with the name ("<empty>" without one) through AppMessage, and nothing
// is stored.
void SetPlyEngConstClp(void* environment);
// get-double-var (variable): the double of the current item of the variable's
// owner type, after its evaluator ran when it was undefined (EvaluateVar).
double GetDoubleVarClp(void* environment);
