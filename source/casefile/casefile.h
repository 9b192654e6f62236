// Case files and object management: the case-file sections and keywords, the
// object identity table, item information texts, and the writing, reading and
// repair of case files and option files with the list of cases of the work
// folder.
//
// This is the public header of source/casefile: it declares what other folders
// may call.
#pragma once

#include <array>
#include <span>

// ---------------------------------------------------------------------------
// Case-file sections and keywords (keys.cpp, table in casefilekeys.def)
// ---------------------------------------------------------------------------

// How a key's value is written in and read from a case file.
enum ValueForm : int {
    VF_DOUBLE,          // double
    VF_DOUBLE_TABLE,    // double table, one line per element
    VF_INT,             // int written in decimal
    VF_TEXT_CODE,       // text-code int, written as its file word and text
    VF_INT_TABLE,       // int table in decimal, one line per element
    VF_TEXT_CODE_TABLE, // text-code int table, one line per element
    VF_STRING,          // string on the key line
    VF_LONG_TEXT,       // long text on continuation lines
    VF_STRING_TABLE,    // string table, one line per element
    VF_TIME,            // time
};

// One key of a section: the variable it stores, its keyword and value form.
struct CaseFileKey {
    int var;             // variable number
    const char* keyword; // case-sensitive; may hold blanks and dots
    ValueForm form;
};

// One section of a case file: the tag of its section line, the item type of
// the item it holds, and its keys in writing order.
struct CaseFileSection {
    const char* tag; // "[ply]", "-layer", ...
    int itemType;
    std::span<const CaseFileKey> keys;
};

constexpr int CASE_FILE_SECTION_COUNT = 38;

// The sections in table order: the writer takes the first section of an item's
// type, the parser the first section of a tag.
extern const std::array<CaseFileSection, CASE_FILE_SECTION_COUNT> CaseFileSections;

// Gives each listed variable its case-file keyword and sets its keyword flag to
// 1; touches nothing else of the dictionary. The keyword is a heap copy made
// with malloc that the row owns (a copy it held before is freed first);
// FreeStore releases the keywords of the built-in rows with free(). An entry
// whose variable has no row is skipped (GetVarDef reports it).
void SetCaseFileKeys(std::span<const CaseFileKey> keys);

// Hands the key list of every section to SetCaseFileKeys. Called once by
// InitStore after the item layout and before any file is read.
void InitCaseFileKeys();

// Returns the first section whose tag equals the text exactly (case, inner and
// trailing blanks count), or null when none does.
const CaseFileSection* FindCaseFileSectionByTag(const char* tag);

// Returns the first section that holds items of the type, or null for a type
// that is not written to case files.
const CaseFileSection* FindCaseFileSectionByType(int itemType);

// Returns the key of the section whose keyword equals the text exactly
// (case-sensitive), or null when the section has no such key or either
// argument is null.
const CaseFileKey* FindCaseFileKey(const CaseFileSection* section, const char* keyword);

// ---------------------------------------------------------------------------
// Object identity (identity.cpp)
// ---------------------------------------------------------------------------

// The variable number that marks "the type has no such variable" in an
// identity row (0 is a marker row, never an item's variable).
constexpr int NO_IDENT_VAR = 0;

// The variables that identify the named objects of one item type.
struct ObjectIdentity {
    int itemType;      // -1 ends the table
    int nameVar;       // string: the object's name
    int timeVar;       // time: creation time, renewed by every change
    int keysVar;       // string: description keywords, each followed by ';'
    int commentVar;    // string: the comment
    int dependencyVar; // string: the relation mark of the object lists
};

// The identity rows, one per named item type, ended by a row of type -1.
extern const ObjectIdentity ObjectIdentityTable[];

// Returns the identity row of an item type, or null when the type has none.
// The laminate list types IT_THETA_LAMINATE, IT_P_LAMINATE and IT_MS_LAMINATE
// take the row of IT_LAMINATE.
const ObjectIdentity* FindObjectIdentity(int itemType);

// ---------------------------------------------------------------------------
// Item information texts (iteminfo.cpp)
// ---------------------------------------------------------------------------

#include "store/store.h"

#include <cstddef>

// Writes the information text of a plate into the buffer of size bytes (cut to
// fit): "%s%s%s%s%s;%s" with the code texts of VRT_edge_left, VRT_edge_up,
// VRT_edge_right and VRT_edge_down, ";Stiffened" when VRT_Stiffener is set, and
// the laminate class text (VRL_LaminateClass) of the laminate named by VRT_Lam
// in the plate's case (empty when there is none; read through its getter, so
// a laminate of the current case gives the class of its lay-up as it is now).
// The text is empty for a null item, an item that is not a plate, or a plate
// whose VRT_Lam is empty.
void FormatPanelInfoText(Handle plate, char* text, size_t size);

// Appends the kinds of a plate load, by the bits of its VRTL_Type (1 "Point
// load", 2 "Line load, x-dir", 4 "Line load, y-dir", 8 "Pressure load"), joined
// by ";", to the zero-terminated text in the buffer of size bytes (cut to fit).
// Nothing is appended for a null item or one that is not a plate load.
void AppendPlateLoadKindsText(char* text, size_t size, Handle plateLoad);

// ---------------------------------------------------------------------------
// Writing case files and option files (casefile_write.cpp)
// ---------------------------------------------------------------------------
//
// A case file is UTF-8 text whose lines end with CR LF: the case's own section
// "[Korvan casefile]" and then, in item-tree order, one section per item whose
// type has a section tag, each holding one "key=value" line per saved variable
// (VarDef::keyword with keywordFlag 1), read through the item accessors (so a
// ply's environment-dependent values come from its selected environment).
// Writing never changes which items are current. Values are written as:
//   - doubles in the shortest text that reads back to the same double (C
//     locale); a double holding DBL_MAX is not written; table elements holding
//     DBL_MAX, DBL_INF or RF_CRIT are written as those words;
//   - text codes (quantity QC_TEXT_CODE, single or table) as "word # text" of
//     their row; a code outside its table is not written;
//   - other ints and int tables in decimal;
//   - texts as they are; long texts (quantity QC_COMMENT) as "+" continuation
//     lines of at most 75 bytes each, a trailing backslash joining a line to the
//     next and every other line end standing for CR LF; an empty or null text
//     is not written (an element of a text table only when null);
//   - a text that these forms cannot give back byte for byte (a short text
//     holding CR or LF; a long text with a lone CR or LF, a line end at its end
//     or a line ending in a backslash) as an empty key line followed by "|"
//     lines: the text with "\" written "\\", CR "\r" and LF "\n", cut after each
//     "\n" and every 75 bytes; the reader joins the pieces and undoes the
//     escapes;
//   - times as the 24-character local asctime text; time 0 is not written.
// Handles, long tables and matrices have no text form.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The format number and program version that every written case carries.
constexpr int CASE_FILE_FORMAT = 450;
constexpr char CASE_FILE_VERSION[] = "2020.0.0.22";

// The text of a case or option file being built, and the writer's indentation
// level: 0 for the case, 2 more for each tree level below it.
struct CaseFileWriter {
    std::string text;
    int level = 0;
};

