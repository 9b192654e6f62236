// Worker threads: a run function on a thread of its own, counted while it
// runs, released when it ends.
#include "gui/app.h"
#include "gui/dialog_internal.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<int> runningThreads{0};

} // namespace

void AppStartThread(void (*function)(void*), void* argument)
{
    ++runningThreads;
    std::thread([function, argument] {
        function(argument);
        --runningThreads;
    }).detach();
}

int AppRunningThreads()
{
    return runningThreads.load();
}

void AppJoinThreads()
{
    while (runningThreads.load() > 0) {
        WaitForPostedMessage(10);
        AppDeliverPostedMessages();
    }
    AppDeliverPostedMessages();
}
