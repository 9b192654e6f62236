// The table of failure-mode definitions that rule files declare: a fixed
// number of entries, each a name with its text, filled in order.
#include "failure/failure.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// A declared failure mode; an entry without a name is free.
struct FailureModeEntry {
    std::optional<std::string> name;
    std::string text;
};

std::vector<FailureModeEntry> FailureModeTable;

// More entries than any rule file declares; a larger count is refused.
constexpr int MAX_FAILURE_MODES = 100000;

} // namespace

int AllocFailureModeArray(int count)
{
    if (count < 1 || count > MAX_FAILURE_MODES)
        return 0;
    try {
        std::vector<FailureModeEntry> table(static_cast<size_t>(count));
        FailureModeTable.swap(table);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int AddFailureMode(const char* name, const char* text)
{
    if (name == nullptr || text == nullptr || FailureModeTable.empty())
        return -1;
    for (size_t i = 0; i < FailureModeTable.size(); ++i)
        if (FailureModeTable[i].name == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < FailureModeTable.size(); ++i) {
        FailureModeEntry& entry = FailureModeTable[i];
        if (!entry.name) {
            entry.name = name;
            entry.text = text;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FailureModeCount()
{
    return static_cast<int>(FailureModeTable.size());
}

const char* FailureModeName(int index)
{
    if (index < 0 || index >= FailureModeCount() || !FailureModeTable[static_cast<size_t>(index)].name)
        return nullptr;
    return FailureModeTable[static_cast<size_t>(index)].name->c_str();
}

const char* FailureModeText(int index)
{
    return FailureModeName(index) != nullptr ? FailureModeTable[static_cast<size_t>(index)].text.c_str() : nullptr;
}