// Writes the current case to the file at the path, through a temporary file in
// the same folder that is renamed over the old file only once it is complete
// and synced, so an old file is never left half-overwritten. Stamps the case
// first: VRC_FileFormat and the options item's VRG_FileFormat CASE_FILE_FORMAT,
// VRC_FileVersion CASE_FILE_VERSION, VRC_Author the options item's VRG_Author
// ("(NULL)" without options item). Returns 1 when written. Returns 0 after the
// message "%s %s" (path, system error text) when the temporary file cannot be
// made (nothing is stamped then), written, synced or renamed; the old file is
// then unchanged and no temporary file is left. VRC_Modified is never changed:
// callers clear it after a successful save, so a failed save leaves the case
// marked modified. The save removes only the temporary file it made itself, by
// its exact name; other files of the folder are never touched. A case read in part
// (CasePartlyReadFrom) is not written over the file it was read from: 0 after
// a message naming the file and the reason. With `error` given, the message
// goes there instead of AppMessage. A write past the process's file-size limit
// fails with the system's text for EFBIG instead of ending the process.
int WriteCaseFile(const char* path, std::string* error = nullptr);

// WriteCaseFile on GetCaseFilePath; returns its result.
int SaveCaseFile();

// Appends the item's section (tag and keys) and its subtree to the text and,
// when the item has a parent, those of its following siblings in order. Skipped
// with their subtrees: an IT_STRESS item whose parent has an IT_PLYENVIRON
// child, an IT_GENERAL item unless the current options item's VRG_SaveCaseOpt
// is set, an IT_PLYENVIRON with VRPV_type 1 (derived by interpolation), and
// items of types without section tag. The level is the same afterwards.
void WriteItemTree(Handle item, CaseFileWriter& out);

// Appends the key lines of the item's saved variables, in the order of its
// type's variable list, at the writer's level. A laminate's "met.sandw" keys
// are written only when its VRL_Type is 3; "attribute" and "lam_type" never.
// A variable of a storage kind without text form adds the message "No save
// info for key type %d" (the storage kind) through AppMessage and is skipped.
void WriteItemKeys(CaseFileWriter& out, Handle item);

// Appends "keyword=" and the text as "+" continuation lines, or in the "|"
// form when the "+" lines cannot give it back exactly; nothing for a null or
// empty text.
void WriteLongText(const char* text, CaseFileWriter& out, const char* keyword);

// Appends as many blanks as the writer's level.
void WriteIndent(CaseFileWriter& out);

// Appends the section of the row (the "[options]" row) for the first options
// item of the current case: the tag at column 0 and the keys two blanks deeper
// than the writer's level. Returns 1, or 0 (nothing appended) when the current
// case has no options item or the row is null.
int WriteOptionsItem(const CaseFileSection* row, CaseFileWriter& out);

// Writes the bytes to the file at the path as WriteCaseFile does (temporary
// file, sync, rename). Returns true, or false with *error (when not null) set to
// the system's text for the failure; the old file is then unchanged.
bool CommitCaseFileText(const std::string& path, const std::string& text, std::string* error);

// ---------------------------------------------------------------------------
// Reading case files and option files (casefile_read.cpp)
// ---------------------------------------------------------------------------
//
// Lines hold at most CASE_FILE_MAX_LINE bytes and end with LF or CR LF; a
// file with a longer line is not read (ReadCaseFile), and a reader meeting one
// stops there (ReadCaseLine). A UTF-8 byte order
// mark before the first line is dropped. Leading blanks and tabs are dropped; an empty or blank line counts as a comment. A line is then a
// comment ("#"), a section line ("[" or "-"; its tag runs to the first TAB or
// the line end and is compared exactly), a "+" continuation line of a long
// text, a "|" line of an escaped text (both meaningful only right after their
// key line) or a key line "key=value" (the value is everything after the first
// "="). Keys are compared exactly. Bytes that are not valid UTF-8 are read as
// '?'. Numbers are read in the C locale.

#include <cstdio>
#include <utility>

// The longest line of a case file that is read, line end excluded.
constexpr size_t CASE_FILE_MAX_LINE = 1 << 20;

// One case or option file being read: the open file, its path for messages,
// the last line read, the physical line count, the pushed-back line and the
// options-read flag, and the warnings gathered while reading. Closes its file
// when it goes.
struct CaseFileReader {
    CaseFileReader() = default;
    CaseFileReader(const CaseFileReader&) = delete;
    CaseFileReader& operator=(const CaseFileReader&) = delete;
    ~CaseFileReader();

    FILE* file = nullptr;
    std::string path;
    std::string line;          // the last line: line end removed, leading blanks dropped
    int lineNumber = 0;        // physical lines read so far
    bool pushedBack = false;   // the next ReadCaseLine returns `line` again
    bool optionsRead = false;  // an "[options]" section has started
    bool repairedUtf8 = false; // a line held bytes that are not UTF-8
    std::vector<std::string> warnings; // "file:line: text", shown by ShowCaseFileWarnings
    std::vector<std::pair<Handle, int>> laminateLines; // laminates made, with the line of their section
};

// Opens the file for reading into the reader (closing what it had) and resets
// its line count, pushed-back flag and warnings; the options-read flag stays.
// Returns false when the file cannot be opened.
bool OpenCaseFileReader(CaseFileReader& reader, const std::string& path);

// Reads the next line into reader.line (the pushed-back one first). An empty
// or blank line becomes the comment "#". Returns false at the end of the file,
// and at a line longer than CASE_FILE_MAX_LINE, which ends the reading (after
// a warning naming file and line); no more than that is held in memory.
bool ReadCaseLine(CaseFileReader& reader);

// Reads one section: its section line and its key lines, stopping before the
// next section line (which is pushed back). Returns 1 when a section was read,
// 0 when no section line is left, -1 when the tag is in no row of the section
// table (after "Unknown keyword at line %d : %s" with the line number and the
// tag, shortened to 60 characters, unless quiet; the line is pushed back).
// The legacy "[Korvan datafile]" stands for "[Korvan casefile]". In table mode
// (headerOnly 0) a section of a type other than IT_CASE and IT_GENERAL
// creates its item with CreateStoreItem (empty keywords text) under the current
// item of its parent type; a section without current parent item is skipped
// with a warning. "[options]" empties VRG_Units, VRG_Formats, VRG_Accuracies
// and VRG_FailureFunctionsC of the current options item, sets its
// VRG_FileFormat to 0 and sets the options-read flag; after a whole options
// section whose VRG_FileFormat is then 400 or more, the unit settings are
// applied and, with keepDefaults, OptionsDefaultsItem (gui/gui.h) becomes a
// copy of the current options item. In header-only mode any line beginning
// with "[" opens the case's own section and any other line is an unknown tag.
// A failure-criterion index (VRG_FFuncN and its kin, VRIM_FFuncN and its
// kin) that is not registered is stored as None (23) after a warning naming
// the key; the registry is created for that check.
int ParseCaseSections(CaseFileReader& reader, int headerOnly, int quiet, int keepDefaults);

