// The identification dialog with real widgets under the offscreen platform:
// the same main path as the headless run.
#include "casefile/identdlg_support.h"
#include "store/store_fixture.h"

#include "gui/app.h"
#include "startup/startup.h"

namespace {

class IdentDlgQtTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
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
        FreeTextTable();
        TxiValidCount = 0;
        StoreTest::TearDown();
    }
    std::string savedBank;
    int savedRunMode = 0;
};

TEST_F(IdentDlgQtTest, MainPathWithWidgets)
{
    Handle ply = Create(IT_PLY, "P", VRP_Name);
    ExpectMainPath(RunIdentDlgMainPath(), ply);
}

} // namespace
