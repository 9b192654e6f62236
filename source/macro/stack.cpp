// The value stack of the calculator: pushing and reading values, the
// undefined-operand rule, conversions between stack values and store
// variables, printing a value, the stack listing and the runtime error
// reports.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// The MRE_ code is the index into this table, so the order must follow the codes. Entry 0 serves
// codes outside the table.
const char* const MacroErrorMessages[] = {
    "Unknown calculator error.",
    "Extra items on stack.",
    "Stack underflow.",
    "Division by zero.",
    "Bad scale type.",
    "Bad format type.",
    "Stack overflow.",
    "Not a double or integer variable.",
    "Unknown index.",
    "Stack overflow in DBL_MAX check.",
    "Store index out of range.",
    "Incorrect stack item type.",
    "Double value undefined.",
    "Value out of allowed range for this operation.",
};

// DBL_MAX of either sign marks a value as undefined. The comparison is exact, and infinity does
// not count.
bool IsUndefined(double x)
{
    return x == DBL_MAX || x == -DBL_MAX;
}

// Takes the next free slot; -1 after the overflow report when the count
// reaches the slot count.
MacroValue* PushSlot(MacroContext* ctx)
{
    MacroStack& stack = CurrentMacroStack();
    // The last slot is never filled: N slots hold at most N - 1 values.
    if (stack.count + 1 >= MacroStackSlots) {
        MacroRuntimeError(ctx, MRE_OVERFLOW);
        return nullptr;
    }
    MacroValue& slot = stack.slots[static_cast<size_t>(stack.count++)];
    // Resets the slot so that nothing of an earlier value shows through; the callers then set only
    // the fields of their own kind.
    slot = MacroValue{};
    return &slot;
}

// The value `depth` places below the top, or null after "Stack underflow.".
MacroValue* PeekValue(MacroContext* ctx, int depth)
{
    MacroStack& stack = CurrentMacroStack();
    if (depth < 1 || stack.count < depth) {
        MacroRuntimeError(ctx, MRE_UNDERFLOW);
        return nullptr;
    }
    return &stack.slots[static_cast<size_t>(stack.count - depth)];
}

// Replaces the element index on top by the table element that `element`
// pushes; -1 after an error report.
template <typename Element> int ReplaceIndexByElement(MacroContext* ctx, Element element)
{
    // Tested first so that an empty stack is reported as an underflow and not by the undefined
    // check.
    if (CurrentMacroStack().count < 1)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    if (MacroCheckUndefined(ctx, 1, 1) != 0)
        return -1;
    int index = 0;
    if (MacroPeekInteger(ctx, 1, &index) != 0)
        return -1;
    // The index has been copied, so it can go before the element is pushed; the element then takes
    // its place.
    MacroStackPop(1);
    return element(index);
}

} // namespace

void MacroStackPop(int n)
{
    MacroStack& stack = CurrentMacroStack();
    // Asking for more than is there just empties the stack. Resetting each slot also drops the
    // text it held.
    for (int k = 0; k < n && stack.count > 0; ++k)
        stack.slots[static_cast<size_t>(--stack.count)] = MacroValue{};
}

void MacroStackReset()
{
    MacroStack& stack = CurrentMacroStack();
    // Every slot is cleared, not only those below the count, so the result does not depend on the
    // count being right.
    for (MacroValue& slot : stack.slots)
        slot = MacroValue{};
    stack.count = 0;
}

int MacroPushNumber(MacroContext* ctx, double x)
{
    if (ctx == nullptr)
        return -1;
    MacroValue* slot = PushSlot(ctx);
    if (slot == nullptr)
        return -1;
    slot->kind = MV_NUMBER;
    slot->number = x;
    return 0;
}

int MacroPushText(MacroContext* ctx, const char* text)
{
    if (ctx == nullptr)
        return -1;
    MacroValue* slot = PushSlot(ctx);
    if (slot == nullptr)
        return -1;
    slot->kind = MV_TEXT;
    // The flag keeps a null text apart from a set one: it tests as false and prints nothing. The
    // characters are copied into the slot, so the caller's pointer need not outlive the call.
    slot->textSet = text != nullptr;
    slot->text = text != nullptr ? text : "";
    return 0;
}

int MacroPushInteger(MacroContext* ctx, int value)
{
    if (ctx == nullptr)
        return -1;
    MacroValue* slot = PushSlot(ctx);
    if (slot == nullptr)
        return -1;
    // The arithmetic and comparison words refuse this kind; MacroPeekInteger and
    // MacroPeekStoreIndex accept it.
    slot->kind = MV_INT;
    slot->integer = value;
    return 0;
}

