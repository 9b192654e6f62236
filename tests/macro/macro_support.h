// Helpers of the macro tests: macro files in a scratch folder that is the
// macro path, runs of them through the registry, and the page read back as
// rows of text.
#pragma once

#include "macro/macro.h"
#include "results/results.h"
#include "support/scratch.h"

#include "gui/app.h"
#include "startup/startup.h"

#include <cstdlib>

#include <map>
#include <string>
#include <vector>

// The page's texts row by row, in row order; the cells of one row joined by
// "|". Rows without text are left out.
inline std::vector<std::string> PageRows(const ResultPage* page)
{
    std::map<int, std::string> rows;
    if (page == nullptr)
        return {};
    for (int n = 0; n < page->count; ++n) {
        const ResultElement& element = page->Element(n);
        if (element.kind != RE_TEXT)
            continue;
        std::string& row = rows[element.line];
        row += (row.empty() ? "" : "|") + element.text;
    }
    std::vector<std::string> list;
    for (const auto& [line, text] : rows)
        list.push_back(text);
    return list;
}

// A scratch folder that holds macro files and is the only MacroPath folder.
class MacroFolder {
public:
    MacroFolder()
    {
        const char* home = std::getenv("HOME");
        savedHome_ = home != nullptr ? home : "";
        savedCurrent_ = AppGetCurrentDir();
        ::setenv("HOME", folder_.path().c_str(), 1);
        ApplicationFolder = folder_ / "none";
        folder_.Write("korvanrc", "MacroPath=\"" + folder_.path() + "\"\n");
        ReadSettingsFile();
    }
    ~MacroFolder()
    {
        FreeMacroRegistry();
        AppChangeDir(savedCurrent_.c_str());
        ::setenv("HOME", savedHome_.c_str(), 1);
    }

    // Writes the macro file and makes it the only registry entry; returns its
    // path.
    std::string Put(const std::string& name, const std::string& text, int viewType = -1)
    {
        const std::string path = folder_.Write(name, text);
        MacroRegistry = {MacroFileEntry{0, viewType, path, "Test " + name, ""}};
        MacroRegistryExists = true;
        return path;
    }

    // Runs the body as the macro file t.kmf and returns its page rows, with
    // the file's path written as $F. `made` tells whether a page came back.
    std::vector<std::string> Run(const std::string& body, bool* made = nullptr)
    {
        const std::string path = Put("t.kmf", body);
        ResultPage* page = ExecuteMacro(0, nullptr);
        if (made != nullptr)
            *made = page != nullptr;
        std::vector<std::string> rows = PageRows(page);
        FreeResultPage(page);
        for (std::string& row : rows)
            for (size_t at = row.find(path); at != std::string::npos; at = row.find(path))
                row.replace(at, path.size(), "$F");
        return rows;
    }

    const ScratchFolder& folder() const { return folder_; }

private:
    ScratchFolder folder_;
    std::string savedHome_;
    std::string savedCurrent_;
};
