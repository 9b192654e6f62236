// The one rule-engine environment of the process: its creation, clear and
// reset, and the batches of engine commands run in it.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

void* Environment = nullptr;

// Sets `reason` to why `path` cannot be run as a batch of engine commands and
// returns 0, or returns 1 when it opens for reading as a plain file.
int CheckBatchFileOpens(const char* path, std::string& reason)
{
    int error = 0;
    if (std::FILE* file = std::fopen(path, "r")) {
        struct stat status {};
        if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode))
            error = EISDIR;
        std::fclose(file);
    } else {
        error = errno;
    }
    if (error == 0)
        return 1;
    reason = "Cannot open rule batch file '";
    reason += path;
    reason += "' (";
    reason += std::strerror(error);
    reason += ")";
    return 0;
}

} // namespace

int CreateClipsEnvironment()
{
    if (Environment)
        return 0;
    void* created = CreateEnvironment();
    if (!created)
        return 1;
    if (!InstallClipsRouter(created)) {
        DestroyEnvironment(created);
        return 1;
    }
    Environment = created;
    RegisterClipsFunctions();
    return 0;
}

void* GetClipsEnvironment()
{
    return Environment;
}

void ClearClipsEnvironment()
{
    if (!Environment)
        return;
    EnvClear(Environment);
    FlushClipsOutput();
}

void ResetClipsEnvironment()
{
    if (!Environment)
        return;
    EnvReset(Environment);
    FlushClipsOutput();
}

int RunClipsBatchFile(const char* path, std::string& reason)
{
    if (!Environment) {
        reason = "The rule engine has no environment";
        return 0;
    }
    if (!CheckBatchFileOpens(path, reason))
        return 0;
    const int ran = EnvBatchStar(Environment, path);
    FlushClipsOutput();
    if (!ran) {
        reason = "Cannot open rule batch file '";
        reason += path;
        reason += "'";
        return 0;
    }
    return 1;
}
