// The batch commands on cases and objects: open and save a case, read object
// definition files, select, set and delete.
#include "batch/batch.h"
#include "batch/batch_internal.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reads the current case's file after its folder and file name were set:
// stamps the opening time and reads in the origin of the batch open command.
int ReadOpenedCase()
{
    SetCurrentItemOnly(CurrentCase);
    SetTimeVar(VRC_OpenTime, BatchNow());
    CaseReadContext = CRC_SCRIPT_OPEN;
    const int result = ReadCaseFile(0, 0);
    if (result != 1)
        return result;
    const std::string partly = CasePartlyReadFrom(CurrentCase);
    if (!partly.empty())
        BatchLog(BL_WARNING, "Case '%s' was read in part (newer file format); it cannot be saved over that file",
                 partly.c_str());
    return 1;
}

// The object words of `read`: the item type the reader makes and the reader.
// A load reader takes the load type word as well.
using ObjectReader = int (*)(std::FILE* file, const char* name, const char* path);

int ReadLoad(std::FILE* file, const char* name, const char* path, const char* typeWord)
{
    return ReadLoadDefinition(file, path, name, typeWord);
}

struct ReadObject {
    const char* word;
    int itemType;
    ObjectReader reader; // null for the load words and the FE result files
};

const ReadObject ReadObjects[] = {
    {"ply", IT_PLY, ReadPlyDefinition},
    {"laminate", IT_LAMINATE, ReadLaminateDefinition},
    {"load", IT_LOADING, nullptr},
    {"loading", IT_LOADING, nullptr},
    {"plate", IT_PLATE, ReadPlateDefinition},
    {"plateload", IT_PLATELOAD, ReadPlateLoadDefinition},
    {"beamcrosssec", IT_CROSSEC, ReadBeamCrossSectionDefinition},
    {"beamload", IT_BEAMLOAD, ReadBeamLoadDefinition},
    {"metalsw", IT_LAMINATE, ReadMetalSandwichDefinition},
    {"msclm", IT_FEIMPORT, nullptr},
    {"enhansys", IT_FEIMPORT, nullptr},
};

// The display word of an item type in the messages of select and delete: the
// upper-case type word in lower case with a capital first letter, "Loading"
// written as "Load".
std::string TypeDisplayWord(const std::string& upperWord)
{
    if (upperWord == "LOADING")
        return "Load";
    std::string word = LowerCase(upperWord);
    if (!word.empty())
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

// The item type of a type word of select and delete ("load" read as
// "loading"), with the upper-cased word in `upperWord`; -1 after "Object type
// '%s' does not exist".
int BatchItemType(const std::string& word, std::string& upperWord)
{
    upperWord = UpperCase(word);
    if (upperWord == "LOAD")
        upperWord = "LOADING";
    const int type = GetItemTypeByName(upperWord.c_str());
    if (type < 0)
        BatchLog(BL_ERROR, "Object type '%s' does not exist", upperWord.c_str());
    return type;
}

// select loadpart constant|variable: makes the constant (VRD_Part 1) or
// variable (0) part of the current load current.
int SelectLoadPart(const std::string& which)
{
    const std::string word = UpperCase(which);
    if (word != "CONSTANT" && word != "VARIABLE") {
        BatchLog(BL_ERROR, "Check syntax\n       use 'select loadpart constant' or 'select loadpart variable'");
        return 0;
    }
    const int part = word == "CONSTANT" ? 1 : 0;
    for (int n = 0; n < GetItemCount(IT_LOADPART); ++n) {
        Handle item = GetNthItem(n, IT_LOADPART);
        if (GetItemIntVar(item, VRD_Part) == part) {
            SetCurrentItem(item);
            return 1;
        }
    }
    BatchLog(BL_ERROR, "Loadpart '%s' does not exist", LowerCase(which).c_str());
    return 0;
}

// select laminate all: the shared laminate list holds every laminate of the
// case, in order.
void SelectAllLaminates()
{
    Array* list = EnsureSelectionList(&AnalysisSelection.laminates);
    if (list == nullptr)
        return;
    ClearArray(list);
    for (int n = 0; n < GetItemCount(IT_LAMINATE); ++n)
        SetHandleArrayElem(n, list, GetNthItem(n, IT_LAMINATE));
}

// Drops deleted objects from the shared selection lists, which must never
// hold a freed handle: `item` from the list of its type, or with a null item
// the whole list of the type.
void ForgetSelected(int type, Handle item)
{
    Array* list = GetTypeSelectionList(type);
    if (list == nullptr)
        return;
    std::vector<Handle> kept;
    for (int n = 0; item != nullptr && n < list->count; ++n)
        if (GetHandleArrayElem(list, n) != item)
            kept.push_back(GetHandleArrayElem(list, n));
    ClearArray(list);
    for (size_t n = 0; n < kept.size(); ++n)
        SetHandleArrayElem(static_cast<int>(n), list, kept[n]);
}

// The setter of `set` by the variable's storage kind; false when the value is
// no value of that kind.
bool SetVariableFromText(int var, int kind, const std::string& value)
{
    if (kind == SK_DOUBLE) {
        double number = 0.0;
        if (!ParseBatchNumber(value, &number))
            return false;
        SetDoubleVar(var, number);
        return true;
    }
    if (kind == SK_INT) {
        int number = 0;
        const char* end = value.data() + value.size();
        auto [rest, error] = std::from_chars(value.data(), end, number);
        if (error != std::errc() || rest != end)
            return false;
        SetIntVar(var, number);
        return true;
    }
    SetStringVar(var, value.c_str());
    return true;
}

} // namespace

