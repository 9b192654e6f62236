// Text dumps of items and item trees for diagnosis: every variable of an item
// with its value, and the items of a subtree with their addresses.
#include "store/store_internal.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int MAX_DUMP_INDENT = 50;

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Formatted(const char* format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string DoubleText(double value)
{
    return value == DBL_MAX ? std::string("-") : Formatted("%g", value);
}

// The value texts of a variable: one for a plain value, one per element of a
// table ("-" alone for an empty one).
std::vector<std::string> ValueTexts(Handle item, int var, const VarDef& def)
{
    const char* address = VarAddress(item, def);
    std::vector<std::string> texts;
    if (ArrayElementSize(def.kind) != 0) {
        const auto* table = reinterpret_cast<const Array*>(address);
        for (int i = 0; i < table->count; ++i) {
            switch (def.kind) {
            case SK_DBL_TBL: texts.push_back(Formatted("[%d] ", i) + DoubleText(GetDoubleArrayElem(table, i))); break;
            case SK_INT_TBL: texts.push_back(Formatted("[%d] %d", i, GetIntArrayElem(table, i))); break;
            case SK_LONG_TBL: texts.push_back(Formatted("[%d] %" PRId32, i, GetLongArrayElem(table, i))); break;
            case SK_HND_TBL:
                texts.push_back(Formatted("[%d] %p", i, static_cast<void*>(GetHandleArrayElem(table, i))));
                break;
            default: {
                // "%46s" without the length limit of Formatted.
                const char* text = GetStringArrayElem(table, i);
                std::string value = text != nullptr ? text : NullText;
                if (value.size() < 46)
                    value.insert(0, 46 - value.size(), ' ');
                texts.push_back(Formatted("[%d] ", i) + value);
                break;
            }
            }
        }
        if (texts.empty())
            texts.emplace_back("-");
        return texts;
    }
    switch (def.kind) {
    case SK_DOUBLE: texts.push_back(DoubleText(*reinterpret_cast<const double*>(address))); break;
    case SK_INT: texts.push_back(Formatted("%d", *reinterpret_cast<const int*>(address))); break;
    case SK_HANDLE:
        texts.push_back(Formatted("%p", static_cast<void*>(*reinterpret_cast<const Handle*>(address))));
        break;
    case SK_STRING: {
        const char* text = *reinterpret_cast<char* const*>(address);
        texts.emplace_back(text != nullptr ? text : NullText);
        break;
    }
    case SK_TIME: texts.emplace_back(GetItemTimeStr(var, item)); break;
    default: texts.emplace_back(NullText); break;
    }
    return texts;
}

} // namespace

void DumpItem(Handle item, FILE* file)
{
    if (item == nullptr || file == nullptr || item->type < 0 || item->type >= ITEM_TYPE_COUNT)
        return;
    time_t now = time(nullptr);
    struct tm local {};
    char when[64] = "\n";
    if (localtime_r(&now, &local) != nullptr)
        asctime_r(&local, when);
    fprintf(file, "Item %s Dump at: %s", ItemTypes[item->type].name, when);
    fflush(file);
    const Array* vars = ItemTypes[item->type].varList;
    for (int i = 0; vars != nullptr && i < vars->count && GetIntArrayElem(vars, i) != -1; ++i) {
        int var = GetIntArrayElem(vars, i);
        const VarDef* def = FindVarDef(var);
        if (def == nullptr || def->place < 0)
            continue;
        for (const std::string& text : ValueTexts(item, var, *def)) {
            fprintf(file, "%28s : %-46s\n", def->name, text.c_str());
            fflush(file);
        }
    }
}

void DumpItemTree(Handle item, int indent, int withValues, FILE* file)
{
    if (item == nullptr || file == nullptr || item->type < 0 || item->type >= ITEM_TYPE_COUNT)
        return;
    std::string blanks(static_cast<size_t>(std::clamp(indent, 0, MAX_DUMP_INDENT)), ' ');
    fprintf(file, "%s%-15s%p\n", blanks.c_str(), ItemTypes[item->type].name, static_cast<void*>(item));
    fflush(file);
    if (withValues != 0)
        DumpItem(item, file);
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        DumpItemTree(child, indent + 5, withValues, file);
}
