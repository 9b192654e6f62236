// Reading fes.rfe back into free-edge result items (IT_FESRES) of the current
// case; a result of another case is dropped, a stale or orphaned one is
// dropped with its file.
#include "fes/fes.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "store/store.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The longest line read; the solver writes short lines, so a longer one is no
// result line and is passed over.
constexpr std::size_t FesResultMaxLine = 1024;

// Section tags in the order in which a line is tested; the first found wins.
enum Section { SEC_NONE = -1, SEC_CASE, SEC_FEA, SEC_MODEL, SEC_MESH, SEC_LOAD, SEC_LAMINATE, SEC_LAYUP, SEC_INTERFACE };
const char* const kTags[] = {"[case]", "[FEA]", "[MODEL]", "[mesh]", "[load]", "[laminate]", "[LAYUPDEF]",
                             "[interface stresses]"};

Section FindTag(const std::string& line)
{
    for (int t = 0; t < 8; ++t) {
        if (line.find(kTags[t]) != std::string::npos) {
            return static_cast<Section>(t);
        }
    }
    return SEC_NONE;
}

// The state of one file being read.
struct ResultReader {
    int32_t nze = 0;
    std::vector<double> zBias;     // at most five
    std::vector<double> ySections; // at most three pairs
    std::string interfaceType;
    int interfaceCount = 0;
    int row = 0;
    int rowInInterface = 0;
    bool inInterface = false;
};

int64_t ParseTime(const std::string& text)
{
    int64_t seconds = 0;
    return ParseTimeString(text.c_str(), &seconds) ? seconds : 0;
}

std::string Rounded(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// The mesh description text NZE=..;Z-BIAS=../..;YBIAS/NYE=.. with the width
// sections listed from the third back to the first.
std::string MeshDescription(const ResultReader& r)
{
    std::string text = "NZE=" + std::to_string(r.nze) + ";";
    for (std::size_t k = 0; k < r.zBias.size(); ++k) {
        text += (k == 0 ? "Z-BIAS=" : "/") + Rounded(r.zBias[k]);
    }
    text += ";YBIAS/NYE=";
    for (int s = 2; s >= 0; --s) {
        if (2 * static_cast<std::size_t>(s) + 1 < r.ySections.size()) {
            text += Rounded(r.ySections[2 * s]) + "/" + Rounded(r.ySections[2 * s + 1]);
        }
        if (s > 0) {
            text += ",";
        }
    }
    return text;
}

void EndInterface(ResultReader& r)
{
    if (r.inInterface) {
        ++r.interfaceCount;
        r.inInterface = false;
    }
}

// Handles one key line of the section.
void ReadKeyLine(ResultReader& r, Section section, const std::string& key, const std::string& text,
                 double number)
{
    switch (section) {
    case SEC_CASE:
        if (key == "name") {
            SetStringVar(VRFR_CaseName, text.c_str());
        } else if (key == "time") {
            SetTimeVar(VRFR_CaseTime, ParseTime(text));
        }
        break;
    case SEC_LOAD:
    case SEC_LAMINATE:
        if (key == "name") {
            SetStringVar(section == SEC_LOAD ? VRFR_LoadName : VRFR_LamName, text.c_str());
        } else if (key == "time") {
            SetTimeVar(section == SEC_LOAD ? VRFR_LoadTime : VRFR_LamTime, ParseTime(text));
        }
        break;
    case SEC_MESH:
        if (key == "NZE") {
            r.nze = std::isfinite(number) && std::fabs(number) < INT32_MAX ? static_cast<int32_t>(number) : 0;
        } else if (key == "Z-BIAS" && r.zBias.size() < 5) {
            r.zBias.push_back(number);
        } else if (key == "Y-SEC" && r.ySections.size() < 6) {
            std::istringstream words(text);
            double share = 0.0, count = 0.0;
            words >> share >> count;
            r.ySections.push_back(share);
            r.ySections.push_back(count);
        }
        break;
    case SEC_INTERFACE:
        if (key == "type") {
            r.interfaceType = text;
        } else if (key == "-y") {
            SetDoubleTblVar(VRFR_y_edge, r.row, number);
            SetIntTblVar(VRFR_IF, r.row, r.interfaceCount);
            SetStrTblVar(VRFR_IFtype, r.row, r.interfaceType.c_str());
        } else if (key == "sig_z") {
            SetDoubleTblVar(VRFR_sz, r.row, number);
        } else if (key == "sig_q") {
            SetDoubleTblVar(VRFR_syz, r.row, number);
        } else if (key == "sig_r") {
            SetDoubleTblVar(VRFR_sxz, r.row, number);
            SetIntTblVar(VRFR_IFind, r.row, r.rowInInterface++);
            SetIntVar(VRFR_yn, ++r.row);
        }
        break;
    default:
        break;
    }
}

// True when the item's laminate and load exist in the current case with the
// times the result was made for.
bool ResultIsCurrent(Handle result)
{
    Handle laminate = FindItemByTypeName(IT_LAMINATE, GetItemStringVar(VRFR_LamName, result));
    Handle load = FindItemByTypeName(IT_LOADING, GetItemStringVar(VRFR_LoadName, result));
    return laminate != nullptr && load != nullptr &&
           GetItemTimeVar(VRL_Time, laminate) == GetItemTimeVar(VRFR_LamTime, result) &&
           GetItemTimeVar(VRD_Time, load) == GetItemTimeVar(VRFR_LoadTime, result);
}

} // namespace

