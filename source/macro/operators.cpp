// The calculator's operators and stack words: arithmetic, comparison, logic,
// trigonometry in degrees, swap, drop, the literals and the closing
// parenthesis that prints an expression's value or leaves it for `then`.
#include "macro/macro_internal.h"

#include <cmath>
#include <numbers>

namespace {

// Depth 1 is the top: with three values on the stack, StackValue(1) is slot 2. The depth is not
// checked here, so callers test the count first. The reference points into the slot itself, which
// MacroStackPop clears.
MacroValue& StackValue(int depth)
{
    MacroStack& stack = CurrentMacroStack();
    return stack.slots[static_cast<size_t>(stack.count - depth)];
}

// Replaces the top n values by the number; 0, or -1 after an error report.
int ReplaceByNumber(MacroContext* ctx, int n, double x)
{
    // Popping first frees a slot, so for n of at least 1 the push cannot meet the overflow limit.
    MacroStackPop(n);
    return MacroPushNumber(ctx, x);
}

// The common frame of the numeric words of n operands: operand count, the
// undefined-operand check, then the operation on a (second) and b (top).
template <typename Operation> int NumericWord(MacroContext* ctx, int n, Operation operation)
{
    // Tested here because MacroCheckUndefined reports too few operands with a different message.
    if (CurrentMacroStack().count < n)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    // On 1 the operands are already replaced by a single DBL_MAX, so the word succeeds without
    // running its operation: 5 plus an undefined value stays undefined.
    const int check = MacroCheckUndefined(ctx, n, 1);
    if (check != 0)
        return check < 0 ? -1 : 0;
    const double b = StackValue(1).number;
    const double a = n > 1 ? StackValue(2).number : 0.0;
    return operation(a, b);
}

// The comparison words: both numbers or (where texts compare) both texts.
template <typename Compare> int CompareWord(MacroContext* ctx, bool textsCompare, Compare compare)
{
    if (CurrentMacroStack().count < 2)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    // There is no undefined check here, so DBL_MAX compares like any other number. The result is
    // computed before ReplaceByNumber clears the slots these references point into.
    const MacroValue& a = StackValue(2);
    const MacroValue& b = StackValue(1);
    if (a.kind == MV_NUMBER && b.kind == MV_NUMBER)
        return ReplaceByNumber(ctx, 2, compare(a.number, b.number) ? 1.0 : 0.0);
    if (textsCompare && a.kind == MV_TEXT && b.kind == MV_TEXT) {
        // A set and an unset text differ whatever characters they hold. The compare argument plays
        // no part for texts.
        const bool equal = a.textSet == b.textSet && a.text == b.text;
        return ReplaceByNumber(ctx, 2, equal ? 1.0 : 0.0);
    }
    return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
}

// The logic words of two operands by their truth values.
template <typename Combine> int LogicWord(MacroContext* ctx, Combine combine)
{
    // Both operands are read before either is removed, so an error leaves them on the stack.
    const int b = MacroPopTruth(ctx, 1);
    if (b < 0)
        return -1;
    const int a = MacroPopTruth(ctx, 2);
    if (a < 0)
        return -1;
    return ReplaceByNumber(ctx, 2, combine(a == 1, b == 1) ? 1.0 : 0.0);
}

double SineDegrees(double degrees)
{
    return std::sin(degrees * std::numbers::pi / 180.0);
}

} // namespace

int RunAdd(MacroContext* ctx)
{
    if (CurrentMacroStack().count < 2)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    const MacroValue& b = StackValue(1);
    if (b.kind == MV_TEXT) {
        const MacroValue& a = StackValue(2);
        if (a.kind != MV_TEXT)
            return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
        // The joined text is unset only when both parts are.
        const bool set = a.textSet || b.textSet;
        // Joined before the pop, which clears the slots a and b refer to. The lower text comes
        // first: "ab" then "cd" gives "abcd".
        const std::string joined = a.text + b.text;
        MacroStackPop(2);
        return MacroPushText(ctx, set ? joined.c_str() : nullptr);
    }
    if (b.kind != MV_NUMBER)
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    return NumericWord(ctx, 2, [&](double x, double y) { return ReplaceByNumber(ctx, 2, x + y); });
}

int RunSubtract(MacroContext* ctx)
{
    return NumericWord(ctx, 2, [&](double a, double b) { return ReplaceByNumber(ctx, 2, a - b); });
}

int RunMultiply(MacroContext* ctx)
{
    return NumericWord(ctx, 2, [&](double a, double b) { return ReplaceByNumber(ctx, 2, a * b); });
}

