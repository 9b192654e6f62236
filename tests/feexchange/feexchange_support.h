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

#include <cstdlib>
#include <string>

namespace fe_test {

using namespace editor_driver;

inline void Pick(kvDialog* dialog, int combo, int row)
{
    AppCombo_SetIndex(AppGetControl(dialog, combo), row);
    AppDispatchMessage(AnyWidget(dialog), combo, EV_COMBO_PICKED);
}

// First-ply failure limits of a ply: stresses (Pa) and strains, in the order
// Xt Xc Yt Yc S.
struct Limits {
    double stress[5];
    double strain[5];
};
inline const Limits CfrpLimits{{2000e6, 1500e6, 50e6, 200e6, 70e6}, {0.014, 0.011, 0.005, 0.02, 0.014}};
inline const Limits GfrpLimits{{1000e6, 700e6, 40e6, 150e6, 60e6}, {0.025, 0.0175, 0.005, 0.019, 0.015}};
inline const int StressLimitVars[5] = {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s6};
inline const int StrainLimitVars[5] = {VRS_e1t, VRS_e1c, VRS_e2t, VRS_e2c, VRS_e6};

// A case with the plies "CFRP" and "GFRP" (each with its first-ply failure
// limits) and the laminate "L" of four layers (0 CFRP, 45 GFRP, -45 GFRP,
// 90 CFRP); the folder's dialogs registered and every message recorded.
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
        AddLimits(cfrp, CfrpLimits);
        gfrp = MakePly("GFRP", {40e9, 8e9, 4e9, 0.25, 0.25e-3});
        SetItemDoubleVar(4e9, VRP_G_31, gfrp);
        SetItemDoubleVar(3e9, VRP_G_23, gfrp);
        SetItemDoubleVar(2000.0, VRP_rho, gfrp);
        AddLimits(gfrp, GfrpLimits);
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

    // Gives the current ply `ply` a first-ply failure strength set.
    static void AddLimits(Handle ply, const Limits& limits)
    {
        Handle strength = CreateStoreItem(IT_STRESS);
        ASSERT_NE(strength, nullptr);
        ASSERT_EQ(strength->parent, ply);
        SetItemIntVar(VRS_Type, 1, strength);
        for (int k = 0; k < 5; ++k) {
            SetItemDoubleVar(limits.stress[k], StressLimitVars[k], strength);
            SetItemDoubleVar(limits.strain[k], StrainLimitVars[k], strength);
        }
    }

    // The shipped macros of the names (without ".kmf") as the registry; the
    // folder of the shipped macros is the macro path, where their includes are.
    static void LoadShippedMacros(std::initializer_list<const char*> names)
    {
        {
            ScratchFolder home;
            home.Write("korvanrc", "MacroPath=\"" + std::string(KORVAN_BIN_DIR) + "/macros\"\n");
            const char* old = std::getenv("HOME");
            const std::string saved = old != nullptr ? old : "";
            ::setenv("HOME", home.path().c_str(), 1);
            ReadSettingsFile();
            if (old != nullptr)
                ::setenv("HOME", saved.c_str(), 1);
            else
                ::unsetenv("HOME");
        }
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

    // The failure limits the fixture gave `ply`.
    const Limits& LimitsOf(Handle ply) const { return ply == cfrp ? CfrpLimits : GfrpLimits; }

    MessageRecorder messages;
    ScratchFolder scratch;
    Handle cfrp = nullptr, gfrp = nullptr, laminate = nullptr;
};

} // namespace fe_test