// Returns 1 for true, 0 for false and -1 after an error. Nothing is removed from the stack, so the
// caller drops the operands itself, as LogicWord does through ReplaceByNumber.
int MacroPopTruth(MacroContext* ctx, int depth)
{
    if (ctx == nullptr)
        return -1;
    const MacroValue* value = PeekValue(ctx, depth);
    if (value == nullptr)
        return -1;
    // An undefined number is not zero and so counts as true.
    if (value->kind == MV_NUMBER)
        return value->number != 0.0 ? 1 : 0;
    if (value->kind == MV_TEXT)
        return value->textSet ? 1 : 0;
    return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
}

int MacroPeekInteger(MacroContext* ctx, int depth, int* out)
{
    if (ctx == nullptr)
        return -1;
    const MacroValue* value = PeekValue(ctx, depth);
    if (value == nullptr)
        return -1;
    if (value->kind == MV_INT) {
        *out = value->integer;
        return 0;
    }
    if (value->kind != MV_NUMBER)
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    // Cuts toward zero, so -2.7 becomes -2. The range is tested after the cut, which lets
    // 2147483647.9 pass as INT_MAX.
    const double x = std::trunc(value->number);
    // Converting NaN or a value outside the int range would be undefined behaviour. DBL_MAX is
    // caught here too, and *out is left alone on failure.
    if (std::isnan(x) || x < INT_MIN || x > INT_MAX)
        return MacroRuntimeError(ctx, MRE_OUT_OF_RANGE);
    *out = static_cast<int>(x);
    return 0;
}

int MacroPeekStoreIndex(MacroContext* ctx, int depth, int* index)
{
    if (ctx == nullptr)
        return -1;
    const MacroValue* value = PeekValue(ctx, depth);
    if (value == nullptr)
        return -1;
    if (value->kind != MV_NUMBER && value->kind != MV_INT)
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    const double x = value->kind == MV_INT ? value->integer : std::trunc(value->number);
    // MacroStoreLimit itself is a valid index. NaN needs its own test because it fails every
    // comparison, and -0.5 passes because it was cut to zero.
    if (std::isnan(x) || IsUndefined(value->number) || x < 0 || x > MacroStoreLimit)
        return MacroRuntimeError(ctx, MRE_STORE_INDEX);
    *index = static_cast<int>(x);
    return 0;
}

// Looks at the top n operands of a word that leaves k results. Returns 0 when all are defined, 1
// when an undefined one made it replace the operands by k undefined results, and -1 on an error.
// With n = 2 and k = 1, the operands 3 and DBL_MAX become one DBL_MAX, and the caller must not
// compute any more.
int MacroCheckUndefined(MacroContext* ctx, int n, int k)
{
    if (ctx == nullptr)
        return -1;
    MacroStack& stack = CurrentMacroStack();
    // Limits the loop to values that exist. A wrong type among them is reported before a shortage
    // of operands.
    const int present = std::min(n, stack.count);
    bool undefined = false;
    for (int d = 1; d <= present; ++d) {
        const MacroValue& value = stack.slots[static_cast<size_t>(stack.count - d)];
        if (value.kind != MV_NUMBER)
            return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
        // The loop goes on after an undefined value so that the types of the deeper operands are
        // still checked.
        undefined = undefined || IsUndefined(value.number);
    }
    if (present < n)
        return MacroRuntimeError(ctx, MRE_UNDEFINED_CHECK);
    if (!undefined)
        return 0;
    MacroStackPop(n);
    for (int j = 0; j < k; ++j)
        if (MacroPushNumber(ctx, DBL_MAX) != 0)
            return -1;
    return 1;
}

