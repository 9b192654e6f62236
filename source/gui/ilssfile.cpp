// The reader of interlaminar shear strength files.
#include "gui/gui.h"

#include "editors/editors.h"
#include "store/store.h"

#include <cfloat>
#include <charconv>
#include <fstream>
#include <string>
#include <vector>

namespace {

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

// The number at the start of the field, read in the C locale whatever the
// process locale is; 0 when the field does not start with one.
double FieldNumber(const std::string& field)
{
    const char* start = field.data();
    if (!field.empty() && field[0] == '+')
        ++start;
    double value = 0.0;
    if (std::from_chars(start, field.data() + field.size(), value).ec != std::errc())
        return 0.0;
    return value;
}

// A scale factor of the options; 0 or undefined counts as 1.
double ScaleFactor(Handle options, int var)
{
    const double factor = options ? GetItemDoubleVar(var, options) : 0.0;
    return factor == 0.0 || factor == DBL_MAX ? 1.0 : factor;
}

void SetIlssEverywhere(double value)
{
    for (int n = 0; n < GetItemCount(IT_LAMINATE); ++n) {
        SetCurrentItem(GetNthItem(n, IT_LAMINATE));
        for (int i = 0; i < GetItemCount(IT_PLYINTERFACE); ++i)
            SetItemDoubleVar(value, VRPI_ILSS, GetNthItem(i, IT_PLYINTERFACE));
    }
}

void SetIlssBetween(double value, const std::string& plyA, const std::string& plyB)
{
    for (int n = 0; n < GetItemCount(IT_LAMINATE); ++n) {
        SetCurrentItem(GetNthItem(n, IT_LAMINATE));
        for (int k = 1;; ++k) {
            Handle interface = FindPlyInterface(plyA.c_str(), plyB.c_str(), k);
            if (interface == nullptr)
                break;
            SetItemDoubleVar(value, VRPI_ILSS, interface);
        }
    }
}

} // namespace

int ReadIlssFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    Handle options = GetCurrentItem(IT_GENERAL);
    const double force = ScaleFactor(options, VRG_fescale_force);
    const double length = ScaleFactor(options, VRG_fescale_length);
    std::string line;
    while (std::getline(file, line)) {
        if (Trimmed(line).empty())
            continue;
        const std::vector<std::string> fields = SplitFields(line);
        const double value = length * length * (FieldNumber(fields[0]) / force);
        if (fields.size() == 1)
            SetIlssEverywhere(value);
        else
            SetIlssBetween(value, fields[1], fields.size() > 2 ? fields[2] : std::string());
    }
    return 1;
}
