// The analysis options: snapshots of the options item's failure settings,
// their comparison and copy, and the one-line summaries the specification
// dialogs show.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "failure/failure.h"
#include "store/store.h"

#include <cstdio>

namespace {

// Reads the failure settings of the current case's IT_GENERAL item into AnalysisOptions records
// and into summary texts. The option helpers accept a null item and return 0 or NullText, so the
// summaries can be built without a case. A record goes through InitAnalysisOptions before it is
// filled or copied, since that provides the array for the criterion names, and FreeAnalysisOptions
// releases the array. OptionsSummaryText picks the formatter by mode, and FailureCriteriaSummary
// supplies the criterion part of the longer text.
Handle OptionsItem()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

// The value of the option; 0 without an options item.
double OptionDouble(Handle options, int var)
{
    return options != nullptr ? GetItemDoubleVar(var, options) : 0.0;
}

int OptionInt(Handle options, int var)
{
    return options != nullptr ? GetItemIntVar(options, var) : 0;
}

// The text of the option; "(NULL)" without an options item or text.
const char* OptionText(Handle options, int var)
{
    const char* text = options != nullptr ? GetItemStringVar(var, options) : nullptr;
    return text != nullptr ? text : NullText;
}

void AppendFormat(std::string& text, const char* format, double value)
{
    char buffer[64];
    // The format must contain exactly one conversion, for a double. Output beyond 63 characters is
    // cut off, not written past the buffer.
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

const char* StressPlaneText(Handle options)
{
    return GetTxiText(OptionInt(options, VRG_StressPlaneM) != 0 ? TXI_AOPT_MIDPLANE : TXI_AOPT_TOPBOTTOM);
}

// Stores the names of the source at the same positions of the target, which
// InitAnalysisOptions has prepared.
void StoreCriteria(Array* target, const Array* source)
{
    // A target that was never initialised has no array, so its names are skipped.
    if (target == nullptr)
        return;
    ClearArray(target);
    for (int i = 0; source != nullptr && i < source->count; ++i)
        SetStringArrayElem(i, target, GetStringArrayElem(source, i));
}

} // namespace

// Reads the pointer before setting it, so a new record must arrive with criteria null. A record
// that already has an array keeps it, emptied, which makes repeated calls harmless to memory.
void InitAnalysisOptions(AnalysisOptions* record)
{
    if (record->criteria != nullptr)
        ClearArray(record->criteria);
    else
        record->criteria = CreateArray(65, SK_STR_TBL);
}

void FreeAnalysisOptions(AnalysisOptions* record)
{
    DeleteArray(&record->criteria);
}

// Without an options item the name list ends up empty and the numbers 0. With a null criteria
// array the names are skipped, but the numbers are still read.
void GetAnalysisOptions(AnalysisOptions* record)
{
    Handle options = OptionsItem();
    if (record->criteria != nullptr) {
        ClearArray(record->criteria);
        const int count = options != nullptr ? GetItemTblCount(VRG_FailureFunctionsC, options) : 0;
        for (int i = 0; i < count; ++i)
            SetStringArrayElem(i, record->criteria, GetItemStrTblVar(VRG_FailureFunctionsC, options, i));
    }
    record->criterionOther = OptionInt(options, VRG_FFuncN);
    record->criterionUD = OptionInt(options, VRG_FFuncNUD);
    record->criterionCore = OptionInt(options, VRG_FFuncNC);
    record->criterionHoneycomb = OptionInt(options, VRG_FFuncNCH);
    record->criterionHomogeneous = OptionInt(options, VRG_FFuncNH);
    record->criterionAdhesive = OptionInt(options, VRG_FFuncNADH);
    record->FoSc = OptionDouble(options, VRG_FoSc);
    record->FoSv = OptionDouble(options, VRG_FoSv);
    record->SF_l = OptionDouble(options, VRG_SF_l);
    record->SF_g = OptionDouble(options, VRG_SF_g);
    record->stressPlaneMode = OptionInt(options, VRG_StressPlaneM);
    record->multipleCriteria = OptionInt(options, VRG_MultipleCrit);
    record->wrinkling = OptionInt(options, VRG_Wrinkling);
    record->tsaiWuF12 = OptionDouble(options, VRG_Tsai_Wu_F_12);
}

// Source and target must be different records, because the target's names are cleared before the
// source's are read.
void CopyAnalysisOptions(AnalysisOptions* target, const AnalysisOptions* source)
{
    // The structure assignment below also overwrites the criteria pointer. Keeping the target's
    // own pointer and putting it back leaves each record with its own array; otherwise both would
    // share one and FreeAnalysisOptions would delete it twice.
    Array* criteria = target->criteria;
    StoreCriteria(criteria, source->criteria);
    *target = *source;
    target->criteria = criteria;
}

// Nonzero means equal, unlike strcmp. The factors are compared exactly, so even a difference in
// the last digit counts as a change.
int CompareAnalysisOptions(const AnalysisOptions* a, const AnalysisOptions* b)
{
    return ArraysEqual(a->criteria, b->criteria) && a->criterionOther == b->criterionOther &&
           a->criterionUD == b->criterionUD && a->criterionCore == b->criterionCore &&
           a->criterionHoneycomb == b->criterionHoneycomb && a->criterionHomogeneous == b->criterionHomogeneous &&
           a->criterionAdhesive == b->criterionAdhesive && a->FoSc == b->FoSc && a->FoSv == b->FoSv &&
           a->SF_l == b->SF_l && a->SF_g == b->SF_g && a->stressPlaneMode == b->stressPlaneMode &&
           a->multipleCriteria == b->multipleCriteria && a->wrinkling == b->wrinkling &&
           a->tsaiWuF12 == b->tsaiWuF12;
}

// Modes 0 and 4 start the text afresh; other modes append to what the caller passes in. With
// factors 1.5 and 1.2 and no wrinkling, mode 0 begins "FoS^c = 1.5; FoS^v = 1.2; No wrinkl.;", and
// mode 4 leaves out the first factor.
void FormatAnalysisOptionsText(std::string& text, int mode, int variable, int multipleFlag)
{
    Handle options = OptionsItem();
    if (mode == 0) {
        text.clear();
        AppendFormat(text, "FoS^c = %g;", OptionDouble(options, VRG_FoSc));
        AppendFormat(text, " FoS^v = %g;", OptionDouble(options, VRG_FoSv));
    } else if (mode == 4) {
        text.clear();
        AppendFormat(text, "FoS^v = %g;", OptionDouble(options, VRG_FoSv));
    }
    if (OptionInt(options, VRG_Wrinkling) != 0)
        AppendFormat(text, " SF_l = %g;", OptionDouble(options, VRG_SF_l));
    else
        text += " No wrinkl.;";
    if (variable == VRG_SF_g)
        AppendFormat(text, " SF_g = %g;", OptionDouble(options, VRG_SF_g));
    text += " ";
    text += StressPlaneText(options);
    text += ";";
    // Mode 1 keeps everything on one line; the others put the criteria on a second line.
    text += mode == 1 ? " " : "\n";
    text += FailureCriteriaSummary(multipleFlag);
}

std::string FailureCriteriaSummary(int multipleFlag)
{
    Handle options = OptionsItem();
    // Both the caller's flag and the option must be set. OptionsSummaryText passes 0, so its texts
    // name the single criteria even when multiple criteria are on.
    const bool multiple = multipleFlag != 0 && OptionInt(options, VRG_MultipleCrit) != 0;
    const int plyType = OptionInt(options, VRG_MultiFFPlyType);
    std::string text = multiple && plyType == 1 ? "Multiple" : OptionText(options, VRG_FailureFuncUD);
    // Only the ply type being analysed with several criteria is replaced: code 1 changes the first
    // entry, code 12 the second. The other entry still shows its single criterion.
    if (multiple && plyType == 12) {
        text += "; Multiple";
    } else {
        const char* name = FailureCriterionName(OptionInt(options, VRG_FFuncN));
        text += "; ";
        text += name != nullptr ? name : NullText;
    }
    for (int var : {VRG_FailureFuncH, VRG_FailureFuncCH, VRG_FailureFuncC, VRG_FailureFuncADH}) {
        text += "; ";
        text += OptionText(options, var);
    }
    return text;
}

void FormatLaminateOptionsText(std::string& text)
{
    Handle options = OptionsItem();
    text.clear();
    AppendFormat(text, "FoS^v = %g; ", OptionDouble(options, VRG_FoSv));
    text += StressPlaneText(options);
    text += "\n";
    // One stored row is not enough to count as multiple; the criterion of VRG_FFuncN is then named
    // instead.
    if (options != nullptr && GetItemTblCount(VRG_FailureFunctionsI, options) > 1) {
        text += GetTxiText(TXI_AOPT_MULTIPLECRIT);
    } else {
        const int criterion = OptionInt(options, VRG_FFuncN);
        // A negative number is not looked up, and the name is simply left out.
        const char* name = criterion >= 0 ? FailureCriterionName(criterion) : nullptr;
        if (name != nullptr)
            text += name;
        if (criterion == CRIT_TSAI_WU)
            AppendFormat(text, ", F_12*=%g", OptionDouble(options, VRG_Tsai_Wu_F_12));
    }
    text += "; ";
    text += OptionText(options, VRG_FailureFuncH);
}

// Modes without a case of their own, such as 2, return an empty text.
std::string OptionsSummaryText(int mode, int variable)
{
    std::string text;
    switch (mode) {
    case 0:
    case 1:
    case 4:
        FormatAnalysisOptionsText(text, mode, variable, 0);
        break;
    case 3:
        FormatLaminateOptionsText(text);
        break;
    case 5: {
        Handle options = OptionsItem();
        AppendFormat(text, "FoS^v = %g;", OptionDouble(options, VRG_FoSv));
        AppendFormat(text, " SF_g = %g;", OptionDouble(options, VRG_SF_g));
        break;
    }
    default:
        break;
    }
    return text;
}

std::string FormatMultipleCriteriaText(const Array* names)
{
    // Two line feeds here match the minimum height that the padding at the end gives the other
    // texts.
    if (names == nullptr || names->count == 0)
        return "-\n\n";
    std::string text;
    int lineFeeds = 0;
    for (int i = 0; i < names->count; ++i) {
        const char* name = GetStringArrayElem(names, i);
        text += name != nullptr ? name : NullText;
        if (i + 1 < names->count)
            text += ", ";
        // Breaks follow positions 4, 8, 12 and so on, so the first line holds five names and later
        // ones four. Six names give one break after the fifth and one line feed of padding at the
        // end; nine names give two breaks and need no padding.
        if (i % 4 == 0 && i > 0) {
            text += "\n";
            ++lineFeeds;
        }
    }
    for (; lineFeeds < 2; ++lineFeeds)
        text += "\n";
    return text;
}
