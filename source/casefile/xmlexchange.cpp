// The writer of XML exchange files: the objects of a case with their
// variables and child objects, as the case's filter configuration admits
// them, in the FE unit system of the case.
#include "casefile/casefile.h"
#include "casefile/xmlexchange_internal.h"

#include "gui/app.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// The tolerance is absolute, so the default 1e-8 is very tight for a scale of 1000 but amounts to
// one percent of a scale of 1e-6. NaN is near nothing.
bool Near(double value, double target, double tolerance = 1e-8)
{
    return std::fabs(value - target) <= tolerance;
}

// An unset scale (at or above RF_CRIT) and a null options item both count as 1.0, the factor of
// the SI unit; the DBL_MAX fallback sends the second case through the same test as the first.
double ScaleOf(int var)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    const double value = options != nullptr ? GetItemDoubleVar(var, options) : DBL_MAX;
    return value >= RF_CRIT ? 1.0 : value;
}

// The names of the unit block for the FE scale variables of the options item.
struct UnitNames {
    std::string length, force, temperature, mass, stress, heat;
};

// The scales are factors from SI to the FE unit, so a length scale of 1000 means mm. The labels
// and factors have to agree with those in the importer's Units, which looks units up by these
// labels.
UnitNames CurrentUnitNames()
{
    UnitNames names;
    const double length = ScaleOf(VRG_fescale_length), force = ScaleOf(VRG_fescale_force);
    const double tScale = ScaleOf(VRG_fescale_Tscale);
    Handle options = GetCurrentItem(IT_GENERAL);
    // The offset is read without ScaleOf because its neutral value is 0.0, while ScaleOf would
    // turn an unset one into 1.0.
    const double rawOffset = options != nullptr ? GetItemDoubleVar(VRG_fescale_Toffset, options) : DBL_MAX;
    const double tOffset = rawOffset >= RF_CRIT ? 0.0 : rawOffset;
    int lengthIndex = -1, forceIndex = -1;
    static const char* const Lengths[] = {"m", "mm", "in"};
    static const double LengthScales[] = {1.0, 1000.0, 39.37007874015748};
    for (int i = 0; i < 3; ++i)
        if (Near(length, LengthScales[i]))
            lengthIndex = i;
    static const char* const Forces[] = {"MN", "kN", "N", "mN", "lbf"};
    // Both bands are 1e-8 wide on either side, the same width as Near's default tolerance. For MN
    // that means 9.9e-7 to 1.01e-6.
    if (force >= 9.9e-7 && force <= 1.01e-6)
        forceIndex = 0;
    else if (force >= 0.00099999 && force <= 0.00100001)
        forceIndex = 1;
    else if (Near(force, 1.0))
        forceIndex = 2;
    else if (Near(force, 1000.0))
        forceIndex = 3;
    else if (Near(force, 0.22480894311287594))
        forceIndex = 4;
    char text[64];
    // An unlisted scale is described by the size of its unit, the reciprocal of the factor: a
    // length scale of 0.5 gives "2 m". The buffer is reused below, which works because each name
    // is copied into its string first.
    snprintf(text, sizeof text, "%.17g m", 1.0 / length);
    names.length = lengthIndex >= 0 ? Lengths[lengthIndex] : text;
    snprintf(text, sizeof text, "%.17g N", 1.0 / force);
    names.force = forceIndex >= 0 ? Forces[forceIndex] : text;
    if (Near(tScale, 1.0) && Near(tOffset, 0.0))
        names.temperature = "C";
    else if (Near(tScale, 1.0) && Near(tOffset, -273.15))
        names.temperature = "K";
    else if (Near(tScale, 1.8) && Near(tOffset, -32.0))
        names.temperature = "F";
    else if (Near(tScale, 1.8) && Near(tOffset, -491.67))
        names.temperature = "R";
    else
        names.temperature = "C";
    // Stress: metres with MN, kN, N, mN; millimetres with MN, kN, N, mN;
    // inches with any force.
    static const char* const MetreStress[] = {"MPa", "kPa", "Pa", "mPa", "psi"};
    static const char* const MillimetreStress[] = {"TPa", "GPa", "MPa", "kPa", "psi"};
    // Length 1000 and force 1 give indices 1 and 2, hence MillimetreStress[2], "MPa". Pounds-force
    // with metres or millimetres, and unlisted scales, fall through to the composed form, such as
    // "lbf/m²".
    if (lengthIndex == 2)
        names.stress = "psi";
    else if (lengthIndex == 0 && forceIndex >= 0 && forceIndex <= 3)
        names.stress = MetreStress[forceIndex];
    else if (lengthIndex == 1 && forceIndex >= 0 && forceIndex <= 3)
        names.stress = MillimetreStress[forceIndex];
    else
        names.stress = names.force + "/" + names.length + "²";
    const double mass = ScaleOf(VRG_fescale_mass);
    // Unlike length and force, the mass scale is printed without taking its reciprocal: it already
    // is the size of the unit in kg, so 1000 is "t". The heat scale below is treated the same way
    // in watts.
    snprintf(text, sizeof text, "%.6g kg", mass);
    names.mass = Near(mass, 1.0) ? "kg" : Near(mass, 1000.0) ? "t" : Near(mass, 0.001) ? "g" : text;
    const double heat = ScaleOf(VRG_fescale_heatPower);
    snprintf(text, sizeof text, "%.6g W", heat);
    names.heat = Near(heat, 1.0) ? "W" : text;
    return names;
}

