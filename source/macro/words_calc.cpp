// Calculator words of report macros beyond the operators: data predicates and
// calculations at an angle, the case's environment checks, formatted texts,
// the string store and variables, the chosen variables of a select block and
// the page's named data arrays.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "laminate/laminate.h"
#include "results/results.h"

#include <cstring>
#include <set>

namespace {

// Supplies the run-time and compile-time handlers behind calculator words. Compile functions
// append integer and text arguments to a node, and the matching run functions read them back in
// the same order. Operands travel on the one current macro stack, where depth 1 is the top and the
// last value written in the macro. Handlers check count and kinds first, compute, then pop their
// operands and push or store the result. References into the stack are therefore used before the
// pop. A return of -1 signals failure.
MacroValue& StackValue(int depth)
{
    MacroStack& stack = CurrentMacroStack();
    // With three values on the stack, depth 1 is slot 2 and depth 3 is slot 0. There is no bounds
    // check, so callers compare StackCount with the depth first.
    return stack.slots[static_cast<size_t>(stack.count - depth)];
}

int StackCount()
{
    return CurrentMacroStack().count;
}

bool IsText(const MacroValue& value)
{
    return value.kind == MV_TEXT;
}

// Reads the integer field for every kind except MV_NUMBER, so callers rule out texts with IsText
// beforehand.
double NumberOf(const MacroValue& value)
{
    return value.kind == MV_NUMBER ? value.number : value.integer;
}

// The store index on top of the stack; a bad one is reported and popped.
bool TopStoreIndex(MacroContext* ctx, int& index)
{
    // On success the index stays on the stack, and the caller pops it together with its other
    // operands.
    if (MacroPeekStoreIndex(ctx, 1, &index) == 0)
        return true;
    MacroStackPop(1);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Predicates and calculations at an angle
// ---------------------------------------------------------------------------

int RunPredicateOf(MacroContext* ctx, const char* word)
{
    int row = FindMacroPredicate(word);
    // The predicate's 1 or 0 is pushed as a number; an unknown word pushes nothing and returns -1.
    return row < 0 ? -1 : MacroPushNumber(ctx, MacroPredicateRows[row].test());
}

int RunAngleCalcOf(MacroContext* ctx, const char* word)
{
    int row = FindMacroAngleCalc(word);
    if (row < 0)
        return -1;
    if (StackCount() <= 0)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    const MacroValue& top = StackValue(1);
    if (IsText(top))
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    // Copied out of the slot, because the calculation and the pop below come before the last use
    // of the stack.
    double angle = NumberOf(top);
    // DBL_MAX of either sign marks an undefined number, which must not reach the calculation as an
    // angle.
    if (angle == DBL_MAX || angle == -DBL_MAX)
        return MacroRuntimeError(ctx, MRE_DOUBLE_UNDEFINED);
    // The status (1 when the calculation was made) replaces the angle on the stack, so the macro
    // can test it. The computed results themselves are not pushed.
    int status = MacroAngleCalcRows[row].calc(angle);
    MacroStackPop(1);
    return MacroPushNumber(ctx, status);
}

int RunPushCaseEnvironments(MacroContext* ctx)
{
    return MacroPushNumber(ctx, HasNonNominalPlyEnvironment());
}

int RunPushCaseStrengthSets(MacroContext* ctx)
{
    return MacroPushNumber(ctx, HasNonNominalStrengthSet());
}

// ---------------------------------------------------------------------------
// Texts, the string store and variables
// ---------------------------------------------------------------------------

int RunSprintf(MacroContext* ctx)
{
    if (StackCount() < 2)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    // The format lies on top and the number below it, so a macro gives the number first.
    const MacroValue& format = StackValue(1);
    const MacroValue& number = StackValue(2);
    if (!IsText(format) || IsText(number))
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    // A text value without a set text falls back to the run's current number format. The pattern
    // is a copy and does not depend on the stack slot.
    std::string pattern = format.textSet ? format.text : ctx->numberFormat;
    std::string text;
    // The format comes from macro text, so it is checked before use. When it is refused, both
    // operands are still on the stack.
    if (!FormatCheckedNumber(pattern.c_str(), NumberOf(number), text))
        return MacroRuntimeError(ctx, MRE_BAD_FORMAT);
    MacroStackPop(2);
    return MacroPushText(ctx, text.c_str());
}

int RunLegendText(MacroContext* ctx)
{
    if (StackCount() < 2)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    if (!IsText(StackValue(2)))
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    // The text at depth 2 is checked before the index, because TopStoreIndex pops a bad index and
    // would shift the depths.
    int index = 0;
    if (!TopStoreIndex(ctx, index))
        return -1;
    // The index is still on top here, so the text is still at depth 2; both leave the stack only
    // after the store.
    MacroStoreLegendText(StackValue(2).text.c_str(), index);
    MacroStackPop(2);
    return 0;
}

int RunPrintStoredString(MacroContext* ctx)
{
    if (StackCount() < 1)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    int index = 0;
    if (!TopStoreIndex(ctx, index))
        return -1;
    MacroStackPop(1);
    const char* text = MacroRecallString(index);
    // An index without a stored string prints NullText instead of passing a null pointer on.
    PrintMacroText(ctx, text != nullptr ? text : NullText);
    return 0;
}

// Adds two integers, a form and a source: form 0 with a loop kind, or form 1 with a variable. For
// example, "index.cylindersegment" gives 0 and 48.
int CompileStoreString(MacroContext* ctx)
{
    std::string token;
    if (!ReadMacroToken(ctx, MTM_NORMAL, token))
        return -1;
    if (token.rfind("index.", 0) == 0) {
        // Skips the six characters of "index." so that only the loop word is looked up.
        int kind = FindLoopKind(token.c_str() + 6);
        return kind >= 0 && AddIntArg(0) == 0 && AddIntArg(kind) == 0 ? 0 : -1;
    }
    int var = AttributeToVariable(token.c_str());
    // Only string variables are accepted, since RunStoreString reads the source with GetStringVar.
    if (var < 0 || GetVarStorageKind(var) != SK_STRING)
        return -1;
    return AddIntArg(1) == 0 && AddIntArg(var) == 0 ? 0 : -1;
}

int RunStoreString(MacroContext* ctx)
{
    // Both arguments are read in the order in which CompileStoreString added them, ahead of any
    // early return.
    int form = NextIntArg();
    int source = NextIntArg();
    if (StackCount() < 1)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    int index = 0;
    if (!TopStoreIndex(ctx, index))
        return -1;
    std::string text;
    if (form == 0) {
        int counter = GetLoopIndex(ctx->loops, source);
        // A negative counter means the loop has no current object, as with ply before its loop
        // starts. Nothing is stored then, and the index stays on the stack.
        if (counter < 0)
            return -1;
        text = std::to_string(counter);
    } else {
        const char* value = GetStringVar(source);
        text = value != nullptr ? value : NullText;
    }
    MacroStackPop(1);
    MacroStoreString(text.c_str(), index);
    return 0;
}

int CompileSetVariable(MacroContext* ctx)
{
    // The variable is resolved once at compile time, so an unknown name fails there and
    // RunSetVariable receives only a valid id.
    int var = AttributeToVariable(ctx->attribute.c_str());
    return var >= 0 && AddIntArg(var) == 0 ? 0 : -1;
}

int RunSetVariable(MacroContext* ctx)
{
    return MacroPopToVariable(ctx, NextIntArg());
}

// ---------------------------------------------------------------------------
// Chosen variables of a select block
// ---------------------------------------------------------------------------

namespace {

// The variable and label of the current chosen entry (the for.select
// counter); past the lists variable 0 and "(NULL)".
int ChosenVariable(const MacroContext* ctx)
{
    int entry = ctx->loops.index[SLOT_SELECT];
    const std::vector<int>& ids = ChosenIds();
    // The select counter is -1 before its loop starts, so the lower bound matters as much as the
    // upper one.
    return entry >= 0 && entry < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(entry)] : 0;
}

// The pointer refers to a string inside ChosenLabels, so it holds only while that list is
// unchanged.
const char* ChosenLabel(const MacroContext* ctx)
{
    int entry = ctx->loops.index[SLOT_SELECT];
    const std::vector<std::string>& labels = ChosenLabels();
    return entry >= 0 && entry < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(entry)].c_str()
                                                                  : NullText;
}

} // namespace

