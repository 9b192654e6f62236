// Report macros: the registry of report macro files found in the macro folders.
//
// This is the public header of source/macro: it declares what other folders
// may call. The registry is rebuilt by the main window and around batch runs
// and lives until the program ends.
#pragma once

#include "results/results.h"

#include <cstdio>
#include <string>
#include <vector>

// One report macro file of the registry.
struct MacroFileEntry {
    int menuSlot = 0;     // AnalysisKind of the header's menuid
    int viewType = -1;    // view-type code of the header's type; -1 none
    std::string path;     // folder, separator and file name
    std::string title;    // the header's title
    std::string sortKey;  // the header's sortkey; empty when it has none
};

// The registry in registry order, and whether it exists (no registry before
// the first scan, after a scan with "MacroPath" undefined, after
// FreeMacroRegistry).
extern std::vector<MacroFileEntry> MacroRegistry;
extern bool MacroRegistryExists;

// Replaces the registry by one entry (path only) per file ending in exactly
// ".kmf" or ".KMF" in the folders of the path resource `resource`, folder by
// folder in listing order, and returns their number. Changes the current
// folder to each folder scanned; folders that cannot be entered are skipped.
// With "MacroPath" undefined: "macropath not defined", no registry, 0. With no
// file found and `quiet` 0: "No macro files found in directory
// '%s'\nPlease check 'macropath' in file 'korvanrc'." with the whole
// "MacroPath" value.
int ScanMacroPath(const char* resource, int quiet);

// Reads the headers of the first `count` entries, keeps the good ones at the
// front of the registry, ends the registry after them and returns their
// number.
// provisional: the header reader comes with the macro language and the
// analysis menu-identifier table; until then every scanned file is kept with
// its path only (no title, menu slot 0, view type -1), so no lookup by view
// type finds it.
int LoadMacroHeaders(int count);

// Orders the first `count` entries, stably: entries with a sort key first, in
// ascending byte order of their keys, then those without one.
void SortMacroRegistry(int count);

// Scans the folders of `resource`, then reads and sorts the headers. Returns 1
// when the scan found no file (the registry is then empty), else 0.
int ReloadMacroFiles(int quiet, const char* resource);

// Frees the registry; it no longer exists.
void FreeMacroRegistry();

// Frees what the report macros keep for the whole run (end of the program):
// the registry.
// provisional: the macro string store and the legend texts come with the macro
// language and are not freed here yet.
void FreeMacroData();

// The index of the first registry entry whose title equals `title` exactly,
// or -1 (also for a null title or without registry).
int FindMacroByTitle(const char* title);

// The index of the first registry entry whose path holds `name` at its start
// or right after a folder separator, or -1 (also for a null or empty name or
// without registry).
int FindMacroByFileName(const char* name);

// ---------------------------------------------------------------------------
// Result pages (resultpage.cpp)
// ---------------------------------------------------------------------------

// Runs the macro of registry entry `index` into a new page, which the caller
// frees with FreeResultPage; null when no page was made.
// provisional: the macro language is not built yet, so no macro runs: the
// message "Report macro '%s' cannot be run in this version" with the macro's
// path and null.
ResultPage* ExecuteMacro(int index, void* parent);
