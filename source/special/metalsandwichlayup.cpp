// The three-layer lay-up of a metal sandwich laminate (top face, core ply,
// bottom face), its core ply on renaming and on duplication.
#include "special/special.h"

#include "casefile/casefile.h"
#include "editors/editors.h"
#include "gui/app.h"
#include "laminate/laminate.h"

#include <set>
#include <string>

namespace {

constexpr int MetalCorePly = 6; // VRP_Physical

std::string TextOf(int var, Handle item)
{
    const char* text = GetItemStringVar(var, item);
    return text != nullptr && text != NullText ? text : "";
}

// The core ply the laminate names (VRL_MS_core) when it is a generated core
// ply of the case; null otherwise.
Handle OwnCorePly(Handle laminate)
{
    const std::string name = TextOf(VRL_MS_core, laminate);
    if (name.empty())
        return nullptr;
    Handle ply = FindChildItemByName(CurrentCase, IT_PLY, VRP_Name, name.c_str());
    return ply != nullptr && GetItemIntVar(ply, VRP_Physical) == MetalCorePly ? ply : nullptr;
}

// Ply references, stack (default areal-mass mode), 2-D stiffness at angle 0
// or "-" when a ply lacks its in-plane constants, lay-up text.
void FinishLayup(Handle laminate)
{
    SetCurrentItem(laminate);
    LamRebuildPlyRefs();
    RebuildLaminateLayers(1, 0);
    if (CheckLaminatePlies(CheckPlyInPlaneConstants))
        LamCalc2DStiff(0);
    else
        SetItemStringVar(VRL_SMClassif, laminate, "-");
    FormatLayupText();
}

void DeleteFormalLayers(Handle laminate)
{
    Handle child = FirstChild(laminate);
    while (child != nullptr) {
        Handle next = child->next;
        if (child->type == IT_FLAYER)
            DeleteStoreItem(child);
        child = next;
    }
}

} // namespace

int BuildMetalSandwichLayup()
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return 0;
    const double tf = GetItemDoubleVar(VRL_MS_t_f, laminate);
    const double tfb = GetItemDoubleVar(VRL_MS_t_fb, laminate);
    const double hc = GetItemDoubleVar(VRL_MS_h_c, laminate);
    const std::string wanted = "Metal core " + TextOf(VRL_Name, laminate);
    Handle core = OwnCorePly(laminate);
    Handle holder = FindChildItemByName(CurrentCase, IT_PLY, VRP_Name, wanted.c_str());
    if (holder != nullptr && holder != core) {
        AppMessage(nullptr, "Ply named '%s' already exist", wanted.c_str());
        return 0;
    }
    // The laminate keeps its own core ply under its new name: nothing is
    // deleted before the lay-up is sure to be built.
    if (core != nullptr) {
        SetItemStringVar(VRP_Name, core, wanted.c_str());
        SetItemDoubleVar(hc, VRP_t, core);
        SetItemStringVar(VRL_MS_core, laminate, wanted.c_str());
        MarkItemChanged(IT_PLY);
    } else if ((core = CreateMetalCorePly(laminate)) == nullptr) {
        return 0;
    }
    DeleteFormalLayers(laminate);
    SetCurrentItem(laminate);
    const std::string top = TextOf(VRL_MS_faceSheet, laminate);
    const bool same = GetItemIntVar(laminate, VRL_MS_SameMaterial) != 0;
    const std::string bottom = same ? top : TextOf(VRL_MS_bottomFaceSheet, laminate);
    const std::string web = same ? top : TextOf(VRL_MS_coreMaterial, laminate);
    NewItemWithValues(top.c_str(), MOD_REAL_LAYER, 0, tf, 0.0);
    NewItemWithValues(wanted.c_str(), MOD_REAL_LAYER, 0, hc, 0.0);
    NewItemWithValues(bottom.c_str(), MOD_REAL_LAYER, 0, tfb, 0.0);
    FinishLayup(laminate);
    const std::set<std::string> distinct = {top, bottom, web};
    SetItemIntVar(VRL_nplies, static_cast<int>(distinct.size()) + 1, laminate);
    UpdateMetalCorePlyProperties(laminate);
    SetCurrentItem(laminate);
    RebuildLaminateLayers(1, 0);
    LamClassify(laminate);
    SetCurrentItem(laminate);
    return 1;
}

void RebuildMetalSandwichLayup(Handle laminate)
{
    if (laminate == nullptr || laminate->type != IT_LAMINATE || TextOf(VRL_MS_faceSheet, laminate).empty())
        return;
    const std::string coreName = TextOf(VRL_MS_core, laminate);
    Handle core = coreName.empty() ? nullptr : FindChildItemByName(CurrentCase, IT_PLY, VRP_Name, coreName.c_str());
    if (core == nullptr) {
        AppMessage(nullptr, "Error: couldnt locate core ply for metal sandwich: %s", TextOf(VRL_Name, laminate).c_str());
        return;
    }
    Handle copy = DuplicateObject(core);
    if (copy == nullptr)
        return;
    SetCurrentItem(laminate);
    int formal = 0;
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next) {
        if (child->type != IT_FLAYER || ++formal != 2)
            continue;
        SetItemStringVar(VRY_FPly, child, GetItemStringVar(VRP_Name, copy));
        SetItemHandleVar(VRY_FhPly, child, copy);
        break;
    }
    FinishLayup(laminate);
}
