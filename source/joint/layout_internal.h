// What the joint object dialogs share inside source/joint: the working copy
// an object dialog edits, the typed-number reader and the data marks; and
// what the bonded joint lay-outs share: the laminate and adhesive candidate
// lists behind their combo boxes and the adhesive fields.
//
// Control ids every lay-out uses:
//   797, 769, 814  laminate 1, 2, 3 combos        770, 813  adhesive 1, 2 combos
//   799, 815       adhesive thickness fields      801, 817  their unit labels
//   803, 805       length field and unit label    941       the picture
//   314            the joint's name (label)       155       Units...
#pragma once

#include "joint/joint.h"

#include <vector>

namespace jointlayout {

enum LayoutControl : int {
    ID_NAME = 314,
    ID_PICTURE = 941,
    ID_UNITS = 155,
    ID_LAM1 = 797,
    ID_LAM2 = 769,
    ID_LAM3 = 814,
    ID_ADH1 = 770,
    ID_ADH2 = 813,
    ID_TA1 = 799,
    ID_TA2 = 815,
    ID_TA1_UNIT = 801,
    ID_TA2_UNIT = 817,
    ID_LENGTH = 803,
    ID_LENGTH_UNIT = 805,
};

constexpr int HELP_JOINT_LAYOUT = 71;

// The candidates behind the combo entries, rebuilt at every opening of a
// lay-out: a combo entry index is an index into its list.
extern std::vector<Handle> Laminates;
extern std::vector<Handle> Adhesives;

// The SI value of a typed number: the field's text read by TextToDouble and a
// number multiplied by the unit factor of the quantity; the undefined
// (empty) and malformed markers pass as they are.
double ReadTypedField(kvDialog* dialog, int id, int quantity);

// The current joint (null without one).
Handle CurrentJoint();
// A text variable of the current joint: empty without a joint or text.
std::string JointText(int var);
// A double of the current joint; DBL_MAX without a joint.
double JointDouble(int var);
void SetJointDouble(int var, double value);

// The working copy of an object dialog: `stored` takes the current item of
// the type and an unlinked copy of it becomes current. False (the dialog
// ended with Cancel after a message) when no copy can be made.
bool OpenWorkingCopy(kvDialog* dialog, int type, Handle& stored);
// Cancel and close: the stored item current again, whatever item of the type
// is current (the copy, or a sub-dialog's replacement of it) freed.
void DropWorkingCopy(int type, Handle& stored);
// OK of a sub-dialog: its copy stays current in the place of the stored item
// (the parent dialog's own working copy, which is freed; an item of the case
// gives its place to the copy); the dialog ends with 111.
void KeepWorkingCopy(kvDialog* dialog, int type, Handle& stored);

// Label `id` shows the data mark text: data given or not.
void SetDataMark(kvDialog* dialog, int id, bool hasData);

// The picture and the joint's name of a lay-out.
void ShowLayoutHeader(kvDialog* dialog, const char* picture);

// Fills the candidate lists and the combos: adhesive plies then matrix
// materials of the case into every adhesive combo; the normal laminates
// (VRL_Type 0, never a run's temporary one) into every laminate combo; with
// `noSandwich` leaving out laminates whose class text holds the sandwich text.
void FillJointLayoutLists(kvDialog* dialog, const std::vector<int>& laminateCombos,
                          const std::vector<int>& adhesiveCombos, bool noSandwich);

// The laminate name of the candidate chosen in the combo; empty when the
// list is empty.
std::string ChosenLaminateName(kvDialog* dialog, int combo);
// The thickness VRL_h of the candidate chosen in the combo; DBL_MAX without.
double ChosenLaminateThickness(kvDialog* dialog, int combo);
// Index of the candidate named `name` (exact); -1 when none is.
int LaminateIndex(const std::string& name);

// The adhesive layers (1 or 2) of a lay-out: combos chosen from the joint's
// adhesive names (the first match for one layer, the last for two), the
// thickness field disabled with the ply thickness for an adhesive ply that
// has one, else showing the joint's thickness.
void ShowJointAdhesive(kvDialog* dialog, int layers);
// Names of the chosen adhesives, then the thickness fields, into the joint.
void StoreJointAdhesive(kvDialog* dialog, int layers);

// The prerequisite message when a candidate list is empty; 1 when both
// hold entries.
int CheckLayoutCandidates(kvDialog* dialog);

// Shows the SI value in the field (empty when undefined or malformed).
void ShowField(kvDialog* dialog, int id, int quantity, double value);
// Shows the unit label of the quantity.
void ShowUnit(kvDialog* dialog, int id, int quantity);

// A field read with reporting: empty gives `emptyText` (when not null) and
// the focus; a malformed or out-of-limit value the focus. The value, or
// nothing after a refusal.
bool CheckedField(kvDialog* dialog, int id, int quantity, const char* emptyText, double& value);

} // namespace jointlayout
