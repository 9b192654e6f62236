// Item information texts that lists and variable displays show for plates and
// plate loads.
#include "casefile/casefile.h"

#include <cstdio>
#include <cstring>

namespace {

// The laminate of the plate's case (the current case for an unlinked plate)
// whose identity name equals the name exactly, or null.
Handle FindCaseLaminate(Handle plate, const char* name)
{
    // A parent counts only if it is a case itself; a plate under any other parent falls back to
    // CurrentCase.
    Handle caseItem = plate->parent != nullptr && plate->parent->type == IT_CASE ? plate->parent : CurrentCase;
    for (Handle child = caseItem != nullptr ? FirstChild(caseItem) : nullptr; child != nullptr; child = child->next) {
        // Children of other types get a null name and are skipped. If two laminates share the
        // name, the first in child order is returned.
        const char* childName = child->type == IT_LAMINATE ? GetItemStringVar(VRL_Name, child) : nullptr;
        if (childName != nullptr && strcmp(childName, name) == 0)
            return child;
    }
    return nullptr;
}

// Passing null to a %s conversion is undefined, so missing texts become empty ones.
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

// Writes the four edge texts without separators, then the stiffener mark, then the laminate class.
// Edge texts S, C, S, C on a stiffened plate give "SCSC;Stiffened;" and the class. A laminate that
// is not found leaves the class empty but keeps the semicolon.
void FormatPanelInfoText(Handle plate, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    // Emptied before the other checks, so each later early return leaves a valid empty string.
    text[0] = '\0';
    if (plate == nullptr || plate->type != IT_PLATE)
        return;
    const char* laminateName = GetItemStringVar(VRT_Lam, plate);
    if (laminateName == nullptr || laminateName[0] == '\0')
        return;
    const char* stiffener = GetItemStringVar(VRT_Stiffener, plate);
    Handle laminate = FindCaseLaminate(plate, laminateName);
    const char* laminateClass = laminate != nullptr ? GetItemStringVar(VRL_LaminateClass, laminate) : nullptr;
    snprintf(text, size, "%s%s%s%s%s;%s", TextOrEmpty(GetItemTextCodeText(plate, VRT_edge_left)),
             TextOrEmpty(GetItemTextCodeText(plate, VRT_edge_up)),
             TextOrEmpty(GetItemTextCodeText(plate, VRT_edge_right)),
             TextOrEmpty(GetItemTextCodeText(plate, VRT_edge_down)),
             stiffener != nullptr && stiffener[0] != '\0' ? ";Stiffened" : "", TextOrEmpty(laminateClass));
}

// Appends to what text already holds, so the caller must pass a terminated string. The type is a
// set of bits: 5 is 1 + 4 and adds "Point load;Line load, y-dir".
void AppendPlateLoadKindsText(char* text, size_t size, Handle plateLoad)
{
    static constexpr struct {
        int bit;
        const char* kind;
    } kinds[] = {{1, "Point load"}, {2, "Line load, x-dir"}, {4, "Line load, y-dir"}, {8, "Pressure load"}};
    if (text == nullptr || size == 0 || plateLoad == nullptr || plateLoad->type != IT_PLATELOAD)
        return;
    int bits = GetItemIntVar(plateLoad, VRTL_Type);
    const char* separator = "";
    for (const auto& row : kinds) {
        if ((bits & row.bit) == 0)
            continue;
        // strnlen stays within the buffer; at size - 1 or more there is no room left for another
        // character.
        size_t used = strnlen(text, size);
        if (used + 1 >= size)
            return;
        snprintf(text + used, size - used, "%s%s", separator, row.kind);
        separator = ";";
    }
}
