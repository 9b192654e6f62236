// The ply interfaces of a laminate: one IT_PLYINTERFACE item between each two
// adjacent stack layers, holding the interlaminar strength and toughness that
// belong to the pair of plies, and the description text of an interface.
#include "editors/editors.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace {

// Collects matching children in sibling order into a separate list, so a caller can append or
// delete children while it walks the result. A null item gives an empty list, which lets the
// callers skip their own null check.
std::vector<Handle> ChildrenOfType(Handle item, int type)
{
    std::vector<Handle> children;
    for (Handle child = item ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
        if (child->type == type)
            children.push_back(child);
    return children;
}

// Null and NullText both count as the empty name, so two unnamed plies compare as equal.
bool SameName(const char* a, const char* b)
{
    if (a == nullptr || a == NullText)
        a = "";
    if (b == nullptr || b == NullText)
        b = "";
    return std::strcmp(a, b) == 0;
}

// The interlaminar values an interface carries: the strength always, the
// toughness only between two different plies.
constexpr int InterfaceStrength = VRPI_ILSS;
// The position in this list is the index into InterfaceValues::toughness. That array's initialiser
// names four values, so a fifth entry here needs a fifth DBL_MAX there; otherwise it would start
// as 0.0, a defined value.
constexpr int InterfaceToughness[] = {VRPI_G_IC, VRPI_G_IIC, VRPI_G_IIIC, VRPI_MMIP};

void CopyText(int var, Handle item, const char* text)
{
    if (text != nullptr && text != NullText)
        SetItemStringVar(var, item, text);
}

} // namespace

bool PlyInterfaceJoins(Handle face, const char* nameA, const char* nameB)
{
    const char* top = GetItemStringVar(VRPI_TopPlyName, face);
    const char* bottom = GetItemStringVar(VRPI_BottomPlyName, face);
    return (SameName(top, nameA) && SameName(bottom, nameB)) || (SameName(top, nameB) && SameName(bottom, nameA));
}

// Counts matches from 1 in child order, so n = 2 gives the second interface between the two plies.
// The count rises only for a face that joins the pair, since && skips the increment otherwise.
// With n below 1 or beyond the last match the result is null.
Handle FindPlyInterface(const char* nameA, const char* nameB, int n)
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    int matches = 0;
    for (Handle face : ChildrenOfType(laminate, IT_PLYINTERFACE))
        if (PlyInterfaceJoins(face, nameA, nameB) && ++matches == n)
            return face;
    return nullptr;
}

namespace {

// The interlaminar values of an interface.
struct InterfaceValues {
    double strength = DBL_MAX;
    double toughness[std::size(InterfaceToughness)] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
};

std::string PlyNameOf(int var, Handle item)
{
    const char* name = GetItemStringVar(var, item);
    return name != nullptr && name != NullText ? name : "";
}

// The key of a ply pair, the same in either order.
std::pair<std::string, std::string> PlyPairKey(std::string a, std::string b)
{
    // Sorting the names makes "glass"/"carbon" and "carbon"/"glass" both become the key (carbon,
    // glass).
    if (b < a)
        std::swap(a, b);
    return {std::move(a), std::move(b)};
}

} // namespace

