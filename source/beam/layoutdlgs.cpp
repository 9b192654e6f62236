// The lay-out dialogs of the beam cross-sections (laminate/sandwich,
// circular, elliptic, rectangular and I): the wall laminates that suit each
// wall, their thickness, and the outer or inner member of each dimension pair
// with the other member derived from the wall thickness. One table row per
// dialog; one procedure serves them all.
#include "beam/beamdlg_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives five modal dialogs from the rows of LayoutDialogs. On MSG_INIT a working copy of the
// current cross-section is opened, and all later reads and writes go to the current section while
// CallerSection remembers the one to return to. Laminate picks are stored by name. Dimensions live
// twice, as the value the user entered and as the effective value that the row's update routine
// derives and OK reads back from the edits. Handlers store the controls into the section first and
// then refresh the display from it, because the refresh reads only stored laminate names and
// inputs. OK keeps the copy and frees the caller's section; Cancel does the reverse.
enum LayoutControl : int {
    ID_NAME = 314,
    ID_PICTURE = 941,
    ID_CB_LAM1 = 797,
    ID_LAM_TXT = 869,
    ID_CB_LAM2 = 769,
    ID_LAM_TXT2 = 870,
    ID_SQUARE = 864,
    ID_UNITS = 155,
    ID_EB_A = 854,
    ID_U_A = 855,
    ID_EB_A_O = 862,
    ID_U_A_O = 863,
    ID_EB_A_I = 858,
    ID_U_A_I = 859,
    ID_EB_B_O = 856,
    ID_U_B_O = 857,
    ID_EB_B_I = 860,
    ID_U_B_I = 861,
    ID_EB_B = 865,
    ID_U_B = 866,
    ID_EB_B_W = 867,
    ID_U_B_W = 868,
};

// A dimension field: the edit and its unit label, the input variable leaving
// the field sets, the effective variable OK reads it into, and the input of
// the other member of its pair (-1 for a single field).
struct DimensionField {
    int id;
    int unitId;
    // Has three states: a number in internal units, DBL_MAX when the field was left blank, and
    // -DBL_MAX when its text could not be read.
    int input;
    int effective;
    int partnerInput;
};

// Shares the outer-a variables with FieldAo but has no partner, so this field is never locked as
// derived.
constexpr DimensionField FieldA = {ID_EB_A, ID_U_A, VRCS_input_ao, VRCS_ao, -1};
constexpr DimensionField FieldAo = {ID_EB_A_O, ID_U_A_O, VRCS_input_ao, VRCS_ao, VRCS_input_ai};
constexpr DimensionField FieldAi = {ID_EB_A_I, ID_U_A_I, VRCS_input_ai, VRCS_ai, VRCS_input_ao};
constexpr DimensionField FieldBo = {ID_EB_B_O, ID_U_B_O, VRCS_input_bo, VRCS_bo, VRCS_input_bi};
constexpr DimensionField FieldBi = {ID_EB_B_I, ID_U_B_I, VRCS_input_bi, VRCS_bi, VRCS_input_bo};
constexpr DimensionField FieldB = {ID_EB_B, ID_U_B, VRCS_input_bo, VRCS_bo, VRCS_input_bi};
constexpr DimensionField FieldBw = {ID_EB_B_W, ID_U_B_W, VRCS_input_bi, VRCS_bi, VRCS_input_bo};

// One lay-out dialog: its template, picture and help topic, the wall filters
// with their thickness prefixes, its fields in reading order and the shape
// routines.
struct LayoutDialog {
    const char* templateName;
    const char* picture;
    int helpTopic;
    // A filter accepts a laminate only by returning exactly 1; any other value keeps it out of the
    // combo box.
    int (*firstFilter)(Handle laminate);
    const char* firstPrefix;
    int (*secondFilter)(Handle laminate); // null: one wall laminate
    const char* secondPrefix;
    // The order matters when reading: ReadDimensionFields stops at the first bad field, so the
    // fields before it are already stored and those after it are not.
    std::vector<DimensionField> fields;
    void (*update)(Handle laminate);       // null: nothing is derived
    int (*defined)();
    // A result of 0 blocks OK and shows checkMessage, so a row with a check needs a message too.
    int (*check)(Handle section, Handle laminate); // null: no thin-wall check
    const char* checkMessage;
    bool square; // the rectangular dialog's square box
};

