// The layer load-response items that a load response leaves pending: every
// reader after a run (a walk of the case, the current items, a saved case
// file) sees what creating them at once gives, also after a load edit, a
// copy of the laminate and the deletion of a layer that meet them pending,
// after the inputs of their values change in place, with the items of a
// second loading pending beside them, and when a run after the deletion of
// their load response meets them pending.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include "casefile/casefile.h"
#include "failure/failure.h"
#include "failure/testcriterion.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Angles 0, 45, -45, 90 over and over.
std::vector<double> ManyAngles(int count)
{
    std::vector<double> angles;
    for (int k = 0; k < count; ++k)
        angles.push_back(std::array<double, 4>{0, 45, -45, 90}[k % 4]);
    return angles;
}

// A laminate and its loads.
struct PendingCase {
    const char* name;
    std::vector<double> angles;
    std::array<double, 6> variable;   // f1, f2, f3, m1, q1, q2 of the variable part
    std::array<double, 4> surfaces;   // tt, tb, mt, mb of the constant part
    double constantF1;
    bool moistureExpansion = true;    // else the ply's beta_1 and beta_2 are undefined
};

const PendingCase Cases[] = {
    {"8 layers, in-plane load", {0, 45, -45, 90, 90, -45, 45, 0}, {2.0e5, -0.5e5, 0.3e5, 20.0, 0.0, 0.0},
     {ReferenceTemperature, ReferenceTemperature, ReferenceMoisture, ReferenceMoisture}, 0.0},
    {"constant part with temperature and moisture", {0, 30, -60, 90}, {1.0e5, 0.0, 0.2e5, 0.0, 0.0, 0.0},
     {-80.0, -60.0, 0.5, 0.2}, 0.5e5},
    {"out-of-plane shear", {0, 45, 90, -45, 0}, {1.0e5, 0.0, 0.0, 5.0, 3.0e4, -2.0e4},
     {ReferenceTemperature, 40.0, ReferenceMoisture, ReferenceMoisture}, 0.0},
    // More layers than the dropped blocks kept for reuse.
    {"72 layers", ManyAngles(72), {1.5e5, -0.4e5, 0.2e5, 10.0, 0.0, 0.0},
     {ReferenceTemperature, 30.0, ReferenceMoisture, ReferenceMoisture}, 0.0},
    // The first thermal call defers its own differences only; the constant
    // part's temperature call defers its own after it.
    {"ply without moisture expansion", {0, 45, -45, 90}, {1.0e5, 0.0, 0.2e5, 0.0, 0.0, 0.0},
     {-80.0, -60.0, 0.5, 0.2}, 0.5e5, false},
};

// What follows the analyses before the case is read.
enum class After {
    Nothing,
    LoadEdit,
    LoadEditAndRun,
    LaminateCopy,
    LayerDeleted,
    InputsChanged,
    SecondLoading,
    SecondLoadingAndLoadEdit,
    RunReadAndLoadEdit,
    ResponseDeletedAndRun,
};

const std::pair<After, const char*> Sequences[] = {
    {After::Nothing, "analyses"},
    {After::LoadEdit, "load edit"},
    {After::LoadEditAndRun, "load edit and failure run"},
    {After::LaminateCopy, "copy of the laminate"},
    {After::LayerDeleted, "layer deleted"},
    {After::InputsChanged, "inputs changed in place"},
    {After::SecondLoading, "second loading"},
    {After::SecondLoadingAndLoadEdit, "second loading and an edit of the first"},
    {After::RunReadAndLoadEdit, "load edit, failure run, read of the last layer, load edit and failure run"},
    {After::ResponseDeletedAndRun, "load response deleted, surface values changed in place, failure run"},
};

// What a reader sees of the current case.
struct CaseView {
    std::string file;                 // saved case file, run lines left out
    std::vector<std::string> current; // current item of each type, by place in the tree
    std::vector<std::string> tree;    // every item with every variable
};

// Readers see the same in both views: the current items, the tree and the
// saved file.
void ExpectSameView(const CaseView& lazy, const CaseView& eager, const std::string& what)
{
    EXPECT_EQ(lazy.current, eager.current) << what;
    EXPECT_TRUE(lazy.tree == eager.tree) << what;
    EXPECT_TRUE(lazy.file == eager.file) << what;
}

// After each prefix of a sequence of edits, from `first` to `last` edits,
// readers see the same with the layers' items left pending as with the
// items created at once; runs(pendingOn, count) makes the case, runs the
// edits and reads it.
template <class Runs>
void ExpectEditPrefixesAsEager(size_t first, size_t last, Runs runs)
{
    for (size_t count = first; count <= last; ++count) {
        const CaseView eager = runs(false, count);
        const CaseView lazy = runs(true, count);
        ExpectSameView(lazy, eager, std::to_string(count) + " edits");
    }
}

class PendingResponsesTest : public ResponseTest {
protected:
    void TearDown() override
    {
        SetLayerResponsesPending(true);
        FreeFailureCriteria();
        ResponseTest::TearDown();
    }

    // A new case with the laminate, its ply and the loading of the case.
    void BuildCase(const PendingCase& pending)
    {
        if (pending.moistureExpansion)
            NewFailureCase({{VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9}});
        else
            NewFailureCase({{VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9}, {VRP_beta_1, DBL_MAX}, {VRP_beta_2, DBL_MAX}});
        const int variableVars[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_q1, VRD_q2};
        for (int k = 0; k < 6; ++k)
            SetItemDoubleVar(pending.variable[k], variableVars[k], variablePart);
        SetItemDoubleVar(pending.constantF1, VRD_f1, constantPart);
        SetSurfaceValues(constantPart, pending.surfaces[0], pending.surfaces[1], pending.surfaces[2],
                         pending.surfaces[3]);
        Build(HandLaminate{pending.angles});
    }

