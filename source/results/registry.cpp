// The result-window registry: which windows are open (they close with the
// analysis dialog that made them), which are pinned up (they stay), and which
// open windows were remembered when an analysis dialog opened.
#include "results/results.h"

#include "gui/app.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kSlots = 32;
using Slots = std::array<kvWidget*, kSlots>;

Slots PinUpSlots{};
Slots OpenSlots{};
Slots RememberedSlots{};

// Clears the first slot that holds `window`; false when none does.
bool ClearFirst(Slots& slots, const kvWidget* window)
{
    const auto slot = std::find(slots.begin(), slots.end(), window);
    if (slot == slots.end())
        return false;
    *slot = nullptr;
    return true;
}

bool Holds(const Slots& slots, const kvWidget* window)
{
    return std::find(slots.begin(), slots.end(), window) != slots.end();
}

// Stores `window` in the first empty slot; false when all are taken.
bool StoreFirstFree(Slots& slots, kvWidget* window)
{
    const auto slot = std::find(slots.begin(), slots.end(), nullptr);
    if (slot == slots.end())
        return false;
    *slot = window;
    return true;
}

} // namespace

void RegisterOpenResultWindow(kvWidget* window)
{
    if (window != nullptr && !StoreFirstFree(OpenSlots, window))
        AppMessage(nullptr, "Too many open result windows");
}

void RegisterPinUpResultWindow(kvWidget* window)
{
    if (window == nullptr)
        return;
    ClearFirst(OpenSlots, window);
    if (!Holds(PinUpSlots, window) && !StoreFirstFree(PinUpSlots, window))
        AppMessage(nullptr, "Too many pin-up result windows");
}

void UnregisterOpenResultWindow(kvWidget* window)
{
    if (window != nullptr)
        ClearFirst(OpenSlots, window);
}

void ForgetResultWindow(kvWidget* window)
{
    if (window == nullptr)
        return;
    ClearFirst(OpenSlots, window);
    ClearFirst(PinUpSlots, window);
    ClearFirst(RememberedSlots, window);
}

int IsPinUpResultWindow(const kvWidget* window)
{
    return window != nullptr && Holds(PinUpSlots, window) ? 1 : 0;
}

int IsLiveResultWindow(const kvWidget* window)
{
    return window == nullptr || (!Holds(PinUpSlots, window) && !Holds(RememberedSlots, window)) ? 1 : 0;
}

int CanPinUpWindow(const kvWidget* window)
{
    return window == nullptr || !Holds(PinUpSlots, window) ? 1 : 0;
}

void SaveOpenResultWindowList()
{
    for (kvWidget* window : OpenSlots)
        if (window != nullptr && !Holds(PinUpSlots, window) && !Holds(RememberedSlots, window))
            StoreFirstFree(RememberedSlots, window);
}

void CloseOpenResultWindows()
{
    for (kvWidget*& slot : OpenSlots) {
        kvWidget* window = slot;
        slot = nullptr;
        if (window != nullptr)
            AppCloseResultWindow(window);
    }
    RememberedSlots.fill(nullptr);
}

void CloseAllResultWindows()
{
    CloseOpenResultWindows();
    for (kvWidget*& slot : PinUpSlots) {
        kvWidget* window = slot;
        slot = nullptr;
        if (window != nullptr)
            AppCloseResultWindow(window);
    }
}
