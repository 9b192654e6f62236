// The option defaults: the built-in defaults of the options item, the option
// default files (system defaults beside the program, user defaults in the
// user's case folder) and the two option items that new cases and old files
// take their options from.
#include "gui/gui.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "failure/failure.h"
#include "gui/app.h"
#include "startup/startup.h"

#include <cstdlib>
#include <string>

// Fills the current IT_GENERAL item with option values and keeps copies of it. The two readers of
// default files first reset the item to the built-in table, then let the file's [options] section
// overwrite it, so an option missing from the file ends up at its built-in value. Both hand the
// file over through the shared OptionFilePath, which must be set before ReadOptionsFile runs. The
// two global handles own copies that are independent of the current item: one is renewed when
// options are kept for new cases, the other stands in for user files of an older format.
Handle OptionsDefaultsItem = nullptr;
Handle SystemOptionsSnapshot = nullptr;

namespace {

// The option file that ReadOptionsFile reads: set by the functions that read
// one before they call it.
std::string OptionFilePath;

// User default files stamped with a lower VRG_FileFormat are not used; see ReadUserDefaultOptions.
constexpr int OptionsFileFormatCurrent = 400;

// One built-in default of the options item.
struct OptionDefault {
    int var;
    double value;
    bool onlyWhileUndefined; // keep a value the item already holds
};

// In the order they are set; int variables take the value as an int.
const OptionDefault BuiltInOptions[] = {
    {VRG_ROG_ObjMod, 1, false},       {VRG_ROG_LayUp, 1, false},
    {VRG_ROH_Time, 1, false},         {VRG_ROH_CaseName, 1, false},
    {VRG_ROH_CaseDir, 1, false},      {VRG_ROI_Height, 15, false},
    {VRG_ROI_Width, 45, false},       {VRG_ROI_Grid, 1, false},
    {VRG_ROI_ZeroScale, 1, false},    {VRG_ROA_Height, 20, false},
    {VRG_ROA_Width, 60, false},       {VRG_ROA_Grid, 1, false},
    {VRG_ROA_ZeroScale, 1, false},    {VRG_ROA_PlyScale, 1, false},
    {VRG_ROA_IgnoreCore, 1, false},   {VRG_ROA_Code, 1, false},
    {VRG_ROB_Height, 15, false},      {VRG_ROB_BarWidth, 4, false},
    {VRG_ROB_Grid, 1, false},         {VRG_ROB_ZeroScale, 1, false},
    {VRG_ROB_Numeric, 1, false},      {VRG_FoSc, 1.0, false},
    {VRG_FoSv, 1.0, false},           {VRG_SF_l, 1.0, false},
    {VRG_SF_g, 1.0, false},           {VRG_Wrinkling, 1, false},
    {VRG_Tsai_Wu_F_12, -0.5, false},  {VRG_nze, 3, false},
    {VRG_bias1, 15.0, false},         {VRG_bias2, 70.0, false},
    {VRG_bias3, 15.0, false},         {VRG_bias4, 0.0, false},
    {VRG_bias5, 0.0, false},          {VRG_ar_11, 2.0, false},
    {VRG_ar_12, 10, false},           {VRG_ar_21, 8.0, false},
    {VRG_ar_22, 10, false},           {VRG_ar_31, 90.0, false},
    {VRG_ar_32, 10, false},           {VRG_env_temp, DBL_MAX, false},
    {VRG_env_moist, DBL_MAX, false},  {VRG_DLFBase, 1, false},
    {VRG_ROF_Layer, 2, false},        {VRG_ROF_Other, 0, false},
    {VRG_AO_Autosave, 5, false},      {VRG_fescale_length, 1.0, true},
    {VRG_fescale_force, 1.0, true},   {VRG_fescale_Tscale, 1.0, true},
    {VRG_fescale_Toffset, 0.0, true}, {VRG_CylNHoop, 0, false},
    {VRG_CylAspRatio, 9, false},      {VRG_PanelShellModStf, 1, false},
    {VRG_PanelNElem, 0, false},       {VRG_PanelAspRatio, 9, false},
    {VRG_NL_substeps, 1, false},      {VRG_larc_alpha, 53.0, false},
    {VRG_larc_g, DBL_MAX, false},     {VRG_larc_eta_l, DBL_MAX, false},
    {VRG_larc_eta_t, DBL_MAX, false},
};

Handle CurrentOptions()
{
    return GetCurrentItem(IT_GENERAL);
}

// Takes ownership of `copy` and frees what the cell held before. A null `copy` just empties the
// cell. Never pass the handle already in the cell, since it would be freed and then stored again.
void ReplaceOptionItem(Handle& cell, Handle copy)
{
    if (cell)
        FreeItem(cell);
    cell = copy;
}

// The section-table row of the options section, the one section an option
// file holds.
const CaseFileSection* OptionsSection()
{
    return FindCaseFileSectionByTag("[options]");
}

} // namespace

