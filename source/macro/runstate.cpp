// The record of the macro run in progress and the nesting of runs: a nested
// run gets a fresh record and the outer one is put back after it.
#include "macro/macro_internal.h"

#include <memory>

namespace {

constexpr int MacroRunDepthLimit = 8;

// Index 0 is the idle record that scripts and rules write into between runs.
std::vector<std::unique_ptr<MacroRunState>>& RunRecords()
{
    static std::vector<std::unique_ptr<MacroRunState>> records = [] {
        std::vector<std::unique_ptr<MacroRunState>> list;
        list.push_back(std::make_unique<MacroRunState>());
        return list;
    }();
    return records;
}

} // namespace

MacroRunState& CurrentMacroRun()
{
    return *RunRecords().back();
}

bool PushMacroRun()
{
    if (MacroRunDepth() >= MacroRunDepthLimit)
        return false;
    RunRecords().push_back(std::make_unique<MacroRunState>());
    return true;
}

void PopMacroRun()
{
    if (RunRecords().size() > 1)
        RunRecords().pop_back();
}

int MacroRunDepth()
{
    return static_cast<int>(RunRecords().size()) - 1;
}

MacroStack& CurrentMacroStack()
{
    return CurrentMacroRun().stack;
}

std::string& MacroOneShotFormat()
{
    return CurrentMacroRun().oneShotFormat;
}

std::vector<std::string> MacroSelectionLabels()
{
    const MacroRunState& run = CurrentMacroRun();
    return run.running ? run.runTexts[1] : std::vector<std::string>{};
}
