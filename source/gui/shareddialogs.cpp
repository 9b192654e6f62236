// Small dialogs and helpers that many parts of the program share: the NOTE
// list of notes shown together (written to the batch log where no window can
// show it), the comment editor and result output set-up, the display captions
// of the item types and study dimensions, and value helpers of the dialogs.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/gui.h"
#include "analysis/analysis.h"
#include "startup/startup.h"

#include <cctype>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The note list of NOTE (OK) and MULTINOTE (OK and Cancel).
const ControlTemplate NoteControls[] = {
    {CT_LISTBOX, 106, "DLG_LIST", 6, 6, 188, 90, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 62, 100, 75, 14, 0, "OK"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// Keeps list id 106 from NoteControls so that FillNotes can fill either dialog; the Cancel button
// lets the caller learn that the notes were declined.
const ControlTemplate MultiNoteControls[] = {
    {CT_LISTBOX, 106, "DLG_LIST", 6, 6, 188, 133, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 56, 149, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 104, 149, 40, 14, 0, "Cancel"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const ControlTemplate CommentControls[] = {
    {CT_LABEL, -1, "IDC_STATIC", 6, 6, 50, 8, 0, "Identification :"},
    {CT_LABEL, 314, "DLG_IDENTIFICATION", 56, 6, 238, 8, 0, ""},
    {CT_EDIT, 218, "DLG_EDIT", 6, 20, 288, 132, CS_MULTI, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 80, 158, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 130, 158, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 180, 158, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The two radio buttons, the append box and the setup button are handled by id in
// PrintSetupDlgProc, which also replaces the caption of the first radio button when the dialog
// opens.
const ControlTemplate PrintSetupControls[] = {
    {CT_FRAME, -1, "IDC_STATIC", 3, 1, 156, 31, 0, ""},
    {CT_RADIOBUTTON, 312, "DLG_DEFAULT", 6, 6, 152, 10, 0, "Default printer"},
    {CT_RADIOBUTTON, 246, "DLG_FILE", 6, 20, 152, 10, 0, "Text file"},
    {CT_EDIT, 218, "DLG_EDIT", 6, 34, 152, 12, 0, nullptr},
    {CT_CHECKBOX, 247, "DLG_APPEND", 6, 50, 128, 10, 0, "append to end of file"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 72, 66, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, 434, "DLG_SETUP", 6, 66, 60, 14, 0, "Printer setup..."},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 118, 66, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The comment and print dialogs sit in the same table as the note dialogs, so registering it makes
// all four names known. The row of null pointers closes it.
const DialogTemplate NoteTemplates[] = {
    {"NOTE", "Korvan", NoteControls, 0},
    {"MULTINOTE", "Korvan", MultiNoteControls, 0},
    {"COMMENTDLG", "Comment", CommentControls, 0},
    {"PRINTDOSDLG", "Print to", PrintSetupControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

constexpr int NoteListId = 106;
// Adds one line to a note window that is already open; the message value is then a pointer to the
// text, not to an Array as with MSG_INIT.
constexpr int AppendNoteMessage = 220;

// Only a person at a window reads the list; elsewhere the lines go to the
// batch log.
bool PersonCanRead()
{
    return PersonCanAnswer() && CurrentAppPlatform->hasBoxes;
}

// Messages 4 and 220 of both note dialogs; true when handled.
bool FillNotes(kvDialog* dialog, int code, intptr_t value)
{
    // The list is tested before each use below, so without the control the lines can still reach
    // the batch log.
    kvWidget* list = AppGetControl(dialog, NoteListId);
    if (code == MSG_INIT) {
        const Array* lines = reinterpret_cast<const Array*>(value);
        const bool person = PersonCanRead();
        // The heading is logged once, ahead of the lines, and appears even when the array is null
        // or empty.
        if (!person)
            AppLogLine(BL_WARNING, "Notes:");
        if (list != nullptr)
            AppListBox_Clear(list);
        const int count = lines != nullptr ? lines->count : 0;
        for (int i = 0; i < count; ++i) {
            // An array of another kind than strings still yields one row per element, each showing
            // NullText, so the number of rows matches the array's count.
            const char* line = lines->kind == SK_STR_TBL ? GetStringArrayElem(lines, i) : nullptr;
            const char* text = line != nullptr ? line : NullText;
            if (list != nullptr)
                AppListBox_Insert(text, list, -1);
            if (!person)
                AppLogLine(BL_PLAIN, text);
        }
        return true;
    }
    // An appended line goes to the list alone and is not logged. A null text adds nothing, yet the
    // message counts as handled.
    if (code == AppendNoteMessage) {
        const char* text = reinterpret_cast<const char*>(value);
        if (list != nullptr && text != nullptr)
            AppListBox_Insert(text, list, -1);
        return true;
    }
    return false;
}

} // namespace

int NoteDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    // The cursor is released before the list is filled, so a wait cursor left by a running
    // calculation does not cover the note window.
    if (code == MSG_INIT)
        CurrentAppPlatform->releaseOverrideCursor();
    if (FillNotes(dialog, code, value))
        return 0;
    // The message code itself becomes the end code, which tells the caller of ShowNoteList how the
    // window was closed.
    if (code == MSG_CLOSE || code == DLG_OK || code == 149)
        AppSetEndCode(dialog, code);
    return 0;
}

// Differs from NoteDlgProc in accepting DLG_CANCEL as an end code and in leaving the override
// cursor alone.
int MultiNoteDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    if (FillNotes(dialog, code, value))
        return 0;
    if (code == MSG_CLOSE || code == DLG_OK || code == DLG_CANCEL || code == 149)
        AppSetEndCode(dialog, code);
    return 0;
}

void RegisterSharedDialogTemplates()
{
    AppRegisterDialogTemplates(NoteTemplates);
    RegisterUnitsDialogTemplates();
    RegisterOptionDialogTemplates();
}

// Registers the shared templates on each call, so no earlier set-up is needed before showing
// notes. The array is passed as the value of MSG_INIT and read there.
int ShowNoteList(void* parent, const Array* lines)
{
    RegisterSharedDialogTemplates();
    return AppRunDialog(static_cast<kvWidget*>(parent), "NOTE", NoteDlgProc, reinterpret_cast<intptr_t>(lines));
}

int ShowMultiNoteList(void* parent, const Array* lines)
{
    AppRegisterDialogTemplates(NoteTemplates);
    return AppRunDialog(static_cast<kvWidget*>(parent), "MULTINOTE", MultiNoteDlgProc,
                        reinterpret_cast<intptr_t>(lines));
}

namespace {

// Holds text ids instead of strings, so the caption is fetched through GetTxiText each time it is
// asked for.
struct ItemTypeCaption {
    int type;
    int singular;
    int plural;
};

const ItemTypeCaption ItemTypeCaptions[] = {
    {IT_CASE, TXI_ITEM_CASE, TXI_ITEM_CASES},
    {IT_FIBER, TXI_ITEM_FIBER, TXI_ITEM_FIBERS},
    {IT_MATRIX, TXI_ITEM_MATRIX, TXI_ITEM_MATRICES},
    {IT_JOINT, TXI_ITEM_JOINT, TXI_ITEM_JOINTS},
    {IT_JOINTLOAD, TXI_ITEM_JOINTLOAD, TXI_ITEM_JOINTLOADS},
    {IT_MJOINT, TXI_ITEM_MJOINT, TXI_ITEM_MJOINTS},
    {IT_PLY, TXI_ITEM_PLY, TXI_ITEM_PLIES},
    {IT_LAMINATE, TXI_ITEM_LAMINATE, TXI_ITEM_LAMINATES},
    {IT_BEAM, TXI_ITEM_BEAMLOAD, TXI_ITEM_BEAMLOADS},
    {IT_BEAMLOAD, TXI_ITEM_BEAMLOAD, TXI_ITEM_BEAMLOADS},
    {IT_PLATE, TXI_ITEM_PLATE, TXI_ITEM_PLATES},
    {IT_PLATELOAD, TXI_ITEM_PLATELOAD, TXI_ITEM_PLATELOADS},
    {IT_CPLATE, TXI_ITEM_CPLATE, TXI_ITEM_CPLATES},
    {IT_CPLATEBCOND, TXI_ITEM_CPLATEBCOND, TXI_ITEM_CPLATEBCONDS},
    {IT_LOADING, TXI_ITEM_LOADING, TXI_ITEM_LOADINGS},
    {IT_RESULT, TXI_ITEM_RESULT, TXI_ITEM_RESULTS},
    {IT_DESSPEC, TXI_ITEM_DESIGN_SPEC, TXI_ITEM_DESIGN_SPECS},
    {IT_CROSSEC, TXI_ITEM_CROSSEC, TXI_ITEM_CROSSECS},
    {IT_FEIMPORT, TXI_ITEM_FEIMPORT, TXI_ITEM_FEIMPORTS},
    {IT_THETA_LAMINATE, TXI_ITEM_THETA_LAMINATE, TXI_ITEM_THETA_LAMINATES},
    {IT_P_LAMINATE, TXI_ITEM_P_LAMINATE, TXI_ITEM_P_LAMINATES},
    {IT_MS_LAMINATE, TXI_ITEM_MS_LAMINATE, TXI_ITEM_MS_LAMINATES},
    {IT_CYLSHELL, TXI_ITEM_CYLSHELL, TXI_ITEM_CYLSHELLS},
    {IT_DELAM, TXI_ITEM_DELAM, TXI_ITEM_DELAMS},
    {IT_BCOND, TXI_ITEM_CYLBCOND, TXI_ITEM_CYLBCONDS},
    {IT_FEALOAD, TXI_ITEM_FEALOAD, TXI_ITEM_FEALOADS},
    {IT_LOADCYL, TXI_ITEM_CYLLOAD, TXI_ITEM_CYLLOADS},
    {IT_OC_UNIT, TXI_ITEM_OPENCELL_UNIT, TXI_ITEM_OPENCELL_UNITS},
    {IT_OC_PANEL, TXI_ITEM_OPENCELL_PANEL, TXI_ITEM_OPENCELL_PANELS},
    {IT_OC_LOAD, TXI_ITEM_OPENCELL_LOAD, TXI_ITEM_OPENCELL_LOADS},
    {IT_OC_BCOND, TXI_ITEM_OPENCELL_BCOND, TXI_ITEM_OPENCELL_BCONDS},
};

} // namespace

// Searches the two failure stress types first, which have fixed texts with no plural form, then
// the table. Any nonzero plural selects the plural column; a type found in neither gets the text
// of TXI_CODE_AP_A0.
const char* GetItemTypeCaption(int type, int plural)
{
    if (type == IT_FIRST_STRESS)
        return "Ply first failure";
    if (type == IT_FINAL_STRESS)
        return "Ply final failure";
    for (const ItemTypeCaption& row : ItemTypeCaptions)
        if (row.type == type)
            return GetTxiText(plural != 0 ? row.plural : row.singular);
    return GetTxiText(TXI_CODE_AP_A0);
}

// Kinds 1, 2 and 5 return a text from the table, the others a static buffer that the next such
// call overwrites, so a caller that keeps the result must copy it. Type, variable and parameter
// matter for kind 3 alone.
const char* GetParameterKindText(int kind, int type, int variable, int parameter)
{
    static std::string text;
    switch (kind) {
    case 1:
        return GetTxiText(TXI_ITEM_LAMINATE);
    case 2:
        return GetTxiText(TXI_ITEM_LOADING);
    case 5:
        return GetTxiText(TXI_ITEM_PLY);
    case 3: {
        // Cleared first so that a parameter without a range gives an empty text instead of what
        // the previous call left behind.
        text.clear();
        const BehaviorParamRange* range = GetBehaviorParamRange(type, variable, parameter);
        if (range == nullptr)
            break;
        char part[64];
        std::snprintf(part, sizeof part, "%g", range->from);
        text = part;
        // DBL_MAX marks a bound that is not given. A range from 0 to 90 with step 15 reads "0 to
        // 90 step 15"; without a step it reads "0 to 90", and without an end just "0". The step is
        // looked at only when there is an end.
        if (range->to != DBL_MAX) {
            std::snprintf(part, sizeof part, " to %g", range->to);
            text += part;
            if (range->step != DBL_MAX) {
                std::snprintf(part, sizeof part, " step %g", range->step);
                text += part;
            }
        }
        break;
    }
    case 4:
        text = "Failure Criterion";
        break;
    default:
        text = " ";
        break;
    }
    return text.c_str();
}

// Takes a list closed by -1 and stops at the first variable that counts as defined. A null list or
// one holding just the -1 gives 0.
int AnyVarDefined(const int* vars)
{
    for (; vars != nullptr && *vars != -1; ++vars) {
        const VarDef* def = GetVarDef(*vars);
        Handle item = def != nullptr ? GetCurrentItem(def->ownerType) : nullptr;
        // DBL_MAX means no value. A variable without a definition, or whose owner type has no
        // current item, also gives 1, so 0 means that each listed variable was looked up and found
        // empty.
        if (item == nullptr || GetItemDoubleVar(*vars, item) != DBL_MAX)
            return 1;
    }
    return 0;
}

// Resets the values that belong to one ply form on the current ply. Other forms, and a missing
// current ply, change nothing.
void ClearPlyFormValues(int plyForm)
{
    Handle ply = GetCurrentItem(IT_PLY);
    if (ply == nullptr)
        return;
    switch (plyForm) {
    case 1309: // reinforced ply, unidirectional
    case 315:  // reinforced ply, other
        // DBL_MAX is the same empty mark AnyVarDefined tests for, so these variables count as
        // undefined afterwards.
        for (int var : {VRP_V_f, VRP_f_1, VRP_f_2})
            SetItemDoubleVar(DBL_MAX, var, ply);
        SetItemIntVar(VRP_Reinforcement, 0, ply);
        break;
    case 317: // core ply, honeycomb
        for (int var : {VRP_D_cell, VRP_t_cell})
            SetItemDoubleVar(DBL_MAX, var, ply);
        SetItemIntVar(VRP_CoreCellForm, 0, ply);
        // Setting the name to null returns a pointer that is released here; free accepts null, so
        // a ply without a core name needs no test.
        std::free(SetItemStringVar(VRP_CorePly, ply, nullptr));
        break;
    default:
        break;
    }
}

namespace {

// Serves as both the lock that admits one comment window at a time and the type the later messages
// work on. Each path that ends an accepted window must set it back to 0, or no further comment
// window could open.
int CommentType = 0; // the item type of the open comment window; 0 none

constexpr int IdentificationLabel = 314;
constexpr int CommentField = 218;

// The caption with its first letter in the case asked for.
std::string CaptionWithFirst(int type, bool upper)
{
    std::string caption = GetItemTypeCaption(type, 0);
    if (!caption.empty())
        caption[0] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(caption[0]))
                                             : std::tolower(static_cast<unsigned char>(caption[0])));
    return caption;
}

// The three special laminate types have no current item of their own here: their comment is read
// from and written to the current laminate. The variable is still chosen by the original type, so
// each keeps a separate identification and comment.
int CommentOwnerType(int type)
{
    return type == IT_THETA_LAMINATE || type == IT_P_LAMINATE || type == IT_MS_LAMINATE ? IT_LAMINATE : type;
}

} // namespace

// These three settings outlive the dialog, so PrintSetupDlgProc shows the last choice when it
// opens again.
int ResultOutputToFile = 0;
std::string ResultOutputFileName = "result.txt";
int ResultOutputAppend = 0;

// Edits the comment of the current item whose type arrives as the value of MSG_INIT. The text is
// loaded at the start and written back on OK alone.
int CommentDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        // A second window is refused with DLG_CANCEL. CommentType is left as it is, because it
        // still belongs to the window opened first.
        if (CommentType != 0) {
            AppMessage(AnyWidget(dialog), "Close %s comment window first",
                       CaptionWithFirst(CommentType, false).c_str());
            AppSetEndCode(dialog, DLG_CANCEL);
            return 0;
        }
        CommentType = static_cast<int>(value);
        Handle item = GetCurrentItem(CommentOwnerType(CommentType));
        const char* name = GetItemStringVar(GetItemIdentVar(CommentType, IDENT_NAME), item);
        const char* comment = GetItemStringVar(GetItemIdentVar(CommentType, IDENT_COMMENT), item);
        // The test compares pointers, not characters: it recognises the shared NullText
        // placeholder and shows an empty field, so the placeholder cannot end up being saved as a
        // comment.
        DlgSetLabelText(dialog, IdentificationLabel, name != NullText ? name : "");
        AppSetWindowTitle(AnyWidget(dialog), (CaptionWithFirst(CommentType, true) + " comment").c_str());
        AppEdit_SetText(comment != NullText ? comment : "", AppGetControl(dialog, CommentField));
        DlgSetFocus(dialog, CommentField);
        return 0;
    }
    case DLG_OK: {
        // The item is looked up again instead of being kept from MSG_INIT, so the current item
        // must stay the same while the window is open.
        Handle item = GetCurrentItem(CommentOwnerType(CommentType));
        const std::string text = AppEdit_GetText(AppGetControl(dialog, CommentField));
        // An emptied field is stored as null, which makes a cleared comment the same as one never
        // written.
        SetItemStringVar(GetItemIdentVar(CommentType, IDENT_COMMENT), item, text.empty() ? nullptr : text.c_str());
        CommentType = 0;
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    }
    case MSG_CLOSE:
    case DLG_CANCEL:
        CommentType = 0;
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, std::string(GetItemTypeCaption(CommentType, 0)) == "Case" ? HELPID_CASE_COM
                                                                                       : HELPID_SPEC_COM);
        return 0;
    default:
        return 0;
    }
}

