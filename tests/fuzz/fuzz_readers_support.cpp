// The fuzz drivers: one per reader, each writing the bytes where the program
// would find them and calling the reader as the program does, on a process
// set up as at start-up (settings, rule engine, interpreter, texts, store,
// help topics and option defaults).
#include "fuzz/fuzz_readers.h"

#include "batch/batch.h"
#include "casefile/casefile.h"
#include "feexchange/feexchange.h"
#include "fes/fes.h"
#include "macro/macro.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "startup/startup.h"
#include "store/store.h"
#include "store/store_internal.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// The process-wide scratch folder of the drivers: the batch folder, the
// current folder and the home of the run.
std::string Scratch;

std::string WriteScratchFile(const std::string& name, const std::string& bytes)
{
    const std::string path = Scratch + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

// Saves may only make files inside the scratch folder, whatever a mutated
// batch file names.
int MakeTempInScratch(char* pattern)
{
    if (std::string(pattern).rfind(Scratch + "/", 0) != 0) {
        errno = EACCES;
        return -1;
    }
    return ::mkstemp(pattern);
}

// A new current case in the scratch folder with the ply "CFRP" and the
// laminate "T" that definition files may refer to.
void FreshCase()
{
    if (CurrentCase != nullptr)
        DeleteStoreItem(CurrentCase);
    SetCurrentItem(AllocItem(IT_CASE));
    SetStringVar(VRC_CaseDir, Scratch.c_str());
    AppChangeDir(Scratch.c_str());
    for (const char* line : {"read ply base_ply.txt", "read laminate base_laminate.txt"}) {
        std::istringstream file(std::string(line) + "\n");
        RunBatchLine(file, 1);
    }
}

// Starts a run: a fresh case and an empty batch log, which every message of
// the run reaches.
void StartRun()
{
    FreshCase();
    CloseBatchLog();
    fs::remove(Scratch + "/batch_log.txt");
}

// Ends a run: the lines of the batch log.
FuzzOutcome FinishRun(bool refused, const std::string& path)
{
    CloseBatchLog();
    FuzzOutcome outcome{refused, path, {}};
    std::ifstream log(Scratch + "/batch_log.txt", std::ios::binary);
    for (std::string line; std::getline(log, line);)
        outcome.messages.push_back(line);
    AppChangeDir(Scratch.c_str());
    AppSetResource("WorkBatchPath", Scratch.c_str());
    return outcome;
}

FuzzOutcome RunCaseFile(const std::string& input)
{
    StartRun();
    const std::string path = WriteScratchFile("fuzz.kdf", input);
    SetStringVar(VRC_CaseFile, "fuzz.kdf");
    CaseReadContext = CRC_SCRIPT_OPEN;
    const int result = ReadCaseFile(0, 0);
    if (result == 1) {
        // What was read must write back.
        std::string error;
        WriteCaseFile((Scratch + "/fuzz_out.kdf").c_str(), &error);
    }
    return FinishRun(result == 0, path);
}

// The XML import of a document into the case; what it reads must write
// back.
FuzzOutcome RunXml(const std::string& input)
{
    StartRun();
    const std::string path = WriteScratchFile("fuzz.xml", input);
    CaseReadContext = CRC_XML_IMPORT;
    const int result = ImportXmlFile(path.c_str(), 0);
    if (result == 1)
        WriteXmlDocument((Scratch + "/fuzz_out.xml").c_str());
    return FinishRun(result == 0, path);
}

// The definition-file drivers run the batch `read` command on the bytes.
FuzzOutcome RunReadCommand(const std::string& words, const std::string& input)
{
    StartRun();
    const std::string path = WriteScratchFile("fuzz.txt", input);
    std::istringstream line("read " + words + " fuzz.txt\n");
    const int result = RunBatchLine(line, 1);
    return FinishRun(result == 0, path);
}

FuzzOutcome RunPly(const std::string& input) { return RunReadCommand("ply", input); }
FuzzOutcome RunLaminate(const std::string& input) { return RunReadCommand("laminate", input); }
FuzzOutcome RunLoad(const std::string& input) { return RunReadCommand("load", input); }
FuzzOutcome RunPlate(const std::string& input) { return RunReadCommand("plate", input); }
FuzzOutcome RunPlateLoad(const std::string& input) { return RunReadCommand("plateload", input); }
FuzzOutcome RunCrossSection(const std::string& input) { return RunReadCommand("beamcrosssec", input); }
FuzzOutcome RunBeamLoad(const std::string& input) { return RunReadCommand("beamload", input); }
FuzzOutcome RunMetalSandwich(const std::string& input) { return RunReadCommand("metalsw", input); }

FuzzOutcome RunBatch(const std::string& input)
{
    StartRun();
    const std::string path = WriteScratchFile("fuzz.kba", input);
    FileIo.makeTemp = MakeTempInScratch;
    const int result = RunOwnBatchFile("fuzz.kba", 1);
    FileIo = SystemFileIo;
    return FinishRun(result == 0, path);
}

FuzzOutcome RunIlss(const std::string& input)
{
    StartRun();
    const std::string path = WriteScratchFile("fuzz_ilss.txt", input);
    std::istringstream line("read_ilss fuzz_ilss.txt\n");
    const int result = RunBatchLine(line, 1);
    return FinishRun(result == 0, path);
}

// A report macro of the batch folder, run by file name with the batch `do`
// command on the case of the run.
FuzzOutcome RunMacro(const std::string& input)
{
    StartRun();
    const std::string path = WriteScratchFile("fuzz.kmf", input);
    ReloadBatchMacroFiles();
    FileIo.makeTemp = MakeTempInScratch;
    std::istringstream line("do fuzz.kmf fuzz_report.txt\n");
    const int result = RunBatchLine(line, 1);
    FileIo = SystemFileIo;
    return FinishRun(result == 0, path);
}

// A batch file of another language run as `-b` runs it: rule-engine commands
// (.kvb) or a Python script (.py), whose calls reach the program's functions
// with whatever arguments the bytes hold. A report macro "Parts" of the batch
// folder is there for their macro runs.
FuzzOutcome RunOtherBatch(const std::string& name, const std::string& input, int (*run)(int))
{
    StartRun();
    WriteScratchFile("parts.kmf", "menuid none\ntitle Parts\ntype Vnone\n\"a line\"\n");
    ReloadBatchMacroFiles();
    const std::string path = WriteScratchFile(name, input);
    const std::string savedName = BatchFileName;
    BatchFileName = name;
    FileIo.makeTemp = MakeTempInScratch;
    const int result = run(0);
    FileIo = SystemFileIo;
    BatchFileName = savedName;
    // A rule batch's (exit) ends only the run it was in.
    BatchExitRequested = false;
    BatchExitCode = 0;
    return FinishRun(result == 0, path);
}

FuzzOutcome RunRuleBatch(const std::string& input) { return RunOtherBatch("fuzz.kvb", input, RunRuleBatchFile); }
FuzzOutcome RunPythonBatch(const std::string& input) { return RunOtherBatch("fuzz.py", input, RunPythonBatchFile); }

// A report macro run with the batch `do` command under a file-size limit of
// 4 kB: a report past it must be an error line, never the end of the process.
FuzzOutcome RunMacroPastFileSizeLimit(const std::string& input)
{
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    FuzzOutcome outcome = RunMacro(input);
    setrlimit(RLIMIT_FSIZE, &saved);
    return outcome;
}

// A result file of the FE solver, read into the case it names.
FuzzOutcome RunFesResult(const std::string& input)
{
    StartRun();
    SetStringVar(VRC_Name, "Fuzz case");
    const std::string path = WriteScratchFile("fes/fes.rfe", input);
    ReadFesResultFile(path.c_str());
    return FinishRun(false, path);
}

// An ABAQUS results file read into a new FE import item of the case; when it
// holds records, the first element set is taken as OK in the set dialog does.
FuzzOutcome RunAbaqus(const std::string& input)
{
    StartRun();
    const std::string path = WriteScratchFile("fuzz.fil", input);
    RegisterFeExchangeDialogs();
    CreateStoreItem(IT_FEIMPORT);
    const int records = ReadAbaqusResultsFile(path, nullptr);
    if (records > 0) {
        AppHooks.dialogShown = [](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED); };
        AppRunDialog(nullptr, "FEIMPORTELSETDLG", AbaqusElementSetDlgProc, 0);
        AppHooks.dialogShown = nullptr;
    }
    FreeAbaqusElementSets();
    return FinishRun(records <= 0, path);
}

