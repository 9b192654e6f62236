// Every export target on the shared frame reports a missing macro, a failing
// macro and a file it cannot write in the writer's words, and writes nothing.
#include "feexchange_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace fe_test;

class ExportFailuresTest : public FeExchangeTest {
protected:
    void TearDown() override
    {
        ExportFileNameSlots[1] = "Korvan export.unv";
        ExportFileNameSlots[3] = "Korvan export.ask";
        ExportFileNameSlots[4] = "Korvan export.inp";
        ExportFileNameSlots[11] = "Korvan export.fem";
        for (auto [slot, name] : {std::pair{5, "Korvan export.txt"}, {6, "Korvan export.neu"},
                                  {8, "Korvan export.py"}, {12, "Korvan export.csv"}})
            ExportFileNameSlots[slot] = name;
        FeExchangeTest::TearDown();
    }
};

TEST_F(ExportFailuresTest, EachTargetTellsTheFailureAndWritesNothing)
{
    struct Target {
        const char* name;
        DialogProc proc;
        const char* viewType; // of the first laminate entry
        const char* missing;  // the target's own message for a missing macro
    };
    const Target targets[] = {
        {"ABAQUS", FeExportAbaqusDlgProc, "fxab_lshell", "No output macro for ABAQUS LAYERED SHELL"},
        {"Draventis", FeExportDraventisDlgProc, "fxdv_pcomp", "No output macro for Draventis laminates"},
        {"ANSYS ACP", FeExportAcpDlgProc, "fxacp_sublam", "No output macro for ANSYS ACP sub laminates"},
        {"RadTherm", FeExportRadthermDlgProc, "fxrt_laminate", "No output macro for RadTherm laminates"},
        {"MSC.Laminate Modeler", FeExportLaminateModelerDlgProc, "fxlamod", "No output macro for MSC.Laminate Modeler"},
        {"NISA", FeExportNisaDlgProc, "fxni_nktp32", "No output macro for NISA NKTP32"},
        {"ASKA", FeExportAskaDlgProc, "fxas_layer", "No output macro for ASKA LAYERED"},
        {"I-DEAS", FeExportIdeasDlgProc, "fxid_laminate", "No output macro for I-DEAS laminates"},
    };
    const std::string old = scratch.Write("old.out", "previous export\n");
    const std::string locked = scratch / "no such folder/x.out";
    struct Failure {
        const char* what;
        const char* body; // null: no macro of the entry
        std::string chosen;
        std::vector<std::string> messages; // "" stands for the target's own message
    };
    const Failure failures[] = {
        {"missing macro", nullptr, old, {"", "Error running macro"}},
        // A choice nobody can answer ends the run without a page.
        {"failing macro", "select \"Values\"\nlaminate.h \"first\"\nselectend\nfor.select\nselect.text\nforend.select\n",
         old, {"Error running macro"}},
        // A run that stops on an error leaves a page showing it: no file.
        {"id that does not fit", "\"CARD    \" format nastranid ( 123456789 )\n", old,
         {"Value 123456789 does not fit the 8-column id field of card CARD.", "Error running macro"}},
        {"unwritable file", "\"x\"\n", locked, {locked + ": No such file or directory"}},
        // A macro whose include file is missing does not compile.
        {"missing include", "include no_such_part.kmi\n", old, {"Error running macro"}},
    };
    for (const Target& target : targets)
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(target.name) + ", " + failure.what);
            RecordedMessages().clear();
            if (failure.body != nullptr) {
                const std::string text = std::string("menuid fxlaminates\ntitle \"t\"\ntype ") + target.viewType +
                                         "\n" + failure.body;
                MacroRegistry = {MacroFileEntry{0, -1, scratch.Write("m.kmf", text), {}, {}}};
                LoadMacroHeaders(1);
            } else {
                MacroRegistry.clear();
            }
            MacroRegistryExists = true;
            AppHooks.fileDialog = [&](const std::string&, const std::string&, const std::string&,
                                      const std::string&) { return failure.chosen; };
            const int end = RunDriven({{"SELECTDLG",
                                        [](kvDialog* dialog) {
                                            AppListBox_Select(0, AppGetControl(dialog, 106));
                                            Click(dialog, 220);
                                            Click(dialog, DLG_OK);
                                        }},
                                       {"FEXPORTNASTRANDLG",
                                        [](kvDialog* dialog) {
                                            AppDeliverPostedMessages();
                                            Click(dialog, DLG_OK);
                                        }}},
                                      [&] { return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", target.proc, IT_LAMINATE); });
            EXPECT_EQ(end, DLG_OK);
            std::vector<std::string> expected = failure.messages;
            for (std::string& line : expected)
                if (line.empty())
                    line = target.missing;
            // The run's own note of a failing macro may come first.
            const std::vector<std::string> lines = messages.Lines();
            ASSERT_GE(lines.size(), expected.size()) << ::testing::PrintToString(lines);
            EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()), expected);
            EXPECT_LE(lines.size(), expected.size() + 1) << ::testing::PrintToString(lines);
            std::ifstream in(old);
            std::stringstream kept;
            kept << in.rdbuf();
            EXPECT_EQ(kept.str(), "previous export\n");
            EXPECT_FALSE(std::filesystem::exists(locked));
        }
}

} // namespace