// Stores the value of the current key line into the variable of the item type
// whose keyword equals the key (the first in the type's variable list), on the
// current item of the type (the current case for IT_CASE); keys that no
// variable of the type has are ignored. A table key appends one element. An
// empty value stores nothing (a time becomes 0). A text may continue on the
// following "+" (long texts) or "|" lines, which are consumed.
void ReadKeyValue(CaseFileReader& reader, int itemType, const std::string& key,
                  const std::string& value);

// Returns the first piece followed by the long-text pieces of the "+" lines
// that follow; a piece that does not end in a backslash ends a paragraph and
// the next piece starts after CR LF. The first other line is pushed back.
std::string ReadLongText(const std::string& firstPiece, CaseFileReader& reader);

// Reads an asctime text "Www Mmm dd hh:mm:ss yyyy" (blanks may follow) as a
// local time: true with *seconds set, or false (nothing stored) when the text
// does not have the whole layout with a known month and valid fields.
bool ParseTimeString(const char* text, int64_t* seconds);

// The code of the variable's text-code row whose file word equals the first
// blank-delimited word of the text (rows in table order); 0 when none does.
int TextCodeFromWord(int var, const char* text);

// The code of the variable's text-code row whose user-interface text equals
// the text exactly; -1 when none does.
int TextCodeFromLabel(int var, const char* text);

// Shows the reader's warnings in one message (at most 20 lines, then how many
// more there were) unless quiet, and forgets them.
void ShowCaseFileWarnings(CaseFileReader& reader, int quiet);

// ---------------------------------------------------------------------------
// Reading whole cases, the list of cases and case file names (caseread.cpp)
// ---------------------------------------------------------------------------

// Where the case being read comes from; every caller sets CaseReadContext
// before it reads a case file or imports into the current case.
enum CaseReadOrigin : int {
    CRC_UNSET = 0,
    CRC_GUI_OPEN = 1,          // opened in the window
    CRC_XML_IMPORT = 4,
    CRC_STARTUP_BATCH = 5,     // named on the command line of a batch run
    CRC_STARTUP_WINDOWED = 6,  // named on the command line of a windowed run
    CRC_SCRIPT_OPEN = 7,       // the batch or Python open command
    CRC_FE_IMPORT = 8,
    CRC_LISTED = 9,            // a listed case read for browsing
};
extern int CaseReadContext;

// Set by the post-processing when it converted old plate objects to panels
// (the window's Save then turns into Save As); cleared by the next
// post-processing in contexts 1, 4 and 6. While the conversion runs the store's
// KeepPlateCrossSections is raised.
extern bool PlatesConverted;

// Reads the file GetCaseFilePath names into the current case (callers start
// from a new empty case). Callers test the result for 1:
//   1  the file was read and post-processed (also when reading stopped after
//      the case section of a file of a newer format, with the text of
//      TXI_GEN_VERSION_CONFLICT, shown even when quiet);
//   0  nothing was read into the case: the file cannot be opened (no message),
//      its first line holds neither "[Korvan casefile]" nor "[Korvan
//      datafile]" ("%s is not Korvan casefile"), or it is damaged: a zero byte
//      (binary data) or a last line without line end or long text cut off
//      (the file was cut short), each with a message naming file and line;
//  -1  a section tag is in no row of the section table: the current case has
//      been deleted and replaced by a new empty, untitled one.
// A file read only up to its case section (a newer format) marks the case as
// read in part (CasePartlyReadFrom). A laminate whose lay-up expands to more
// than MAX_STACK_LAYERS layers is reported with file, section line and name
// and is left without a stack. Other files of the folder are left alone.
// With quiet no message is shown but the version conflict. Afterwards (results
// 1 and 0) a VRC_Scenario of 0 or 212 gets the scenario of the main window's
// item type or of IT_CPLATE. With result 1: a file of format 400 or more gives
// the case the name of its file (without ".kdf" and double quotes); an older
// one whose name differs keeps it with "File name and case name are not the
// same. Save file to resolve the conflict."; options read from the file give
// "Reverting to saved option settings of this case" (format 400 or more, only
// when their settings differ from those in effect before the read) or
// "Case options ignored. Using current 4.0 options instead." (older, and the
// built-in options are copied in). Warnings of the reader (malformed times,
// bytes that are not UTF-8) are shown in one message.
int ReadCaseFile(int quiet, int keepDefaults);

// The path of the file the case was read from in part, or empty when the case
// was read whole (or is null). Such a case has VRC_ReadOnly 1; WriteCaseFile
// refuses to write it over that file, whose contents it does not hold.
std::string CasePartlyReadFrom(Handle caseItem);

// Brings a case just read (or imported) into a consistent state: ply
// environments and strength items, ply references and interfaces, load parts
// of loadings, laminate counts and types (a first lay-up entry "LY" at angle
// 1000 or -1000 makes a theta laminate, "P" layers a parametric one, a metal
// core a metal sandwich), metal sandwich faces, sorted object lists, beam,
// cross-section, plate, panel and cylinder values, generated ply environments
// deleted and the plies' selected environments restored, and old price fields.
// Shows "Uninitiated ReadCase_PostProcess" when CaseReadContext is 0.
void ReadCase_PostProcess();

// Opens StartCasePath (startup/startup.h) in a new current case, not listed,
// with VRC_CaseDir and VRC_CaseFile from the path (a path without folder is
// taken in the current folder) and VRC_OpenTime now, in context 6 (windowed)
// or 5 (batch). Returns ReadCaseFile's result; on 0 also shows "Failed to open
// casefile '%s'" with the path.
int OpenCaseFromPath();

// Reads the file of the n-th listed case (from 0) into the current case (a
// new one when there is none), which takes the listed case's folder and file
// name and VRC_OpenTime now. Returns ReadCaseFile's result (not quiet, not
// keeping defaults); 0, after "pCaseList overflow", when there is no n-th
// listed case.
int ReadListedCase(int n);

// Adds a listed case for every file of the current folder whose name ends in
// ".kdf" (any case), with VRC_CaseDir the options item's VRG_CurrentDir and
// VRC_CaseFile the file's name, holding the keys of the file's first section.
// A file that cannot be opened or holds no section is not listed; one whose
// first line is no section line is listed with folder and name only (after the
// parser's message).
void ScanCaseDirectory();

// Enters the folder (AppChangeDir) and rebuilds the list of cases. When it
// cannot be entered: "Invalid directory %s" through AppMessage (with parent),
// nothing changes, and 0. Otherwise stores the folder in VRG_CurrentDir of the
// current options item and in the folder variable of the current folder kind
// (VRG_GeneralDir, VRG_CompanyDir, VRG_UserDir), frees the listed cases, lists
// the folder's case files (ScanCaseDirectory), refreshes VRG_DirList, orders
// the list by VRC_Name and returns 1. A null path only frees the listed cases
// and returns 1. The case current on entry is current again afterwards (unless
// it was a listed case, which is gone).
int SetWorkDirectory(const char* path, void* parent);

// The full path of the current case's file: VRC_CaseDir (the current folder
// when it holds no text, stored there) joined with VRC_CaseFile
// (MakeCaseFileName when it holds no text, stored there). Empty without a
// current case.
std::string GetCaseFilePath();

