// The GUI platform's services to the core: the settings read from korvanrc and
// the option defaults. The App functions are declared in gui/app.h.
#pragma once

#include "store/store.h"

// provisional: only the three case folders, always empty; ReadSettingsFile and
// the other settings (help, windows, fonts, paths) come with the settings file.
// The settings of the process, filled once at start-up from korvanrc.
struct AppSettingsRecord {
    char UserCaseDir[2048];    // the user's case folder; empty: none
    char CompanyCaseDir[2048]; // the company case folder; empty: none
    char DataBankDir[2048];    // the data bank (general) folder; empty: none
};
extern AppSettingsRecord AppSettings;

// The IT_GENERAL item kept by the option-defaults code, or null; a new case
// gets a deep copy of it as its options item.
extern Handle OptionsDefaultsItem;