    void FailureRun()
    {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    // Every value the layer pass reads changed where it is stored, without
    // an edit that drops the results: the layers' depths, the ply's results
    // and the laminate's mid-plane strains.
    void ChangeInputsInPlace()
    {
        for (Handle layer : Stack(laminate))
            SetItemDoubleVar(GetItemDoubleVar(VRY_Lzt, layer) - 1e-4, VRY_Lzt, layer);
        for (Handle plyResult : ChildrenOf(ply, IT_PLYRES)) {
            ItemMatrix(plyResult, VRP_Q_bar)[0] *= 2.0;
            for (int var : {VRP_alpha_x, VRP_beta_y})
                SetItemDoubleVar(2.0 * GetItemDoubleVar(var, plyResult) + 1e-6, var, plyResult);
        }
        for (Handle response : ChildrenOf(laminate, IT_LAMLRSP))
            for (Handle item : ChildrenOf(response, IT_LAMLRSXX))
                for (int var : {VRL_eps_x, VRL_kappa_s})
                    SetItemDoubleVar(GetItemDoubleVar(var, item) + 1e-3, var, item);
    }

    // An edit of the variable load part's f1.
    void EditLoad(double f1)
    {
        SetItemDoubleVar(f1, VRD_f1, variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
    }

    // The steps of the records tests: edits between runs with the run that
    // follows each, and reads of the layers' records (the test's own) before
    // a load edit and a run.
    enum class Step { Load, ShearForces, NoShearForces, PlyConstant, LayUp, RunAgain, ReadRecords };

    // A step but the read of the records, or the load edit and the run that
    // follow that read: edits of the load's f1 (value), of its out-of-plane
    // shear forces (value, -value / 2), of the ply's E2 (times value) and of
    // the second layer's angle (value), each with its run, or a run again.
    void ApplyStep(Step step, double value)
    {
        switch (step) {
        case Step::Load:
        case Step::ReadRecords:
            EditLoad(value);
            FailureRun();
            break;
        case Step::ShearForces:
        case Step::NoShearForces:
            SetItemDoubleVar(value, VRD_q1, variablePart);
            SetItemDoubleVar(-0.5 * value, VRD_q2, variablePart);
            SetCurrentItem(variablePart);
            MarkItemChanged(IT_LOADPART);
            FailureRun();
            break;
        case Step::PlyConstant:
            SetItemDoubleVar(value * GetItemDoubleVar(VRP_E_2, ply), VRP_E_2, ply);
            SetCurrentItem(ply);
            MarkItemChanged(IT_PLY);
            Run(After::Nothing);
            break;
        case Step::LayUp:
            SetItemDoubleVar(value, VRY_Ftheta, ChildrenOf(laminate, IT_FLAYER)[1]);
            SetCurrentItem(laminate);
            RebuildLaminateLayers(1, 0);
            Run(After::Nothing);
            break;
        case Step::RunAgain:
            SetCurrentItem(loading);
            SetCurrentItem(laminate);
            EXPECT_EQ(LamLoadCalc(0.0), 1);
            FailureRun();
            break;
        }
    }

    // A run of the case, then three rounds of writing into what the layer
    // results keep pending (write(layerResult), when writing) and a load edit
    // with a failure run: the runs must leave the case as runs that wrote
    // nothing; writeCount is how many writes at least the rounds must make.
    template <class Write>
    void ExpectRunsUnchangedByWrites(const PendingCase& pending, Write write, int writeCount)
    {
        ScratchFolder folder;
        auto runs = [&](bool writing) {
            BuildCase(pending);
            Run(After::Nothing);
            int written = 0;
            for (int round = 0; round < 3; ++round) {
                for (Handle layer : Stack(laminate))
                    for (Handle layerResult : ChildrenOf(layer, IT_LAYRES))
                        if (writing)
                            written += write(layerResult, written);
                EditLoad(-1.0e5 - 1.0e4 * round);
                FailureRun();
            }
            if (writing) {
                EXPECT_GE(written, writeCount);
            }
            return Read(folder);
        };
        const CaseView plain = runs(false);
        const CaseView written = runs(true);
        EXPECT_EQ(written.current, plain.current);
        EXPECT_TRUE(written.tree == plain.tree);
        EXPECT_TRUE(written.file == plain.file);
    }

    // Load response and first-ply failure of a second loading.
    void SecondLoadingRun()
    {
        Handle second = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, second);
        Handle part = MakeLoadPart(LOAD_PART_VARIABLE);
        SetItemDoubleVar(-0.7e5, VRD_f2, part);
        SetItemDoubleVar(15.0, VRD_m3, part);
        MakeLoadPart(LOAD_PART_CONSTANT);
        SetCurrentItem(second);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamLoadCalc(0.0), 1);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    // Stiffness, load response and first-ply failure, then the sequence's
    // step.
    void Run(After after)
    {
        SetCurrentItem(laminate);
        EXPECT_EQ(LamCalc2DStiff(0.0), 1);
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamLoadCalc(0.0), 1);
        FailureRun();
        if (after == After::SecondLoading || after == After::SecondLoadingAndLoadEdit)
            SecondLoadingRun();
        if (after == After::LoadEdit || after == After::LoadEditAndRun || after == After::SecondLoadingAndLoadEdit ||
            after == After::RunReadAndLoadEdit) {
            EditLoad(-1.5e5);
            if (after == After::LoadEditAndRun || after == After::RunReadAndLoadEdit)
                FailureRun();
            if (after == After::RunReadAndLoadEdit) {
                for (Handle result : ChildrenOf(Stack(laminate).back(), IT_LAYRES))
                    EXPECT_FALSE(ChildrenOf(result, IT_LAYRESXX).empty());
                EditLoad(-1.2e5);
                FailureRun();
            }
        } else if (after == After::ResponseDeletedAndRun) {
            // The next run meets the layer items of the loading that the
            // first left pending, and writes other differences.
            for (Handle response : ChildrenOf(laminate, IT_LAMLRSP))
                DeleteStoreItem(response);
            SetSurfaceValues(constantPart, 35.0, -20.0, 0.4, 0.1);
            SetSurfaceValues(variablePart, -50.0, -50.0, 0.3, 0.3);
            FailureRun();
        } else if (after == After::InputsChanged) {
            ChangeInputsInPlace();
        } else if (after == After::LaminateCopy) {
            Handle copy = CopyItem(laminate);
            ASSERT_NE(copy, nullptr);
            ASSERT_EQ(AppendChildItem(GetCurrentItem(IT_CASE), copy), 0);
        } else if (after == After::LayerDeleted) {
            SetCurrentItem(laminate);
            DeleteStoreItem(ChildrenOf(laminate, IT_FLAYER)[1]);
            SetCurrentItem(laminate);
            RebuildLaminateLayers(1, 0);
        }
    }