// A file name for the current case that no file of its folder (VRC_CaseDir)
// has: its VRC_Name (at most 200 characters; the untitled text when it has
// none) with A/a, O/o, U/u for the letters with diaeresis or ring (Ä Å Ö Ü ä å
// ö ü) and "_" for every other character outside letters, digits, blank and
// ".,+=[];_-(){}", followed by "", "1", "2", ... and ".kdf".
std::string MakeCaseFileName();

// True when the name ends in ".kdf" in any letter case and has something
// before it.
bool IsCaseFileName(const std::string& name);

// The case name and the file name a typed name gives: "wing.KDF" names the
// case "wing" and keeps the file name "wing.KDF"; "wing" names the case
// "wing" and the file "wing.kdf". A name is never given the extension twice.
std::string CaseNameOfFile(const std::string& name);
std::string CaseFileOfName(const std::string& name);

// 1 when the current case's VRC_CaseFile is 12 characters long and its first 8
// are hexadecimal digits, else 0 (also without case or file name).
int IsGeneratedCaseFileName();

// Recomputes the mass of every plate of the current case
// (ComputeStiffenedPlateMass).
void RefreshPlatesAfterRead();

// ---------------------------------------------------------------------------
// Object definition files of the batch `read` command (objfiles_*.cpp)
// ---------------------------------------------------------------------------
//
// Plain text files from which the readers create objects in the current case:
// one reader per object word. Every message goes to the batch log as a
// "Warning: " or "Error: " line that begins with "file:line: ". A warning never
// stops a read; an error ends it with result 0. Objects finished before an
// error stay; the object in progress is dropped and an object it was to
// replace stays in the case. `name` is the name given on the command (null or
// empty: none); `path` is the path the file was opened with.

// The value as stored in the variable from a value given in the batch units
// (BatchLengthScale L, BatchForceScale F, BatchMassScale M; 0 counts as 1), by
// the variable's quantity: thickness x / L, force per length x L / F, moment
// per length x / F, modulus and stress x L^2 / F, density x L^3 M, mass per
// area x L^2 M, anything else as given. The undefined value stays undefined,
// and a result that is no finite double becomes undefined.
double ScaleBatchInputValue(int var, double value);

// Laminate files: name lines, layer lines (ply, angle in degrees, optional
// thickness in the batch length unit), the modifier words of the lay-up text
// and a temperature and moisture line. Returns 1 at the end of the file, 0
// after an error.
int ReadLaminateDefinition(std::FILE* file, const char* name, const char* path);

// Completes the current laminate `laminate` after its last line: drops the
// block start when no modifier closed the lay-up, rebuilds ply references,
// stack, stiffness, lay-up text, comment, class, counts, classification and
// ply interfaces. Returns 1.
int FinishReadLaminate(Handle laminate, int ordinal, int modifier, const char* path);

// Ply files: keyword lines of properties and strengths. Returns 1.
int ReadPlyDefinition(std::FILE* file, const char* name, const char* path);

// The code of a ply type word for VRP_Physical or VRP_Mechanical; an unknown
// word or another variable gives 0 after the warning "Check ply type data
// syntax (unknown value '%s')". *reinforcement (when not null) receives the
// reinforcement a "phys" word implies: 12 unless the word is a known "phys"
// word.
int ParsePlyTypeWord(int var, const char* word, int* reinforcement);

// Stores the absolute value of a strength (already scaled) in the stress item
// when it lies within its quantity's limits; a finite value outside them gives
// "Invalid first/ultimate failure stress value %le" and makes the variable
// undefined; an undefined value stores nothing.
void SetPlyStrengthValue(Handle stress, int var, double value);

// Computes the one missing value of thickness, density and areal mass of the
// ply from the two others (density only for a positive thickness); nothing
// when none or more than one is missing.
void CompletePlyMassValues(Handle ply);

// Copies strengths that the ply's mechanical type makes equal (isotropic,
// transversely isotropic) within the stress item, defined sources only.
void CompleteStrengthsBySymmetry(Handle ply, Handle stress);

// Completes a newly created ply: material constants and types, mass values,
// strengths by symmetry and the stress types of its first-failure and ultimate
// items. Returns 1. Leaves the ply current.
int FinalizeNewPly(Handle ply);

// The laminate load type of a word, compared in upper case: none 2 (FM), "FM"
// 2, "F0" 1, "NS" 3, "SC" 4; any other word -1, after the error "Unrecognised
// load type '%s' (specify FM, F0, NS or SC)" when report is set.
int ParseLoadTypeKeyword(const char* word, int report);

// Laminate load files: name and type lines and up to 12 rows of two values
// (rows 11 and 12 the moisture). A surplus row ends the current load only: the
// lines up to the next name line are skipped with one warning. Returns 0 when
// the command's type word is unknown (nothing created), else 1.
int ReadLoadDefinition(std::FILE* file, const char* path, const char* name, const char* typeWord);

// Plate load files. Returns 1.
int ReadPlateLoadDefinition(std::FILE* file, const char* name, const char* path);

// Plate, beam cross-section and beam load files. Return 1, or 0 after
// "Laminate '%s' not found".
int ReadPlateDefinition(std::FILE* file, const char* name, const char* path);
int ReadBeamCrossSectionDefinition(std::FILE* file, const char* name, const char* path);
int ReadBeamLoadDefinition(std::FILE* file, const char* name, const char* path);

// Metal sandwich files. Returns 0 after a missing face, web or filling ply, or
// when a sandwich could not be built (its core ply name belongs to another
// object); else 1. A sandwich read again reuses its own core ply.
int ReadMetalSandwichDefinition(std::FILE* file, const char* name, const char* path);

// ---------------------------------------------------------------------------
// The use relation between objects (dependency.cpp)
// ---------------------------------------------------------------------------
//
// Objects refer to one another by name, compared exactly (case-sensitive); an
// unset name never matches. For every pair of item types one is the user, the
// other the used object, so the answer needs no direction; for some pairs the
// test depends on the order of the arguments (a panel's or cylinder's
// stiffener sections count only with the panel or cylinder first; an FE import
// of a per-row type counts its VRIM_Lam only with the import first).

// 1 when a use link exists between the two items of the current case, else 0
// (also for a null item). Changes nothing.
int ItemRefersTo(Handle a, Handle b);

// While an object of this class lives, ItemRefersTo reads the laminates that
// use a ply once per ply and remembers their names, so that a pass over many
// pairs (the relation marks of the object lists) costs one walk of the
// laminates per ply instead of one per pair. The laminates, their names and
// their ply references must not change while it lives. One at a time.
class ItemRelationCache {
public:
    ItemRelationCache();
    ~ItemRelationCache();
    ItemRelationCache(const ItemRelationCache&) = delete;
    ItemRelationCache& operator=(const ItemRelationCache&) = delete;
};

// Appends to the handle Array each item of the type in the current case, in
// case order, that uses `used` (ItemRefersTo(used, item)), unless listed.
void CollectUsersOfType(int type, Handle used, Array* list);

// The same for the items of the type that `user` uses (ItemRefersTo(item,
// user)).
void CollectUsedOfType(int type, Handle user, Array* list);

// Closes the handle Array under the relation towards the users: plies add
// their laminates and bonded joints; laminates their plates, cross sections,
// FE imports, mechanical joints and bonded joints; appended items are walked
// too. Returns the final count.
int CollectDependentItems(Array* list);

