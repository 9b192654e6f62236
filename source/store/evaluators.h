// The evaluators that the evaluator column of variables.def names: the
// functions EvaluateVar runs to compute a variable that is read while
// undefined. The store only holds their addresses; the subsystems that own
// the variables define them (each documented in its owner's public header).
#pragma once

// Ply properties at VRG_PlyAngle (source/laminate/plyevaluators.cpp).
void EvalPlyStiffness2D();
void EvalPlyThermal();
void EvalPlyMoisture();
void EvalPlyStiffness3D();
void EvalPlyEngConstants3D();

// The plate FE result variables of IT_PFEARES and the plate and stiffener
// point results (source/panel/plateevaluator.cpp).
void EvalPlateExtremes();
void EvalPlatePointResults();

// The bonded joint results of IT_JLRSPRES (source/joint/jointruns.cpp).
void EvalBondedJointResults();

// The notch normal angle VRG_ntc_delta (source/special/notchdelta.cpp).
void EvalNotchDelta();

// The three levels of mechanical joint results: the joint-load item, the
// fastener results and the hole-angle results (source/joint/mechjointresults.cpp).
void CheckMechJointResultPrereq();
void EvalMechJointLoadResults();
void EvalMechJointResults();

// The temperature and moisture distribution and moisture history items at the
// depth or time of the options item (source/special/moisturedistribution.cpp).
void SelectTempDistItemAtZ();
void SelectMoistDistItemAtZ();
void SelectMoistDiffItemAtTime();
