// Report macro words that read the case's objects: attribute keywords in both
// keyword tables, the choice keywords that compile a word into a code, the
// run side of the loops, and the words that make a related object current.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "feexchange/feexchange.h"
#include "joint/joint.h"
#include "laminate/laminate.h"

#include <cstdio>

// ---------------------------------------------------------------------------
// Selection lists of the run
// ---------------------------------------------------------------------------

std::vector<int>& SelectCandidates()
{
    // Select blocks and menu blocks share this list: CollectVariable fills it for both.
    return CurrentMacroRun().runInts[0];
}
std::vector<int>& ChosenIds()
{
    // Runs parallel to ChosenLabels: each id has the label of its entry at the same index, so the
    // two are cleared, filled and cut together.
    return CurrentMacroRun().runInts[1];
}
std::vector<std::string>& SelectLabels()
{
    return CurrentMacroRun().runTexts[0];
}
// The same list as SelectLabels under a second name; a change through one shows in the other.
std::vector<std::string>& MacroSelectionList()
{
    return SelectLabels();
}
std::vector<std::string>& ChosenLabels()
{
    return CurrentMacroRun().runTexts[1];
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

int CompileAttributeOf(const char* keyword, MacroContext* ctx)
{
    // The variable is resolved while compiling and stored as an integer argument, which the run
    // side fetches with NextIntArg. An unknown attribute therefore fails before anything runs.
    int var = AttributeVariable(keyword, ctx->attribute.c_str());
    return var >= 0 && AddIntArg(var) == 0 ? 0 : -1;
}

namespace {

// Inside a select or menu block an attribute word is collected, not printed.
bool CollectVariable(MacroContext* ctx, int var)
{
    if (!ctx->select && !ctx->menuCollect)
        return false;
    SelectCandidates().push_back(var);
    // Counts the variables since the last label; CloseSelectEntry checks that number against the
    // size of an entry.
    ++ctx->selectIds;
    return true;
}

} // namespace

// Returns 1 when the text was printed and 0 when the variable gave none; RunPrintAttribute turns
// this into the 0 and -1 of a macro word.
int PrintMacroVariable(MacroContext* ctx, int var)
{
    const char mark[2] = {ctx->undefinedMark, '\0'};
    std::string text;
    if (MacroVariableText(var, ctx->numberFormat.c_str(), mark, FormatMacroNumber, text) != 1)
        return 0;
    // Quoting applies to string variables alone; numbers stay bare even when a quoting mode is
    // set.
    if (ctx->textQuoting != MTQ_NONE && GetVarStorageKind(var) == SK_STRING)
        text = QuoteMacroText(ctx->textQuoting, text);
    PrintMacroText(ctx, text.c_str());
    return 1;
}

int RunPrintAttribute(MacroContext* ctx)
{
    // The argument is fetched before the block test, so it is used up whether the word prints or
    // is collected.
    int var = NextIntArg();
    if (CollectVariable(ctx, var))
        return 0;
    return PrintMacroVariable(ctx, var) == 1 ? 0 : -1;
}

int RunPushAttribute(MacroContext* ctx)
{
    return MacroPushVariable(ctx, NextIntArg());
}

int RunPrintMicromechanics(MacroContext* ctx)
{
    // The results are evaluated on each call before the variable is read, so that the printed
    // value belongs to the current input.
    EvalMicromechanicsResults();
    return RunPrintAttribute(ctx);
}

int RunPushMicromechanics(MacroContext* ctx)
{
    EvalMicromechanicsResults();
    return RunPushAttribute(ctx);
}

// ---------------------------------------------------------------------------
// Choice keywords
// ---------------------------------------------------------------------------

int CompileWordCodeOf(const char* keyword, MacroContext* ctx)
{
    const MacroWordList* list = FindMacroWordList(keyword);
    if (list == nullptr)
        return -1;
    int code = LookupMacroWord(list, ctx->attribute.c_str());
    // A word outside the list can be allowed; it then compiles without adding an argument.
    if (code < 0)
        return list->otherWordsPass ? 0 : -1;
    switch (list->argKind) {
    case MWA_INT:
        return AddIntArg(code) == 0 ? 0 : -1;
    case MWA_DOUBLE:
        return AddDoubleArg(code) == 0 ? 0 : -1;
    case MWA_INT0_DOUBLE:
        // This is the pair RunLoadRes reads: the integer 0 sends it to the double for its value,
        // whereas the 1 from CompileLoadResFromStack sends it to the stack.
        return AddIntArg(0) == 0 && AddDoubleArg(code) == 0 ? 0 : -1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------

int RunLoopStart(MacroContext* ctx, int loop)
{
    // The loop state holds only a number, so the size of the chosen list is copied in before the
    // loop code uses it.
    ctx->loops.chosenCount = static_cast<int>(ChosenIds().size());
    return MacroLoopStart(ctx->loops, loop);
}

int RunLoopNext(MacroContext* ctx, int loop)
{
    // Taken again at each step, since a select block run in the meantime may have changed the
    // chosen list.
    ctx->loops.chosenCount = static_cast<int>(ChosenIds().size());
    return MacroLoopNext(ctx->loops, loop);
}

int RunForTableVar(MacroContext* ctx)
{
    const char* name = NextTextArg();
    // A missing name gives -1 in place of a variable number.
    ctx->loops.tableVar = name != nullptr ? GetVarId(name) : -1;
    return RunLoopStart(ctx, ML_TABLEVAR);
}

// ---------------------------------------------------------------------------
// Related objects
// ---------------------------------------------------------------------------

namespace {

// Makes the item of the type named by a text variable of the current item
// current; false when no such item exists.
bool SelectNamed(int type, const char* name)
{
    // When the lookup fails the current item stays as it was; the caller decides whether that
    // stops the macro.
    Handle item = FindItemByTypeName(type, name);
    if (item == nullptr)
        return false;
    SetCurrentItem(item);
    return true;
}

bool SelectNamedBy(int type, int nameVar)
{
    return SelectNamed(type, GetStringVar(nameVar));
}

// The adhesive handle of a layer drop-off for the codes 16 to 18.
Handle DropOffAdhesive(int code)
{
    static constexpr int Vars[] = {VRLO_Adh1, VRLO_Adh2, VRLO_Adh3};
    // The range test must come before the index: code 17 gives Vars[1], the second adhesive.
    if (code < 16 || code > 18)
        return nullptr;
    return GetItemPtrVar(Vars[code - 16], GetCurrentItem(IT_LDROPOFF));
}

// The name variable of a bonded joint's laminate (19 to 21) or adhesive (16,
// 17); -1 for another code.
int BjointNameVar(int code)
{
    switch (code) {
    case 16: return VRJ_Adh1;
    case 17: return VRJ_Adh2;
    case 19: return VRJ_Lam1;
    case 20: return VRJ_Lam2;
    case 21: return VRJ_Lam3;
    default: return -1;
    }
}

// The mechanical joint's laminate of a code: 20 the second, 19 and 21 the
// first.
int MjointNameVar(int code)
{
    return code == 20 ? VRMJ_Lam2 : VRMJ_Lam1;
}

bool LaminateExists(int nameVar)
{
    // Only looks, and leaves the current item alone, so a condition can ask for a laminate without
    // selecting it.
    return FindItemByTypeName(IT_LAMINATE, GetStringVar(nameVar)) != nullptr;
}

} // namespace

int RunAdhesive(MacroContext*)
{
    Handle adhesive = DropOffAdhesive(NextIntArg());
    // A drop-off without this adhesive is no error here; the current item stays.
    // RunPushAdhesiveKind, in contrast, fails in that case.
    if (adhesive != nullptr)
        SetCurrentItem(adhesive);
    return 0;
}

int RunPushAdhesiveKind(MacroContext* ctx)
{
    Handle adhesive = DropOffAdhesive(NextIntArg());
    if (adhesive == nullptr)
        return -1;
    // Here a ply is 0 and a matrix 1. RunPushBjointKind numbers them 1 and 2, as its 0 stands for
    // a laminate, so the two results cannot be compared.
    if (adhesive->type == IT_PLY)
        return MacroPushNumber(ctx, 0);
    if (adhesive->type == IT_MATRIX)
        return MacroPushNumber(ctx, 1);
    return 0;
}

// analyse.layerdropoff, analyse.bjointloadresp and analyse.bjointfailure: a
// run that makes no results stops the macro with its reason on the page, so
// that no report is printed from old or missing values.
int RunAnalyse(MacroContext* ctx)
{
    const int code = NextIntArg();
    switch (code) {
    case 0:
        if (RunLayerDropOffAnalysis() == 1)
            return 0;
        // The reason is passed as an argument of "%s", so a percent sign in it is printed and not
        // read as a format.
        AddMacroReportLine(ctx, "%s", LayerDropOffLastRunError());
        return -1;
    case 1:
    case 2: {
        if (PrepareBondedJointReport(code == 1 ? 8 : 9) == 1)
            return 0;
        AddMacroReportLine(ctx, "%s", BondedJointLastRunError());
        return -1;
    }
    case 3:
        return -1;
    default:
        return 0;
    }
}

int RunMetalSwSelect(MacroContext*)
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    std::string name;
    switch (NextIntArg()) {
    case 1: name = GetItemStringVar(VRL_MS_faceSheet, laminate); break;
    // The core ply is found under a name built from that of the laminate: laminate "A" looks for
    // the ply "Metal core A". The other cases use ply names stored in the laminate.
    case 2: name = std::string("Metal core ") + GetItemStringVar(VRL_Name, laminate); break;
    case 3: name = GetItemStringVar(VRL_MS_coreMaterial, laminate); break;
    case 4: name = GetItemStringVar(VRL_MS_bottomFaceSheet, laminate); break;
    default: return -1;
    }
    // A ply that cannot be found stops the macro, unlike a missing laminate in the joint and
    // cross-section words.
    return SelectNamed(IT_PLY, name.c_str()) ? 0 : -1;
}

int RunBjointSelect(MacroContext*)
{
    int code = NextIntArg();
    int nameVar = BjointNameVar(code);
    if (nameVar < 0)
        return -1;
    // BjointNameVar has already turned away other codes, so this branch means 19 to 21. A laminate
    // that is not found leaves the current item and the run goes on; a missing adhesive below ends
    // it.
    if (code >= 19) {
        SelectNamedBy(IT_LAMINATE, nameVar);
        return 0;
    }
    // An adhesive may be stored as a ply or as a matrix, so the lookup covers both types.
    Handle adhesive = FindPlyOrMatrixByName(GetStringVar(nameVar));
    if (adhesive == nullptr)
        return -1;
    SetCurrentItem(adhesive);
    return 0;
}

int RunPushBjointKind(MacroContext* ctx)
{
    int code = NextIntArg();
    int nameVar = BjointNameVar(code);
    if (nameVar < 0)
        return -1;
    // Pushes 0 for a laminate, 1 for a ply and 2 for a matrix. A name that leads to no item fails
    // without pushing.
    if (code >= 19)
        return LaminateExists(nameVar) ? MacroPushNumber(ctx, 0) : -1;
    Handle adhesive = FindPlyOrMatrixByName(GetStringVar(nameVar));
    if (adhesive == nullptr)
        return -1;
    return MacroPushNumber(ctx, adhesive->type == IT_PLY ? 1 : 2);
}

int RunCrossecSelect(MacroContext*)
{
    static constexpr int Vars[] = {VRCS_lm1, VRCS_lm2, VRCS_lm3};
    int code = NextIntArg();
    // Code 20 gives Vars[1], the second laminate. Another code, or no current cross-section,
    // changes nothing and is not an error.
    if (code >= 19 && code <= 21 && GetCurrentItem(IT_CROSSEC) != nullptr)
        SelectNamedBy(IT_LAMINATE, Vars[code - 19]);
    return 0;
}

int RunMjointSelect(MacroContext*)
{
    // A name without a laminate leaves the current item as it is; RunPushMjointKind is the word
    // that fails in that case.
    SelectNamedBy(IT_LAMINATE, MjointNameVar(NextIntArg()));
    return 0;
}

int RunPushMjointKind(MacroContext* ctx)
{
    return LaminateExists(MjointNameVar(NextIntArg())) ? MacroPushNumber(ctx, 0) : -1;
}

int RunStiffenerSelect(MacroContext*)
{
    // flange1, flange2 and web name the first, third and second laminate of
    // the cross-section.
    int var = -1;
    switch (NextIntArg()) {
    case 19: var = VRCS_lm1; break;
    // Codes 20 and 21 are crossed compared with RunCrossecSelect, where 20 is the second laminate
    // and 21 the third; the two mappings cannot be merged.
    case 20: var = VRCS_lm3; break;
    case 21: var = VRCS_lm2; break;
    default: return -1;
    }
    SelectNamedBy(IT_LAMINATE, var);
    return 0;
}

int RunBloadSelect(MacroContext*)
{
    Handle load = GetNthItem(0, IT_BEAMLOAD);
    // Takes the first beam load; a case without one stops the macro.
    if (load == nullptr)
        return -1;
    SetCurrentItem(load);
    return 0;
}

int RunFeImportSelect(MacroContext* ctx)
{
    if (NextIntArg() == 1) {
        // The row of the table comes from loop counter 26, so this form depends on the loop that
        // moves that counter. The other form reads a plain variable and needs no loop.
        const char* name = GetStrTblVar(VRIM_LaminateRef, ctx->loops.index[26]);
        SelectNamed(IT_LAMINATE, name);
    } else {
        SelectNamedBy(IT_LAMINATE, VRIM_Lam);
    }
    return 0;
}

int RunFeImportSort(MacroContext*)
{
    SortFeImportDataPoints(NextIntArg());
    return 0;
}

int RunFailureRes(MacroContext*)
{
    // Stored before CurrentLamFailureKeys gathers the keys, of which the result type is one; keep
    // this order.
    SetIntVar(VRG_ResType, static_cast<int>(NextDoubleArg()));
    Handle response = LamFindLoadResponse(GetCurrentItem(IT_LOADING), GetDoubleVar(VRG_LamAngle));
    // Neither a missing response nor a missing result stops the macro. The current item then stays
    // the earlier one, and the words that follow read from that.
    if (response == nullptr)
        return 0;
    LamFailureKeys keys = CurrentLamFailureKeys(0);
    Handle result =
        LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH, keys.resType);
    if (result != nullptr)
        SetCurrentItem(result);
    return 0;
}
