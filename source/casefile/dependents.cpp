// The objects built on laminates when a ply or a laminate changes: the notes
// that name them before a commit, the marks that a commit leaves on them, and
// the requirements they put on the modified laminate.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "beam/beam.h"
#include "feexchange/feexchange.h"

#include <algorithm>
#include <cstring>

namespace {

// True when a cross section named by an entry of the table relates to the
// laminate named L (found by name among the case's laminates).
bool StiffenerRelatesTo(int tableVar, Handle item, const char* laminateName)
{
    // Resolved once for all entries of the table; a name without a laminate gives no match.
    Handle laminate = FindItemByName(laminateName, VRL_Name, IT_LAMINATE);
    if (laminate == nullptr)
        return false;
    const int count = GetItemTblCount(tableVar, item);
    for (int i = 0; i < count; ++i) {
        const char* sectionName = GetItemStrTblVar(tableVar, item, i);
        Handle section = sectionName != nullptr ? FindItemByName(sectionName, VRCS_Name, IT_CROSSEC) : nullptr;
        // With the laminate as a and the section as b, ItemRefersTo tests VRCS_lm1 to VRCS_lm4 of
        // the section.
        if (section != nullptr && ItemRefersTo(laminate, section))
            return true;
    }
    return false;
}

// Looks at the first two laminates only. A section with the laminate just in VRCS_lm3 is no user
// here, while a panel stiffened by that section is one, through StiffenerRelatesTo.
bool SectionUses(Handle s, const char* name)
{
    return VarIsName(VRCS_lm1, s, name) || VarIsName(VRCS_lm2, s, name);
}

// Serves the note and the scarf joint check; the propagation asks JointUsesAny instead.
bool JointUses(Handle j, const char* name)
{
    return VarIsName(VRJ_Lam1, j, name) || VarIsName(VRJ_Lam2, j, name);
}

// A joint that has the laminate only in VRJ_Lam3 is marked by the propagation but not named in the
// note.
bool JointUsesAny(Handle j, const char* name)
{
    return JointUses(j, name) || VarIsName(VRJ_Lam3, j, name);
}

bool MechJointUses(Handle j, const char* name)
{
    return VarIsName(VRMJ_Lam1, j, name) || VarIsName(VRMJ_Lam2, j, name);
}

bool PanelUses(Handle p, const char* name)
{
    return VarIsName(VRCT_Lam, p, name) || StiffenerRelatesTo(VRCT_XStiffName, p, name) ||
           StiffenerRelatesTo(VRCT_YStiffName, p, name);
}

bool CylinderUses(Handle c, const char* name)
{
    return TableHoldsName(VRSH_Laminate, c, name) || StiffenerRelatesTo(VRSH_RadialStfName, c, name) ||
           StiffenerRelatesTo(VRSH_AxialStfName, c, name);
}

// Reads the row table whatever the type of the import, without the type test that ItemRefersTo
// makes.
bool FeImportUses(Handle f, const char* name)
{
    return VarIsName(VRIM_Lam, f, name) || TableHoldsName(VRIM_LaminateRef, f, name);
}

// One kind of object built on laminates, as its note names it.
struct DependentKind {
    int type;
    int nameVar;
    const char* header;
    // A plain function pointer, so the test can carry no state of its own. It gets the laminate by
    // name because the lists hold names.
    bool (*uses)(Handle object, const char* laminateName);
};

// FE imports have no entry among these kinds, because their note splits into two blocks and has
// its own writer.
const DependentKind Sections = {IT_CROSSEC, VRCS_Name, "The following beam cross sections use laminate", SectionUses};
const DependentKind BondedJoints = {IT_JOINT, VRJ_Name, "The following bonded joints use laminate", JointUses};
const DependentKind MechJoints = {IT_MJOINT, VRMJ_Name, "The following mechanical joints use laminate",
                                  MechJointUses};
const DependentKind Panels = {IT_CPLATE, VRCT_Name, "The following panels use laminate", PanelUses};
const DependentKind Cylinders = {IT_CYLSHELL, VRSH_Name, "The following cylinders use laminate", CylinderUses};

// The names of the objects of the kind that use the laminate, each once.
NameList UsersOf(int type, int nameVar, bool (*uses)(Handle, const char*), const char* laminateName)
{
    NameList names;
    for (Handle object : ObjectsOfType(type)) {
        if (!uses(object, laminateName))
            continue;
        const std::string text = NameText(nameVar, object);
        // Duplicates are found by the listed text, not by handle: two unnamed objects both read
        // "(NULL)" and give one line.
        if (std::find(names.begin(), names.end(), text) == names.end())
            names.push_back(text);
    }
    return names;
}

int NoteUsers(const DependentKind& kind, const NameList& laminates, NoteList& notes)
{
    int written = 0;
    // Blocks go by laminate, so an object that uses two laminates of the list is named in both
    // blocks.
    for (const std::string& laminate : laminates) {
        const NameList users = UsersOf(kind.type, kind.nameVar, kind.uses, laminate.c_str());
        if (users.empty())
            continue;
        notes.add(kind.header);
        notes.add(laminate);
        notes.add("and will also be modified:");
        notes.addNames("- ", users);
        notes.add(" ");
        written = 1;
    }
    return written;
}

// Makes each object of the type current and applies the effect to those that
// use a laminate of the list (once, at the first such laminate).
void MarkUsers(int type, bool (*uses)(Handle, const char*), const NameList& laminates, void (*effect)(Handle))
{
    for (Handle object : ObjectsOfType(type)) {
        // MarkItemChanged gets just a type, so the object has to be current before the effect
        // runs. Objects that use none of the laminates become current as well, so the last one of
        // the type stays current.
        SetCurrentItem(object);
        for (const std::string& laminate : laminates) {
            if (uses(object, laminate.c_str())) {
                effect(object);
                // With the laminates {A, B} and a section that uses both, the effect runs once, at
                // A.
                break;
            }
        }
    }
}

// Panels and cylinders: one mark per kind of use per laminate.
void MarkEachUse(int type, int directTable, int directVar, int stiffenerTable1, int stiffenerTable2,
                 const NameList& laminates)
{
    for (Handle object : ObjectsOfType(type)) {
        SetCurrentItem(object);
        for (const std::string& laminate : laminates) {
            const char* name = laminate.c_str();
            // Callers give either directVar or directTable and pass zero for the other; a zero
            // directVar selects the table search.
            const bool direct = directVar != 0 ? VarIsName(directVar, object, name)
                                                : TableHoldsName(directTable, object, name);
            if (direct) {
                MarkItemChanged(type);
                // A panel with a direct use skips its stiffener tests for this laminate and gets
                // one mark. A cylinder goes on and may get three: one direct and one for each
                // stiffener table. Without a direct use both types get up to two.
                if (type == IT_CPLATE)
                    continue;
            }
            if (StiffenerRelatesTo(stiffenerTable1, object, name))
                MarkItemChanged(type);
            if (StiffenerRelatesTo(stiffenerTable2, object, name))
                MarkItemChanged(type);
        }
    }
}

bool IsSavedResultImport(const std::string& name)
{
    // UsersOf hands over names, not handles, so the import has to be found again.
    Handle import = FindItemByName(name.c_str(), VRIM_Name, IT_FEIMPORT);
    return import != nullptr && GetItemIntVar(import, VRIM_Type) == 7;
}

// Checks a wall of a cross section by its shape; 1 for the shapes without a
// thin-wall rule.
int ThinWallHolds(Handle section, Handle laminate)
{
    // The dimensions are updated before the test, because the limit is judged on values that
    // follow from the laminate's thickness. The update calls get no section, so the caller must
    // have made this section current, as AppendFailing does.
    switch (GetItemIntVar(section, VRCS_Type)) {
    case CS_CIRCULAR: UpdateCircularSectionDims(laminate); return CheckCircularSectionLaminate(section, laminate);
    case CS_ELLIPTIC: UpdateEllipticSectionDims(laminate); return CheckEllipticSectionLaminate(section, laminate);
    case CS_RECTANGULAR: UpdateRectSectionDims(laminate); return CheckRectSectionLaminates(section, laminate);
    case CS_ISECTION: UpdateISectionDims(laminate); return CheckISectionLaminates(section, laminate);
    default: return 1;
    }
}

// One of the three classes is enough, and symmetry is not asked for.
bool BalancedOrCrossPly(Handle laminate)
{
    return TestLaminateClass(laminate, LC_BALANCED) || TestLaminateClass(laminate, LC_CROSSPLY) ||
           TestLaminateClass(laminate, LC_ANTISYMMETRIC);
}

bool SymmetricBalancedOrCrossPly(Handle laminate)
{
    // Symmetry is part of both alternatives, so a laminate that is balanced but not symmetric
    // fails here although it passes BalancedOrCrossPly.
    return TestLaminateClass(laminate, LC_BALANCED | LC_SYMMETRIC) ||
           TestLaminateClass(laminate, LC_CROSSPLY | LC_SYMMETRIC);
}

// Makes each object of the type current in turn and appends the name of each
// that fails the requirement; 1 when none fails. The last object stays
// current.
template <typename Fails>
int AppendFailing(int type, int nameVar, NameList& failed, Fails fails)
{
    int result = 1;
    for (Handle object : ObjectsOfType(type)) {
        // Set before the test runs, as ThinWallHolds relies on the current section.
        SetCurrentItem(object);
        if (fails(object)) {
            // Names are added behind those already in the list, so several runs can share one
            // list.
            failed.push_back(NameText(nameVar, object));
            result = 0;
        }
    }
    return result;
}

// The failures of a requirement test run for each laminate of the list (found
// by name) into one list.
NameList FailuresOf(const NameList& laminates, int (*check)(Handle laminate, NameList& failed))
{
    NameList failed;
    // Names that match no laminate are skipped. The result of the check is not needed, since the
    // shared list shows the failures. An object that fails for two laminates appears in it twice.
    for (const std::string& name : laminates)
        if (Handle laminate = FindItemByName(name.c_str(), VRL_Name, IT_LAMINATE))
            check(laminate, failed);
    return failed;
}

} // namespace

