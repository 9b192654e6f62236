// The driver of the in-house FE solver: the run context, the step table of each
// FES type, the error report, the stop check and the run itself.
#include "fes/fes_internal.h"

#include "analysis/analysis.h"
#include "special/special.h"
#include "startup/startup.h"

#include <cstdio>

std::atomic<int> FesRunStatus{0};
std::atomic<int> FesUserStopped{0};
std::atomic<int> FesModelTooLarge{0};
std::string FesRunDirectory;
FesScratch FesScratchMatrices = {};

namespace {

// Message texts of FesErrorKind, in its order.
const char* const kErrorTexts[] = {
    "Out of memory",
    "Missing/invalid CASE data",
    "Missing/invalid ANALYSIS data",
    "Missing/invalid MATERIAL data",
    "Missing/invalid LAMINATE data",
    "Missing/invalid PLY data",
    "Missing/invalid LOAD data",
    "Missing/invalid MODEL data",
    "Error at assembly phase",
    "Solver error",
    "Stress recovery error",
};
static_assert(sizeof kErrorTexts / sizeof kErrorTexts[0] == FES_ERR_RECOVERY + 1);

// Place texts of FesErrorPlace, in its order.
const char* const kPlaceTexts[] = {
    nullptr, "Input data", "Initialization phase", "Node allocation", "Load allocation",
};

void InitFesLaminateModel(FesContext& ctx)
{
    ctx.laminate = FesLaminateModel{};
}

void FreeFesLaminateModel(FesContext& ctx)
{
    ctx.laminate = FesLaminateModel{};
}

// The step tables by FES type: 1 the free-edge model; 2 plate static; 3
// plate buckling; 4 plate natural frequencies; 5 stiffened plate buckling
// with pre-stress; 6 stiffened plate static and buckling.
const std::vector<FesStep> kStepTables[] = {
    {},
    {InitFesLaminateModel, ReadFesModelData, CreateFesFreeEdgeModel, BuildFesGlobalArrays, SolveFesStatic,
     RecoverFesStressStep, FreeFesLaminateModel},
    {InitFesLaminateModel, BuildPlateFeModel, BuildFesGlobalArrays, SolveFesStatic, RunPlateResultPhases,
     FreePlateNodeCoordinates},
    {InitFesLaminateModel, BuildPlateFeModel, BuildFesBucklingArrays, SolveFesBuckling, StorePlateGlobalBuckling,
     FreePlateNodeCoordinates},
    {InitFesLaminateModel, BuildPlateFeModel, BuildFesFrequencyArrays, SolveFesFrequencies, StorePlateFrequencies,
     FreePlateNodeCoordinates},
    {InitFesLaminateModel, BuildPlateFeModel, BuildFesGlobalArrays, SolveFesStatic, BuildFesPreStressArrays,
     SolveFesBuckling, StorePlateGlobalBuckling, FreePlateNodeCoordinates},
    {InitFesLaminateModel, BuildPlateFeModel, BuildFesGlobalArrays, SolveFesStatic, RunPlateResultPhases,
     PreparePlateInPlaneStep, BuildFesPreStressArrays, SolveFesBuckling, StorePlateGlobalBuckling,
     FreePlateNodeCoordinates},
};

// Sets the step table of the case's FES type; a type outside 1..6 runs no
// steps.
void SelectFesStepTable(FesContext& ctx)
{
    int type = ctx.kase.fesType;
    ctx.steps = type >= 1 && type <= 6 ? kStepTables[type] : std::vector<FesStep>{};
}

// The FES type of a plate analysis kind.
int PlateFesType(int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return 2;
    case 2:
    case 3:
        return QueryPlateStiffener() == 2 ? (kind == 2 ? 5 : 6) : 3;
    case 4:
        return 4;
    default:
        return 0;
    }
}

void FreeFesCaseData(FesContext& ctx)
{
    ctx.materials.clear();
    ctx.nodes.clear();
    ctx.elements.clear();
    ctx.groups.clear();
    ctx.loads.clear();
    FreeDenseMatrix(ctx.system.K);
    FreeDenseMatrix(ctx.system.second);
    FreeDenseMatrix(ctx.system.F);
    ctx.system = FesSystem{};
    ctx.plate.nodeLoads.clear();
}

// Runs the steps of the case's table while the error word stays 0, with the
// stop check after each.
void RunFesSteps(FesContext& ctx)
{
    SelectFesStepTable(ctx);
    for (std::size_t i = 0; FesRunOk() && i < ctx.steps.size() && i < 100; ++i) {
        ctx.steps[i](ctx);
        if (FesRunOk()) {
            FesCheckUserStop();
        }
    }
}

// Closes the streams and turns the error word into the run's result: 0 for a
// clean run or a user stop, else the word.
int ShutdownFesContext(FesContext& ctx)
{
    FesProgress("Deallocating memory...");
    ctx.files.in.close();
    if (ctx.files.tmp != nullptr) {
        std::fclose(ctx.files.tmp);
        ctx.files.tmp = nullptr;
    }
    if (ctx.files.log != nullptr) {
        std::fclose(ctx.files.log);
        ctx.files.log = nullptr;
    }
    int status = FesRunStatus.load();
    return status == FES_STATUS_STOPPED_BY_USER ? 0 : status;
}

// The end of a run: "End of FE Analysis" and 1 for a shutdown status of 0,
// else the failure text and 0.
int FinishFesRun(int status)
{
    if (status == 0) {
        FesProgress("End of FE Analysis");
        return 1;
    }
    FesProgress("Analysis stopped by error or user interaction");
    return 0;
}

