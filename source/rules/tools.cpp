// Starting a tool written in rules: a reset engine, one start fact, and a run
// until the agenda is empty.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "gui/app.h"

#include <cassert>

long long RunClipsTool(const char* startFact)
{
    assert(AppOnGuiThread());
    void* environment = GetClipsEnvironment();
    if (environment == nullptr || startFact == nullptr)
        return -1;
    // A tool started from inside a running rule (a report the rules run reads
    // an envelope, say) would reset the facts of the rules that run and then
    // not run itself: it is refused, and the running tool goes on unharmed.
    if (EngineData(environment)->AlreadyRunning) {
        AppMessage(nullptr, "A rule tool cannot start while another rule tool runs.");
        return -1;
    }
    EnvSetStrategy(environment, BREADTH_STRATEGY);
    EnvReset(environment);
    if (EnvAssertString(environment, startFact) == nullptr) {
        FlushClipsOutput();
        return -1;
    }
    long long fired = EnvRun(environment, -1);
    FlushClipsOutput();
    return fired;
}
