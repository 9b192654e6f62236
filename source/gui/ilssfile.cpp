// The reader of interlaminar shear strength files.
#include "gui/gui.h"

#include "editors/editors.h"
#include "feexchange/feexchange.h"
#include "store/store.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The longest line of a strength file that is read.
constexpr size_t IlssMaxLine = 4096;

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(Trimmed(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

// The field as a finite number in the C locale whatever the process locale
// is (a leading '+' allowed); nothing when the field holds anything else.
std::optional<double> FieldNumber(const std::string& field)
{
    const char* start = field.data();
    const char* end = field.data() + field.size();
    if (start != end && *start == '+')
        ++start;
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(start, end, value);
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Stores the value in every interface of every laminate of the current case,
// or with `between` only in those between the two plies (in either order).
// Each laminate becomes current in turn.
void SetIlss(double value, bool between, const std::string& plyA, const std::string& plyB)
{
    for (int n = 0; n < GetItemCount(IT_LAMINATE); ++n) {
        Handle laminate = GetNthItem(n, IT_LAMINATE);
        SetCurrentItem(laminate);
        for (Handle face = FirstChild(laminate); face != nullptr; face = face->next)
            if (face->type == IT_PLYINTERFACE && (!between || PlyInterfaceJoins(face, plyA.c_str(), plyB.c_str())))
                SetItemDoubleVar(value, VRPI_ILSS, face);
    }
}

} // namespace

int ReadIlssFile(const char* path, std::vector<std::string>* problems)
{
    std::error_code ec;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, ec))
        file.open(path, std::ios::binary);
    if (!file.is_open())
        return 0;
    auto problem = [&](int lineNumber, const std::string& text) {
        if (problems != nullptr)
            problems->push_back(std::string(path) + ":" + std::to_string(lineNumber) + ": " + text);
    };
    const double force = GetFeScale(VRG_fescale_force);
    const double length = GetFeScale(VRG_fescale_length);
    std::string line;
    LineRead read;
    for (int lineNumber = 1; (read = ReadLimitedLine(file, line, IlssMaxLine)) != LineRead::End; ++lineNumber) {
        if (read == LineRead::TooLong) {
            SkipRestOfLine(file);
            problem(lineNumber, "line longer than " + std::to_string(IlssMaxLine) + " bytes; it is ignored");
            continue;
        }
        if (Trimmed(line).empty())
            continue;
        const std::vector<std::string> fields = SplitFields(line);
        const std::optional<double> number = FieldNumber(fields[0]);
        if (!number) {
            problem(lineNumber, "strength '" + fields[0].substr(0, 60) + "' is no number; the line is ignored");
            continue;
        }
        const double value = length * length * (*number / force);
        SetIlss(value, fields.size() > 1, fields.size() > 1 ? fields[1] : std::string(),
                fields.size() > 2 ? fields[2] : std::string());
    }
    return 1;
}
