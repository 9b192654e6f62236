// The result-window registry: open and pinned-up windows, the remembered list.
#include "recording_painter.h"

#include "results/results.h"

#include <gtest/gtest.h>

namespace {

kvWidget* Window(int n)
{
    static char windows[100];
    return reinterpret_cast<kvWidget*>(&windows[n]);
}

class ResultWindowRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        CloseAllResultWindows();
        Recorded = Recording{};
    }
    void TearDown() override { CloseAllResultWindows(); }
};

TEST_F(ResultWindowRegistry, PinningUpMovesAWindowOutOfTheOpenSlotsOnce)
{
    RegisterOpenResultWindow(Window(1));
    RegisterOpenResultWindow(Window(2));
    EXPECT_EQ(CanPinUpWindow(Window(1)), 1);
    RegisterPinUpResultWindow(Window(1));
    RegisterPinUpResultWindow(Window(1));
    EXPECT_EQ(IsPinUpResultWindow(Window(1)), 1);
    EXPECT_EQ(IsPinUpResultWindow(Window(2)), 0);
    EXPECT_EQ(IsPinUpResultWindow(nullptr), 0);
    EXPECT_EQ(CanPinUpWindow(Window(1)), 0);
    EXPECT_EQ(CanPinUpWindow(nullptr), 1);

    // Closing the dialog closes its open window only; the pinned one stays.
    CloseOpenResultWindows();
    EXPECT_EQ(Recorded.closedWindows, (std::vector<void*>{Window(2)}));
    EXPECT_EQ(IsPinUpResultWindow(Window(1)), 1);
}

TEST_F(ResultWindowRegistry, RememberedWindowsAreNotLiveUntilTheDialogCloses)
{
    RegisterOpenResultWindow(Window(1));
    RegisterOpenResultWindow(Window(2));
    RegisterPinUpResultWindow(Window(2));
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
    EXPECT_EQ(Recorded.closedWindows, (std::vector<void*>{Window(3)}));
    EXPECT_EQ(IsLiveResultWindow(Window(3)), 1);
}

TEST_F(ResultWindowRegistry, FullTablesRefuseFurtherWindows)
{
    for (int n = 0; n < 33; ++n)
        RegisterOpenResultWindow(Window(n));
    CloseOpenResultWindows();
    EXPECT_EQ(Recorded.closedWindows.size(), 32u);
    for (int n = 0; n < 33; ++n)
        RegisterPinUpResultWindow(Window(n));
    EXPECT_EQ(IsPinUpResultWindow(Window(31)), 1);
    EXPECT_EQ(IsPinUpResultWindow(Window(32)), 0);
}

} // namespace
