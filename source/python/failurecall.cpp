// The Python call of an external failure criterion defined by a script.
#include "python/python.h"
#include "python/python_internal.h"

#include "failure/failure.h"

#include <cctype>
#include <string>

namespace {

// 1 when the code is a Python name, possibly dotted (letters, digits and
// underscores, no part starting with a digit), so that "<code>()" is a call
// and nothing else.
bool IsCallableName(const char* code)
{
    bool partStart = true;
    for (const char* c = code; *c != '\0'; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (ch == '.') {
            if (partStart)
                return false;
            partStart = true;
        } else if (std::isalpha(ch) || ch == '_' || (!partStart && std::isdigit(ch))) {
            partStart = false;
        } else {
            return false;
        }
    }
    return !partStart;
}

} // namespace

void CallPythonFailureCriterion(int index)
{
    if (!IsPythonRunning() || !IsFailureCriterionIndex(index))
        return;
    const FailureCriterion& entry = GetFailureCriteria()[index];
    if (entry.code == nullptr || !IsCallableName(entry.code))
        return;
    const std::string statement = std::string(entry.code) + "()";
    PyGILStateLocker lock;
    PyRun_SimpleString(statement.c_str());
    FlushPythonOutput();
}
