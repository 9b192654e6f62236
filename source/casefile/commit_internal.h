// Shared pieces of the use relation, the identification helpers and the commit
// checks of edited objects (dependency.cpp, identfields.cpp, commit*.cpp): the
// objects of the current case by type, exact name comparison, the note list of
// the commit checks and a record of the modification times a refused commit
// puts back.
#pragma once

#include "store/store.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class kvDialog;

// The items of the type under the current item of its parent type (for the
// object types: the current case), in case order.
std::vector<Handle> ObjectsOfType(int type);

// The current item of the type that its identification is about: the current
// item of the owner type of the type's name variable (the laminate list types
// name laminates, the panel boundary conditions IT_BCOND items), with that
// variable in *nameVar. Null when the type has no name variable.
Handle IdentifiedItem(int type, int* nameVar);

// The stored text of a string variable, or null when it is unset (also for a
// null item).
const char* StoredText(int var, Handle item);

// The stored text of a string variable as a name for a list: "(NULL)" when it
// is unset.
std::string NameText(int var, Handle item);

// True when both texts are set and equal byte for byte; an unset text never
// matches.
bool SameName(const char* a, const char* b);

// True when the string variable of the item is set and equals the name.
bool VarIsName(int var, Handle item, const char* name);

// True when an entry of the item's string table equals the name.
bool TableHoldsName(int var, Handle item, const char* name);

// True when one of VRCS_lm1 to VRCS_lm4 of the cross section equals the name.
bool SectionNamesLaminate(Handle section, const char* name);

// The note list of the commit checks: a text Array that frees itself.
class NoteList {
public:
    NoteList();
    ~NoteList();
    NoteList(const NoteList&) = delete;
    NoteList& operator=(const NoteList&) = delete;

    Array* get() const { return lines_; }
    void add(const char* line);
    void add(const std::string& line) { add(line.c_str()); }
    // Appends the format "<prefix>%s" for each name.
    void addNames(const char* prefix, const std::vector<std::string>& names);
    bool empty() const { return lines_->count == 0; }
    int count() const { return lines_->count; }
    void clear() { ClearArray(lines_); }

private:
    Array* lines_;
};

// The App handle of a dialog for messages and child dialogs (null for null).
void* DialogParent(kvDialog* dialog);

// Shows the lines in MULTINOTE over the dialog and returns its closed code:
// 111 for OK. An empty list is answered 111 without a dialog. Where no person
// can read it, the lines go to the batch log and the answer is 2.
int AskMultiNote(kvDialog* dialog, const NoteList& notes);

// Shows the lines in NOTE over the dialog.
void ShowNote(kvDialog* dialog, const NoteList& notes);

// The modification times of every named object of a case (and of the case
// itself, with its modified flag), taken before a check that may refuse and
// put back when it does, so that a refused commit leaves no new time behind.
class TimeRecord {
public:
    explicit TimeRecord(Handle caseItem);
    void restore() const;

private:
    Handle case_;
    int modified_ = 0;
    std::unordered_map<Handle, int64_t> times_;
};

// ---- dependents of laminates (dependents.cpp) ----
//
// The objects built on laminates, named in a list of laminate names: the notes
// that tell the user they will change with a commit, and the propagation that
// marks them changed. All work on the current case in case order.

using NameList = std::vector<std::string>;

// Note writers: for each laminate of the list whose users of the kind exist,
// the block "The following <kind> use laminate", the laminate's name, "and will
// also be modified:", one line "- %s" per user (each once) and " ". Return 1
// when a block was written.
int NoteSectionsUsingLaminates(const NameList& laminates, NoteList& notes);
int NoteBondedJointsUsingLaminates(const NameList& laminates, NoteList& notes);
int NoteMechJointsUsingLaminates(const NameList& laminates, NoteList& notes);
int NotePanelsUsingLaminates(const NameList& laminates, NoteList& notes);
int NoteCylindersUsingLaminates(const NameList& laminates, NoteList& notes);
// Up to two blocks per laminate: the FE imports whose FPF results go, and
// those of type 7 that hold saved panel or cylinder results.
int NoteFeImportsUsingLaminates(const NameList& laminates, NoteList& notes);

// Propagation: each object of the kind that uses a laminate of the list is
// made current and marked changed; cross sections also lose their results and
// FE imports their post-processing results. Bonded joints count VRJ_Lam3 too;
// panels and cylinders are marked once per kind of use. The last object of the
// kind stays current.
void MarkSectionsUsingLaminates(const NameList& laminates);
void MarkBondedJointsUsingLaminates(const NameList& laminates);
void MarkMechJointsUsingLaminates(const NameList& laminates);
void MarkPanelsUsingLaminates(const NameList& laminates);
void MarkCylindersUsingLaminates(const NameList& laminates);
void ResetFeImportsUsingLaminates(const NameList& laminates);

// Appends the VRIM_Name of every FE import that uses the laminate (VRIM_Lam or
// an entry of VRIM_LaminateRef), each once.
void ListFeImportsUsingLaminate(Handle laminate, NameList& names);

// ---- requirements on modified laminates (dependents.cpp) ----

// Derives the dimensions of every cross section on the laminate (VRCS_lm1 or
// VRCS_lm2) from its input dimensions and the laminate's thickness, and tests
// its thin-wall limit; appends the name of each failing section. Returns 1
// when none fails. The last cross section stays current.
int CheckThinWallSections(Handle laminate, NameList& failed);
// CheckThinWallSections for each laminate of the list (found by name) and the
// note of the failing sections.
void NoteThinWallSections(NoteList& notes, const NameList& laminates);
// 1 when the laminate is solid; else appends the mechanical joints on it and
// returns 0.
int CheckSolidForMechJoints(Handle laminate, NameList& failed);
void NoteSolidForMechJoints(NoteList& notes, const NameList& laminates);
// Appends the cross sections on the laminate that need a balanced lay-up it
// lacks, and those that need a balanced and symmetric one.
void CheckSectionBalance(NameList& balanced, NameList& symmetric, Handle laminate);
// Appends the scarf joints (VRJ_Type 4, 5) on the modified laminate when its
// thickness VRL_h differs from the reference's; 1 when none.
int CheckScarfJointThickness(Handle reference, Handle modified, NameList& failed);

// The lines naming the objects whose requirement failed: thin-walled
// sections, mechanical joints that need a solid laminate, scarf joints.
void AddThinWallLines(NoteList& notes, const NameList& failed);
void AddSolidLines(NoteList& notes, const NameList& failed);
void AddScarfJointLines(NoteList& notes, const NameList& failed);

// ---- ply check pieces (plycheck.cpp) ----

int NoteBondedJointsUsingAdhesive(Handle ply, NoteList& notes);
int NoteLaminatesUsingPly(Handle ply, NoteList& notes);
void CheckScarfJointsOfPly(const NameList& laminates, NoteList& notes, Handle original, Handle copy);
int CheckMetalSandwichesOfPly(const NameList& laminates, NoteList& notes, Handle original, Handle copy);
void MarkBondedJointsUsingAdhesive(Handle ply);
// Updates the core ply of every metal sandwich laminate whose core material or
// filling is the ply, in place (made anew, after a message, only when missing).
void RebuildMetalCoresOfPly(Handle ply);

// Recomputes the masses of the named cylinders and panels and marks them
// changed (commit.cpp).
void UpdateStiffenedObjects(const NameList& cylinders, const NameList& panels);