// The dialog procedures at the end of the file pick their row by index, 0 to 4. A row that is
// moved or inserted in between must be matched there, or a dialog runs with another section's
// filters and fields.
const LayoutDialog LayoutDialogs[] = {
    {"CSLSLAYOUTDLG", "Laminate-CS.bmp", 100, IsLaminateSectionLaminate, "h =", nullptr, nullptr, {FieldA}, nullptr,
     LaminateSectionDimsDefined, nullptr, nullptr, false},
    {"CSCIRLAYOUTDLG", "Circular-CS.bmp", 101, IsWallLaminate, "h =", nullptr, nullptr, {FieldAo, FieldAi},
     UpdateCircularSectionDims, CircularSectionDimsDefined, CheckCircularSectionLaminate,
     "Dimensions of the cross section must fulfill requirements h/a_o <= 0.1", false},
    {"CSELLAYOUTDLG", "Elliptic-CS.bmp", 102, IsWallLaminate, "h =", nullptr, nullptr,
     {FieldAo, FieldAi, FieldBo, FieldBi}, UpdateEllipticSectionDims, SectionBoxDimsDefined,
     CheckEllipticSectionLaminate,
     "Dimensions of the cross section must fulfill requirements h/a_o <= 0.1 and h/b_o <= 0.1", false},
    {"CSRECLAYOUTDLG", "Rectangular-CS.bmp", 103, IsWallLaminate, "h_tb =", IsWallLaminate, "h_s =",
     {FieldAo, FieldAi, FieldBo, FieldBi}, UpdateRectSectionDims, SectionBoxDimsDefined, CheckRectSectionLaminates,
     "Dimensions of the cross section must fulfill requirements h_s/a_o <= 0.1 and h_tb/b_o <= 0.1", true},
    {"CSILAYOUTDLG", "I-CS.bmp", 104, IsWallLaminate, "h_f =", IsWebLaminate, "h_w =", {FieldA, FieldB, FieldBw},
     UpdateISectionDims, ISectionDimsDefined, CheckISectionLaminates,
     "Dimensions of the cross section must fulfill requirements h_w/a <= 0.2 and h_f/b <= 0.1", false},
};

// The template rows: the common head and foot, and each dialog's laminate
// and dimension rows in between.
#define LAYOUT_HEAD                                                                                                  \
    {CT_LABEL, -1, nullptr, 8, 8, 70, 10, 0, "Beam cross section:"},                                               \
        {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 80, 8, 150, 10, 0, "(UNTILTED)"},                                 \
        {CT_BITMAP, ID_PICTURE, "DLG_BMP", 8, 22, 120, 90, 0, nullptr}
// Carries the CT_END row that closes the control list, so it has to be the last entry of each
// array.
#define LAYOUT_FOOT(y)                                                                                               \
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 8, y, 44, 14, 0, "Units..."},                                            \
        {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 150, y, 44, 14, 0, "OK"},                                                 \
        {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 198, y, 44, 14, 0, "Cancel"},                                     \
        {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 246, y, 44, 14, 0, "Help"},                                           \
    {                                                                                                                \
        CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr                                                                   \
    }
