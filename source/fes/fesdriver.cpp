// The driver of the in-house FE solver: the run context, the step table of each
// FES type, the error report, the stop check and the run itself.
#include "fes/fes_internal.h"

#include "analysis/analysis.h"
#include "startup/startup.h"

#include <cstdio>

std::atomic<int> FesRunStatus{0};
std::atomic<int> FesUserStopped{0};
std::atomic<int> FesModelTooLarge{0};
std::string FesRunDirectory;
FesScratch FesScratchMatrices = {};
std::atomic<int> FesInputFromStore{0};
std::atomic<int> FesAnalysisKind{0};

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

// The free-edge step table; the plate types have none here.
const FesStep kFreeEdgeSteps[] = {
    InitFesLaminateModel, ReadFesModelData, CreateFesFreeEdgeModel, BuildFesGlobalArrays,
    SolveFesStatic,       RecoverFesStressStep, FreeFesLaminateModel,
};

// Sets the step table of the case's FES type. A type other than the free-edge
// type 1 runs no steps.
void SelectFesStepTable(FesContext& ctx)
{
    ctx.steps.clear();
    if (ctx.kase.fesType == 1) {
        ctx.steps.assign(std::begin(kFreeEdgeSteps), std::end(kFreeEdgeSteps));
    }
}

// True when the user asked to cancel the run (never in a pure batch run); the
// stop is then recorded and shown.
bool StopRequested()
{
    if (RunMode == RUN_BATCH || AnalysisRunState.cancel.load() == 0) {
        return false;
    }
    FesRunStatus = FES_STATUS_STOPPED_BY_USER;
    FesUserStopped = 1;
    FesProgress("Analysis stopped by user");
    return true;
}

void FreeFesCaseData(FesContext& ctx)
{
    ctx.materials.clear();
    ctx.nodes.clear();
    ctx.elements.clear();
    ctx.groups.clear();
    ctx.loads.clear();
    FreeDenseMatrix(ctx.system.K);
    FreeDenseMatrix(ctx.system.F);
    ctx.system = FesSystem{};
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

int RunFreeEdgeAnalysis()
{
    FesContext ctx;
    ctx.files.runDirectory = FesRunDirectory;
    ctx.files.inputPath = FesRunDirectory + "/fes.in";
    FesProgress("Initializing...");
    ReadFesCaseSection(ctx);
    for (int a = 0; FesRunOk() && a < ctx.kase.analysisCount; ++a) {
        ReadFesAnalysisType(ctx);
        SelectFesStepTable(ctx);
        for (std::size_t i = 0; FesRunOk() && i < ctx.steps.size(); ++i) {
            ctx.steps[i](ctx);
            if (FesRunOk()) {
                StopRequested();
            }
        }
        FreeFesCaseData(ctx);
    }
    if (ShutdownFesContext(ctx) == 0) {
        FesProgress("End of FE Analysis");
        return 1;
    }
    FesProgress("Analysis stopped by error or user interaction");
    return 0;
}

} // namespace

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

int RunFesAnalysis()
{
    static std::atomic<int> running{0};
    if (running.exchange(1) != 0) {
        return 0;
    }
    FesRunStatus = 0;
    FesUserStopped = 0;
    FesModelTooLarge = 0;
    int result = FesInputFromStore.load() != 0 ? 0 : RunFreeEdgeAnalysis();
    running = 0;
    return result;
}
