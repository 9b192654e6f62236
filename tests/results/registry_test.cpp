// The result-window registry: open and pinned-up windows, the remembered list.
#include "results/results.h"

#include "gui/dialog_internal.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests the bookkeeping of result windows with fake windows that log their closing in one shared
// list. A window is registered as open, may move to the pinned-up table, and may be remembered
// when the open list is saved. The tests then close the open windows and compare the log with the
// windows expected to go.
std::vector<void*> ClosedWindows;

// A window without widgets that records being closed.
class FakeWindow : public kvWidget {
public:
    FakeWindow() : kvWidget(T_WINDOW, 0) {}
    bool hasHandler() const override { return true; }
    int handle(int code, intptr_t) override
    {
        // Code 7 is the one the fake takes as being closed; other codes leave no trace.
        if (code == 7)
            ClosedWindows.push_back(this);
        return 0;
    }
};

// Creates windows up to n on demand and keeps them for the whole run. The vector holds pointers,
// so the address of a window stays the same when the vector grows.
kvWidget* Window(int n)
{
    static std::vector<std::unique_ptr<FakeWindow>> windows;
    while (windows.size() <= static_cast<size_t>(n))
        windows.push_back(std::make_unique<FakeWindow>());
    return windows[static_cast<size_t>(n)].get();
}

class ResultWindowRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closing comes before clearing, because windows left from an earlier test would otherwise
        // log their closing into this one.
        CloseAllResultWindows();
        ClosedWindows.clear();
    }
    void TearDown() override { CloseAllResultWindows(); }
};

TEST_F(ResultWindowRegistry, PinningUpMovesAWindowOutOfTheOpenSlotsOnce)
{
    RegisterOpenResultWindow(Window(1));
    RegisterOpenResultWindow(Window(2));
    EXPECT_EQ(CanPinUpWindow(Window(1)), 1);
    RegisterPinUpResultWindow(Window(1));
    // Pinning up a second time must change nothing.
    RegisterPinUpResultWindow(Window(1));
    EXPECT_EQ(IsPinUpResultWindow(Window(1)), 1);
    EXPECT_EQ(IsPinUpResultWindow(Window(2)), 0);
    EXPECT_EQ(IsPinUpResultWindow(nullptr), 0);
    EXPECT_EQ(CanPinUpWindow(Window(1)), 0);
    EXPECT_EQ(CanPinUpWindow(nullptr), 1);

    // Closing the dialog closes its open window only; the pinned one stays.
    CloseOpenResultWindows();
    EXPECT_EQ(ClosedWindows, (std::vector<void*>{Window(2)}));
    EXPECT_EQ(IsPinUpResultWindow(Window(1)), 1);
}

TEST_F(ResultWindowRegistry, RememberedWindowsAreNotLiveUntilTheDialogCloses)
{
    RegisterOpenResultWindow(Window(1));
    RegisterOpenResultWindow(Window(2));
    RegisterPinUpResultWindow(Window(2));
    // Saving twice must give the same result as saving once. A window that was never registered
    // counts as live, and so does null.
    SaveOpenResultWindowList();
    SaveOpenResultWindowList();
    EXPECT_EQ(IsLiveResultWindow(Window(1)), 0);
    EXPECT_EQ(IsLiveResultWindow(Window(2)), 0); // pinned up
    EXPECT_EQ(IsLiveResultWindow(Window(3)), 1);
    EXPECT_EQ(IsLiveResultWindow(nullptr), 1);

    ForgetResultWindow(Window(1)); // closed by the user
    EXPECT_EQ(IsLiveResultWindow(Window(1)), 1);
    RegisterOpenResultWindow(Window(3));
    SaveOpenResultWindowList();
    CloseOpenResultWindows();
    // Window 1 was forgotten and window 2 is pinned up, so window 3 is the only one closed.
    EXPECT_EQ(ClosedWindows, (std::vector<void*>{Window(3)}));
    EXPECT_EQ(IsLiveResultWindow(Window(3)), 1);
}

TEST_F(ResultWindowRegistry, FullTablesRefuseFurtherWindows)
{
    // Both tables hold 32 windows, so of the numbers 0 to 32 the last is refused without harm to
    // the others.
    for (int n = 0; n < 33; ++n)
        RegisterOpenResultWindow(Window(n));
    CloseOpenResultWindows();
    EXPECT_EQ(ClosedWindows.size(), 32u);
    for (int n = 0; n < 33; ++n)
        RegisterPinUpResultWindow(Window(n));
    EXPECT_EQ(IsPinUpResultWindow(Window(31)), 1);
    EXPECT_EQ(IsPinUpResultWindow(Window(32)), 0);
}

} // namespace