// Pastes the identifier and the resource name from one argument: DIMENSION_ROW(70, "a", EB_A, U_A)
// makes the edit ID_EB_A, named "DLG_EB_A", at y 70, with its caption and unit label at y 72.
#define DIMENSION_ROW(y, caption, edit, unit)                                                                        \
    {CT_LABEL, -1, nullptr, 142, y + 2, 26, 10, 0, caption},                                                         \
        {CT_EDIT, ID_##edit, "DLG_" #edit, 170, y, 60, 13, 0, nullptr},                                              \
    {                                                                                                                \
        CT_LABEL, ID_##unit, "DLG_" #unit, 234, y + 2, 40, 10, 0, "mm"                                               \
    }

// The controls placed here must cover what the matching LayoutDialogs row uses: each id in its
// fields and, where the row has a second filter or the square flag, ID_CB_LAM2, ID_LAM_TXT2 and
// ID_SQUARE.
const ControlTemplate LaminateSectionControls[] = {
    LAYOUT_HEAD,
    {CT_LABEL, -1, nullptr, 142, 26, 40, 10, 0, "Laminate "},
    {CT_COMBOBOX, ID_CB_LAM1, "DLG_CB_LAM1", 182, 24, 108, 80, 0, nullptr},
    {CT_LABEL, ID_LAM_TXT, "DLG_LAM_TXT", 182, 40, 108, 10, 0, "h= x mm"},
    {CT_GROUPBOX, -1, nullptr, 136, 58, 154, 30, 0, "Width"},
    DIMENSION_ROW(70, "a", EB_A, U_A),
    LAYOUT_FOOT(120),
};

const ControlTemplate CircularSectionControls[] = {
    LAYOUT_HEAD,
    {CT_LABEL, -1, nullptr, 142, 26, 40, 10, 0, "Laminate"},
    {CT_COMBOBOX, ID_CB_LAM1, "DLG_CB_LAM1", 182, 24, 108, 80, 0, nullptr},
    {CT_LABEL, ID_LAM_TXT, "DLG_LAM_TXT", 182, 40, 108, 10, 0, "h= x mm"},
    {CT_GROUPBOX, -1, nullptr, 136, 58, 154, 46, 0, "Diameter"},
    DIMENSION_ROW(70, "a_o", EB_A_O, U_A_O),
    DIMENSION_ROW(86, "a_i", EB_A_I, U_A_I),
    LAYOUT_FOOT(120),
};

const ControlTemplate EllipticSectionControls[] = {
    LAYOUT_HEAD,
    {CT_LABEL, -1, nullptr, 142, 26, 40, 10, 0, "Laminate"},
    {CT_COMBOBOX, ID_CB_LAM1, "DLG_CB_LAM1", 182, 24, 108, 80, 0, nullptr},
    {CT_LABEL, ID_LAM_TXT, "DLG_LAM_TXT", 182, 40, 108, 10, 0, "h= x mm"},
    {CT_GROUPBOX, -1, nullptr, 136, 58, 154, 78, 0, "Dimensions"},
    DIMENSION_ROW(70, "a_o", EB_A_O, U_A_O),
    DIMENSION_ROW(86, "a_i", EB_A_I, U_A_I),
    DIMENSION_ROW(102, "b_o", EB_B_O, U_B_O),
    DIMENSION_ROW(118, "b_i", EB_B_I, U_B_I),
    LAYOUT_FOOT(144),
};

// The only template with the square box, matching the one table row whose square flag is true.
const ControlTemplate RectSectionControls[] = {
    LAYOUT_HEAD,
    {CT_LABEL, -1, nullptr, 136, 26, 80, 10, 0, "Top/bottom laminate "},
    {CT_COMBOBOX, ID_CB_LAM1, "DLG_CB_LAM1", 218, 24, 72, 80, 0, nullptr},
    {CT_LABEL, ID_LAM_TXT, "DLG_LAM_TXT", 218, 40, 72, 10, 0, "h= x mm"},
    {CT_LABEL, -1, nullptr, 136, 56, 80, 10, 0, "Side laminate "},
    {CT_COMBOBOX, ID_CB_LAM2, "DLG_CB_LAM2", 218, 54, 72, 80, 0, nullptr},
    {CT_LABEL, ID_LAM_TXT2, "DLG_LAM_TXT2", 218, 70, 72, 10, 0, "h= x mm"},
    {CT_CHECKBOX, ID_SQUARE, "DLG_SQUARE", 142, 84, 120, 12, 0, "Square cross section"},
    {CT_GROUPBOX, -1, nullptr, 136, 100, 154, 78, 0, "Dimensions"},
    DIMENSION_ROW(112, "a_o", EB_A_O, U_A_O),
    DIMENSION_ROW(128, "a_i", EB_A_I, U_A_I),
    DIMENSION_ROW(144, "b_o", EB_B_O, U_B_O),
    DIMENSION_ROW(160, "b_i", EB_B_I, U_B_I),
    LAYOUT_FOOT(186),
};

const ControlTemplate ISectionControls[] = {
    LAYOUT_HEAD,
    {CT_LABEL, -1, nullptr, 142, 26, 60, 10, 0, "Flange laminate"},
    {CT_COMBOBOX, ID_CB_LAM1, "DLG_CB_LAM1", 204, 24, 86, 80, 0, nullptr},
    {CT_LABEL, ID_LAM_TXT, "DLG_LAM_TXT", 204, 40, 86, 10, 0, "h= x mm"},
    {CT_LABEL, -1, nullptr, 142, 56, 60, 10, 0, "Web laminate "},
    {CT_COMBOBOX, ID_CB_LAM2, "DLG_CB_LAM2", 204, 54, 86, 80, 0, nullptr},
    {CT_LABEL, ID_LAM_TXT2, "DLG_LAM_TXT2", 204, 70, 86, 10, 0, "h= x mm"},
    {CT_GROUPBOX, -1, nullptr, 136, 86, 154, 62, 0, "Dimensions"},
    DIMENSION_ROW(98, "a", EB_A, U_A),
    DIMENSION_ROW(114, "b", EB_B, U_B),
    DIMENSION_ROW(130, "b_w", EB_B_W, U_B_W),
    LAYOUT_FOOT(156),
};

#undef LAYOUT_HEAD
#undef LAYOUT_FOOT
#undef DIMENSION_ROW

// The open lay-out dialog's caller's working copy (the dialogs are modal and
// never nest), and the laminates of the two combo boxes (entry i
// of a list is the laminate of entry i of its combo box).
Handle CallerSection = nullptr;
std::vector<Handle> FirstLaminates;
std::vector<Handle> SecondLaminates;

// Looked up afresh on each call because the current section changes while a dialog opens and
// closes. It can be null, which is why the functions that write to it test it first.
Handle Section()
{
    return GetCurrentItem(IT_CROSSEC);
}

// A missing section reads as DBL_MAX, the same as an undefined variable, so the callers treat both
// as a value that was not entered.
double Value(int var)
{
    Handle section = Section();
    return section != nullptr ? GetItemDoubleVar(var, section) : DBL_MAX;
}

void ShowLaminateThickness(Handle laminate, const char* prefix, kvDialog* dialog, int labelId)
{
    double h = GetItemDoubleVar(VRL_h, laminate);
    // The marker values are compared exactly and kept out of the conversion, since scaling would
    // turn them into some other number.
    if (h != DBL_MAX && h != DBL_INF && h != RF_CRIT)
        h = ConvertToUnit(QC_THICKNESS, h);
    char text[160];
    // Prefix and number are joined without a space: prefix "h =", thickness 2.5 and unit mm give
    // "h =2.50 mm".
    std::snprintf(text, sizeof text, "%s%.2f %s", prefix, h, GetUnitLabel(QC_THICKNESS));
    DlgSetLabelText(dialog, labelId, text);
}

void FillLaminateCombos(kvDialog* dialog, const LayoutDialog& layout)
{
    // The lists outlive a dialog, so they are emptied together with the combo boxes; otherwise
    // entries of the dialog opened before would shift the indices.
    FirstLaminates.clear();
    SecondLaminates.clear();
    kvWidget* first = AppGetControl(dialog, ID_CB_LAM1);
    // Looked up only for rows with a second filter, because the other templates contain no
    // ID_CB_LAM2.
    kvWidget* second = layout.secondFilter != nullptr ? AppGetControl(dialog, ID_CB_LAM2) : nullptr;
    AppCombo_Clear(first);
    if (second != nullptr)
        AppCombo_Clear(second);
    for (Handle laminate : GetItemsOfType(IT_LAMINATE)) {
        const std::string name = TextOf(VRL_Name, laminate);
        if (layout.firstFilter(laminate) == 1) {
            // The insertion and the push_back must stay paired under the same condition, as a
            // combo index is used directly as a list index. A laminate that passes both filters
            // enters both boxes.
            AppCombo_Insert(name.c_str(), first, -1);
            FirstLaminates.push_back(laminate);
        }
        if (second != nullptr && layout.secondFilter(laminate) == 1) {
            AppCombo_Insert(name.c_str(), second, -1);
            SecondLaminates.push_back(laminate);
        }
    }
}

// The entry of the list whose laminate bears the name, -1 when none does.
int EntryNamed(const std::vector<Handle>& laminates, const std::string& name)
{
    // Sections refer to laminates by name, so if two listed laminates share a name the first one
    // is found.
    for (size_t k = 0; k < laminates.size(); ++k)
        if (TextOf(VRL_Name, laminates[k]) == name)
            return static_cast<int>(k);
    return -1;
}

// Defaults and shows the laminate choice of the working section.
void SelectWallLaminates(kvDialog* dialog, const LayoutDialog& layout)
{
    Handle section = Section();
    if (section == nullptr)
        return;
    // The default is written into the section, not merely displayed. Only an empty name is
    // replaced: a stored name that is no longer in the list stays as it is, and the box gets no
    // selection from here.
    if (TextOf(VRCS_lm1, section).empty() && !FirstLaminates.empty())
        SetItemStringVar(VRCS_lm1, section, TextOf(VRL_Name, FirstLaminates.front()).c_str());
    if (layout.secondFilter != nullptr && TextOf(VRCS_lm2, section).empty() && !SecondLaminates.empty())
        SetItemStringVar(VRCS_lm2, section, TextOf(VRL_Name, SecondLaminates.front()).c_str());
    const int first = EntryNamed(FirstLaminates, TextOf(VRCS_lm1, section));
    if (first >= 0) {
        AppCombo_SetIndex(AppGetControl(dialog, ID_CB_LAM1), first);
        ShowLaminateThickness(FirstLaminates[static_cast<size_t>(first)], layout.firstPrefix, dialog, ID_LAM_TXT);
    }
    if (layout.secondFilter == nullptr)
        return;
    const bool square = layout.square && GetItemIntVar(section, VRCS_square) == 1;
    if (layout.square) {
        AppSetCheck(dialog, ID_SQUARE, square);
        DlgEnable(dialog, ID_CB_LAM2, !square);
    }
    // Reusing the first index works because the rectangular row filters both boxes with
    // IsWallLaminate, so the two lists hold the same laminates in the same order. With entry 2
    // chosen on top, a square section shows entry 2 for the sides whatever lm2 holds.
    const int second = square ? first : EntryNamed(SecondLaminates, TextOf(VRCS_lm2, section));
    if (second >= 0 && second < static_cast<int>(SecondLaminates.size())) {
        AppCombo_SetIndex(AppGetControl(dialog, ID_CB_LAM2), second);
        ShowLaminateThickness(SecondLaminates[static_cast<size_t>(second)], layout.secondPrefix, dialog,
                              ID_LAM_TXT2);
    }
}

// The combo boxes' choices (and the square box) into the working section; a
// combo box without a current entry leaves its variable alone.
void StoreWallLaminates(kvDialog* dialog, const LayoutDialog& layout)
{
    Handle section = Section();
    if (section == nullptr)
        return;
    const int first = DlgGetComboIndex(dialog, ID_CB_LAM1);
    if (first >= 0 && first < static_cast<int>(FirstLaminates.size()))
        SetItemStringVar(VRCS_lm1, section, TextOf(VRL_Name, FirstLaminates[static_cast<size_t>(first)]).c_str());
    if (layout.secondFilter == nullptr)
        return;
    // The box is read even while it is disabled. For a square section that stores the mirrored
    // laminate in lm2, which therefore stays chosen when the square box is unticked later.
    const int second = DlgGetComboIndex(dialog, ID_CB_LAM2);
    if (second >= 0 && second < static_cast<int>(SecondLaminates.size()))
        SetItemStringVar(VRCS_lm2, section, TextOf(VRL_Name, SecondLaminates[static_cast<size_t>(second)]).c_str());
    if (layout.square)
        SetItemIntVar(VRCS_square, DlgIsChecked(dialog, ID_SQUARE) ? 1 : 0, section);
}

// Derives the effective dimensions and shows each field: a single field, or
// a pair member whose partner was not entered, is editable with its entered
// value (a malformed entry keeps its text); the other member of an entered
// pair is read-only with the derived value. A square section's b fields copy
// the a fields.
void RefreshDimensionFields(kvDialog* dialog, const LayoutDialog& layout)
{
    // Has to come before the loop, which shows the effective values written here. The wall
    // laminates must already be stored in the section, as the derivation depends on their
    // thickness.
    if (layout.update != nullptr)
        layout.update(nullptr);
    for (const DimensionField& field : layout.fields) {
        // With a_o entered and a_i blank, the a_i field finds its partner's input defined and
        // becomes read-only, while the a_o field finds DBL_MAX and stays editable. A malformed
        // partner, -DBL_MAX, also counts as entered and keeps the other field locked. To switch
        // members the user blanks the entered one.
        const bool derived = field.partnerInput >= 0 && Value(field.partnerInput) != DBL_MAX;
        DlgEnable(dialog, field.id, !derived);
        if (derived)
            DlgSetEditDouble(dialog, field.id, QC_LENGTH, Value(field.effective));
        else if (Value(field.input) != -DBL_MAX)
            DlgSetEditDouble(dialog, field.id, QC_LENGTH, Value(field.input));
        // Set on each refresh because the length unit may have changed in the units dialog.
        DlgSetLabelText(dialog, field.unitId, GetUnitLabel(QC_LENGTH));
    }
    // Runs after the loop on purpose: the loop has just set the b fields from their own inputs,
    // and this overrides both their text and their enabled state.
    if (layout.square && DlgIsChecked(dialog, ID_SQUARE)) {
        // Each pair is written target first, then source.
        const std::pair<int, int> copies[2] = {{ID_EB_B_O, ID_EB_A_O}, {ID_EB_B_I, ID_EB_A_I}};
        for (const auto& [to, from] : copies) {
            DlgEnable(dialog, to, 0);
            // Copying the text instead of a number carries a blank or malformed a entry over as
            // well, and makes ReadDimensionFields get the same values for b as for a.
            AppEdit_SetText(AppEdit_GetText(AppGetControl(dialog, from)).c_str(), AppGetControl(dialog, to));
        }
    }
}

// Reads every field into its effective variable in table order; with the
// report flag the first malformed or out-of-range field is reported and the
// reading stops (0); without it a malformed field stops the reading and
// values outside the limits are taken as they are.
int ReadDimensionFields(kvDialog* dialog, const LayoutDialog& layout, FieldReport report)
{
    Handle section = Section();
    if (section == nullptr)
        return 0;
    for (const DimensionField& field : layout.fields) {
        const double value = DlgGetEditDouble(dialog, field.id, QC_LENGTH, report);
        // The malformed marker must not reach an effective variable, so the loop ends before the
        // store.
        if (value == -DBL_MAX)
            return 0;
        SetItemDoubleVar(value, field.effective, section);
    }
    return 1;
}

// A dimension field was left: its text becomes the entered value (blank
// undefined, malformed the invalid marker), then the fields are shown again.
void DimensionFieldLeft(kvDialog* dialog, const LayoutDialog& layout, const DimensionField& field)
{
    Handle section = Section();
    if (section == nullptr)
        return;
    // The text is in the displayed unit and is stored multiplied by the unit factor: with a factor
    // of 25.4 an entry of 2 becomes 50.8. The two markers skip the multiplication because they are
    // recognised by exact comparison.
    double value = TextToDouble(AppEdit_GetText(AppGetControl(dialog, field.id)).c_str());
    if (value != DBL_MAX && value != -DBL_MAX)
        value *= GetUnitFactor(QC_LENGTH);
    SetItemDoubleVar(value, field.input, section);
    // A dialog with one field has no partner to lock or derive, so the typed text can stay as it
    // is.
    if (layout.fields.size() > 1)
        RefreshDimensionFields(dialog, layout);
}

// The order is binding. The lists must be filled before a laminate can be selected from them, and
// the selection may write default laminate names that the dimension refresh then needs for the
// wall thickness.
void InitLayoutDialog(kvDialog* dialog, const LayoutDialog& layout)
{
    AppSetLabelBitmap(dialog, ID_PICTURE, layout.picture);
    DlgSetLabelText(dialog, ID_NAME, TextOf(VRCS_Name, Section()).c_str());
    FillLaminateCombos(dialog, layout);
    SelectWallLaminates(dialog, layout);
    RefreshDimensionFields(dialog, layout);
}

// Each failed step returns without setting an end code, so the dialog stays open and the user can
// correct the input. What was stored up to that point remains in the working copy, where Cancel
// can still discard it.
void OkLayoutDialog(kvDialog* dialog, const LayoutDialog& layout)
{
    StoreWallLaminates(dialog, layout);
    if (ReadDimensionFields(dialog, layout, FieldReport::Report) == 0)
        return;
    // A successful read shows only that no field was malformed; whether enough dimensions were
    // given is decided here.
    if (layout.defined() == 0) {
        AppMessage(dialog, "%s", "Dimensions must be specified.");
        return;
    }
    // Looks at the working section, so it has to follow the storing of both laminates and
    // dimensions.
    if (layout.check != nullptr && layout.check(Section(), nullptr) == 0) {
        AppMessage(dialog, "%s", layout.checkMessage);
        return;
    }
    // Ownership passes to the working copy, which stays current, and the section it replaces is
    // freed. The comparison prevents freeing the section that is still in use.
    if (CallerSection != nullptr && CallerSection != Section())
        FreeItem(CallerSection);
    // Cleared because the handle may have just been freed.
    CallerSection = nullptr;
    AppSetEndCode(dialog, DLG_OK);
}

// The caller's section is made current before the copy is freed, so the current item never refers
// to a freed section. If there is no separate copy, nothing is freed. The end code tells the
// opener whether the dialog was cancelled or closed.
void CancelLayoutDialog(kvDialog* dialog, int code)
{
    Handle copy = Section();
    if (CallerSection != nullptr && copy != CallerSection) {
        SetCurrentItem(CallerSection);
        FreeItem(copy);
    }
    CallerSection = nullptr;
    AppSetEndCode(dialog, code);
}

int LayoutDlgProc(const LayoutDialog& layout, kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // Without a working copy the controls are left unfilled.
        if (OpenWorkingCopy(dialog, IT_CROSSEC, CallerSection))
            InitLayoutDialog(dialog, layout);
        return 0;
    case DLG_OK:
        OkLayoutDialog(dialog, layout);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        CancelLayoutDialog(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, layout.helpTopic);
        return 0;
    case ID_CB_LAM1:
    case ID_CB_LAM2:
        // Other notifications of the combo boxes change no choice and are ignored.
        if (value != EV_COMBO_PICKED)
            return 0;
        StoreWallLaminates(dialog, layout);
        // This tests the kind of dialog, not the state of the square box: the rectangular dialog
        // takes this branch with the box unticked too.
        if (layout.square) {
            SelectWallLaminates(dialog, layout);
            RefreshDimensionFields(dialog, layout);
        } else {
            RefreshDimensionFields(dialog, layout);
            SelectWallLaminates(dialog, layout);
        }
        return 0;
    case ID_SQUARE:
        if (!layout.square)
            return 0;
        // Storing comes first since the two refreshes look in different places:
        // RefreshDimensionFields reads the check box itself, whereas SelectWallLaminates reads the
        // stored square variable to lock or release the side laminate.
        StoreWallLaminates(dialog, layout);
        RefreshDimensionFields(dialog, layout);
        SelectWallLaminates(dialog, layout);
        return 0;
    case ID_UNITS:
        StoreWallLaminates(dialog, layout);
        // Reads the edits while the old unit still applies to their text. The result is ignored,
        // so a malformed field does not keep the units dialog from opening.
        ReadDimensionFields(dialog, layout, FieldReport::Silent);
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK) {
            RefreshDimensionFields(dialog, layout);
            SelectWallLaminates(dialog, layout);
        }
        return 0;
    default:
        // Any other code is taken as a control id, and only an edit that belongs to this dialog's
        // fields is handled when it loses the focus.
        if (value == EV_EDIT_FOCUS_OUT)
            for (const DimensionField& field : layout.fields)
                if (field.id == code)
                    DimensionFieldLeft(dialog, layout, field);
        return 0;
    }
}

} // namespace

