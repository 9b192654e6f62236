// What the laminate failure results (lamresults.cpp) share with the results
// left pending under a load response (lampending.cpp): the variables of a
// laminate failure result by kind, the images of pending results, the texts
// lent to the image of a pending first-ply result, and the block the
// combination of result types leaves its results in. Used only in this
// folder.
#pragma once

#include "failure/failure.h"
#include "failure/fpf_internal.h"

#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ForStoreLayout behind a look at the store's layout generation made here:
// the lists are asked for only when the layout has changed since they were
// last taken (the generation only grows), and are then those it gives.
template <typename Lists>
[[gnu::always_inline]] inline const Lists& LayoutLists()
{
    static const Lists* taken = nullptr;
    static uint64_t takenFor = 0;
    const uint64_t now = StoreLayoutGeneration();
    if (taken == nullptr || takenFor != now) [[unlikely]] {
        taken = &ForStoreLayout<Lists>();
        takenFor = now;
    }
    return *taken;
}

// The laminate failure result variables of one result kind.
struct LamKindVars {
    int rf, ms, invRf;
    int mode, mode2;
    int critLayers, critLay;
};

// By result kind: "_v", "_c", none, "_vc", "_r".
inline constexpr LamKindVars LamVars[MAX_RESULT_KINDS] = {
    {VRL_RF_v, VRL_MS_v, VRL_invRF_v, VRL_FailureMode_v, VRL_FailureM2_v, VRL_CritLayers_v, VRL_CritLay_v},
    {VRL_RF_c, VRL_MS_c, VRL_invRF_c, VRL_FailureMode_c, VRL_FailureM2_c, VRL_CritLayers_c, VRL_CritLay_c},
    {VRL_RF, VRL_MS, VRL_invRF, VRL_FailureMode, VRL_FailureM2, VRL_CritLayers, VRL_CritLay},
    {VRL_RF_vc, VRL_MS_vc, VRL_invRF_vc, VRL_FailureMode_vc, VRL_FailureM2_vc, VRL_CritLayers_vc,
     VRL_CritLay_vc},
    {VRL_RF_r, VRL_MS_r, VRL_invRF_r, VRL_FailureMode_r, VRL_FailureM2_r, VRL_CritLayers_r, VRL_CritLay_r},
};

// The failure mode of an interlaminar shear failure and the marker of "none".
inline constexpr const char* NoText = "-";

// The reserve factor, margin and inverse variables of a laminate failure
// result per kind, and those of every kind in kind order, for the store's
// layout.
struct LamRFLists {
    std::vector<DoubleVarList<3>> kinds;
    DoubleVarList<3 * MAX_RESULT_KINDS> all{AllVars().data()};
    // The variables of all in their order, and whether each lies at its
    // place in a laminate failure result (DirectPlace).
    std::array<int, 3 * MAX_RESULT_KINDS> allVars = AllVars();
    std::array<bool, 3 * MAX_RESULT_KINDS> allDirect{};

    LamRFLists()
    {
        for (const LamKindVars& vars : LamVars) {
            const int list[3] = {vars.rf, vars.ms, vars.invRf};
            kinds.emplace_back(list);
        }
        for (size_t v = 0; v < allVars.size(); ++v)
            allDirect[v] = DirectPlace(IT_LAMRESRF, allVars[v], SK_DOUBLE) >= 0;
    }

    static std::array<int, 3 * MAX_RESULT_KINDS> AllVars()
    {
        std::array<int, 3 * MAX_RESULT_KINDS> vars;
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            vars[3 * k] = LamVars[k].rf;
            vars[3 * k + 1] = LamVars[k].ms;
            vars[3 * k + 2] = LamVars[k].invRf;
        }
        return vars;
    }
};

// The two descriptions of the critical layers of a kind: VRL_CritLay and
// VRL_CritLayers, with the code of their content and what they were made of
// when they may be used again: the version of the stack (StateStack) and the
// critical layers (bit i for layer i). They depend on nothing else where the
// layers have one ply and not every layer is critical.
struct CriticalLayerTexts {
    char last[32] = "-";
    std::string layers;
    uint64_t code = 0;
    bool reusable = false;
    uint64_t stackVersion = 0;
    uint64_t critical = 0;
};

// The four texts of a kind's laminate failure values.
inline std::array<int, 4> KindTextVars(int kind)
{
    const LamKindVars& vars = LamVars[kind];
    return {vars.mode, vars.mode2, vars.critLayers, vars.critLay};
}