int NoteSectionsUsingLaminates(const NameList& laminates, NoteList& notes)
{
    return NoteUsers(Sections, laminates, notes);
}

int NoteBondedJointsUsingLaminates(const NameList& laminates, NoteList& notes)
{
    return NoteUsers(BondedJoints, laminates, notes);
}

int NoteMechJointsUsingLaminates(const NameList& laminates, NoteList& notes)
{
    return NoteUsers(MechJoints, laminates, notes);
}

int NotePanelsUsingLaminates(const NameList& laminates, NoteList& notes)
{
    return NoteUsers(Panels, laminates, notes);
}

int NoteCylindersUsingLaminates(const NameList& laminates, NoteList& notes)
{
    return NoteUsers(Cylinders, laminates, notes);
}

int NoteFeImportsUsingLaminates(const NameList& laminates, NoteList& notes)
{
    int written = 0;
    for (const std::string& laminate : laminates) {
        const NameList imports = UsersOf(IT_FEIMPORT, VRIM_Name, FeImportUses, laminate.c_str());
        if (imports.empty())
            continue;
        // At least one of the two blocks below follows, as each import goes into exactly one of
        // the two lists.
        written = 1;
        NameList fpf;
        NameList saved;
        // With five imports, two of them of type 7, `saved` gets two names and `fpf` three.
        for (const std::string& name : imports)
            (IsSavedResultImport(name) ? saved : fpf).push_back(name);
        if (!fpf.empty()) {
            notes.add("The following FE imports use laminate");
            notes.add(laminate);
            notes.add("Existing FPF results will be deleted.");
            notes.addNames("- ", fpf);
            notes.add(" ");
        }
        if (!saved.empty()) {
            notes.add("The following FE imports use laminate");
            notes.add(laminate);
            notes.add("There are saved panel/cylinder results");
            notes.add("related to this object. The results are not updated.");
            notes.addNames("- ", saved);
            notes.add(" ");
        }
    }
    return written;
}