int RunFreeEdgeAnalysis()
{
    FesContext ctx;
    ctx.files.runDirectory = FesRunDirectory;
    ctx.files.inputPath = FesRunDirectory + "/fes.in";
    FesProgress("Initializing...");
    ReadFesCaseSection(ctx);
    for (int a = 0; FesRunOk() && a < ctx.kase.analysisCount; ++a) {
        ReadFesAnalysisType(ctx);
        RunFesSteps(ctx);
        FreeFesCaseData(ctx);
    }
    return FinishFesRun(ShutdownFesContext(ctx));
}

void RecordPlateResultOrigin(Handle result, int kind);

// The plate run: one analysis case of the kind's FES type built from the
// store. A failed or stopped run removes the result item it made.
int RunPlateAnalysis()
{
    FesContext ctx;
    FesProgress("Initializing...");
    int kind = PlateAnalysisKind.load();
    SetIntVar(VRG_plate_lrsp, kind == 1 || kind == 2 ? 1 : 0);
    ResetMetalSandwichFeSummary();
    Handle before = GetCurrentItem(IT_PFEARES);
    ctx.kase.analysisCount = 1;
    ctx.plate.kind = kind;
    ctx.kase.fesType = PlateFesType(kind);
    RunFesSteps(ctx);
    FreeFesCaseData(ctx);
    bool failed = !FesRunOk();
    int status = ShutdownFesContext(ctx);
    Handle made = GetCurrentItem(IT_PFEARES);
    if (failed && made != nullptr && made != before) {
        DeleteStoreItem(made);
    }
    if (!failed) {
        RecordPlateResultOrigin(made, kind);
    }
    return failed ? FinishFesRun(1) : FinishFesRun(status);
}

// The change count of everything a plate result depends on: the plate, its
// loads, its laminate with lay-up and plies (strengths and environments
// included), the stiffener sections and the options.
uint64_t PlateDependencyChanges()
{
    return StoreChangeCount({IT_PLATE, IT_PLATELOAD, IT_LOADING, IT_LOADPART, IT_LAMINATE, IT_FLAYER, IT_PLY,
                             IT_PLYENVIRON, IT_STRESSSET, IT_STRESS, IT_CROSSEC, IT_GENERAL});
}

// What the last plate run's result item was made from: the plate, its
// laminate and the load, the kind, and the change count of what it depends
// on when the run ended.
struct PlateResultOrigin {
    Handle result = nullptr;
    Handle plate = nullptr, laminate = nullptr, load = nullptr;
    uint64_t changes = 0;
    int kind = -1;
};
PlateResultOrigin LastPlateResult;

PlateResultOrigin CurrentPlateOrigin(Handle result, int kind)
{
    PlateResultOrigin origin;
    origin.result = result;
    origin.kind = kind;
    origin.plate = GetCurrentItem(IT_PLATE);
    origin.load = GetCurrentItem(IT_PLATELOAD);
    if (origin.load == nullptr)
        origin.load = GetCurrentItem(IT_LOADING);
    const char* name = origin.plate != nullptr ? GetItemStringVar(VRT_Lam, origin.plate) : nullptr;
    origin.laminate = name != nullptr ? FindItemByTypeName(IT_LAMINATE, name) : nullptr;
    origin.changes = PlateDependencyChanges();
    return origin;
}

void RecordPlateResultOrigin(Handle result, int kind)
{
    LastPlateResult = CurrentPlateOrigin(result, kind);
}

} // namespace

int FesCheckUserStop()
{
    if (RunMode == RUN_BATCH || AnalysisRunState.cancel.load() == 0) {
        return 0;
    }
    FesRunStatus = FES_STATUS_STOPPED_BY_USER;
    FesUserStopped = 1;
    FesProgress("Analysis stopped by user");
    return 1;
}

void FesProgress(const char* text)
{
    std::string line = std::string(" FES: ") + text + "\n";
    ShowAnalysisProgress(line.c_str());
}

bool FesRunOk()
{
    return FesRunStatus.load() == 0;
}

void FesFail()
{
    FesRunStatus = 1;
}

void FesReportNote(FesContext& ctx, const char* text)
{
    if (ctx.files.log != nullptr) {
        std::fprintf(ctx.files.log, "%s\n", text);
    }
    FesProgress(text);
}

void FesReportError(FesContext& ctx, FesErrorKind kind, FesErrorPlace place)
{
    std::string text = std::string("Error: ") + kErrorTexts[kind];
    if (place != FES_PLACE_NONE) {
        text += std::string(" (at ") + kPlaceTexts[place] + ")";
    }
    FesReportNote(ctx, text.c_str());
    FesFail();
}

int PlateResultIsCurrent(Handle result, int kind)
{
    const PlateResultOrigin now = CurrentPlateOrigin(result, kind);
    const PlateResultOrigin& made = LastPlateResult;
    return result != nullptr && made.result == now.result && made.kind == now.kind && made.plate == now.plate &&
           made.laminate == now.laminate && made.load == now.load && made.changes == now.changes;
}

int DropStalePlateResults(int kind)
{
    bool stale = false;
    for (Handle item = CurrentCase != nullptr ? FirstChild(CurrentCase) : nullptr; item != nullptr; item = item->next)
        stale = stale || (item->type == IT_PFEARES && !PlateResultIsCurrent(item, kind));
    if (!stale)
        return 0;
    DeleteStoreItemsOfType(IT_PFEARES);
    LastPlateResult = PlateResultOrigin();
    return 1;
}

int RunFesAnalysis()
{
    static std::atomic<int> running{0};
    if (running.exchange(1) != 0) {
        return 0;
    }
    FesRunStatus = 0;
    FesUserStopped = 0;
    FesModelTooLarge = 0;
    int result = FesPlateMode.load() != 0 ? RunPlateAnalysis() : RunFreeEdgeAnalysis();
    running = 0;
    return result;
}
