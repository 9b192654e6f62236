// The formal lay-up of a laminate as the editors see it: its lay-up text, the
// ply list and ply codes, the angle lists of the lay-up editor and the walks
// over its groups.
#include "editors/editors.h"

#include "laminate/laminate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The longest lay-up text that is stored; a longer one is stored as "-".
constexpr size_t MAX_LAYUP_TEXT = 100;

// Looks for a case first and gives null without one; ChildrenOfType takes that null and returns an
// empty list.
Handle CurrentLaminate()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
}

// Keeps the order of the child list, so for IT_FLAYER the position in the result is the formal
// index that the group functions and VRY_FLayerInd use.
std::vector<Handle> ChildrenOfType(Handle item, int type)
{
    std::vector<Handle> children;
    for (Handle child = item != nullptr ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
        if (child->type == type)
            children.push_back(child);
    return children;
}

// The text of a text variable, or null when unset.
const char* TextOrNull(int var, Handle item)
{
    const char* text = GetItemStringVar(var, item);
    // Unset is recognised by the address of NullText, not by its content, so this must not become
    // a text comparison.
    return text == NullText ? nullptr : text;
}

// The range test relies on the enumerators from MOD_ANTISYMM_BAL to MOD_MULTIPLIER following each
// other with only group ends between them.
bool IsGroupEnd(int modifier)
{
    return modifier == MOD_STOP || (modifier >= MOD_ANTISYMM_BAL && modifier <= MOD_MULTIPLIER);
}

// These two values are markers for a variable angle and not degrees, so they are kept out of
// number formatting and of taking absolute values.
bool IsThetaMarker(double angle)
{
    return angle == LAYUP_THETA || angle == -LAYUP_THETA;
}

// The format must take exactly one double; output beyond 39 characters is cut off.
std::string Printed(const char* format, double value)
{
    char text[40];
    snprintf(text, sizeof text, format, value);
    return text;
}

// The code of a layer record as the lay-up text shows it; a p-layer's code gets
// its first letter in upper case, in the record as well.
std::string LayerCode(Handle record)
{
    const char* stored = TextOrNull(VRY_FCode, record);
    std::string code = stored != nullptr ? stored : "";
    if (GetItemIntVar(record, VRY_Fplayer) == 1 && !code.empty() &&
        std::islower(static_cast<unsigned char>(code[0]))) {
        // The casts matter because toupper and islower are undefined for negative char values.
        code[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
        SetItemStringVar(VRY_FCode, record, code.c_str());
    }
    return code;
}

// The text of one layer record: its angle with its code, then its thickness
// when its ply has no nominal thickness. Sets *thicknessShown then.
std::string LayerText(Handle record, bool* thicknessShown)
{
    std::string code = LayerCode(record);
    // The markers are tested before any number is printed. With code a, 0 gives "0a", 90 gives
    // "90a", 45 gives "+45a" and -30 gives "-30a": the sign is left out only for 0 and 90.
    double angle = GetItemDoubleVar(VRY_Ftheta, record);
    std::string text;
    if (angle == LAYUP_THETA)
        text = "theta " + code;
    else if (angle == -LAYUP_THETA)
        text = "-theta " + code;
    else if (angle == 0.0 || angle == 90.0)
        text = Printed("%g", angle) + code;
    else
        text = Printed("%+g", angle) + code;
    Handle ply = FormalLayerPly(record);
    double nominal = ply != nullptr ? GetItemDoubleVar(VRP_t, ply) : DBL_MAX;
    double t = GetItemDoubleVar(VRY_Ft, record);
    // DBL_MAX stands for an unset value. A layer without a ply also has no nominal thickness here,
    // so its own thickness is shown if it has one.
    if (nominal == DBL_MAX && t != DBL_MAX) {
        text += Printed("[t=%g]", t / GetUnitFactor(QC_THICKNESS));
        *thicknessShown = true;
    }
    return text;
}

// The names of a ply list: VRL_PlyRefList read as the referenced plies' names
// (null for a position without ply), or VRL_PlyNameList.
std::vector<const char*> PlyListNames(Handle laminate, bool byReferences)
{
    std::vector<const char*> names;
    int var = byReferences ? VRL_PlyRefList : VRL_PlyNameList;
    int count = GetItemTblCount(var, laminate);
    // Unnamed positions are kept as null instead of being skipped, because the index in this list
    // determines the ply code.
    for (int m = 0; m < count; ++m) {
        if (byReferences) {
            Handle ply = GetItemHandleTblVar(VRL_PlyRefList, laminate, m);
            names.push_back(ply != nullptr ? TextOrNull(VRP_Name, ply) : nullptr);
        } else {
            const char* name = GetItemStrTblVar(VRL_PlyNameList, laminate, m);
            names.push_back(name == NullText ? nullptr : name);
        }
    }
    return names;
}

// Two nulls do not match, so a layer without a ply name never finds an unnamed place in the ply
// list.
bool SameText(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

} // namespace

// Turns the formal records into one line and stores it in VRL_LaminateCode. It reads the layer
// codes as they stand, so after a change of plies AssignPlyCodes has to run first.
void FormatLayupText()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    std::vector<Handle> formal = ChildrenOfType(laminate, IT_FLAYER);
    if (formal.empty()) {
        SetItemStringVar(VRL_LaminateCode, laminate, "");
        return;
    }
    int last = static_cast<int>(formal.size()) - 1;
    // The enclosing brackets are left out when the first record opens a group that closes at the
    // very last one. A block, layers 0a and 90b and an even symmetry marker match 0 with 3, so the
    // group's own brackets suffice; the two layers alone become "(0a/90b)".
    bool outerPair = !(GetItemIntVar(formal[0], VRY_FModifier) == MOD_BLOCK &&
                       FindMatchingGroupMarker(0, 1, 0) == last);
    std::string text = outerPair ? "(" : "";
    // True after a layer or a closed group, when the next element needs a slash, and false right
    // after an opening bracket.
    bool separator = false;
    bool thicknessShown = false;
    for (Handle record : formal) {
        int modifier = GetItemIntVar(record, VRY_FModifier);
        // Nothing after the stop record belongs to the text.
        if (modifier == MOD_STOP)
            break;
        switch (modifier) {
        case MOD_REAL_LAYER:
            if (separator)
                text += "/";
            text += LayerText(record, &thicknessShown);
            separator = true;
            break;
        case MOD_BLOCK:
            if (separator)
                text += "/";
            text += "(";
            separator = false;
            break;
        case MOD_ANTISYMM_BAL:
        case MOD_SYMM_EVEN:
        case MOD_SYMM_ODD: {
            // Indexed by the distance from MOD_ANTISYMM_BAL, so its order must follow that of the
            // enumerators.
            const int abbreviation[] = {TXI_LAM_ABBR_ANTISYMM_BAL, TXI_LAM_ABBR_SYMM_EVEN, TXI_LAM_ABBR_SYMM_ODD};
            text.append(")").append(GetTxiText(abbreviation[modifier - MOD_ANTISYMM_BAL]));
            separator = true;
            break;
        }
        default:
            // A repeated group ends in its count, for example ")3".
            text.append(")").append(std::to_string(GetItemIntVar(record, VRY_FMultiplier)));
            separator = true;
            break;
        }
    }
    if (outerPair)
        text += ")";
    // The layers print only the number of their thickness, so the unit is given once at the end.
    if (thicknessShown)
        text.append(" [").append(GetUnitLabel(QC_THICKNESS)).append("]");
    SetItemStringVar(VRL_LaminateCode, laminate, text.size() <= MAX_LAYUP_TEXT ? text.c_str() : "-");
}

// A ply's code follows from its position in the ply list, so that list must be up to date first.
// Bit 0x20 of the flags takes the positions from the referenced plies instead of the name list,
// and bit 4 leaves the codes of the stack layers untouched.
void AssignPlyCodes(int flags)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    std::vector<const char*> names = PlyListNames(laminate, (flags & 0x20) != 0);
    std::vector<Handle> formal = ChildrenOfType(laminate, IT_FLAYER);
    std::vector<Handle> references = ChildrenOfType(laminate, IT_LAMPREF);
    for (Handle record : formal) {
        if (GetItemIntVar(record, VRY_FModifier) != MOD_REAL_LAYER)
            continue;
        const char* plyName = TextOrNull(VRY_FPly, record);
        int position = -1;
        // The search runs to the end, so the last of several equal names decides.
        for (int m = 0; m < static_cast<int>(names.size()); ++m)
            if (SameText(names[m], plyName))
                position = m;
        // A ply missing from the list leaves the record with the code it had.
        if (position < 0)
            continue;
        std::string code = PlyCode(position);
        if (GetItemIntVar(record, VRY_Fplayer) == 1 && !code.empty())
            code[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
        SetItemStringVar(VRY_FCode, record, code.c_str());
        Handle reference = nullptr;
        for (Handle candidate : references)
            if (SameText(TextOrNull(VRLR_PlyName, candidate), plyName))
                reference = candidate;
        // The reference gets the same code as the record, including the capital of a p-layer, so
        // with several records of one ply the last one decides.
        if (reference != nullptr)
            SetItemStringVar(VRLR_Code, reference, code.c_str());
    }
    if (flags & 4)
        return;
    // Stack layers take their code from the formal record they came from, which is why this
    // follows the loop above. An index outside the formal list clears the code, and the pointer
    // handed back by that call is freed here.
    for (Handle layer : ChildrenOfType(laminate, IT_LAYER)) {
        int index = GetItemIntVar(layer, VRY_FLayerInd);
        const char* code = index >= 0 && index < static_cast<int>(formal.size())
                               ? TextOrNull(VRY_FCode, formal[index])
                               : nullptr;
        if (code != nullptr)
            SetItemStringVar(VRY_LCode, layer, code);
        else
            free(SetItemStringVar(VRY_LCode, layer, nullptr));
    }
}

// Refills the list in the order of the formal layers. Since positions determine codes, a reordered
// lay-up can change them, so AssignPlyCodes should follow.
void RebuildPlyNameList()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    auto* list = static_cast<Array*>(GetItemVarPtr(VRL_PlyNameList, laminate));
    ClearArray(list);
    for (Handle record : ChildrenOfType(laminate, IT_FLAYER))
        if (GetItemIntVar(record, VRY_FModifier) == MOD_REAL_LAYER)
            AddUniqueString(list, TextOrNull(VRY_FPly, record), list->count);
}

