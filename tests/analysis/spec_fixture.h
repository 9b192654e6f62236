// A case for the specification dialogs: the applicability case (laminate L1
// of plies A and B, loading P1), the dialogs registered, a macro registry of
// the tests' own and the modeless dialog under test captured at opening.
#pragma once

#include "applicability_fixture.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SpecDialogTest : public ApplicabilityTest {
protected:
    void SetUp() override
    {
        ApplicabilityTest::SetUp();
        RegisterLaminateSpecDialogs();
        RegisterSharedDialogTemplates();
        ResetLaminateSpecDialogs();
        Opened() = nullptr;
        SetItemStringVar(VRD_Name, loading, "P1");
        for (int var : {VRG_FoSc, VRG_FoSv, VRG_SF_l, VRG_SF_g})
            SetItemDoubleVar(1.0, var, options);
        SetItemIntVar(VRG_IsComputed, 1, options);
        MacroRegistry.clear();
        MacroRegistryExists = true;
    }

    void TearDown() override
    {
        CloseOpened();
        AppDeliverPostedMessages();
        AnalysisSpecDialogClosed();
        AppHooks.dialogShown = nullptr;
        MacroRegistry.clear();
        MacroRegistryExists = false;
        ResetLaminateSpecDialogs();
        for (int kind : {26, 34, 49, 62}) {
            RegisterAnalysisSpecDialog(kind, nullptr);
            RegisterAnalysisSpecOpener(kind, nullptr);
        }
        // The options dialog's OK keeps the options new cases copy.
        if (OptionsDefaultsItem != nullptr) {
            FreeItem(OptionsDefaultsItem);
            OptionsDefaultsItem = nullptr;
        }
        DeleteArray(&AnalysisSelection.values);
        ApplicabilityTest::TearDown();
    }

    static kvDialog*& Opened()
    {
        static kvDialog* dialog = nullptr;
        return dialog;
    }

    // Opens the dialog of the template modelessly with the procedure,
    // keeping the dialog.
    template <DialogProc Proc>
    static int Capture(kvDialog* dialog, int code, intptr_t value)
    {
        if (code == MSG_INIT)
            Opened() = dialog;
        return Proc(dialog, code, value);
    }

    // Closes the kept dialog while it is open (releasing its menu lock).
    static void CloseOpened()
    {
        if (Opened() != nullptr && AppGetClosedCode(Opened()) == 0)
            AppDispatchMessage(AnyWidget(Opened()), MSG_CLOSE, 0);
    }

    // One dialog at a time: one an earlier step left open closes first.
    template <DialogProc Proc>
    static kvDialog* Open(const char* name, int itemType)
    {
        CloseOpened();
        AppOpenModelessDialog(name, "test", Capture<Proc>, itemType);
        return Opened();
    }

    static void Click(int id)
    {
        AppDispatchMessage(AnyWidget(Opened()), id, EV_CLICKED);
    }

    // A radio button or check box as a person clicks it: checked, then its
    // event.
    static void Press(int id, int checked = 1)
    {
        AppSetCheck(Opened(), id, checked);
        Click(id);
    }

    static void Type(int id, const char* text)
    {
        AppEdit_SetText(text, AppGetControl(Opened(), id));
        AppDispatchMessage(AnyWidget(Opened()), id, EV_EDIT_FOCUS_OUT);
    }

    static std::string Text(int id) { return AppGetText(AppGetControl(Opened(), id)); }
    static int Enabled(int id) { return AppIsWidgetEnabled(AppGetControl(Opened(), id)); }
    static int Checked(int id) { return DlgIsChecked(Opened(), id); }
    static std::vector<std::string> ListRows(int id) { return DlgGetListStrings(AppGetControl(Opened(), id)); }
    static bool Focused(kvDialog* dialog, int id) { return AppGetFocusControl(dialog) == AppGetControl(dialog, id); }

    // The combo texts of control 1137.
    static std::vector<std::string> MacroTitles()
    {
        std::vector<std::string> titles;
        kvWidget* combo = AppGetControl(Opened(), 1137);
        for (int i = 0; i < AppCombo_Count(combo); ++i) {
            AppCombo_SetIndex(combo, i);
            titles.push_back(AppCombo_GetText(combo).value_or(""));
        }
        return titles;
    }

    static void AddMacro(int slot, int viewType, const char* title, const std::string& path = "")
    {
        MacroFileEntry entry;
        entry.menuSlot = slot;
        entry.viewType = viewType;
        entry.title = title;
        entry.path = path;
        MacroRegistry.push_back(entry);
    }

    // Runs the modal dialogs that open next through the drivers, in order.
    static void DriveModals(std::vector<std::function<void(kvDialog*)>> drivers)
    {
        auto queue = std::make_shared<std::vector<std::function<void(kvDialog*)>>>(std::move(drivers));
        AppHooks.dialogShown = [queue](kvDialog* dialog) {
            if (queue->empty())
                return;
            auto driver = queue->front();
            queue->erase(queue->begin());
            driver(dialog);
        };
    }

    bool Said(const std::string& text) const
    {
        for (const std::string& line : MessageRecorder::Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    int OptionInt(int var) const { return GetItemIntVar(options, var); }

    // The first-ply failure reserve factor of the laminate under the
    // fixture's loading, computed directly; the laminate is deleted after.
    double DirectRF(Handle laminate) const
    {
        SetCurrentItem(laminate);
        LamAssignFailureFuncs();
        SetCurrentItem(loading);
        EvaluateVar(VRL_RF);
        const double rf = GetDoubleVar(VRL_RF);
        DeleteStoreItem(laminate);
        return rf;
    }

    // A variable part of the in-plane forces N_x and N_y alone, added to the
    // loading.
    static Handle AddVariableForces(Handle load, double nx, double ny)
    {
        SetCurrentItem(load);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, part);
        SetItemIntVar(VRD_Choice, LOADING_A, part);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, part);
        SetItemDoubleVar(nx, VRD_f1, part);
        SetItemDoubleVar(ny, VRD_f2, part);
        SetSurface(part, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX);
        return part;
    }
};
