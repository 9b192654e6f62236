// Internals of the beam and cross-section dialogs: the working copy of an
// object editor, the data marks and a text variable as a string.
#pragma once

#include "beam/beam.h"

#include <string>

// The dialog's working copy of the current item of the type becomes current
// and `stored` the item it copies; false, with the dialog ended (112) after
// a message, when there is no item or no copy can be made.
bool OpenWorkingCopy(kvDialog* dialog, int type, Handle& stored);

// The label shows the text of TXI_GEN_DATAMARK_YES when the data is present,
// else that of TXI_GEN_DATAMARK_NO.
void SetBeamDataMark(kvDialog* dialog, int id, bool present);

// The item's text variable, empty when it is not set or the item is null.
std::string TextOf(int var, Handle item);

extern const DialogTemplate CrossSectionTemplates[];
extern const DialogTemplate LayoutTemplates[];
extern const DialogTemplate BeamLoadTemplates[];
extern const DialogTemplate BeamSpecTemplates[];