// The readers of files beside the program read from the scratch folder for
// one run; the shipped files are read again afterwards.
FuzzOutcome RunBesideProgram(const std::string& name, const std::string& input, int (*read)(), bool (*refused)(int))
{
    StartRun();
    const std::string shipped = ApplicationFolder;
    const std::string path = WriteScratchFile("app/" + name, input);
    ApplicationFolder = Scratch + "/app";
    const int result = read();
    ApplicationFolder = shipped;
    return FinishRun(refused(result), path);
}

int ReadFuzzTextTable()
{
    const std::string executable = ExecutableName;
    ExecutableName = "fuzz";
    const int result = ReadTextTable();
    ExecutableName = executable;
    return result;
}

FuzzOutcome RunTextTable(const std::string& input)
{
    FuzzOutcome outcome = RunBesideProgram("fuzz.txi", input, ReadFuzzTextTable, [](int result) { return result != 0; });
    ReadTextTable();
    return outcome;
}

FuzzOutcome RunOptionDefaults(const std::string& input)
{
    FuzzOutcome outcome = RunBesideProgram("system_defaults.opt", input, [] { return ReadSystemDefaultOptions(0); },
                                           [](int result) { return result == 0; });
    ReadSystemDefaultOptions(0);
    return outcome;
}

FuzzOutcome RunSettings(const std::string& input)
{
    const SettingsRecord saved = AppSettings;
    FuzzOutcome outcome = RunBesideProgram("korvanrc", input, ReadSettingsFile, [](int) { return false; });
    ReadSettingsFile();
    ConnectOutputRoutes();
    AppSettings = saved;
    AppSetResource("WorkBatchPath", Scratch.c_str());
    return outcome;
}

