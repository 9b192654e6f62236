// Small operations on laminates and formal lay-ups for selection lists and the
// lay-up editor: filters by laminate type, the layer list texts, the clean-up
// of degenerate groups and the flattening of formal layers into plain ones.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "editors/editors.h"

#include <algorithm>
#include <cstdio>

namespace {

// The VRL_Type of the laminate, or -1 for a null handle.
int LaminateTypeOf(Handle laminate)
{
    return laminate != nullptr ? GetItemIntVar(laminate, VRL_Type) : -1;
}

int ModifierOf(Handle record)
{
    return GetItemIntVar(record, VRY_FModifier);
}

// A mark that closes the group opened last (a stored MOD_STOP is passed over
// by the expansion and closes nothing).
bool ClosesGroup(int modifier)
{
    return modifier >= MOD_ANTISYMM_BAL && modifier <= MOD_MULTIPLIER;
}

std::string Formatted(const char* format, double value, const char* text)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value, text);
    return buffer;
}

// The list text of a layer record: its angle (or theta marker) with its letter
// code, then its thickness in the user's length unit when its ply has no
// nominal thickness.
std::string LayerListText(Handle record)
{
    const char* stored = ItemTextOrNull(VRY_FCode, record);
    std::string code = stored != nullptr ? stored : "";
    double angle = GetItemDoubleVar(VRY_Ftheta, record);
    std::string text;
    if (angle == LAYUP_THETA)
        text = "theta " + code;
    else if (angle == -LAYUP_THETA)
        text = "-theta " + code;
    else
        text = Formatted("%g%s", angle, code.c_str());
    Handle ply = FormalLayerPly(record);
    double nominal = ply != nullptr ? GetItemDoubleVar(VRP_t, ply) : DBL_MAX;
    double t = GetItemDoubleVar(VRY_Ft, record);
    if (!IsDefined(nominal) && IsDefined(t))
        text += Formatted(" %g %s", t / GetUnitFactor(QC_LENGTH), GetUnitLabel(QC_LENGTH));
    return text;
}

// 1 when the formal layers first .. last - 1 hold whole groups only: no mark
// closes a group opened before first, and every group opened in the range is
// closed in it (or left open to the end of the lay-up).
bool HoldsWholeGroups(const std::vector<Handle>& formal, int first, int last)
{
    int depth = 0;
    for (int i = first; i < last; ++i) {
        int modifier = ModifierOf(formal[i]);
        if (modifier == MOD_BLOCK)
            ++depth;
        else if (ClosesGroup(modifier) && --depth < 0)
            return false;
    }
    return depth == 0 || last == static_cast<int>(formal.size());
}

} // namespace

int LamFilterTypeNonZero(Handle laminate)
{
    int type = LaminateTypeOf(laminate);
    return type != -1 && type != LAM_TYPE_NORMAL ? 1 : 0;
}

int LamFilterTypeNot0Or3(Handle laminate)
{
    int type = LaminateTypeOf(laminate);
    return type != -1 && type != LAM_TYPE_NORMAL && type != LAM_TYPE_MS ? 1 : 0;
}

int LamFilterTypeNot2(Handle laminate)
{
    int type = LaminateTypeOf(laminate);
    return type != -1 && type != LAM_TYPE_P ? 1 : 0;
}

int LamFilterTypeNot1(Handle laminate)
{
    int type = LaminateTypeOf(laminate);
    return type != -1 && type != LAM_TYPE_THETA ? 1 : 0;
}

int LamFilterTypeNot3(Handle laminate)
{
    int type = LaminateTypeOf(laminate);
    return type != -1 && type != LAM_TYPE_MS ? 1 : 0;
}

int CompareDoubleAscending(const double& a, const double& b)
{
    if (a == b)
        return 0;
    return a > b ? 1 : -1;
}

