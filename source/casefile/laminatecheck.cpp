// The commit check of an edited laminate: seven steps, one per kind of object
// built on laminates, each telling the user what changes, asking where it may
// refuse, and testing the requirements of its objects. Nothing is propagated
// to the objects until every step has passed, so a refusal or a Cancel in a
// later step leaves the objects of the earlier ones as they were.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "gui/app.h"

#include <functional>
#include <initializer_list>

namespace {

// Closes the note with the lines of a refused laminate modification, shows it
// and returns 0.
int Refuse(kvDialog* dialog, NoteList& notes)
{
    notes.add(" ");
    notes.add("Laminate modification must be canceled or ");
    notes.add("laminate lay-up must be changed.");
    ShowNote(dialog, notes);
    return 0;
}

bool UsesName(Handle item, std::initializer_list<int> vars, const char* name)
{
    for (int var : vars)
        if (VarIsName(var, item, name))
            return true;
    return false;
}

} // namespace

int CheckLaminateTypeUse(Handle original, Handle copy, kvDialog* dialog)
{
    struct Category {
        const char* header;
        int type;
        int nameVar;
        std::initializer_list<int> vars;
    };
    static const Category Categories[] = {
        {"Beam cross sections", IT_CROSSEC, VRCS_Name, {VRCS_lm1, VRCS_lm2}},
        {"Bonded joints", IT_JOINT, VRJ_Name, {VRJ_Lam1, VRJ_Lam2, VRJ_Lam3}},
        {"Plates", IT_PLATE, VRT_Name, {VRT_Lam}},
        {"FE imports", IT_FEIMPORT, VRIM_Name, {VRIM_Lam}},
        {"Mechanical joints", IT_MJOINT, VRMJ_Name, {VRMJ_Lam1, VRMJ_Lam2}},
    };
    const char* name = StoredText(VRL_Name, original);
    NoteList objects;
    for (const Category& category : Categories) {
        bool first = true;
        for (Handle item : ObjectsOfType(category.type)) {
            const bool uses = UsesName(item, category.vars, name) ||
                              (category.type == IT_FEIMPORT && TableHoldsName(VRIM_LaminateRef, item, name));
            if (!uses)
                continue;
            if (first) {
                objects.add(" ");
                objects.add(category.header);
                first = false;
            }
            objects.add(" - " + NameText(category.nameVar, item));
        }
    }
    const int type = GetItemIntVar(copy, VRL_Type);
    if (objects.empty() || (type != 1 && type != 2))
        return 1;
    NoteList notes;
    notes.add("Laminate type is modified. Theta- and P-laminates");
    notes.add("cannot be used in following object(s):");
    for (int i = 0; i < objects.count(); ++i)
        notes.add(GetStringArrayElem(objects.get(), i));
    return Refuse(dialog, notes);
}

namespace {

int CheckLaminateSections(Handle copy, Handle original, kvDialog* dialog, bool& sectionsDerived)
{
    NameList balanced;
    NameList symmetric;
    CheckSectionBalance(balanced, symmetric, copy);
    NoteList notes;
    if (!balanced.empty()) {
        notes.add("Balanced lay-up is required in following");
        notes.add("object(s):");
        notes.addNames(" - ", balanced);
        notes.add(" ");
    }
    if (!symmetric.empty()) {
        notes.add("Balanced and symmetric lay-up is");
        notes.add("required in following object(s):");
        notes.addNames(" - ", symmetric);
    }
    if (!notes.empty()) {
        ShowNote(dialog, notes);
        return 0;
    }
    const NameList laminate{NameText(VRL_Name, original)};
    NoteSectionsUsingLaminates(laminate, notes);
    const int answer = AskMultiNote(dialog, notes);
    notes.clear();
    if (answer != DLG_OK)
        return 0;
    NameList failed;
    sectionsDerived = true;
    if (!CheckThinWallSections(copy, failed)) {
        AddThinWallLines(notes, failed);
        return Refuse(dialog, notes);
    }
    return 1;
}

// A step that asks with the note of its objects and then tests what they
// require of the modified laminate: 0 after a Cancel, or after the refusal note
// when the test names objects.
int AskThenRequire(kvDialog* dialog, const NameList& laminate,
                   int (*noteUsers)(const NameList& laminates, NoteList& notes),
                   const std::function<void(NameList& failed)>& require,
                   void (*addFailureLines)(NoteList& notes, const NameList& failed))
{
    NoteList notes;
    noteUsers(laminate, notes);
    if (AskMultiNote(dialog, notes) != DLG_OK)
        return 0;
    notes.clear();
    NameList failed;
    require(failed);
    if (failed.empty())
        return 1;
    addFailureLines(notes, failed);
    return Refuse(dialog, notes);
}

int CheckLaminateFeImports(Handle copy, Handle original, kvDialog* dialog)
{
    NameList names;
    ListFeImportsUsingLaminate(copy, names);
    if (!names.empty()) {
        const NameList laminate{NameText(VRL_Name, original)};
        NoteList notes;
        NoteFeImportsUsingLaminates(laminate, notes);
        if (AskMultiNote(dialog, notes) != DLG_OK)
            return 0;
    }
    return 1;
}

// Steps 6 and 7 show their note whatever follows, and never refuse.
void ShowCylindersAndPanels(kvDialog* dialog, const NameList& laminate)
{
    NoteList notes;
    NoteCylindersUsingLaminates(laminate, notes);
    AskMultiNote(dialog, notes);
    notes.clear();
    NotePanelsUsingLaminates(laminate, notes);
    AskMultiNote(dialog, notes);
}

// The marks of every step, in step order, once all have passed.
void Propagate(const NameList& laminate)
{
    MarkSectionsUsingLaminates(laminate);
    MarkBondedJointsUsingLaminates(laminate);
    ResetFeImportsUsingLaminates(laminate);
    MarkMechJointsUsingLaminates(laminate);
    MarkCylindersUsingLaminates(laminate);
    MarkPanelsUsingLaminates(laminate);
}

} // namespace

int CheckLaminateModification(kvDialog* dialog, Handle original, Handle copy)
{
    if (original == nullptr || copy == nullptr)
        return 0;
    const NameList laminate{NameText(VRL_Name, original)};
    bool sectionsDerived = false;
    const bool passed = CheckLaminateTypeUse(original, copy, dialog) &&
                        CheckLaminateSections(copy, original, dialog, sectionsDerived) &&
                        AskThenRequire(dialog, laminate, NoteBondedJointsUsingLaminates,
                                       [&](NameList& failed) { CheckScarfJointThickness(original, copy, failed); },
                                       AddScarfJointLines) &&
                        CheckLaminateFeImports(copy, original, dialog) &&
                        AskThenRequire(dialog, laminate, NoteMechJointsUsingLaminates,
                                       [&](NameList& failed) { CheckSolidForMechJoints(copy, failed); },
                                       AddSolidLines);
    if (!passed) {
        // The sections' dimensions are derived again from the laminate that
        // stays.
        if (sectionsDerived) {
            NameList ignored;
            CheckThinWallSections(original, ignored);
        }
        return 0;
    }
    ShowCylindersAndPanels(dialog, laminate);
    Propagate(laminate);
    return 1;
}