FuzzOutcome RunHelpTopics(const std::string& input)
{
    StartRun();
    const std::string saved = AppSettings.HelpDir;
    const std::string path = WriteScratchFile("help/helpid.txt", input);
    AppSettings.HelpDir = Scratch + "/help";
    const int result = ReadHelpIdFile();
    AppSettings.HelpDir = saved;
    return FinishRun(result != 0, path);
}

// The store part of the start-up: the store with the extension variables of
// `define`, the variable descriptions and the option defaults.
void BuildStore(void (*define)())
{
    FreeOptionDefaults();
    FreeStore();
    if (InitStoreWith(define) != 0)
        std::abort();
    ReadVariableDescriptions();
    ResetAnalysisOptions();
    ReadSystemDefaultOptions(0);
    KeepSystemOptionsSnapshot();
}

void DefineFuzzExtensionVariables()
{
    ReadExtensionFile(Scratch + "/ext/userextvar.txt");
}

FuzzOutcome RunExtensionVariables(const std::string& input)
{
    StartRun();
    const std::string path = WriteScratchFile("ext/userextvar.txt", input);
    BuildStore(DefineFuzzExtensionVariables);
    FreshCase();
    FuzzOutcome outcome = FinishRun(false, path);
    BuildStore(ReadUserExtensionVariables);
    return outcome;
}

void RemoveScratch()
{
    ShutDownApplication();
    std::error_code ec;
    fs::remove_all(Scratch, ec);
}

} // namespace

const std::vector<FuzzReader>& FuzzReaders()
{
    static const std::vector<FuzzReader> readers = {
        {"casefile", RunCaseFile, true},
        {"ply", RunPly, true},
        {"laminate", RunLaminate, true},
        {"load", RunLoad, true},
        {"plate", RunPlate, true},
        {"plateload", RunPlateLoad, true},
        {"beamcrosssec", RunCrossSection, true},
        {"beamload", RunBeamLoad, true},
        {"metalsw", RunMetalSandwich, true},
        {"batch", RunBatch, false},
        {"ilss", RunIlss, true},
        {"texttable", RunTextTable, true, 100},
        {"optiondefaults", RunOptionDefaults, true},
        {"settings", RunSettings, false, 120},
        {"extvar", RunExtensionVariables, false, 40},
        {"helptopics", RunHelpTopics, true},
        {"macro", RunMacro, true, 150},
        {"fesresult", RunFesResult, false},
        {"rulebatch", RunRuleBatch, false, 150},
        {"pythonbatch", RunPythonBatch, false, 100},
        {"macrolimit", RunMacroPastFileSizeLimit, false, 60},
        {"xml", RunXml, false},
        {"abaqus", RunAbaqus, true},
    };
    return readers;
}

const FuzzReader* FindFuzzReader(const std::string& name)
{
    for (const FuzzReader& reader : FuzzReaders())
        if (name == reader.name)
            return &reader;
    return nullptr;
}

void SetUpFuzzProcess()
{
    if (!Scratch.empty())
        return;
    std::string pattern = (fs::temp_directory_path() / "korvan-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    Scratch = pattern;
    fs::create_directories(Scratch + "/home");
    ::setenv("HOME", (Scratch + "/home").c_str(), 1);
    ::setenv("KORVAN_HOME", KORVAN_BIN_DIR, 1);
    ApplicationFolder = KORVAN_BIN_DIR;
    ExecutableName = "korvan";
    AppSetResource("LaunchPath", Scratch.c_str());
    RunMode = 0;
    ConnectOutputRoutes();
    if (ReadSettingsFile() != 1 || InitApplication() != 0)
        std::abort();
    // The macro run state is a function-local static: made before the exit
    // handler is registered, it outlives the shut-down that frees it.
    ReloadBatchMacroFiles();
    std::atexit(RemoveScratch);
    RunMode = RUN_BATCH;
    AppSetResource("WorkBatchPath", Scratch.c_str());
    WriteScratchFile("base_ply.txt", "name CFRP\nphys unidirectional\nmech orthotropic\nt 0.125\n"
                                     "E_1 1.4e5\nE_2 9000\nG_12 4600\nnu_12 0.3\n");
    WriteScratchFile("base_laminate.txt", "name T\nCFRP 0\nCFRP 90\n");
}
