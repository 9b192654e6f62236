// The help topics: the topic table indexed by topic number, the reader of
// helpid.txt, which names the help page of each topic, and the showing of
// help pages in the browser.
#include "gui/gui.h"

#include "gui/app.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <QFileInfo>
#include <QString>
#include <QUrl>

#include "startup/startup.h"

// Topic 220 is used by no dialog; it keeps its number free.
HelpTopic HelpTopics[HELP_TOPIC_COUNT + 1] = {
    {"HELPID_ONLINE", {}, {}}, // 0
    {"HELPID_GETTING_STARTED", {}, {}}, // 1
    {"HELPID_USERG", {}, {}}, // 2
    {"HELPID_DESIGNG", {}, {}}, // 3
    {"HELPID_SYMBOLS", {}, {}}, // 4
    {"HELPID_GLOSSARY", {}, {}}, // 5
    {"HELPID_HELP", {}, {}}, // 6
    {"HELPID_ABOUTMORE", {}, {}}, // 7
    {"HELPID_ABOUTDEMO", {}, {}}, // 8
    {"HELPID_OBJ_LAMINATE", {}, {}}, // 9
    {"HELPID_OBJ_LOADING", {}, {}}, // 10
    {"HELPID_OBJ_PLY", {}, {}}, // 11
    {"HELPID_OBJ_FIBER", {}, {}}, // 12
    {"HELPID_OBJ_MATRIX", {}, {}}, // 13
    {"HELPID_OBJ_JOINT", {}, {}}, // 14
    {"HELPID_OBJ_JOINTLOAD", {}, {}}, // 15
    {"HELPID_OBJ_MJOINT", {}, {}}, // 16
    {"HELPID_OBJ_BEAMLOAD", {}, {}}, // 17
    {"HELPID_OBJ_CROSSECTION", {}, {}}, // 18
    {"HELPID_OBJ_FEIMPORT", {}, {}}, // 19
    {"HELPID_OBJ_PLATE", {}, {}}, // 20
    {"HELPID_OBJ_PLATELOAD", {}, {}}, // 21
    {"HELPID_CASE_COM", {}, {}}, // 22
    {"HELPID_CREATE_DIR", {}, {}}, // 23
    {"HELPID_DELETECASE", {}, {}}, // 24
    {"HELPID_OPENCOPYTO", {}, {}}, // 25
    {"HELPID_FEXPORTABAQUS", {}, {}}, // 26
    {"HELPID_FEXPORTLAMINATEMODELER", {}, {}}, // 27
    {"HELPID_FEXPORTANSYS", {}, {}}, // 28
    {"HELPID_FEXPORTASKA", {}, {}}, // 29
    {"HELPID_FEXPORTIDEAS", {}, {}}, // 30
    {"HELPID_FEXPORTNASTRAN", {}, {}}, // 31
    {"HELPID_FEXPORTNISA", {}, {}}, // 32
    {"HELPID_FEXPORTRVX", {}, {}}, // 33
    {"HELPID_FEXPORTDRAVENTIS", {}, {}}, // 34
    {"HELPID_FEXPORTRADTHERM", {}, {}}, // 35
    {"HELPID_FEXPORTABAQUSLSHELL", {}, {}}, // 36
    {"HELPID_FEXPORTABAQUSLSOLID", {}, {}}, // 37
    {"HELPID_FEXPORTABAQUSSELEMENT", {}, {}}, // 38
    {"HELPID_FEXPORTANSYSSHELL91", {}, {}}, // 39
    {"HELPID_FEXPORTANSYSSHELL99", {}, {}}, // 40
    {"HELPID_FEXPORTANSYSSHELL131", {}, {}}, // 41
    {"HELPID_FEXPORTANSYSSHELL181", {}, {}}, // 42
    {"HELPID_FEXPORTANSYSSHELL281", {}, {}}, // 43
    {"HELPID_FEXPORTANSYSSOLID46", {}, {}}, // 44
    {"HELPID_FEXPORTANSYSSOLID64", {}, {}}, // 45
    {"HELPID_FEXPORTASKASHELL", {}, {}}, // 46
    {"HELPID_FEXPORTASKALAYERED", {}, {}}, // 47
    {"HELPID_FEXPORTASKASANDWICH", {}, {}}, // 48
    {"HELPID_FEXPORTASKASOLID", {}, {}}, // 49
    {"HELPID_FEXPORTIDEASLAM", {}, {}}, // 50
    {"HELPID_FEXPORTIDEASPLY", {}, {}}, // 51
    {"HELPID_FXNASTRANPCOMP", {}, {}}, // 52
    {"HELPID_FXNASTRANPSHELL", {}, {}}, // 53
    {"HELPID_FXNASTRANPSOLID", {}, {}}, // 54
    {"HELPID_FXLSDYNA", {}, {}}, // 55
    {"HELPID_FEXPORTUNITS", {}, {}}, // 56
    {"HELPID_OPENCOPYFROM", {}, {}}, // 57
    {"HELPID_COPYFROM", {}, {}}, // 58
    {"HELPID_OPENCASE", {}, {}}, // 59
    {"HELPID_PRINTSETUPDOS", {}, {}}, // 60
    {"HELPID_PRINTSETUPUNIX", {}, {}}, // 61
    {"HELPID_SAVECASE", {}, {}}, // 62
    {"HELPID_FPF_OPTIONS", {}, {}}, // 63
    {"HELPID_RESULTOPTIONS", {}, {}}, // 64
    {"HELPID_HELPOPTIONS", {}, {}}, // 65
    {"HELPID_UNITS", {}, {}}, // 66
    {"HELPID_OPTIONS", {}, {}}, // 67
    {"HELPID_APPOPTIONS", {}, {}}, // 68
    {"HELPID_MSOPTIONS", {}, {}}, // 69
    {"HELPID_JOINT", {}, {}}, // 70
    {"HELPID_JOINTLAYOUT", {}, {}}, // 71
    {"HELPID_MJOINT", {}, {}}, // 72
    {"HELPID_BJOINTLRSP", {}, {}}, // 73
    {"HELPID_MJOINTLRSP", {}, {}}, // 74
    {"HELPID_PLATE_SPEC", {}, {}}, // 75
    {"HELPID_PLATEPOINTL_SPEC", {}, {}}, // 76
    {"HELPID_PLATELINEL_SPEC", {}, {}}, // 77
    {"HELPID_PLATEPRESSUREL_SPEC", {}, {}}, // 78
    {"HELPID_PLATELOAD_SPEC", {}, {}}, // 79
    {"HELPID_PLATE_TLOAD_SPEC", {}, {}}, // 80
    {"HELPID_PLATE_ILOAD_SPEC", {}, {}}, // 81
    {"HELPID_PLATE_NATFREQ_SPEC", {}, {}}, // 82
    {"HELPID_SHEARCORRECTION", {}, {}}, // 83
    {"HELPID_BEAM_TLOAD_SPEC", {}, {}}, // 84
    {"HELPID_BEAM_ALOAD_SPEC", {}, {}}, // 85
    {"HELPID_BEAM_NATFREQ_SPEC", {}, {}}, // 86
    {"HELPID_BEAMLOAD", {}, {}}, // 87
    {"HELPID_BEAMLOADTRANSVERSE", {}, {}}, // 88
    {"HELPID_BEAMLOADAXIAL", {}, {}}, // 89
    {"HELPID_FEIMPORT_ABAQUS_ESET", {}, {}}, // 90
    {"HELPID_FEIMPORT_NASTRAN_SPEC", {}, {}}, // 91
    {"HELPID_FEIMPORT_NEW", {}, {}}, // 92
    {"HELPID_FEIMPORT_EDIT", {}, {}}, // 93
    {"HELPID_FEIMPORT_ADDSPECDATA", {}, {}}, // 94
    {"HELPID_FEIMPORT_SETFPF_SPEC", {}, {}}, // 95
    {"HELPID_FEIMPORT_DPFPF_SPEC", {}, {}}, // 96
    {"HELPID_FEIMPORT_BROWSE", {}, {}}, // 97
    {"HELPID_JOINTLOAD", {}, {}}, // 98
    {"HELPID_CS_SPEC", {}, {}}, // 99
    {"HELPID_CS_LAMINATE", {}, {}}, // 100
    {"HELPID_CS_CIRCULAR", {}, {}}, // 101
    {"HELPID_CS_ELLIPTIC", {}, {}}, // 102
    {"HELPID_CS_RECTANGULAR", {}, {}}, // 103
    {"HELPID_CS_I", {}, {}}, // 104
    {"HELPID_CS_PROP_SPEC", {}, {}}, // 105
    {"HELPID_LAMCREAT_PLYEVAL", {}, {}}, // 106
    {"HELPID_FIBER", {}, {}}, // 107
    {"HELPID_FIBERCOMP", {}, {}}, // 108
    {"HELPID_FIBERMECHANICAL", {}, {}}, // 109
    {"HELPID_FIBERENGINEERING", {}, {}}, // 110
    {"HELPID_FIBEREXPANSION", {}, {}}, // 111
    {"HELPID_FIBEROPERENV", {}, {}}, // 112
    {"HELPID_FIBERPRODUCT", {}, {}}, // 113
    {"HELPID_FIBERCOMMENT", {}, {}}, // 114
    {"HELPID_MATRIX", {}, {}}, // 115
    {"HELPID_MATRIXCOMP", {}, {}}, // 116
    {"HELPID_MATRIXMECHANICAL", {}, {}}, // 117
    {"HELPID_MATRIXENGINEERING", {}, {}}, // 118
    {"HELPID_MATRIXEXPANSION", {}, {}}, // 119
    {"HELPID_MATRIXOPERENV", {}, {}}, // 120
    {"HELPID_MATRIXPRODUCT", {}, {}}, // 121
    {"HELPID_MATRIXCOMMENT", {}, {}}, // 122
    {"HELPID_MATRIXPROCESSING", {}, {}}, // 123
    {"HELPID_PLY", {}, {}}, // 124
    {"HELPID_CYLSHELL", {}, {}}, // 125
    {"HELPID_PLYCOMP_HOMOGENEOUS", {}, {}}, // 126
    {"HELPID_PLYCOMP_COREHONEY", {}, {}}, // 127
    {"HELPID_PLYCOMP_REINFORCED", {}, {}}, // 128
    {"HELPID_PLYMECHANICAL", {}, {}}, // 129
    {"HELPID_PLYENGINEERING", {}, {}}, // 130
    {"HELPID_PLYSTRESSSTRAIN", {}, {}}, // 131
    {"HELPID_PLYULTIMATE", {}, {}}, // 132
    {"HELPID_PLYEXPANSION", {}, {}}, // 133
    {"HELPID_PLYTHERMAL", {}, {}}, // 134
    {"HELPID_PLYMOISTURE", {}, {}}, // 135
    {"HELPID_PLY_OPERENV", {}, {}}, // 136
    {"HELPID_PLY_FRACTOUGH", {}, {}}, // 137
    {"HELPID_PLYPROCESSING", {}, {}}, // 138
    {"HELPID_PLYPRODUCT", {}, {}}, // 139
    {"HELPID_LOAD_FMCONSTANT", {}, {}}, // 140
    {"HELPID_LOAD_FMVARIABLE", {}, {}}, // 141
    {"HELPID_LOAD_FZCCONSTANT", {}, {}}, // 142
    {"HELPID_LOAD_FZCVARIABLE", {}, {}}, // 143
    {"HELPID_IDENTIFICATION", {}, {}}, // 144
    {"HELPID_LOADSPEC", {}, {}}, // 145
    {"HELPID_LAMINATE", {}, {}}, // 146
    {"HELPID_LAYUP", {}, {}}, // 147
    {"HELPID_MOISTURELOAD", {}, {}}, // 148
    {"HELPID_LOAD_NSCONSTANT", {}, {}}, // 149
    {"HELPID_LOAD_NSVARIABLE", {}, {}}, // 150
    {"HELPID_LAMREFENV", {}, {}}, // 151
    {"HELPID_SIMPLIFY", {}, {}}, // 152
    {"HELPID_SORT", {}, {}}, // 153
    {"HELPID_SPEC_COM", {}, {}}, // 154
    {"HELPID_LOAD_SCCONSTANT", {}, {}}, // 155
    {"HELPID_LOAD_SCVARIABLE", {}, {}}, // 156
    {"HELPID_THERMALLOAD", {}, {}}, // 157
    {"HELPID_NOTCHED_LAM", {}, {}}, // 158
    {"HELPID_DESSPEC_LAYUP", {}, {}}, // 159
    {"HELPID_DESSPEC_LAMENG", {}, {}}, // 160
    {"HELPID_DESSPEC_LAMEXP", {}, {}}, // 161
    {"HELPID_DESSPEC_LAMFST", {}, {}}, // 162
    {"HELPID_DESSPEC_LAMDEF", {}, {}}, // 163
    {"HELPID_DESSPEC_QUANTI", {}, {}}, // 164
    {"HELPID_DESSPEC_QUALIT", {}, {}}, // 165
    {"HELPID_FESPOSTPR", {}, {}}, // 166
    {"HELPID_LAMEV_SPEC", {}, {}}, // 167
    {"HELPID_LAYERDROPOFF", {}, {}}, // 168
    {"HELPID_SELECTLOADS", {}, {}}, // 169
    {"HELPID_LAMENV_ADEF", {}, {}}, // 170
    {"HELPID_LAMLRSPF_ADEF", {}, {}}, // 171
    {"HELPID_SENS_ORIENT_ADEF", {}, {}}, // 172
    {"HELPID_SENS_PPRO_ADEF", {}, {}}, // 173
    {"HELPID_LAMSTR_ADEF", {}, {}}, // 174
    {"HELPID_LAM2D_ADEF", {}, {}}, // 175
    {"HELPID_PLYCARPET_ADEF", {}, {}}, // 176
    {"HELPID_PLYEV_SPEC", {}, {}}, // 177
    {"HELPID_PLY2D_ADEF", {}, {}}, // 178
    {"HELPID_SELECTRESULTS", {}, {}}, // 179
    {"HELPID_SELECTOBJECTS", {}, {}}, // 180
    {"HELPID_SELECTMACRODATA", {}, {}}, // 181
    {"HELPID_FEXPORTFILENAME", {}, {}}, // 182
    {"HELPID_OPENSEARCH", {}, {}}, // 183
    {"HELPID_MOISTDIFF", {}, {}}, // 184
    {"HELPID_SEARCH", {}, {}}, // 185
    {"HELPID_LAMFESOL", {}, {}}, // 186
    {"HELPID_LAMFESOLMESH", {}, {}}, // 187
    {"HELPID_MICRO_SPEC", {}, {}}, // 188
    {"HELPID_CREATE_PLY", {}, {}}, // 189
    {"HELPID_METALSANDWICH", {}, {}}, // 190
    {"HELPID_METALSANDWICHPOINTLOAD", {}, {}}, // 191
    {"HELPID_MS_HELP", {}, {}}, // 192
    {"HELPID_STIFFENER_LAYOUT", {}, {}}, // 193
    {"HELPID_STIFFENER", {}, {}}, // 194
    {"HELPID_BONDED_STIFFENER", {}, {}}, // 195
    {"HELPID_INTEGRAL_STIFFENER", {}, {}}, // 196
    {"HELPID_INTERLAMINAR_SHEAR", {}, {}}, // 197
    {"HELPID_GRAPH_SCALING", {}, {}}, // 198
    {"HELPID_PUCKPARAMETERS", {}, {}}, // 199
    {"HELPID_PREFERENCES", {}, {}}, // 200
    {"HELPID_PLYSTATISTICALDIST", {}, {}}, // 201
    {"HELPID_LAM25DPROBABILISTIC", {}, {}}, // 202
    {"HELPID_CYLSHELLBOUNDARYCOND", {}, {}}, // 203
    {"HELPID_CYLSHELLLOAD", {}, {}}, // 204
    {"HELPID_MULTIFAILCRIT", {}, {}}, // 205
    {"HELPID_USEREXTVARVAL", {}, {}}, // 206
    {"HELPID_CASEENVIRONMENT", {}, {}}, // 207
    {"HELPID_CASEENVPLYSETTINGS", {}, {}}, // 208
    {"HELPID_LOADPROBAB", {}, {}}, // 209
    {"HELPID_CURVPLATE", {}, {}}, // 210
    {"HELPID_CURVPLATE_BCOND", {}, {}}, // 211
    {"HELPID_CURVPLATE_STIFF", {}, {}}, // 212
    {"HELPID_CURVPLATE_LRSP", {}, {}}, // 213
    {"HELPID_CURVPLATE_BUCK", {}, {}}, // 214
    {"HELPID_CYLSHELL_STIFF", {}, {}}, // 215
    {"HELPID_CYLSHELL_LRSP", {}, {}}, // 216
    {"HELPID_CYLSHELL_NFREQ", {}, {}}, // 217
    {"HELPID_CYLSHELL_BUCK", {}, {}}, // 218
    {"HELPID_CYLSHELL_GEOM", {}, {}}, // 219
    {"HELPID_220", {}, {}}, // 220
    {"HELPID_NONLINEAR_CONTROL", {}, {}}, // 221
    {"HELPID_CPV_IMPORT", {}, {}}, // 222
    {"HELPID_ANSYS_ACP_IMPORT", {}, {}}, // 223
    {"HELPID_ONDRAVELIX_IMPORT", {}, {}}, // 224
    {"HELPID_PYTHON_SCRIPTING", {}, {}}, // 225
    {"HELPID_DELAMINATION", {}, {}}, // 226
    {"HELPID_DELAMINATION_LRSP", {}, {}}, // 227
    {"HELPID_DEFRESULT", {}, {}}, // 228
    {nullptr, {}, {}},
};

