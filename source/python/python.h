// The embedded Python interpreter: its start and end, the built-in module
// `korvan` that scripts import, the routing of sys.stdout and sys.stderr to the
// program's output, and the services that run script files.
//
// This is the public header of source/python; it never exposes the
// interpreter's own headers. Everything here runs on the GUI thread.
#pragma once

#include "rules/rules.h"

#include <string>

// Sends the complete lines that scripts write to sys.stdout and sys.stderr to
// `sink`; null restores WriteOutputLineToStderr. May be called at any time.
void SetPythonOutputSink(ScriptOutputSink sink);

// Makes `source` the list of Python folders, where script files named without
// a folder are looked up and where RunPythonScriptsWithHeader looks for
// scripts; null (the default) means no folder. Start-up connects it to the
// path resource "PythonPath" of the settings.
void SetPythonPathSource(FolderEntrySource source);

// Starts the interpreter: registers `korvan` as a built-in module, keeps the
// standard library on the module path and adds the folder "Lib" of
// `applicationFolder` after it, skips the `site` module, and routes sys.stdout
// and sys.stderr to the sink. Returns 0 on success, also when the interpreter
// is already running. Returns 1 and sets `reason` when the interpreter cannot
// start (its start-up status is checked; nothing aborts the process), when a
// start failed before or when it was shut down: it starts at most once per
// process. Returns 1 with the traceback in `reason` when it started but the
// module korvan or the writers could not be set up; it then stays running.
// The module korvan is created here (the writers import it), so the rule-file
// folders should be connected first: their variable.clp gives the scripts the
// rule-engine globals it defines.
int InitPython(const char* applicationFolder, std::string& reason);

// 1 while the interpreter runs (after InitPython succeeded and before
// ShutDownPython), else 0.
int IsPythonRunning();

// Hands the last unfinished output line to the sink and finalises the
// interpreter. Does nothing when it is not running. After it InitPython fails.
void ShutDownPython();

// Runs the script file `path` in the interpreter's main module, whose names
// stay visible to later scripts. A path without a folder is looked up in the
// Python folders (first folder holding it). Returns 1 when the script ran to its
// end, sys.exit() with no code or code 0 included. Returns 0 and sets
// `reason` when it could not run: the interpreter is not running, no file is
// found or it cannot be opened (one line naming the file), or the script raised
// an exception or exited with another code (the formatted traceback, lines
// separated by newlines, no newline at the end). The traceback is not written
// to the sink. The script's last unfinished output line is handed to the sink
// before it returns.
int RunPythonFile(const char* path, std::string& reason);

// Runs every file ending in ".py" of the Python folders, folder by folder and
// by name (ignoring case) within a folder, whose first 100 bytes contain
// `header` (compared exactly). A script that fails is reported through
// AppMessage as "Error reading file: %s" with its path, followed by the reason
// on the next lines; the others still run. Without any Python folder it shows
// "Pythonpath not defined" and runs nothing. The current folder is not changed.
void RunPythonScriptsWithHeader(const char* header);

// Runs the scripts of the Python folders whose first line is "# Korvan failure
// function" (each defines its criterion through korvan.DefineFailureFunction),
// then those headed "# Korvan micromechanics" (each declares its model through
// korvan.DefineMicMecModel), with RunPythonScriptsWithHeader. Nothing without a
// running interpreter. Called once, when the failure-criterion registry is
// created.
void RunPythonFailureScripts();

// ---- failure criteria called by the failure-load search (failurecall.cpp) ----

// Runs the Python statement "<code>()" in the main module for the code of
// failure-criterion registry entry index; the script's function reports the
// failure index through korvan.SetFFuncValue or korvan.SetFFuncValueFFM; when
// it reports nothing, the index stays undefined and the search finds no
// reserve factor. An exception it raises is reported with its traceback
// through the output sink. Nothing is run for an index that is not a
// registered criterion, a code that is not a (dotted) Python name, or without
// a running interpreter.
void CallPythonFailureCriterion(int index);

// ---- micromechanical models written in Python (micromechanics.cpp) ----

// Runs the statement "<function>()" in the interpreter's main module: the
// function of a Python micromechanical model, called without arguments. An
// exception it raises is reported with its traceback through the output sink
// (sys.stderr). Nothing without a running interpreter or for a null function.
void CallPythonMicromechanicsModel(const char* function);

// The page "Python scripting" of the user's guide as HTML: how scripts reach
// the module, then every function of the module `korvan` and every method of
// its item objects with its docstring, read from the module's own tables (so
// the page never lags the module). Needs no running interpreter.
std::string PythonReferenceHtml();