// open name: a new case read from the file `name`, or from the file of the
// case called `name` in the batch folder.
int OpenCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 1);
    if (args.empty() || args[0].empty()) {
        BatchLog(BL_ERROR, "Case not opened (missing name)");
        return 0;
    }
    const std::string& name = args[0];
    const std::string batchFolder = AppGetResource("WorkBatchPath", 0).value_or("");
    if (CurrentCase != nullptr) {
        ForgetAllSelected();
        DeleteStoreItem(CurrentCase);
    }
    Handle caseItem = AllocItem(IT_CASE);
    if (caseItem == nullptr) {
        BatchLog(BL_ERROR, "Failed to open case '%s'", name.c_str());
        return 0;
    }
    SetCurrentItem(caseItem);
    if (HasFolderPart(name)) {
        const size_t cut = name.find_last_of("/\\");
        SetItemStringVar(VRC_CaseDir, caseItem, name.substr(0, cut).c_str());
        SetItemStringVar(VRC_CaseFile, caseItem, name.substr(cut + 1).c_str());
    } else {
        SetItemStringVar(VRC_CaseDir, caseItem, batchFolder.c_str());
        SetItemStringVar(VRC_CaseFile, caseItem, name.c_str());
    }
    if (ReadOpenedCase() == 1)
        return 1;

    SetWorkDirectory(batchFolder.c_str(), nullptr);
    for (int n = 0; n < GetItemCount(IT_CASE); ++n) {
        Handle listed = GetNthItem(n, IT_CASE);
        const char* listedName = GetItemStringVar(VRC_Name, listed);
        if (listedName == nullptr || listedName == NullText || name != listedName)
            continue;
        Handle opened = CurrentCase;
        SetItemStringVar(VRC_CaseDir, opened, GetItemStringVar(VRC_CaseDir, listed));
        SetItemStringVar(VRC_CaseFile, opened, GetItemStringVar(VRC_CaseFile, listed));
        if (ReadOpenedCase() != 1)
            break;
        const char* caseName = GetStringVar(VRC_Name);
        if (caseName == NullText || caseName == nullptr || *caseName == '\0')
            SetStringVar(VRC_Name, name.c_str());
        return 1;
    }
    BatchLog(BL_ERROR, "Failed to open case '%s'", name.c_str());
    return 0;
}