// The index-identified types and their identifying variables.
struct IndexIdentity {
    int type;
    int var;
};

// These pairs must stay in step with IndexIdentityVar in the importer. A type listed on one side
// alone would be written by id and looked up by name, or the reverse.
const IndexIdentity IndexIdentities[] = {
    {IT_LAYER, VRY_Index},         {IT_STRESS, VRS_Type},      {IT_ELEMENT, VRGE_ID},    {IT_NODE, VRGN_ID},
    {IT_LOADPART, VRD_Part},       {IT_LAMRES, VRL_theta},     {IT_BEAMLOAD, VRB_a},     {IT_FLAYER, VRY_FIndex},
    {IT_STRESSSET, VRSS_ID},       {IT_PLYENVIRON, VRPV_ID},   {IT_PLYINTERFACE, VRPI_index},
};

// Writes one item tree as text. Object recurses through the children, Variables and Variable write
// the values, and the flags decide whether the filter configuration applied beforehand has a say.
class XmlWriter {
public:
    explicit XmlWriter(int flags) : flags_(flags) {}

    // The OBJECT element of the item and what it holds, at the level; the
    // elements of an object that is not written stand at the level itself.
    void Object(Handle item, int level, std::string& out)
    {
        // The two answers are independent. An item can be written without its children, or be left
        // out while its children are still written, so neither test may stand in for the other.
        const bool written = (flags_ & 32) != 0 || ItemPassesFilter(item);
        const bool visited = (flags_ & 32) != 0 || ItemMatchesFilterCriteria(item);
        // This changes the ids stored in the case, so an export is not purely a read. It has to
        // come before the variables and children are turned into text, or they would carry the old
        // numbers.
        if (item->type == IT_PLY && written)
            NumberPlySets(item);
        std::string inner;
        // If an item at level 2 is left out, its children also start at level 2 and take its place
        // under the nearest written ancestor.
        const int childLevel = written ? level + 1 : level;
        if (written)
            Variables(item, childLevel, inner);
        if (visited)
            for (Handle child = FirstChild(item); child != nullptr; child = child->next)
                Object(child, childLevel, inner);
        if (!written) {
            out += inner;
            return;
        }
        std::string tag = "<OBJECT";
        Attribute(tag, "otype", ItemTypes[item->type].name);
        const IndexIdentity* index = FindIndexIdentity(item->type);
        if (index != nullptr) {
            Attribute(tag, "name", "-");
            // A double id is written as stored, without FormatXmlValue's unit conversion. The
            // importer compares and stores it unconverted too, so both ends must change together.
            Attribute(tag, "id", GetVarStorageKind(index->var) == SK_DOUBLE
                                     ? FormatXmlDouble(GetItemDoubleVar(index->var, item))
                                     : std::to_string(GetItemIntVar(item, index->var)));
        } else {
            const int nameVar = GetItemIdentVar(item->type, IDENT_NAME);
            const char* name = nameVar ? GetItemStringVar(nameVar, item) : nullptr;
            // A type with no name variable gets "-", or "untitled" for a case. A type that has one
            // but holds no text gives an empty value, which Attribute then leaves out altogether.
            Attribute(tag, "name", nameVar == 0 ? (item->type == IT_CASE ? "untitled" : "-")
                                                : name != nullptr && name != NullText ? name : "");
        }
        Indent(level, out);
        if (inner.empty()) {
            out += tag + "/>\n";
            return;
        }
        out += tag + ">\n" + inner;
        Indent(level, out);
        out += "</OBJECT>\n";
    }

private:
    static const IndexIdentity* FindIndexIdentity(int type)
    {
        for (const IndexIdentity& row : IndexIdentities)
            if (row.type == type)
                return &row;
        return nullptr;
    }