// Counts in base 26 with a as zero: 0 is "a", 25 is "z", 26 is "ba" and 675 is "zz". Numbers
// outside 0 to 675 give an empty code, which callers must check before touching its first letter.
std::string PlyCode(int m)
{
    if (m < 0 || m >= 26 * 26)
        return "";
    std::string code;
    if (m >= 26)
        code += static_cast<char>('a' + m / 26);
    code += static_cast<char>('a' + m % 26);
    return code;
}

// Uses the name list, so the codes shown agree with those of AssignPlyCodes when it runs without
// bit 0x20.
std::vector<std::string> PlyNameListRows()
{
    std::vector<std::string> rows;
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return rows;
    std::vector<const char*> names = PlyListNames(laminate, false);
    for (int m = 0; m < static_cast<int>(names.size()); ++m)
        rows.push_back(PlyCode(m) + " " + (names[m] != nullptr ? names[m] : NullText));
    return rows;
}

// Adds to the array without clearing it. A nonzero withDefaults also folds angles to their
// absolute values, so -45 and 45 become one entry; AngleListRows can then show both signs.
// withTheta has an effect only together with withDefaults.
void CollectLaminateAngles(Array* angles, int withDefaults, int withTheta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || angles == nullptr)
        return;
    if (withDefaults) {
        for (double angle : {0.0, 45.0, 90.0})
            AddUniqueSortedValue(angles, withDefaults, angle);
        if (withTheta) {
            // Passed without the absolute switch, as -theta would otherwise be folded into theta
            // and lost as a duplicate.
            AddUniqueSortedValue(angles, 0, LAYUP_THETA);
            AddUniqueSortedValue(angles, 0, -LAYUP_THETA);
        }
    }
    for (Handle layer : ChildrenOfType(laminate, IT_LAYER)) {
        double angle = GetItemDoubleVar(VRY_Ltheta, layer);
        if (angle != DBL_MAX)
            AddUniqueSortedValue(angles, IsThetaMarker(angle) ? 0 : withDefaults, angle);
    }
}

