// Shared helpers of the FE exchange tests: a case with plies and a laminate,
// the shipped NASTRAN output macros in the registry, and the dialogs of the
// folder driven headless (the editor driver's clicks and runs).
#pragma once

#include "feexchange/feexchange.h"

#include "analysis/analysis.h"
#include "editors/editor_driver.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "laminate/laminate_fixture.h"
#include "macro/macro.h"
#include "support/messages.h"
#include "support/scratch.h"

#include <string>

namespace fe_test {

using namespace editor_driver;

inline void Pick(kvDialog* dialog, int combo, int row)
{
    AppCombo_SetIndex(AppGetControl(dialog, combo), row);
    AppDispatchMessage(AnyWidget(dialog), combo, EV_COMBO_PICKED);
}

// A case with the plies "CFRP" and "GFRP" and the laminate "L" of four layers
// (0 CFRP, 45 GFRP, -45 GFRP, 90 CFRP); the folder's dialogs registered and
// every message recorded.
class FeExchangeTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        if (GetCurrentItem(IT_CASE) == nullptr)
            CreateStoreItem(IT_CASE);
        if (GetCurrentItem(IT_GENERAL) == nullptr)
            CreateStoreItem(IT_GENERAL);
        cfrp = MakePly("CFRP", {140e9, 10e9, 5e9, 0.3, 0.125e-3});
        SetItemDoubleVar(4e9, VRP_G_31, cfrp);
        SetItemDoubleVar(3e9, VRP_G_23, cfrp);
        SetItemDoubleVar(1600.0, VRP_rho, cfrp);
        gfrp = MakePly("GFRP", {40e9, 8e9, 4e9, 0.25, 0.25e-3});
        SetItemDoubleVar(4e9, VRP_G_31, gfrp);
        SetItemDoubleVar(3e9, VRP_G_23, gfrp);
        SetItemDoubleVar(2000.0, VRP_rho, gfrp);
        laminate = MakeLaminate("L");
        Layer("CFRP", 0.0);
        Layer("GFRP", 45.0);
        Layer("GFRP", -45.0);
        Layer("CFRP", 90.0);
        SetCurrentItem(laminate);
        LamRebuildPlyRefs();
        AssignPlyCodes(95);
        RebuildLaminateLayers(1, 0);
        RegisterFeExchangeDialogs();
        RegisterSharedDialogTemplates();
        ExportFolder = scratch.path();
    }

    void TearDown() override
    {
        AppHooks = AppHookTable();
        FreeMacroRegistry();
        MacroRegistryExists = false;
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.plies, &AnalysisSelection.values})
            DeleteArray(list);
        FreeAbaqusElementSets();
        FeImportDialogState = FeImportDialogStateData();
        ExportFileNameSlots[0] = "Korvan export.bdf";
        ExportFolder.clear();
        LaminateTest::TearDown();
    }

    // The shipped macros of the names (without ".kmf") as the registry.
    static void LoadShippedMacros(std::initializer_list<const char*> names)
    {
        MacroRegistry.clear();
        for (const char* name : names)
            MacroRegistry.push_back(
                MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/" + name + ".kmf", {}, {}});
        ASSERT_EQ(LoadMacroHeaders(static_cast<int>(MacroRegistry.size())), static_cast<int>(names.size()));
        MacroRegistryExists = true;
    }

    // Runs the export dialog of `proc` for `type`: the file dialog answers
    // `chosen`, the selection takes the first `count` candidates, `driver`
    // works the export dialog (posted messages delivered first) and `more`
    // drives the dialogs it opens. Returns the export dialog's end code.
    static int RunExportDialog(DialogProc proc, int type, Driver driver, Drivers more = {},
                               const std::string& chosen = "", int count = 1)
    {
        AppHooks.fileDialog = [chosen](const std::string&, const std::string&, const std::string&,
                                       const std::string&) { return chosen; };
        Drivers drivers = {{"SELECTDLG",
                            [count](kvDialog* dialog) {
                                for (int row = 0; row < count; ++row) {
                                    AppListBox_Select(row, AppGetControl(dialog, 106));
                                    Click(dialog, 220);
                                }
                                Click(dialog, DLG_OK);
                            }},
                           {"FEXPORTNASTRANDLG", [driver](kvDialog* dialog) {
                                AppDeliverPostedMessages();
                                driver(dialog);
                            }}};
        for (auto& [name, each] : more)
            drivers[name] = each;
        return RunDriven(drivers, [&] { return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", proc, type); });
    }

    MessageRecorder messages;
    ScratchFolder scratch;
    Handle cfrp = nullptr, gfrp = nullptr, laminate = nullptr;
};

} // namespace fe_test
