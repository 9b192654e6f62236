// The file and font dialogs: the filter of the file kinds, the folder where
// the last file dialog ended, and the answers split into folder and name.
#include "gui/app.h"
#include "gui/dialog_internal.h"

#include <QFileDialog>
#include <QFontDialog>

namespace {

const struct {
    int flag;
    const char* entry;
} FileKinds[] = {
    {FK_CASE, "Korvan case files (*.kdf);;"},
    {FK_BATCH, "Korvan batch files (*.kba *.kvb *.py);;"},
    {FK_XML, "XML files (*.xml);;"},
    {FK_TEXT, "Text files (*.txt);;"},
    {FK_NASTRAN, "NASTRAN files (*.bdf);;"},
    {FK_IDEAS, "I-DEAS files (*.unv);;"},
    {FK_ANSYS, "ANSYS files (*.ans);;"},
    {FK_ASKA, "ASKA files (*.ask);;"},
    {FK_ABAQUS, "ABAQUS files (*.inp);;"},
    {FK_NISA, "NISA files (*.neu);;"},
    {FK_LSDYNA, "LS-DYNA files (*.k);;"},
    {FK_PYTHON, "Python files (*.py);;"},
    {FK_CSV, "CSV files (*.csv);;"},
    {FK_FEM, "FEM files (*.fem);;"},
    {FK_ALL, "All files (*.*);;"},
};

// The platform's dialog: the chosen path or empty.
std::string AskWithWidgets(const std::string& mode, const std::string& filter, const std::string& start,
                           const std::string& title)
{
    if (!DialogWindowsWanted())
        return {};
    QString chosen;
    QString qfilter = QString::fromUtf8(filter.c_str());
    QString qstart = QString::fromUtf8(start.c_str());
    QString qtitle = QString::fromUtf8(title.c_str());
    if (mode == "Save")
        chosen = QFileDialog::getSaveFileName(nullptr, qtitle, qstart, qfilter);
    else
        chosen = QFileDialog::getOpenFileName(nullptr, qtitle, qstart, qfilter);
    return chosen.toStdString();
}

} // namespace

std::string FileDialogFilter(int flags)
{
    std::string filter;
    for (const auto& kind : FileKinds)
        if (flags & kind.flag)
            filter += kind.entry;
    return filter.empty() ? "All files (*.*);;" : filter;
}

int AppFileDialog(const char* mode, int flags, std::string& folder, const char* title, std::string& name)
{
    std::string kind = mode ? mode : "";
    if (kind != "Open" && kind != "Save" && kind != "Delete") {
        AppMessage(nullptr, "Unknown dialog type %s", kind.c_str());
        return 0;
    }
    folder = LastSelectedDirectory;
    std::string filter = kind == "Delete" ? "Korvan case files (*.kdf)" : FileDialogFilter(flags);
    std::string start = kind == "Save" && !name.empty() ? folder + "/" + name : folder;
    std::string chosen = AppHooks.fileDialog ? AppHooks.fileDialog(kind, filter, start, title ? title : "")
                                             : AskWithWidgets(kind, filter, start, title ? title : "");
    if (chosen.empty())
        return 0;
    size_t slash = chosen.rfind('/');
    folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash);
    name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    LastSelectedDirectory = folder;
    return 1;
}

int AppFontDialog(int* size, std::string& family)
{
    int pointSize = size ? *size : 12;
    bool accepted = false;
    if (AppHooks.fontDialog) {
        accepted = AppHooks.fontDialog(family, pointSize);
    } else if (DialogWindowsWanted()) {
        QFont font = QFontDialog::getFont(&accepted, QFont(QString::fromUtf8(family.c_str()), pointSize));
        if (accepted) {
            family = font.family().toStdString();
            pointSize = font.pointSize();
        }
    }
    if (!accepted)
        return 0;
    if (size)
        *size = pointSize;
    return 1;
}