int MacroPushVariable(MacroContext* ctx, int var)
{
    if (ctx == nullptr)
        return -1;
    EvaluateMacroVar(var);
    switch (GetVarStorageKind(var)) {
    case SK_DOUBLE:
        return MacroPushNumber(ctx, GetDoubleVar(var));
    case SK_INT:
        // Pushed as MV_NUMBER, not MV_INT, so that the arithmetic words accept it.
        return MacroPushNumber(ctx, GetIntVar(var));
    case SK_STRING:
        return MacroPushText(ctx, GetStringVar(var));
    case SK_DBL_TBL:
        // Table variables expect an element index on the stack and put the element in its place:
        // with 2 on top, element 2 replaces it.
        return ReplaceIndexByElement(ctx, [&](int n) { return MacroPushNumber(ctx, GetDoubleTblVar(var, n)); });
    case SK_STR_TBL:
        return ReplaceIndexByElement(ctx, [&](int n) { return MacroPushText(ctx, GetStrTblVar(var, n)); });
    case SK_INT_TBL:
        switch (GetVarQuantity(var)) {
        // This table takes no index from the stack. The texts of all its entries are joined by
        // semicolons, three entries giving a;b;c, and a null text leaves its place blank.
        case 68: {
            std::string joined;
            const int count = GetTblCount(var);
            for (int n = 0; n < count; ++n) {
                const char* text = GetTextN(var, GetIntTblVar(var, n));
                joined += (n > 0 ? ";" : "") + std::string(text != nullptr ? text : "");
            }
            // A table without entries still yields a text, the one for number 0.
            if (count <= 0) {
                const char* text = GetTextN(var, 0);
                joined = text != nullptr ? text : "";
            }
            return MacroPushText(ctx, joined.c_str());
        }
        case QC_INT_TABLE:
            return ReplaceIndexByElement(ctx, [&](int n) { return MacroPushNumber(ctx, GetIntTblVar(var, n)); });
        case 69:
            return ReplaceIndexByElement(ctx, [&](int n) { return MacroPushText(ctx, GetTextTableTextN(var, n)); });
        default:
            return MacroRuntimeError(ctx, MRE_NOT_NUMERIC_VARIABLE);
        }
    default:
        return MacroRuntimeError(ctx, MRE_NOT_NUMERIC_VARIABLE);
    }
}

int MacroPopToVariable(MacroContext* ctx, int var)
{
    if (ctx == nullptr)
        return -1;
    const MacroValue* value = PeekValue(ctx, 1);
    if (value == nullptr)
        return -1;
    const int kind = GetVarStorageKind(var);
    // The kinds of value and variable must match. An MV_INT value or a table variable ends in the
    // type error, with the value left on the stack.
    if (value->kind == MV_NUMBER && kind == SK_DOUBLE) {
        SetDoubleVar(var, value->number);
    } else if (value->kind == MV_NUMBER && kind == SK_INT) {
        int n = 0;
        // The fraction is cut, so 3.9 is stored as 3. A number outside the int range fails before
        // the variable is touched.
        if (MacroPeekInteger(ctx, 1, &n) != 0)
            return -1;
        SetIntVar(var, n);
    } else if (value->kind == MV_TEXT && kind == SK_STRING) {
        SetStringVar(var, value->textSet ? value->text.c_str() : nullptr);
    } else {
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    }
    // Popped only after the store, since value points into the slot that the pop clears.
    MacroStackPop(1);
    return 0;
}

int MacroPrintValue(MacroContext* ctx, const MacroValue& value)
{
    if (value.kind == MV_INT) {
        PrintMacroText(ctx, std::to_string(value.integer).c_str());
        return 0;
    }
    if (value.kind == MV_TEXT) {
        if (!value.textSet)
            return 0;
        size_t start = 0;
        for (;;) {
            // Splits the text at line ends: "a\nb" prints a, then b at column 0 of the next row.
            // For the last piece end is npos, and substr stops at the end of the text.
            const size_t end = value.text.find_first_of("\r\n", start);
            PrintMacroText(ctx, value.text.substr(start, end - start).c_str());
            if (end == std::string::npos)
                return 0;
            ++ctx->row;
            ctx->column = 0;
            start = end + 1;
        }
    }
    if (value.kind != MV_NUMBER)
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    const double x = value.number;
    std::string text;
    // The special values are tested before any format, so these markers never reach printf as huge
    // numbers.
    if (x == DBL_MAX) {
        text = ctx->undefinedMark != 0 ? std::string(1, ctx->undefinedMark) : GetTxiText(TXI_RCLA_UNDEFINED);
    } else if (x == DBL_INF) {
        text = GetTxiText(TXI_RCLA_INFINITE);
    } else if (x == RF_CRIT) {
        text = GetTxiText(TXI_RCLA_RFCRITICAL);
    } else if (!ctx->numberFormat.empty()) {
        // The page format wins over the one-shot format. A refused value prints nothing and goes
        // to MacroFormatError, which can name the id field.
        if (!FormatMacroNumber(ctx->numberFormat.c_str(), x, text))
            return MacroFormatError(ctx, x);
    } else if (!MacroOneShotFormat().empty()) {
        // Only checked printf formats work here; the fixed field names are known to
        // FormatMacroNumber alone.
        if (!FormatCheckedNumber(MacroOneShotFormat().c_str(), x, text))
            return MacroRuntimeError(ctx, MRE_BAD_FORMAT);
    } else {
        char buffer[64];
        // Gives six significant digits: 1234567 prints as 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%g", x);
        text = buffer;
    }
    PrintMacroText(ctx, text.c_str());
    return 0;
}

