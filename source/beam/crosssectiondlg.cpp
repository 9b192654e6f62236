// The cross-section editor CROSSECDLG: the name, the shape type, the lay-out
// of that type (its own dialog), keywords and comment of one cross-section,
// edited on an unlinked working copy that OK commits.
#include "beam/beamdlg_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"
#include "panel/panel.h"

#include <cstdint>

namespace {

// Runs the editor dialog for one cross-section on a working copy that is the current item while
// the stored object waits in StoredSection. The checked radio is written to the copy before the
// lay-out dialog opens and again on OK, because the choice of dialog and the completeness test
// both read the type from there. OK commits the copy once name and lay-out are given; Cancel makes
// the stored object current again and frees the copy. Marks and radios are redrawn from the copy
// after a lay-out dialog returns.
enum CrossSectionControl : int {
    ID_TYPE_LABEL = 130,
    ID_NAME = 314,
    ID_KEYWORDS = 313,
    ID_LAM = 847,
    ID_CIRCULAR = 871,
    ID_ELLIPTIC = 849,
    ID_RECTANGULAR = 850,
    ID_I = 851,
    ID_ST_I = 1349,
    ID_ST_T = 1353,
    ID_ST_Z = 1351,
    ID_ST_C = 1352,
    ID_ST_HAT = 1350,
    ID_ST_HAT2 = 1401,
    ID_LAYOUT = 793,
    ID_LAYOUT_MARK = 795,
    ID_COMMENT = 327,
    ID_COMMENT_MARK = 332,
};

constexpr int HELPID_CS_SPEC = 99;

// The ids tie these rows to the dialog procedure and the radio table, so a changed id must change
// in the enum too. The group boxes use -1 because no code addresses them, and CT_END closes the
// list.
const ControlTemplate CrossSectionControls[] = {
    {CT_LABEL, ID_TYPE_LABEL, "DLG_TYPE", 8, 10, 52, 10, 0, "Cross section:"},
    {CT_EDIT, ID_NAME, "DLG_IDENTIFICATION", 62, 8, 136, 13, 0, nullptr},
    {CT_PUSHBUTTON, ID_KEYWORDS, "DLG_KEYWORDS", 204, 7, 60, 14, 0, "Keywords..."},
    {CT_GROUPBOX, -1, nullptr, 6, 28, 258, 104, 0, "Cross section type"},
    {CT_RADIOBUTTON, ID_LAM, "DLG_LAM", 14, 42, 110, 12, 0, "Laminate/sandwich"},
    {CT_RADIOBUTTON, ID_CIRCULAR, "DLG_CIRCULAR", 14, 58, 110, 12, 0, "Circular"},
    {CT_RADIOBUTTON, ID_ELLIPTIC, "DLG_ELLIPTIC", 14, 74, 110, 12, 0, "Elliptic"},
    {CT_RADIOBUTTON, ID_RECTANGULAR, "DLG_RECTANGULAR", 14, 90, 110, 12, 0, "Rectangular"},
    {CT_RADIOBUTTON, ID_I, "DLG_I", 14, 106, 110, 12, 0, "I"},
    {CT_RADIOBUTTON, ID_ST_I, "DLG_ST_I", 136, 42, 124, 12, 0, "I-Stiffener"},
    {CT_RADIOBUTTON, ID_ST_T, "DLG_ST_T", 136, 56, 124, 12, 0, "T-Stiffener"},
    {CT_RADIOBUTTON, ID_ST_Z, "DLG_ST_Z", 136, 70, 124, 12, 0, "Z-Stiffener"},
    {CT_RADIOBUTTON, ID_ST_C, "DLG_ST_C", 136, 84, 124, 12, 0, "C-Stiffener"},
    {CT_RADIOBUTTON, ID_ST_HAT, "DLG_ST_HAT", 136, 98, 124, 12, 0, "Hat-Stiffener, bonded"},
    {CT_RADIOBUTTON, ID_ST_HAT2, "DLG_ST_HAT2", 136, 112, 124, 12, 0, "Hat-Stiffener, integral"},
    {CT_LABEL, ID_LAYOUT_MARK, "DLG_CLAYOUT", 14, 143, 12, 10, 0, ">>"},
    {CT_PUSHBUTTON, ID_LAYOUT, "DLG_LAYOUT", 28, 140, 80, 14, 0, "Lay-out..."},
    {CT_LABEL, ID_COMMENT_MARK, "DLG_CCOMMENT", 136, 143, 12, 10, 0, ">>"},
    {CT_PUSHBUTTON, ID_COMMENT, "DLG_COMMENT", 150, 140, 80, 14, 0, "Comment..."},
    {CT_GROUPBOX, -1, nullptr, 6, 162, 258, 48, 0, "Description"},
    {CT_LABEL, 100, "DLG_INFO1", 12, 174, 246, 10, 0, "Text"},
    {CT_LABEL, 101, "DLG_INFO2", 12, 185, 246, 10, 0, "Text"},
    {CT_LABEL, 102, "DLG_INFO3", 12, 196, 246, 10, 0, "Text"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 124, 218, 44, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 172, 218, 44, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 220, 218, 44, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The type radios in the order OK and "Lay-out..." read them, with the type
// each one stands for.
struct TypeRadio {
    int id;
    int type;
};
// A type without a row here would show no checked radio, and once dimensions exist every radio
// would be disabled.
constexpr TypeRadio TypeRadios[] = {
    {ID_LAM, CS_STRIP},        {ID_CIRCULAR, CS_CIRCULAR}, {ID_ELLIPTIC, CS_ELLIPTIC}, {ID_RECTANGULAR, CS_RECTANGULAR},
    {ID_I, CS_ISECTION},       {ID_ST_I, CS_STIFF_I},      {ID_ST_T, CS_STIFF_T},      {ID_ST_C, CS_STIFF_C},
    {ID_ST_Z, CS_STIFF_Z},     {ID_ST_HAT, CS_HAT_BONDED}, {ID_ST_HAT2, CS_HAT_INTEGRAL},
};

// The lay-out dialog of each shape type, with the class masks of which the
// case needs a laminate before it opens (0 ends a list; the second list, when
// given, must be met as well).
struct LayoutRow {
    int type;
    const char* templateName;
    DialogProc proc;
    // Either mask is enough. A 0 in the first place means that this list asks for nothing.
    int anyOf[2];
    // Checked separately from anyOf, so a different laminate may meet it.
    int alsoOf;
    bool passSection; // the dialog gets the current cross-section as user value
};
// The T, I, C and Z stiffeners share one template and procedure and receive the section as user
// value. Their rows and the hat rows have no masks, so their dialogs open without a laminate
// check.
const LayoutRow LayoutRows[] = {
    {CS_STRIP, "CSLSLAYOUTDLG", LaminateSectionDlgProc, {20, 18}, 0, false},
    {CS_CIRCULAR, "CSCIRLAYOUTDLG", CircularSectionDlgProc, {4, 2}, 0, false},
    {CS_ELLIPTIC, "CSELLAYOUTDLG", EllipticSectionDlgProc, {4, 2}, 0, false},
    {CS_RECTANGULAR, "CSRECLAYOUTDLG", RectSectionDlgProc, {4, 2}, 0, false},
    {CS_ISECTION, "CSILAYOUTDLG", ISectionDlgProc, {4, 2}, 16, false},
    {CS_STIFF_T, "PLATESTIFFENERLAYOUTDLG", HandleStiffenerLayoutDlg, {0, 0}, 0, true},
    {CS_STIFF_I, "PLATESTIFFENERLAYOUTDLG", HandleStiffenerLayoutDlg, {0, 0}, 0, true},
    {CS_STIFF_C, "PLATESTIFFENERLAYOUTDLG", HandleStiffenerLayoutDlg, {0, 0}, 0, true},
    {CS_STIFF_Z, "PLATESTIFFENERLAYOUTDLG", HandleStiffenerLayoutDlg, {0, 0}, 0, true},
    {CS_HAT_BONDED, "STHATBONDEDDLG", HandleHatBondedDlg, {0, 0}, 0, false},
    {CS_HAT_INTEGRAL, "STHATINTEGRALDLG", HandleHatIntegralDlg, {0, 0}, 0, false},
};

constexpr const char* NoSuitableLaminates = "There are no suitable laminates in the active case.";

// The stored cross-section of the open dialog; its working copy is always
// the current cross-section.
Handle StoredSection = nullptr;

Handle WorkingSection()
{
    return GetCurrentItem(IT_CROSSEC);
}

// Gives 0 when there is no current section, so callers need no null test of their own.
int SectionType()
{
    Handle section = WorkingSection();
    return section != nullptr ? GetItemIntVar(section, VRCS_Type) : 0;
}

// The I-section row {4, 2}, 16 needs a laminate with bit 4 or bit 2, and a laminate with bit 16
// that may be another one. The strip row's 20 is 16 + 4, so there a single laminate must have both
// bits.
bool SuitableLaminatesExist(const LayoutRow& row)
{
    if (row.anyOf[0] != 0 && HasLaminateOfClass(row.anyOf[0]) == 0 &&
        (row.anyOf[1] == 0 || HasLaminateOfClass(row.anyOf[1]) == 0))
        return false;
    return row.alsoOf == 0 || HasLaminateOfClass(row.alsoOf) != 0;
}

} // namespace

void ShowCrossSectionTypeRadios(kvDialog* dialog)
{
    // A section without a type yet shows the strip radio as its default; the copy gets that type
    // only when StoreCrossSectionType runs.
    const int shown = SectionType() == CS_NONE ? CS_STRIP : SectionType();
    // Dimensions belong to a shape, so once any is defined the other types are disabled and only
    // the current radio stays enabled.
    const bool locked = CrossSectionHasDimensions() != 0;
    for (const TypeRadio& radio : TypeRadios) {
        AppSetCheck(dialog, radio.id, radio.type == shown);
        DlgEnable(dialog, radio.id, !locked || radio.type == shown);
    }
}

void ShowCrossSectionMarks(kvDialog* dialog)
{
    SetBeamDataMark(dialog, ID_LAYOUT_MARK, CrossSectionHasDimensions() != 0);
    Handle section = WorkingSection();
    // The comment mark follows the text in the working copy, so it has to be refreshed after the
    // comment dialog.
    SetBeamDataMark(dialog, ID_COMMENT_MARK, section != nullptr && !TextOf(VRCS_Comment, section).empty());
}

void StoreCrossSectionType(kvDialog* dialog)
{
    Handle section = WorkingSection();
    if (section == nullptr)
        return;
    // If no radio is checked, the type in the copy stays unchanged.
    for (const TypeRadio& radio : TypeRadios)
        if (DlgIsChecked(dialog, radio.id))
            SetItemIntVar(VRCS_Type, radio.type, section);
}

void InitCrossSectionDlg(kvDialog* dialog)
{
    InitIdentFields(dialog, IT_CROSSEC);
    const std::string name = TextOf(VRCS_Name, WorkingSection());
    // The stiffener tests go by name, so a section they recognise keeps its name and keywords
    // locked here. The lay-out button stays enabled.
    if (!name.empty() && (IsSectionPlateStiffener(name.c_str()) || IsSectionCylinderStiffener(name.c_str()))) {
        DlgEnable(dialog, ID_NAME, 0);
        DlgEnable(dialog, ID_KEYWORDS, 0);
    }
    ShowCrossSectionTypeRadios(dialog);
    ShowCrossSectionMarks(dialog);
    ShowDialogItemInfo(IT_CROSSEC, dialog);
}

void RunCrossSectionLayoutDlg(kvDialog* dialog)
{
    // The row is looked up by the stored type, so the checked radio must be stored first. The type
    // stays in the copy even if the lay-out dialog is then cancelled.
    StoreCrossSectionType(dialog);
    const int type = SectionType();
    const LayoutRow* layout = nullptr;
    for (const LayoutRow& row : LayoutRows)
        if (row.type == type)
            layout = &row;
    if (layout == nullptr) {
        AppMessage(dialog, "%s", "This lay-out type has not been implemented yet.");
        return;
    }
    // Tested before the dialog opens, so the user gets a message instead of a lay-out dialog with
    // no laminate to choose.
    if (!SuitableLaminatesExist(*layout)) {
        AppMessage(dialog, "%s", NoSuitableLaminates);
        return;
    }
    const intptr_t value = layout->passSection ? reinterpret_cast<intptr_t>(WorkingSection()) : 0;
    const int code = AppRunDialog(dialog, layout->templateName, layout->proc, value);
    // A lay-out dialog can also report -1 itself. For rows without masks this is the only way to
    // reach this message, since the test above passes them.
    if (code == -1) {
        AppMessage(dialog, "%s", NoSuitableLaminates);
    } else if (code == DLG_OK) {
        // Only OK marks the item as changed and refreshes name and description; any other end code
        // leaves them alone.
        MarkItemChanged(IT_CROSSEC);
        AppEdit_SetText(TextOf(VRCS_Name, WorkingSection()).c_str(), AppGetControl(dialog, ID_NAME));
        ShowDialogItemInfo(IT_CROSSEC, dialog);
    }
}

namespace {

void OkCrossSectionDlg(kvDialog* dialog)
{
    if (CheckObjectNameGiven(dialog) == 0)
        return;
    StoreObjectName(IT_CROSSEC, dialog);
    // The completeness rules depend on the type, so it is stored before they are asked. If they
    // fail, the dialog stays open with the copy still current.
    StoreCrossSectionType(dialog);
    if (CrossSectionLayoutComplete() == 0) {
        AppMessage(dialog, "%s", "Lay-out must be specified");
        return;
    }
    Handle copy = WorkingSection();
    // Cleared on the copy before the commit, so the committed section does not carry the old
    // handle along.
    SetItemHandleVar(VRCS_hCS, copy, nullptr);
    const int committed = CommitEditedObject(dialog, StoredSection, copy);
    // The current section is asked for again, so this call does not depend on the copy's handle
    // still being valid after the commit.
    ClearCrossSectionResults(WorkingSection());
    // After a failed commit the stored section is kept, so a later Cancel can still go back to it.
    if (committed != 0)
        StoredSection = nullptr;
}

void CancelCrossSectionDlg(kvDialog* dialog, int code)
{
    Handle copy = WorkingSection();
    // Without a stored section, or when the current item is that section itself, there is no
    // separate copy to free.
    if (StoredSection != nullptr && copy != StoredSection) {
        // The stored section becomes current before the copy is freed, so the current item never
        // refers to a freed object.
        SetCurrentItem(StoredSection);
        FreeItem(copy);
    }
    StoredSection = nullptr;
    AppSetEndCode(dialog, code);
}

} // namespace

int CrossSectionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // The fields are filled only when a working copy could be opened.
        if (OpenWorkingCopy(dialog, IT_CROSSEC, StoredSection))
            InitCrossSectionDlg(dialog);
        return 0;
    case DLG_OK:
        OkCrossSectionDlg(dialog);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        CancelCrossSectionDlg(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_CS_SPEC);
        return 0;
    case ID_LAYOUT:
        RunCrossSectionLayoutDlg(dialog);
        // Refreshed whatever the lay-out dialog returned: the type was stored before it opened,
        // and new or removed dimensions change both the mark and the locking of the radios.
        ShowCrossSectionMarks(dialog);
        ShowCrossSectionTypeRadios(dialog);
        return 0;
    case ID_NAME:
        // Other edit events are ignored, so the name is stored when the field loses focus and not
        // at each keystroke.
        if (value == EV_EDIT_FOCUS_OUT)
            StoreObjectName(IT_CROSSEC, dialog);
        return 0;
    case ID_KEYWORDS:
        if (RunIdentDlg(dialog, IT_CROSSEC) == DLG_OK) {
            InitIdentFields(dialog, IT_CROSSEC);
            ShowDialogItemInfo(IT_CROSSEC, dialog);
        }
        return 0;
    case ID_COMMENT:
        // The comment dialog gets the item type, not a handle, as its user value.
        if (AppRunDialog(dialog, "COMMENTDLG", CommentDlgProc, IT_CROSSEC) == DLG_OK) {
            MarkItemChanged(IT_CROSSEC);
            ShowDialogItemInfo(IT_CROSSEC, dialog);
            ShowCrossSectionMarks(dialog);
        }
        return 0;
    default:
        return 0;
    }
}

// The row of null pointers ends the list.
const DialogTemplate CrossSectionTemplates[] = {
    {"CROSSECDLG", "Beam/stiffener cross section specification", CrossSectionControls, 0},
    {nullptr, nullptr, nullptr, 0},
};
