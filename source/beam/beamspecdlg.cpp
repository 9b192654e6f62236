// The four specification dialogs of the beam analyses (cross-section
// properties, transverse load, axial load, natural frequencies): the chosen
// cross-sections and beams, analysis type and shear settings, the report
// macros that apply; OK checks applicability, computes every chosen
// combination and runs the chosen macro into a result window.
#include "beam/beamdlg_internal.h"
#include "beam/beam_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"
#include "special/special.h"

#include <cfloat>
#include <string>
#include <vector>

namespace {

// Control ids and MSG_APPLY share one number space, because the dialog procedures switch on both
// in the same code argument. A new id must differ from the others here and from the DLG_ and MSG_
// codes handled beside them.
enum SpecControl : int {
    ID_TXT = 620,
    ID_LIST1 = 668,
    ID_SELECT1 = 669,
    ID_TXT2 = 621,
    ID_LIST2 = 653,
    ID_SELECT2 = 351,
    ID_SHEAR = 901,
    ID_CB_CS = 902,
    ID_EB_KZ = 903,
    ID_EB_KY = 904,
    ID_LOADRESP = 488,
    ID_FAILURE = 347,
    ID_OPTIONS = 357,
    ID_INFO1 = 100,
    ID_MACRO = 1137,
    ID_CLOSE = 149,
    MSG_APPLY = 1150,
};

// The values index both VariantRows and States, so the order here must stay the order of the rows
// in VariantRows; VARIANT_COUNT sizes the two arrays.
enum Variant : int { V_PROPERTIES, V_TRANSVERSE, V_AXIAL, V_NATFREQ, VARIANT_COUNT };

constexpr int HELPID_BEAM_TLOAD_SPEC = 84;
constexpr int HELPID_BEAM_ALOAD_SPEC = 85;
constexpr int HELPID_BEAM_NATFREQ_SPEC = 86;
constexpr int HELPID_CS_PROP_SPEC = 105;

// Close is DLG_CANCEL here but ID_CLOSE in the list dialogs, so the two kinds of procedure handle
// closing under different codes.
const ControlTemplate PropertiesControls[] = {
    {CT_LABEL, ID_TXT, "DLG_TXT", 8, 10, 70, 10, 0, "Beam cross section"},
    {CT_COMBOBOX, ID_CB_CS, "DLG_CB_CS", 80, 8, 150, 80, 0, nullptr},
    {CT_LABEL, -1, nullptr, 8, 30, 70, 10, 0, "Report"},
    {CT_COMBOBOX, ID_MACRO, "DLG_RESULTMACRO", 80, 28, 150, 80, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 90, 52, 44, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 138, 52, 44, 14, 0, "Close"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 186, 52, 44, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The rows the three list dialogs share; the second list's caption differs.
#define LIST_ROWS(beams)                                                                                              \
    {CT_LABEL, ID_TXT, "DLG_TXT", 8, 6, 130, 10, 0, "Beam cross sections"},                                       \
        {CT_LISTBOX, ID_LIST1, "DLG_LIST1", 8, 18, 130, 60, 0, nullptr},                                            \
        {CT_PUSHBUTTON, ID_SELECT1, "DLG_SELECT1", 8, 80, 50, 14, 0, "Select..."},                                  \
        {CT_LABEL, ID_TXT2, "DLG_TXT2", 146, 6, 130, 10, 0, beams},                                                 \
        {CT_LISTBOX, ID_LIST2, "DLG_LIST2", 146, 18, 130, 60, 0, nullptr},                                          \
        {CT_PUSHBUTTON, ID_SELECT2, "DLG_SELECT2", 146, 80, 50, 14, 0, "Select..."},                                \
        {CT_GROUPBOX, -1, nullptr, 146, 100, 130, 62, 0, "Shear deformation"},                                      \
        {CT_CHECKBOX, ID_SHEAR, "DLG_SHEAR", 152, 112, 100, 12, 0, "Shear included"},                              \
        {CT_LABEL, 623, "DLG_TXT3", 152, 130, 20, 10, 0, "k_z"},                                                    \
        {CT_EDIT, ID_EB_KZ, "DLG_EB_KZ", 174, 128, 50, 13, 0, nullptr},                                             \
        {CT_LABEL, 625, "DLG_TXT4", 228, 130, 44, 10, 0, "(optional)"},                                             \
        {CT_LABEL, 898, "DLG_TXT24", 152, 146, 20, 10, 0, "k_y"},                                                   \
        {CT_EDIT, ID_EB_KY, "DLG_EB_KY", 174, 144, 50, 13, 0, nullptr},                                             \
        {CT_LABEL, 899, "DLG_TXT25", 228, 146, 44, 10, 0, "(optional)"},                                            \
        {CT_LABEL, -1, nullptr, 8, 172, 40, 10, 0, "Report"},                                                       \
        {CT_COMBOBOX, ID_MACRO, "DLG_RESULTMACRO", 50, 170, 226, 80, 0, nullptr},                                   \
        {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 136, 210, 44, 14, 0, "OK"},                                               \
        {CT_PUSHBUTTON, ID_CLOSE, "DLG_CLOSE", 184, 210, 44, 14, 0, "Close"},                                       \
        {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 232, 210, 44, 14, 0, "Help"}
// The analysis-type group with its options button and the ID_INFO1 text line. The two arguments
// caption the radio buttons, since the same pair of choices means different analyses in the two
// load dialogs.
#define TYPE_ROWS(response, failure)                                                                                  \
    {CT_GROUPBOX, -1, nullptr, 8, 100, 130, 62, 0, "Analysis type"},                                                \
        {CT_RADIOBUTTON, ID_LOADRESP, "DLG_LOADRESP", 14, 112, 110, 12, 0, response},                               \
        {CT_RADIOBUTTON, ID_FAILURE, "DLG_FAILURE", 14, 126, 110, 12, 0, failure},                                  \
        {CT_PUSHBUTTON, ID_OPTIONS, "DLG_OPTIONS", 14, 142, 80, 14, 0, "Analysis options..."},                      \
        {CT_LABEL, ID_INFO1, "DLG_INFO1", 8, 188, 268, 18, 0, ""}

const ControlTemplate TransverseControls[] = {
    LIST_ROWS("Beam transverse loads"),
    TYPE_ROWS("Load response", "Failure (FPF)"),
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const ControlTemplate AxialControls[] = {
    LIST_ROWS("Beam axial loads"),
    TYPE_ROWS("Buckling", "Buckling and FPF"),
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// No TYPE_ROWS here, so this dialog has no ID_LOADRESP, ID_FAILURE, ID_OPTIONS or ID_INFO1
// control. Code that touches those must stay behind hasType or a test of the variant.
const ControlTemplate NatFreqControls[] = {
    LIST_ROWS("Beam loads"),
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

#undef LIST_ROWS
#undef TYPE_ROWS

// What each dialog is: its help topic, the beams it lists, its macro menu
// entries (by analysis type) and whether it has the analysis-type group.
struct VariantRow {
    int help;
    // Tests a beam's VRB_ExLoadType. Null for the cross-section dialog, which lists no beams and
    // must therefore not go through InitListDialog.
    bool (*beamApplies)(int externalLoad);
    // The analysis id when analysisType is 1; menuFailure serves for other values. Rows without
    // the type group repeat one id in both, so analysisType makes no difference there.
    int menuLoadResponse;
    int menuFailure;
    bool hasType;
};
// The axial test is a bit mask: 1, 16 and 17 pass while 0 fails. The other two compare whole
// values, so 17 passes neither of them. Load type 16 is accepted by all three list dialogs.
const VariantRow VariantRows[VARIANT_COUNT] = {
    {HELPID_CS_PROP_SPEC, nullptr, 6, 6, false},
    {HELPID_BEAM_TLOAD_SPEC, [](int t) { return t == 0 || t == 16; }, 9, 10, true},
    {HELPID_BEAM_ALOAD_SPEC, [](int t) { return (t & 0x11) != 0; }, 11, 12, true},
    {HELPID_BEAM_NATFREQ_SPEC, [](int t) { return t == 0 || t == 1 || t == 16; }, 13, 13, false},
};

// The state of the dialogs for the program run: the specifications with
// their copies at the last run, the analysis options at hand and at the last
// run, the macros offered, the applicable objects, and the open dialog.
struct SpecState {
    BeamAnalysisSpec spec;
    // Copy of spec taken when a run starts. RefreshMacros compares the two to see whether the
    // computed results still fit the choices; it means nothing while ran is false.
    BeamAnalysisSpec lastRun;
    bool ran = false;
    AnalysisOptions options;
    AnalysisOptions lastOptions;
    // Macro ids in the order of the combo box, so macro below is an index into this vector. It
    // stays empty when the combo box shows its "No applicable macros" text.
    std::vector<int> macros;
    int macro = 0;
};
// One state for each variant, kept when a dialog closes. Reopening a list dialog renews the chosen
// objects but keeps the analysis type and shear settings.
SpecState States[VARIANT_COUNT];
std::vector<Handle> ApplicableSections;
// The index fields of BeamAnalysisSpec count into these two lists when ApplyBeamAnalysisSettings
// uses them, not into the chosen sections and beams.
std::vector<Handle> ApplicableBeams;
kvDialog* OpenDialog = nullptr;
int OpenVariant = V_PROPERTIES;

// The summary of the last run and the analysis it holds: a summary made by
// another analysis (or another program part) is not reused.
struct SummaryMark {
    Handle item = nullptr;
    // Kept with the handle for IsLiveItem, so that the handle alone is not taken as proof that the
    // marked summary still exists.
    uint64_t serial = 0;
    int analysis = 0;
};
SummaryMark Summary;

// The axial dialog's record: its tag and the function it calls when it closes.
struct CloseRecord {
    // The record is allocated by OpenAxialSpecDialog and, once the dialog has stored it, deleted
    // by CloseSpecDialog after clear has been called.
    int tag;
    void (*clear)();
};

// The values into the macros' coordinate list (0 or 1), made when missing.
void FillMacroValueList(int list, const std::vector<double>& values)
{
    // A reference to the global slot, so an array created here stays there for the macros and is
    // reused by the next call.
    Array*& cell = MacroCoordinateLists[list];
    if (cell == nullptr)
        cell = CreateArray(64, SK_DBL_TBL);
    if (cell == nullptr)
        return;
    // Emptied first, as the new list may be shorter: 5 values after 9 would otherwise leave 4 old
    // ones at the end.
    ClearArray(cell);
    for (size_t k = 0; k < values.size(); ++k)
        SetDoubleArrayElem(static_cast<int>(k), cell, values[k]);
}

// Both extremes of double stand for a missing value. The check at OK needs this because -DBL_MAX
// would otherwise count as a factor not greater than zero.
bool Defined(double value)
{
    return value != DBL_MAX && value != -DBL_MAX;
}

// Gives the id used for the macro menu, the prerequisite check and the summary mark. The
// transverse dialog yields 9 for analysisType 1 and 10 otherwise, the axial one 11 and 12.
int AnalysisId(int variant, const BeamAnalysisSpec& spec)
{
    const VariantRow& row = VariantRows[variant];
    return spec.analysisType == 1 ? row.menuLoadResponse : row.menuFailure;
}

// The view type of the macros by the numbers of chosen sections and beams.
int ViewType(int variant, const BeamAnalysisSpec& spec)
{
    if (variant == V_PROPERTIES)
        return 1;
    // One section with one beam gives 1, several sections with one beam 6, one section with
    // several beams 7, and several of both 8. An empty list counts like a single object.
    const bool sections = spec.sections.size() > 1, beams = spec.beams.size() > 1;
    return sections ? (beams ? 8 : 6) : (beams ? 7 : 1);
}

Handle CaseSummary()
{
    return GetNthItem(0, IT_BRESMULTI);
}

// The mark is cleared together with the items, so ComputeCombinations cannot match a later summary
// against a handle that is gone.
void DeleteSummary()
{
    DeleteStoreItemsOfType(IT_BRESMULTI);
    Summary = {};
}

void FillObjectList(kvDialog* dialog, int id, const std::vector<Handle>& items, int nameVar, const char* none)
{
    kvWidget* list = AppGetControl(dialog, id);
    AppListBox_Clear(list);
    for (Handle item : items)
        AppListBox_Insert(TextOf(nameVar, item).c_str(), list, -1);
    // The placeholder is a list row only. The choice lives in the vectors of the specification, so
    // code must test those for emptiness and not the list box.
    if (items.empty())
        AppListBox_Insert(none, list, -1);
}

void ShowChosenLists(kvDialog* dialog, SpecState& state)
{
    FillObjectList(dialog, ID_LIST1, state.spec.sections, VRCS_Name, "No applicable beam crossections in case");
    FillObjectList(dialog, ID_LIST2, state.spec.beams, VRB_Name, "No applicable beam loads in case");
}

void ShowShearControls(kvDialog* dialog, int variant, const BeamAnalysisSpec& spec)
{
    AppSetCheck(dialog, ID_SHEAR, spec.shear == 1);
    DlgSetEditDouble(dialog, ID_EB_KZ, QC_SHEAR_CORRECTION_FACTOR, spec.kz);
    DlgSetEditDouble(dialog, ID_EB_KY, QC_SHEAR_CORRECTION_FACTOR, spec.ky);
    DlgEnable(dialog, ID_EB_KZ, spec.shear == 1);
    // k_y stays disabled in the transverse dialog even with shear on. Disabling a field leaves its
    // value in the specification, so it is shown again when shear is switched back on.
    DlgEnable(dialog, ID_EB_KY, spec.shear == 1 && variant != V_TRANSVERSE);
}

// Refreshes the text under the lists to fit the analysis type. The transverse dialog has options
// for failure analysis alone, so load response disables the button and blanks the text; the axial
// dialog shows a text for both types. Other variants fall through, as they have no such controls.
void ShowOptionsSummary(kvDialog* dialog, int variant, const BeamAnalysisSpec& spec)
{
    if (variant == V_TRANSVERSE) {
        DlgEnable(dialog, ID_OPTIONS, spec.analysisType == 0);
        std::string text;
        if (spec.analysisType == 0)
            FormatAnalysisOptionsText(text, 4, 0, 0);
        DlgSetLabelText(dialog, ID_INFO1, text.c_str());
    } else if (variant == V_AXIAL) {
        if (spec.analysisType == 1) {
            SetOptionsSummaryLabel(dialog, 5, VRG_SF_g);
        } else {
            std::string text;
            FormatAnalysisOptionsText(text, 4, VRG_SF_g, 0);
            DlgSetLabelText(dialog, ID_INFO1, text.c_str());
        }
    }
}

void ShowAnalysisType(kvDialog* dialog, int variant, const BeamAnalysisSpec& spec)
{
    AppSetCheck(dialog, ID_LOADRESP, spec.analysisType == 1);
    AppSetCheck(dialog, ID_FAILURE, spec.analysisType == 0);
    ShowOptionsSummary(dialog, variant, spec);
}

// Drops what the last run computed: the current beam's results and the
// summary; the load dialogs also the laminates' derived results and the
// metal sandwich results.
void DropBeamResults(int variant)
{
    // Comes before anything is deleted and applies to all variants; for the cross-section dialog
    // it is the whole job, since that dialog computes no beam results.
    SaveOpenResultWindowList();
    if (variant == V_PROPERTIES)
        return;
    ClearBeamResults();
    DeleteSummary();
    if (variant == V_TRANSVERSE || variant == V_AXIAL) {
        for (Handle laminate : GetItemsOfType(IT_LAMINATE))
            DropDerivedResults(laminate);
        ResetMetalSandwichResults();
    }
}

// Brings the dialog in line with the specification after a change: writes the settings, refills
// the macro list, decides whether OK is allowed, and drops results that no longer fit. With first
// set, the macro choice starts at the top entry regardless of the former list.
void RefreshMacros(kvDialog* dialog, int variant, bool first)
{
    SpecState& state = States[variant];
    // Sent before the options and macros are read. The list dialogs answer by storing their
    // settings in the current items, the cross-section dialog by reading its combo box into
    // sectionIndex.
    AppDispatchMessage(AnyWidget(dialog), MSG_APPLY, 0);
    if (variant == V_TRANSVERSE || variant == V_AXIAL)
        GetAnalysisOptions(&state.options);
    // Copied because FillMacroComboBox refills state.macros; the comparison below needs the former
    // list.
    const std::vector<int> previous = state.macros;
    kvWidget* combo = AppGetControl(dialog, ID_MACRO);
    FillMacroComboBox(combo, AnalysisId(variant, state.spec), ViewType(variant, state.spec), state.macros);
    // The chosen macro is kept as an index, which would point at a different macro once the list
    // differs. An unchanged list keeps the user's choice.
    if (first || state.macros != previous) {
        state.macro = 0;
        AppCombo_SetIndex(combo, 0);
    }
    DlgEnable(dialog, ID_MACRO, state.macros.size() > 1);
    if (state.macros.empty()) {
        AppCombo_Clear(combo);
        AppCombo_Insert("No applicable macros", combo, -1);
        AppCombo_SetIndex(combo, 0);
    }
    const bool haveObjects = variant == V_PROPERTIES || (!state.spec.sections.empty() && !state.spec.beams.empty());
    DlgEnable(dialog, DLG_OK, !state.macros.empty() && haveObjects);
    // Before the first completed OK there is no last run to compare with, so results already in
    // the case are left alone.
    if (!state.ran)
        return;
    bool changed = !(state.spec == state.lastRun);
    if (variant == V_TRANSVERSE || variant == V_AXIAL)
        changed = changed || CompareAnalysisOptions(&state.options, &state.lastOptions) == 0;
    if (changed)
        DropBeamResults(variant);
}

// The objects of the type that the main window has selected and that apply,
// in their order; the first applicable one when none is.
std::vector<Handle> Preselect(int type, const std::vector<Handle>& applicable)
{
    std::vector<Handle> chosen;
    // Refreshes AnalysisSelection for this type, so it must run before the array is picked below.
    // A null array simply leads to the fallback.
    CollectSelectedItems(type);
    const Array* selected = type == IT_CROSSEC ? AnalysisSelection.crossSections : AnalysisSelection.beams;
    for (int k = 0; selected != nullptr && k < selected->count; ++k) {
        Handle item = GetHandleArrayElem(selected, k);
        for (Handle candidate : applicable)
            if (candidate == item && item->type == type)
                chosen.push_back(item);
    }
    // The result is therefore empty only when nothing applies, and then RefreshMacros disables OK.
    if (chosen.empty() && !applicable.empty())
        chosen.push_back(applicable.front());
    return chosen;
}

// Builds the applicable lists first, because Preselect filters against them, then sets the choices
// and fills the controls. The caller must follow with RefreshMacros, which fills the macro list
// and enables OK.
void InitListDialog(kvDialog* dialog, int variant)
{
    SpecState& state = States[variant];
    ApplicableSections.clear();
    ApplicableBeams.clear();
    for (Handle section : GetItemsOfType(IT_CROSSEC)) {
        const int type = GetItemIntVar(section, VRCS_Type);
        // A range test on the enumeration, both ends included: a section type added between
        // CS_STRIP and CS_ISECTION becomes applicable here without further change.
        if (type >= CS_STRIP && type <= CS_ISECTION)
            ApplicableSections.push_back(section);
    }
    for (Handle beam : GetItemsOfType(IT_BEAM))
        if (VariantRows[variant].beamApplies(GetItemIntVar(beam, VRB_ExLoadType)))
            ApplicableBeams.push_back(beam);
    // Results of an earlier opening may belong to other choices: the first
    // OK computes anew.
    Summary = {};
    state.spec.sections = Preselect(IT_CROSSEC, ApplicableSections);
    state.spec.beams = Preselect(IT_BEAM, ApplicableBeams);
    // Keeps the RefreshMacros call that follows from comparing with a run of an earlier opening
    // and dropping results.
    state.ran = false;
    ShowChosenLists(dialog, state);
    if (VariantRows[variant].hasType)
        ShowAnalysisType(dialog, variant, state.spec);
    ShowShearControls(dialog, variant, state.spec);
    if (variant == V_TRANSVERSE || variant == V_AXIAL) {
        InitAnalysisOptions(&state.options);
        InitAnalysisOptions(&state.lastOptions);
        GetAnalysisOptions(&state.options);
        // Both copies start equal, so a later difference comes from a change of options made after
        // this point.
        CopyAnalysisOptions(&state.lastOptions, &state.options);
    }
}

void InitPropertiesDialog(kvDialog* dialog)
{
    SpecState& state = States[V_PROPERTIES];
    kvWidget* combo = AppGetControl(dialog, ID_CB_CS);
    AppCombo_Clear(combo);
    Handle current = GetCurrentItem(IT_CROSSEC);
    const std::vector<Handle> sections = GetItemsOfType(IT_CROSSEC);
    // Index 0 remains when no section is current. The index counts all cross-sections in store
    // order, and the OK handler looks the section up with the same index.
    state.spec.sectionIndex = 0;
    for (size_t k = 0; k < sections.size(); ++k) {
        AppCombo_Insert(TextOf(VRCS_Name, sections[k]).c_str(), combo, -1);
        if (sections[k] == current)
            state.spec.sectionIndex = static_cast<int>(k);
    }
    AppCombo_SetIndex(combo, state.spec.sectionIndex);
    state.ran = false;
}

// The Select... of a list: SELECTDLG over the applicable objects.
void SelectObjects(kvDialog* dialog, int variant, int type)
{
    SpecState& state = States[variant];
    std::vector<Handle>& chosen = type == IT_CROSSEC ? state.spec.sections : state.spec.beams;
    const std::vector<Handle>& applicable = type == IT_CROSSEC ? ApplicableSections : ApplicableBeams;
    // One slot more than needed, so that an empty list still asks for an array of size 1 and not
    // 0.
    Array* candidates = CreateArray(static_cast<int>(applicable.size()) + 1, SK_HND_TBL);
    Array* result = CreateArray(static_cast<int>(applicable.size()) + 1, SK_HND_TBL);
    for (size_t k = 0; k < applicable.size(); ++k)
        SetHandleArrayElem(static_cast<int>(k), candidates, applicable[k]);
    // The result array starts with the present choice, which lets the dialog show it as already
    // selected.
    for (size_t k = 0; k < chosen.size(); ++k)
        SetHandleArrayElem(static_cast<int>(k), result, chosen[k]);
    SelectRequest request;
    request.candidates = candidates;
    request.result = result;
    request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
    request.itemType = type;
    request.helpTopic = VariantRows[variant].help;
    // Any other outcome than OK, or a failed allocation, leaves the chosen objects as they were;
    // both arrays are released on every path.
    if (candidates != nullptr && result != nullptr && RunSelectDialog(dialog, "SELECTDLG", &request) == DLG_OK) {
        chosen.clear();
        for (int k = 0; k < result->count; ++k)
            if (Handle item = GetHandleArrayElem(result, k))
                chosen.push_back(item);
        ShowChosenLists(dialog, state);
    }
    DeleteArray(&candidates);
    DeleteArray(&result);
}

// k_z and k_y from their fields; false after the reader's message.
bool ReadShearFactors(kvDialog* dialog, BeamAnalysisSpec& spec)
{
    // Both fields are read before either is stored, so a bad k_y does not leave a new k_z beside
    // the old k_y.
    const double kz = DlgGetEditDouble(dialog, ID_EB_KZ, QC_SHEAR_CORRECTION_FACTOR, FieldReport::Report);
    if (kz == -DBL_MAX)
        return false;
    const double ky = DlgGetEditDouble(dialog, ID_EB_KY, QC_SHEAR_CORRECTION_FACTOR, FieldReport::Report);
    if (ky == -DBL_MAX)
        return false;
    spec.kz = kz;
    spec.ky = ky;
    return true;
}

// The results of the current section and beam; with `rows` a row of the
// summary too.
void ComputeCombination(int variant, const BeamAnalysisSpec& spec, bool rows)
{
    Handle part = FirstChildOfType(GetCurrentItem(IT_BEAM), IT_BEAMLOAD);
    // Makes the beam's first load part current for the transverse and frequency analyses; the
    // axial analysis runs without this step.
    if (part != nullptr && variant != V_AXIAL)
        SetCurrentItem(part);
    if (variant == V_AXIAL) {
        RunBeamAxialAnalysis();
        if (rows)
            AddAxialSummaryRow();
    } else if (variant == V_NATFREQ) {
        EvalBeamNaturalFrequencies();
        if (rows)
            AddFrequencySummaryRow();
    } else {
        // List 0 gets the positions over the section and list 1 those along the beam. Both depend
        // on the current section and beam, so they are rebuilt for each combination and before the
        // evaluation.
        FillMacroValueList(0, FillSectionPointPositions());
        BeamSamplePoints = BuildBeamSamplePoints();
        FillMacroValueList(1, BeamSamplePoints);
        if (spec.analysisType == 1) {
            EvalBeamTransverseResponse();
            if (rows)
                AddTransverseSummaryRow();
        } else {
            EvalBeamFailure();
            if (rows)
                AddFailureSummaryRow();
        }
    }
}

// Computes every chosen combination of sections and beams, unless the case's
// summary holds the results of this analysis already. False when the user
// cancelled (no summary is left then).
bool ComputeCombinations(int variant, const BeamAnalysisSpec& spec, int analysis)
{
    SetAnalysisRunState(OpenDialog, 0, ID_INFO1);
    Handle summary = CaseSummary();
    // Reuse needs the same live item and the same analysis id, so a summary for 9 is not shown for
    // 10. The mark does not hold the chosen objects or settings; a change in those is caught by
    // RefreshMacros, which deletes the summary. Pressing OK again with just another macro thus
    // skips the computation.
    if (summary != nullptr && summary == Summary.item && IsLiveItem(summary, Summary.serial) &&
        Summary.analysis == analysis)
        return true;
    DeleteSummary();
    SetCurrentItem(GetCurrentItem(IT_CASE));
    summary = CreateStoreItem(IT_BRESMULTI);
    Summary = {summary, GetItemSerial(summary), analysis};
    // A single combination adds no rows, but the summary item is still created and marked so that
    // the next OK can reuse the results.
    const bool rows = spec.sections.size() > 1 || spec.beams.size() > 1;
    AppWaitCursor wait;
    for (Handle section : spec.sections) {
        for (Handle beam : spec.beams) {
            // Looked at between combinations, so a cancel takes effect once the running one has
            // finished. With 3 sections and 2 beams there are 6 such points. Deleting the summary
            // also clears the mark, so a half-filled table is never reused.
            if (AnalysisRunState.cancel.load() != 0) {
                DeleteSummary();
                return false;
            }
            SetCurrentItem(section);
            SetCurrentItem(beam);
            const std::string progress = TextOf(VRCS_Name, section) + " / " + TextOf(VRB_Name, beam) + " ..";
            ShowAnalysisProgress(progress.c_str());
            ComputeCombination(variant, spec, rows);
        }
    }
    if (summary != nullptr)
        SetCurrentItem(summary);
    if (OpenDialog != nullptr)
        ShowOptionsSummary(OpenDialog, variant, spec);
    return true;
}

// The whole of an OK: check every chosen section, store the settings, compute, run the macro, and
// put the user's selection back. Each early return before SaveAnalysisSelection has nothing to
// restore; after it, both ways out must call RestoreAnalysisSelection.
void RunSpecification(kvDialog* dialog, int variant)
{
    SpecState& state = States[variant];
    const int analysis = AnalysisId(variant, state.spec);
    // The cross-section dialog has no chosen list, so its one section is the current one, which
    // its OK handler sets just before. It may be null, which the loop below catches.
    const std::vector<Handle> sections =
        variant == V_PROPERTIES ? std::vector<Handle>{GetCurrentItem(IT_CROSSEC)} : state.spec.sections;
    if (sections.empty() || (variant != V_PROPERTIES && state.spec.beams.empty()) || state.macros.empty())
        return;
    for (Handle section : sections) {
        if (section == nullptr)
            return;
        // The check is given no section, so each one is made current first. All are checked before
        // any computing starts, so one unsuitable section stops the run as a whole.
        SetCurrentItem(section);
        if (CheckAnalysisPrerequisites(dialog, analysis) == 0)
            return;
    }
    if (variant != V_PROPERTIES)
        ApplyBeamAnalysisSettings(state.spec);
    SaveAnalysisSelection();
    // Recorded before computing, with the settings the results will belong to; a cancelled run
    // withdraws it by clearing ran.
    state.lastRun = state.spec;
    state.ran = true;
    if (variant == V_TRANSVERSE || variant == V_AXIAL)
        CopyAnalysisOptions(&state.lastOptions, &state.options);
    const bool computed = variant == V_TRANSVERSE ? ComputeTransverseResults(state.spec)
                          : variant == V_AXIAL    ? ComputeAxialResults(state.spec)
                          : variant == V_NATFREQ  ? ComputeNatFreqResults(state.spec)
                                                  : true;
    // Cancelled: no macro runs, and with ran false the next change does not try to drop results of
    // a run that did not finish.
    if (!computed) {
        state.ran = false;
        RestoreAnalysisSelection();
        return;
    }
    // The loops leave the last combination behind and a reused summary sets nothing, so the first
    // section, beam and load part are made current for the macro in either case.
    if (variant != V_PROPERTIES && !state.spec.sections.empty() && !state.spec.beams.empty()) {
        SetCurrentItem(state.spec.sections.front());
        SetCurrentItem(state.spec.beams.front());
        if (Handle part = FirstChildOfType(state.spec.beams.front(), IT_BEAMLOAD))
            SetCurrentItem(part);
    }
    RunChosenResultMacro(dialog, state.macros, state.macro);
    RestoreAnalysisSelection();
}

void CloseSpecDialog(kvDialog* dialog, int code)
{
    // The record belongs to the axial dialog. Its clear function deletes the current beam's
    // results, and the dialog data is set to null after the delete so that a second close finds
    // nothing to free.
    if (OpenVariant == V_AXIAL) {
        if (auto* record = reinterpret_cast<CloseRecord*>(AppGetDialogData(dialog))) {
            record->clear();
            delete record;
            AppSetDialogData(dialog, nullptr);
        }
    }
    CloseAnalysisSpecDialog(dialog, code, OpenDialog);
}

// Shared procedure of the three list dialogs. Cases that change the specification leave by break
// and reach RefreshMacros at the end; those that return leave macros and results untouched. A new
// setting must use break, or results of the old setting stay in use.
int ListDlgProc(int variant, kvDialog* dialog, int code, intptr_t value)
{
    SpecState& state = States[variant];
    switch (code) {
    case MSG_INIT:
        OpenDialog = dialog;
        OpenVariant = variant;
        // For the axial dialog the start value is the CloseRecord pointer. Storing it here passes
        // ownership to the dialog, which OpenAxialSpecDialog checks afterwards.
        if (variant == V_AXIAL && value != 0)
            AppSetDialogData(dialog, reinterpret_cast<void*>(value));
        InitListDialog(dialog, variant);
        RefreshMacros(dialog, variant, true);
        return 0;
    case MSG_APPLY:
        // RefreshMacros sends this message itself, so the case must return and not break, or the
        // two would call each other without end.
        ApplyBeamAnalysisSettings(state.spec);
        return 0;
    case MSG_CLOSE:
        CloseSpecDialog(dialog, MSG_CLOSE);
        return 0;
    case ID_CLOSE:
        // An index of -1 fails the range test in ApplyBeamAnalysisSettings, so applying this
        // specification later does not change the current beam.
        state.spec.beamIndex = -1;
        CloseSpecDialog(dialog, DLG_CANCEL);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, VariantRows[variant].help);
        return 0;
    case DLG_OK:
        // Missing values pass and are no error, as the fields are optional; an entered 0 or -1 is
        // refused before anything is stored or run.
        if ((Defined(state.spec.kz) && state.spec.kz <= 0.0) || (Defined(state.spec.ky) && state.spec.ky <= 0.0)) {
            AppMessage(dialog, "%s", "k_z and k_y must be greater than zero");
            return 0;
        }
        ApplyBeamAnalysisSettings(state.spec);
        RunSpecification(dialog, variant);
        return 0;
    case ID_LOADRESP:
    case ID_FAILURE:
        if (!VariantRows[variant].hasType)
            return 0;
        state.spec.analysisType = code == ID_LOADRESP ? 1 : 0;
        ShowAnalysisType(dialog, variant, state.spec);
        break;
    case ID_SELECT1:
    case ID_SELECT2:
        SelectObjects(dialog, variant, code == ID_SELECT1 ? IT_CROSSEC : IT_BEAM);
        break;
    case ID_OPTIONS:
        // The refresh after the break reads the options back and compares them with the last run,
        // so an edit made in that dialog drops the old results.
        AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0);
        ShowOptionsSummary(dialog, variant, state.spec);
        break;
    case ID_SHEAR:
        state.spec.shear = DlgIsChecked(dialog, ID_SHEAR) ? 1 : 0;
        ShowShearControls(dialog, variant, state.spec);
        break;
    case ID_EB_KZ:
    case ID_EB_KY:
        // Values are taken when the field loses focus, not at each keystroke. A rejected entry
        // returns without a refresh, leaving the former factors in force.
        if (value != EV_EDIT_FOCUS_OUT || !ReadShearFactors(dialog, state.spec))
            return 0;
        break;
    case ID_MACRO:
        // Returns without a refresh: another macro presents the same results, which stay valid.
        if (value == EV_COMBO_PICKED)
            state.macro = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    default:
        return 0;
    }
    RefreshMacros(dialog, variant, false);
    return 0;
}

} // namespace

void ClearBeamResults()
{
    // Touches the current beam alone; results stored under other beams of the run are not removed
    // by this call.
    if (Handle beam = GetCurrentItem(IT_BEAM))
        DeleteChildItems(beam, IT_BEAMRES);
}

void ApplyBeamAnalysisSettings(const BeamAnalysisSpec& spec)
{
    // Indexes outside the applicable lists, such as -1, are skipped, and the section or beam that
    // is current then stays so.
    const int sections = static_cast<int>(ApplicableSections.size());
    const int beams = static_cast<int>(ApplicableBeams.size());
    if (spec.sectionIndex >= 0 && spec.sectionIndex < sections)
        SetCurrentItem(ApplicableSections[static_cast<size_t>(spec.sectionIndex)]);
    if (spec.beamIndex >= 0 && spec.beamIndex < beams) {
        Handle beam = ApplicableBeams[static_cast<size_t>(spec.beamIndex)];
        SetCurrentItem(beam);
        if (Handle part = FirstChildOfType(beam, IT_BEAMLOAD))
            SetCurrentItem(part);
    }
    Handle options = GetCurrentItem(IT_GENERAL);
    // Without a current IT_GENERAL item the selections above still take effect, but shear and
    // analysis settings are not stored.
    if (options == nullptr)
        return;
    SetItemDoubleVar(spec.kz, VRG_beam_kz, options);
    SetItemDoubleVar(spec.ky, VRG_beam_ky, options);
    // Mind the argument order: the double setter takes the value first, the int setter the
    // variable first.
    SetItemIntVar(VRG_beam_shear, spec.shear, options);
    // Follows the rule of AnalysisId, where any type other than 1 means failure, so the stored
    // flag and the chosen menu agree.
    SetItemIntVar(VRG_beam_lrsp, spec.analysisType == 1 ? 1 : 0, options);
}

bool ComputeTransverseResults(const BeamAnalysisSpec& spec)
{
    return ComputeCombinations(V_TRANSVERSE, spec, AnalysisId(V_TRANSVERSE, spec));
}

bool ComputeAxialResults(const BeamAnalysisSpec& spec)
{
    return ComputeCombinations(V_AXIAL, spec, AnalysisId(V_AXIAL, spec));
}

bool ComputeNatFreqResults(const BeamAnalysisSpec& spec)
{
    return ComputeCombinations(V_NATFREQ, spec, AnalysisId(V_NATFREQ, spec));
}

// Unlike the list dialogs, this one keeps its choice as a combo index, and applying just reads
// that index; neither the current section nor the settings change until OK.
int CrossSectionPropDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    SpecState& state = States[V_PROPERTIES];
    switch (code) {
    case MSG_INIT:
        OpenDialog = dialog;
        OpenVariant = V_PROPERTIES;
        InitPropertiesDialog(dialog);
        RefreshMacros(dialog, V_PROPERTIES, true);
        return 0;
    case MSG_APPLY:
        state.spec.sectionIndex = DlgGetComboIndex(dialog, ID_CB_CS);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        CloseSpecDialog(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_CS_PROP_SPEC);
        return 0;
    case DLG_OK:
        state.spec.sectionIndex = DlgGetComboIndex(dialog, ID_CB_CS);
        // Guards against an index without a section, as in a case that has none. The section must
        // be made current before the run, because RunSpecification takes it from there.
        if (Handle section = GetNthItem(state.spec.sectionIndex, IT_CROSSEC)) {
            SetCurrentItem(section);
            RunSpecification(dialog, V_PROPERTIES);
        }
        return 0;
    case ID_CB_CS:
        if (value != EV_COMBO_PICKED)
            return 0;
        state.spec.sectionIndex = DlgGetComboIndex(dialog, ID_CB_CS);
        // A different sectionIndex makes the specification differ from the last run, which is how
        // a new pick is noticed after a report has been shown.
        RefreshMacros(dialog, V_PROPERTIES, false);
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            state.macro = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    default:
        return 0;
    }
}

// The dialog system passes no variant, so each list dialog needs its own small procedure that
// supplies it.
int BeamTransverseDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return ListDlgProc(V_TRANSVERSE, dialog, code, value);
}

int BeamAxialDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return ListDlgProc(V_AXIAL, dialog, code, value);
}

int BeamNatFreqDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return ListDlgProc(V_NATFREQ, dialog, code, value);
}

namespace {

int OpenTransverseSpecDialog(int, kvWidget*, int)
{
    AppOpenModelessDialog("CSANTRANSVERSELOADDLG", "Beam under transverse load - analysis specification",
                          BeamTransverseDlgProc, 0);
    // OpenDialog is set while the dialog handles MSG_INIT, so a non-null value here means that a
    // specification dialog is open.
    return OpenDialog != nullptr;
}

int OpenAxialSpecDialog(int, kvWidget*, int)
{
    auto* record = new CloseRecord{IT_BEAM, ClearBeamResults};
    AppOpenModelessDialog("CSANAXIALLOADDLG", "Beam under axial load - analysis specification", BeamAxialDlgProc,
                          reinterpret_cast<intptr_t>(record));
    // If the dialog did not open, or the open one holds another record, nobody took this one and
    // it is freed here. Otherwise it now belongs to the dialog, and deleting it here would leave
    // CloseSpecDialog with a dangling pointer.
    if (OpenDialog == nullptr || AppGetDialogData(OpenDialog) != record) {
        delete record;
        return OpenDialog != nullptr;
    }
    return 1;
}

} // namespace

kvDialog* BeamSpecDialog()
{
    return OpenDialog;
}

