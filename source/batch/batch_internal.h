// Internals of source/batch shared by the command files: argument reading,
// file paths of command arguments and the handlers of the command table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of a command line in order, at most `most` of them, each after
// $-substitution. A token whose batch variable is undefined (already reported)
// reads as the empty text.
std::vector<std::string> ReadBatchArguments(char* text, size_t most);

// The path of a file argument: unchanged when it has a folder part (a slash or
// backslash after its first character), else the file of "WorkBatchPath".
std::string BatchArgumentPath(const std::string& name);

// True when the text has a slash or backslash after its first character.
bool HasFolderPart(const std::string& name);

// The present time in seconds since 1970.
int64_t BatchNow();

// The number in the text when it is a well-formed, defined number; false (and
// `value` unchanged) for an empty, blank, malformed or infinite text.
bool ParseBatchNumber(const std::string& text, double* value);

// The command handlers (the command table in commands.cpp lists them).
int OpenCommand(char* arguments);
int SaveCommand(char* arguments);
int ReadCommand(char* arguments);
int SelectCommand(char* arguments);
int SetCommand(char* arguments);
int DeleteCommand(char* arguments);
int AddLayerCommand(char* arguments);
int DeleteLayerCommand(char* arguments);
int ModifyLayerCommand(char* arguments);
int DoCommand(char* arguments);
int InitAnalysisCommand(char* arguments);
int ReadIlssCommand(char* arguments);