// Closes the handle Array towards the used objects: joints add their
// laminates, plies and matrices; laminates their plies; plates, panels and
// cylinders their cross sections and laminates; cross sections and FE imports
// their laminates. Returns the final count.
int CollectUsedItems(Array* list);

// For each item s of `source` and each item q of the type in the current case
// (every listed case for IT_CASE; for the list types 76 to 78 the laminates
// whose VRL_Type is 1 to 3), in order, with ItemRefersTo(q, s): appends q to
// `found` (duplicates kept) and sets q's dependency variable to ">".
void MarkRelatedItems(const Array* source, Array* found, int type);

// ---------------------------------------------------------------------------
// Identification and rename locks (identfields.cpp)
// ---------------------------------------------------------------------------

class kvDialog;

// Use predicates over the objects of the current case; each takes a name and
// returns 1 or 0. IsLoadInDesignSpec looks at the first design specification
// only and makes it current.
int IsLaminateUsed(const char* name);
int IsAdhesiveOfJoint(const char* name);
int IsPlyLaminateUsed(const char* name);
int IsPlyInMetalSandwich(const char* name);
int IsLoadInDesignSpec(const char* name);
int IsSectionPlateStiffener(const char* name);
int IsSectionCylinderStiffener(const char* name);

// 1 when the current item of the type must keep its identification because
// other objects use it (matrices, plies, laminates, laminate loads and cross
// sections), else 0; the laminate list types lock nothing. With `show` set the
// reason is shown on the dialog (a cross section shows both of its reasons).
int IsRenameLocked(int type, kvDialog* dialog, int show);

// Puts the name of the type's current item into the name field 314, enables
// the identification button 313 when the type's keyword tree holds a keyword,
// and disables the name field when the name holds ';' or is rename-locked.
void InitIdentFields(kvDialog* dialog, int type);

// 1 when the name field 314 holds a name; else "Object name must be given",
// the field emptied when it held the untitled text, the focus on it, and 0.
int CheckObjectNameGiven(kvDialog* dialog);

// Stores the name field 314 as the name of the type's current item, whole,
// every ';' stored as ':'; an empty field clears the name.
void StoreObjectName(int type, kvDialog* dialog);

// ---------------------------------------------------------------------------
// The identification dialog and the keyword file (identdlg.cpp)
// ---------------------------------------------------------------------------

// The keyword file: "keywords.txt" in the DataBankDir folder of the settings.
std::string KeywordFilePath();

// The keyword tree of the type's section of the keyword file: IT_TEXT items
// (not in any case) whose VRG_Text is the keyword, linked by their sibling,
// child and parent words; the caller frees it with FreeItemList. Lines are
// UTF-8, LF or CRLF, read whole; a section starts at the line equal to its
// header ("[ply]", ...) and ends at a line beginning with '['; a line with
// more leading blanks than the one before is its first child, the same number
// its next sibling, fewer closes that many levels. Null for a type without
// section, a missing or empty section, or a file that cannot be opened (then
// "%s: %s" with the path and the system's text on the dialog).
Handle ReadKeywordTree(kvDialog* dialog, int type);

// The procedure of IDENTDLG; message 4 carries the item type of the object,
// which is the type's current item. OK stores the composed identification as
// its name and the description keywords as its keys, and ends with 111; a
// blank identification shows the text of TXI_GEN_NEED_ID and stays open.
int IdentDlgCallback(kvDialog* dialog, int code, intptr_t value);

// Runs IDENTDLG modally over the dialog for the current item of the type and
// returns its closed code.
int RunIdentDlg(kvDialog* parent, int type);

// ---------------------------------------------------------------------------
// Commit of edited objects (commit.cpp, plycheck.cpp, laminatecheck.cpp)
// ---------------------------------------------------------------------------
//
// An object editor edits a copy of the current item, made current in the
// original's place and not linked into the case. The checks below tell the
// user in NOTE and MULTINOTE dialogs what else changes; a MULTINOTE answered
// otherwise than OK (in a batch run it is never answered OK) refuses the
// commit. A refused commit leaves the original and every object built on it
// with the input values and modification times they had; derived values
// (section dimensions, sandwich thicknesses) are derived again from them.

// Commits the copy of the original: a missing or untitled name posts message
// 313 to the dialog (which opens the identification dialog) and returns 0; a
// name another item of the type bears shows TXI_FMT_ITEMINUSE with the
// type's caption and returns 0; the type's check may refuse (0). Otherwise the
// copy takes the original's place (the original is freed), becomes current and
// is marked changed, a ply loses its ply results and a laminate its results and
// load responses, the dialog's end code becomes 111, and 1 is returned.
int CommitEditedObject(kvDialog* dialog, Handle original, Handle copy);

// The ply check: 1 when the modified ply may replace the original, the
// laminates made of it then referring to the copy and their dependents marked
// changed; 0 after a Cancel or a refusal, the laminates again on the original.
int CheckPlyModification(kvDialog* dialog, Handle original, Handle copy);

// The laminate check: its seven steps (type use, sections, bonded joints, FE
// imports, mechanical joints, cylinders, panels); 1 when all pass, and only
// then are the dependents marked changed (cross sections lose their results,
// FE imports their post-processing results); 0 at the first refusal.
int CheckLaminateModification(kvDialog* dialog, Handle original, Handle copy);

// Step 1 of the laminate check: 0, after a NOTE listing them, when the copy is
// a theta- or P-laminate and objects use the original's name.
int CheckLaminateTypeUse(Handle original, Handle copy, kvDialog* dialog);

// Notes the bonded joints that use the matrix as adhesive and marks them
// changed. Returns 1.
int CheckMatrixModification(kvDialog* dialog, Handle original);

// Notes the cylinders and panels that use the cross section as a stiffener and
// hands back their names; CommitEditedObject recomputes their masses and marks
// them changed once the copy is in the case. Returns 1.
int CheckCrossSectionModification(kvDialog* dialog, Handle copy, std::vector<std::string>* cylinders,
                                  std::vector<std::string>* panels);

// ---------------------------------------------------------------------------
// XML exchange files (xmlexchange.cpp)
// ---------------------------------------------------------------------------

// The flag of ImportXmlFile that replaces objects of the same name.
constexpr int XML_IMPORT_REPLACE = 0x8000;

// Writes the item and its subtree (null: a new empty case, made current) to
// an XML exchange file at the path, in the FE unit system of the current
// options item: the objects, variables and child objects that the case's
// first filter configuration admits (none without one). Text is written as
// ASCII, other characters as character references; doubles with 17
// significant digits so that they read back to the same double. The file is
// written beside the old one and renamed over it: a failed write leaves the
// old file and says "Cannot write %s". Returns 1 when written, else 0.
int ExportItemToXmlFile(Handle item, const char* path);

// ExportItemToXmlFile of the current case.
int WriteXmlDocument(const char* path);

// Imports the objects of the XML exchange file into the current case. An
// object whose identification matches one of the case either updates a copy
// of it or, with XML_IMPORT_REPLACE, is replaced by a new object; the
// document is built apart from the case and put in only when all of it could
// be read, so a bad document changes nothing: "Xml error -- <what>" with the
// file, line and element, and 0. A case object of the document matches open
// cases only and never opens a file. Values are converted from the document's
// units; the FE scale variables are restored afterwards. Returns 1 when the
// case changed, else 0.
int ImportXmlFile(const char* path, int flags);