    // The current case as a reader sees it, read in this order: the current
    // items, the saved file, then the tree.
    CaseView Read(const ScratchFolder& folder)
    {
        Handle caseItem = GetCurrentItem(IT_CASE);
        const std::vector<Handle> current = CurrentItemsOfCase();

        CaseView view;
        const std::string path = folder / "case.kdf";
        EXPECT_EQ(WriteCaseFile(path.c_str()), 1);
        static const std::regex runLine(R"(((?:^|\n)[ \t]*(?:time|author|version)=)[^\r\n]*)");
        view.file = std::regex_replace(ReadWholeFile(path), runLine, "$1*");

        const TreePlaces tree(caseItem);
        auto name = [&](Handle item) { return tree.Name(item); };
        for (Handle item : current)
            view.current.push_back(name(item));
        for (Handle item : tree.items) {
            std::string line = std::string(ItemTypes[item->type].name) + " under " + name(item->parent);
            const Array* vars = ItemTypes[item->type].varList;
            for (int i = 0; vars != nullptr && i < vars->count && GetIntArrayElem(vars, i) != -1; ++i) {
                const int var = GetIntArrayElem(vars, i);
                const VarDef* def = GetVarDef(var);
                if (def == nullptr || def->place < 0 || def->ownerType != item->type)
                    continue;
                line += std::string(" ") + def->name + "=";
                switch (def->kind) {
                case SK_DOUBLE: line += Hex(At<double>(item, var)); break;
                case SK_INT: line += std::to_string(At<int>(item, var)); break;
                case SK_HANDLE: line += name(At<Handle>(item, var)); break;
                case SK_STRING: line += Text(item, var) != nullptr ? Text(item, var) : "(null)"; break;
                case SK_MAT3:
                case SK_MAT6:
                    for (int k = 0; k < (def->kind == SK_MAT3 ? 9 : 36); ++k)
                        line += Hex((&At<double>(item, var))[k]) + ",";
                    break;
                case SK_DBL_TBL:
                    for (int k = 0; k < GetItemTblCount(var, item); ++k)
                        line += Hex(GetItemDoubleTblVar(var, item, k)) + ",";
                    break;
                case SK_INT_TBL:
                    for (int k = 0; k < GetItemTblCount(var, item); ++k)
                        line += std::to_string(GetItemIntTblVar(var, item, k)) + ",";
                    break;
                default: line += "?"; break;
                }
            }
            view.tree.push_back(line);
        }
        return view;
    }

    CaseView RunAndRead(const PendingCase& pending, After after, bool recordsOn, const ScratchFolder& folder)
    {
        SetLayerResponsesPending(recordsOn);
        BuildCase(pending);
        Run(after);
        return Read(folder);
    }

    // The number of layer load-response items the store holds.
    static int LayerItemCount(Handle item)
    {
        int count = item->type == IT_LAYRESXX ? 1 : 0;
        for (Handle child = FirstCreatedChild(item); child != nullptr; child = child->next)
            count += LayerItemCount(child);
        return count;
    }
};

TEST_F(PendingResponsesTest, ReadersSeeTheItemsOfARunThatCreatesThemAtOnce)
{
    ScratchFolder folder;
    for (const PendingCase& pending : Cases)
        for (const auto& [after, sequence] : Sequences) {
            const std::string what = std::string(pending.name) + ", " + sequence;
            const CaseView eager = RunAndRead(pending, after, false, folder);
            const CaseView lazy = RunAndRead(pending, after, true, folder);
            if (after == After::Nothing) {
                const size_t layerItems = std::count_if(eager.tree.begin(), eager.tree.end(), [](const std::string& line) {
                    return line.starts_with("IT_LAYRESXX ");
                });
                EXPECT_EQ(layerItems, 36 * pending.angles.size()) << what;
            }
            ExpectSameView(lazy, eager, what);
        }
}

// Edits of the load parts' temperatures and moistures between runs change
// the differences that the layers defer and the load types they defer them
// for: after every run, readers see what creating the items at once gives.
TEST_F(PendingResponsesTest, DifferencesDeferredAgainAfterEditsHoldTheValuesOfARunThatCreatesThemAtOnce)
{
    struct SurfaceEdit {
        bool constant;
        std::array<double, 4> surfaces; // tt, tb, mt, mb
    };
    const SurfaceEdit edits[] = {
        {false, {40.0, 10.0, 0.3, 0.1}},
        {true, {-20.0, -20.0, ReferenceMoisture, ReferenceMoisture}},
        {false, {ReferenceTemperature, ReferenceTemperature, 0.6, 0.0}},
        {true, {35.0, -5.0, 0.4, 0.2}},
        {false, {ReferenceTemperature, ReferenceTemperature, ReferenceMoisture, ReferenceMoisture}},
    };
    ScratchFolder folder;
    auto runs = [&](bool pendingOn, size_t count) {
        SetLayerResponsesPending(pendingOn);
        BuildCase(Cases[1]);
        Run(After::Nothing);
        for (size_t k = 0; k < count; ++k) {
            Handle part = edits[k].constant ? constantPart : variablePart;
            const std::array<double, 4>& surfaces = edits[k].surfaces;
            SetSurfaceValues(part, surfaces[0], surfaces[1], surfaces[2], surfaces[3]);
            SetCurrentItem(part);
            MarkItemChanged(IT_LOADPART);
            FailureRun();
        }
        return Read(folder);
    };
    ExpectEditPrefixesAsEager(1, std::size(edits), runs);
}

// Load edits whose runs find zero differences again, one after the other,
// have the layers' blocks take back the deferred items of the thermal and
// moisture terms they kept; edits of the temperatures and moistures in
// between (to differences that are not zeros and back, to the reference's
// zeros of a new bottom value) and reads that create a layer's items change
// what they kept or drop it: after every run, readers see what creating the
// items at once gives.
TEST_F(PendingResponsesTest, DeferredZeroDifferencesTakenBackHoldTheValuesOfARunThatCreatesThemAtOnce)
{
    enum class Step { Force, Surfaces, ReadFirstLayer };
    struct Edit {
        Step step;
        double f1;
        std::array<double, 4> surfaces; // tt, tb, mt, mb of the constant part
    };
    constexpr std::array<double, 4> Reference = {ReferenceTemperature, ReferenceTemperature, ReferenceMoisture,
                                                 ReferenceMoisture};
    const Edit edits[] = {
        {Step::Force, 1.5e5, {}},
        {Step::Force, -0.5e5, {}},
        {Step::Surfaces, 0.0, {30.0, 10.0, 0.4, 0.1}},
        {Step::Force, 0.8e5, {}},
        {Step::Surfaces, 0.0, Reference},
        {Step::Force, 1.2e5, {}},
        {Step::ReadFirstLayer, 0.0, {}},
        {Step::Force, 0.9e5, {}},
        {Step::Force, 0.9e5, {}},
    };
    ScratchFolder folder;
    auto runs = [&](bool pendingOn, size_t count) {
        SetLayerResponsesPending(pendingOn);
        BuildCase(Cases[0]);
        Run(After::LoadEditAndRun);
        for (size_t k = 0; k < count; ++k) {
            const Edit& edit = edits[k];
            switch (edit.step) {
            case Step::Force:
                EditLoad(edit.f1);
                break;
            case Step::Surfaces:
                SetSurfaceValues(constantPart, edit.surfaces[0], edit.surfaces[1], edit.surfaces[2],
                                 edit.surfaces[3]);
                SetCurrentItem(constantPart);
                MarkItemChanged(IT_LOADPART);
                break;
            case Step::ReadFirstLayer:
                for (Handle result : ChildrenOf(Stack(laminate).front(), IT_LAYRES))
                    EXPECT_EQ(ChildrenOf(result, IT_LAYRESXX).size(), 36u);
                EditLoad(1.1e5);
                break;
            }
            FailureRun();
        }
        return Read(folder);
    };
    ExpectEditPrefixesAsEager(0, std::size(edits), runs);
}