    // The environments and strength sets of a ply are numbered before it is
    // written, so that a reader can find them again.
    static void NumberPlySets(Handle ply)
    {
        // Environments count from 0 within the ply and strength sets from 0 within their
        // environment. Two environments with two sets and one set become 0 with sets 0 and 1, then
        // 1 with set 0.
        int environment = 0;
        for (Handle child = FirstChild(ply); child != nullptr; child = child->next) {
            if (child->type != IT_PLYENVIRON)
                continue;
            SetItemIntVar(VRPV_ID, environment++, child);
            int set = 0;
            for (Handle strength = FirstChild(child); strength != nullptr; strength = strength->next)
                if (strength->type == IT_STRESSSET)
                    SetItemIntVar(VRSS_ID, set++, strength);
        }
    }

    static void Indent(int level, std::string& out) { out.append(static_cast<size_t>(level), '\t'); }

    // An empty value drops the whole attribute, so a reader has to treat an absent attribute as
    // empty text.
    static void Attribute(std::string& tag, const char* name, const std::string& value)
    {
        if (!value.empty())
            tag += std::string(" ") + name + "='" + EscapeXmlText(value) + "'";
    }

    void Variables(Handle item, int level, std::string& out)
    {
        // The list ends at its count or at the first negative entry, whichever comes first; zero
        // entries are skipped. A type without a list writes no variables.
        const Array* vars = ItemTypes[item->type].varList;
        for (int i = 0; vars != nullptr && i < vars->count; ++i) {
            const int var = GetIntArrayElem(vars, i);
            if (var < 0)
                break;
            if (var == 0 || ((flags_ & 32) == 0 && !IsFilterVar(var)))
                continue;
            Variable(item, var, level, out);
        }
    }

    static void Variable(Handle item, int var, int level, std::string& out)
    {
        const int kind = GetVarStorageKind(var);
        const int quantity = GetVarQuantity(var);
        const char* type = nullptr;
        // The kind is settled before anything is appended, so a variable of a kind not listed here
        // leaves no trace in the output, not even an indent.
        switch (kind) {
        case SK_DOUBLE:
        case SK_DBL_TBL:
            type = "double";
            break;
        case SK_INT:
        case SK_INT_TBL:
            type = quantity == 68 || quantity == 69 ? "string" : "int";
            break;
        case SK_TIME:
            type = "dateTime";
            break;
        case SK_STRING:
        case SK_STR_TBL:
            type = "string";
            break;
        default:
            return;
        }
        std::string tag = "<EVAR";
        Attribute(tag, "name", GetVarName(var));
        Attribute(tag, "type", type);
        Indent(level, out);
        if (!IsTableVar(var)) {
            out += tag + ">" + EscapeXmlText(ScalarText(item, var, kind, quantity)) + "</EVAR>\n";
            return;
        }
        // An empty table is still written, as an element without content. On import that clears
        // the table, whereas leaving the element out would keep the old contents of a merged
        // object.
        const int count = GetItemTblCountDirect(var, item);
        if (count == 0) {
            out += tag + "/>\n";
            return;
        }
        out += tag + ">\n";
        Indent(level + 1, out);
        out += "<TABLE>\n";
        Indent(level + 2, out);
        out += "<TR>\n";
        // The elements go into a single row in index order. The importer numbers the cells by
        // their order in the document, so the index itself is not written.
        for (int k = 0; k < count; ++k) {
            Indent(level + 3, out);
            out += "<TD>" + EscapeXmlText(ElementText(item, var, kind, quantity, k)) + "</TD>\n";
        }
        Indent(level + 2, out);
        out += "</TR>\n";
        Indent(level + 1, out);
        out += "</TABLE>\n";
        Indent(level, out);
        out += "</EVAR>\n";
    }