void ResetAnalysisOptions()
{
    Handle options = CurrentOptions();
    if (!options)
        return;
    for (const OptionDefault& option : BuiltInOptions) {
        // The int branch comes first, so onlyWhileUndefined has an effect only on variables that
        // are not stored as int.
        if (GetVarStorageKind(option.var) == SK_INT) {
            SetItemIntVar(option.var, static_cast<int>(option.value), options);
            continue;
        }
        // DBL_MAX marks an undefined double. A VRG_fescale_length of 25.4 survives the reset,
        // while an undefined one becomes 1.0.
        if (option.onlyWhileUndefined && GetItemDoubleVar(option.var, options) != DBL_MAX)
            continue;
        SetItemDoubleVar(option.value, option.var, options);
    }
    GetFailureCriteria();
    ResetFailureCriterionSelection();
}

// With flag 0 this only tests whether the file can be opened and changes no option. Otherwise it
// returns 0 when the file is missing or does not begin with the options section, and 1 after
// handing the section to the parser.
int ReadOptionsFile(int flag)
{
    CaseFileReader reader;
    bool opened = OpenCaseFileReader(reader, OptionFilePath);
    if (flag == 0)
        return opened ? 1 : 0;
    if (!opened) {
        AppMessage(nullptr, "Options file '%s' not found", OptionFilePath.c_str());
        return 0;
    }
    do {
        // A file that ends before any line other than a # comment counts as read: it sets nothing
        // and returns 1.
        if (!ReadCaseLine(reader))
            return 1;
    } while (reader.line[0] == '#');
    if (reader.line.substr(0, reader.line.find_first_of("\t\r")) != OptionsSection()->tag) {
        AppMessage(nullptr, "%s:%d: an options file begins with the section %s; nothing was read",
                   OptionFilePath.c_str(), reader.lineNumber, OptionsSection()->tag);
        return 0;
    }
    // The section line was consumed by the check above; pushing it back lets ParseCaseSections
    // start from it.
    reader.pushedBack = true;
    ParseCaseSections(reader, 0, 1, 1);
    FormatFailureParamsText();
    return 1;
}

std::string UserDefaultOptionsPath()
{
    return AppSettings.UserCaseDir + AppDirSeparator() + "user_defaults.opt";
}

int WriteUserDefaultOptions(std::string* error)
{
    Handle options = CurrentOptions();
    if (AppSettings.UserCaseDir.empty() || options == nullptr) {
        if (error)
            *error = AppSettings.UserCaseDir.empty() ? "no user case directory is set" : "there are no options";
        return 0;
    }
    // The stamp goes in before the item is written, because ReadUserDefaultOptions compares it
    // when the file is loaded again.
    SetItemIntVar(VRG_FileFormat, CASE_FILE_FORMAT, options);
    CaseFileWriter out;
    out.text = "# Default values for Korvan Options (user defaults)\r\n";
    WriteOptionsItem(OptionsSection(), out);
    if (!CommitCaseFileText(UserDefaultOptionsPath(), out.text, error))
        return 0;
    // Reached only once the file is committed, so a failed save leaves the options for new cases
    // as they were.
    KeepNewCaseOptions();
    return 1;
}

