// The text form in which report macros print a variable's value: the user's
// unit and number format for doubles, code texts for text-code ints.
#include "macro/words_internal.h"

#include "batch/batch.h"
#include "startup/startup.h"

#include <cstdio>

namespace {

// Writes a double with the quantity's own number format (a format the program
// built for one double).
std::string UnitFormatted(int quantity, double value)
{
    char buffer[128];
    // The format must take exactly one double; output beyond 127 characters is cut off.
    std::snprintf(buffer, sizeof buffer, GetUnitFormat(quantity), value);
    return buffer;
}

bool IsTextCodeQuantity(int quantity)
{
    return quantity == QC_TEXT_CODE || quantity == QC_TEXT_CODE_TABLE;
}

// Returns 0 only when the caller's formatter reports failure; the marks for undefined, infinite
// and critical values count as success.
int DoubleText(int var, const char* numberFormat, const char* undefinedMark, MacroNumberFormatter formatter,
               std::string& text)
{
    double value = GetDoubleVar(var);
    // The special values are matched on the raw number, before ConvertToUnit, because a converted
    // value might no longer equal them exactly.
    if (value == DBL_MAX) {
        text = undefinedMark != nullptr && *undefinedMark != '\0' ? undefinedMark : GetTxiText(TXI_RCLA_UNDEFINED);
        return 1;
    }
    if (value == DBL_INF) {
        text = GetTxiText(TXI_RCLA_INFINITE);
        return 1;
    }
    if (value == RF_CRIT) {
        text = GetTxiText(TXI_RCLA_RFCRITICAL);
        return 1;
    }
    int quantity = GetVarQuantity(var);
    double shown = ConvertToUnit(quantity, value) + 0.0; // -0 prints as 0
    // The caller's format applies only with both a non-empty format string and a formatter;
    // otherwise the quantity's own format is used. Either way the number is already in the user's
    // unit.
    if (numberFormat != nullptr && *numberFormat != '\0' && formatter != nullptr)
        return formatter(numberFormat, shown, text) ? 1 : 0;
    text = UnitFormatted(quantity, shown);
    return 1;
}

} // namespace

void EvaluateMacroVar(int var)
{
    EvaluateVar(var);
    if (var == VRL_RF && (RunMode & RUN_BATCH) != 0)
        LogMissingReserveFactor(GetCurrentItem(IT_LAMINATE), GetCurrentItem(IT_LOADING), GetCurrentItem(IT_LAMRESRF));
}

// Evaluates the variable before reading it. A storage kind without a case here returns 0 and
// leaves the text empty.
int MacroVariableText(int var, const char* numberFormat, const char* undefinedMark,
                      MacroNumberFormatter formatter, std::string& text)
{
    text.clear();
    EvaluateMacroVar(var);
    switch (GetVarStorageKind(var)) {
    case SK_DOUBLE:
        return DoubleText(var, numberFormat, undefinedMark, formatter, text);
    case SK_INT:
        if (IsTextCodeQuantity(GetVarQuantity(var))) {
            const char* code = GetTextN(var, GetIntVar(var));
            text = code != nullptr ? code : "";
        } else {
            text = std::to_string(GetIntVar(var));
        }
        return 1;
    case SK_INT_TBL:
        // A table of plain ints gives an empty text but still returns 1; only text codes are
        // listed.
        if (IsTextCodeQuantity(GetVarQuantity(var))) {
            int count = GetTblCount(var);
            for (int n = 0; n < count; ++n) {
                const char* code = GetTextN(var, GetIntTblVar(var, n));
                // The separator precedes each entry but the first, and a null code leaves its
                // place empty, so positions hold: A, null, B gives A;;B.
                if (n > 0)
                    text += ";";
                text += code != nullptr ? code : "";
            }
        }
        return 1;
    case SK_STRING: {
        const char* value = GetStringVar(var);
        // NullText is recognised by its address, not by its content.
        text = value != nullptr && value != NullText ? value : "";
        return 1;
    }
    case SK_TIME:
        text = GetTimeStr(var);
        return 1;
    default:
        return 0;
    }
}