// A load response leaves the items of every layer but the last pending, a
// first-ply-failure run those of the last as well, and a load edit gives
// them up without creating them.
TEST_F(PendingResponsesTest, ALoadEditDropsPendingItemsWithoutCreatingThem)
{
    const PendingCase& pending = Cases[0];
    BuildCase(pending);
    Run(After::Nothing);
    Handle caseItem = GetCurrentItem(IT_CASE);
    const int layers = static_cast<int>(pending.angles.size());
    EXPECT_EQ(LayerItemCount(caseItem), 36);
    EditLoad(-1.5e5);
    EXPECT_EQ(LayerItemCount(caseItem), 0);
    int pendingResults = 0;
    for (Handle layer : Stack(laminate))
        for (Handle result : ChildrenOf(layer, IT_LAYRES))
            pendingResults += (result->flags & ITEM_CHILDREN_PENDING) != 0 ? 1 : 0;
    EXPECT_EQ(pendingResults, 0);
    FailureRun();
    EXPECT_EQ(LayerItemCount(caseItem), 0);
    for (Handle layer : Stack(laminate))
        for (Handle result : ChildrenOf(layer, IT_LAYRES))
            EXPECT_EQ(ChildrenOf(result, IT_LAYRESXX).size(), 36u);
    EXPECT_EQ(LayerItemCount(caseItem), 36 * layers);
}

// Where a layer failure result that a failure run leaves pending is met
// first, in a layer result other than the last layer's.
enum class FirstRead {
    FoundByKey,
    CountedByType,
    MadeCurrent,
    FoundAndDeleted,
    DeletedByType,
    LoadEditsAndRuns,
    RunStoppedAtTheLastLayer,
    RunAgain
};

const std::pair<FirstRead, const char*> FirstReads[] = {
    {FirstRead::FoundByKey, "found by its result type"},
    {FirstRead::CountedByType, "counted by type"},
    {FirstRead::MadeCurrent, "made current"},
    {FirstRead::FoundAndDeleted, "found and deleted"},
    {FirstRead::DeletedByType, "deleted with the children of its type"},
    {FirstRead::LoadEditsAndRuns, "two load edits, each with a failure run"},
    {FirstRead::RunStoppedAtTheLastLayer, "a load edit and a run that stops at the last layer, without its result"},
    {FirstRead::RunAgain, "a second failure run that finds them pending"},
};

class PendingFailureResultsTest : public PendingResponsesTest {
protected:
    // The layer failure results among the created children of the layer
    // result.
    static int CreatedFailureResults(Handle layerResult)
    {
        int count = 0;
        for (Handle child = FirstCreatedChild(layerResult); child != nullptr; child = child->next)
            count += child->type == IT_LAYRESRF ? 1 : 0;
        return count;
    }

    CaseView RunAndReadFirst(FirstRead read, bool recordsOn, const ScratchFolder& folder)
    {
        SetLayerResponsesPending(recordsOn);
        BuildCase(Cases[0]);
        Run(read == FirstRead::LoadEditsAndRuns ? After::LoadEditAndRun : After::Nothing);
        if (read == FirstRead::RunAgain) {
            FailureRun();
        } else if (read == FirstRead::LoadEditsAndRuns) {
            EditLoad(0.8e5);
            FailureRun();
        } else if (read == FirstRead::RunStoppedAtTheLastLayer) {
            EditLoad(0.8e5);
            SetCurrentItem(loading);
            SetCurrentItem(laminate);
            EXPECT_EQ(LamLoadCalc(0.0), 1);
            for (Handle layerResult : ChildrenOf(Stack(laminate).back(), IT_LAYRES))
                DeleteStoreItem(layerResult);
            FailureRun();
        }
        const std::vector<Handle> layers = Stack(laminate);
        // Every layer's result but the last layer's waits pending.
        for (size_t k = 0; k < layers.size(); ++k)
            for (Handle layerResult : ChildrenOf(layers[k], IT_LAYRES))
                EXPECT_EQ(CreatedFailureResults(layerResult), recordsOn && k + 1 < layers.size() ? 0 : 1) << k;
        Handle layerResult = ChildrenOf(layers[2], IT_LAYRES).front();
        auto found = [&] { return FindChildItemByIntVar(layerResult, VRY_ResType, IT_LAYRESRF, FR_FPF_ONLY); };
        switch (read) {
        case FirstRead::FoundByKey: EXPECT_NE(found(), nullptr); break;
        case FirstRead::CountedByType: EXPECT_EQ(CountChildItemsOfType(layerResult, IT_LAYRESRF), 1); break;
        case FirstRead::MadeCurrent: SetCurrentItem(found()); break;
        case FirstRead::FoundAndDeleted: DeleteStoreItem(found()); break;
        case FirstRead::DeletedByType:
            DeleteChildItems(layerResult, IT_LAYRESRF);
            EXPECT_EQ(CountChildItemsOfType(layerResult, IT_LAYRESRF), 0);
            break;
        case FirstRead::LoadEditsAndRuns:
        case FirstRead::RunStoppedAtTheLastLayer:
        case FirstRead::RunAgain: break;
        }
        return Read(folder);
    }
};

TEST_F(PendingFailureResultsTest, APendingLayerFailureResultIsCreatedInItsPlaceOnFirstRead)
{
    ScratchFolder folder;
    for (const auto& [read, what] : FirstReads) {
        const CaseView eager = RunAndReadFirst(read, false, folder);
        const CaseView lazy = RunAndReadFirst(read, true, folder);
        ExpectSameView(lazy, eager, what);
    }
}

} // namespace

namespace {

// A load edit gives up the pending layer failure results of the run, and the
// next run takes them up again: whatever texts and table buffers they hold
// then are released (a buffer left behind leaks), and the runs leave the
// case as runs whose results held none.
TEST_F(PendingResponsesTest, GivenUpFailureResultsReleaseTheirTextsAndTables)
{
    ExpectRunsUnchangedByWrites(
        Cases[0],
        [](Handle layerResult, int written) {
            Handle failure = PendingLayerRecords(layerResult).failure;
            if (failure == nullptr)
                return 0;
            // Each table in turn, alone or with a text.
            const int table = VRY_RF_oops_c + written % 15;
            SetItemDoubleTblVar(written % 3, 1.5, table, failure);
            if (written % 2 == 0)
                SetItemStringVar(VRY_FailureMode + written % 5, failure, "written");
            return 1;
        },
        15);
}

} // namespace

