// The answer of commands and dialogs whose owners are not built yet, in the
// words of the menu command the user chose.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/dialog_internal.h"

#include <string>

namespace {

int CurrentMenuCommand = 0;

// The windows that open from several places (menus, buttons of other
// dialogs), by the words of the menu commands that open them.
struct WindowWords {
    const char* templateName;
    const char* words;
};

constexpr WindowWords OptionWindows[] = {
    {"LAMADLG", "Analysis options"},      {"ROPTIONDLG", "Display options"},
    {"FEXPORTUNITS", "FE export units"},  {"UNITSDIALOG", "Units"},
    {"OPTIONDLG", "Option defaults"},     {"RESOURCEDLG", "Preferences"},
    {"HOPTIONDLG", "Help options"},       {"APPOPTIONDLG", "Application options"},
    {"CASEENVIRONMENTDLG", "Case environment"}, {"USEREXTVARDLG", "User variables"},
};

} // namespace

MenuCommandScope::MenuCommandScope(int command) : previous_(CurrentMenuCommand)
{
    CurrentMenuCommand = command;
}

MenuCommandScope::~MenuCommandScope()
{
    CurrentMenuCommand = previous_;
}

std::string MenuCommandScope::CurrentWords()
{
    return CurrentMenuCommand != 0 ? MenuCommandWords(CurrentMenuCommand) : std::string();
}

void CommandNotAvailable(void* parent, const char* what)
{
    const std::string words = MenuCommandScope::CurrentWords();
    AppMessage(parent, "%s is not available in this version.", words.empty() ? what : words.c_str());
}

int CommandNotAvailableDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code == MSG_INIT) {
        std::string words;
        for (const WindowWords& row : OptionWindows)
            if (dialog->templateName == row.templateName)
                words = row.words;
        if (words.empty())
            words = MenuCommandScope::CurrentWords();
        if (words.empty())
            words = AppGetWindowTitle(AnyWidget(dialog));
        if (words.empty() || words == "(null)")
            words = "This window";
        AppMessage(static_cast<kvWidget*>(dialog), "%s is not available in this version.", words.c_str());
        AppSetEndCode(dialog, DLG_CANCEL);
    }
    return 0;
}
