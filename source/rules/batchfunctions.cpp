// The rule functions that reach the rest of the program as the batch command
// language does: twins of the batch commands, the XML exchange, report macros
// run into a file, and the plate, panel, cylinder and pressure-vessel analyses
// run on named objects.
// The batch header comes before the engine's, which declares a function named
// BatchCommand that would hide the command-table type.
#include "batch/batch.h"

#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "elmer/elmer.h"
#include "fes/fes.h"
#include "gui/app.h"
#include "macro/macro.h"
#include "startup/startup.h"
#include "store/store.h"

#include <string>

namespace {

// The batch argument line of the rule's string and symbol arguments, each in
// double quotes, separated by one blank; other arguments are left out.
std::string BatchArgumentLine(void* environment)
{
    std::string line;
    const int count = EnvRtnArgCount(environment);
    for (int position = 1; position <= count; ++position) {
        DATA_OBJECT value;
        EnvRtnUnknown(environment, position, &value);
        if (GetType(value) != STRING && GetType(value) != SYMBOL)
            continue;
        if (!line.empty())
            line += ' ';
        line += '"';
        line += DOToString(value);
        line += '"';
    }
    return line;
}

// Runs the batch command `name` with the rule's argument line; nothing when
// `needsArgument` is set and the line is empty.
void RunBatchTwin(void* environment, const char* name, bool needsArgument)
{
    std::string line = BatchArgumentLine(environment);
    if (needsArgument && line.empty())
        return;
    if (const struct BatchCommand* command = FindBatchCommand(name))
        command->handler(line.data());
}

// Makes the object of the type named by argument `position` current; false
// when the current case has none of that name.
bool SelectNamedObject(void* environment, int position, int type)
{
    Handle item = FindItemByTypeName(type, LexemeArgument(environment, position).c_str());
    if (item == nullptr)
        return false;
    SetItemByHandle(item);
    return true;
}

// Makes the named objects of the types current, one after the other, from
// argument 1 on; false at the first that is missing.
bool SelectNamedObjects(void* environment, std::initializer_list<int> types)
{
    int position = 1;
    for (int type : types)
        if (!SelectNamedObject(environment, position++, type))
            return false;
    return true;
}

// The analysis word of argument `position` as flag bits: 0x80 "load-response",
// 0x100 "failure", 0 any other word.
int AnalysisWordFlags(void* environment, int position)
{
    const std::string word = LexemeArgument(environment, position);
    return word == "load-response" ? 0x80 : word == "failure" ? 0x100 : 0;
}

// Sets the flags and runs the cylinder analysis of the current objects.
void RunCylinderWithFlags(int flags)
{
    FeAnalysisFlags = flags;
    if (FeDriver().prepareRunDirectory())
        FeDriver().runCylinderAnalysis();
}

} // namespace

void BatchOpenFileClp(void* environment)
{
    RunBatchTwin(environment, "open", true);
}

void BatchSaveFileClp(void* environment)
{
    RunBatchTwin(environment, "save", true);
}

void BatchReadFileClp(void* environment)
{
    RunBatchTwin(environment, "read", false);
}

void BatchSelectItemClp(void* environment)
{
    RunBatchTwin(environment, "select", false);
}

void BatchExecuteMacroClp(void* environment)
{
    RunBatchTwin(environment, "do", false);
}

void BatchInitAnalysisClp(void* environment)
{
    RunBatchTwin(environment, "initanalysis", false);
}

void BatchScenarioClp(void* environment)
{
    RunBatchTwin(environment, "scenario", true);
}

void BatchCdClp(void* environment)
{
    RunBatchTwin(environment, "cd", true);
}

void SaveXmlClp(void* environment)
{
    if (GetCurrentItem(IT_CASE) == nullptr)
        CreateStoreItem(IT_CASE);
    WriteXmlDocument(LexemeArgument(environment, 1).c_str());
}

void ReadXmlClp(void* environment)
{
    const bool replace = LexemeArgument(environment, 2) == "replace";
    ImportXmlFile(LexemeArgument(environment, 1).c_str(), replace ? XML_IMPORT_REPLACE : 0);
}

// Runs the macro into the output file (a bare file name goes into the batch
// folder) as `do` does: a macro that is missing, does not compile or stops, or
// a file that cannot be written, is an error line and stops the evaluation.
// An empty output name shows the page in its window.
void ClipsRunMacroExt(void* environment)
{
    const std::string macro = LexemeArgument(environment, 1);
    std::string output = LexemeArgument(environment, 2);
    if (output.empty()) {
        RunReportMacro(nullptr, FindMacroByFileName(macro.c_str()), 0);
        return;
    }
    if (output.find_first_of("/\\", 1) == std::string::npos)
        output = BatchFolder + AppDirSeparator() + output;
    const std::string error = RunMacroIntoFile(macro, output, false);
    if (error.empty())
        return;
    BatchLog(BL_ERROR, "%s", error.c_str());
    RuleBatchStopRequested = true;
    SetEvaluationError(environment, TRUE);
    SetHaltExecution(environment, TRUE);
}

void RunPlateTransverseLoadAnalysisClp(void* environment)
{
    if (!SelectNamedObjects(environment, {IT_PLATE, IT_PLATELOAD}))
        return;
    const std::string word = LexemeArgument(environment, 3);
    if (word == "load-response" || word == "failure") {
        const bool loadResponse = word == "load-response";
        PlateAnalysisKind = loadResponse ? 1 : 0;
        FesPlateMode = 1;
        SetAnalysisRunState(nullptr, loadResponse ? 3 : 4, 0);
    }
    FeDriver().evalPlateExtremes();
}

void RunCurvedPlateLoadResponseAnalysisClp(void* environment)
{
    if (!SelectNamedObjects(environment, {IT_CPLATE, IT_PLATELOAD, IT_BCOND}) ||
        !FeDriver().checkPanelLoadNoPatch())
        return;
    FeAnalysisFlags = AnalysisWordFlags(environment, 4);
    if (FeDriver().prepareRunDirectory())
        FeDriver().runPanelAnalysis();
}

void RunCylinderLoadResponseAnalysisClp(void* environment)
{
    if (!SelectNamedObjects(environment, {IT_CYLSHELL, IT_LOADCYL, IT_BCOND}))
        return;
    const std::string model = LexemeArgument(environment, 5);
    int flags = 1;
    if (model == "nonlinear")
        flags = 8;
    else if (model == "coarse")
        flags = 0x1000;
    else if (model == "medium")
        flags = 0x2000;
    else if (model == "fine")
        flags = 0x4000;
    RunCylinderWithFlags(flags + AnalysisWordFlags(environment, 4));
}

void RunCylinderNaturalFreqAnalysisClp(void* environment)
{
    if (!SelectNamedObject(environment, 1, IT_CYLSHELL) || !SelectNamedObject(environment, 2, IT_BCOND))
        return;
    RunCylinderWithFlags(2);
}

void RunCylinderBucklingAnalysisClp(void* environment)
{
    if (!SelectNamedObjects(environment, {IT_CYLSHELL, IT_LOADCYL, IT_BCOND}))
        return;
    const std::string word = LexemeArgument(environment, 4);
    RunCylinderWithFlags(word == "buckling" ? 0x84 : word == "buckling-and-fpf" ? 0x104 : 4);
}

void RunTirvodanexAnalysisClp(void*)
{
    const std::string folder = AppGetResource("WorkBatchPath", 0).value_or("");
    FeDriver().runPressureVesselAnalysis(folder.c_str());
}