    static std::string CodeText(int var, int code)
    {
        const char* text = GetTextN(var, code);
        return text != nullptr && text != NullText ? text : "";
    }

    static std::string ScalarText(Handle item, int var, int kind, int quantity)
    {
        switch (kind) {
        case SK_DOUBLE:
            return FormatXmlValue(var, GetItemDoubleVar(var, item));
        case SK_INT:
            // A scalar becomes text for quantity 68 only, while table elements do so for 68 and
            // 69. The importer's Scalar and Element draw the same line.
            return quantity == 68 ? CodeText(var, GetItemIntVar(item, var)) : std::to_string(GetItemIntVar(item, var));
        case SK_TIME:
            return FormatXmlTime(GetItemTimeVar(var, item));
        default: {
            const char* text = GetItemStringVar(var, item);
            return text != nullptr && text != NullText ? text : "";
        }
        }
    }

    static std::string ElementText(Handle item, int var, int kind, int quantity, int k)
    {
        switch (kind) {
        case SK_DBL_TBL:
            return FormatXmlValue(var, GetItemDoubleTblVarDirect(var, item, k));
        case SK_INT_TBL: {
            const int value = GetItemIntTblVarDirect(var, item, k);
            return quantity == 69 || quantity == 68 ? CodeText(var, value) : std::to_string(value);
        }
        default: {
            const char* text = GetItemStrTblVarDirect(var, item, k);
            return text != nullptr && text != NullText ? text : "";
        }
        }
    }

    int flags_;
};

// The case's first filter configuration, applied; null without one.
Handle ApplyCaseFilter(Handle caseItem)
{
    // Only the first configuration found among the direct children is applied; later ones are
    // ignored. A null case simply gives null.
    for (Handle child = caseItem ? FirstChild(caseItem) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_FILTERCONF) {
            ApplyFilterConfig(child);
            return child;
        }
    return nullptr;
}

} // namespace

// The stored markers are recognised by bands of magnitude, so the sign does not matter. What lies
// outside the two named bands but at or above the lower limit is undefined: DBL_MAX, about
// 1.7977e308, and true infinity both become "-".
std::string FormatXmlDouble(double value)
{
    const double magnitude = std::fabs(value);
    if (std::isnan(value))
        return "-";
    if (magnitude >= 1.7617390959911423e308 && magnitude <= 1.7617394483389966e308)
        return "CRIT.";
    if (magnitude >= 1.7797160255420722e308 && magnitude <= 1.779716381485313e308)
        return "INF.";
    if (magnitude >= 1.7617390959911423e308)
        return "-";
    char text[40];
    // The longest result, with a minus sign and a three-digit exponent, has 24 characters, so the
    // buffer holds it. For example, 0.25 gives "2.5000000000000000e-01".
    snprintf(text, sizeof text, "%.16le", value);
    return text;
}