namespace {

// The longest line of the topic file.
constexpr size_t HelpIdMaxLine = 4096;

// Stores the page file and rest text of one helpid.txt line in its topic; a
// line without blank and tab, or naming no topic, changes nothing.
void ReadHelpIdLine(std::string line)
{
    // The file is opened in binary mode, so a line may still carry "\r\n". The '\n' has to go
    // first, because the '\r' is only looked for as the last character. An '\r' left in place
    // would end up at the end of the rest text, or of the page file name when nothing follows it.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // A line that begins with a blank gives nameEnd 0 and so an empty name, which equals no name
    // in the table, and the line changes nothing.
    size_t nameEnd = line.find(' ');
    if (nameEnd == std::string::npos)
        nameEnd = line.find('\t');
    if (nameEnd == std::string::npos)
        return;
    // Example: "HELPID_SORT  sort.htm Sorting items" has its first blank at 11, so the name is
    // "HELPID_SORT". The page starts at 13 and ends at 21, the rest starts at 22, and the topic
    // gets file "sort.htm" and rest "Sorting items".
    const std::string name = line.substr(0, nameEnd);
    // The gap after the name may be blanks followed by tabs: this search passes the blanks and the
    // next one the tabs.
    size_t at = line.find_first_not_of(' ', nameEnd);
    at = at == std::string::npos ? line.size() : line.find_first_not_of('\t', at);
    // From here on a search that finds nothing counts as the end of the line, because substr
    // throws when its start lies past the end. A line with a name and only blanks after it thus
    // stores an empty file and an empty rest.
    at = at == std::string::npos ? line.size() : at;
    size_t fileEnd = std::min(line.find(' ', at), line.size());
    size_t restStart = std::min(line.find_first_not_of(' ', fileEnd), line.size());
    // The table is closed by a row with a null name, which ends this loop, so that row must stay
    // last and no earlier row may have a null name.
    for (HelpTopic* topic = HelpTopics; topic->name; ++topic)
        if (name == topic->name) {
            // The old texts are overwritten, so when helpid.txt names a topic twice the later line
            // holds.
            topic->file = line.substr(at, fileEnd - at);
            topic->rest = line.substr(restStart);
            return;
        }
}

} // namespace

