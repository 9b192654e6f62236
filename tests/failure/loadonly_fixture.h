// A sequence of edits, first-ply-failure runs and readers played twice, each
// time in a fresh store, once with the load-only path of the run switched off
// and once with it on, and what readers see after each step: the current
// items, the finders' answers, the children walked both ways and counted, the
// saved case file, every value of the laminate's items and the loadings (of
// the whole case after the last step), and the item types whose change counts
// moved in the edit, the run and the reading. Serials are never compared: the
// two plays run one after the other in one program, so every item of the
// second carries another serial than its twin, and a serial that reached a
// file or a value would show as a difference.
#pragma once

#include "laminate/shear_fixture.h"

#include "casefile/casefile.h"
#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "gui/gui.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <array>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A value read of an item, as bits (a text or a place hashed), with the
// item's place in the list read, its type and the variable (-1: the item's
// parent).
struct LoadOnlyValue {
    uint64_t bits;
    int item, type, var;
    bool operator==(const LoadOnlyValue&) const = default;
};
using LoadOnlyValues = std::vector<LoadOnlyValue>;

// What readers see after one step. A step whose results nobody reads holds
// only the change counts and the current items as they are, without a walk.
struct LoadOnlyView {
    std::vector<std::string> moved;    // "edit|run|read TYPE" for each type whose count moved
    std::vector<std::string> current;  // each type's current item after the run: type, parent type, live
    std::vector<std::string> finders;  // what each finder answered, items by place in the tree
    std::vector<std::string> walks;    // children of each load response and layer result, forward and back
    std::vector<std::string> counts;   // children of each result type under them, counted
    LoadOnlyValues values;             // every value of the laminate's items and the loadings
    LoadOnlyValues copied;             // every value of a copy of the laminate
    std::vector<std::string> tree;     // after the last step: every value of the case (Snapshot)
    std::vector<std::string> seen;     // and its raw bits and handles by place (CaseSeen)
    std::string file;                  // the saved case file, run lines masked
};

// The first value where two lists differ: its item (by place in the list)
// and variable.
// The lay-up's angles the given number of times over.
inline std::vector<double> Repeated(const std::vector<double>& angles, int times)
{
    std::vector<double> all;
    for (int n = 0; n < times; ++n)
        all.insert(all.end(), angles.begin(), angles.end());
    return all;
}

inline std::string FirstDifference(const LoadOnlyValues& a, const LoadOnlyValues& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i].bits != b[i].bits || a[i].item != b[i].item || a[i].var != b[i].var) {
            if (a[i].item < 0 || b[i].item < 0)
                return "\n  items: " + std::to_string(a[i].item) + " and " + std::to_string(b[i].item) +
                       ", texts held twice: " + std::to_string(a[i].bits) + " and " + std::to_string(b[i].bits);
            const VarDef* def = a[i].var >= 0 ? GetVarDef(a[i].var) : nullptr;
            auto text = [&](uint64_t bits) {
                return def != nullptr && (def->kind == SK_DOUBLE || def->kind == SK_MAT3 || def->kind == SK_MAT6)
                           ? Hex(std::bit_cast<double>(bits))
                           : std::to_string(bits);
            };
            return "\n  item " + std::to_string(a[i].item) + " " + ItemTypes[a[i].type].name + " " +
                   (def != nullptr ? def->name : "parent") + ": " + text(a[i].bits) + " and " + text(b[i].bits);
        }
    return "\n  " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " values";
}

// The order in which the readers of a step meet the run's results.
// DeleteFirst deletes the load responses' items below the laminate first;
// CopyFirst copies the laminate first (the copy's values are read, then it
// is freed). FirstPlyAlone finds the laminate's first-ply result of the
// loading and reads its reserve factors, and nothing else, as a loop over
// load cases does after each run. OneLayerAlone walks the children of the
// middle layer result of the stack and reads their values, and nothing
// else: that layer's pending items are made, the other layers' stay
// pending for the next edit to drop.
enum class LoadOnlyReader {
    None,
    ResponseFirst,
    LayerFirst,
    SaveFirst,
    CountFirst,
    DeleteFirst,
    CopyFirst,
    FirstPlyAlone,
    OneLayerAlone
};

class LoadOnlyRunTest;

