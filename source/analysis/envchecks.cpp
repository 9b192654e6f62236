// The checks that complete the applicability check: an environment that
// differs between the top and the bottom of the laminates, and the nominal
// strength sets the probabilistic analyses need.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include <string>

namespace {

// Decides whether an analysis may start, gathering the reasons against it as text lines that are
// shown together at the end. CheckAnalysisPrerequisites is the way in for an analysis: it tests a
// distributed environment first and goes on to the general applicability check only if that
// passes. The public checks return 1 to go on and 0 to stop, but CheckEnvironmentSets works the
// other way round and returns 1 for a problem.
void AddLine(Array* lines, const std::string& line)
{
    SetStringArrayElem(lines->count, lines, line.c_str());
}

double CaseValue(int var)
{
    // With no case open, top and bottom both read 0, and Differs then reports no difference.
    return CurrentCase != nullptr ? GetItemDoubleVar(var, CurrentCase) : 0.0;
}

// Both values finite and the bottom one outside 1 % of the top one.
bool Differs(double top, double bottom)
{
    // For a top value of 100, a bottom of 99.5 counts as equal and 98 as different. A value above
    // RF_CRIT on either side never counts as a difference.
    return top <= RF_CRIT && bottom <= RF_CRIT && (bottom < 0.99 * top || bottom > 1.01 * top);
}

// The kinds that need a strength set in every environment set.
bool NeedsStrengthSets(int kind)
{
    return kind == 49 || kind == 51 || kind == 52 || kind == 41 || kind == 42;
}

} // namespace

void AddEnvironmentSetNote(Handle ply, Handle laminate, const char* setType, Array* lines)
{
    AddLine(lines, "Not enough environment data sets to perform");
    AddLine(lines, "analysis with distributed environment");
    AddLine(lines, std::string("ply : ") + GetItemStringVar(VRP_Name, ply) + " in laminate : " +
                       GetItemStringVar(VRL_Name, laminate));
    // A null set type means that the number of sets is too small, so the line naming a missing
    // type is left out.
    if (setType != nullptr)
        AddLine(lines, std::string("missing set type:  ") + setType);
}

int CheckEnvironmentSets(int kind, int setsNeeded, Array* lines)
{
    // An unsuitable kind ends the check at once, because counting sets would tell the user nothing
    // further.
    if (!IsDistributedEnvironmentKind(kind)) {
        AddLine(lines, "Distributed environment");
        AddLine(lines, "(different T/m top/bottom values)");
        AddLine(lines, "is not applicable to this analysis");
        return 1;
    }
    int problems = 0;
    const Array* laminates = AnalysisSelection.laminates;
    for (int i = 0; laminates != nullptr && i < laminates->count; ++i) {
        Handle laminate = GetHandleArrayElem(laminates, i);
        if (laminate == nullptr)
            continue;
        const int refs = GetItemTblCount(VRL_PlyRefList, laminate);
        for (int j = 0; j < refs; ++j) {
            Handle ply = GetItemHandleTblVar(VRL_PlyRefList, laminate, j);
            if (ply == nullptr)
                continue;
            // Counted for each ply reference, so a ply used twice in a laminate is noted twice.
            if (CountChildItemsOfType(ply, IT_PLYENVIRON) < setsNeeded) {
                AddEnvironmentSetNote(ply, laminate, nullptr, lines);
                ++problems;
            }
            if (!NeedsStrengthSets(kind))
                continue;
            for (Handle set = FirstChild(ply); set != nullptr; set = set->next) {
                // Looks at every environment set of the ply, and each one without a strength set
                // name adds its own note.
                if (set->type == IT_PLYENVIRON && GetItemStringVar(VRPV_StrengthSetName, set) == nullptr) {
                    AddEnvironmentSetNote(ply, laminate, "strength", lines);
                    ++problems;
                }
            }
        }
    }
    return problems > 0 ? 1 : 0;
}

int CheckDistributedEnvironment(void* parent, int kind)
{
    Array* lines = CreateArray(0, SK_STR_TBL);
    const bool temperature = Differs(CaseValue(VRC_Env_Temp_top), CaseValue(VRC_Env_Temp_bottom));
    const bool moisture = Differs(CaseValue(VRC_Env_Moist_top), CaseValue(VRC_Env_Moist_bottom));
    // The two flags add as 0 or 1: one set as a base, two when only temperature or only moisture
    // differs, three when both do.
    const int setsNeeded = 1 + temperature + moisture;
    const int problems = CheckEnvironmentSets(kind, setsNeeded, lines);
    if (problems == 1)
        ShowCheckNotes(parent, lines);
    DeleteArray(&lines);
    return problems == 0 ? 1 : 0;
}

int CheckNominalStrengthSets(void* parent)
{
    Array* lines = CreateArray(0, SK_STR_TBL);
    AddLine(lines, "Strength sets must be set to nominal in:");
    bool failed = false;
    const Array* items = Applicability.items;
    for (int i = 0; items != nullptr && i < items->count; ++i) {
        Handle ply = GetHandleArrayElem(items, i);
        const char* set = ply != nullptr ? GetItemStringVar(VRP_StrengthSetName, ply) : nullptr;
        // A missing ply or an unset name also fails. The null test stands first because a
        // std::string cannot be built from null.
        if (set == nullptr || std::string(set) != "Nominal") {
            AddLine(lines, ply != nullptr ? GetItemStringVar(VRP_Name, ply) : NullText);
            failed = true;
        }
    }
    if (failed)
        ShowCheckNotes(parent, lines);
    DeleteArray(&lines);
    return failed ? 0 : 1;
}

int CheckAnalysisPrerequisites(void* parent, int kind)
{
    if (IsEnvironmentDistributed() == 1 && CheckDistributedEnvironment(parent, kind) == 0)
        return 0;
    if (kind == 2 || kind == 3)
        return CheckAnalysisApplicabilityPasses(parent, kind);
    return CheckAnalysisApplicability(parent, kind);
}
