// Ids in the 8-column fields of the NASTRAN and Draventis decks: an id that
// would need more columns stops the export with a message naming the card
// before the writer's "Error running macro", and nothing is written; the
// widest id that fits is written whole.
#include "deck_checker.h"
#include "feexchange_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace fe_test;
using namespace deck_checker;

class IdFieldsTest : public FeExchangeTest {
protected:
    void TearDown() override
    {
        ExportFileNameSlots[11] = "Korvan export.fem";
        FeExchangeTest::TearDown();
    }

    // Exports the first candidate of `type` with card row `row` after typing
    // `text` into field `field` of the card's parameter dialog.
    void Export(DialogProc proc, int type, int row, const char* paramDialog, int field, const char* text,
                const std::string& path)
    {
        RunExportDialog(
            proc, type,
            [row](kvDialog* dialog) {
                AppListBox_Select(row, AppGetControl(dialog, 224));
                Click(dialog, 353);
                AppListBox_Select(row, AppGetControl(dialog, 224));
                Click(dialog, DLG_OK);
            },
            {{paramDialog,
              [field, text](kvDialog* dialog) {
                  Type(dialog, field, text);
                  Click(dialog, DLG_OK);
              }}},
            path);
    }
};

TEST_F(IdFieldsTest, AnIdThatDoesNotFitStopsTheExportNamingTheCard)
{
    LoadShippedMacros({"fxna_pcomp", "fxdv_pcomp", "fxdv_pcompg", "fxdv_mat"});
    struct Case {
        const char* what;
        DialogProc proc;
        int type, row;
        const char* paramDialog;
        int field;
        const char* id;
        const char* message; // "" when the id fits
    };
    const Case cases[] = {
        {"NASTRAN property id", FeExportNastranDlgProc, IT_LAMINATE, 0, "FEPCOMPDLG", 506, "123456789",
         "Value 123456789 does not fit the 8-column id field of card PCOMP."},
        // The second layer's material id is 10^8.
        {"NASTRAN layer material id", FeExportNastranDlgProc, IT_LAMINATE, 0, "FEPCOMPDLG", 512, "99999999",
         "Value 100000000 does not fit the 8-column id field of card PCOMP."},
        {"Draventis global ply id", FeExportDraventisDlgProc, IT_LAMINATE, 1, "FEPCOMPGDLG", 1535, "99999999",
         "Value 100000000 does not fit the 8-column id field of card PCOMPG."},
        {"Draventis material id", FeExportDraventisDlgProc, IT_PLY, 0, "FEPCOMPDLG", 512, "-12345678",
         "Value -12345678 does not fit the 8-column id field of card MAT8."},
        {"the widest property id", FeExportDraventisDlgProc, IT_LAMINATE, 0, "FEPCOMPDLG", 506, "99999999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedMessages().clear();
        DeleteStoreItem(GetNthItem(0, IT_FEXPORT)); // each case on a new export's defaults
        const std::string path = scratch / "deck.bdf";
        std::filesystem::remove(path);
        Export(c.proc, c.type, c.row, c.paramDialog, c.field, c.id, path);
        const std::vector<std::string> lines = messages.Lines();
        if (*c.message == '\0') {
            EXPECT_EQ(lines, std::vector<std::string>{});
            std::vector<std::string> faults;
            const std::vector<Card> deck = ReadDeck(ReadDeckFile(path), faults);
            EXPECT_EQ(faults, std::vector<std::string>{});
            ASSERT_FALSE(deck.empty());
            EXPECT_EQ(Integer(deck[0].fields[0]), 99999999);
            continue;
        }
        ASSERT_GE(lines.size(), 2u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[lines.size() - 2].find(c.message), std::string::npos) << lines[lines.size() - 2];
        EXPECT_EQ(lines.back(), "Error running macro");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

} // namespace
