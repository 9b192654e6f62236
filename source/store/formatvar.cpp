// The text of one variable of an item, as lists, reports and exports show it.
#include "store/store.h"

#include "casefile/casefile.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t FORMATTED_SIZE = 1024;

void WriteInt(int var, Handle item, char* text)
{
    if (var == VRT_Type) {
        FormatPanelInfoText(item, text, FORMATTED_SIZE);
    } else if (var == VRTL_Type) {
        AppendPlateLoadKindsText(text, FORMATTED_SIZE, item);
    } else if (GetVarQuantity(var) == QC_TEXT_CODE) {
        const char* codeText = GetItemTextCodeText(item, var);
        snprintf(text, FORMATTED_SIZE, "%s", codeText != nullptr ? codeText : "");
    } else {
        snprintf(text, FORMATTED_SIZE, "%d", GetItemIntVar(item, var));
    }
}

} // namespace

void FormatItemVar(int var, Handle item, char** cell)
{
    if (cell == nullptr)
        return;
    char* text = static_cast<char*>(calloc(FORMATTED_SIZE, 1));
    *cell = text;
    const VarDef* def = GetVarDef(var);
    if (text == nullptr || def == nullptr)
        return;
    switch (def->kind) {
    case SK_DOUBLE:
        snprintf(text, FORMATTED_SIZE, "%f", GetItemDoubleVar(var, item));
        break;
    case SK_INT:
        WriteInt(var, item, text);
        break;
    case SK_STRING: {
        const char* value = GetItemStringVar(var, item);
        snprintf(text, FORMATTED_SIZE, "%s", value != nullptr ? value : "");
        break;
    }
    case SK_TIME:
        if (GetItemTimeVar(var, item) != 0)
            snprintf(text, FORMATTED_SIZE, "%s", GetItemTimeStr(var, item));
        break;
    default:
        break;
    }
}