// One step: an edit (or NoEdit), a run or none, then the readers.
struct LoadOnlyStep {
    const char* what;
    void (LoadOnlyRunTest::*edit)();
    bool run;
    LoadOnlyReader reader;
};

// A sequence of steps on a new case of the criterion and lay-up.
struct LoadOnlySequence {
    const char* what;
    int criterion;
    std::vector<double> angles;
    std::vector<LoadOnlyStep> steps;
};

class LoadOnlyRunTest : public ResponseTest {
protected:
    void TearDown() override
    {
        SetLoadOnlyRunsOn(true);
        CaseReadContext = CRC_UNSET;
        FreeOptionDefaults();
        ResponseTest::TearDown();
    }

public:
    // ---- edits, each as an editor leaves it ----

    void NoEdit() {}

    void VariableLoad() { LoadEdit(variablePart, VariableResultants()); }
    void ConstantLoad() { LoadEdit(constantPart, ConstantResultants()); }
    // The variable part's first force alternating between two values, the
    // rest of the load as it is.
    void AlternatingLoad()
    {
        SetItemDoubleVar(round++ % 2 == 0 ? 2.1e5 : 2.0e5, VRD_f1, variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
    }
    void BothLoads()
    {
        SetResultants(variablePart, VariableResultants());
        SetResultants(constantPart, ConstantResultants());
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
    }
    // Variable loads of one kind: bending alone (no mid-plane strain of a
    // symmetric lay-up, so that the layers at the mid-plane have points of
    // zero strain beside others), in-plane forces alone (every point of a
    // layer strained alike), one force alone (zero strain components).
    // The constant part's surfaces at the laminate's reference temperature
    // and moisture: no thermal or moisture response, so that the actual
    // loads are the mechanical ones alone.
    void NoTemperatureOrMoisture()
    {
        SetSurfaceValues(constantPart, ReferenceTemperature, ReferenceTemperature, ReferenceMoisture,
                         ReferenceMoisture);
        SetCurrentItem(constantPart);
        MarkItemChanged(IT_LOADPART);
    }
    void BendingLoad() { LoadEdit(variablePart, {0.0, 0.0, 0.0, 6.0 + round++, -2.0, 0.0}); }
    void InPlaneLoad() { LoadEdit(variablePart, {1.2e5 + 1e3 * round++, -0.4e5, 0.25e5, 0.0, 0.0, 0.0}); }
    void OneForceLoad() { LoadEdit(variablePart, {0.0, 0.0, 0.3e5 + 1e3 * round++, 0.0, 0.0, 0.0}); }
    void LoadTemperature() { Edit(variablePart, VRD_tt, 35.0 + round++); }
    void ShearForceOn() { Edit(variablePart, VRD_q1, 3.0e4); }
    void ShearForceOff() { Edit(variablePart, VRD_q1, 0.0); }
    void PlyConstant() { Edit(ply, VRP_E_2, 9.5e9 + 1e8 * round++); }
    void StrengthValue() { Edit(strength, VRS_s2t, 38e6 + 1e6 * round++); }
    void SafetyFactor() { Edit(options, VRG_FoSv, 1.25); }
    void ReferenceTemperatureEdit() { Edit(laminate, VRL_Tr, 25.0); }
    void Criterion()
    {
        const int now = GetItemIntVar(options, VRG_FFuncNUD);
        SetItemIntVar(VRG_FFuncNUD, now == CRIT_TSAI_WU ? CRIT_MAX_STRESS : CRIT_TSAI_WU, options);
        SetCurrentItem(options);
        MarkItemChanged(IT_GENERAL);
    }
    void LayerAngle()
    {
        SetItemDoubleVar(30.0, VRY_Ftheta, ChildrenOf(laminate, IT_FLAYER)[0]);
        RebuildStack();
    }
    void AddLayer()
    {
        SetCurrentItem(laminate);
        NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, -30.0);
        RebuildStack();
    }
    void DeleteLayer()
    {
        SetCurrentItem(laminate);
        DeleteStoreItem(ChildrenOf(laminate, IT_FLAYER)[1]);
        RebuildStack();
    }
    void Theta()
    {
        theta = theta == 0.0 ? 30.0 : 0.0;
        Edit(options, VRG_LamAngle, theta);
    }
    // The second loading (made on first use, with a variable force of its
    // own) or the first again.
    void OtherLoading()
    {
        if (loading == firstLoading && secondLoading == nullptr) {
            SetCurrentItem(GetCurrentItem(IT_CASE));
            secondLoading = CreateStoreItem(IT_LOADING);
            SetItemIntVar(VRD_Type, LOAD_FORCEM, secondLoading);
            Handle part = MakeLoadPart(LOAD_PART_VARIABLE);
            SetItemDoubleVar(0.9e5, VRD_f1, part);
            SetItemDoubleVar(4.0, VRD_m2, part);
            MakeLoadPart(LOAD_PART_CONSTANT);
        }
        UseLoading(loading == firstLoading ? secondLoading : firstLoading);
    }
    // The loading replaced by an edited copy of it, as its dialog commits an
    // edit: the copy's variable part takes new resultants.
    // The variable part's values written and the loading marked changed, as
    // a script's write of the loading's values leaves it.
    void LoadingValues()
    {
        SetResultants(variablePart, VariableResultants());
        SetCurrentItem(loading);
        MarkItemChanged(IT_LOADING);
    }
    void LoadingCommitted()
    {
        Handle copy = CopyItem(loading);
        for (Handle part : ChildrenOf(copy, IT_LOADPART))
            if (GetItemIntVar(part, VRD_Part) == LOAD_PART_VARIABLE)
                SetResultants(part, VariableResultants());
        SetCurrentItem(loading);
        ASSERT_EQ(ReplaceItem(copy, loading), 1);
        (loading == firstLoading ? firstLoading : secondLoading) = copy;
        UseLoading(copy);
        MarkItemChanged(IT_LOADING);
    }
    // The case saved and read back into a new current case, whose items the
    // later steps edit.
    void SaveAndReadBack()
    {
        const std::string path = folder / "back.kdf";
        // What a user saves: the options with the case, and the strengths
        // as entered (the file holds the entered allowables; the reader
        // completes them again). DLF, DDF, the result type and the
        // laminate angle live in no file and are set again after reading.
        SetItemIntVar(VRG_SaveCaseOpt, 1, options);
        constexpr std::pair<int, int> entered[] = {{VRS_s1t, VRS_is1t}, {VRS_s1c, VRS_is1c}, {VRS_s2t, VRS_is2t},
                                                   {VRS_s2c, VRS_is2c}, {VRS_s6, VRS_is6},   {VRS_s5, VRS_is5},
                                                   {VRS_s4, VRS_is4}};
        for (Handle item : ChildrenOf(ply, IT_STRESS))
            for (const auto& [completed, input] : entered)
                if (const double value = GetItemDoubleVar(completed, item); !std::isnan(value))
                    SetItemDoubleVar(value, input, item);
        const int unsaved[] = {VRG_DLF, VRG_DDF, VRG_ResType};
        int unsavedValues[3];
        for (int i = 0; i < 3; ++i)
            unsavedValues[i] = GetItemIntVar(options, unsaved[i]);
        const double lamAngle = GetItemDoubleVar(VRG_LamAngle, options);
        const int criterion = GetItemIntVar(options, VRG_FFuncNUD);
        const double safety = GetItemDoubleVar(VRG_FoSv, options);
        ASSERT_EQ(WriteCaseFile(path.c_str()), 1);
        Handle caseItem = AllocItem(IT_CASE);
        SetCurrentItem(caseItem);
        SetItemStringVar(VRC_CaseDir, caseItem, folder.path().c_str());
        SetItemStringVar(VRC_CaseFile, caseItem, "back.kdf");
        CaseReadContext = CRC_GUI_OPEN;
        ASSERT_EQ(ReadCaseFile(1, 0), 1);
        CaseReadContext = CRC_UNSET;
        ply = FirstChildOfType(caseItem, IT_PLY);
        laminate = FirstChildOfType(caseItem, IT_LAMINATE);
        firstLoading = FirstChildOfType(caseItem, IT_LOADING);
        secondLoading = nullptr;
        options = GetCurrentItem(IT_GENERAL);
        for (int i = 0; i < 3; ++i)
            SetItemIntVar(unsaved[i], unsavedValues[i], options);
        SetItemDoubleVar(lamAngle, VRG_LamAngle, options);
        strength = nullptr;
        for (Handle item : ChildrenOf(ply, IT_STRESS))
            if (strength == nullptr && GetItemIntVar(item, VRS_Type) == 1)
                strength = item;
        // The run after reading stands on what was saved.
        EXPECT_EQ(GetItemIntVar(options, VRG_FFuncNUD), criterion);
        EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, options), safety);
        ASSERT_NE(strength, nullptr);
        EXPECT_FALSE(std::isnan(GetItemDoubleVar(VRS_s2t, strength)));
        UseLoading(firstLoading);
    }
    void LayoutChange() { InstallPlyRedirection(); }