int RunPushSelectId(MacroContext* ctx)
{
    return MacroPushNumber(ctx, ChosenVariable(ctx));
}

int RunPushSelectText(MacroContext* ctx)
{
    return MacroPushText(ctx, ChosenLabel(ctx));
}

int RunPushSelectValue(MacroContext* ctx)
{
    return MacroPushVariable(ctx, ChosenVariable(ctx));
}

int RunPushSelectUnit(MacroContext* ctx)
{
    return MacroPushNumber(ctx, GetVarQuantity(ChosenVariable(ctx)));
}

int RunPushNumSelectUnits(MacroContext* ctx)
{
    // The set counts distinct quantities: variables with quantities 4, 4 and 7 give 2, and an
    // empty choice gives 0.
    std::set<int> quantities;
    for (int var : ChosenIds())
        quantities.insert(GetVarQuantity(var));
    return MacroPushNumber(ctx, static_cast<double>(quantities.size()));
}

// Statement forms (select.value, select.text, select.unit, select.id).
int RunPrintSelect(MacroContext* ctx)
{
    int var = ChosenVariable(ctx);
    switch (NextIntArg()) {
    case 0:
        // PrintMacroVariable answers 1 when it printed; this turns that into the handlers' 0 for
        // success and -1 for a variable without a text form.
        return PrintMacroVariable(ctx, var) == 1 ? 0 : -1;
    case 1:
        PrintMacroText(ctx, ChosenLabel(ctx));
        return 0;
    case 2:
        PrintMacroText(ctx, GetUnitLabel(GetVarQuantity(var)));
        return 0;
    default:
        PrintMacroText(ctx, std::to_string(var).c_str());
        return 0;
    }
}