std::vector<std::string> LayupListLines()
{
    std::vector<std::string> lines;
    int depth = 0;
    for (Handle record : ChildrenOfType(CurrentLaminate(), IT_FLAYER)) {
        int modifier = ModifierOf(record);
        std::string text;
        switch (modifier) {
        case MOD_BLOCK:
            text = "(";
            break;
        case MOD_REAL_LAYER:
            text = LayerListText(record);
            break;
        case MOD_ANTISYMM_BAL:
        case MOD_SYMM_EVEN:
        case MOD_SYMM_ODD: {
            const int abbreviation[] = {TXI_LAM_ABBR_ANTISYMM_BAL, TXI_LAM_ABBR_SYMM_EVEN, TXI_LAM_ABBR_SYMM_ODD};
            text = std::string(") ") + GetTxiText(abbreviation[modifier - MOD_ANTISYMM_BAL]);
            break;
        }
        case MOD_MULTIPLIER:
            text = ") " + std::to_string(GetItemIntVar(record, VRY_FMultiplier));
            break;
        default:
            break;
        }
        if (ClosesGroup(modifier))
            depth = std::max(0, depth - 4);
        lines.push_back(std::string(depth, ' ') + text);
        if (modifier == MOD_BLOCK)
            depth += 4;
    }
    lines.emplace_back(" ");
    return lines;
}

void LayupPruneModifierLayers()
{
    if (CurrentLaminate() == nullptr)
        return;
    bool removed = true;
    while (removed) {
        removed = false;
        std::vector<Handle> formal = ChildrenOfType(CurrentLaminate(), IT_FLAYER);
        int count = static_cast<int>(formal.size());
        for (int i = 0; i + 1 < count && !removed; ++i) {
            if (ModifierOf(formal[i]) != MOD_BLOCK)
                continue;
            int next = ModifierOf(formal[i + 1]);
            int partner = -1;
            if (next == MOD_REAL_LAYER && i + 2 < count && ModifierOf(formal[i + 2]) == MOD_SYMM_ODD)
                partner = i + 2;
            else if (ClosesGroup(next))
                partner = i + 1;
            if (partner < 0)
                continue;
            FreeItem(DetachFormalLayer(partner));
            FreeItem(DetachFormalLayer(i));
            removed = true;
        }
    }
}

Handle LayupCopyLayerRange(int start, int end)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return nullptr;
    std::vector<Handle> formal = ChildrenOfType(laminate, IT_FLAYER);
    if (start < 0 || end > static_cast<int>(formal.size()) || start >= end || !HoldsWholeGroups(formal, start, end))
        return nullptr;
    RebuildLaminateLayers(0, 0);
    int count = CountExpandedLayers(start, end, nullptr);

    // The stack layers of the range follow one another from the first layer
    // made from it; a stack that does not show them is out of date.
    std::vector<Handle> stack = ChildrenOfType(laminate, IT_LAYER);
    size_t first = 0;
    while (first < stack.size() && GetItemIntVar(stack[first], VRY_FLayerInd) < start)
        ++first;
    if (first + count > stack.size())
        return nullptr;
    std::vector<Handle> records;
    for (size_t k = first; k < first + count; ++k) {
        int index = GetItemIntVar(stack[k], VRY_FLayerInd);
        Handle record = index < end ? AllocItem(IT_FLAYER) : nullptr;
        if (record == nullptr) {
            for (Handle made : records)
                FreeItem(made);
            return nullptr;
        }
        CopyLayerToRecord(stack[k], record);
        records.push_back(record);
    }

    // The records take the place of the range: before the first child after
    // its first record that is not one of its records.
    Handle following = formal[start];
    for (int i = start; following != nullptr && i < end && following == formal[i]; ++i)
        following = following->next;
    for (int i = start; i < end; ++i)
        DeleteStoreItem(formal[i]);
    for (Handle record : records)
        InsertChildItem(laminate, record, following);
    return records.empty() ? nullptr : records.front();
}
