// A small case for the tests of the macro vocabulary: two plies, two
// laminates of three layers, two loads and an angle list, with the analysis
// selection pointing at the laminates and loads.
#pragma once

#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "macro/words_internal.h"

class MacroWordsTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        carbon = MakePly("CE");
        glass = MakePly("GE", {38.6e9, 8.27e9, 4.14e9, 0.26, 0.25e-3});
        first = BuildLaminate("L1", {{"CE", 0.0}, {"GE", 45.0}, {"CE", 90.0}});
        second = BuildLaminate("L2", {{"GE", 30.0}, {"GE", -30.0}, {"CE", 0.0}});
        loadA = MakeLoad("A", 1000.0);
        loadB = MakeLoad("B", 2000.0);
        AnalysisSelection.laminates = Handles({first, second});
        AnalysisSelection.loadings = Handles({loadA, loadB});
        AnalysisSelection.values = Doubles({0.0, 45.0});
        ResetMacroLoopState(loops);
    }

    void TearDown() override
    {
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.loadings, &AnalysisSelection.values,
                             &AnalysisSelection.plies})
            DeleteArray(list);
        LaminateTest::TearDown();
    }

    struct LayerSpec {
        const char* ply;
        double theta;
    };

    static Handle BuildLaminate(const char* name, std::initializer_list<LayerSpec> layers)
    {
        Handle laminate = MakeLaminate(name);
        for (const LayerSpec& layer : layers)
            Layer(layer.ply, layer.theta);
        RebuildLaminateLayers(1, 0);
        return laminate;
    }

    // A load of type 2 (forces and moments) with N_x in its variable part.
    static Handle MakeLoad(const char* name, double nx)
    {
        Handle load = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, load, name);
        SetItemIntVar(VRD_Type, 2, load);
        SetCurrentItem(load);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, 0, part);
        SetItemDoubleVar(nx, VRD_f1, part);
        return load;
    }

    // Runs a loop to its end and returns what `probe` read on each pass.
    template <typename Probe>
    auto Walk(int loop, Probe probe)
    {
        std::vector<decltype(probe())> seen;
        for (int more = MacroLoopStart(loops, loop); more == 1; more = MacroLoopNext(loops, loop))
            seen.push_back(probe());
        return seen;
    }

    Handle carbon = nullptr, glass = nullptr, first = nullptr, second = nullptr, loadA = nullptr, loadB = nullptr;
    MacroLoopState loops;
};