void ResetBeamSpecDialogs()
{
    for (SpecState& state : States) {
        // The options are released before the state is overwritten, since the assignment would
        // replace whatever they refer to. The mark and the applicable lists are emptied too, so no
        // handles of the old store remain in them.
        FreeAnalysisOptions(&state.options);
        FreeAnalysisOptions(&state.lastOptions);
        state = SpecState{};
    }
    ApplicableSections.clear();
    ApplicableBeams.clear();
    Summary = {};
}

// The openers find their dialogs by these names, so a name must match the string passed to
// AppOpenModelessDialog. The row of nulls ends the table.
const DialogTemplate BeamSpecTemplates[] = {
    {"CSANPROPERTIESDLG", "Beam cross section properties - analysis specification", PropertiesControls, 0},
    {"CSANTRANSVERSELOADDLG", "Beam under transverse load - analysis specification", TransverseControls, 0},
    {"CSANAXIALLOADDLG", "Beam under axial load - analysis specification", AxialControls, 0},
    {"CSANNATURALFREQDLG", "Beam natural frequencies - analysis specification", NatFreqControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Ids 6 and 13 are the menu numbers of these variants in VariantRows; 7 and 8 are separate from
// the menu numbers 9 to 12 of the load dialogs. The axial dialog needs an opener of its own
// because a CloseRecord must be made and handed over.
void RegisterBeamSpecDialogs()
{
    AppRegisterDialogTemplates(BeamSpecTemplates);
    RegisterAnalysisSpecDialog(6, CrossSectionPropDlgProc);
    RegisterAnalysisSpecDialog(13, BeamNatFreqDlgProc);
    RegisterAnalysisSpecOpener(7, OpenTransverseSpecDialog);
    RegisterAnalysisSpecOpener(8, OpenAxialSpecDialog);
}
