// Shared helpers of the FE exchange tests: a case with plies and a laminate,
// the shipped NASTRAN output macros in the registry, and the dialogs of the
// folder driven headless, each shown dialog handed to the driver of its
// template.
#pragma once

#include "feexchange/feexchange.h"

#include "analysis/analysis.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "laminate/laminate_fixture.h"
#include "macro/macro.h"
#include "support/messages.h"
#include "support/scratch.h"

#include <functional>
#include <map>
#include <string>

namespace fe_test {

using Driver = std::function<void(kvDialog*)>;
using Drivers = std::map<std::string, Driver>;

inline int Click(kvDialog* dialog, int id, int event = EV_CLICKED)
{
    return AppDispatchMessage(AnyWidget(dialog), id, event);
}

inline void Type(kvDialog* dialog, int id, const std::string& text)
{
    AppEdit_SetText(text.c_str(), AppGetControl(dialog, id));
}

inline std::string Text(kvDialog* dialog, int id)
{
    return AppGetText(AppGetControl(dialog, id));
}

inline void Pick(kvDialog* dialog, int combo, int row)
{
    AppCombo_SetIndex(AppGetControl(dialog, combo), row);
    Click(dialog, combo, EV_COMBO_PICKED);
}

// Runs `run` while every dialog shown goes to the driver of its template (a
// template may be shown several times: its driver is called each time); one
// without a driver is closed.
template <typename Run>
auto RunDriven(Drivers drivers, Run run)
{
    AppHooks.dialogShown = [drivers](kvDialog* dialog) {
        const auto driver = drivers.find(dialog->templateName);
        if (driver != drivers.end())
            driver->second(dialog);
        else
            AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
    };
    const auto result = run();
    AppHooks.dialogShown = nullptr;
    return result;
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

    MessageRecorder messages;
    ScratchFolder scratch;
    Handle cfrp = nullptr, gfrp = nullptr, laminate = nullptr;
};

} // namespace fe_test
