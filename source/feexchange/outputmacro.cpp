// The writer of FE export files: an output macro's page text written into the
// file of an export target's file-name slot, and the slots and folder the
// export targets share for the program run.
#include "feexchange/feexchange.h"

#include "macro/macro.h"
#include "results/results.h"

#include <cctype>
#include <filesystem>

std::string ExportFileNameSlots[ExportFileNameSlotCount] = {
    "Korvan export.bdf", "Korvan export.unv", "Korvan export.ans", "Korvan export.ask", "Korvan export.inp",
    "Korvan export.txt", "Korvan export.neu", "Korvan export.k",   "Korvan export.py",  "Korvan export.xml",
    "",                  "Korvan export.fem", "Korvan export.csv",
};
std::string ExportFolder;

namespace {

// A name that stands for itself: absolute here, or a drive letter and ':'.
bool IsAbsoluteSlotName(const std::string& name)
{
    if (std::filesystem::path(name).is_absolute())
        return true;
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// A text of the page (a name among them) keeps to its line: a line end inside
// it would start a line of its own in the file, which the program reading it
// takes for a card or keyword.
void KeepTextsOnTheirLines(ResultPage* page)
{
    for (int i = 0; i < page->count; ++i) {
        std::string& text = page->Element(i).text;
        for (char& c : text)
            if (c == '\n' || c == '\r')
                c = ' ';
    }
}

} // namespace

std::string ExportFilePath(int slot)
{
    if (slot < 0 || slot >= ExportFileNameSlotCount)
        return {};
    const std::string& name = ExportFileNameSlots[slot];
    if (IsAbsoluteSlotName(name))
        return name;
    return (ExportFolder.empty() ? AppGetCurrentDir() : ExportFolder) + AppDirSeparator() + name;
}

void WriteOutputMacroFile(int macroIndex, int slot, void* parent)
{
    if (macroIndex < 0 || slot < 0 || slot >= ExportFileNameSlotCount) {
        AppMessage(parent, "Error running macro");
        return;
    }
    ResultPage* page = ExecuteMacro(macroIndex, nullptr);
    // A run that stopped on an error leaves a page that shows the error: it
    // is no file for another program.
    const MacroRunOutcome& outcome = LastMacroRunOutcome();
    if (page != nullptr && (outcome.compileFailed || outcome.runtimeError)) {
        if (!outcome.message.empty())
            AppMessage(parent, "%s", outcome.message.c_str());
        FreeResultPage(page);
        page = nullptr;
    }
    if (page == nullptr) {
        AppMessage(parent, "Error running macro");
        return;
    }
    if (Handle options = GetCurrentItem(IT_FEXPORT))
        SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[slot].c_str());
    KeepTextsOnTheirLines(page);
    const std::string path = ExportFilePath(slot);
    std::string error;
    if (!SaveResultPageTextFile(page, path, false, &error))
        AppMessage(parent, "%s: %s", path.c_str(), error.c_str());
    FreeResultPage(page);
}
