// The Elmer run directory: making it, the start file, the templates copied
// from the solver installation, and the table of named files in it.
#include "elmer/elmer.h"
#include "elmer/elmer_internal.h"

#include "gui/app.h"

#include <string>
#include <unistd.h>

namespace {

// The eight input templates of the shell solver, in the order they are copied.
const char* const ShellTemplates[] = {
    "linear.sif",      "nonlinear_1.sif",  "nonlinear_3.sif", "nonlinear_5.sif",
    "nonlinear_10.sif", "nonlinear_20.sif", "linstab.sif",     "natfreq.sif",
};

// The named files of a run directory and their folders ("" the directory itself).
struct ElmerFileRow {
    // Matched as a whole, subfolder included: "template/linear.sif" is found, "linear.sif" is not.
    const char* name;
    // Has no slashes of its own; ElmerFilePath adds them.
    const char* folder;
};
const ElmerFileRow ElmerFiles[] = {
    {"mesh.nodes", "mesh"},
    {"mesh.elements", "mesh"},
    {"mesh.boundary", "mesh"},
    {"mesh.header", "mesh"},
    {"mesh.elements.data", "mesh"},
    {"kvtoelmm.bin", "mesh"},
    {"boundbmk.bin", "mesh"},
    {"beammass.bin", "mesh"},
    {"kvpointld.bin", "mesh"},
    {"kvplies.txt", "mesh"},
    {"Shell.result", "mesh"},
    {"Shell.ep", "mesh"},
    {"template/linear.sif", "mesh"},
    {"template/natfreq.sif", "mesh"},
    {"template/linstab.sif", "mesh"},
    {"korvan.sif", ""},
    {"ELMERSOLVER_STARTINFO", ""},
    {"nfreq.txt", ""},
    {"stabres.txt", ""},
    {"bforce.txt", ""},
    {"elmforce.txt", "result"},
};

// Read from the resource on each call, so a path follows the run directory created last. It is
// empty while there is none, and callers test for that.
std::string ElmerDataFolder()
{
    return AppGetResource("ElmerData", 0).value_or(std::string());
}

// The folder "korvan" of the solver installation.
std::string SolverAdditionsFolder()
{
    return AppGetResource("ElmerHome", 0).value_or(std::string()) + "/korvan";
}

} // namespace

// Writes two lines, the input file name and the number 1, for example "korvan.sif" and "1".
// Without a run directory, or when the file cannot be opened, it returns without a message.
void WriteElmerStartFile(const char* inputFile)
{
    const std::string folder = ElmerDataFolder();
    if (folder.empty())
        return;
    if (FILE* file = std::fopen((folder + "/ELMERSOLVER_STARTINFO").c_str(), "w")) {
        std::fprintf(file, "%s\n", inputFile);
        std::fprintf(file, "%d\n", 1);
        std::fclose(file);
    }
}

namespace {

// The folders mesh, mesh/template and result of the run directory.
void CreateRunFolders()
{
    const std::string folder = ElmerDataFolder();
    // The order matters: /mesh has to exist before /mesh/template can be made inside it.
    for (const char* sub : {"/mesh", "/mesh/template", "/result"})
        AppCreateDir((folder + sub).c_str());
}

void CopyFromSolver(const std::string& source, const std::string& target)
{
    AppCopyFile((SolverAdditionsFolder() + "/" + source).c_str(), (ElmerDataFolder() + "/" + target).c_str());
}

} // namespace

// The process id keeps the folder names of programs running side by side apart: process 4321 asks
// for "Elmer-4321". The other methods find the directory only through the resource set here, so
// this has to run before them.
int CreateElmerRunDirectory()
{
    const std::string name = "Elmer-" + std::to_string(static_cast<long>(::getpid()));
    const std::string folder = AppCreateTempDir(name.c_str());
    AppSetResource("ElmerData", folder.c_str());
    return folder.empty() ? 0 : 1;
}

int PrepareElmerRunDirectory()
{
    if (!CreateElmerRunDirectory())
        return 0;
    WriteElmerStartFile("korvan.sif");
    CreateRunFolders();
    // Comes after CreateRunFolders because the targets lie in mesh and mesh/template.
    CopyFromSolver("mesh/shell.sif", "mesh/shell.sif");
    for (const char* name : ShellTemplates)
        CopyFromSolver(std::string("mesh/template/") + name, std::string("mesh/template/") + name);
    return 1;
}

int PrepareVesselRunDirectory()
{
    if (!CreateElmerRunDirectory())
        return 0;
    WriteElmerStartFile("tirvodanex.sif");
    CreateRunFolders();
    // The template is placed in the run directory itself, under the name the start file gives, not
    // in mesh/template.
    CopyFromSolver("mesh/template/tirvodanex.sif", "tirvodanex.sif");
    return 1;
}

int PrepareDelaminationRunDirectory()
{
    if (!CreateElmerRunDirectory())
        return 0;
    CopyFromSolver("Shell_nonlin.dll", "Shell_nonlin.dll");
    WriteElmerStartFile("korvan.sif");
    CreateRunFolders();
    return 1;
}

// Makes no subfolders, so names that ElmerFiles puts in mesh or result have no folder to be
// written to here.
int PrepareOpenCellRunDirectory()
{
    if (!CreateElmerRunDirectory())
        return 0;
    WriteElmerStartFile("opencell.sif");
    return 1;
}

void WriteElmerStartInfo()
{
    WriteElmerStartFile("korvan.sif");
}

// Only names of the table give a path: with the run directory /tmp/Elmer-4321, "elmforce.txt"
// becomes /tmp/Elmer-4321/result/elmforce.txt. A null or unknown name, or no run directory, gives
// an empty string. Whether the file exists is not checked.
std::string ElmerFilePath(const char* name)
{
    const std::string folder = ElmerDataFolder();
    if (name == nullptr || folder.empty())
        return std::string();
    for (const ElmerFileRow& row : ElmerFiles) {
        if (std::string_view(row.name) != name)
            continue;
        return *row.folder ? folder + "/" + row.folder + "/" + name : folder + "/" + name;
    }
    return std::string();
}

// Null stands both for a name without a path and for a failed fopen. The caller owns the stream
// and has to close it.
FILE* OpenElmerFile(const char* name, const char* mode)
{
    const std::string path = ElmerFilePath(name);
    return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
}
