// A small case for the applicability tests: two plies A and B, a laminate L1
// of both, a mechanical loading, the analysis selection holding them, and the
// NOTE lists of a batch run recorded.
#pragma once

#include "laminate/laminate_fixture.h"
#include "support/messages.h"

#include "analysis/analysis.h"
#include "failure/failure.h"

#include <cfloat>

#include <memory>
#include <string>
#include <vector>

class ApplicabilityTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        recorder = std::make_unique<MessageRecorder>();
        CreateStoreItem(IT_CASE);
        options = GetCurrentItem(IT_GENERAL);
        for (int var : {VRG_Wrinkling, VRG_DLF, VRG_MultipleCrit, VRG_check_quiet, VRG_ntc_lrsp,
                        VRG_bjAdhesiveModel, VRG_crp_resitem})
            SetItemIntVar(var, 0, options);
        for (int var : {VRG_env_temp, VRG_env_moist})
            SetItemDoubleVar(DBL_MAX, var, options);
        SetItemIntVar(VRG_FFuncNUD, CRIT_MAX_STRESS, options);
        plyA = MakePly("A");
        SetItemIntVar(VRP_Physical, 4, plyA);
        SetItemIntVar(VRP_Mechanical, 4, plyA);
        SetItemIntVar(VRP_Reinforcement, 1, plyA);
        plyB = MakePly("B");
        SetItemIntVar(VRP_Physical, 0, plyB);
        laminate = BuildLaminate("L1", {"A", "B"});
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        constantPart = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, LOAD_PART_CONSTANT, constantPart);
        SetItemIntVar(VRD_Choice, LOADING_A, constantPart);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, constantPart);
        SetItemDoubleVar(1000.0, VRD_f1, constantPart);
        SetSurface(constantPart, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX);
        Select(&AnalysisSelection.laminates, {laminate});
        Select(&AnalysisSelection.plies, {plyA});
        Select(&AnalysisSelection.loadings, {loading});
    }

    void TearDown() override
    {
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.plies, &AnalysisSelection.loadings,
                             &AnalysisSelection.fibers, &AnalysisSelection.matrices})
            DeleteArray(list);
        recorder.reset();
        LaminateTest::TearDown();
    }

    // A new laminate of one layer per ply name, finished (ply references and
    // stack built).
    static Handle BuildLaminate(const char* name, const std::vector<const char*>& plies)
    {
        Handle item = MakeLaminate(name);
        for (const char* ply : plies)
            Layer(ply, 0.0);
        Mark(MOD_STOP);
        return item;
    }

    static void Select(Array** list, const std::vector<Handle>& items)
    {
        DeleteArray(list);
        *list = Handles(items);
    }

    static void SetSurface(Handle part, double tt, double tb, double mt, double mb)
    {
        SetItemDoubleVar(tt, VRD_tt, part);
        SetItemDoubleVar(tb, VRD_tb, part);
        SetItemDoubleVar(mt, VRD_mt, part);
        SetItemDoubleVar(mb, VRD_mb, part);
    }

    // The recorded NOTE lists: each starts with the "Notes:" warning.
    static std::vector<std::vector<std::string>> NoteLists()
    {
        std::vector<std::vector<std::string>> lists;
        for (const std::string& line : MessageRecorder::Lines()) {
            if (line == "Notes:")
                lists.emplace_back();
            else if (!lists.empty())
                lists.back().push_back(line);
        }
        return lists;
    }

    static std::string Txi(int id) { return GetTxiText(id); }

    std::unique_ptr<MessageRecorder> recorder;
    Handle options = nullptr;
    Handle plyA = nullptr;
    Handle plyB = nullptr;
    Handle laminate = nullptr;
    Handle loading = nullptr;
    Handle constantPart = nullptr;
};
