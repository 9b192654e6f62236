// The moisture diffusion specification dialog's control ids and entry points,
// shared with its tests.
#pragma once

#include "special/moisture_internal.h"

#include <vector>

enum MoistureDialogControl : int {
    MD_CB_LAM1 = 800,
    MD_RB_DRY,
    MD_RB_SAT,
    MD_UNIFORM1,
    MD_TT_1,
    MD_TB_1,
    MD_PHIT_1,
    MD_PHIB_1,
    MD_RB_multiple,
    MD_RB_NONE,
    MD_COMBO1,
    MD_TIME,
    MD_TT_N,
    MD_TB_N,
    MD_PHIT_N,
    MD_PHIB_N,
    MD_UNIFORM2,
    MD_ADD,
    MD_DELETE,
    MD_INFO1,
    MD_RB_DL,
    MD_RB_FU,
    MD_UNIFORM3,
    MD_TT_E,
    MD_TB_E,
    MD_PHIT_E,
    MD_PHIB_E,
    MD_RESULTMACRO,
    MD_TXT,
    MD_TXT1, MD_TXT2, MD_TXT3, MD_TXT4, MD_TXT5, MD_TXT6, MD_TXT7, MD_TXT8, MD_TXT9, MD_TXT10, MD_TXT11,
    MD_TXT12, MD_TXT13, MD_TXT29,
    MD_UNIT1, MD_UNIT2, MD_UNIT3, MD_UNIT4, MD_UNIT5, MD_UNIT6, MD_UNIT7, MD_UNIT8, MD_UNIT9, MD_UNIT10,
    MD_UNIT11, MD_UNIT12, MD_UNIT13,
};

// The procedure of LAMOISTUREDIFFDLG.
int HandleMoistureDiffusionDlg(kvDialog* dialog, int code, intptr_t value);

// The open LAMOISTUREDIFFDLG, or null.
kvDialog* MoistureDiffusionDialog();

// The next opening counts as the first of the program run: the record is
// initialised again (for tests).
void ForgetMoistureDialogOpening();

// The opener of analysis kind 60. 1 when the dialog stays open.
int OpenMoistureDiffusionSpecDialog(int row, kvWidget* parent, int itemClass);

// Registers the template and the opener of kind 60.
void RegisterMoistureDialogTemplates();
