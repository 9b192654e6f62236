// The run side of the core statement words: printing literals, the line end
// and ";", the condition words if and then, included macros, matrix.clear and
// the unit factors, and the store words sto and rcl of the calculator.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include <cfloat>

// The argument is null only when it is missing or of another kind, and -1 then ends the run. An
// empty text is still printed, as a one-blank cell, unless it is appended.
int RunPrintText(MacroContext* ctx)
{
    const char* text = NextTextArg();
    if (text == nullptr)
        return -1;
    if (ctx->select)
        return CloseSelectEntry(ctx, text);
    PrintMacroText(ctx, text);
    return 0;
}

int RunPrintNumber(MacroContext* ctx)
{
    const double x = NextDoubleArg();
    if (ctx->select)
        return CollectSelectNumber(ctx, x);
    std::string text = "-";
    // DBL_MAX marks an undefined value and prints as "-", whatever number format is set.
    if (x != DBL_MAX) {
        if (!ctx->numberFormat.empty()) {
            if (!FormatMacroNumber(ctx->numberFormat.c_str(), x, text))
                return MacroFormatError(ctx, x);
        } else {
            FormatCheckedNumber("%f", x, text);
        }
    }
    PrintMacroText(ctx, text.c_str());
    return 0;
}

int RunNewline(MacroContext* ctx)
{
    // A line end with nothing printed on the row does not advance it, so blank source lines leave
    // no gaps.
    if (!ctx->noLineBreak && ctx->column > 0) {
        ++ctx->row;
        ctx->column = 0;
    }
    ctx->noLineBreak = false;
    return 0;
}

// Holds back the next line end only: RunNewline clears the flag, and so does any text printed in
// between.
int RunSemicolon(MacroContext* ctx)
{
    ctx->noLineBreak = true;
    return 0;
}

// Returning 1 makes RunMacroNodes run the child list, which holds the condition words and then
// RunThen.
int RunIf(MacroContext* ctx)
{
    ctx->condition = true;
    return 1;
}

int RunThen(MacroContext* ctx)
{
    ctx->condition = false;
    if (CurrentMacroStack().count < 1)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    const MacroValue& value = CurrentMacroStack().slots[static_cast<size_t>(CurrentMacroStack().count - 1)];
    // Other kinds count as false, and so does unset or empty text, but the text "0" is true.
    bool truth = false;
    if (value.kind == MV_NUMBER)
        truth = value.number != 0.0;
    else if (value.kind == MV_TEXT)
        truth = value.textSet && !value.text.empty();
    else if (value.kind == MV_INT)
        truth = value.integer != 0;
    MacroStackPop(1);
    // 2 continues in this node's child list; 0 skips it and goes on to the next node.
    return truth ? 2 : 0;
}

int RunInclude(MacroContext* ctx)
{
    MacroNode* tree = NextIncludeArg();
    if (tree == nullptr)
        return -1;
    // The included nodes share the context, so they print on from the current row and column, and
    // their error code also stops the outer macro. The tree stays owned by the argument.
    return RunMacroNodes(ctx, tree);
}

int RunMatrixClear(MacroContext*)
{
    FreeDoubleStore();
    for (int var : {VRG_PlotTitle, VRG_PlotXLabel, VRG_PlotXUnit, VRG_PlotYLabel, VRG_PlotYLabelR, VRG_PlotYUnit,
                    VRG_PlotYUnitR})
        SetStringVar(var, "");
    return 0;
}

int RunPrintConversion(MacroContext* ctx)
{
    std::string text;
    if (!FormatCheckedNumber(GetUnitFormat(QC_INPUT), NextDoubleArg(), text))
        return MacroRuntimeError(ctx, MRE_BAD_FORMAT);
    PrintMacroText(ctx, text.c_str());
    return 0;
}

int RunStore(MacroContext* ctx)
{
    MacroStack& stack = CurrentMacroStack();
    if (stack.count < 2)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    // The item below the top picks the form: text and index, or number, row and column. With 5, 2,
    // 3 on the stack, 3 on top, 5 is stored at row 2, column 3.
    const MacroValue& second = stack.slots[static_cast<size_t>(stack.count - 2)];
    if (second.kind == MV_TEXT) {
        int index = 0;
        if (MacroPeekStoreIndex(ctx, 1, &index) != 0) {
            MacroStackPop(1);
            return -1;
        }
        // The text pointer refers into the stack slot, so the pop comes after the store.
        MacroStoreString(second.textSet ? second.text.c_str() : nullptr, index);
        MacroStackPop(2);
        return 0;
    }
    if (second.kind != MV_NUMBER)
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    if (stack.count < 3)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    const MacroValue& value = stack.slots[static_cast<size_t>(stack.count - 3)];
    if (value.kind != MV_NUMBER)
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    int row = 0;
    int column = 0;
    if (MacroPeekStoreIndex(ctx, 2, &row) != 0 || MacroPeekStoreIndex(ctx, 1, &column) != 0) {
        MacroStackPop(1);
        return -1;
    }
    MacroStoreDouble(column, row, value.number);
    MacroStackPop(3);
    return 0;
}

int RunRecall(MacroContext* ctx)
{
    if (CurrentMacroStack().count < 2)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    int row = 0;
    int column = 0;
    if (MacroPeekStoreIndex(ctx, 2, &row) != 0 || MacroPeekStoreIndex(ctx, 1, &column) != 0) {
        MacroStackPop(1);
        return -1;
    }
    // Both indexes go before the push, so the recalled number takes their place.
    MacroStackPop(2);
    return MacroPushNumber(ctx, MacroRecallDouble(row, column));
}
