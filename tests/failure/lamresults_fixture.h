// Shared helpers of the laminate failure result tests: a laminate built from
// (ply, angle) layers with a layer result and a layer failure result per
// layer, a load response with a first-ply-failure laminate result, and an
// evaluation state filled by hand as the layer evaluation would leave it.
#pragma once

#include "laminate/laminate_fixture.h"

#include "failure/failure.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class LamResultsTest : public LaminateTest {
protected:
    // The class criteria the state evaluates with: VRL_FFuncN, NUD, NC, NCH,
    // NH, NADH.
    static constexpr int ClassCriteria[6] = {2, 5, 23, 23, 6, 23};

    void SetUp() override
    {
        LaminateTest::SetUp();
        savedState = activeFailureState;
        savedKindCount = resultKindCount;
        savedOutOfPlane = outOfPlane;
        activeFailureState = &state;
        plyA = MakePly("A");
        plyB = MakePly("B");
        loading = CreateStoreItem(IT_LOADING);
    }

    void TearDown() override
    {
        activeFailureState = savedState;
        resultKindCount = savedKindCount;
        outOfPlane = savedOutOfPlane;
        ReleaseLists();
        LaminateTest::TearDown();
    }

    void ReleaseLists()
    {
        for (Array** list : {&state.layers, &state.layerRFResults, &state.layerResults, &state.layerVarParts,
                             &state.layerConstParts, &state.firstFailureStrengths, &state.strengthsInUse,
                             &state.ilssByBottom, &state.ilssByTop})
            DeleteArray(list);
    }

    // A laminate of the layers (ply, angle, each ply's nominal thickness),
    // every layer with its result at 0 degrees and a first-ply failure result
    // for the loading; a load response at 0 degrees with the laminate failure
    // result of type FR_FPF_ONLY; the state holding all of them with kinds x
    // layers tables (minima undefined, modes "-", ranks 0).
    void Build(const std::vector<std::pair<Handle, double>>& layup, int kinds = 3)
    {
        laminate = MakeLaminate();
        for (const auto& [ply, angle] : layup)
            Layer(GetItemStringVar(VRP_Name, ply), angle);
        Mark(MOD_STOP);
        layers = Stack(laminate);
        int n = static_cast<int>(layers.size());
        resultKindCount = kinds;

        ReleaseLists();
        state = {};
        state.laminate = state.sourceLaminate = laminate;
        state.loading = loading;
        std::copy(std::begin(ClassCriteria), std::end(ClassCriteria), state.classDefaults);
        state.layerCount = n;
        state.fosVariable = state.fosConstant = 1.0;
        state.layers = CreateArray(n, SK_HND_TBL);
        state.layerRFResults = CreateArray(n, SK_HND_TBL);
        state.layerResults = CreateArray(n, SK_HND_TBL);
        state.layerVarParts = CreateArray(n, SK_HND_TBL);
        state.layerConstParts = CreateArray(n, SK_HND_TBL);
        state.firstFailureStrengths = CreateArray(n, SK_HND_TBL);
        state.strengthsInUse = CreateArray(n, SK_HND_TBL);
        state.ilssByBottom = CreateArray(n, SK_DBL_TBL);
        state.ilssByTop = CreateArray(n, SK_DBL_TBL);
        for (int i = 0; i < n; ++i) {
            Handle layer = layers[i];
            SetCurrentItem(layer);
            Handle result = CreateStoreItem(IT_LAYRES);
            SetItemDoubleVar(0.0, VRY_theta, result);
            Handle failure = CreateStoreItem(IT_LAYRESRF);
            SetItemHandleVar(VRY_fLoading, failure, loading);
            SetItemIntVar(VRY_FailureFunc, PlyFailureFunc(GetItemPtrVar(VRY_LhPly, layer)), failure);
            SetItemIntVar(VRY_ResType, FR_FPF_ONLY, failure);
            SetHandleArrayElem(i, state.layers, layer);
            SetHandleArrayElem(i, state.layerResults, result);
            SetHandleArrayElem(i, state.layerRFResults, failure);
            SetDoubleArrayElem(i, state.ilssByBottom, 0.0);
            SetDoubleArrayElem(i, state.ilssByTop, 0.0);
        }
        SetCurrentItem(laminate);
        response = CreateStoreItem(IT_LAMLRSP);
        SetItemHandleVar(VRL_hLoading, response, loading);
        SetItemDoubleVar(0.0, VRL_Ltheta, response);
        state.lamLoadResponse = response;
        state.lamResult = CreateResult(FR_FPF_ONLY);

        minima.assign(kinds, std::vector<double>(n, DBL_MAX));
        ranks.assign(kinds, std::vector<int>(n, 0));
        modes.clear();
        minimumRows.clear();
        rankRows.clear();
        modeRows.clear();
        for (int k = 0; k < kinds; ++k) {
            modes.emplace_back(new char[n > 0 ? n : 1][FAILURE_MODE_TEXT_SIZE]);
            for (int i = 0; i < n; ++i)
                std::snprintf(modes[k][i], FAILURE_MODE_TEXT_SIZE, "-");
            minimumRows.push_back(minima[k].data());
            rankRows.push_back(ranks[k].data());
            modeRows.push_back(modes[k].get());
        }
        state.layerMinRF = minimumRows.data();
        state.criticality = rankRows.data();
        state.modeTexts = modeRows.data();
    }

    // A laminate failure result of the state's class criteria under the load
    // response.
    Handle CreateResult(int resType)
    {
        const int* c = ClassCriteria;
        return LamResRFCreate(response, c[0], c[1], c[4], c[2], c[3], c[5], resType);
    }

    Handle FindResult(int resType)
    {
        const int* c = ClassCriteria;
        return LamFindResRF(response, c[0], c[1], c[4], c[2], c[3], c[5], resType);
    }

    void SetMinima(int kind, const std::vector<double>& values)
    {
        std::copy(values.begin(), values.end(), minima[kind].begin());
    }

    void SetMode(int kind, int layer, const char* text)
    {
        std::snprintf(modes[kind][layer], FAILURE_MODE_TEXT_SIZE, "%s", text);
    }

    Handle plyA = nullptr;
    Handle plyB = nullptr;
    Handle loading = nullptr;
    Handle laminate = nullptr;
    Handle response = nullptr;
    std::vector<Handle> layers;
    FailureEvalState state{};
    std::vector<std::vector<double>> minima;
    std::vector<std::vector<int>> ranks;
    std::vector<std::unique_ptr<char[][FAILURE_MODE_TEXT_SIZE]>> modes;
    std::vector<double*> minimumRows;
    std::vector<int*> rankRows;
    std::vector<char (*)[FAILURE_MODE_TEXT_SIZE]> modeRows;

private:
    FailureEvalState* savedState = nullptr;
    int savedKindCount = 3;
    int savedOutOfPlane = 0;
};
