// Path resources: the named folders (single texts and folder lists) that the
// core reads with AppGetResource.
#include "gui/app.h"
#include "gui/app_internal.h"

#include <cstdlib>

namespace {

PathResource Resources[] = {
    {"WorkBatchPath", false, {}, {}}, // folder of the batch file being run
    {"LaunchPath", false, {}, {}},    // working folder at program start
    {"ElmerHome", false, {}, {}},     // settings key ElmerDir
    {"ElmerData", false, {}, {}},     // the Elmer run folder
    {"MacroPath", true, {}, {}},      // settings key MacroPath
    {"ClipsPath", true, {}, {}},      // settings key ClpPath
    {"PythonPath", true, {}, {}},     // settings key PythonPath
    {"TempPath", true, {}, {}},       // settings key TempDir
};

} // namespace

PathResource* FindPathResource(std::string_view name)
{
    for (PathResource& r : Resources)
        if (name == r.name)
            return &r;
    return nullptr;
}

std::string SystemTempFolder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? std::string(tmpdir) : std::string("/tmp");
}

std::string TempFolder()
{
    std::optional<std::string> first = AppGetResource("TempPath", 0);
    return first ? *first : SystemTempFolder();
}

std::optional<std::string> AppGetResource(const char* name, int index)
{
    const PathResource* r = FindPathResource(name);
    if (!r) {
        AppMessage(nullptr, "AppGetResource: unknown resource %s", name);
        return std::nullopt;
    }
    if (!r->isList) {
        if (index >= 1 || r->value.empty())
            return std::nullopt;
        return r->value;
    }
    if (index == -1) {
        if (r->entries.empty())
            return std::nullopt;
        std::string all;
        for (const std::string& entry : r->entries)
            all += entry + ' ';
        return all;
    }
    if (index < 0 || static_cast<size_t>(index) >= r->entries.size()
        || r->entries[static_cast<size_t>(index)].empty())
        return std::nullopt;
    return r->entries[static_cast<size_t>(index)];
}

void AppSetResource(const char* name, const char* value)
{
    PathResource* r = FindPathResource(name);
    if (!r || r->isList) {
        AppMessage(nullptr, "AppSetResource: unknown resource %s", name);
        return;
    }
    r->value = value ? value : "";
}