std::string FormatXmlValue(int var, double stored)
{
    // The markers are judged on the stored value, before any conversion.
    if (std::isnan(stored) || std::fabs(stored) >= 1.7617390959911423e308)
        return FormatXmlDouble(stored);
    // Direction 2 is the outward conversion; the importer uses 1 for the way back. A marker must
    // not reach this line, since scaling one by 1000 would overflow to infinity and turn "CRIT."
    // into "-".
    return FormatXmlDouble(ConvertVarValue(2, stored, var, nullptr));
}

std::string FormatXmlTime(int64_t seconds)
{
    time_t when = seconds > 0 ? static_cast<time_t>(seconds) : time(nullptr);
    struct tm local {};
    localtime_r(&when, &local);
    char text[40];
    // A four-digit year makes this exactly 17 characters, the length the importer's ParseTime
    // insists on.
    snprintf(text, sizeof text, "%4d%02d%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Works through the text one character at a time. The bytes C3 A9, for instance, give (3 << 6) |
// 0x29 = 233 and are written as "&#233;".
std::string EscapeXmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // A bare CR would be turned into a line feed by an XML parser, so it is written as a
            // reference. Other control characters have no legal form in XML 1.0, not even as
            // references, hence the '?'.
            if (c == '"' || c == '&' || c == '\'' || c == '<' || c == '>' || c == '\r')
                out += "&#" + std::to_string(c) + ";";
            else if (c < 0x20 && c != '\t' && c != '\n')
                out += '?';
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 sequence becomes the reference of its code point; a byte
        // that starts no valid sequence becomes '?'.
        const int length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        uint32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
        // The length test comes first, so a sequence cut off by the end of the text is refused
        // before the loop could read beyond it.
        bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values above 0x10FFFF are refused although their bytes
        // are well formed: E0 80 AF would decode to 0x2F, a plain slash.
        valid = valid && !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
                !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        out += "&#" + std::to_string(code) + ";";
        i += static_cast<size_t>(length);
    }
    return out;
}

// The scales are set up before the unit names are read and before values are converted, so that
// the unit block describes the numbers below it.
std::string BuildXmlDocument(Handle item, int flags)
{
    SetupFEUnitScales();
    const UnitNames units = CurrentUnitNames();
    // The declared encoding holds because text beyond ASCII is written as character references;
    // the bytes are the same in ISO 8859-1 and in UTF-8.
    std::string out = "<?xml version='1.0' encoding='iso-8859-1' ?>\n<KORVAN-XML>\n";
    out += "  <UNITS>\n    <LENGTH>" + units.length + "</LENGTH>\n    <FORCE>" + units.force +
           "</FORCE>\n    <TEMPERATURE>" + units.temperature + "</TEMPERATURE>\n";
    out += "    <!-- Mass = " + EscapeXmlText(units.mass) + "; Stress/Modulus = " + EscapeXmlText(units.stress) +
           "; Time = s; Heat Power = " + EscapeXmlText(units.heat) + " -->\n  </UNITS>\n";
    // Without bit 32 a case needs a filter configuration for objects to be written. If it has
    // none, the result is still a well-formed document holding just the unit block.
    if (item != nullptr && ((flags & 32) != 0 || ApplyCaseFilter(CaseOf(item)) != nullptr)) {
        XmlWriter writer(flags);
        writer.Object(item, 0, out);
    }
    out += "</KORVAN-XML>\n";
    return out;
}

// Returns 1 when the file was replaced and 0 otherwise. The document is built completely in memory
// first, and the file is handed over in one call.
int ExportItemToXmlFile(Handle item, const char* path)
{
    if (path == nullptr)
        return 0;
    // A null item stands for a newly created case. WriteXmlDocument can get here that way when
    // there is no current case.
    if (item == nullptr)
        item = CreateStoreItem(IT_CASE);
    const std::string document = BuildXmlDocument(item, 0);
    std::string error;
    if (AppReplaceFile(path, document, &error) != REPLACE_DONE) {
        AppMessage(nullptr, "Cannot write %s: %s", path, error.c_str());
        return 0;
    }
    return 1;
}

int WriteXmlDocument(const char* path)
{
    return ExportItemToXmlFile(GetCurrentItem(IT_CASE), path);
}
