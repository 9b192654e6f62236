// The commit of an edited object: the name rules, the checks of the objects
// built on it, and the copy put in the original's place. Also the checks of
// matrices and cross sections, which only inform.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "cylinder/cylinder.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "panel/panel.h"

#include <algorithm>

namespace {

constexpr int IdentificationMessage = 313;

// The names of the objects of the type for which the test holds, each once.
template <typename Test>
NameList NamesOf(int type, int nameVar, Test test)
{
    NameList names;
    for (Handle item : ObjectsOfType(type)) {
        const char* name = StoredText(nameVar, item);
        if (test(item) && name != nullptr && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

void AddBlock(NoteList& notes, const char* header, const char* name, const NameList& users)
{
    notes.add(header);
    notes.add(name);
    notes.add("and will also be modified.");
    notes.addNames("-", users);
    notes.add("");
}

} // namespace

int CheckMatrixModification(kvDialog* dialog, Handle original)
{
    const char* name = StoredText(VRMA_Name, original);
    const NameList joints = NamesOf(IT_JOINT, VRJ_Name, [&](Handle joint) {
        return VarIsName(VRJ_Adh1, joint, name) || VarIsName(VRJ_Adh2, joint, name);
    });
    if (joints.empty())
        return 1;
    NoteList notes;
    notes.add("The following bonded joints use adhesive");
    notes.add(name);
    notes.add("and will also be modified.");
    notes.addNames("-", joints);
    ShowNote(dialog, notes);
    for (const std::string& joint : joints)
        if (SetItemByName(IT_JOINT, joint.c_str()) != nullptr)
            MarkItemChanged(IT_JOINT);
    return 1;
}

int CheckCrossSectionModification(kvDialog* dialog, Handle copy, NameList* cylinders, NameList* panels)
{
    const char* name = StoredText(VRCS_Name, copy);
    *cylinders = NamesOf(IT_CYLSHELL, VRSH_Name, [&](Handle cylinder) {
        return TableHoldsName(VRSH_RadialStfName, cylinder, name) || TableHoldsName(VRSH_AxialStfName, cylinder, name);
    });
    *panels = NamesOf(IT_CPLATE, VRCT_Name, [&](Handle panel) {
        return TableHoldsName(VRCT_XStiffName, panel, name) || TableHoldsName(VRCT_YStiffName, panel, name);
    });
    NoteList notes;
    if (!cylinders->empty())
        AddBlock(notes, "The following cylinders use cross section", name, *cylinders);
    if (!panels->empty())
        AddBlock(notes, "The following panels use cross section", name, *panels);
    if (!notes.empty())
        ShowNote(dialog, notes);
    return 1;
}

void UpdateStiffenedObjects(const NameList& cylinders, const NameList& panels)
{
    for (const std::string& name : cylinders) {
        if (Handle cylinder = SetItemByName(IT_CYLSHELL, name.c_str())) {
            CalcCylinderMass(cylinder);
            MarkItemChanged(IT_CYLSHELL);
        }
    }
    for (const std::string& name : panels) {
        if (Handle panel = SetItemByName(IT_CPLATE, name.c_str())) {
            ComputePanelMass(panel);
            MarkItemChanged(IT_CPLATE);
        }
    }
}

int CommitEditedObject(kvDialog* dialog, Handle original, Handle copy)
{
    if (original == nullptr || copy == nullptr)
        return 0;
    const int type = original->type;
    int nameVar = NO_IDENT_VAR;
    Handle current = IdentifiedItem(type, &nameVar);
    const char* name = current != nullptr ? StoredText(nameVar, current) : nullptr;
    if (name == nullptr || SameName(name, GetTxiText(TXI_GEN_UNTITLED))) {
        if (dialog != nullptr)
            AppPostMessage(static_cast<kvWidget*>(DialogParent(dialog)), IdentificationMessage, 0);
        return 0;
    }
    for (Handle other : ObjectsOfType(type)) {
        if (other != original && VarIsName(nameVar, other, name)) {
            AppMessage(DialogParent(dialog), "%s",
                       FormatTxiText(TXI_FMT_ITEMINUSE, GetItemTypeCaption(type, 0), name).c_str());
            return 0;
        }
    }
    NameList cylinders;
    NameList panels;
    switch (type) {
    case IT_MATRIX: CheckMatrixModification(dialog, original); break;
    case IT_PLY:
        if (!CheckPlyModification(dialog, original, copy)) {
            SetItemByHandle(copy);
            return 0;
        }
        break;
    case IT_LAMINATE:
        if (!CheckLaminateModification(dialog, original, copy))
            return 0;
        break;
    case IT_PLATE:
        if (Handle stiffener = FindItemByName(StoredText(VRT_Stiffener, original), VRCS_Name, IT_CROSSEC))
            DeleteStoreItem(stiffener);
        break;
    case IT_CROSSEC: CheckCrossSectionModification(dialog, copy, &cylinders, &panels); break;
    default: break;
    }
    ReplaceItem(copy, original);
    // The masses of stiffened cylinders and panels are computed from the
    // section now in the case.
    UpdateStiffenedObjects(cylinders, panels);
    if (type == IT_PLATE) {
        if (Handle stiffener = FindItemByName(StoredText(VRT_Stiffener, copy), VRCS_Name, IT_CROSSEC)) {
            SetCurrentItem(stiffener);
            MarkItemChanged(IT_CROSSEC);
        }
    }
    SetCurrentItem(copy);
    MarkItemChanged(type);
    if (type == IT_PLY) {
        DeleteChildItems(copy, IT_PLYRES);
    } else if (type == IT_LAMINATE) {
        DeleteChildItems(copy, IT_LAMRES);
        DeleteChildItems(copy, IT_LAMLRSP);
    }
    if (dialog != nullptr)
        AppSetEndCode(dialog, DLG_OK);
    return 1;
}
