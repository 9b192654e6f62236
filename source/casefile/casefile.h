// Case files and object management: the case-file sections and keywords, and
// the object identity table.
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

constexpr int CASE_FILE_SECTION_COUNT = 37;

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
// in the plate's case (empty when there is none). The text is empty for a null
// item, an item that is not a plate, or a plate whose VRT_Lam is empty.
// provisional: the laminate class is read as stored; the laminate-class getter
// that derives it from the lay-up comes with the laminate evaluators.
void FormatPanelInfoText(Handle plate, char* text, size_t size);

// Appends the kinds of a plate load, by the bits of its VRTL_Type (1 "Point
// load", 2 "Line load, x-dir", 4 "Line load, y-dir", 8 "Pressure load"), joined
// by ";", to the zero-terminated text in the buffer of size bytes (cut to fit).
// Nothing is appended for a null item or one that is not a plate load.
void AppendPlateLoadKindsText(char* text, size_t size, Handle plateLoad);

// ---------------------------------------------------------------------------
// Opening a case named at start-up (opencase.cpp)
// ---------------------------------------------------------------------------

// Opens the case file StartCasePath (startup/startup.h): a new case item with
// the file's folder, name and time, read from the file; "Failed to open
// casefile '%s'" through AppMessage when the read fails.
// provisional: the case-file reader comes with the case files; until then the
// read always fails with that message and no case is added.
void OpenCaseFromPath();

// ---------------------------------------------------------------------------
// The work folder (workdir.cpp)
// ---------------------------------------------------------------------------

// Makes the folder the current folder (AppChangeDir). When it cannot be
// entered: "Invalid directory %s" through AppMessage (with parent), the case
// current on entry is current again, and 0. Otherwise stores the folder in
// VRG_CurrentDir of the current options item and in the folder variable of the
// current folder kind (VRG_GeneralDir, VRG_CompanyDir, VRG_UserDir), frees the
// listed cases, refreshes VRG_DirList (RefreshDirList), orders the list of
// cases by VRC_Name and returns 1 with the case current on entry current again
// (unless it was a listed case, which is gone). A null path only frees the
// listed cases and returns 1.
// provisional: the folder's case files are not scanned into new listed cases
// yet (that comes with the case-file reader), so the list of cases stays empty.
int SetWorkDirectory(const char* path, void* parent);