protected:
    // ---- plays ----

    // Each step of the sequence played on a new case in a fresh store, the
    // load-only path as given; the view after each step. The types whose
    // counts moved are taken apart for the edit, the run and the reading,
    // so that what one of them leaves still is not hidden by another.
    std::vector<LoadOnlyView> Play(const LoadOnlySequence& sequence, bool loadOnly, uint64_t& laminateSerial)
    {
        FreeStore();
        // Both plays start from nothing kept of earlier responses: what a
        // response keeps decides which of its items it leaves pending.
        LamForgetKeptLaminateMatrices();
        EXPECT_EQ(InitStore(), 0);
        SetLoadOnlyRunsOn(loadOnly);
        NewFailureCase({{VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9}});
        options = GetCurrentItem(IT_GENERAL);
        SetItemIntVar(VRG_FFuncNUD, sequence.criterion, options);
        strength = ChildrenOf(ply, IT_STRESS)[0];
        SetSurfaceValues(constantPart, 10.0, 15.0, 0.0001, 0.0);
        round = 0;
        theta = 0.0;
        firstLoading = loading;
        secondLoading = nullptr;
        SetResultants(variablePart, VariableResultants());
        SetResultants(constantPart, ConstantResultants());
        Build(HandLaminate{sequence.angles});
        laminateSerial = GetItemSerial(laminate);
        std::vector<LoadOnlyView> views;
        for (const LoadOnlyStep& step : sequence.steps) {
            LoadOnlyView view;
            std::array<uint64_t, ITEM_TYPE_COUNT> counts = Counts();
            (this->*step.edit)();
            NoteMoved("edit", counts, view);
            if (step.run) {
                SetCurrentItem(loading);
                SetCurrentItem(laminate);
                EXPECT_EQ(LamCalcFPF(theta), 1) << step.what;
            }
            NoteMoved("run", counts, view);
            // Read without handing out the list's address, which would count a
            // change of the case.
            std::vector<Handle> current;
            for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
                current.push_back(GetCurrentItem(type));
                view.current.push_back(std::to_string(type) + " " + Described(current.back()));
            }
            if (step.reader != LoadOnlyReader::None)
                Read(step.reader, &step == &sequence.steps.back(), current, view);
            NoteMoved("read", counts, view);
            views.push_back(std::move(view));
        }
        return views;
    }

    // Plays the sequence with the load-only path off and on and expects
    // readers to see the same after every step; stops at the first step
    // that differs, whose difference every later step carries.
    void ExpectSameViews(const LoadOnlySequence& sequence)
    {
        uint64_t offSerial = 0, onSerial = 0;
        auto taken = [this] { return loadOnlyRunsTaken != nullptr ? loadOnlyRunsTaken() : 0; };
        const uint64_t takenBefore = taken();
        const std::vector<LoadOnlyView> off = Play(sequence, false, offSerial);
        const uint64_t takenOff = taken();
        const std::vector<LoadOnlyView> on = Play(sequence, true, onSerial);
        EXPECT_EQ(takenOff, takenBefore) << sequence.what << ": runs took the load-only path switched off";
        if (loadOnlyRunsTaken != nullptr) {
            EXPECT_GT(taken(), takenOff) << sequence.what << ": no run took the load-only path";
        }
        EXPECT_NE(offSerial, onSerial) << sequence.what;
        ASSERT_EQ(off.size(), on.size());
        for (size_t k = 0; k < off.size(); ++k) {
            const std::string what = std::string(sequence.what) + ", step " + std::to_string(k) + ": " +
                                     sequence.steps[k].what;
            const LoadOnlyView& a = off[k];
            const LoadOnlyView& b = on[k];
            bool same = true;
            auto expect = [&](const char* aspect, bool equal, const std::string& difference) {
                EXPECT_TRUE(equal) << what << ", " << aspect << difference;
                same = same && equal;
            };
            expect("changes counted", a.moved == b.moved, FirstDifferences(a.moved, b.moved));
            expect("current items", a.current == b.current, FirstDifferences(a.current, b.current));
            expect("finders", a.finders == b.finders, FirstDifferences(a.finders, b.finders));
            expect("children walked", a.walks == b.walks, FirstDifferences(a.walks, b.walks));
            expect("children counted", a.counts == b.counts, FirstDifferences(a.counts, b.counts));
            expect("values", a.values == b.values, FirstDifference(a.values, b.values));
            expect("a copy's values", a.copied == b.copied, FirstDifference(a.copied, b.copied));
            expect("the case's values", a.tree == b.tree, FirstDifferences(a.tree, b.tree));
            expect("the case's bits", a.seen == b.seen, FirstDifferences(a.seen, b.seen));
            expect("the saved file", a.file == b.file, "");
            if (!same)
                return;
        }
    }

