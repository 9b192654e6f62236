// The commit check of an edited ply: what changes with it (bonded joints that
// use it as adhesive, the laminates made of it and their dependents), the
// requirements of those objects tested with the laminates switched to the
// modified ply, and the propagation once they hold.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "gui/app.h"
#include "laminate/laminate.h"
#include "special/special.h"

#include <algorithm>
#include <string>

namespace {

bool IsAdhesive(Handle joint, const char* name)
{
    return VarIsName(VRJ_Adh1, joint, name) || VarIsName(VRJ_Adh2, joint, name);
}

// The names of the bonded joints for which the test holds, each once.
template <typename Test>
NameList JointsWhere(Test test)
{
    NameList names;
    for (Handle joint : ObjectsOfType(IT_JOINT)) {
        const char* name = StoredText(VRJ_Name, joint);
        if (name != nullptr && test(joint) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

NameList ToNames(Array* array)
{
    NameList names;
    for (int i = 0; array != nullptr && i < array->count; ++i) {
        const char* name = GetStringArrayElem(array, i);
        names.push_back(name != nullptr ? name : NullText);
    }
    DeleteArray(&array);
    return names;
}

// Links the copy into the current case for the check and unlinks it on every
// way out.
class CopyInCase {
public:
    explicit CopyInCase(Handle copy) : copy_(copy)
    {
        if (copy_->parent != CurrentCase) {
            AppendChildItem(CurrentCase, copy_);
            linked_ = copy_->parent == CurrentCase;
        }
    }
    ~CopyInCase()
    {
        if (linked_)
            UnlinkChildItem(copy_);
    }
    CopyInCase(const CopyInCase&) = delete;
    CopyInCase& operator=(const CopyInCase&) = delete;

private:
    Handle copy_;
    bool linked_ = false;
};

// The values of the laminates of the list that the switch to the modified ply
// and the metal sandwich test may write, put back when the check refuses.
class LaminateInputs {
public:
    LaminateInputs(const NameList& laminates, Handle ply)
    {
        for (const std::string& name : laminates) {
            Handle laminate = FindItemByName(name.c_str(), VRL_Name, IT_LAMINATE);
            if (laminate == nullptr)
                continue;
            laminates_.push_back(
                {laminate, GetItemDoubleVar(VRL_MS_t_f_i, laminate), GetItemDoubleVar(VRL_MS_t_w_i, laminate)});
            for (Handle record = FirstChild(laminate); record != nullptr; record = record->next)
                if (record->type == IT_FLAYER && GetItemPtrVar(VRY_FhPly, record) == ply)
                    layers_.push_back({record, GetItemDoubleVar(VRY_Ft, record)});
        }
    }

    // Puts the layer thicknesses back (they follow the ply switched back only
    // when its thickness is defined) and the metal sandwich inputs, and
    // derives the sections' dimensions and the sandwich thicknesses again.
    void restore(Handle ply) const
    {
        bool layerRestored = false;
        for (const auto& [record, t] : layers_) {
            if (GetItemDoubleVar(VRY_Ft, record) != t) {
                SetItemDoubleVar(t, VRY_Ft, record);
                layerRestored = true;
            }
        }
        if (layerRestored)
            LamUpdateAfterPlyChange(nullptr, ply);
        NameList ignored;
        for (const Inputs& inputs : laminates_) {
            SetItemDoubleVar(inputs.tf, VRL_MS_t_f_i, inputs.laminate);
            SetItemDoubleVar(inputs.tw, VRL_MS_t_w_i, inputs.laminate);
            if (StoredText(VRL_MS_faceSheet, inputs.laminate) != nullptr)
                UpdateMetalSandwichFromPlies(inputs.laminate, ply);
            CheckThinWallSections(inputs.laminate, ignored);
        }
    }

private:
    struct Inputs {
        Handle laminate;
        double tf;
        double tw;
    };
    std::vector<Inputs> laminates_;
    std::vector<std::pair<Handle, double>> layers_;
};

} // namespace

int NoteBondedJointsUsingAdhesive(Handle ply, NoteList& notes)
{
    const char* name = StoredText(VRP_Name, ply);
    const NameList joints = JointsWhere([&](Handle joint) { return IsAdhesive(joint, name); });
    if (joints.empty())
        return 0;
    notes.add("The following bonded joints use adhesive");
    notes.add(name);
    notes.add("and will also be modified:");
    notes.addNames("- ", joints);
    notes.add(" ");
    return 1;
}

int NoteLaminatesUsingPly(Handle ply, NoteList& notes)
{
    const NameList laminates = ToNames(LamListUsingPly(ply));
    if (laminates.empty())
        return 1;
    notes.add("The following laminates use ply");
    notes.add(NameText(VRP_Name, ply));
    notes.add("and will also be modified:");
    notes.addNames(" - ", laminates);
    notes.add(" ");
    return 1;
}

void CheckScarfJointsOfPly(const NameList& laminates, NoteList& notes, Handle original, Handle copy)
{
    if (GetItemDoubleVar(VRP_t, original) == GetItemDoubleVar(VRP_t, copy))
        return;
    const NameList scarfJoints = JointsWhere([&](Handle joint) {
        const int type = GetItemIntVar(joint, VRJ_Type);
        if (type != 4 && type != 5)
            return false;
        for (const std::string& laminate : laminates)
            if (VarIsName(VRJ_Lam1, joint, laminate.c_str()) || VarIsName(VRJ_Lam2, joint, laminate.c_str()))
                return true;
        return false;
    });
    if (!scarfJoints.empty())
        AddScarfJointLines(notes, scarfJoints);
    const char* copyName = StoredText(VRP_Name, copy);
    const NameList doubleScarf = JointsWhere(
        [&](Handle joint) { return GetItemIntVar(joint, VRJ_Type) == 5 && IsAdhesive(joint, copyName); });
    if (!doubleScarf.empty()) {
        notes.add("Adhesive ply thickness is modified. This modification");
        notes.add("is not allowed in double scarf joints:");
        notes.addNames("-", doubleScarf);
    }
}

int CheckMetalSandwichesOfPly(const NameList& laminates, NoteList& notes, Handle original, Handle copy)
{
    const double oldT = GetItemDoubleVar(VRP_t, original);
    const double newT = GetItemDoubleVar(VRP_t, copy);
    const char* name = StoredText(VRP_Name, original);
    const bool homogeneous =
        GetItemIntVar(copy, VRP_Physical) == 3 && GetItemIntVar(copy, VRP_Mechanical) == 1;
    NameList vType;
    NameList unfit;
    for (const std::string& laminateName : laminates) {
        Handle laminate = FindItemByName(laminateName.c_str(), VRL_Name, IT_LAMINATE);
        if (laminate == nullptr)
            continue;
        const bool face = VarIsName(VRL_MS_faceSheet, laminate, name);
        const bool core = VarIsName(VRL_MS_coreMaterial, laminate, name);
        if (StoredText(VRL_MS_faceSheet, laminate) != nullptr) {
            if (face) {
                if (GetItemIntVar(laminate, VRL_MS_CoreType) == 2 && oldT != newT &&
                    GetItemDoubleVar(VRL_MS_h_c_i, laminate) == DBL_MAX)
                    vType.push_back(laminateName);
                if (oldT != DBL_MAX && newT == DBL_MAX)
                    SetItemDoubleVar(oldT, VRL_MS_t_f_i, laminate);
            }
            UpdateMetalSandwichFromPlies(laminate, copy);
        }
        if (core && oldT != DBL_MAX && newT == DBL_MAX)
            SetItemDoubleVar(oldT, VRL_MS_t_w_i, laminate);
        if ((face || core) && !homogeneous)
            unfit.push_back(laminateName);
    }
    if (!vType.empty()) {
        notes.add("Metal sandwich's core thickness is modified.");
        notes.add("This modification is not allowed in V type");
        notes.add("metal sandwiches:");
        notes.addNames("-", vType);
    }
    if (!unfit.empty()) {
        notes.add("Mechanical behaviour or physical nature of");
        notes.add("modified ply has changed. Ply is no longer");
        notes.add("applicable to following metal sandwiches:");
        notes.addNames("-", unfit);
    }
    return 1;
}

void MarkBondedJointsUsingAdhesive(Handle ply)
{
    const char* name = StoredText(VRP_Name, ply);
    for (Handle joint : ObjectsOfType(IT_JOINT)) {
        SetCurrentItem(joint);
        if (VarIsName(VRJ_Adh1, joint, name))
            MarkItemChanged(IT_JOINT);
        if (VarIsName(VRJ_Adh2, joint, name))
            MarkItemChanged(IT_JOINT);
    }
}

void RebuildMetalCoresOfPly(Handle ply)
{
    const char* name = StoredText(VRP_Name, ply);
    for (Handle laminate : ObjectsOfType(IT_LAMINATE)) {
        if (!VarIsName(VRL_MS_coreMaterial, laminate, name) && !VarIsName(VRL_MS_coreFilling, laminate, name))
            continue;
        const char* laminateName = StoredText(VRL_Name, laminate);
        const std::string coreName = std::string("Metal core ") + (laminateName != nullptr ? laminateName : "");
        // The laminate's layers refer to its core ply: it is updated in place,
        // and made anew only when it is missing.
        if (FindItemByTypeName(IT_PLY, coreName.c_str()) == nullptr) {
            AppMessage(nullptr, "Error: could not locate core ply for laminate %s",
                       laminateName != nullptr ? laminateName : "");
            CreateMetalCorePly(laminate);
        }
        UpdateMetalCorePlyProperties(laminate);
    }
}

int CheckPlyModification(kvDialog* dialog, Handle original, Handle copy)
{
    if (original == nullptr || copy == nullptr || CurrentCase == nullptr)
        return 0;
    CopyInCase linked(copy);
    NoteList notes;
    NoteBondedJointsUsingAdhesive(original, notes);
    const NameList laminates = ToNames(LamListUsingPly(original));
    if (!laminates.empty()) {
        NoteLaminatesUsingPly(original, notes);
        NoteSectionsUsingLaminates(laminates, notes);
        NoteBondedJointsUsingLaminates(laminates, notes);
        NotePanelsUsingLaminates(laminates, notes);
        NoteCylindersUsingLaminates(laminates, notes);
        NoteFeImportsUsingLaminates(laminates, notes);
        NoteMechJointsUsingLaminates(laminates, notes);
        const int answer = AskMultiNote(dialog, notes);
        notes.clear();
        if (answer != DLG_OK)
            return 0;
        const TimeRecord times(CurrentCase);
        const LaminateInputs inputs(laminates, original);
        LamUpdateAfterPlyChange(copy, original);
        NoteThinWallSections(notes, laminates);
        NoteSolidForMechJoints(notes, laminates);
        CheckScarfJointsOfPly(laminates, notes, original, copy);
        CheckMetalSandwichesOfPly(laminates, notes, original, copy);
        if (!notes.empty()) {
            notes.add("Ply modification must be canceled or ply thickness");
            notes.add("must be changed.");
            ShowNote(dialog, notes);
            LamUpdateAfterPlyChange(original, copy);
            inputs.restore(original);
            times.restore();
            return 0;
        }
        MarkSectionsUsingLaminates(laminates);
        MarkBondedJointsUsingLaminates(laminates);
        MarkMechJointsUsingLaminates(laminates);
        MarkPanelsUsingLaminates(laminates);
        MarkCylindersUsingLaminates(laminates);
        ResetFeImportsUsingLaminates(laminates);
        MarkBondedJointsUsingAdhesive(original);
        RebuildMetalCoresOfPly(original);
        return 1;
    }
    if (!notes.empty()) {
        const int answer = AskMultiNote(dialog, notes);
        notes.clear();
        if (answer != DLG_OK)
            return 0;
        CheckScarfJointsOfPly(laminates, notes, original, copy);
        if (!notes.empty()) {
            ShowNote(dialog, notes);
            return 0;
        }
        MarkBondedJointsUsingAdhesive(original);
    }
    RebuildMetalCoresOfPly(original);
    return 1;
}