// ---- combined results left pending ----
//
// The results that CombineResultTypes creates when none of its later steps
// reads or changes them (FR_FPF as a copy of FR_FPF_ONLY, a reset FR_ILSS
// and FR_WRINK) are left pending under the load response
// (MarkChildrenPending): each is kept as its image, the values it gets, and
// created from it on the first read of the response's children, as
// CreateLamResultCopy would have created it then.

// The image of a pending result: the class criteria in the order of
// classDefaults, the result type, and reset values or the texts (in the
// order of KindTextVars) and the RF, MS and 1/RF of every kind copied of a
// result. Only the texts and values whose bits are set are written to the
// item (bit 4 k + t of texts[k][t], bit i of values[i]); the others keep
// what a new item holds, which the values not written hold too. The copy
// of an earlier image of its block (copyOf, else -1) holds none of its own:
// it gets every text and value of that image, as CopiedImageText gives the
// texts, when it is created.
struct LamResultImage {
    int criteria[6];
    int resType;
    bool reset;
    int copyOf;
    uint32_t textsSet;
    uint32_t valuesSet;
    std::string texts[MAX_RESULT_KINDS][4];
    uint64_t textCodes[MAX_RESULT_KINDS][4] = {}; // of texts (NewTextCode), 0 for none
    double values[3 * MAX_RESULT_KINDS];
};


// The first-ply result (FR_FPF_ONLY) of an evaluation left pending as the
// image `index` of its load response's block: the steps of the evaluation
// write into the image while it is pending (PendingFirstPlyImage); created
// before the evaluation ends, the item becomes the state's lamResult.
struct LamResultBlock;
struct PendingFirstPly {
    FailureEvalState* state = nullptr;
    Handle response = nullptr;
    int index = -1;
    LamResultBlock* block = nullptr; // the block it was left in
};

// The texts of every kind that the critical-layer step and the laminate RF
// step give the image of a first-ply result left pending, lent to the image:
// held as where they are, and written into the image (as SetImageText and
// SetImageModes write them) when that may change or when the image is
// created; forgotten with the image when its block is given up or emptied,
// as nothing reads them then. The critical-layer texts are the step's
// descriptions of its stack (StateStack::texts), which the next step
// rewrites (CriticalLayersStep writes lent texts first, as does the end of
// the stack's thread); the modes are cells of the state's mode rows (or
// NoText), which stay until the state's tables are taken again or freed
// (SettleKeptModeRows). One image at a time lends texts: block is null while
// none does.
struct LentImageTexts {
    LamResultBlock* block = nullptr;
    int index = -1;
    int criticalKinds = 0; // kinds whose critical-layer texts are lent
    int modeKinds = 0;     // kinds whose modes are lent
    const CriticalLayerTexts* critical[MAX_RESULT_KINDS] = {};
    const char* modes[MAX_RESULT_KINDS] = {};
};

// The places of the four texts of every kind (KindTextVars) in a laminate
// failure result, when each is read at its place (no getter or setter
// callback); the texts are then read as the accessor reads them.
struct LamTextPlaces {
    int owner = -1;
    int places[MAX_RESULT_KINDS][4] = {};

    LamTextPlaces()
    {
        int type = GetVarDef(LamVars[0].mode)->ownerType;
        bool direct = true;
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            int t = 0;
            for (int var : KindTextVars(k)) {
                places[k][t] = DirectPlace(type, var, SK_STRING);
                direct = direct && places[k][t] >= 0;
                ++t;
            }
        }
        owner = direct ? type : -1;
    }

    bool In(Handle item) const { return item != nullptr && item->type == owner; }

    const char* Text(Handle item, int kind, int t) const
    {
        return *reinterpret_cast<const char* const*>(reinterpret_cast<const char*>(item) + places[kind][t]);
    }
};

// The block that the results left pending in a row by CombineResultTypes go
// to: the current load response's block at the end of its children, found
// by the first of them; nothing is appended to the response between them.
struct PendingResultsTarget {
    Handle response = nullptr;
    LamResultBlock* block = nullptr;
};

extern PendingFirstPly pendingFirstPly;
extern LentImageTexts lentImageTexts;

// A new code for a text (never 0, which stands for none).
uint64_t NewTextCode();

// The image of the state's first-ply result while it is pending; null when
// it is an item or none.
LamResultImage* PendingFirstPlyImage(const FailureEvalState* state);

// Writes the lent texts into their image, in the order the steps write
// them, which they then no longer are.
void SettleLentImageTexts();

// The lent texts of the image of the pending first-ply result, those lent
// to another image written first.
LentImageTexts& ImageTextsToLend();

// CreateLamResultCopy, or with pending the result left pending at the end of
// the current load response's children (null comes back then), in the block
// of target, which the first of a row of them finds.
Handle NewLamResult(Handle source, int copy, int type, bool pending, PendingResultsTarget& target);