// ---------------------------------------------------------------------------
// Object commands of the main window (objectcommands.cpp)
// ---------------------------------------------------------------------------

class kvWidget;
struct Array;


// New object: creates an object of the item type or list type (21 and 99
// make boundary conditions, 76 to 78 laminates) under the current case, named
// by the untitled text with the type's defaults, and runs its editor
// (FindObjectEditor) on it. Returns 1 when the editor ended with OK and the
// object stays (it becomes the selection of the type's list); else 0 with the
// case as it was: a type without editor ("%s cannot be added"), a failed
// prerequisite (its message), or an editor that did not end with OK, whose
// new object is deleted again. Types IT_CYL_SPEC and IT_PANEL_SPEC answer 0
// at once.
int NewObject(kvWidget* parent, int type);

// Duplicate: a deep copy of the object appended to the current item of its
// parent type, named "<name> (duplicate n)" with the first n from 1 to 1000
// that no object of the type has (1000 when all are taken) and marked
// changed; the duplicated object stays current. A plate's copy brings a copy
// of its stiffener under a name of its own. Null (nothing changed) for a null
// item, IT_CYL_SPEC and IT_PANEL_SPEC.
Handle DuplicateObject(Handle item);

// Duplicates each object of the user's selection (GetSelectedItems) in order;
// 1, or 0 when there is no selection.
int DuplicateSelectedObjects(kvWidget* parent, int listId);

// Enable predicate: 1 when the current case holds a ply, else 0.
int CaseHasPlies(void* context, int userValue);

// View results: hands the selected objects of the list type `type` to the
// report macros through the type's result selection array and runs the
// type's result macro for one or for several objects (several macros: the
// user picks in SELECTMACRODLG; one: a pinned-up result window). With an
// empty selection the user chooses objects in SELECTDLG first (Cancel ends
// the command); only fibres, matrices, plies, laminates and loads then have
// a macro. "No result macro for this operation" when no macro serves, the
// objects staying in the array. Laminates of list 15 have their layer stacks
// rebuilt first. FE result specifications open their FE result (Modify) for
// the first selected one. Types without result views: nothing.
void ShowObjectResults(kvWidget* parent, int type, const Array* selection);

// ---------------------------------------------------------------------------
// Copying objects between the active case and a library case (casecopy.cpp,
// opendlg.cpp)
// ---------------------------------------------------------------------------
//
// Fibres, matrices, plies, laminates and laminate loads (list type 78 counts
// as a laminate) move between cases by name: an object whose name the other
// case holds with the same time stamp is the same object and is not copied
// again; one with another time stamp is replaced on import when the user
// agrees and the ply or laminate check lets it, and left alone on export. A
// laminate takes its plies along. Notes and questions are MULTINOTE lists;
// where no person answers they close with 2.

// What COPYFROMDLG copies: the kind (-1 until one is chosen), into the target
// (the active case) from the source (the library case read from a file).
struct ImportRequest {
    int type;
    Handle target;
    Handle source;
};

// What ExportObjects copies: the kind, from the source (the active case) into
// the target (the library case).
struct ExportRequest {
    int type;
    Handle source;
    Handle target;
};

// The lines of the notes that confirm an import or export of the named
// objects of the type (the source case current, its laminates naming the
// plies listed); empty for a type that is not copied. An import lists each
// ply of the laminates once, an export under every laminate.
std::vector<std::string> ImportNoteLines(int type, const std::vector<std::string>& names);
std::vector<std::string> ExportNoteLines(int type, const std::vector<std::string>& names, Handle target);

// 1 when the user cancelled the confirmation (or the type is not copied),
// else 0; the source case is current afterwards.
int ConfirmImport(const std::vector<std::string>& names, const ImportRequest& request, kvDialog* dialog);
int ConfirmExport(const std::vector<std::string>& names, const ExportRequest& request, kvDialog* dialog);

// Copies the named objects of the source into the target and returns how many
// were copied or replaced (0 also after Cancel). The source case never
// changes; a replacement goes through CheckPlyModification or
// CheckLaminateModification, and one they refuse leaves the target's object
// (plies copied for a refused laminate stay). An imported laminate refers to
// the target's plies and has its stack rebuilt. The target case is current
// afterwards.
int ImportObjects(const std::vector<std::string>& names, const ImportRequest& request, kvDialog* dialog);

// Copies the named objects of the source (the active case) into the target
// and returns how many were copied (0 also after Cancel). A namesake in the
// target keeps its place and is reported; a laminate whose ply has a namesake
// of another time stamp in the target is not exported ("Export was canceled
// because of duplicate plies"); the missing plies of a laminate are copied
// with it, and the copy refers to the target's plies only. The source case is
// current afterwards and unchanged.
int ExportObjects(const std::vector<std::string>& names, const ExportRequest& request, kvDialog* dialog);

// Brings the plies the laminate copy refers to into the current (target)
// case, asking before a ply of another time stamp is replaced; returns 1.
int ImportLaminatePlies(Handle laminateCopy, kvDialog* dialog);
// Copies the plies the laminate copy refers to that the current (target) case
// lacks into it and makes the copy refer to the target's plies.
void ExportLaminatePlies(Handle laminateCopy);

// COPYFROMDLG, value an ImportRequest: the kinds the source holds enabled (the
// last of fibres, matrices, laminates, loads, plies that it holds checked when
// the request has none), the objects of the checked kind listed, Import
// copying the selected ones (the target then marked changed and refreshed)
// any number of times; ends with 112 or 2. The target case stays current.
int CopyFromDlgProc(kvDialog* dialog, int code, intptr_t value);
void CopyFromDlgInitTypes(kvDialog* dialog);
void CopyFromDlgFillList(kvDialog* dialog, int type);
void CopyFromDlgImport(kvDialog* dialog);

// OPENDLG, value the mode (1 import, 2 export: the user folder, the company
// and data-bank levels disabled): lists the case files and sub-folders of the
// folder of the chosen data level. OK reads the selected case into a new case,
// which is then current, deletes the case current when the dialog opened and
// ends with 111; a file that cannot be read leaves that case current and the
// dialog open. Close or Cancel ends with its code, the case unchanged. The
// listed cases are freed on every end.
int OpenDlgProc(kvDialog* dialog, int code, intptr_t value);
void OpenDlgRefresh(kvDialog* dialog, int init, int mode);
void OpenDlgShowCaseInfo(kvDialog* dialog);
void OpenDlgBaseDirectory(kvDialog* dialog);
int OpenDlgChangeDirectory(kvDialog* dialog);
int OpenDlgReadSelectedCase(kvDialog* dialog);

// Registers the templates of OPENDLG and COPYFROMDLG.
void RegisterOpenDialogTemplates();
void RegisterCaseCopyTemplates();

// Import: OPENDLG reads a library case into a temporary case and COPYFROMDLG
// copies from it into the active case, again until OPENDLG is closed. The
// active case, the folder kind and the program's folder are current again
// afterwards, every library case is freed, and a refresh is posted.
void ImportFromLibraryCase(kvWidget* parent);