// Lists the stack without changing it. MacroRuntimeError calls this, so it must not report errors
// through that function, or the two would call each other without end.
int MacroStackDump(MacroContext* ctx)
{
    if (ctx == nullptr)
        return -1;
    const MacroStack& stack = CurrentMacroStack();
    if (stack.count < 0) {
        AddMacroReportLine(ctx, "Stackpointer negative %d.", stack.count);
        return 0;
    }
    if (stack.count == 0) {
        AddMacroReportLine(ctx, "Empty stack.");
        return 0;
    }
    // Goes from the top down. The printed number is the slot index, so the top value has the
    // highest one.
    for (int n = stack.count - 1; n >= 0; --n) {
        const MacroValue& value = stack.slots[static_cast<size_t>(n)];
        if (value.kind == MV_INT)
            AddMacroReportLine(ctx, "    int stack[%d] = %d", n, value.integer);
        else if (value.kind == MV_NUMBER)
            AddMacroReportLine(ctx, " double stack[%d] = %g", n, value.number);
        else if (value.kind == MV_TEXT && value.textSet)
            AddMacroReportLine(ctx, " string stack[%d] = %s", n, value.text.c_str());
        else if (value.kind == MV_TEXT)
            AddMacroReportLine(ctx, " string stack[%d] = (NULL)", n);
        else
            AddMacroReportLine(ctx, "unknown stack[%d] item. Type number %d", n, value.kind);
    }
    return 0;
}

namespace {

// The texts of page line `line`, joined in page order.
std::string PageLineText(const ResultPage* page, int line)
{
    std::string text;
    // A null page gives no text.
    for (int i = 0; page != nullptr && i < page->count; ++i)
        if (const ResultElement& element = page->Element(i); element.kind == RE_TEXT && element.line == line)
            text += element.text;
    return text;
}

} // namespace

int MacroFormatError(MacroContext* ctx, double value)
{
    if (ctx == nullptr)
        return -1;
    const int width = MacroIdFieldWidth(ctx->numberFormat.c_str());
    // Only the id formats have a width; a failure of any other format is reported as a bad format.
    if (width == 0)
        return MacroRuntimeError(ctx, MRE_BAD_FORMAT);
    std::string card;
    // Searches upward from the current row for the nearest line that starts with neither a blank
    // nor '$', and takes its first word as the card name. From "ABC 12" it takes "ABC".
    for (int line = ctx->row; line >= 0 && card.empty(); --line) {
        const std::string text = PageLineText(ctx->page, line);
        if (!text.empty() && text[0] != ' ' && text[0] != '$')
            card = text.substr(0, text.find(' '));
    }
    char message[160];
    // For 123456789 in the 8-column field this reads "Value 123456789 does not fit the 8-column id
    // field", followed by the card if one was found. The name is cut at 40 characters to bound the
    // message.
    std::snprintf(message, sizeof message, "Value %.15g does not fit the %d-column id field%s%.40s.", value, width,
                  card.empty() ? "" : " of card ", card.c_str());
    // Passed through "%s" because the card name comes from the page and may hold a percent sign.
    AddMacroReportLine(ctx, "%s", message);
    // Kept in the run record as well as the report. This path does not dump the stack.
    CurrentMacroRun().outcome.message = message;
    return -1;
}

int MacroRuntimeError(MacroContext* ctx, int code)
{
    if (ctx == nullptr)
        return -1;
    // Codes 1 to 13 have their own message; others get entry 0.
    const bool known = code >= 1 && code < static_cast<int>(std::size(MacroErrorMessages));
    AddMacroReportLine(ctx, "Stack dumped.");
    // The stack is listed before the message and stays as it was. The result is -1 in every case,
    // so callers can return this call directly.
    MacroStackDump(ctx);
    AddMacroReportLine(ctx, "%s", MacroErrorMessages[known ? code : 0]);
    return -1;
}