void MarkSectionsUsingLaminates(const NameList& laminates)
{
    // The mark acts on the current item, which MarkUsers has set, while the results are cleared
    // through the handle.
    MarkUsers(IT_CROSSEC, SectionUses, laminates, [](Handle section) {
        MarkItemChanged(IT_CROSSEC);
        ClearCrossSectionResults(section);
    });
}

void MarkBondedJointsUsingLaminates(const NameList& laminates)
{
    MarkUsers(IT_JOINT, JointUsesAny, laminates, [](Handle) { MarkItemChanged(IT_JOINT); });
}

void MarkMechJointsUsingLaminates(const NameList& laminates)
{
    MarkUsers(IT_MJOINT, MechJointUses, laminates, [](Handle) { MarkItemChanged(IT_MJOINT); });
}

void MarkPanelsUsingLaminates(const NameList& laminates)
{
    // A panel has a single laminate variable, so the table argument is zero.
    MarkEachUse(IT_CPLATE, 0, VRCT_Lam, VRCT_XStiffName, VRCT_YStiffName, laminates);
}

void MarkCylindersUsingLaminates(const NameList& laminates)
{
    // The laminates of a cylinder are a table, so directVar is zero and MarkEachUse searches the
    // table.
    MarkEachUse(IT_CYLSHELL, VRSH_Laminate, 0, VRSH_RadialStfName, VRSH_AxialStfName, laminates);
}

