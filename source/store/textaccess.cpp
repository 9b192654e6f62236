// The text accessors of text-code variables: the number of codes of a variable
// and the user-interface text of a code, of an item's code and of a code held
// in a table.
#include "store/store.h"

namespace {

bool IsTextCodeQuantity(int quantity)
{
    return quantity == QC_TEXT_CODE || quantity == QC_TEXT_CODE_TABLE;
}

int RowCount(const TextCode* table)
{
    int rows = 0;
    while (table[rows].code != -1)
        ++rows;
    return rows;
}

// The table of a text-code variable of one of the quantities, or null.
const TextCode* CodeTable(int var, bool tablesOnly)
{
    const VarDef* def = GetVarDef(var);
    if (def == nullptr || !IsTextCodeQuantity(def->quantity) || (tablesOnly && def->quantity != QC_TEXT_CODE_TABLE))
        return nullptr;
    return GetTCTable(var);
}

} // namespace

int GetTextCount(int var)
{
    const VarDef* def = GetVarDef(var);
    if (def == nullptr)
        return -1;
    if (!IsTextCodeQuantity(def->quantity)) {
        StoreDiagnosticHook(nullptr, "GetTextCount: %s is not a text code variable", def->name);
        return -1;
    }
    const TextCode* table = GetTCTable(var);
    return table != nullptr ? RowCount(table) : -1;
}

const char* GetTextN(int var, int n)
{
    const TextCode* table = CodeTable(var, false);
    if (table == nullptr)
        return nullptr;
    if (n < 0 || n >= RowCount(table)) {
        StoreDiagnosticHook(nullptr, "GetTextN: Index %d (%s) out of range", n, GetVarName(var));
        return nullptr;
    }
    return GetTxiText(table[n].text);
}

const char* GetTextTableTextN(int var, int position)
{
    const TextCode* table = CodeTable(var, true);
    if (table == nullptr)
        return nullptr;
    int row = GetIntTblVar(var, position);
    if (row < 0 || row >= RowCount(table)) {
        StoreDiagnosticHook(nullptr, "GetTextTableTextN: TextIndex %d (%s) out of range", row, GetVarName(var));
        return nullptr;
    }
    return GetTxiText(table[row].text);
}

const char* GetItemTextCodeText(Handle item, int var)
{
    return GetTextN(var, GetItemIntVar(item, var));
}

const char* GetItemTextTableText(int var, Handle item, int position)
{
    return GetTextN(var, GetItemIntTblVar(var, item, position));
}
