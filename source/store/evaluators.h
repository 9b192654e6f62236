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

// The points of the failure and design envelopes (IT_ENVRES) of the current
// envelope specification, drawn by the envelope rules
// (source/analysis/envelopetools.cpp).
void EvalEnvelopeResults();

// The bonded joint results of IT_JLRSPRES (source/joint/jointruns.cpp).
void EvalBondedJointResults();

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

// The notched laminate's point results, its reserve factors and summaries, and
// the normal angle of the notch edge point (source/special/notchsummary.cpp):
// VRG_ntc_delta is VRG_ntc_phi for a circle, else the angle of the normal to
// the ellipse of semi-axes VRG_ntc_a, VRG_ntc_b at the polar angle phi;
// undefined when phi, a or b is undefined or not positive.
void EvalNotchedPointResults();
void EvalNotchedSummaryResults();
void EvalNotchDelta();
