// The effective thicknesses of a metal sandwich laminate, taken from its face
// and web plies with the typed inputs as fall-back.
#include "special/special.h"

#include <string>

namespace {

bool IsDefined(double value)
{
    return value != DBL_MAX;
}

// The VRP_t of the ply named by the laminate's variable: the edited ply when it
// bears that name, else the ply of that name in the current case; undefined
// when the name is unset or no ply has it.
double PlyThickness(Handle laminate, int nameVar, Handle editedPly)
{
    const char* name = GetItemStringVar(nameVar, laminate);
    if (name == nullptr || name == NullText)
        return DBL_MAX;
    const char* editedName = editedPly != nullptr ? GetItemStringVar(VRP_Name, editedPly) : nullptr;
    Handle ply = editedName != nullptr && editedName != NullText && std::string(editedName) == name
                     ? editedPly
                     : FindItemByName(name, VRP_Name, IT_PLY);
    return ply != nullptr ? GetItemDoubleVar(VRP_t, ply) : DBL_MAX;
}

} // namespace

void UpdateMetalSandwichFromPlies(Handle laminate, Handle editedPly)
{
    if (laminate == nullptr || laminate->type != IT_LAMINATE)
        return;
    const bool sameMaterial = GetItemIntVar(laminate, VRL_MS_SameMaterial) != 0;
    const int bottomVar = sameMaterial ? VRL_MS_faceSheet : VRL_MS_bottomFaceSheet;
    const int webVar = sameMaterial ? VRL_MS_faceSheet : VRL_MS_coreMaterial;
    double tf = PlyThickness(laminate, VRL_MS_faceSheet, editedPly);
    double tfb = PlyThickness(laminate, bottomVar, editedPly);
    double tw = PlyThickness(laminate, webVar, editedPly);
    if (!IsDefined(tf))
        tf = GetItemDoubleVar(VRL_MS_t_f_i, laminate);
    if (!IsDefined(tfb))
        tfb = GetItemDoubleVar(VRL_MS_t_fb_i, laminate);
    if (!IsDefined(tw))
        tw = GetItemDoubleVar(VRL_MS_t_w_i, laminate);
    double hc = GetItemDoubleVar(VRL_MS_h_c_i, laminate);
    double h = GetItemDoubleVar(VRL_MS_h_i, laminate);
    const bool hDefined = IsDefined(h);
    const bool hcDefined = IsDefined(hc);
    if (!IsDefined(tf) && hDefined && hcDefined && IsDefined(tfb))
        tf = h - hc - tfb;
    if (!IsDefined(tfb) && hDefined && hcDefined && IsDefined(tf))
        tfb = h - hc - tf;
    if (!hDefined && IsDefined(tf) && IsDefined(tfb) && hcDefined)
        h = hc + tf + tfb;
    if (!hcDefined && IsDefined(tf) && IsDefined(tfb) && hDefined)
        hc = h - tf - tfb;
    SetItemDoubleVar(tf, VRL_MS_t_f, laminate);
    SetItemDoubleVar(tfb, VRL_MS_t_fb, laminate);
    SetItemDoubleVar(tw, VRL_MS_t_w, laminate);
    SetItemDoubleVar(hc, VRL_MS_h_c, laminate);
    SetItemDoubleVar(h, VRL_MS_h, laminate);
}