namespace {

// A given-up layer failure result without texts and table buffers is taken
// up again by the next run: whatever its other values are then, the runs
// leave the case as runs whose results held those of new items.
TEST_F(PendingResponsesTest, FailureResultsTakenUpAgainHoldTheValuesOfNewItems)
{
    ExpectRunsUnchangedByWrites(
        Cases[0],
        [](Handle layerResult, int written) {
            Handle failure = PendingLayerRecords(layerResult).failure;
            if (failure == nullptr)
                return 0;
            // Every double and int but the keys.
            const Array* vars = ItemTypes[IT_LAYRESRF].varList;
            for (int i = 0; vars != nullptr && i < vars->count && GetIntArrayElem(vars, i) != -1; ++i) {
                const int var = GetIntArrayElem(vars, i);
                const VarDef* def = GetVarDef(var);
                if (def == nullptr || def->ownerType != IT_LAYRESRF)
                    continue;
                if (def->kind == SK_DOUBLE)
                    At<double>(failure, var) = 0.5 * (written + i + 1);
                else if (def->kind == SK_INT && var != VRY_ResType && var != VRY_FailureFunc)
                    At<int>(failure, var) = written + i + 2;
            }
            return 1;
        },
        6);
}

} // namespace

namespace {

// A load edit gives up the pending records of the run, and the next run
// takes them up again for its own records: whatever values they hold then,
// the records hold those of new items but for the values the run writes, and
// the runs leave the case as runs whose records held nothing else.
TEST_F(PendingResponsesTest, RecordsTakenUpAgainHoldTheValuesOfNewItems)
{
    ExpectRunsUnchangedByWrites(
        Cases[1],
        [this](Handle layerResult, int written) {
            int count = 0;
            for (const PendingLayerEntry& entry : PendingLayerRecords(layerResult)) {
                // Every double and the object handle, all but the keys.
                const Array* vars = ItemTypes[IT_LAYRESXX].varList;
                for (int i = 0; vars != nullptr && i < vars->count && GetIntArrayElem(vars, i) != -1; ++i) {
                    const VarDef* def = GetVarDef(GetIntArrayElem(vars, i));
                    if (def != nullptr && def->ownerType == IT_LAYRESXX && def->kind == SK_DOUBLE)
                        At<double>(entry.record, GetIntArrayElem(vars, i)) = 0.25 * (written + count + i + 1);
                }
                At<Handle>(entry.record, VRY_hObject) = laminate;
                ++count;
            }
            return count;
        },
        6);
}

} // namespace

namespace {

// A layer pass's one look at a pending block gives what the separate looks
// give, for either loading, while the block holds the deferred differences
// of one loading, of two, and after the entries of each loading go.
TEST_F(PendingResponsesTest, ALayerPassViewOfABlockGivesWhatTheSeparateLooksGive)
{
    BuildCase(Cases[1]);
    SetCurrentItem(laminate);
    EXPECT_EQ(LamCalc2DStiff(0.0), 1);
    SetCurrentItem(loading);
    SetCurrentItem(laminate);
    EXPECT_EQ(LamLoadCalc(0.0), 1);
    Handle layerResult = ChildrenOf(Stack(laminate).front(), IT_LAYRES).front();
    Handle other = CreateStoreItem(IT_LOADING);
    constexpr int TermTypes[4] = {LLR_VAR_TEMP, LLR_VAR_MOIST, LLR_CONST_TEMP, LLR_CONST_MOIST};

    // The stand-ins of the view, a bit a term type (k of TermTypes).
    auto expectAsLooks = [&](const char* step, Handle itemLoading) {
        const LayerPassBlock view = LayerPassBlockOf(layerResult, itemLoading);
        EXPECT_EQ(view.deferred, HasDeferredLayerResponses(layerResult, itemLoading)) << step;
        const LayerRecordList records = PendingLayerRecords(layerResult);
        EXPECT_EQ(view.records.first, records.first) << step;
        EXPECT_EQ(view.records.last, records.last) << step;
        EXPECT_EQ(view.records.failure, records.failure) << step;
        std::array<Handle, LOAD_TYPE_COUNT> items{};
        DeferredLayerDifferences(layerResult, itemLoading, items.data());
        int standIns = 0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(view.termStandIns[k], items[TermTypes[k]]) << step << ", term " << k;
            standIns |= items[TermTypes[k]] != nullptr ? 1 << k : 0;
        }
        return standIns;
    };
    ASSERT_NE(layerResult->flags & ITEM_CHILDREN_PENDING, 0);
    expectAsLooks("after the load response", loading);
    EXPECT_EQ(expectAsLooks("after the load response, other loading", other), 0);

    const std::array<double, 3> differences = {1.0, -2.0, 0.5};
    ASSERT_TRUE(DeferLayerDifferences(layerResult, other, LLR_VAR_MOIST, differences, false));
    ASSERT_TRUE(DeferLayerDifferences(layerResult, other, LLR_CONST_TEMP, differences, false));
    expectAsLooks("two loadings", loading);
    EXPECT_EQ(expectAsLooks("two loadings, other loading", other), 0b0110);

    DropPendingLayerResponses(layerResult, loading);
    EXPECT_EQ(expectAsLooks("first loading dropped", loading), 0);
    EXPECT_EQ(expectAsLooks("first loading dropped, other loading", other), 0b0110);
    ASSERT_TRUE(DeferLayerDifferences(layerResult, loading, LLR_VAR_TEMP, differences, false));
    EXPECT_EQ(expectAsLooks("first loading again", loading), 0b0001);
    EXPECT_EQ(expectAsLooks("first loading again, other loading", other), 0b0110);

    DropPendingLayerResponses(layerResult, other);
    EXPECT_EQ(expectAsLooks("other loading dropped", loading), 0b0001);
    EXPECT_EQ(expectAsLooks("other loading dropped, other loading", other), 0);
    DropPendingLayerResponses(layerResult, loading);
    EXPECT_EQ(layerResult->flags & ITEM_CHILDREN_PENDING, 0);
    EXPECT_EQ(expectAsLooks("all dropped", loading), 0);
    // The block taken up again holds only what is appended now.
    ASSERT_TRUE(DeferLayerDifferences(layerResult, loading, LLR_CONST_MOIST, differences, false));
    EXPECT_EQ(expectAsLooks("block taken up again", loading), 0b1000);
    // A block of one loading goes whole.
    DropPendingLayerResponses(layerResult, loading);
    ASSERT_TRUE(DeferLayerDifferences(layerResult, loading, LLR_VAR_MOIST, differences, false));
    EXPECT_EQ(expectAsLooks("block of one loading dropped and taken up again", loading), 0b0010);
}

} // namespace