// ---------------------------------------------------------------------------
// The page's named data arrays
// ---------------------------------------------------------------------------

namespace {

GraphSeries* NewNamedSeries(ResultPage* page, int kind, const char* name)
{
    // Any kind other than the two array kinds makes a table series, which is how the 0 from
    // CompileData for "table" is taken.
    GraphSeries* series = kind == SK_STR_TBL || kind == SK_DBL_TBL ? AddGraphSeries(kind, page)
                                                                   : AddGraphTableSeries(page);
    SetGraphSeriesName(series, name);
    // Registering the name here means that a series made by these words is also listed for
    // drawing.
    AddGraphDrawName(page, name);
    return series;
}

// An index operand as a non-negative int; false for a text, an undefined or
// negative number.
bool IndexOperand(const MacroValue& value, int& index)
{
    if (IsText(value))
        return false;
    double number = NumberOf(value);
    // The negated comparison also rejects not-a-number, and the upper bound keeps DBL_MAX away
    // from the cast below. MacroStoreLimit itself is accepted.
    if (!(number >= 0.0) || number > MacroStoreLimit)
        return false;
    // Fractions are cut off, so 2.7 becomes index 2.
    index = static_cast<int>(number);
    return true;
}

} // namespace

int RunToArray(MacroContext* ctx)
{
    int index = 0;
    // The operands are name, index, value, with the value on top. The stack must hold exactly
    // these three, and a failed check leaves them in place.
    if (StackCount() != 3 || !IsText(StackValue(3)) || !IndexOperand(StackValue(2), index) || ctx->page == nullptr)
        return -1;
    const MacroValue& value = StackValue(1);
    const std::string name = StackValue(3).text;
    GraphSeries* series = FindGraphSeries(ctx->page, name.c_str());
    // The value's kind decides the type of a new series only; an existing series of that name is
    // used as it is.
    int kind = IsText(value) ? SK_STR_TBL : SK_DBL_TBL;
    if (series == nullptr)
        series = NewNamedSeries(ctx->page, kind, name.c_str());
    if (IsText(value))
        SetGraphSeriesText(series, index, value.text.c_str());
    else
        SetGraphSeriesValue(series, index, NumberOf(value));
    MacroStackPop(3);
    return 0;
}

int RunToTable(MacroContext* ctx)
{
    int row = 0, column = 0;
    // The operands are name, row, column, value, with the value on top; unlike RunToArray, a text
    // value is refused.
    if (StackCount() != 4 || !IsText(StackValue(4)) || !IndexOperand(StackValue(3), row) ||
        !IndexOperand(StackValue(2), column) || IsText(StackValue(1)) || ctx->page == nullptr)
        return -1;
    GraphSeries* series = FindGraphSeries(ctx->page, StackValue(4).text.c_str());
    // The table must already exist, since this word never creates one, and shape 1 is required so
    // that an array of the same name is not written as a table.
    if (series == nullptr || series->shape != 1)
        return -1;
    SetGraphTableValue(series, row, column, NumberOf(StackValue(1)));
    MacroStackPop(4);
    return 0;
}

int RunSetDataType(MacroContext* ctx)
{
    if (StackCount() != 2 || !IsText(StackValue(2)) || IsText(StackValue(1)) || ctx->page == nullptr)
        return -1;
    GraphSeries* series = FindGraphSeries(ctx->page, StackValue(2).text.c_str());
    if (series == nullptr)
        return -1;
    // The number on top becomes the quantity of the series, with any fraction dropped.
    series->quantity = static_cast<int>(NumberOf(StackValue(1)));
    MacroStackPop(2);
    return 0;
}

int CompileData(MacroContext* ctx)
{
    const std::string& word = ctx->attribute;
    // Returns before any token is read or argument added, unlike the two declaring words.
    if (word == "datatype")
        return 5;
    std::string name;
    // A newline token means that the line ended before a name was given.
    if ((word != "array" && word != "table") || !ReadMacroToken(ctx, MTM_NORMAL, name) || name == "\n")
        return -1;
    // The kind goes in before the name, and RunData reads them in that order.
    return AddIntArg(word == "array" ? SK_DBL_TBL : 0) == 0 && AddTextArg(name.c_str()) == 0 ? 0 : -1;
}

int RunData(MacroContext* ctx)
{
    int kind = NextIntArg();
    const char* name = NextTextArg();
    if (name == nullptr || ctx->page == nullptr)
        return -1;
    NewNamedSeries(ctx->page, kind, name);
    return 0;
}
