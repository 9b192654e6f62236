// The one-line information texts about the current object of a type that
// object dialogs and the main window's information pane show: a title, two
// lines of characteristic data, the creation time, and for fibres,
// matrices, plies and laminates a fourth line.
#include "casefile/casefile.h"

#include "beam/beam.h"
#include "gui/gui.h"
#include "laminate/laminate.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared result of this file: the line functions write into it directly and FormatItemInfoText
// returns a reference to it. The next format or clear call changes it, so a caller that needs the
// texts longer must copy them.
ItemInfoTexts Texts;
// Keeps the characters alive that GetEnvStrengthStatusText returns a pointer to.
std::string StatusText;

// Counted in bytes, without the terminator; the char buffers in this file add one for it.
constexpr size_t InfoTextLength = 167;

// DBL_MAX is the mark for a value that has not been set, so test for it before any arithmetic or
// printing.
bool Defined(double value)
{
    return value != DBL_MAX;
}

bool IsSet(const char* text)
{
    return text != nullptr && text != NullText && *text != '\0';
}

// Turns a null item and each kind of missing text into "", which Join then leaves out. The
// variable comes first here, while CodeText takes the item first.
std::string Str(int var, Handle item)
{
    const char* text = item != nullptr ? GetItemStringVar(var, item) : nullptr;
    return IsSet(text) ? text : "";
}

std::string CodeText(Handle item, int var)
{
    const char* text = GetItemTextCodeText(item, var);
    return IsSet(text) ? text : "";
}

// "label=<value in the quantity's unit and format> <unit>", or "" for an
// undefined value.
std::string Number(const char* label, double value, int quantity)
{
    // Returning "" keeps the mark for undefined out of the division and lets Join drop the whole
    // entry.
    if (!Defined(value))
        return "";
    const char* format = GetUnitFormat(quantity);
    char number[64];
    // The stored value is divided by the unit factor: 10 with a factor of 4 prints as 2.5. The
    // unit's format is used as it stands, so it must take exactly one double; an empty format
    // falls back to %g.
    snprintf(number, sizeof number, *format != '\0' ? format : "%g", value / GetUnitFactor(quantity));
    return std::string(label) + "=" + number + " " + GetUnitLabel(quantity);
}

// Reads the variable and passes it to the overload above, so an undefined variable also gives "".
std::string Number(const char* label, int var, Handle item, int quantity)
{
    return Number(label, GetItemDoubleVar(var, item), quantity);
}

// The entries that are not empty, joined by the separator.
std::string Join(const std::vector<std::string>& entries, const char* separator = ";")
{
    std::string line;
    for (const std::string& entry : entries) {
        if (entry.empty())
            continue;
        // Tests the line built so far, not the position, so empty entries at the front leave no
        // leading separator: "", "a", "", "b" gives "a;b".
        if (!line.empty())
            line += separator;
        line += entry;
    }
    return line;
}