// The radio buttons change ResultOutputToFile as soon as they are clicked, while the file name and
// the append flag are taken over on OK.
int PrintSetupDlgProc(kvDialog* dialog, int code, intptr_t)
{
    constexpr int PrinterRadio = 312, FileRadio = 246, AppendBox = 247, SetupButton = 434, FileField = 218;
    switch (code) {
    case MSG_INIT:
        AppEdit_SetText(ResultOutputFileName.c_str(), AppGetControl(dialog, FileField));
        // Sets the radio button that matches the stored choice; the file name is filled in either
        // way.
        AppSetCheck(dialog, ResultOutputToFile ? FileRadio : PrinterRadio, 1);
        DlgSetButtonText(dialog, PrinterRadio, "Printer");
        AppSetCheck(dialog, AppendBox, ResultOutputAppend);
        return 0;
    case FileRadio:
        ResultOutputToFile = 1;
        return 0;
    case PrinterRadio:
        ResultOutputToFile = 0;
        return 0;
    case SetupButton:
        AppPrintDialog();
        return 0;
    case DLG_OK: {
        const std::string name = AppEdit_GetText(AppGetControl(dialog, FileField));
        // A file name is required even when the printer is chosen. An empty one brings a message,
        // puts the focus back on the field and keeps the dialog open with the stored name and
        // append flag unchanged.
        if (name.empty()) {
            AppMessage(AnyWidget(dialog), "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
            DlgSetFocus(dialog, FileField);
            return 0;
        }
        ResultOutputFileName = name;
        ResultOutputAppend = DlgIsChecked(dialog, AppendBox);
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    }
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_PRINTSETUPDOS);
        return 0;
    default:
        return 0;
    }
}
