// Shared pieces of the object definition readers (objfiles_*.cpp): the line
// source with its line count, keyword lines, decimal prefixes, name lines,
// object identity and replacement, and the messages that name file and line.
//
// Every reader works on one ObjFileReader for the whole read. Lines are read
// whole; a line longer than ObjFileMaxLine characters is reported and skipped,
// so no part of it is ever taken for data.
#pragma once

#include "store/store.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The longest line (line end included) that a definition file may hold.
constexpr size_t ObjFileMaxLine = 127;

// One definition file being read.
struct ObjFileReader {
    std::FILE* file = nullptr;
    std::string path;
    int lineNumber = 0;  // physical lines read so far, from 1
    std::string line;    // the last data line: leading and trailing blanks removed
};

// Makes the reader the one whose file and line every ObjFileWarning and
// ObjFileError names until the guard goes; readers nest (the previous one
// comes back).
class ObjFileScope {
public:
    explicit ObjFileScope(ObjFileReader& reader);
    ~ObjFileScope();
    ObjFileScope(const ObjFileScope&) = delete;
    ObjFileScope& operator=(const ObjFileScope&) = delete;

private:
    ObjFileReader* previous_;
};

// Reads the next data line into reader.line: comments ("#"), empty lines and
// over-long lines (with a warning) are skipped, the line count grows for every
// physical line; no more than ObjFileMaxLine bytes of a line are ever held.
// False at the end of the file.
bool NextObjFileLine(ObjFileReader& reader);

// "Warning: " and "Error: " lines of the batch log, prefixed with
// "file:line: " of the active reader (none outside a read).
void ObjFileWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ObjFileError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The warning "Unknown keyword '%s' ignored" for a keyword line that no row
// of the reader takes, so that a misspelt keyword does not drop its value
// unnoticed.
void WarnUnknownObjFileKeyword(const std::string& keyword);

// The blank-separated tokens of a text (" \t\n").
std::vector<std::string> SplitObjFileTokens(const std::string& text);

// A keyword line: the first token, and its value (the second token, or the
// rest of the line after "=" and one separator character); no value when the
// line gives none or an empty one.
struct KeywordLine {
    std::string keyword;
    std::optional<std::string> value;
};
KeywordLine SplitKeywordLine(const std::string& line);

// The value of the longest decimal prefix of the text (sign, digits, point,
// exponent); 0 when it has none. Nothing, after the error-free warning
// "Number '%s' out of range, line ignored", when the prefix overflows a double.
std::optional<double> ReadDecimalPrefix(const std::string& text);

// The name buffer and name-line count of one read.
struct ObjFileNames {
    std::string commandName; // the name given on the command (may be empty)
    std::string name;        // the name buffer
    int nameLines = 0;
};

// Starts the buffer with the command's name (null: none).
ObjFileNames StartObjFileNames(const char* commandName);

// Takes the value of a name line: counts the name line, warns "<kind> name
// given in two places - using '%s'" when both the command's and the file's
// name are non-empty, and fills the buffer. A missing value does nothing and
// returns false (the line is ignored).
bool TakeObjFileName(ObjFileNames& names, const char* kindWord, const std::optional<std::string>& value);

// The comment of an object read from the file: "Read from file %s%s" with the
// path and " (#%d)" for a non-zero ordinal.
std::string ObjFileComment(const std::string& path, int ordinal);

// Sets the name, an empty keywords text and the comment on the item through
// its type's identity row.
void SetObjFileIdentity(Handle item, const std::string& name, const std::string& path, int ordinal);

// The object of the type named `name` under the current parent item, or null.
// When there is one, the warning "<kind> '%s' already exists and is now
// replaced" is logged.
Handle FindReplacedObject(int type, const char* kindWord, const std::string& name);

// Deletes the item with its subtree when it is not null.
void DeleteIfPresent(Handle item);

// DBL_MAX: the undefined value of the store.
double UndefinedValue();
bool IsDefinedValue(double value);
