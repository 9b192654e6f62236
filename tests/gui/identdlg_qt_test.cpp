// The identification dialog with real widgets under the offscreen platform:
// the same main path as the headless run.
#include "casefile/identdlg_support.h"
#include "laminate/laminate_fixture.h"

#include "gui/app.h"
#include "startup/startup.h"

namespace {

class IdentDlgQtTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedBank = AppSettings.DataBankDir;
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
    }
    void TearDown() override
    {
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        AppSettings.DataBankDir = savedBank;
        LaminateTest::TearDown();
    }
    std::string savedBank;
    int savedRunMode = 0;
};

TEST_F(IdentDlgQtTest, MainPathWithWidgets)
{
    Handle ply = MakePly("P");
    ExpectMainPath(RunIdentDlgMainPath(), ply);
}

} // namespace