int RunDivide(MacroContext* ctx)
{
    return NumericWord(ctx, 2, [&](double a, double b) {
        // NumericWord has settled undefined operands by now, so undefined divided by 0 is
        // undefined, not an error.
        if (b == 0.0)
            return MacroRuntimeError(ctx, MRE_DIVISION_BY_ZERO);
        return ReplaceByNumber(ctx, 2, a / b);
    });
}

int RunMod(MacroContext* ctx)
{
    return NumericWord(ctx, 2, [&](double, double) {
        int a = 0;
        int b = 0;
        // The operands are read again as integers, cut toward zero; one outside the int range is
        // reported and both stay on the stack.
        if (MacroPeekInteger(ctx, 2, &a) != 0 || MacroPeekInteger(ctx, 1, &b) != 0)
            return -1;
        if (b == 0)
            return MacroRuntimeError(ctx, MRE_DIVISION_BY_ZERO);
        // The remainder takes the sign of the dividend: -7.9 and 3 give -7 % 3 = -1. The wider
        // type keeps INT_MIN % -1 from overflowing.
        const long long remainder = static_cast<long long>(a) % b;
        return ReplaceByNumber(ctx, 2, static_cast<double>(remainder));
    });
}

int RunChs(MacroContext* ctx)
{
    return NumericWord(ctx, 1, [&](double, double b) { return ReplaceByNumber(ctx, 1, -b); });
}

int RunSin(MacroContext* ctx)
{
    return NumericWord(ctx, 1, [&](double, double b) { return ReplaceByNumber(ctx, 1, SineDegrees(b)); });
}

int RunCos(MacroContext* ctx)
{
    // Using 90 - b makes the cosine of 90 exactly sin 0 = 0, where std::cos of a rounded pi/2
    // would leave a tiny remainder.
    return NumericWord(ctx, 1, [&](double, double b) { return ReplaceByNumber(ctx, 1, SineDegrees(90.0 - b)); });
}

int RunEqual(MacroContext* ctx)
{
    return CompareWord(ctx, true, [](double a, double b) { return a == b; });
}

int RunLess(MacroContext* ctx)
{
    return CompareWord(ctx, false, [](double a, double b) { return a < b; });
}

int RunGreater(MacroContext* ctx)
{
    return CompareWord(ctx, false, [](double a, double b) { return a > b; });
}

int RunAnd(MacroContext* ctx)
{
    return LogicWord(ctx, [](bool a, bool b) { return a && b; });
}

int RunOr(MacroContext* ctx)
{
    return LogicWord(ctx, [](bool a, bool b) { return a || b; });
}

int RunBitAnd(MacroContext* ctx)
{
    int a = 0;
    int b = 0;
    // Fractions are cut: 6.9 and 3 give 6 & 3 = 2. An undefined value lies outside the int range
    // and is an error here.
    if (MacroPeekInteger(ctx, 1, &b) != 0 || MacroPeekInteger(ctx, 2, &a) != 0)
        return -1;
    return ReplaceByNumber(ctx, 2, a & b);
}

int RunNot(MacroContext* ctx)
{
    if (CurrentMacroStack().count < 1)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    const MacroValue& b = StackValue(1);
    if (b.kind == MV_NUMBER)
        return ReplaceByNumber(ctx, 1, b.number == 0.0 ? 1.0 : 0.0);
    if (b.kind == MV_TEXT)
        return ReplaceByNumber(ctx, 1, b.textSet ? 0.0 : 1.0);
    return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
}

int RunSwap(MacroContext* ctx)
{
    if (CurrentMacroStack().count < 2)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    std::swap(StackValue(1), StackValue(2));
    return 0;
}

int RunDrop(MacroContext* ctx)
{
    if (CurrentMacroStack().count < 1)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    MacroStackPop(1);
    return 0;
}

int RunPushText(MacroContext* ctx)
{
    return MacroPushText(ctx, NextTextArg());
}

int RunPushNumber(MacroContext* ctx)
{
    return MacroPushNumber(ctx, NextDoubleArg());
}

int RunCloseParenthesis(MacroContext* ctx)
{
    MacroStack& stack = CurrentMacroStack();
    int result = 0;
    // Several values are reported and left in place; an empty stack prints nothing and is no
    // error.
    if (stack.count > 1) {
        result = MacroRuntimeError(ctx, MRE_EXTRA_ITEMS);
    } else if (stack.count == 1 && !ctx->condition) {
        result = MacroPrintValue(ctx, StackValue(1));
        MacroStackPop(1);
    }
    // Cleared on every path, but only after the print, which reads it, so the format serves one
    // expression at most.
    MacroOneShotFormat().clear();
    return result;
}
