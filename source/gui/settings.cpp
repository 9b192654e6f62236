// The process-wide settings record.
#include "gui/gui.h"

AppSettingsRecord AppSettings{};
