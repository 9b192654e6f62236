// The menu lock: one counter that every modal dialog raises for its run and
// the predicates of the main menu read.
#include "gui/app.h"

namespace {

int lockCount = 0;

} // namespace

void (*MenuLockChanged)(int lockCount) = nullptr;

void MainMenuDisable()
{
    ++lockCount;
    if (MenuLockChanged)
        MenuLockChanged(lockCount);
}

void MainMenuEnable()
{
    --lockCount;
    if (lockCount < 0)
        AppMessage(nullptr, "Warning: MainMenuEnable is called too many times\n");
    else if (lockCount == 0 && MenuLockChanged)
        MenuLockChanged(lockCount);
}

int MainMenuLockCount()
{
    return lockCount;
}
