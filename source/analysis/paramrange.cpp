// The range dialog PARARANGEDLG: from, to and step of a fibre-fraction or
// directionality range in percent, checked field by field; the record it
// edits changes only when every field is accepted.
#include "analysis/analysis.h"

#include "gui/app.h"
#include "laminate/laminate.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace {

#define LABEL(id, text, x, y, width) {CT_LABEL, id, "DLG_LABEL", x, y, width, 8, 0, text}
#define EDIT(id, x, y) {CT_EDIT, id, "DLG_EDIT", x, y, 60, 12, 0, nullptr}
#define BUTTON(id, text, x, y) {CT_PUSHBUTTON, id, "DLG_BUTTON", x, y, 50, 14, 0, text}

const ControlTemplate RangeControls[] = {
    LABEL(-1, "From", 8, 10, 30),
    EDIT(DLG_FROM, 42, 8),
    LABEL(DLG_UNIT_FROM, "", 106, 10, 20),
    LABEL(-1, "To", 8, 26, 30),
    EDIT(DLG_TO, 42, 24),
    LABEL(DLG_UNIT_TO, "", 106, 26, 20),
    LABEL(-1, "Step", 8, 42, 30),
    EDIT(DLG_STEP, 42, 40),
    LABEL(DLG_UNIT_STEP, "", 106, 42, 20),
    BUTTON(DLG_OK, "OK", 20, 62),
    BUTTON(DLG_CANCEL, "Cancel", 76, 62),
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

#undef LABEL
#undef EDIT
#undef BUTTON

const DialogTemplate RangeTemplates[] = {
    {"PARARANGEDLG", "Envelope parameter range", RangeControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Refuses a field: the message after its label, the focus on it.
int Refuse(kvDialog* dialog, int id, const std::string& message)
{
    DlgReportField(dialog, id, message.c_str());
    return 0;
}

int RefuseOutOfRange(kvDialog* dialog, int id)
{
    return Refuse(dialog, id, FormatTxiText(TXI_FMT_OUT_OF_RANGE, 0.0, 100.0, "(%)"));
}

// Reads and checks the three fields in order; on success stores them in the
// range and returns 1, otherwise reports the first field at fault and
// returns 0 with the range unchanged.
int StoreRange(kvDialog* dialog, ParameterRange* range)
{
    const double from = DlgGetEditDouble(dialog, DLG_FROM, QC_PLAIN, FieldReport::Report);
    if (from == -DBL_MAX)
        return 0;
    if (from < 0.0 || from > 100.0)
        return RefuseOutOfRange(dialog, DLG_FROM);
    const double to = DlgGetEditDouble(dialog, DLG_TO, QC_PLAIN, FieldReport::Report);
    if (to == -DBL_MAX)
        return 0;
    if (to == DBL_MAX)
        return RefuseOutOfRange(dialog, DLG_TO);
    if (to == from)
        return Refuse(dialog, DLG_FROM, FormatTxiText(TXI_GEN_INVALID_TO));
    if (to < 0.0 || to > 100.0)
        return RefuseOutOfRange(dialog, DLG_TO);
    const double step = DlgGetEditDouble(dialog, DLG_STEP, QC_PLAIN, FieldReport::Report);
    if (step == -DBL_MAX)
        return 0;
    if (step != DBL_MAX && (step == 0.0 || std::fabs(step) > std::fabs(to - from)))
        return Refuse(dialog, DLG_STEP, FormatTxiText(TXI_GEN_INVALID_STEP));
    range->from = from;
    range->to = to;
    range->step = step;
    return 1;
}

} // namespace

int ParameterRangeDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        auto* range = reinterpret_cast<ParameterRange*>(value);
        AppSetDialogData(dialog, range);
        DlgSetEditDouble(dialog, DLG_FROM, QC_PLAIN, range->from);
        DlgSetEditDouble(dialog, DLG_TO, QC_PLAIN, range->to);
        DlgSetEditDouble(dialog, DLG_STEP, QC_PLAIN, range->step);
        if (range->kind == 1.0)
            AppSetWindowTitle(AnyWidget(dialog), "Volume/weight fraction range");
        else if (range->kind == 2.0)
            AppSetWindowTitle(AnyWidget(dialog), "Directionality range");
        return 0;
    }
    case DLG_OK:
        if (StoreRange(dialog, static_cast<ParameterRange*>(AppGetDialogData(dialog))))
            AppSetEndCode(dialog, DLG_OK);
        return 0;
    case DLG_CANCEL:
    case MSG_CLOSE:
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

void RegisterParameterRangeDialog()
{
    AppRegisterDialogTemplates(RangeTemplates);
}
