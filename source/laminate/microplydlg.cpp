// The "Create ply" dialog of the micromechanics specification: it creates the
// ply from the micromechanics result at once, shows its generated name, lets
// the user rename it and preview it, and keeps it on OK or deletes it again on
// Cancel.
#include "laminate/laminate.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"
#include "store/store.h"

namespace {

enum CreatePlyControl : int {
    ID_NAME = 621,
    ID_IDENTIFICATION = 314,
    ID_PREVIEW = 1303,
};

constexpr int HelpCreatePly = 189;
constexpr int PlyViewSlot = 0;
constexpr int PlyViewType = 37;

// What the dialog keeps while it is open: the ply it created and the preview
// window (null when none).
struct CreatePlyState {
    Handle ply = nullptr;
    kvWidget* preview = nullptr;
};
CreatePlyState State;

void ShowName(kvDialog* dialog)
{
    const char* name = State.ply != nullptr ? GetItemStringVar(VRP_Name, State.ply) : nullptr;
    DlgSetLabelText(dialog, ID_NAME, name != nullptr ? name : "(NULL)");
}

void ForgetPreview()
{
    if (State.preview != nullptr && IsPinUpResultWindow(State.preview))
        AppCloseResultWindow(State.preview);
    State.preview = nullptr;
}

void Preview(kvDialog* dialog)
{
    if (CountMacrosForSlot(PlyViewType, PlyViewSlot) == 0) {
        AppMessage(dialog, "No ply view macros found");
        return;
    }
    ForgetPreview();
    if (State.ply != nullptr)
        SetItemByHandle(State.ply);
    State.preview =
        static_cast<kvWidget*>(RunReportMacro(dialog, LookupMacroBySlotType(PlyViewSlot, PlyViewType), 1));
    if (State.preview != nullptr)
        RegisterPinUpResultWindow(State.preview);
}

} // namespace

int CreatePlyDlgProc(kvDialog* dialog, int code, intptr_t)
{
    switch (code) {
    case MSG_INIT:
        State = CreatePlyState{};
        State.ply = CreateMicromechanicsPly();
        ShowName(dialog);
        return 0;
    case ID_IDENTIFICATION:
        if (State.ply != nullptr) {
            SetItemByHandle(State.ply);
            RunIdentDlg(dialog, IT_PLY);
        }
        ShowName(dialog);
        return 0;
    case ID_PREVIEW:
        Preview(dialog);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpCreatePly);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        if (State.ply != nullptr)
            DeleteStoreItem(State.ply);
        ForgetPreview();
        State = CreatePlyState{};
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_OK:
        ForgetPreview();
        if (MicPlyNameTaken(State.ply) != 0) {
            AppMessage(dialog, "Ply with that name already exists");
            return 0;
        }
        MarkItemChanged(IT_PLY);
        AppPostRefresh();
        State = CreatePlyState{};
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    default:
        return 0;
    }
}