// Export of the selected objects of the list type (else those chosen in
// SELECTDLG) into a library case chosen in OPENDLG, which is then written to
// its file through the safe writer; returns 1 when the file was written, 0
// when nothing was exported or the write failed (the old file unchanged, the
// failure said). The active case is unchanged and current again.
int ExportToLibraryCase(kvWidget* parent, int type);

// ---------------------------------------------------------------------------
// Searching case files by criteria (casesearch.cpp)
// ---------------------------------------------------------------------------

// The criteria of a search, one element per criterion in each list: the
// object type it was chosen for (IT_FIRST_STRESS or IT_FINAL_STRESS for the
// strength values of plies), the variable, the bounds in internal units
// (DBL_MAX: no bound), the text a text value must contain (empty: any), the
// result column that shows its value (set by the search; 0 for a criterion on
// a name), and whether an undefined number meets a criterion.
struct SearchCriteria {
    std::vector<int> objectTypes;
    std::vector<int> variables;
    std::vector<double> minima;
    std::vector<double> maxima;
    std::vector<std::string> texts;
    std::vector<int> columns;
    int acceptUndefined = 1;
};

// Empties the record; InitSearchCriteria also accepts undefined values.
void InitSearchCriteria(SearchCriteria& criteria);
void FreeSearchCriteria(SearchCriteria& criteria);

// Appends a criterion (a null text is none).
void AppendSearchCriterion(int variable, const char* text, double minimum, double maximum, int objectType,
                           SearchCriteria& criteria);

// Gives the first criterion of the object type and variable the bounds and
// text; 1, or 0 (nothing changed) when there is none.
int UpdateSearchCriterion(SearchCriteria& criteria, int objectType, int variable, const char* text, double minimum,
                          double maximum);

// Removes the criterion at the index; an index outside the list changes nothing.
void RemoveSearchCriterion(int index, SearchCriteria& criteria);

// 1 when at least one criterion applies to the object and every one that
// applies is met, else 0. A criterion applies when its variable belongs to the
// object's type, or to the strength items when the object is a ply (the first
// or final failure child by the criterion's object type). Numbers lie within
// the bounds (inclusive; undefined ones only with acceptUndefined), integers
// within the bounds cut to integers, texts and text codes contain the
// criterion's text, letter case aside.
int CaseSearchMatch(const SearchCriteria& criteria, Handle object);

// Gives each criterion not on a name its result column, from 3 on in order.
void AssignSearchColumns(SearchCriteria& criteria);

// The value criterion `index` shows for the object: a number in its display
// unit ("-" when undefined), an integer, a code's text or the text; empty when
// the criterion does not apply to the object.
std::string CaseSearchValueText(const SearchCriteria& criteria, int index, Handle object);

// The case files (".kdf", letter case counting) in the folders and every
// folder below them, a folder's files before its sub-folders, names in order;
// hidden entries are skipped and a folder whose real path was walked already
// (a link to an ancestor, a folder chosen twice) is not walked again. The
// progress function gets each folder before it is listed and ends the walk
// by returning false.
std::vector<std::string> CollectSearchCaseFiles(const std::vector<std::string>& folders,
                                                const std::function<bool(const std::string&)>& progress = {});

struct CaseSearchResult;

// What the search's criteria controls work on: the criteria (the view's own
// record when none is given; it lives as long as the view), the folders to
// search with all folders below them (tickedFolders, when set, gives them
// anew at each search), the progress of a running search (see RunCaseSearch),
// and what the last search found. running is set while a search runs: a
// second OK then does nothing. showResults runs after each search; close
// when the user closes the controls.
struct CaseSearchView {
    CaseSearchView();
    ~CaseSearchView();
    SearchCriteria* criteria = nullptr;
    std::unique_ptr<SearchCriteria> ownCriteria;
    std::vector<std::string> folders;
    std::function<std::vector<std::string>()> tickedFolders;
    std::function<bool(int phase, const std::string& path)> progress;
    std::function<void(kvDialog*, bool running)> runningChanged;
    std::unique_ptr<CaseSearchResult> result;
    bool running = false;
    std::function<void(kvDialog*, CaseSearchView&)> showResults;
    std::function<void()> close;
};

// The procedure of CASEBROWSERSEARCHDLG, value a CaseSearchView: the object
// types and their variables in the two combo boxes; Apply adds the criterion
// of the chosen variable (bounds typed in display units, an empty field no
// bound; "Numeric value must be entered" and nothing stored for a field that
// is no number) or updates the one it has; Remove drops the selected row; the
// list shows each criterion as object, variable, bounds ("-" for none) and
// text. OK takes "Accept undefined values" and searches the view's folders
// (RunCaseSearch); the previous result is freed only after showResults
// showed the new one. Close ends the dialog.
int SearchDlgProc(kvDialog* dialog, int code, intptr_t value);
void RegisterSearchDialogTemplates();

// ---------------------------------------------------------------------------
// Deleting objects (deleteobjects.cpp)
// ---------------------------------------------------------------------------

// Deletes the objects of the user's selection with DeleteObjects and returns
// its result; with nothing selected it says "Select at least one object" (the
// text of TXI_GEN_SELECT_SOMETHING) and returns 0.
int DeleteSelectedObjects(kvWidget* parent);

// Deletes the objects of a handle Array in order; 1 when at least one went,
// else 0. Each object first passes CanDeleteObject (a refused one stays and
// the next is tried) and is confirmed: one object by a Yes/No question,
// several by DELETECONFIRMDLG (Yes; Yes to all, after which the rest go
// without a question but still pass their checks; No; Cancel, which ends the
// command). A cylinder takes its FE specifications along, a panel its FE
// specifications, a plate its stiffener, a metal sandwich laminate its own
// core ply when no other laminate uses it. Where no person answers (batch
// runs) the questions take No and the dialog closes: nothing is deleted.
int DeleteObjects(kvWidget* parent, const Array* handles);

// 1 when the item may be deleted, else 0 after telling the user why: plies,
// laminates, matrices and cross sections named by other objects get a note
// listing them by group; a load named by the first design specification of
// the case a message (that specification becomes current). Other types: 1.
int CanDeleteObject(Handle item, kvWidget* parent);
int CheckPlyDeletable(kvWidget* parent, Handle ply);
int CheckLaminateDeletable(kvWidget* parent, Handle laminate);
int CheckMatrixDeletable(kvWidget* parent, Handle matrix);
int CheckSectionDeletable(kvWidget* parent, Handle section);

// Delete the cylinder (panel) FE specifications of the current case that name
// the cylinder (panel).
void DeleteCylinderSpecs(Handle cylinder);
void DeletePanelSpecs(Handle panel);

// The procedure of DELETECONFIRMDLG: shows the prepared question in label 250
// with the focus on Yes (1054), and ends with 1054, 1052 (Yes to all), 1053
// (No) or 112 (Cancel).
int DeleteConfirmDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// Item information texts (iteminfotexts.cpp)
// ---------------------------------------------------------------------------