// Without a current options item the earlier copy stays in place, unlike in
// KeepSystemOptionsSnapshot.
void KeepNewCaseOptions()
{
    if (Handle options = CurrentOptions())
        ReplaceOptionItem(OptionsDefaultsItem, CopyItem(options));
}

// The reset comes before the file is opened, so a failed read leaves the built-in defaults in
// force and returns 0. Unit system 0 selects system_defaults.opt, any other value the _br file.
int ReadSystemDefaultOptions(int unitSystem)
{
    ResetAnalysisOptions();
    OptionFilePath = ApplicationFolder + AppDirSeparator()
        + (unitSystem == 0 ? "system_defaults.opt" : "system_defaults_br.opt");
    int result = ReadOptionsFile(1);
    if (result)
        ApplyUnitSettings();
    return result;
}

// Flag 0 is a probe that leaves the options alone; OptionDlgProc uses it to enable its Load
// button.
int ReadUserDefaultOptions(int flag)
{
    if (AppSettings.UserCaseDir.empty())
        return 0;
    OptionFilePath = UserDefaultOptionsPath();
    if (flag == 0)
        return ReadOptionsFile(0);
    ResetAnalysisOptions();
    int result = ReadOptionsFile(1);
    ApplyUnitSettings();
    Handle options = CurrentOptions();
    // A file stamped 390, for instance, is below 400: its values are overwritten from the system
    // snapshot and the result is 0, though the options did change.
    if (!options || GetItemIntVar(options, VRG_FileFormat) >= OptionsFileFormatCurrent)
        return result;
    AppMessage(nullptr, "Ignoring old user option defaults. Using 4.0 system defaults instead");
    ReadOptionsSection(options);
    return 0;
}

// Copies the options that have a keyword from SystemOptionsSnapshot into `destination`. Without a
// snapshot nothing is copied, so KeepSystemOptionsSnapshot has to run earlier.
void ReadOptionsSection(Handle destination)
{
    if (!destination || !SystemOptionsSnapshot)
        return;
    const Array* vars = ItemTypes[IT_GENERAL].varList;
    for (int i = 0; vars && i < vars->count; ++i) {
        const int var = GetIntArrayElem(vars, i);
        const VarDef* def = var >= 0 ? GetVarDef(var) : nullptr;
        if (!def || !def->keyword)
            continue;
        switch (def->kind) {
        case SK_DOUBLE:
            SetItemDoubleVar(GetItemDoubleVar(var, SystemOptionsSnapshot), var, destination);
            break;
        case SK_INT:
            SetItemIntVar(var, GetItemIntVar(SystemOptionsSnapshot, var), destination);
            break;
        case SK_INT_TBL:
            // Clearing first drops surplus entries: a table of five would otherwise keep its last
            // two when the snapshot holds three.
            ClearItemTblVar(var, destination);
            for (int n = 0; n < GetItemTblCount(var, SystemOptionsSnapshot); ++n)
                SetItemIntTblVar(var, n, destination, GetItemIntTblVar(var, SystemOptionsSnapshot, n));
            break;
        case SK_STRING: {
            const char* text = GetItemStringVar(var, SystemOptionsSnapshot);
            if (text == NullText || !text)
                free(SetItemStringVar(var, destination, nullptr));
            else
                SetItemStringVar(var, destination, text);
            break;
        }
        default: break;
        }
    }
}

// Call this while the current item holds the system defaults, as whatever it holds is what gets
// copied. With no current item the old snapshot is dropped too.
void KeepSystemOptionsSnapshot()
{
    Handle options = CurrentOptions();
    ReplaceOptionItem(SystemOptionsSnapshot, options ? CopyItem(options) : nullptr);
}

// The cells are null afterwards, so a second call does nothing.
void FreeOptionDefaults()
{
    ReplaceOptionItem(SystemOptionsSnapshot, nullptr);
    ReplaceOptionItem(OptionsDefaultsItem, nullptr);
}