void ResetFeImportsUsingLaminates(const NameList& laminates)
{
    MarkUsers(IT_FEIMPORT, FeImportUses, laminates, [](Handle import) {
        MarkItemChanged(IT_FEIMPORT);
        ResetFeImportResults(import);
    });
}

void ListFeImportsUsingLaminate(Handle laminate, NameList& names)
{
    const char* name = StoredText(VRL_Name, laminate);
    for (Handle import : ObjectsOfType(IT_FEIMPORT)) {
        // Each import becomes current in turn, so the last one stays current even when it does not
        // use the laminate.
        SetCurrentItem(import);
        if (!FeImportUses(import, name))
            continue;
        // Compared by item, not by text: two imports that share a name are both appended, unlike
        // in UsersOf.
        names.push_back(NameText(VRIM_Name, import));
    }
}

int CheckThinWallSections(Handle laminate, NameList& failed)
{
    const char* name = StoredText(VRL_Name, laminate);
    return AppendFailing(IT_CROSSEC, VRCS_Name, failed, [&](Handle section) {
        // The use test comes first, so that sections on other laminates keep their dimensions;
        // ThinWallHolds updates those of the section it is given.
        return SectionUses(section, name) && !ThinWallHolds(section, laminate);
    });
}

void AddThinWallLines(NoteList& notes, const NameList& failed)
{
    notes.add("Laminate thickness is modified. The requirement");
    notes.add("for thin walled beam cross sections is not met");
    notes.add("in the following cross sections:");
    notes.addNames("-", failed);
}

void NoteThinWallSections(NoteList& notes, const NameList& laminates)
{
    const NameList failed = FailuresOf(laminates, CheckThinWallSections);
    // The heading lines are written only when at least one name follows them.
    if (!failed.empty())
        AddThinWallLines(notes, failed);
}