namespace {

// Load edits release the pending blocks in place with their records, which
// the next runs take up again, also once there are more released blocks
// than are kept in place (72 layers) and beside a second loading's blocks:
// after every run each pending record belongs to one block only and holds
// the keys of its entry.
TEST_F(PendingResponsesTest, RecordsTakenUpAgainBelongToOneBlockWithTheirEntriesKeys)
{
    for (const PendingCase* pending : {&Cases[0], &Cases[3]}) {
        BuildCase(*pending);
        Run(After::SecondLoading);
        for (int round = 0; round < 3; ++round) {
            EditLoad(-1.0e5 - 2.0e4 * round);
            FailureRun();
            const std::vector<Handle> loadings = ChildrenOf(GetCurrentItem(IT_CASE), IT_LOADING);
            ASSERT_EQ(loadings.size(), 2u);
            std::set<Handle> seen;
            size_t records = 0;
            for (Handle layer : Stack(laminate))
                for (Handle layerResult : ChildrenOf(layer, IT_LAYRES))
                    for (const PendingLayerEntry& entry : PendingLayerRecords(layerResult)) {
                        ++records;
                        seen.insert(entry.record);
                        EXPECT_EQ(At<int>(entry.record, VRY_loadtype), entry.loadType) << pending->name;
                        const Handle key = At<Handle>(entry.record, VRY_hLoading);
                        EXPECT_TRUE(key == loadings[0] || key == loadings[1]) << pending->name;
                    }
            EXPECT_GT(records, 0u) << pending->name << ", round " << round;
            EXPECT_EQ(seen.size(), records) << pending->name << ", round " << round;
        }
    }
}

} // namespace

namespace {

// Load edits that give the loading shear forces and take them away again,
// with values written into every pending record's transverse shear values
// between the runs: the runs leave the case as runs that create every layer
// item at once.
TEST_F(PendingResponsesTest, RunsWithAndWithoutShearForcesInTurnLeaveTheItemsOfEagerRuns)
{
    constexpr int ShearVars[12] = {VRY_sig_4t,  VRY_sig_4m,  VRY_sig_4b,  VRY_sig_5t,  VRY_sig_5m,  VRY_sig_5b,
                                   VRY_sig_zxt, VRY_sig_zxm, VRY_sig_zxb, VRY_sig_yzt, VRY_sig_yzm, VRY_sig_yzb};
    ScratchFolder folder;
    for (const PendingCase* pending : {&Cases[0], &Cases[1]}) {
        auto runs = [&](bool recordsOn) {
            SetLayerResponsesPending(recordsOn);
            BuildCase(*pending);
            Run(After::Nothing);
            for (double q1 : {3.0e4, 0.0, -2.0e4, 0.0, 0.0}) {
                for (Handle layer : Stack(laminate))
                    for (Handle layerResult : ChildrenOf(layer, IT_LAYRES))
                        for (const PendingLayerEntry& entry : PendingLayerRecords(layerResult))
                            for (int k = 0; k < 12; ++k)
                                At<double>(entry.record, ShearVars[k]) = 7.0 + k;
                SetItemDoubleVar(q1, VRD_q1, variablePart);
                EditLoad(-1.0e5 + q1);
                FailureRun();
            }
            return Read(folder);
        };
        const CaseView eager = runs(false);
        const CaseView lazy = runs(true);
        ExpectSameView(lazy, eager, pending->name);
    }
}

} // namespace