std::vector<std::string> ListFesResultFiles()
{
    std::vector<std::string> paths;
    DIR* folder = opendir(FesRunDirectory.c_str());
    if (folder == nullptr) {
        return paths;
    }
    while (dirent* entry = readdir(folder)) {
        if (std::string(entry->d_name) == "fes.rfe") {
            paths.push_back(FesRunDirectory + "/" + entry->d_name);
        }
    }
    closedir(folder);
    return paths;
}

void ReadFesResultFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        ReadFesResultFile(path.c_str());
    }
}

void ReadFesResultFile(const char* path)
{
    // Only a regular file: a device or a pipe given in its place may never end.
    std::ifstream in;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        AppMessage(nullptr, "Could not open FES result file: %s", path);
        return;
    }
    Handle result = CreateStoreItem(IT_FESRES);
    if (result == nullptr) {
        return;
    }
    SetStringVar(VRFR_FileName, path);
    ResultReader reader;
    Section section = SEC_NONE;
    std::string line;
    // Closes the section being read; false when the result belongs to another
    // case and has been deleted.
    auto leave = [&](Section next) {
        if (section == SEC_MESH) {
            SetStringVar(VRFR_MeshName, MeshDescription(reader).c_str());
        }
        if (section == SEC_INTERFACE) {
            EndInterface(reader);
        }
        if (section == SEC_CASE && next != SEC_CASE) {
            const char* caseName = GetItemStringVar(VRC_Name, CurrentCase);
            const char* resultName = GetItemStringVar(VRFR_CaseName, result);
            if (caseName == nullptr || resultName == nullptr || std::string(caseName) != resultName) {
                DeleteStoreItem(result);
                return false;
            }
        }
        return true;
    };
    for (LineRead read; (read = ReadLimitedLine(in, line, FesResultMaxLine)) != LineRead::End;) {
        if (read == LineRead::TooLong) {
            SkipRestOfLine(in);
            continue;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        Section tag = FindTag(line);
        if (tag != SEC_NONE) {
            if (!leave(tag)) {
                return;
            }
            section = tag;
            if (tag == SEC_INTERFACE) {
                reader.inInterface = true;
                reader.rowInInterface = 0;
                reader.interfaceType.clear();
            }
            continue;
        }
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) {
            continue;
        }
        std::size_t equals = line.find("= ");
        std::string text = equals == std::string::npos ? std::string() : line.substr(equals + 2);
        double number = std::strtod(text.c_str(), nullptr);
        ReadKeyLine(reader, section, key, text, number);
    }
    if (!leave(SEC_NONE)) {
        return;
    }
    SetIntVar(VRFR_zn, reader.interfaceCount + 2);
    if (!ResultIsCurrent(result)) {
        DeleteStoreItem(result);
        in.close();
        std::remove(path);
    }
}