int CheckSolidForMechJoints(Handle laminate, NameList& failed)
{
    const char* type = StoredText(VRL_LaminateClass, laminate);
    // The class text only has to contain the solid text, so other words around it do not matter.
    // An unset class counts as not solid.
    if (type != nullptr && std::strstr(type, GetTxiText(TXI_LAM_TYPE_SOLID)) != nullptr)
        return 1;
    const char* name = StoredText(VRL_Name, laminate);
    // For a laminate that is not solid, use alone is the failure, so every mechanical joint on it
    // is appended.
    AppendFailing(IT_MJOINT, VRMJ_Name, failed, [&](Handle joint) { return MechJointUses(joint, name); });
    // The 0 speaks of the laminate, not of the joints: `failed` may have gained nothing, which is
    // why NoteSolidForMechJoints looks at the list.
    return 0;
}

void AddSolidLines(NoteList& notes, const NameList& failed)
{
    notes.add("Laminate type is changed. Only solid laminates");
    notes.add("are allowed in the mechanical joint(s):");
    notes.addNames("-", failed);
}

void NoteSolidForMechJoints(NoteList& notes, const NameList& laminates)
{
    const NameList failed = FailuresOf(laminates, CheckSolidForMechJoints);
    if (!failed.empty())
        AddSolidLines(notes, failed);
}

void CheckSectionBalance(NameList& balanced, NameList& symmetric, Handle laminate)
{
    const char* name = StoredText(VRL_Name, laminate);
    // No section is made current here, unlike in the checks built on AppendFailing, and the
    // outcome is told by the two lists alone.
    for (Handle section : ObjectsOfType(IT_CROSSEC)) {
        if (!SectionUses(section, name))
            continue;
        const std::string sectionName = NameText(VRCS_Name, section);
        switch (GetItemIntVar(section, VRCS_Type)) {
        case CS_STRIP:
            if (!SymmetricBalancedOrCrossPly(laminate))
                symmetric.push_back(sectionName);
            break;
        // These shapes do without symmetry, so a failure goes to `balanced` only.
        case CS_CIRCULAR:
        case CS_ELLIPTIC:
        case CS_RECTANGULAR:
            if (!BalancedOrCrossPly(laminate))
                balanced.push_back(sectionName);
            break;
        // The two laminates of this shape have separate rules. A laminate that passes neither test
        // and is named in both VRCS_lm1 and VRCS_lm2 puts the section in both lists.
        case CS_ISECTION:
            if (VarIsName(VRCS_lm1, section, name) && !BalancedOrCrossPly(laminate))
                balanced.push_back(sectionName);
            if (VarIsName(VRCS_lm2, section, name) && !SymmetricBalancedOrCrossPly(laminate))
                symmetric.push_back(sectionName);
            break;
        default: break;
        }
    }
}

int CheckScarfJointThickness(Handle reference, Handle modified, NameList& failed)
{
    // Joints are matched by the name of the modified laminate, so it must bear the name that the
    // joints hold.
    const char* name = StoredText(VRL_Name, modified);
    // Compared exactly, without a tolerance: 2.0 against 2.0001 counts as changed. It is worked
    // out once, as it is the same for every joint.
    const bool thicknessChanged = GetItemDoubleVar(VRL_h, reference) != GetItemDoubleVar(VRL_h, modified);
    return AppendFailing(IT_JOINT, VRJ_Name, failed, [&](Handle joint) {
        const int type = GetItemIntVar(joint, VRJ_Type);
        // With equal thicknesses no joint fails and the answer is 1, yet each joint has still been
        // made current in turn.
        return (type == 4 || type == 5) && JointUses(joint, name) && thicknessChanged;
    });
}

void AddScarfJointLines(NoteList& notes, const NameList& failed)
{
    notes.add("Laminate thickness is modified. This modification");
    notes.add("is not allowed in single and double scarf joints:");
    notes.addNames("-", failed);
}