// Works on the current laminate in a fixed order: save the old values, build and append the new
// interfaces, make the last new one current, then delete the old ones.
void RebuildPlyInterfaces()
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    if (laminate == nullptr)
        return;
    // The values of the last interface of each ply pair, read in one pass
    // before the interfaces are made anew.
    std::map<std::pair<std::string, std::string>, InterfaceValues> lastValues;
    std::vector<Handle> oldFaces = ChildrenOfType(laminate, IT_PLYINTERFACE);
    for (Handle face : oldFaces) {
        // A later interface with the same pair finds the same entry and overwrites it, which is
        // how the last one wins.
        InterfaceValues& values =
            lastValues[PlyPairKey(PlyNameOf(VRPI_TopPlyName, face), PlyNameOf(VRPI_BottomPlyName, face))];
        values.strength = GetItemDoubleVar(InterfaceStrength, face);
        for (size_t k = 0; k < std::size(InterfaceToughness); ++k)
            values.toughness[k] = GetItemDoubleVar(InterfaceToughness[k], face);
    }
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    std::vector<Handle> newFaces;
    // Written as i + 1 < size because size() - 1 would wrap around for a laminate without layers.
    // Three layers give the interfaces 0 and 1.
    for (size_t i = 0; i + 1 < layers.size(); ++i) {
        Handle top = layers[i];
        Handle bottom = layers[i + 1];
        const std::string topName = PlyNameOf(VRY_LPly, top);
        const std::string bottomName = PlyNameOf(VRY_LPly, bottom);
        InterfaceValues values;
        if (auto found = lastValues.find(PlyPairKey(topName, bottomName)); found != lastValues.end()) {
            values.strength = found->second.strength;
            // Between two layers of the same ply the toughness stays DBL_MAX, even if the old
            // interface had values; only the strength carries over.
            if (topName != bottomName)
                std::copy(std::begin(found->second.toughness), std::end(found->second.toughness), values.toughness);
        }
        Handle face = AllocItem(IT_PLYINTERFACE);
        // A failed allocation drops just this interface. The indices below come from the layer
        // position i, so the later interfaces keep their numbers.
        if (face == nullptr)
            continue;
        newFaces.push_back(face);
        SetItemHandleVar(VRPI_TopLayer, face, top);
        SetItemHandleVar(VRPI_BottomLayer, face, bottom);
        SetItemDoubleVar(values.strength, InterfaceStrength, face);
        for (size_t k = 0; k < std::size(InterfaceToughness); ++k)
            SetItemDoubleVar(values.toughness[k], InterfaceToughness[k], face);
        double zBottomOfTop = GetItemDoubleVar(VRY_Lzb, top);
        double zTopOfBottom = GetItemDoubleVar(VRY_Lzt, bottom);
        // DBL_MAX marks an undefined coordinate and must not enter the average, where it would
        // yield a huge number that no longer equals the marker.
        bool zKnown = zBottomOfTop != DBL_MAX && zTopOfBottom != DBL_MAX;
        SetItemDoubleVar(zKnown ? (zBottomOfTop + zTopOfBottom) / 2 : DBL_MAX, VRPI_z, face);
        SetItemIntVar(VRPI_TopLayerIndex, static_cast<int>(i), face);
        SetItemIntVar(VRPI_BottomLayerIndex, static_cast<int>(i + 1), face);
        SetItemIntVar(VRPI_index, static_cast<int>(i), face);
        CopyText(VRPI_TopPlyName, face, topName.c_str());
        CopyText(VRPI_BottomPlyName, face, bottomName.c_str());
    }
    AppendChildChain(laminate, newFaces);
    // Done before the deletion below, so that the item made current is one that stays.
    if (!newFaces.empty())
        SetCurrentItem(newFaces.back());
    // This list was taken before the new interfaces were appended, so it holds none of them.
    for (Handle face : oldFaces)
        DeleteStoreItem(face);
}

void AppendChildChain(Handle parent, const std::vector<Handle>& items)
{
    for (Handle item : items)
        AppendChildItem(parent, item);
}

// RebuildPlyInterfaces reads the current laminate, so each laminate is made current first. The
// earlier selection is not restored.
void RebuildAllPlyInterfaces()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    for (Handle laminate : ChildrenOfType(caseItem, IT_LAMINATE)) {
        SetCurrentItem(laminate);
        RebuildPlyInterfaces();
    }
}

// Returns 1 when the text was written and 0 when not. Modes 0 and 1 take a stored format; for
// other modes the buffer is also an input and must hold the caller's format on entry.
int FormatLayerInterfaceText(int mode, int n, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    if (n < 1) {
        std::snprintf(buffer, size, "-");
        return 1;
    }
    std::vector<Handle> layers = ChildrenOfType(GetCurrentItem(IT_LAMINATE), IT_LAYER);
    // n is the 1-based number of the upper layer, so three layers allow n = 1 and n = 2. The cast
    // to unsigned relies on the check above having turned away values below 1.
    if (static_cast<size_t>(n) >= layers.size())
        return 0;
    Handle upper = layers[n - 1];
    Handle lower = layers[n];
    // Codes go in with at most eleven characters.
    auto code = [](Handle layer) {
        const char* text = GetItemStringVar(VRY_LCode, layer);
        return std::string(text != nullptr && text != NullText ? text : "").substr(0, 11);
    };
    std::string format;
    if (mode == 0 || mode == 1)
        format = GetTxiText(mode == 0 ? TXI_FMODE_INTFDESC : TXI_FMODE_INTFDES2);
    else if (FormatConversionsMatch(buffer, GetTxiDefaultText(TXI_FMODE_INTFDESC)))
        format = buffer;
    else
        return 0;
    std::snprintf(buffer, size, format.c_str(), n, GetItemDoubleVar(VRY_Ltheta, upper), code(upper).c_str(),
                  GetItemDoubleVar(VRY_Ltheta, lower), code(lower).c_str());
    return 1;
}
