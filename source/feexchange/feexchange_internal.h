// What the files of source/feexchange share among themselves: the
// registration of each file's dialog templates.
#pragma once

void RegisterFeUnitsDialog();
void RegisterFeExportDialogs();
void RegisterFeImportDialogs();
void RegisterAbaqusDialog();