// save [name]: writes the current case, in place or under a new name.
int SaveCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 1);
    if (CurrentCase == nullptr) {
        BatchLog(BL_ERROR, "Case not saved (no current case)");
        return 0;
    }
    if (!args.empty() && args[0].find_first_not_of(" \t") != std::string::npos) {
        const std::string& name = args[0];
        if (HasFolderPart(name)) {
            const size_t cut = name.find_last_of("/\\");
            SetStringVar(VRC_Name, CaseNameOfFile(name.substr(cut + 1)).c_str());
            SetStringVar(VRC_CaseDir, name.substr(0, cut).c_str());
        } else {
            SetStringVar(VRC_Name, CaseNameOfFile(name).c_str());
        }
        // A name typed with the case extension names the file itself; a bare
        // name gets a file name of its own in the folder.
        const std::string file = name.substr(name.find_last_of("/\\") + 1);
        SetStringVar(VRC_CaseFile, IsCaseFileName(file) ? file.c_str() : "");
        SetTimeVar(VRC_Time, BatchNow());
    }
    const std::string path = GetCaseFilePath();
    std::string error;
    if (!WriteCaseFile(path.c_str(), &error)) {
        BatchLog(BL_ERROR, "Case not saved: %s", error.c_str());
        return 0;
    }
    SetIntVar(VRC_Modified, 0);
    BatchLog(BL_PLAIN, "Case saved to '%s'", path.c_str());
    return 1;
}

// read object [name] [type] file: runs the object definition reader of the
// object word on the file.
int ReadCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 4);
    if (args.empty() || args[0].empty()) {
        BatchLog(BL_ERROR, "´Missing parameter (object type and file needed)");
        return 0;
    }
    const ReadObject* object = nullptr;
    for (const ReadObject& row : ReadObjects)
        if (args[0] == row.word)
            object = &row;
    if (object == nullptr) {
        BatchLog(BL_ERROR, "Correct syntax is: read <OBJECT> [name] 'file name' , where\n"
                           " <OBJECT> is one of: laminate, load, ply, plate, plateload, beamcrosssec, "
                           "beamload, metalsw, msclm");
        return 0;
    }
    if (args.size() < 2 || args[1].empty()) {
        BatchLog(BL_ERROR, "File not read (missing file name)");
        return 0;
    }
    const bool isLoad = object->itemType == IT_LOADING;
    std::string name;
    std::string typeWord;
    std::string file = args[1];
    if (args[0] != "msclm") {
        if (isLoad && args.size() >= 4) {
            name = args[1];
            typeWord = args[2];
            file = args[3];
        } else if (args.size() >= 3) {
            if (isLoad && ParseLoadTypeKeyword(args[1].c_str(), 0) >= 0)
                typeWord = args[1];
            else
                name = args[1];
            file = args[2];
        }
    }
    const std::string path = BatchArgumentPath(file);
    std::error_code ec;
    if (const std::string refusal = BatchLogInputRefusal(path); !refusal.empty()) {
        BatchLog(BL_ERROR, "%s", refusal.c_str());
        return 0;
    }
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        BatchLog(BL_ERROR, "Error opening input file '%s' (not a regular file)", path.c_str());
        return 0;
    }
    std::FILE* input = std::fopen(path.c_str(), "r");
    if (input == nullptr) {
        BatchLog(BL_ERROR, "Error opening input file '%s'", path.c_str());
        return 0;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (size == 0 && !ec) {
        std::fclose(input);
        BatchLog(BL_ERROR, "Input file '%s' is empty; nothing read", path.c_str());
        return 0;
    }
    if (size > BATCH_MAX_INPUT_BYTES && !ec) {
        std::fclose(input);
        BatchLog(BL_ERROR, "Input file '%s' not read: larger than the %d MB a definition file may hold",
                 path.c_str(), static_cast<int>(BATCH_MAX_INPUT_BYTES >> 20));
        return 0;
    }
    const char* objectName = name.empty() ? nullptr : name.c_str();
    int result = 0;
    if (isLoad) {
        result = ReadLoad(input, objectName, path.c_str(), typeWord.empty() ? nullptr : typeWord.c_str());
    } else if (object->reader != nullptr) {
        result = object->reader(input, objectName, path.c_str());
    } else {
        // provisional: the reader of FE element-result text files is not built
        // yet, so reading one is an error that names the object.
        BatchLog(BL_ERROR, "Reading '%s' files is not available in this version", object->word);
    }
    std::fclose(input);
    if (result)
        MarkItemChanged(object->itemType);
    return result;
}