// Returns 1 only if the value was added; a duplicate, a wrong kind of array or a failed append
// gives 0. With absolute set, -30 turns 0, 45, 90 into 0, 30, 45, 90.
int AddUniqueSortedValue(Array* angles, int absolute, double value)
{
    if (angles == nullptr || angles->kind != SK_DBL_TBL)
        return 0;
    double stored = absolute ? std::fabs(value) : value;
    for (int i = 0; i < angles->count; ++i)
        if (GetDoubleArrayElem(angles, i) == stored)
            return 0;
    if (!SetDoubleArrayElem(angles->count, angles, stored))
        return 0;
    // Data and count are read after the append, so that the sort works on the current storage and
    // includes the new value.
    auto* data = static_cast<double*>(angles->data);
    std::sort(data, data + angles->count);
    return 1;
}

// Angles 0, 45, 90 with negatives give the rows 0, 45, -45, 90, so a row number is not an index
// into the array.
std::vector<std::string> AngleListRows(const Array* angles, int withNegatives)
{
    std::vector<std::string> rows;
    bool theta = false;
    int count = angles != nullptr ? angles->count : 0;
    for (int i = 0; i < count; ++i) {
        double angle = GetDoubleArrayElem(angles, i);
        if (IsThetaMarker(angle)) {
            // Only noted here, so that the pair is added once at the end even if both markers
            // occur.
            theta = true;
            continue;
        }
        rows.push_back(Printed("%g", angle));
        if (withNegatives && angle != 0.0 && angle != 90.0)
            rows.push_back(Printed("%g", -angle));
    }
    if (theta) {
        rows.emplace_back("theta");
        rows.emplace_back("-theta");
    }
    return rows;
}