// A dialog procedure receives no layout argument, so each dialog needs its own entry point that
// supplies its row of LayoutDialogs.
int LaminateSectionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return LayoutDlgProc(LayoutDialogs[0], dialog, code, value);
}

int CircularSectionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return LayoutDlgProc(LayoutDialogs[1], dialog, code, value);
}

int EllipticSectionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return LayoutDlgProc(LayoutDialogs[2], dialog, code, value);
}

int RectSectionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return LayoutDlgProc(LayoutDialogs[3], dialog, code, value);
}

int ISectionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return LayoutDlgProc(LayoutDialogs[4], dialog, code, value);
}

// Names and order repeat those of LayoutDialogs, and the row of null pointers ends the table.
const DialogTemplate LayoutTemplates[] = {
    {"CSLSLAYOUTDLG", "Lay-out - Laminate/sandwich cross section", LaminateSectionControls, 0},
    {"CSCIRLAYOUTDLG", "Lay-out - Circular cross section", CircularSectionControls, 0},
    {"CSELLAYOUTDLG", "Lay-out - Elliptical cross section", EllipticSectionControls, 0},
    {"CSRECLAYOUTDLG", "Lay-out - rectangular cross section", RectSectionControls, 0},
    {"CSILAYOUTDLG", "Lay-out - I-cross section", ISectionControls, 0},
    {nullptr, nullptr, nullptr, 0},
};
