// The process-wide start-up state that other folders read: the run mode, the
// application folder and executable name, the batch file being run.
#include "startup/startup.h"

#include <climits>
#include <unistd.h>

int RunMode = 0;
std::string ApplicationFolder = ".";
std::string ExecutableName;
std::string BatchFileName;

void RecordApplicationPaths(const char* argv0)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = length > 0 ? std::string(buffer, static_cast<size_t>(length))
                                  : std::string(argv0 != nullptr ? argv0 : "");
    size_t slash = path.rfind('/');
    ApplicationFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    ExecutableName = slash == std::string::npos ? path : path.substr(slash + 1);
}