// The record at index itself is not examined, and depth is the number of nested groups to pass
// over first. For block, layer, block, layer, end, end a forward search from 0 rises to depth 1 at
// record 2, drops to 0 at 4 and returns 5. A stop record counts as a group end; -1 means no match.
int FindMatchingGroupMarker(int index, int direction, int depth)
{
    std::vector<Handle> formal = ChildrenOfType(CurrentLaminate(), IT_FLAYER);
    int step = direction > 0 ? 1 : -1;
    for (int i = index + step; i >= 0 && i < static_cast<int>(formal.size()); i += step) {
        int modifier = GetItemIntVar(formal[i], VRY_FModifier);
        bool start = modifier == MOD_BLOCK;
        bool end = IsGroupEnd(modifier);
        if (!start && !end)
            continue;
        // Backwards the roles are swapped: group ends go one level deeper and block starts come
        // back up.
        if (step > 0 ? start : end) {
            ++depth;
        } else if (depth == 0) {
            return i;
        } else {
            --depth;
        }
    }
    return -1;
}

// Changes only an existing group end; layers, block starts and the stop record are refused with 0.
// The new modifier is stored unchecked, so it has to be a group end too, or the brackets no longer
// pair up. The lay-up text is not updated here.
int SetGroupEndKind(int multiplier, int index, int modifier)
{
    std::vector<Handle> formal = ChildrenOfType(CurrentLaminate(), IT_FLAYER);
    if (index < 0 || index >= static_cast<int>(formal.size()))
        return 0;
    Handle record = formal[index];
    int current = GetItemIntVar(record, VRY_FModifier);
    if (current < MOD_ANTISYMM_BAL || current > MOD_MULTIPLIER)
        return 0;
    SetItemIntVar(VRY_FModifier, modifier, record);
    // -1 keeps the multiplier the record already has.
    if (multiplier != -1)
        SetItemIntVar(VRY_FMultiplier, multiplier, record);
    return 1;
}

// The record is unlinked but not freed, so the caller takes it over. Later records move down by
// one, which makes indexes held elsewhere, such as VRY_FLayerInd, stale until the stack is
// rebuilt.
Handle DetachFormalLayer(int n)
{
    std::vector<Handle> formal = ChildrenOfType(CurrentLaminate(), IT_FLAYER);
    if (n < 0 || n >= static_cast<int>(formal.size()))
        return nullptr;
    Handle record = formal[n];
    // Cleared while the record is still in the tree, so that no current item is left pointing to a
    // detached one.
    if (GetCurrentItem(IT_FLAYER) == record)
        ClearCurrentItemTree(IT_FLAYER);
    UnlinkChildItem(record);
    record->next = nullptr;
    return record;
}
