// The services the FE result readers share: where a result file lies, its
// lines read safely, the blank-preceded words of a line, and the laminate
// choice of the FE import dialogs.
#include "feexchange/feexchange.h"

#include <filesystem>
#include <fstream>

std::vector<Handle> ImportLaminateChoice;

std::string FeWorkingFolder()
{
    return AppSettings.UserCaseDir.empty() ? AppGetCurrentDir() : AppSettings.UserCaseDir;
}

std::string FeResultFilePath(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.find(AppDirSeparator()) != std::string::npos)
        return name;
    return FeWorkingFolder() + AppDirSeparator() + name;
}

bool OpenFeResultFile(const std::string& name, FeResultFile& file)
{
    file.path = FeResultFilePath(name);
    file.lineNumber = 0;
    file.in.reset();
    std::error_code ec;
    if (file.path.empty() || !std::filesystem::is_regular_file(file.path, ec))
        return false;
    auto stream = std::make_unique<std::ifstream>(file.path, std::ios::binary);
    if (!stream->is_open())
        return false;
    file.in = std::move(stream);
    return true;
}

FeLine ReadFeResultLine(FeResultFile& file, std::string& line, std::string& problem)
{
    if (!file.in)
        return FeLine::End;
    const LineRead read = ReadLimitedLine(*file.in, line, FeResultLineLimit);
    if (read == LineRead::End)
        return FeLine::End;
    ++file.lineNumber;
    if (read == LineRead::TooLong) {
        problem = "line longer than " + std::to_string(FeResultLineLimit) + " bytes";
        return FeLine::Refused;
    }
    if (line.find('\0') != std::string::npos) {
        problem = "binary data (a NUL byte)";
        return FeLine::Refused;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return FeLine::Line;
}

std::optional<std::string> GetBlankPrecededWord(const std::string& line, int n)
{
    int counted = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == ' ' || line[i - 1] != ' ')
            continue;
        if (++counted == n) {
            const size_t end = line.find(' ', i);
            return line.substr(i, end == std::string::npos ? std::string::npos : end - i);
        }
    }
    return std::nullopt;
}

void FillImportLaminateChoice(kvDialog* dialog)
{
    constexpr int LaminateCombo = 900;
    ImportLaminateChoice.clear();
    kvWidget* combo = AppGetControl(dialog, LaminateCombo);
    for (int i = 0; Handle laminate = GetNthItem(i, IT_LAMINATE); ++i) {
        const int type = GetItemIntVar(laminate, VRL_Type);
        if (type != 0 && type != 3)
            continue;
        ImportLaminateChoice.push_back(laminate);
        const char* name = GetItemStringVar(VRL_Name, laminate);
        AppCombo_Insert(name != nullptr ? name : "", combo, -1);
    }
}