namespace {

// A reader completes the pending records of each run (their point values
// computed, their creation taking them from the records then), and a load
// edit gives the records up for the next run to refill its blocks with:
// after each run, every record a reader completes holds the values of the
// item created from it.
TEST_F(PendingResponsesTest, RecordsCompletedBeforeALoadEditAreCompletedAgainAfterIt)
{
    // The doubles of a layer item, by variable.
    auto doubles = [](Handle item) {
        std::vector<std::string> values;
        const Array* vars = ItemTypes[IT_LAYRESXX].varList;
        for (int i = 0; vars != nullptr && i < vars->count && GetIntArrayElem(vars, i) != -1; ++i) {
            const VarDef* def = GetVarDef(GetIntArrayElem(vars, i));
            if (def != nullptr && def->ownerType == IT_LAYRESXX && def->kind == SK_DOUBLE)
                values.push_back(std::string(def->name) + "=" + Hex(At<double>(item, GetIntArrayElem(vars, i))));
        }
        return values;
    };
    for (const PendingCase* pending : {&Cases[0], &Cases[1], &Cases[2]})
        for (int rounds = 1; rounds <= 3; ++rounds) {
            BuildCase(*pending);
            Run(After::Nothing);
            struct Completed {
                Handle layerResult;
                int loadType;
                std::vector<std::string> values;
            };
            std::vector<Completed> completed;
            for (int round = 0; round < rounds; ++round) {
                EditLoad(-1.0e5 - 2.0e4 * round);
                FailureRun();
                completed.clear();
                for (Handle layer : Stack(laminate))
                    for (Handle layerResult : ChildrenOf(layer, IT_LAYRES))
                        for (const PendingLayerEntry& entry : PendingLayerRecords(layerResult)) {
                            CompleteLayerRecord(layerResult, entry.record);
                            completed.push_back({layerResult, entry.loadType, doubles(entry.record)});
                        }
            }
            ASSERT_FALSE(completed.empty()) << pending->name;
            for (const Completed& record : completed) {
                Handle item = nullptr;
                for (Handle child : ChildrenOf(record.layerResult, IT_LAYRESXX))
                    if (At<int>(child, VRY_loadtype) == record.loadType && At<Handle>(child, VRY_hLoading) == loading)
                        item = child;
                ASSERT_NE(item, nullptr) << pending->name;
                EXPECT_EQ(doubles(item), record.values)
                    << pending->name << ", " << rounds << " rounds, load type " << record.loadType;
            }
        }
}

// The records of later values that a layer pass leaves unmade are made by
// their first reader with the transverse shear values the layer pass and
// the shear pass write: edits of the load (in-plane, with out-of-plane shear
// forces and without them again), of a ply constant and of the lay-up
// between runs, a run again without an edit, and reads of the records
// through a walk of the layer results' children between runs. After every
// step, the shear values read and the case read (every variable of every
// layer item of every load type) are those of a run that creates the items
// at once.
TEST_F(PendingResponsesTest, RecordsLeftUnmadeHoldTheValuesOfARunThatCreatesThemAtOnce)
{
    const std::pair<Step, double> steps[] = {
        {Step::Load, -1.2e5},         {Step::ReadRecords, 0.9e5}, {Step::ShearForces, 3.0e4},
        {Step::ReadRecords, 1.1e5},   {Step::NoShearForces, 0.0}, {Step::ReadRecords, 0.7e5},
        {Step::PlyConstant, 1.3},     {Step::ReadRecords, 1.4e5}, {Step::LayUp, 30.0},
        {Step::RunAgain, 0.0},        {Step::ReadRecords, -0.6e5}, {Step::Load, 1.6e5},
    };
    constexpr int LaterPassTypes[6] = {LLR_VAR_MECH, LLR_VAR_ACT, LLR_CONST_MECH,
                                       LLR_CONST_ACT, LLR_RES_MECH, LLR_RES_ACT};
    constexpr int ShearVars[12] = {VRY_sig_4t,  VRY_sig_4m,  VRY_sig_4b,  VRY_sig_5t,  VRY_sig_5m,  VRY_sig_5b,
                                   VRY_sig_zxt, VRY_sig_zxm, VRY_sig_zxb, VRY_sig_yzt, VRY_sig_yzm, VRY_sig_yzb};
    ScratchFolder folder;
    auto runs = [&](bool pendingOn, size_t count) {
        SetLayerResponsesPending(pendingOn);
        BuildCase(Cases[1]);
        Run(After::Nothing);
        // The shear values of the later passes' items as the walks of the
        // layer results' children find them (records where pending).
        std::vector<std::string> shearReads;
        for (size_t k = 0; k < count; ++k) {
            const auto& [step, value] = steps[k];
            if (step == Step::ReadRecords) {
                const LayerResponseKeys keys;
                for (Handle layer : Stack(laminate))
                    for (Handle layerResult : ChildrenOf(layer, IT_LAYRES)) {
                        Handle found[6];
                        keys.FirstOfEachAmongChildren(layerResult, loading, LaterPassTypes, found, true);
                        for (Handle item : found) {
                            std::string line = item != nullptr ? "item" : "none";
                            for (int var : ShearVars)
                                line += item != nullptr ? " " + Hex(At<double>(item, var)) : "";
                            shearReads.push_back(line);
                        }
                    }
            }
            ApplyStep(step, value);
        }
        CaseView view = Read(folder);
        view.tree.insert(view.tree.end(), shearReads.begin(), shearReads.end());
        return view;
    };
    ExpectEditPrefixesAsEager(1, std::size(steps), runs);
}

// What the criterion that asks for the extended data (ExtDataReadingRF) read
// in a run: per call, every layer's combined ply and laminate-axis values at
// every point; and whether it met the image of a record left unmade among
// the state's parts, which it reads as items.
std::vector<std::string> ExtDataReads;
bool ExtDataCriterionMetImages = false;

// Reads the extended data of every layer, then fails the layer by its
// transverse stress.
void ExtDataReadingRF(FailureEvalState* state)
{
    for (int i = 0; i < state->layerCount; ++i)
        for (const Array* list : {state->layerConstParts, state->layerVarParts})
            ExtDataCriterionMetImages = ExtDataCriterionMetImages || IsActualLoadImage(GetHandleArrayElem(list, i));
    CombineExtDataAtLoad(1.0, 1);
    std::string line;
    for (int layer = 0; layer < state->layerCount; ++layer)
        for (int point = 0; point < 3; ++point) {
            for (int component = 1; component <= 5; ++component)
                line += Hex(GetEvalStressComponent(component, layer, point));
            for (int component = 1; component <= 3; ++component)
                line += Hex(GetEvalStrainComponent(component, layer, point));
            for (const char* name : {"xx", "yy", "xy", "zx", "yz"})
                line += Hex(GetFailureStateValue(layer, point, name)) + Hex(GetFailureStateStrain(layer, point, name));
            line += ' ';
        }
    ExtDataReads.push_back(line);
    const double scaled = state->stressScaled[1], fixed = state->stressFixed[1];
    double rf = RF_CRIT;
    if (scaled > 0.0)
        rf = (state->strengths[2] - fixed) / scaled;
    else if (scaled < 0.0)
        rf = (-state->strengths[3] - fixed) / scaled;
    SetFailureFuncValue(nullptr, 0, rf > 0.0 ? rf : RF_CRIT);
}

// The records of the actual loads that a layer pass leaves unmade where every
// layer's criterion reads the layers' point values alone, their values in
// images that the failure evaluation reads: with layers of a Tsai-Wu ply
// alone, and among layers of a second ply whose criterion asks for the
// extended data (which the state's lists then give as items, made from the
// images); with a constant load part and without one; through edits of the
// load (in-plane, with out-of-plane shear forces and without them again),
// of a ply constant and of the lay-up, a run again without an edit, and
// reads of the layers' records between runs. After every step, every
// variable of every item (load responses of every load type, failure
// results) and the extended data read during the runs are those of a run
// that creates the items at once.
TEST_F(PendingResponsesTest, RecordsOfTheActualLoadsLeftUnmadeHoldTheValuesOfARunThatCreatesThemAtOnce)
{
    const std::pair<Step, double> steps[] = {
        {Step::Load, -1.2e5},       {Step::ShearForces, 3.0e4}, {Step::ReadRecords, 1.1e5},
        {Step::NoShearForces, 0.0}, {Step::PlyConstant, 1.3},   {Step::ReadRecords, 1.4e5},
        {Step::LayUp, 30.0},        {Step::RunAgain, 0.0},      {Step::Load, 1.6e5},
    };
    struct Variant {
        const char* name;
        const PendingCase& pending;
        bool secondPly; // layers of a second ply, whose criterion reads the state's parts
        bool extData;   // which asks for the extended data
        bool constantPart;
    };
    // The in-plane load at the reference temperature and moisture has the
    // pass take the actual loads alone; the thermal and moisture parts have
    // it compute every load type.
    const Variant variants[] = {
        {"Tsai-Wu ply alone, in-plane load", Cases[0], false, false, true},
        {"Tsai-Wu ply alone, in-plane load, no constant part", Cases[0], false, false, false},
        {"Tsai-Wu ply alone, temperature and moisture", Cases[1], false, false, true},
        {"with a ply of a criterion reading the parts", Cases[1], true, false, true},
        {"with a ply of a criterion asking for the extended data", Cases[1], true, true, true},
        {"with a ply of a criterion asking for the extended data, in-plane load, no constant part", Cases[0], true,
         true, false},
    };
    FailureCriterion& entry = GetFailureCriteria()[CRIT_MAX_STRESS];
    const uint32_t savedFlags = entry.flags;
    InstalledCriterion criterion(CRIT_MAX_STRESS, ExtDataReadingRF, nullptr);
    ScratchFolder folder;
    for (const Variant& variant : variants) {
        entry.flags = variant.extData ? savedFlags | FCF_EXT_DATA_LAMINATE : savedFlags & ~FCF_EXT_REQUEST;
        bool metImages = false;
        auto runs = [&](bool pendingOn, size_t count) {
            SetLayerResponsesPending(pendingOn);
            ExtDataReads.clear();
            BuildCase(variant.pending);
            if (!variant.constantPart) {
                DeleteStoreItem(constantPart);
                constantPart = nullptr;
            }
            if (variant.secondPly) {
                // A reinforced ply that is not unidirectional takes the
                // criterion of VRG_FFuncN.
                Handle second = MakePly("CF");
                for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2, VRP_G_31, VRP_G_23})
                    SetItemDoubleVar(GetItemDoubleVar(var, ply), var, second);
                MakeUnidirectionalPly(second);
                SetItemIntVar(VRP_Reinforcement, 0, second);
                AddCarbonStrengthSets(second);
                SetItemIntVar(VRG_FFuncN, CRIT_MAX_STRESS, GetCurrentItem(IT_GENERAL));
                laminate = MakeLaminate("M");
                for (const auto& [plyName, angle] :
                     std::vector<std::pair<const char*, double>>{{"CE", 0}, {"CF", 45}, {"CE", -45}, {"CF", 90}})
                    Layer(plyName, angle);
                RebuildLaminateLayers(1, 0);
                SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
                SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
            }
            ExtDataCriterionMetImages = false;
            Run(After::Nothing);
            std::vector<std::string> recordReads;
            for (size_t k = 0; k < count; ++k) {
                const auto& [step, value] = steps[k];
                if (step == Step::ReadRecords) {
                    // The records of the layers, the actual loads' among
                    // them, as a reader of a layer result's children finds
                    // them.
                    for (Handle layer : Stack(laminate))
                        for (Handle layerResult : ChildrenOf(layer, IT_LAYRES)) {
                            Handle found[2];
                            constexpr int Acting[2] = {LLR_VAR_ACT, LLR_CONST_ACT};
                            LayerResponseKeys{}.FirstOfEachAmongChildren(layerResult, loading, Acting, found, true);
                            for (Handle item : found)
                                recordReads.push_back(item != nullptr ? Hex(At<double>(item, VRY_sig_1t)) +
                                                                            Hex(At<double>(item, VRY_eps_2b)) +
                                                                            Hex(At<double>(item, VRY_sig_5m))
                                                                      : "none");
                        }
                }
                ApplyStep(step, value);
            }
            if (pendingOn)
                metImages = metImages || ExtDataCriterionMetImages;
            CaseView view = Read(folder);
            view.tree.insert(view.tree.end(), recordReads.begin(), recordReads.end());
            view.tree.insert(view.tree.end(), ExtDataReads.begin(), ExtDataReads.end());
            if (variant.secondPly) {
                EXPECT_FALSE(ExtDataReads.empty()) << variant.name;
            }
            if (variant.extData) {
                EXPECT_NE(ExtDataReads.front().find_first_not_of("0 "), std::string::npos) << "the data read";
            }
            return view;
        };
        SCOPED_TRACE(variant.name);
        ExpectEditPrefixesAsEager(1, std::size(steps), runs);
        EXPECT_FALSE(metImages) << "a criterion that reads the state's parts is given items";
    }
    entry.flags = savedFlags;
}

} // namespace