// Fills the file and rest fields of HelpTopics line by line and returns 0 once the end of
// helpid.txt is reached. It returns 1, after a message, when the file can't be opened or a line is
// too long. The table isn't cleared first, so topics that the file doesn't name keep what they
// had.
int ReadHelpIdFile()
{
    const std::string folder = AppSettings.HelpDir.empty() ? "online" : AppSettings.HelpDir;
    const std::string path = folder + AppDirSeparator() + "helpid.txt";
    // Only a regular file: a device or a pipe given in its place may never end.
    std::ifstream file;
    // Passing an error_code makes the filesystem calls report failure by their result instead of
    // throwing, so an unreadable path ends in the message below.
    std::error_code error;
    // When the path is refused here no open is tried that could set errno, so it is set by hand
    // for the message below: EINVAL if something other than a regular file is there, ENOENT if
    // nothing is.
    if (std::filesystem::is_regular_file(path, error))
        file.open(path, std::ios::binary);
    else
        errno = std::filesystem::exists(path, error) ? EINVAL : ENOENT;
    // This catches both a path that was refused above and a regular file that failed to open.
    if (!file.is_open()) {
        if (AppSettings.HelpDir.empty())
            AppMessage(nullptr,
                       "No on line help files found.\nPlease check 'helpdir' in file 'korvan.ini'.");
        else
            AppMessage(nullptr, "%s:  %s", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::string line;
    // The loop has no end condition of its own and is left only by the returns inside it. The line
    // number counts from 1 and serves the message about a long line.
    for (int lineNumber = 1;; ++lineNumber) {
        const LineRead read = ReadLimitedLine(file, line, HelpIdMaxLine);
        if (read == LineRead::End)
            return 0;
        // A line over the limit ends the reading with a failure, but topics stored from the lines
        // before it keep their new pages.
        if (read == LineRead::TooLong) {
            AppMessage(nullptr, "%s:%d: line longer than %zu bytes; the rest of the file is not read", path.c_str(),
                       lineNumber, HelpIdMaxLine);
            return 1;
        }
        ReadHelpIdLine(line);
    }
}

namespace {

// Shows the file with the ExternalBrowser program (given its file address),
// else with the desktop's browser.
void ShowInBrowser(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    // "page.htm#part" names a part of a page: the file address gets the part
    // as its fragment.
    const size_t hash = path.find('#');
    // Example: "usg/sort.htm#keys" gives the part "keys" and leaves "usg/sort.htm" as the path.
    // Without a '#', hash is npos, the part is empty and the substr below keeps the whole path.
    const std::string part = hash == std::string::npos ? std::string() : path.substr(hash + 1);
    path = path.substr(0, hash);
    if (!AppSettings.ExternalBrowser.empty()) {
        // A file address needs a full path, so a relative help folder is resolved against the
        // current directory of the process.
        const QString file = QFileInfo(QString::fromUtf8(path.c_str())).absoluteFilePath();
        // The part is set apart from the path because fromLocalFile takes its whole argument as a
        // file name: a '#' in it would be encoded as a character of that name and not start a
        // fragment.
        QUrl address = QUrl::fromLocalFile(file);
        if (!part.empty())
            address.setFragment(QString::fromUtf8(part.c_str()));
        AppStartProcess(AppSettings.ExternalBrowser.c_str(), {address.toString().toStdString()});
    } else {
        AppOpenDocument(path);
    }
}

} // namespace

// Looks up the page of a topic number and passes it to ShowHelpFile. It depends on ReadHelpIdFile
// having filled the table before; until then the file fields are empty and the user gets a message
// instead of a page. The parent is used only for that message.
void ShowHelpTopic(void* parent, int topic)
{
    // This topic is taken out first because its page lies under ApplicationFolder and not under
    // the help folder, and it is shown even when its file field is empty.
    if (topic == HELPID_PYTHON_SCRIPTING) {
        ShowScriptingHelp(topic);
        return;
    }
    // The number HELP_TOPIC_COUNT itself must be refused too: it is a valid index of the array,
    // but leads to the closing row, whose name is null. Numbers out of range are ignored without a
    // message.
    if (topic < 0 || topic >= HELP_TOPIC_COUNT)
        return;
    const HelpTopic& row = HelpTopics[topic];
    if (row.file.empty()) {
        AppMessage(parent, "No help file for topic %s", row.name);
        return;
    }
    // The file is a std::string, so this picks the overload that chooses a guide folder; a const
    // char* would go to the one that adds none.
    ShowHelpFile(row.file);
}

// Shows a page of the user's or the design guide. A name that already starts with "usg" or "dsg"
// is taken as it is, any other gets one of the two folders put in front.
void ShowHelpFile(const std::string& helpFile)
{
    std::string file = helpFile;
    // A search by rfind from position 0 can match only at the very start, so this tests for a
    // prefix.
    if (file.rfind("usg", 0) != 0 && file.rfind("dsg", 0) != 0) {
        // The design guide's pages fall back to the user's guide where it has
        // none of its own.
        const std::string page = file.substr(0, file.find('#'));
        std::error_code error;
        // The design guide is taken only if it has the page and VRG_DesignHelp is not zero. The
        // page is looked up without its '#' part, which is no piece of the file name on disk.
        const bool design = std::filesystem::exists(AppSettings.HelpDir + "/dsg/" + page, error) &&
                            GetIntVar(VRG_DesignHelp);
        // Example: "sort.htm#keys" becomes "dsg/sort.htm#keys" or "usg/sort.htm#keys", so the part
        // survives for ShowInBrowser. The user's guide is not checked for the page.
        file = (design ? "dsg/" : "usg/") + file;
    }
    ShowInBrowser(AppSettings.HelpDir + "/" + file);
}

// Shows a name relative to the help folder without choosing a guide. A null name counts as empty,
// which leaves the help folder itself as the path.
void ShowHelpFile(const char* name)
{
    ShowInBrowser(AppSettings.HelpDir + "/" + (name ? name : ""));
}

// Shows the topic's page from the doc/html folder of the application. A number out of range gives
// an empty file name, so that folder itself is passed on, where ShowHelpTopic would do nothing.
void ShowScriptingHelp(int topic)
{
    const std::string file = topic >= 0 && topic < HELP_TOPIC_COUNT ? HelpTopics[topic].file : std::string();
    ShowInBrowser(ApplicationFolder + "/doc/html/" + file);
}