private:
    static void Edit(Handle item, int var, double value)
    {
        SetItemDoubleVar(value, var, item);
        SetCurrentItem(item);
        MarkItemChanged(item->type);
    }

    using Resultants = std::array<double, 6>;
    static constexpr int ResultantVars[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};

    Resultants VariableResultants()
    {
        const double r = round++;
        return {1.5e5 + 1e3 * r, -0.3e5 - 2e2 * r, 0.2e5, 5.0 + r, -3.0, 1.0 + 0.25 * r};
    }
    Resultants ConstantResultants()
    {
        const double r = round++;
        return {0.2e5 - 5e2 * r, 0.05e5, -0.03e5 + 1e2 * r, -1.0, 0.5 + 0.25 * r, 0.25};
    }
    static void SetResultants(Handle part, const Resultants& values)
    {
        for (int i = 0; i < 6; ++i)
            SetItemDoubleVar(values[i], ResultantVars[i], part);
    }
    static void LoadEdit(Handle part, const Resultants& values)
    {
        SetResultants(part, values);
        SetCurrentItem(part);
        MarkItemChanged(IT_LOADPART);
    }

    void RebuildStack()
    {
        SetCurrentItem(laminate);
        RebuildLaminateLayers(1, 0);
    }

    void UseLoading(Handle next)
    {
        loading = next;
        SetCurrentItem(loading);
        for (Handle part : ChildrenOf(loading, IT_LOADPART))
            (GetItemIntVar(part, VRD_Part) == LOAD_PART_VARIABLE ? variablePart : constantPart) = part;
    }

    static Handle FirstChildOfType(Handle item, int type)
    {
        std::vector<Handle> children = ChildrenOf(item, type);
        return children.empty() ? nullptr : children[0];
    }

    static std::array<uint64_t, ITEM_TYPE_COUNT> Counts()
    {
        std::array<uint64_t, ITEM_TYPE_COUNT> counts{};
        for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
            counts[type] = StoreChangeCount(type);
        return counts;
    }

    // The types whose counts moved since counts, which then become the
    // present ones.
    static void NoteMoved(const char* phase, std::array<uint64_t, ITEM_TYPE_COUNT>& counts, LoadOnlyView& view)
    {
        const std::array<uint64_t, ITEM_TYPE_COUNT> now = Counts();
        for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
            if (now[type] != counts[type])
                view.moved.push_back(std::string(phase) + " " + ItemTypes[type].name);
        counts = now;
    }

    // An item without a walk: its type, its parent's type and whether it is
    // a live item of the store.
    static std::string Described(Handle item)
    {
        if (item == nullptr)
            return "null";
        return std::string(ItemTypes[item->type].name) + " under " +
               (item->parent != nullptr ? ItemTypes[item->parent->type].name : "none") +
               (IsLiveItem(item, GetItemSerial(item)) ? " live" : " dead");
    }

    // Every loading of the case, every load response of the laminate and
    // every layer result of its stack, as the readers find them.
    std::vector<Handle> Loadings() const { return ChildrenOf(GetCurrentItem(IT_CASE), IT_LOADING); }
    std::vector<Handle> Responses() const { return ChildrenOf(laminate, IT_LAMLRSP); }
    std::vector<Handle> LayerResults() const
    {
        std::vector<Handle> results;
        for (Handle layer : Stack(laminate))
            for (Handle result : ChildrenOf(layer, IT_LAYRES))
                results.push_back(result);
        return results;
    }

    // The readers, each noting what it found; items found are named by
    // their place once every reader has run.
    struct Found {
        std::vector<std::pair<std::string, Handle>> items;
        void Note(const std::string& what, Handle item) { items.emplace_back(what, item); }
    };

    void ReadResponses(Found& found, LoadOnlyView& view) const
    {
        const LamFailureKeys keys = CurrentLamFailureKeys(1);
        static constexpr int RFVars[] = {VRL_RF_v, VRL_RF_c, VRL_RF, VRL_RF_vc, VRL_RF_r, VRL_MS, VRL_invRF};
        for (Handle each : Loadings()) {
            SetCurrentItem(laminate);
            Handle response = LamFindLoadResponse(each, theta);
            found.Note("response", response);
            if (response == nullptr)
                continue;
            double values[std::size(RFVars)] = {};
            const bool had = LamResRFValuesWithoutCreating(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC,
                                                           keys.fNCH, keys.fNADH, keys.resType, RFVars,
                                                           static_cast<int>(std::size(RFVars)), values);
            std::string line = std::string("values without creating ") + (had ? "found" : "none");
            for (double value : values)
                line += " " + Hex(value);
            view.finders.push_back(line);
            found.Note("first-ply result", LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH,
                                                        keys.fNADH, keys.resType));
            for (int loadType = 0; loadType < LOAD_TYPE_COUNT; ++loadType)
                found.Note("response part " + std::to_string(loadType), LamFindLoadResponsePart(response, loadType));
        }
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        view.finders.push_back("failure result found " + std::to_string(LamFindFailureResult(1)));
        found.Note("current first-ply result", GetCurrentItem(IT_LAMRESRF));
    }

    void ReadFirstPlyAlone(LoadOnlyView& view) const
    {
        const LamFailureKeys keys = CurrentLamFailureKeys(1);
        SetCurrentItem(laminate);
        Handle response = LamFindLoadResponse(loading, theta);
        Handle result = response != nullptr ? LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC,
                                                            keys.fNCH, keys.fNADH, keys.resType)
                                            : nullptr;
        std::string line = "first-ply result alone";
        if (result == nullptr)
            line += " none";
        for (int var : {VRL_RF_v, VRL_RF_c, VRL_RF, VRL_RF_vc, VRL_RF_r, VRL_MS, VRL_invRF})
            if (result != nullptr)
                line += " " + Hex(GetItemDoubleVar(var, result));
        view.finders.push_back(line);
    }

    void ReadOneLayerAlone(LoadOnlyView& view) const
    {
        const std::vector<Handle> results = LayerResults();
        if (results.empty()) {
            view.finders.push_back("one layer alone: no layer result");
            return;
        }
        Handle result = results[results.size() / 2];
        std::string forth = "one layer alone:";
        for (Handle child = FirstChild(result); child != nullptr; child = child->next)
            forth += std::string(" ") + ItemTypes[child->type].name;
        view.walks.push_back(forth);
        const TreePlaces tree(GetCurrentItem(IT_CASE));
        Values(tree, {result}, view.values);
    }

    void ReadLayers(Found& found, LoadOnlyView& view) const
    {
        for (Handle layer : Stack(laminate)) {
            SetCurrentItem(layer);
            Handle result = LayerFindResult(theta);
            found.Note("layer result", result);
            found.Note("layer result at", LayerResultAt(layer, theta));
            if (result == nullptr)
                continue;
            const int criterion = PlyFailureFunc(GetItemPtrVar(VRY_LhPly, layer));
            for (Handle each : Loadings()) {
                for (int resType : {0, 1})
                    found.Note("layer failure " + std::to_string(resType),
                               LayerFindResRF(result, each, criterion, resType));
                for (int loadType = 0; loadType < LOAD_TYPE_COUNT; ++loadType)
                    found.Note("layer part " + std::to_string(loadType), LayerFindLoadResponse(result, each, loadType));
            }
            SetCurrentItem(loading);
            SetCurrentItem(layer);
            view.finders.push_back("layer failure found " + std::to_string(LayerFindFailureResult()));
            found.Note("current layer failure", GetCurrentItem(IT_LAYRESRF));
        }
    }

    // Children counted by type under each load response and layer result.
    void ReadCounts(LoadOnlyView& view) const
    {
        for (Handle response : Responses())
            for (int type : {IT_LAMLRSXX, IT_LAMRESRF})
                view.counts.push_back(std::to_string(CountChildItemsOfType(response, type)));
        for (Handle result : LayerResults())
            for (int type : {IT_LAYRESXX, IT_LAYRESRF})
                view.counts.push_back(std::to_string(CountChildItemsOfType(result, type)));
    }

    // Children of each load response and layer result, from the last one
    // back and then from the first, with the keys that tell them apart.
    void ReadWalks(LoadOnlyView& view) const
    {
        auto key = [](Handle child) {
            std::string line = ItemTypes[child->type].name;
            if (child->type == IT_LAMLRSXX)
                line += " " + std::to_string(GetItemIntVar(child, VRL_loadtype));
            if (child->type == IT_LAMRESRF)
                line += " " + std::to_string(GetItemIntVar(child, VRL_ResType));
            if (child->type == IT_LAYRESXX)
                line += " " + std::to_string(GetItemIntVar(child, VRY_loadtype));
            if (child->type == IT_LAYRESRF)
                line += " " + std::to_string(GetItemIntVar(child, VRY_ResType));
            return line;
        };
        std::vector<Handle> parents = Responses();
        for (Handle result : LayerResults())
            parents.push_back(result);
        for (Handle parent : parents) {
            std::string back = "back:", forth = "forth:";
            for (Handle child = LastChild(parent); child != nullptr; child = child->previous)
                back += " " + key(child);
            for (Handle child = FirstChild(parent); child != nullptr; child = child->next)
                forth += " " + key(child);
            view.walks.push_back(back);
            view.walks.push_back(forth);
        }
    }

    void ReadFile(LoadOnlyView& view) const
    {
        const std::string path = folder / "case.kdf";
        EXPECT_EQ(WriteCaseFile(path.c_str()), 1);
        // The values of the time, author and version lines differ from run to
        // run: each becomes "*".
        std::istringstream lines(ReadWholeFile(path));
        for (std::string line; std::getline(lines, line);) {
            const size_t key = line.find_first_not_of(" \t");
            for (const char* runKey : {"time=", "author=", "version="})
                if (key != std::string::npos && line.compare(key, strlen(runKey), runKey) == 0)
                    line = line.substr(0, key + strlen(runKey)) + "*";
            view.file += line + "\n";
        }
    }

    // The readers in the order of the kind, then every value of the
    // laminate's items and the loadings (of the whole case when asked); the
    // items found and the current items after the run named by their places.
    void Read(LoadOnlyReader reader, bool wholeCase, const std::vector<Handle>& current, LoadOnlyView& view) const
    {
        // Nothing walked after it: a walk makes every pending item.
        if (reader == LoadOnlyReader::FirstPlyAlone && !wholeCase) {
            ReadFirstPlyAlone(view);
            return;
        }
        if (reader == LoadOnlyReader::OneLayerAlone && !wholeCase) {
            ReadOneLayerAlone(view);
            return;
        }
        Found found;
        auto responses = [&] { ReadResponses(found, view); };
        auto layers = [&] { ReadLayers(found, view); };
        auto counts = [&] { ReadCounts(view); };
        auto walks = [&] { ReadWalks(view); };
        auto file = [&] { ReadFile(view); };
        auto deletion = [&] { DeleteChildItems(laminate, IT_LAMLRSXX); };
        auto copy = [&] {
            Handle made = CopyItem(laminate);
            const TreePlaces tree(GetCurrentItem(IT_CASE));
            Values(tree, {made}, view.copied);
            FreeItem(made);
        };
        switch (reader) {
        case LoadOnlyReader::ResponseFirst: responses(), layers(), walks(), counts(), file(); break;
        case LoadOnlyReader::LayerFirst: layers(), responses(), counts(), walks(), file(); break;
        case LoadOnlyReader::SaveFirst: file(), counts(), layers(), responses(), walks(); break;
        case LoadOnlyReader::CountFirst: counts(), walks(), file(), responses(), layers(); break;
        case LoadOnlyReader::DeleteFirst: deletion(), counts(), walks(), layers(), responses(), file(); break;
        case LoadOnlyReader::CopyFirst: copy(), responses(), layers(), counts(), walks(), file(); break;
        case LoadOnlyReader::FirstPlyAlone: ReadFirstPlyAlone(view), responses(), layers(), file(); break;
        case LoadOnlyReader::OneLayerAlone: ReadOneLayerAlone(view), layers(), responses(), file(); break;
        case LoadOnlyReader::None: break;
        }
        Handle caseItem = GetCurrentItem(IT_CASE);
        const TreePlaces tree(caseItem);
        for (const auto& [what, item] : found.items)
            view.finders.push_back(what + " " + tree.Name(item));
        for (size_t type = 0; type < current.size(); ++type)
            view.finders.push_back("current after the run " + std::to_string(type) + " " + tree.Name(current[type]));
        if (wholeCase) {
            Snapshot(caseItem, "IT_CASE", view.tree);
            view.seen = CaseSeen();
            return;
        }
        std::vector<Handle> roots = Loadings();
        roots.insert(roots.begin(), laminate);
        Values(tree, roots, view.values);
    }

    // Snapshot's values of the items of the roots' subtrees, and their
    // handles by place, as bits without text, each with the item and the
    // variable it was read of; then the number of texts that an item holds
    // at the same address as another (item -1), which each item owns alone.
    static void Values(const TreePlaces& tree, const std::vector<Handle>& roots, LoadOnlyValues& values)
    {
        std::vector<Handle> items;
        for (Handle root : roots)
            for (Handle item : TreePlaces(root).items)
                items.push_back(item);
        std::set<const char*> texts;
        int sharedTexts = 0;
        for (size_t k = 0; k < items.size(); ++k) {
            Handle item = items[k];
            const Array* vars = ItemTypes[item->type].varList;
            auto note = [&](int var, uint64_t bits) { values.push_back({bits, static_cast<int>(k), item->type, var}); };
            note(-1, std::hash<std::string>{}(tree.Name(item->parent)));
            for (int i = 0; vars != nullptr && i < vars->count && GetIntArrayElem(vars, i) != -1; ++i) {
                const int var = GetIntArrayElem(vars, i);
                const VarDef* def = GetVarDef(var);
                if (def == nullptr || def->place < 0 || def->ownerType != item->type)
                    continue;
                switch (def->kind) {
                case SK_DOUBLE: note(var, std::bit_cast<uint64_t>(GetItemDoubleVar(var, item))); break;
                case SK_INT: note(var, static_cast<uint64_t>(At<int>(item, var))); break;
                case SK_STRING:
                    note(var, Text(item, var) != nullptr ? std::hash<std::string>{}(Text(item, var)) : 0);
                    if (Text(item, var) != nullptr && Text(item, var) != NullText && !texts.insert(Text(item, var)).second)
                        ++sharedTexts;
                    break;
                case SK_HANDLE: note(var, std::hash<std::string>{}(tree.Name(At<Handle>(item, var)))); break;
                case SK_MAT3:
                case SK_MAT6:
                    for (int m = 0; m < (def->kind == SK_MAT3 ? 9 : 36); ++m)
                        note(var, std::bit_cast<uint64_t>((&At<double>(item, var))[m]));
                    break;
                default: break;
                }
            }
        }
        values.push_back({static_cast<uint64_t>(sharedTexts), -1, IT_CASE, -1});
    }

public:
    // When set, the number of first-ply runs that have taken the load-only
    // path since the program started: the play with the path switched on
    // must take it, the play with it off never, so that equal views are not
    // those of two plays of the full path alone.
    uint64_t (*loadOnlyRunsTaken)() = nullptr;

    Handle options = nullptr;
    Handle strength = nullptr;
    Handle firstLoading = nullptr;
    Handle secondLoading = nullptr;
    double theta = 0.0;
    int round = 0;
    ScratchFolder folder;
};