// The terms' deferral takes up the block it appended to in the last run
// without looking for it while that block is still the layer result's,
// released in place and holding what it appends. Load edits between runs
// leave it so; reads that create the layers' items, runs of a copy of the
// laminate (whose layer results get the blocks given back by such a read,
// then released in place by a load edit), runs of a second
// loading, a deleted layer and other temperatures make the kept block
// another's, gone or other: after every run, readers see what creating the
// items at once gives, with more layers than the blocks released are kept.
TEST_F(PendingResponsesTest, BlocksTakenUpByTheTermsDeferralHoldTheValuesOfARunThatCreatesThemAtOnce)
{
    enum class Step { Force, ReadAllLayers, CopyRun, SecondLoading, LayerDeleted, Surfaces };
    const Step steps[] = {Step::Force,         Step::ReadAllLayers, Step::Force, Step::Force,
                          Step::ReadAllLayers, Step::CopyRun,       Step::Force, Step::SecondLoading,
                          Step::Force,         Step::Surfaces,      Step::Force, Step::LayerDeleted,
                          Step::Force,         Step::CopyRun,       Step::Force};
    ScratchFolder folder;
    for (const PendingCase* pending : {&Cases[0], &Cases[3]}) {
        auto runs = [&](bool pendingOn, size_t count) {
            SetLayerResponsesPending(pendingOn);
            BuildCase(*pending);
            Run(After::LoadEditAndRun);
            for (size_t k = 0; k < count; ++k) {
                const double f1 = 1.0e5 + 1.0e4 * static_cast<double>(k);
                switch (steps[k]) {
                case Step::Force:
                    EditLoad(f1);
                    FailureRun();
                    break;
                case Step::ReadAllLayers:
                    for (Handle layer : Stack(laminate))
                        for (Handle result : ChildrenOf(layer, IT_LAYRES))
                            EXPECT_FALSE(ChildrenOf(result, IT_LAYRESXX).empty());
                    break;
                case Step::CopyRun: {
                    EditLoad(f1);
                    Handle copy = CopyItem(laminate);
                    if (copy == nullptr || AppendChildItem(GetCurrentItem(IT_CASE), copy) != 0) {
                        ADD_FAILURE() << "copy of the laminate";
                        break;
                    }
                    SetCurrentItem(copy);
                    EXPECT_EQ(LamCalc2DStiff(0.0), 1);
                    SetCurrentItem(loading);
                    SetCurrentItem(copy);
                    EXPECT_EQ(LamLoadCalc(0.0), 1);
                    EXPECT_EQ(LamCalcFPF(0.0), 1);
                    EditLoad(f1 + 5.0e3);
                    FailureRun();
                    break;
                }
                case Step::SecondLoading:
                    SecondLoadingRun();
                    EditLoad(f1);
                    FailureRun();
                    break;
                case Step::LayerDeleted:
                    Run(After::LayerDeleted);
                    Run(After::Nothing);
                    break;
                case Step::Surfaces:
                    SetSurfaceValues(constantPart, 30.0, 10.0, 0.4, 0.1);
                    SetCurrentItem(constantPart);
                    MarkItemChanged(IT_LOADPART);
                    FailureRun();
                    break;
                }
            }
            return Read(folder);
        };
        SCOPED_TRACE(pending->name);
        ExpectEditPrefixesAsEager(0, std::size(steps), runs);
    }
}