std::string Capitalised(std::string text)
{
    // Only the first byte changes. The cast to unsigned char is needed because toupper is
    // undefined for negative values other than EOF.
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The format must contain exactly one conversion for a double. Output beyond 63 characters is cut
// off.
std::string PrintG(const char* format, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

// "Price=<price> <currency>/<unit>" of a fibre, matrix or ply, or "" when the
// price is undefined.
std::string PriceText(Handle item, int priceVar, int currencyVar, int priceUnitVar)
{
    const double price = GetItemDoubleVar(priceVar, item);
    if (!Defined(price))
        return "";
    // Indexed by the item's price unit, 0 to 2; any other value leaves the suffix out. A converted
    // price of 12.5 with unit 1 gives "Price=12.5 ", the currency label and "/m²".
    static const char* const Suffixes[] = {"/kg", "/m²", "/m³"};
    const int unit = GetItemIntVar(item, priceUnitVar);
    return PrintG("Price=%g ", ConvertToUnit(7, price)) + GetCurrencyUnitLabel(GetItemIntVar(item, currencyVar)) +
           (unit >= 0 && unit <= 2 ? Suffixes[unit] : "");
}

// Fibres and plies: the price on line 3 and the time on line 4, or the time
// alone on line 3.
void PriceRule(Handle item, int priceVar, int currencyVar, int priceUnitVar)
{
    const std::string price = PriceText(item, priceVar, currencyVar, priceUnitVar);
    if (!price.empty()) {
        Texts.line4 = Texts.line3;
        Texts.line3 = price;
    }
}

// The laminate of the case named `name`, or null.
Handle NamedLaminate(const std::string& name)
{
    // An empty name gives null without a search.
    return name.empty() ? nullptr : FindItemByName(name.c_str(), VRL_Name, IT_LAMINATE);
}

void CaseLines(Handle item)
{
    std::string comment = Str(VRC_Comment, item);
    // Each line break character becomes one blank, so the comment fits single-line labels and its
    // length stays the same.
    for (char& c : comment)
        if (c == '\r' || c == '\n')
            c = ' ';
    Texts.line1 = comment.substr(0, 80);
    // The size test is needed because substr throws when the start lies beyond the end. A comment
    // of 200 characters shows its first 160; the rest is left out.
    Texts.line2 = comment.size() > 80 ? comment.substr(80, 80) : "";
}

void FiberLines(Handle item)
{
    Texts.line1 = Str(VRFI_Keys, item);
    Texts.line2 = Join({Number("d", VRFI_t, item, 74), Number("m_A", VRFI_m_A, item, 40),
                        Number("rho", VRFI_rho, item, 12)});
    PriceRule(item, VRFI_Price, VRFI_Currency, VRFI_PriceUnit);
}

void MatrixLines(Handle item)
{
    Texts.line1 = Str(VRMA_Keys, item);
    Texts.line2 =
        Join({Number("rho", VRMA_rho, item, 12), PriceText(item, VRMA_Price, VRMA_Currency, VRMA_PriceUnit)});
}

void JointLines(Handle item)
{
    Texts.line1 = "Bonded joint; " + CodeText(item, VRJ_Type);
    const int type = GetItemIntVar(item, VRJ_Type);
    const double length = GetItemDoubleVar(VRJ_Length, item);
    if (type == 0 || type == 2 || type == 4 || type == 5)
        Texts.line2 = Number("L", length, 32);
    else if (type == 1 || type == 3 || type == 6)
        Texts.line2 = Number("2L", length, 32);
}

void JointLoadLines(Handle item)
{
    static const char* const Supports[] = {"C - C", "S - S", "C - F"};
    const int support = GetItemIntVar(item, VRJL_Type);
    Texts.line1 = support >= 0 && support <= 2 ? Supports[support] : "";
    std::vector<std::string> entries;
    const struct {
        const char* label;
        int var;
    } lengths[] = {{"L_tot", VRJL_L_tot}, {"L_c", VRJL_L_c}, {"L_1", VRJL_L_1}, {"L_2", VRJL_L_2}},
      loads[] = {{"N_x", VRJL_N_x_r}, {"N_xy", VRJL_N_xy_r}, {"Q_x", VRJL_Q_x_r}, {"M_x", VRJL_M_x_r}};
    // Lengths are shown with their values, and those that are undefined or zero are left out.
    for (const auto& row : lengths)
        if (const double value = GetItemDoubleVar(row.var, item); Defined(value) && value != 0)
            entries.push_back(Number(row.label, value, 32));
    for (const auto& row : loads)
        if (const double value = GetItemDoubleVar(row.var, item); Defined(value) && value != 0)
            entries.emplace_back(row.label);
    Texts.line2 = Join(entries);
}

void MechJointLines(Handle item)
{
    Texts.line1 = "Mechanical joint; " + CodeText(item, VRMJ_Type);
    std::string line = Number("L", VRMJ_Length, item, 32);
    if (const std::string width = Number("W", VRMJ_Width, item, 32); !width.empty())
        line += "; " + width;
    const int n = GetItemIntVar(item, VRMJ_n);
    // The count is shown only from 1 to 9; outside that range the fastener part and the diameter
    // are both left out.
    if (n >= 1 && n <= 9) {
        char count[32];
        // One fastener gets a blank where the plural s would be: 4 gives "; 4 fasteners", 1 gives
        // "; 1 fastener ".
        snprintf(count, sizeof count, "; %1d fastener%c", n, n >= 2 ? 's' : ' ');
        line += count;
        const double d = GetItemDoubleTblVar(VRMJ_d, item, 0);
        // Starts false when the table holds fewer than n diameters, so the loop does not read
        // missing rows.
        bool equal = GetItemTblCount(VRMJ_d, item) >= n;
        // Compares exactly with the first diameter and stops at the first difference: 6, 6, 8 ends
        // at the third, and no diameter is shown.
        for (int i = 1; equal && i < n; ++i)
            equal = GetItemDoubleTblVar(VRMJ_d, item, i) == d;
        // Needed besides equal, because n undefined diameters also compare equal.
        if (equal && Defined(d))
            line += " (" + Number("d", d, 32) + ")";
    }
    Texts.line2 = line;
}

void PlyLines(Handle item)
{
    const int physical = GetItemIntVar(item, VRP_Physical);
    const int reinforcement = GetItemIntVar(item, VRP_Reinforcement);
    std::string kind = CodeText(item, VRP_Physical);
    // The suffix is added only for physical type 4 combined with reinforcement 1, 2 or 3.
    if (physical == 4 && reinforcement >= 1 && reinforcement <= 3)
        kind += " UD";
    Texts.line1 = Join({Capitalised(kind), Str(VRP_Keys, item)});
    std::vector<std::string> entries = {Number("t", VRP_t, item, 74), Number("m_A", VRP_m_A, item, 40),
                                        Number("rho", VRP_rho, item, 12)};
    // Physical type 3 shows neither V_f nor f_1 and f_2.
    if (physical != 3) {
        if (const double vf = GetItemDoubleVar(VRP_V_f, item); Defined(vf))
            entries.push_back(PrintG("V_f=%g%%", vf));
        const double f1 = GetItemDoubleVar(VRP_f_1, item), f2 = GetItemDoubleVar(VRP_f_2, item);
        // f_2 appears only together with f_1: 60 and 40 give "f_1/2=60/40", 60 alone gives
        // "f_1/2=60".
        if (Defined(f1))
            entries.push_back(Defined(f2) ? PrintG("f_1/2=%g", f1) + PrintG("/%g", f2) : PrintG("f_1/2=%g", f1));
    }
    entries.push_back(Capitalised(CodeText(item, VRP_Mechanical)));
    Texts.line2 = Join(entries);
    PriceRule(item, VRP_Price, VRP_Currency, VRP_PriceUnit);
}

void LaminateLines(Handle item)
{
    Texts.line1 = Join({Str(VRL_LaminateClass, item), Str(VRL_Keys, item),
                        GetItemIntVar(item, VRL_Type) == 3 ? CodeText(item, VRL_MS_CoreType) : ""});
    // A layer count of 0 triggers a rebuild and a stiffness calculation before the values below
    // are read, so this display function can change state. Neither call takes the item; the item
    // passed in here is the current one of its type.
    if (GetItemIntVar(item, VRL_n) == 0) {
        RebuildLaminateLayers(1, 0);
        LamCalc2DStiff(0.0);
    }
    const char* format = GetUnitFormat(74);
    char h[64];
    // The thickness follows the same unit and format rule as Number, but is printed apart because
    // it belongs inside the counts text.
    snprintf(h, sizeof h, *format != '\0' ? format : "%g", GetItemDoubleVar(VRL_h, item) / GetUnitFactor(74));
    char counts[160];
    snprintf(counts, sizeof counts, "n=%d;n_p=%d;n_theta=%d;h=%s %s", GetItemIntVar(item, VRL_n),
             GetItemIntVar(item, VRL_nplies), GetItemIntVar(item, VRL_ntheta), h, GetUnitLabel(74));
    Texts.line2 = Join({counts, Number("m_A", VRL_m_A, item, 40), Str(VRL_LayUpClassif, item),
                        Str(VRL_SMClassif, item)});
    const double price = GetItemDoubleVar(VRL_PricePerUnit, item);
    if (Defined(price)) {
        Texts.line4 = Texts.line3;
        Texts.line3 = PrintG("Material cost=%g ", ConvertToUnit(7, price)) +
                      GetCurrencyUnitLabel(GetItemIntVar(item, VRL_Currency)) + "/m²";
    }
}

// A null item counts as undefined and gives false.
bool DefinedNonZero(int var, Handle item)
{
    const double value = item != nullptr ? GetItemDoubleVar(var, item) : DBL_MAX;
    return Defined(value) && value != 0;
}

void BeamLines(Handle item)
{
    // Axial load is asked first, so a beam with both kinds shows "Axial load;". Neither query
    // takes the item.
    const char* load = HasBeamAxialLoad() ? "Axial load;" : HasBeamTransverseLoad() ? "Transv.load;" : "No load;";
    std::string line = std::string(load) + CodeText(item, VRB_BCond) + ";";
    if (const std::string keys = Str(VRB_Keys, item); !keys.empty())
        line += keys + ";";
    Texts.line1 = line + Number("L", VRB_Length, item, 32);
    Handle part = nullptr;
    // Stops at the first beam load child; further ones are not looked at.
    for (Handle child = FirstChild(item); child != nullptr && part == nullptr; child = child->next)
        if (child->type == IT_BEAMLOAD)
            part = child;
    if (part == nullptr)
        return;
    std::vector<std::string> kinds;
    // P_z is shown for a single nonzero load or as soon as the VRB_aa table has a row.
    if (DefinedNonZero(VRB_P, part) || GetItemTblCount(VRB_aa, part) > 0)
        kinds.emplace_back("P_z");
    if (DefinedNonZero(VRB_qa, part) || DefinedNonZero(VRB_qb, part))
        kinds.emplace_back("q_z");
    if (DefinedNonZero(VRB_ma, part) || DefinedNonZero(VRB_mb, part))
        kinds.emplace_back("M_x");
    // At most one of the three axial entries is shown, in this order of preference. A force or
    // strain of zero still counts because it is defined, while the displacement must also be
    // nonzero.
    if (Defined(GetItemDoubleVar(VRB_Fx, part)))
        kinds.emplace_back("P_x");
    else if (DefinedNonZero(VRB_dx, part))
        kinds.emplace_back("delta_x");
    else if (Defined(GetItemDoubleVar(VRB_sx, part)))
        kinds.emplace_back("eps_x");
    Texts.line2 = Join(kinds);
}

void PlateLines(Handle item)
{
    char text[InfoTextLength + 1];
    FormatPanelInfoText(item, text, sizeof text);
    Texts.line1 = text;
    Handle laminate = NamedLaminate(Str(VRT_Lam, item));
    if (Str(VRT_Lam, item).empty())
        return;
    const double a = GetItemDoubleVar(VRT_a, item), b = GetItemDoubleVar(VRT_b, item);
    const double mA = GetItemDoubleVar(VRT_m_A, item);
    // The total mass is shown only when the mass per area and both side lengths are defined.
    Texts.line2 = Join({Number("a", a, 32), Number("b", b, 32),
                        laminate ? Number("h", VRL_h, laminate, 32) : "", Number("m_A", mA, 40),
                        Defined(mA) && Defined(a) && Defined(b) ? Number("m", VRT_m, item, 39) : ""});
}

void PlateLoadLines(Handle item)
{
    Texts.line1 = Str(VRTL_Keys, item);
    // Must start as an empty string, because AppendPlateLoadKindsText writes after the text
    // already there.
    char text[InfoTextLength + 1] = "";
    AppendPlateLoadKindsText(text, sizeof text, item);
    Texts.line2 = text;
}

void PanelLines(Handle item)
{
    const std::string laminateName = Str(VRCT_Lam, item);
    // Without a laminate name both lines stay empty, even if the dimensions are known.
    if (laminateName.empty())
        return;
    Handle laminate = NamedLaminate(laminateName);
    // The first entry of the stiffener name table decides; the count is tested first so that an
    // empty table is not read.
    const bool stiffened = GetItemTblCount(VRCT_XStiffName, item) > 0 && IsSet(GetItemStrTblVar(VRCT_XStiffName, item, 0));
    Texts.line1 = std::string(stiffened ? "Axial stiffened;" : "") + (laminate ? Str(VRL_LaminateClass, laminate) : "");
    const double a = GetItemDoubleVar(VRCT_a, item), b = GetItemDoubleVar(VRCT_b, item);
    const double m = GetItemDoubleVar(VRCT_m, item);
    const bool massKnown = Defined(m) && Defined(a) && Defined(b);
    // "Flat" takes the place of the radius. Mass per area is derived from the total: m = 6 with a
    // = 2 and b = 1.5 gives 6 / 3 = 2, before conversion to the display unit.
    Texts.line2 = Join({Number("a", a, 32), Number("b", b, 32),
                        GetItemIntVar(item, VRCT_FlatPlate) != 0 ? "Flat" : Number("r", VRCT_r, item, 32),
                        laminate ? Number("h", VRL_h, laminate, 32) : "",
                        massKnown ? Number("m_A", m / (a * b), 40) : "", massKnown ? Number("m", m, 39) : ""});
}

// The load kinds of a load part: E (forces or moments), T (temperatures),
// m (moisture).
std::string LoadPartKindsText(Handle part)
{
    std::string kinds;
    // One nonzero force or moment is enough, and the break keeps the letter E from being repeated.
    for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
        if (DefinedNonZero(var, part)) {
            kinds += "E";
            break;
        }
    // Unlike the forces, a temperature or moisture of zero counts, as long as it is defined. A
    // part with all three kinds gives "ETm".
    if (Defined(GetItemDoubleVar(VRD_tt, part)) || Defined(GetItemDoubleVar(VRD_tb, part)))
        kinds += "T";
    if (Defined(GetItemDoubleVar(VRD_mt, part)) || Defined(GetItemDoubleVar(VRD_mb, part)))
        kinds += "m";
    return kinds;
}

void LoadingLines(Handle item)
{
    Texts.line1 = Str(VRD_Keys, item);
    std::string line = CodeText(item, VRD_Type);
    const struct {
        int part;
        const char* label;
    } parts[] = {{1, ";Const.;"}, {0, ";Var.;"}};
    // The constant part (1) comes before the variable part (0). A part that is missing or has no
    // loads is left out with its label; forces in one and temperatures in the other add
    // ";Const.;E;Var.;T".
    for (const auto& row : parts) {
        Handle part = FindChildItemByIntVar(item, VRD_Part, IT_LOADPART, row.part);
        const std::string kinds = part ? LoadPartKindsText(part) : "";
        if (!kinds.empty())
            line += row.label + kinds;
    }
    Texts.line2 = Capitalised(line);
}

void SectionLines(Handle item)
{
    Texts.line1 = Join({CodeText(item, VRCS_Type), Str(VRCS_Keys, item)});
    Texts.line2 = Join({Number("a_o", VRCS_ao, item, 32), Number("b_o", VRCS_bo, item, 32)});
}

void FeImportLines(Handle item)
{
    Texts.line1 = CodeText(item, VRIM_Type) + " import " + Str(VRIM_feSoftware, item);
    // The number of data points is the row count of the VRIM_f1 table.
    Texts.line2 = "no. of data points = " + std::to_string(GetItemTblCount(VRIM_f1, item)) +
                  (GetItemIntVar(item, VRIM_FPFresults) == 1 ? ";FPF results" : "");
}

void CylinderLines(Handle item)
{
    const int ends = GetItemTblCount(VRSH_LEnd, item);
    // The length is the last entry of the end position table. An empty table gives DBL_MAX, so
    // Number returns no text for it.
    const double length = ends > 0 ? GetItemDoubleTblVar(VRSH_LEnd, item, ends - 1) : DBL_MAX;
    const double d1 = GetItemDoubleTblVar(VRSH_Diam, item, 0), d2 = GetItemDoubleTblVar(VRSH_Diam, item, 1);
    const double m = GetItemDoubleVar(VRSH_m, item);
    const std::string l = Number("L", length, 32);
    // Only the first two diameters are compared, and exactly. Equal ones are shown once, with
    // "m=-" for an unknown mass; different ones are shown as d1 and d2, and an unknown mass is
    // left out.
    if (d1 == d2)
        Texts.line1 = l + ";" + Number("d", d1, 32) + ";" + (Defined(m) ? Number("m", m, 39) : "m=-");
    else
        Texts.line1 = l + ";" + Number("d1", d1, 32) + ";" + Number("d2", d2, 32) +
                      (Defined(m) ? ";" + Number("m", m, 39) : "");
}

void DelaminationLines(Handle item)
{
    Texts.line1 = Join({Number("a", VRDE_a, item, 32), Number("b", VRDE_b, item, 32), Number("a1", VRDE_a1, item, 32),
                        Number("a2", VRDE_a2, item, 32), Number("a3", VRDE_a3, item, 32)});
}

void BoundaryLines(Handle item)
{
    // Types other than 1 keep just this word, because the condition table is read for type 1
    // alone.
    std::string line = "Edge:";
    if (GetItemIntVar(item, VRBC_Type) == 1) {
        for (int i = 0; i < 4; ++i) {
            const int c = GetItemIntTblVar(VRBC_Condition, item, i);
            // Entries 0 to 3 of the condition table are the edges. Codes 63, 63, 0, 7 give "CCFS",
            // and a code not listed here shows as U.
            line += c == 0 ? "F" : c == 7 ? "S" : c == 55 ? "H" : c == 63 ? "C" : "U";
        }
        line += ";Corner:";
        for (int i = 4; i < 8; ++i) {
            const int c = GetItemIntTblVar(VRBC_Condition, item, i);
            // Entries 4 to 7 are the corners. Code 7 is written X here, not S as for an edge.
            line += c == 0 ? "F" : c == 7 ? "X" : "U";
        }
        line += ";";
    }
    Texts.line1 = line;
}

// A specification's objects, each found by its name and time.
struct SpecObject {
    // The item type to search for. The two variables below belong to the specification, which
    // stores the object's name and time, and not to the object.
    int type;
    int nameVar;
    int timeVar;
};

void SpecLines(Handle item, const char* objectWord, int typeVar, const SpecObject& object, const SpecObject& load,
               const SpecObject& bcond)
{
    // Type 1, whose captions name a natural frequency analysis, has no load: its name is not shown
    // and its object is not checked.
    const bool noLoad = GetItemIntVar(item, typeVar) == 1;
    Texts.line1 = std::string(objectWord) + "=" + Str(object.nameVar, item) +
                  (noLoad ? "" : ";Load=" + Str(load.nameVar, item)) + ";B.Cond=" + Str(bcond.nameVar, item);
    bool modified = false;
    for (const SpecObject* row : {&object, &bcond, &load}) {
        if (row == &load && noLoad)
            continue;
        const std::string name = Str(row->nameVar, item);
        // The object counts as modified when no item has both the stored name and the stored time,
        // for instance after it was renamed. After the first miss the remaining searches are
        // skipped.
        modified = modified ||
                   FindItemByNameAndTime(row->type, name.c_str(), GetItemTimeVar(row->timeVar, item)) == nullptr;
    }
    Texts.line2 = modified ? "OBJECTS MODIFIED" : "";
}

// The caption of the title: by a variable of the item for four types.
std::string Caption(int type, Handle item)
{
    // Each caption list is indexed by the value of the row's variable, so the order of the texts
    // must follow those values.
    const struct {
        int type;
        int var;
        std::vector<const char*> captions;
    } rows[] = {
        {IT_CYL_SPEC, VRYS_Type,
         {"Cyl.shell load response", "Cyl.shell natural frequency", "Cyl.shell buckling",
          "Cyl.shell nonlinear analysis"}},
        {IT_PANEL_SPEC, VRPS_Type,
         {"Panel load response", "Panel natural frequency", "Panel buckling", "Panel nonlinear analysis"}},
        {IT_DELAM_SPEC, VRES_Type, {"Delamination load response", "Delamination nonlinear analysis"}},
    };
    // Boundary conditions are handled apart from the rows because their captions are text numbers
    // for GetTxiText.
    if (item->type == IT_BCOND) {
        const int kind = GetItemIntVar(item, VRBC_Type);
        const int text = kind == 0 ? TXI_ITEM_CYLBCOND : kind == 1 ? TXI_ITEM_CPLATEBCOND : TXI_ITEM_OPENCELL_BCOND;
        return kind >= 0 && kind <= 2 ? GetTxiText(text) : GetItemTypeCaption(type, 0);
    }
    // Rows are matched on the item's own type, since the requested type may be a list type that
    // ItemViewStoreType maps to another. The general caption further down uses the requested type.
    for (const auto& row : rows)
        if (row.type == item->type) {
            const int value = GetItemIntVar(item, row.var);
            // A value outside the list gives an empty caption, so the title then starts with the
            // colon.
            return value >= 0 && value < static_cast<int>(row.captions.size()) ? row.captions[value] : "";
        }
    const char* caption = GetItemTypeCaption(type, 0);
    return caption != nullptr ? caption : "";
}

// Cuts a text to the length of an information line, at a character boundary.
void Cut(std::string& text)
{
    if (text.size() <= InfoTextLength)
        return;
    size_t end = InfoTextLength;
    // In UTF-8, bytes of the form 10xxxxxx continue a character. If the first byte to be dropped
    // is one, the cut moves back to the character's lead byte: a two-byte character at 166 and 167
    // is removed whole and 166 bytes remain.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

// Decides whether ShowDialogItemInfo fills label 650 and, with one more type, whether it is
// cleared.
bool HasFourthLine(int type)
{
    return type == IT_FIBER || type == IT_MATRIX || type == IT_PLY || type == IT_LAMINATE;
}

// A null dialog or a missing control is skipped, so a dialog need not have all the labels.
void SetLabel(kvDialog* dialog, int id, const std::string& text)
{
    if (dialog != nullptr && AppGetControl(dialog, id) != nullptr)
        DlgSetLabelText(dialog, id, text.c_str());
}

} // namespace

// Fills the shared texts for the current item of the type, in a fixed order: reset, title and
// time, the type's own lines, then the cut to length. The reference returned is to Texts, so the
// next call overwrites it.
const ItemInfoTexts& FormatItemInfoText(int type)
{
    // Reset before the item is looked up, so that a missing item returns empty texts and not those
    // of the previous call.
    Texts = {};
    const int storeType = ItemViewStoreType(type);
    Handle item = storeType >= 0 ? GetCurrentItem(storeType) : nullptr;
    if (item == nullptr)
        return Texts;
    const int nameVar = GetItemIdentVar(storeType, IDENT_NAME);
    const int timeVar = GetItemIdentVar(storeType, IDENT_TIME);
    Texts.title = Caption(type, item) + ": " + (nameVar ? Str(nameVar, item) : "");
    Texts.line3 = timeVar ? GetItemTimeStr(timeVar, item) : "";
    if (Texts.line3 == NullText)
        Texts.line3.clear();
    // Types without a case here keep just the title and the time.
    switch (storeType) {
    case IT_CASE: CaseLines(item); break;
    case IT_FIBER: FiberLines(item); break;
    case IT_MATRIX: MatrixLines(item); break;
    case IT_JOINT: JointLines(item); break;
    case IT_JOINTLOAD: JointLoadLines(item); break;
    case IT_MJOINT: MechJointLines(item); break;
    case IT_PLY: PlyLines(item); break;
    case IT_LAMINATE: LaminateLines(item); break;
    case IT_BEAM: BeamLines(item); break;
    case IT_PLATE: PlateLines(item); break;
    case IT_PLATELOAD: PlateLoadLines(item); break;
    case IT_CPLATE: PanelLines(item); break;
    case IT_LOADING: LoadingLines(item); break;
    case IT_CROSSEC: SectionLines(item); break;
    case IT_FEIMPORT: FeImportLines(item); break;
    case IT_CYLSHELL: CylinderLines(item); break;
    case IT_DELAM: DelaminationLines(item); break;
    case IT_BCOND: BoundaryLines(item); break;
    case IT_CYL_SPEC:
        // The order of the three groups matters: object, load, boundary condition. SpecLines
        // leaves out the second one for type 1.
        SpecLines(item, "Cyl", VRYS_Type, {IT_CYLSHELL, VRYS_CylinderName, VRYS_CylinderTime},
                  {IT_LOADCYL, VRYS_LoadName, VRYS_LoadTime}, {IT_BCOND, VRYS_BCondName, VRYS_BCondTime});
        break;
    case IT_PANEL_SPEC:
        SpecLines(item, "Panel", VRPS_Type, {IT_CPLATE, VRPS_PanelName, VRPS_PanelTime},
                  {IT_PLATELOAD, VRPS_LoadName, VRPS_LoadTime}, {IT_BCOND, VRPS_BCondName, VRPS_BCondTime});
        break;
    default: break;
    }
    for (std::string* text : {&Texts.title, &Texts.line1, &Texts.line2, &Texts.line3, &Texts.line4})
        Cut(*text);
    return Texts;
}

// Empties the shared lines as well as the labels, so a reference obtained earlier from
// FormatItemInfoText shows empty lines afterwards.
void ClearItemInfoLabels(int type, kvDialog* dialog)
{
    Texts.line1.clear();
    Texts.line2.clear();
    Texts.line3.clear();
    Texts.line4.clear();
    for (int id : {100, 101, 102})
        SetLabel(dialog, id, "");
    // The title and its label are cleared for the case alone; for other types the stored title
    // stays.
    if (type == IT_CASE) {
        Texts.title.clear();
        SetLabel(dialog, 1167, "");
    }
    // IT_MS_LAMINATE is named separately because HasFourthLine does not include it.
    if (HasFourthLine(type) || type == IT_MS_LAMINATE)
        SetLabel(dialog, 650, "");
}

// Clears, formats, then fills the labels. The title is formatted too, but this function does not
// display it.
void ShowDialogItemInfo(int type, kvDialog* dialog)
{
    // The formatting may run a laminate calculation, so the wait cursor covers it and is restored
    // before the labels are filled.
    AppSetWaitCursor();
    ClearItemInfoLabels(type, dialog);
    // The return value is not needed, since the lines are read from Texts below.
    FormatItemInfoText(type);
    AppRestoreCursor();
    SetLabel(dialog, 100, Texts.line1);
    SetLabel(dialog, 101, Texts.line2);
    SetLabel(dialog, 102, Texts.line3);
    if (HasFourthLine(type))
        SetLabel(dialog, 650, Texts.line4);
}

// The pointer refers to StatusText and holds until the next call. The result is an empty string
// when neither query returns 1, and the two parts are joined by " / " when both do.
const char* GetEnvStrengthStatusText()
{
    std::vector<std::string> parts;
    if (PlyEnvironmentsActive() == 1)
        parts.emplace_back("Environments active");
    if (PlyStrengthSetsActive() == 1)
        parts.emplace_back("Strength sets active");
    StatusText = Join(parts, " / ");
    return StatusText.c_str();
}