// The texts about one object: a title ("<caption>: <name>"), lines 1 and 2
// of characteristic data, line 3 (the creation time, or a price) and line 4
// (fibres, matrices, plies and laminates: the time when line 3 shows a
// price). Each is cut to 167 bytes.
struct ItemInfoTexts {
    std::string title, line1, line2, line3, line4;
};

// Formats the texts of the current item of the type (list types 21, 76 to 78
// and 99 stand for the type they list) into a buffer that the next call
// overwrites, and returns it; all texts are empty without a current item.
// Numbers are shown in the selected unit and number format of their
// quantity, undefined values and unset texts are left out.
const ItemInfoTexts& FormatItemInfoText(int type);

// Object dialogs: ShowDialogItemInfo formats the texts of the current item of
// the type and puts lines 1 to 3 into labels 100 to 102 of the dialog and,
// for fibres, matrices, plies and laminates, line 4 into label 650;
// ClearItemInfoLabels empties those labels (1167 too for IT_CASE). Labels the
// dialog does not have are passed over; a null dialog only formats.
void ShowDialogItemInfo(int type, kvDialog* dialog);
void ClearItemInfoLabels(int type, kvDialog* dialog);

// "Environments active", "Strength sets active" or both joined by " / ",
// when a ply of the current case selects a non-nominal environment or
// strength set; else the empty text. The buffer lasts until the next call.
const char* GetEnvStrengthStatusText();

// The main window's information pane (gui/infopane.cpp): ShowBrowserItemInfo
// shows the status text (label 1104) and, once an object list has had the
// focus, makes the first selected object current and shows its title and
// lines (labels 1167, 100 to 102, 650); ClearItemInfoPanel empties the title
// and the lines.
void ShowBrowserItemInfo(int type);
void ClearItemInfoPanel();

// ---------------------------------------------------------------------------
// The case browser's decisions (casebrowser.cpp): what a folder listing
// shows, the order of the entries, the object tree of a case, and the reading,
// viewing and importing of objects of case files. The lists themselves are
// the main window's (gui).
// ---------------------------------------------------------------------------

// The kinds of case-browser entries.
enum CaseBrowserKind : int {
    CB_GROUP = 0,
    CB_DIRECTORY = 1,
    CB_CASEFILE = 2,
    CB_TYPEFOLDER = 3,
    CB_OBJECT = 4,
    CB_RECENT = 5,
};

// The time as the browser shows it: local time as "Wed Jun 30 21:49:08 1993"
// followed by a line break; empty for a negative time.
std::string CaseBrowserDateText(int64_t seconds);

// The sort key of an entry: its text with a prefix by kind (a base folder by
// its setting "a" user, "b" company, "c" data bank, "d" demo, other folders
// and groups "e", case files "f" and their recent-list position), lower case;
// the time column sorts by the modification time (seconds, 20 digits; a
// negative time, none, sorts as 0).
std::string CaseBrowserSortKey(int kind, const std::string& text, const std::string& folderPath, int order,
                               bool timeColumn, int64_t modified);

// One entry of a listed folder: a sub-folder or a case file (".kdf", letter
// case counting) with its folder (a link's target folder) and name.
struct CaseFolderEntry {
    std::string folder;
    std::string name;
    bool caseFile = false;
    int64_t modified = -1;
};

// The sub-folders and case files of the folder, hidden entries left out,
// names in order without regard to letter case. A link is shown as its
// target; a link to a folder that holds the listed folder (a loop) is left
// out. False when the folder cannot be read.
bool ListCaseFolder(const std::string& path, std::vector<CaseFolderEntry>& entries);

// An object of a case tree, with the specifications that analyse it (panels,
// cylinders and delaminations) and the values of the search criteria.
struct CaseTreeObject {
    Handle object = nullptr;
    int position = -1; // among the children of its case
    std::string name;
    int64_t time = -1;
    std::string typeText;
    std::vector<std::string> values;
    std::vector<CaseTreeObject> specifications;
};

// A folder of one object type in a case tree; hidden when no object passed
// the criteria.
struct CaseTreeFolder {
    int type = 0;
    std::string caption;
    std::vector<CaseTreeObject> objects;
};

// The folders of the case's objects, in item-type order; only types with
// objects get a folder. With criteria only the objects that match are listed
// (folders may then be empty) and each gets the criteria's value texts.
std::vector<CaseTreeFolder> CaseObjectFolders(Handle caseItem, const SearchCriteria* criteria);

// Reads the case file quietly into a case of its own (not the current case,
// which stays current) for listing; whatever was read is kept. Null when no
// case could be made.
Handle ReadListedCaseFile(const std::string& folder, const std::string& name);

// Shows the object of a case (null: the current case) with its single-object
// view ("No view macro for this object type" for a type without one); a
// beam's view shows its first load part. The current case is current again
// afterwards.
void CaseBrowserViewObject(kvWidget* parent, Handle caseItem, Handle object);

// Copies the object with what it uses (a laminate's plies, a joint's
// laminates and matrices) from its case into the target case through an XML
// exchange file of its own in the temporary folder, removed afterwards.
// Returns 1 when the target changed, else 0. The current case is current
// again afterwards.
int ImportCaseBrowserObject(Handle sourceCase, Handle object, Handle targetCase);

// ---------------------------------------------------------------------------
// Running a search of case files (casesearch.cpp)
// ---------------------------------------------------------------------------

// A case file a search found, with the folders of its objects that match the
// criteria (each object with its position in the case and its value texts,
// no handle: the case read for the search is freed at once; folders without
// a match are left out).
struct CaseSearchCase {
    std::string folder;
    std::string name;
    int64_t modified = -1;
    std::vector<CaseTreeFolder> folders;
};

// What a search found: for each searched folder, in order, the positions in
// cases of the case files below it that hold matching objects (walk order;
// a file below two searched folders is read once and listed under both).
struct CaseSearchResult {
    std::vector<std::string> folders;
    std::vector<std::vector<size_t>> found;
    std::vector<CaseSearchCase> cases;
    bool cancelled = false;
    bool Empty() const;
};

enum CaseSearchPhase { CASE_SEARCH_FOLDER = 0, CASE_SEARCH_FILE = 1 };

// Searches the case files in the folders and every folder below them
// (CollectSearchCaseFiles for each folder on its own): each file is read
// quietly into a case of its own (ReadListedCaseFile), its objects listed
// through the criteria (CaseObjectFolders), and a case without a matching
// object freed at once. The criteria get their result columns first. Without
// a criterion nothing is read and nothing found. The progress function gets
// each folder (CASE_SEARCH_FOLDER) before it is listed and each file
// (CASE_SEARCH_FILE) before it is read; returning false cancels the search,
// which keeps what it found so far and is marked cancelled. The current case
// is the same afterwards.
std::unique_ptr<CaseSearchResult> RunCaseSearch(const std::vector<std::string>& folders, SearchCriteria& criteria,
                                                const std::function<bool(int phase, const std::string& path)>&
                                                    progress = {});

// The object a search found, in its case file read again: *caseTree gets the
// case read (owned by the caller; null when the file could not be read) and
// the object at the found position is returned when it still has the found
// name, else null (the file changed since the search).
Handle FindCaseSearchObject(const CaseSearchCase& found, const CaseTreeObject& object, Handle* caseTree);
