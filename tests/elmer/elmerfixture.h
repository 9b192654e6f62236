// The scene of the Elmer run tests: a scratch folder as the temporary path and
// home, and a solver tree of its own whose bin/ElmerSolver is the built Korvan
// solver and whose korvan/standin.cfg a test may write.
#pragma once

#include "elmer/elmer.h"
#include "gui/app.h"
#include "startup/startup.h"
#include "support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The solver tree the build installs beside the programs.
inline std::string BuiltTree()
{
    return std::string(KORVAN_BIN_DIR) + "/elmer";
}

// The scene itself, for fixtures that build on another test fixture.
class ElmerScene {
public:
    ElmerScene()
    {
        namespace fs = std::filesystem;
        SaveEnv("HOME", oldHome_, hadHome_);
        SaveEnv("TMPDIR", oldTmp_, hadTmp_);
        fs::create_directories(scratch / "tmp");
        ::setenv("HOME", scratch.path().c_str(), 1);
        ::setenv("TMPDIR", (scratch / "tmp").c_str(), 1);
        ReadSettingsFile();
        TempDirList.clear();
        fs::create_directories(home() + "/bin");
        fs::create_symlink(BuiltTree() + "/bin/ElmerSolver", home() + "/bin/ElmerSolver");
        fs::copy(BuiltTree() + "/korvan", home() + "/korvan", fs::copy_options::recursive);
        fs::create_directories(home() + "/lib");
        AppSetResource("ElmerHome", home().c_str());
        AppSetResource("ElmerData", "");
    }
    ~ElmerScene()
    {
        DeleteSolverRunFiles();
        AppSetResource("ElmerHome", "");
        AppSetResource("ElmerData", "");
        RestoreEnv("HOME", oldHome_, hadHome_);
        RestoreEnv("TMPDIR", oldTmp_, hadTmp_);
    }

    std::string home() const { return scratch / "elmer"; }
    std::string tempPath() const { return scratch / "tmp"; }
    std::string data() const { return AppGetResource("ElmerData", 0).value_or(std::string()); }
    // Writes the solver's control file.
    void Control(const std::string& text) const { scratch.Write("elmer/korvan/standin.cfg", text); }

    ScratchFolder scratch;

private:
    static void SaveEnv(const char* name, std::string& old, bool& had)
    {
        const char* value = std::getenv(name);
        had = value != nullptr;
        if (had)
            old = value;
    }
    static void RestoreEnv(const char* name, const std::string& old, bool had)
    {
        if (had)
            ::setenv(name, old.c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::string oldHome_, oldTmp_;
    bool hadHome_ = false, hadTmp_ = false;
};

class ElmerRunTest : public testing::Test, public ElmerScene {};
