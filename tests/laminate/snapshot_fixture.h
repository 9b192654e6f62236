// Snapshots of an item's subtree for tests that compare the state two ways
// of computing it leave: one line per variable, compared bit for bit.
#pragma once

#include "store/store.h"
#include "store/store_fixture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The items of a subtree in tree order (pending children created as the walk
// meets them), each named by its place there ("null" for none, "outside" for
// an item elsewhere), so that trees of two runs compare without addresses.
struct TreePlaces {
    std::vector<Handle> items;
    std::map<Handle, int> places;

    explicit TreePlaces(Handle root) { Add(root); }

    std::string Name(Handle item) const
    {
        if (item == nullptr)
            return "null";
        auto found = places.find(item);
        return found != places.end() ? std::to_string(found->second) : std::string("outside");
    }

private:
    void Add(Handle item)
    {
        places[item] = static_cast<int>(items.size());
        items.push_back(item);
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            Add(child);
    }
};

inline std::string Hex(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%a", value);
    return text;
}

// One line per variable of the item and its subtree: the item's path (types
// with their index among siblings of the same type), the variable's name and
// its value. Doubles are read through the getter (so evaluators answer as a
// reader sees them), matrices, ints and texts at their place; handles and
// times are left out (addresses and clocks differ between runs).
inline void Snapshot(Handle item, const std::string& path, std::vector<std::string>& lines)
{
    const Array* vars = ItemTypes[item->type].varList;
    for (int i = 0; vars != nullptr && i < vars->count && GetIntArrayElem(vars, i) != -1; ++i) {
        int var = GetIntArrayElem(vars, i);
        const VarDef* def = GetVarDef(var);
        if (def == nullptr || def->place < 0 || def->ownerType != item->type)
            continue;
        std::string value;
        switch (def->kind) {
        case SK_DOUBLE: value = Hex(GetItemDoubleVar(var, item)); break;
        case SK_INT: value = std::to_string(At<int>(item, var)); break;
        case SK_STRING: value = Text(item, var) != nullptr ? Text(item, var) : "(null)"; break;
        case SK_MAT3:
        case SK_MAT6: {
            const double* m = &At<double>(item, var);
            for (int k = 0; k < (def->kind == SK_MAT3 ? 9 : 36); ++k)
                value += Hex(m[k]) + " ";
            break;
        }
        default: continue;
        }
        lines.push_back(path + " " + def->name + " " + value);
    }
    std::map<int, int> seen;
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        Snapshot(child, path + "/" + ItemTypes[child->type].name + "[" + std::to_string(seen[child->type]++) + "]",
                 lines);
}

// The current case's list of current items, an element a type.
inline std::vector<Handle> CurrentItemsOfCase()
{
    const auto* list = static_cast<const Array*>(GetItemVarPtr(VRC_CurrentItemList, GetCurrentItem(IT_CASE)));
    std::vector<Handle> current;
    for (int type = 0; list != nullptr && type < list->count; ++type)
        current.push_back(GetHandleArrayElem(list, type));
    return current;
}

// The first lines where two snapshots differ, for the failure message.
inline std::string FirstDifferences(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::string text;
    int shown = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < 8; ++i) {
        const std::string& left = i < a.size() ? a[i] : "(missing)";
        const std::string& right = i < b.size() ? b[i] : "(missing)";
        if (left != right) {
            text += "\n  " + left + "\n  " + right;
            ++shown;
        }
    }
    return text;
}
