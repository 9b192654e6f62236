// The analysis menu dispatch: a menu row of an item class opens the
// specification dialog of its analysis, after the shared selection lists of
// the class have been reset and filled from the main window's selection.
#include "analysis/analysis.h"

#include "gui/app.h"
#include "gui/gui.h"

#include <cstdint>

namespace {

// What an opener collects before its dialog opens.
enum Collect : int {
    COLLECT_NONE = 0,
    COLLECT_CLASS = 0x1,  // the objects of the opened class (laminates for the laminate classes)
    COLLECT_LOADS = 0x2,  // the selected loads, unfiltered
    COLLECT_PLIES = 0x4,
    COLLECT_JOINTS = 0x8,
    VALUES_ZERO = 0x10,   // the value list becomes {0}
};

// The user value a dialog receives.
enum UserValue : int { VALUE_ZERO, VALUE_CLASS, VALUE_PLY_CLASS, VALUE_PROCEDURE_RECORD };

// One analysis an opener serves: the dialog it opens modelessly, or an
// opening function of its own (registered by the subsystem that builds it).
struct SpecDialogRow {
    int kind;
    const char* title;    // null for the rows opened by a function
    const char* templateName;
    int collect;
    UserValue userValue;
};

const SpecDialogRow SpecDialogTable[] = {
    {26, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {29, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {30, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {32, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {33, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {34, "Laminate load response/failure - analysis specification", "DEFLAMLRSP", COLLECT_CLASS | COLLECT_LOADS,
     VALUE_CLASS},
    {36, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {37, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {38, "Laminate 2.5D probabilistic - analysis specification", "DEFPLYPROPAB2DDLG", COLLECT_CLASS, VALUE_ZERO},
    {39, "Laminate load response probabilistic - analysis specification", "LAMLRSPPROBABDLG", COLLECT_CLASS,
     VALUE_ZERO},
    {40, "Laminate strength probabilistic - analysis specification", "LAMSTRPROBABDLG", COLLECT_CLASS, VALUE_ZERO},
    {45, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {49, "Laminate strength  - analysis specification", "DEFLAMSTRENGTH", COLLECT_CLASS | VALUES_ZERO, VALUE_CLASS},
    {54, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {55, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {60, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {62, "Ply 2/3D behavior - analysis specification", "DEFPLY2DDLG", COLLECT_PLIES, VALUE_PLY_CLASS},
    {63, "Carpet plots - analysis specification", "DEFPLYCARPLOT", COLLECT_PLIES, VALUE_PLY_CLASS},
    {61, "Fiber/matrix micromechanics - analysis specification", "MICROMECHANICSPEC", COLLECT_NONE, VALUE_ZERO},
    {6, "Beam cross section properties - analysis specification", "CSANPROPERTIESDLG", COLLECT_NONE, VALUE_ZERO},
    {7, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {8, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {13, "Beam natural frequencies - analysis specification", "CSANNATURALFREQDLG", COLLECT_NONE, VALUE_ZERO},
    {2, "Bonded joint load response/failure - analysis specification", "BJLRSPDLG", COLLECT_JOINTS, VALUE_ZERO},
    {4, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {14, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {17, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {20, nullptr, nullptr, COLLECT_NONE, VALUE_ZERO},
    {21, "Data point analysis - analysis specification", "FEIDPANALYSISDLG", COLLECT_NONE, VALUE_PROCEDURE_RECORD},
    {23, "FE post-processing - analysis specification", "FEIMPORTFPFDLG", COLLECT_NONE, VALUE_ZERO},
    {65, "Cylindrical Shell Load Response - analysis specification", "CYLSHELLLRSPDLG", COLLECT_NONE, VALUE_ZERO},
    {67, "Cylindrical Shell Natural Frequency - analysis specification", "CYLSHELLNFREQDLG", COLLECT_NONE,
     VALUE_ZERO},
    {71, "Cylindrical Shell Buckling - analysis specification", "CYLSHELLBUCKDLG", COLLECT_NONE, VALUE_ZERO},
    {68, "Cylindrical Shell Nonlinear - analysis specification", "CYLSHELLNONLINDLG", COLLECT_NONE, VALUE_ZERO},
    {74, "Panel Load Response - analysis specification", "CURVEDPLATELRSPDLG", COLLECT_NONE, VALUE_ZERO},
    {75, "Panel Nonlinear - analysis specification", "CURVEDPLATENONLINDLG", COLLECT_NONE, VALUE_ZERO},
    {78, "Panel Buckling - analysis specification", "CYLSHELLBUCKDLG", COLLECT_NONE, VALUE_ZERO},
    {80, "Panel Natural Frequencies - analysis specification", "CYLSHELLNFREQDLG", COLLECT_NONE, VALUE_ZERO},
    {82, "Delamination Load Response - analysis specification", "CURVEDPLATELRSPDLG", COLLECT_NONE, VALUE_ZERO},
    {88, "Open Cell Beam/Plate Properties - analysis specification", "CSANPROPERTIESDLG", COLLECT_NONE, VALUE_ZERO},
    {89, "Open Cell Load Response - analysis specification", "OPENCLRSPDLG", COLLECT_NONE, VALUE_ZERO},
    {90, "Open Cell FE Export - specification", "OPENCELLFEXPDLG", COLLECT_NONE, VALUE_ZERO},
};

// The kinds each class opener serves; 46 (nothing) is the laminate opener's
// too.
struct ClassOpener {
    int itemClass;
    std::initializer_list<int> kinds;
};

const ClassOpener ClassOpeners[] = {
    {IT_LAMINATE, {26, 29, 30, 32, 33, 34, 36, 37, 38, 39, 40, 45, 46, 49, 54, 55, 60}},
    {IT_PLY, {62, 63}},
    {IT_FIBER, {61}},
    {IT_CROSSEC, {6, 7, 8, 13}},
    {IT_JOINT, {2, 4}},
    {IT_MJOINT, {2, 4}},
    {IT_PLATE, {14, 17, 20}},
    {IT_FEIMPORT, {21, 23}},
    {IT_CYLSHELL, {65, 67, 71, 68}},
    {IT_CPLATE, {74, 75, 78, 80}},
    {IT_DELAM, {82}},
    {IT_OC_UNIT, {88, 89, 90}},
};

// The procedures and opening functions the subsystems registered, by kind.
constexpr int KindCount = 106;
DialogProc RegisteredProcs[KindCount] = {};
AnalysisSpecOpener RegisteredOpeners[KindCount] = {};

// The specification dialog open now (one at a time): its class (0 none) and
// its procedure, which the forwarding procedure below calls.
int OpenClass = 0;
DialogProc OpenProc = nullptr;

// The two-word record of the data point dialog: its second word holds
// EmptyDlgProc.
intptr_t DataPointRecord[2] = {0, 0};

int EmptyProc(kvDialog*, int, intptr_t)
{
    return 0;
}

// The procedure every specification dialog opened here runs under: applies
// the run displays a worker asks for, forwards everything else, and frees
// the open record when the dialog ends.
int SpecDialogProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == MSG_ANALYSIS_RUN_DISPLAY) {
        ApplyAnalysisRunDisplay(dialog);
        return 0;
    }
    const int result = OpenProc != nullptr ? OpenProc(dialog, code, value) : 0;
    if (code == MSG_CLOSE || AppGetEndCode(dialog) != 0)
        AnalysisSpecDialogClosed();
    return result;
}

const SpecDialogRow* FindRow(int kind)
{
    for (const SpecDialogRow& row : SpecDialogTable)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

bool Serves(const ClassOpener& opener, int kind)
{
    for (int served : opener.kinds)
        if (served == kind)
            return true;
    return false;
}

void CollectFor(const SpecDialogRow& row, int itemClass)
{
    if (row.collect & COLLECT_CLASS)
        CollectSelectedItems(itemClass);
    if (row.collect & COLLECT_LOADS)
        CollectSelectedLoads(0);
    if (row.collect & COLLECT_PLIES)
        CollectSelectedPlies();
    if (row.collect & COLLECT_JOINTS)
        CollectSelectedJoints();
    if (row.collect & VALUES_ZERO)
        ResetSpecValueList(0.0);
}

intptr_t UserValueOf(const SpecDialogRow& row, int itemClass)
{
    switch (row.userValue) {
    case VALUE_CLASS:
        return itemClass;
    case VALUE_PLY_CLASS:
        return IT_PLY;
    case VALUE_PROCEDURE_RECORD:
        DataPointRecord[1] = reinterpret_cast<intptr_t>(&EmptyProc);
        return reinterpret_cast<intptr_t>(DataPointRecord);
    case VALUE_ZERO:
        break;
    }
    return 0;
}

// Opens the analysis of the kind for the class; 1 when a dialog stays open.
int OpenKind(int kind, int row, kvWidget* parent, int itemClass)
{
    if (kind == 46)
        return 0;
    if (kind == 36 && (CurrentCase == nullptr || GetItemStringVar(VRC_Name, CurrentCase) == nullptr)) {
        AppMessage(parent, "Case must be saved before running free edge analysis");
        return 0;
    }
    if (RegisteredOpeners[kind] != nullptr)
        return RegisteredOpeners[kind](row, parent, itemClass);
    const SpecDialogRow* spec = FindRow(kind);
    if (spec != nullptr && spec->title != nullptr) {
        CollectFor(*spec, itemClass);
        if (RegisteredProcs[kind] != nullptr) {
            OpenProc = RegisteredProcs[kind];
            AppOpenModelessDialog(spec->templateName, spec->title, SpecDialogProc, UserValueOf(*spec, itemClass));
            return OpenClass != 0;
        }
    }
    AppMessage(parent, "This analysis is not available in this version.");
    return 0;
}

} // namespace

void RegisterAnalysisSpecDialog(int kind, DialogProc proc)
{
    if (kind > 0 && kind < KindCount)
        RegisteredProcs[kind] = proc;
}

void RegisterAnalysisSpecOpener(int kind, AnalysisSpecOpener opener)
{
    if (kind > 0 && kind < KindCount)
        RegisteredOpeners[kind] = opener;
}

int OpenAnalysisSpecClass()
{
    return OpenClass;
}

void AnalysisSpecDialogClosed()
{
    OpenClass = 0;
    OpenProc = nullptr;
}

int OpenClassAnalysis(int itemClass, int row, kvWidget* parent)
{
    const int kind = row >= 0 && row < AnalysisMenuIdCount ? AnalysisMenuIdTable[row].kind : -1;
    for (const ClassOpener& opener : ClassOpeners) {
        if (opener.itemClass != (itemClass >= IT_THETA_LAMINATE && itemClass <= IT_MS_LAMINATE ? IT_LAMINATE
                                                                                              : itemClass))
            continue;
        if (!Serves(opener, kind)) {
            AppMessage(parent, "Bad menu type %d", kind);
            return 0;
        }
        return OpenKind(kind, row, parent, itemClass);
    }
    return 0;
}

void OpenAnalysisSpecDialog(int itemClass, kvWidget* parent, int row)
{
    const int menuClass = itemClass;
    if (itemClass == IT_THETA_LAMINATE || itemClass == IT_P_LAMINATE || itemClass == IT_MS_LAMINATE)
        itemClass = IT_LAMINATE;
    if (GetItemCount(itemClass) == 0) {
        AppMessage(parent, "No %s in case", GetItemTypeCaption(itemClass, 1));
        return;
    }
    if (OpenClass != 0) {
        AppMessage(parent, "Close %s analysis first", GetItemTypeCaption(OpenClass, 0));
        return;
    }
    bool known = false;
    for (const ClassOpener& opener : ClassOpeners)
        known = known || opener.itemClass == itemClass;
    if (!known) {
        AppMessage(parent, "%d", itemClass);
        return;
    }
    OpenClass = itemClass;
    ResetClassSelectionLists(itemClass);
    if (OpenClassAnalysis(menuClass, row, parent) == 0)
        AnalysisSpecDialogClosed();
}
