// The result windows of the modeless specification dialogs: the chosen
// report macro run into a registered window, and the dialog closed with its
// windows.
#include "analysis/analysis.h"

#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

void RunChosenResultMacro(kvDialog* dialog, const std::vector<int>& macroIndexes, int chosen)
{
    if (chosen >= 0 && chosen < static_cast<int>(macroIndexes.size()))
        RegisterOpenResultWindow(
            static_cast<kvWidget*>(RunReportMacro(dialog, macroIndexes[static_cast<size_t>(chosen)], 0)));
    else
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_NO_RESULT_MACROS));
}

void CloseAnalysisSpecDialog(kvDialog* dialog, int code, kvDialog*& openDialog)
{
    CloseOpenResultWindows();
    openDialog = nullptr;
    AnalysisSpecDialogClosed();
    MainMenuEnable();
    AppSetEndCode(dialog, code);
}
