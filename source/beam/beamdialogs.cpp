// What the beam and cross-section dialogs share: the working copy of an
// object editor, the data marks, and their registration at start-up.
#include "beam/beamdlg_internal.h"

#include "analysis/analysis.h"

bool OpenWorkingCopy(kvDialog* dialog, int type, Handle& stored)
{
    stored = GetCurrentItem(type);
    Handle copy = stored != nullptr ? CopyItem(stored) : nullptr;
    if (copy == nullptr) {
        stored = nullptr;
        AppMessage(dialog, "%s", "The object cannot be edited: no working copy of it can be made.");
        AppSetEndCode(dialog, DLG_CANCEL);
        return false;
    }
    SetCurrentItem(copy);
    return true;
}

void SetBeamDataMark(kvDialog* dialog, int id, bool present)
{
    DlgSetLabelText(dialog, id, GetTxiText(present ? TXI_GEN_DATAMARK_YES : TXI_GEN_DATAMARK_NO));
}

std::string TextOf(int var, Handle item)
{
    const char* text = item != nullptr ? GetItemStringVar(var, item) : nullptr;
    return text != nullptr && text != NullText ? text : "";
}

void RegisterBeamDialogs()
{
    AppRegisterDialogTemplates(CrossSectionTemplates);
    AppRegisterDialogTemplates(LayoutTemplates);
    AppRegisterDialogTemplates(BeamLoadTemplates);
    RegisterBeamSpecDialogs();
}