// select type name | laminate all | loadpart constant|variable: makes an
// object current or fills the shared laminate list.
int SelectCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 2);
    if (args.size() < 2 || args[0].empty() || args[1].empty()) {
        BatchLog(BL_ERROR, "Object not selected (missing parameters)");
        return 0;
    }
    if (UpperCase(args[0]) == "LOADPART")
        return SelectLoadPart(args[1]);
    std::string upperWord;
    const int type = BatchItemType(args[0], upperWord);
    if (type < 0)
        return 0;
    if (args[1] == "all") {
        if (type == IT_LAMINATE)
            SelectAllLaminates();
        else
            BatchLog(BL_ERROR, "Keyword 'all' is usable with laminates only.");
        return 1;
    }
    if (SetItemByName(type, args[1].c_str()) == nullptr) {
        BatchLog(BL_ERROR, "%s '%s' does not exist", TypeDisplayWord(upperWord).c_str(), args[1].c_str());
        return 0;
    }
    return 1;
}

// set name value: stores the value as written in the variable of the current
// object of its type, drops the results derived from that object, and stamps
// the time of that type when it has one.
int SetCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 2);
    if (args.size() < 2 || args[0].empty()) {
        BatchLog(BL_ERROR, "Name and value required - variable not set");
        return 0;
    }
    const std::string& name = args[0];
    const int var = GetVarId(name.c_str());
    if (var < 0) {
        BatchLog(BL_ERROR, "Variable '%s' not found", name.c_str());
        return 0;
    }
    const int kind = GetVarStorageKind(var);
    if (kind != SK_DOUBLE && kind != SK_INT && kind != SK_STRING) {
        BatchLog(BL_ERROR, "Unsupported variable type in 'set'");
        return 0;
    }
    const Handle item = GetCurrentItem(GetVarDef(var)->ownerType);
    if (item == nullptr) {
        BatchLog(BL_ERROR, "Variable '%s' not set (no current object of its type)", name.c_str());
        return 0;
    }
    if (!SetVariableFromText(var, kind, args[1])) {
        BatchLog(BL_ERROR, "Variable '%s' not set (value '%s' is no number)", name.c_str(), args[1].c_str());
        return 0;
    }
    // Nothing computed from the old value is shown afterwards.
    DropDerivedResults(item);
    const size_t underscore = name.find('_');
    if (underscore != std::string::npos) {
        const int timeVar = GetVarId((name.substr(0, underscore) + "_Time").c_str());
        if (timeVar >= 0 && GetVarStorageKind(timeVar) == SK_TIME)
            SetTimeVar(timeVar, BatchNow());
    }
    return 1;
}

// delete type name|ALL: deletes one object, or every object of the type.
int DeleteCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 2);
    if (args.size() < 2 || args[0].empty() || args[1].empty()) {
        BatchLog(BL_ERROR, "Object not deleted (missing parameters)");
        return 0;
    }
    std::string upperWord;
    const int type = BatchItemType(args[0], upperWord);
    if (type < 0)
        return 0;
    if (args[1] == "ALL") {
        ForgetSelected(type, nullptr);
        DeleteStoreItemsOfType(type);
        return 1;
    }
    Handle item = FindItemByTypeName(type, args[1].c_str());
    if (item == nullptr) {
        BatchLog(BL_ERROR, "%s '%s' does not exist", TypeDisplayWord(upperWord).c_str(), args[1].c_str());
        return 0;
    }
    ForgetSelected(type, item);
    DeleteStoreItem(item);
    return 1;
}
