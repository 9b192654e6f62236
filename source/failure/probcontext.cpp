// The context of one probabilistic run: its creation from the analysis item,
// its lists, its temporary sample files and its release.
#include "failure/failure.h"

#include "gui/app.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <unistd.h>

namespace {

// The folder of the sample files: the first "TempPath" folder of the
// settings, else $TMPDIR, else /tmp.
std::string SampleFileFolder()
{
    std::optional<std::string> configured = AppGetResource("TempPath", 0);
    if (configured && !configured->empty())
        return *configured;
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? std::string(tmpdir) : std::string("/tmp");
}

void CloseSampleFile(ProbAnalysisContext* context, int fileIndex)
{
    if (context->sampleFiles[fileIndex] != nullptr) {
        std::fclose(context->sampleFiles[fileIndex]);
        context->sampleFiles[fileIndex] = nullptr;
    }
}

void RemoveSampleFile(ProbAnalysisContext* context, int fileIndex)
{
    CloseSampleFile(context, fileIndex);
    std::string& path = context->sampleFilePaths[fileIndex];
    if (!path.empty()) {
        std::remove(path.c_str());
        path.clear();
    }
}

}  // namespace

ProbAnalysisContext::~ProbAnalysisContext()
{
    ProbRemoveTempFiles(this);
}

ProbAnalysisContext* ProbNewContext()
{
    return new (std::nothrow) ProbAnalysisContext;
}

namespace {

// What probabilistic results depend on; the sum of their change counts when
// the last run made its results (none noted: results made otherwise, kept).
// Laminate items themselves are left out: reading a laminate writes its
// derived values into it. Its lay-up lives in its layers.
uint64_t ProbInputsChangeCount()
{
    return StoreChangeCount({IT_FLAYER, IT_PLY, IT_PLYENVIRON, IT_STRESS, IT_STRESSSET, IT_FIBER,
                             IT_MATRIX, IT_LOADING, IT_LOADPART});
}
std::optional<uint64_t> probInputsAtRun;

} // namespace

void NoteProbResultsMade()
{
    probInputsAtRun = ProbInputsChangeCount();
}

Handle CurrentProbResults()
{
    if (CurrentCase == nullptr)
        return nullptr;
    if (probInputsAtRun && *probInputsAtRun != ProbInputsChangeCount()) {
        probInputsAtRun.reset();
        DeleteStoreItemsOfType(IT_PROPABSA);
        return nullptr;
    }
    return GetNthItem(0, IT_PROPABSA);
}

ProbAnalysisContext* ProbCreateContext()
{
    if (CurrentCase == nullptr)
        return nullptr;
    Handle analysis = GetCurrentItem(IT_PROPABSA);
    if (analysis == nullptr)
        return nullptr;
    ProbAnalysisContext* context = ProbNewContext();
    if (context != nullptr)
        context->runObjects[PO_ANALYSIS] = analysis;
    return context;
}

Handle ProbReadAnalysisItem(ProbAnalysisContext* context, int* kind)
{
    Handle analysis = context->runObjects[PO_ANALYSIS];
    if (analysis == nullptr)
        return nullptr;
    context->reals[PR_CONFIDENCE] = GetItemDoubleVar(VRPB_Confidence, analysis);
    context->reals[PR_ERROR] = GetItemDoubleVar(VRPB_ErrorProc, analysis);
    context->reals[PR_LAYER_ANGLE_ERROR] = GetItemDoubleVar(VRPB_LayAngErr, analysis);
    context->settings[PS_KIND] = GetItemIntVar(analysis, VRPB_Analysis);
    context->settings[PS_VAR_FILTER] = GetItemIntVar(analysis, VRPB_VarFilter);
    const char* laminateName = GetItemStringVar(VRPB_LaminateName, analysis);
    context->names[PN_LAMINATE] = laminateName != nullptr && laminateName != NullText ? laminateName : "";
    context->settings[PS_SAMPLES] = ProbSampleCount(context->reals[PR_CONFIDENCE], context->reals[PR_ERROR]);
    *kind = context->settings[PS_KIND];
    return context->settings[PS_SAMPLES] > 0 ? analysis : nullptr;
}

void ProbFreeContext(ProbAnalysisContext* context)
{
    delete context;
}

std::vector<int>* ProbResultList(ProbAnalysisContext* context, int tag)
{
    if (tag < PT_LAM_RESULTS || tag > PT_FAILURE_RESULTS)
        return nullptr;
    return &context->resultLists[tag - PT_LAM_RESULTS];
}

std::vector<RandomVarSet>* ProbVarSets(ProbAnalysisContext* context, int tag)
{
    if (tag < PT_PROPERTY_SETS || tag > PT_LOAD_SETS)
        return nullptr;
    return &context->varSets[tag - PT_PROPERTY_SETS];
}

int ProbOpenSampleFile(ProbAnalysisContext* context, int fileIndex)
{
    if (fileIndex < 0 || fileIndex >= PROB_SAMPLE_FILE_COUNT)
        return 0;
    RemoveSampleFile(context, fileIndex);
    context->sampleValues[fileIndex].clear();
    std::string pattern = SampleFileFolder() + "/probab" + std::to_string(fileIndex) + "-XXXXXX";
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        return 0;
    FILE* file = fdopen(descriptor, "w");
    if (file == nullptr) {
        close(descriptor);
        std::remove(pattern.c_str());
        return 0;
    }
    context->sampleFiles[fileIndex] = file;
    context->sampleFilePaths[fileIndex] = pattern;
    return 1;
}

void ProbCloseSampleFiles(ProbAnalysisContext* context)
{
    for (int k = 0; k < PROB_SAMPLE_FILE_COUNT; ++k)
        CloseSampleFile(context, k);
}

void ProbRemoveTempFiles(ProbAnalysisContext* context)
{
    for (int k = 0; k < PROB_SAMPLE_FILE_COUNT; ++k)
        RemoveSampleFile(context, k);
}
