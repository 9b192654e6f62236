// Shared pieces of the object definition reader tests: the fixture folder,
// the readers behind one signature and a test fixture with a fresh case and a
// batch log in a scratch folder.
#pragma once

#include "casefile_support.h"

#include "batch/batch.h"
#include "casefile/casefile.h"

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Gives the reader tests paths under the test data folder, one callable signature for all the
// readers, and a fixture that starts each test with a fresh current case and batch scales of 1. A
// test hands a reader and a path to Read, which opens the file, runs the reader and closes the
// file again. It then looks at the store through Find and at the messages through Log, Logged and
// Messages, which read the batch log of the scratch folder.
inline std::string Fixture(const std::string& name)
{
    return std::string(KORVAN_TEST_DATA_DIR) + "/objfiles/" + name;
}

using Reader = std::function<int(std::FILE*, const char*, const char*)>;

class ObjFileTest : public CaseFileTest {
protected:
    void SetUp() override
    {
        CaseFileTest::SetUp();
        // A log still open from earlier would not be the one in the scratch folder, so it is
        // closed before the path changes.
        CloseBatchLog();
        AppSetResource("WorkBatchPath", folder_.path().c_str());
        NewCurrentCase();
        BatchLengthScale = BatchForceScale = BatchMassScale = 1;
    }
    void TearDown() override
    {
        // Closed while folder_ still exists, since the members are destroyed only after TearDown.
        CloseBatchLog();
        BatchLengthScale = BatchForceScale = BatchMassScale = 1;
        CaseFileTest::TearDown();
    }

    // A file that cannot be opened records a failure and gives -1 without running the reader;
    // otherwise the result is the reader's own.
    int Read(const Reader& reader, const std::string& path, const char* name = nullptr)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr) << path;
        if (file == nullptr)
            return -1;
        const int result = reader(file, name, path.c_str());
        std::fclose(file);
        return result;
    }

    std::string Log() const { return ReadWholeFile(folder_ / "batch_log.txt"); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    // The whole lines of the log that begin with "Warning: " or "Error: ".
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> lines;
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);)
            if (line.rfind("Warning: ", 0) == 0 || line.rfind("Error: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    static Handle Find(int type, const char* name) { return FindItemByTypeName(type, name); }

    ScratchFolder folder_;
};

const Reader PlyReader = ReadPlyDefinition;
const Reader LaminateReader = ReadLaminateDefinition;
const Reader MetalReader = ReadMetalSandwichDefinition;
const Reader PlateLoadReader = ReadPlateLoadDefinition;
const Reader PlateReader = ReadPlateDefinition;
const Reader BeamReader = ReadBeamLoadDefinition;
const Reader SectionReader = ReadBeamCrossSectionDefinition;
// ReadLoadDefinition takes the path before the name and a fourth argument, so a lambda reorders
// them to fit Reader.
const Reader LoadReader = [](std::FILE* f, const char* n, const char* p) {
    return ReadLoadDefinition(f, p, n, nullptr);
};
