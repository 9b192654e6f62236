// The range dialog ANGLEDLG: from, to and step of the theta (or p) range of a
// behaviour or load-response study, checked before they are accepted.
#include "analysis/analysis.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace {

constexpr int FromId = 358;
constexpr int ToId = 359;
constexpr int StepId = 360;
constexpr int ParameterRole = 3;

// The range ANGLEDLG edits (modal: one at a time), its copy taken at
// opening, and the item type and role the caller recorded.
BehaviorParamRange* EditedRange = nullptr;
BehaviorParamRange OpeningRange = {0.0, 0.0, 0.0};
int RangeItemType = IT_LAMINATE;
int RangeRole = 0;

std::string RangeTitle()
{
    std::string title;
    if (RangeItemType == IT_PLY)
        title = "Ply theta range";
    else if (RangeItemType == IT_THETA_LAMINATE)
        title = "Theta-layer orientation range";
    else if (RangeItemType == IT_P_LAMINATE)
        title = "P-layers proportion range";
    else
        title = "Laminate orientation range";
    title += RangeRole == ParameterRole ? " (parameter)" : " (variable)";
    return title;
}

// Refuses a from or to outside [low, high]: from first.
int CheckLimits(kvDialog* dialog, double low, double high, const char* message)
{
    const bool fromOut = EditedRange->from < low || EditedRange->from > high;
    if (!fromOut && EditedRange->to >= low && EditedRange->to <= high)
        return 1;
    AppMessage(dialog, "%s", message);
    DlgSetFocus(dialog, fromOut ? FromId : ToId);
    return 0;
}

} // namespace

int ValidateAngleRange(kvDialog* dialog)
{
    if (EditedRange == nullptr)
        return 0;
    const int ids[3] = {FromId, ToId, StepId};
    double* cells[3] = {&EditedRange->from, &EditedRange->to, &EditedRange->step};
    for (int k = 0; k < 3; ++k)
        *cells[k] = DlgGetEditDouble(dialog, ids[k], QC_PLAIN, FieldReport::Silent);
    for (int k = 0; k < 3; ++k) {
        if (*cells[k] == -DBL_MAX) {
            DlgGetEditDouble(dialog, ids[k], QC_PLAIN, FieldReport::Report);
            return 0;
        }
        if (*cells[k] == DBL_MAX) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
            DlgSetFocus(dialog, ids[k]);
            return 0;
        }
    }
    if (EditedRange->from > EditedRange->to) {
        AppMessage(dialog, "Lower limit must be smaller than upper limit");
        DlgSetFocus(dialog, FromId);
        return 0;
    }
    const double span = EditedRange->to - EditedRange->from;
    if (EditedRange->step < span / 1000.0 || EditedRange->step > span) {
        AppMessage(dialog, "Step out of range (%.1f ... %.1f)", std::ceil(span / 1000.0 * 10.0) / 10.0, span);
        DlgSetFocus(dialog, StepId);
        return 0;
    }
    switch (RangeItemType) {
    case IT_PLY:
        return CheckLimits(dialog, 0.0, 90.0, "Angle must be in range 0° ... 90°");
    case IT_LAMINATE:
    case IT_THETA_LAMINATE:
    case IT_MS_LAMINATE:
        return CheckLimits(dialog, -90.0, 90.0, "Angle must be in range -90° ... 90°");
    case IT_P_LAMINATE:
        return CheckLimits(dialog, 0.0, 100.0, "P-laminate proportion must be in range 0 % ... 100 %");
    default:
        return 1;
    }
}

int AngleDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        EditedRange = reinterpret_cast<BehaviorParamRange*>(value);
        OpeningRange = *EditedRange;
        AppSetWindowTitle(dialog, RangeTitle().c_str());
        DlgSetEditDouble(dialog, FromId, QC_PLAIN, EditedRange->from);
        DlgSetEditDouble(dialog, ToId, QC_PLAIN, EditedRange->to);
        DlgSetEditDouble(dialog, StepId, QC_PLAIN, EditedRange->step);
        return 0;
    case DLG_OK:
        if (ValidateAngleRange(dialog) == 1)
            AppSetEndCode(dialog, DLG_OK);
        return 0;
    case DLG_CANCEL:
    case MSG_CLOSE:
        *EditedRange = OpeningRange;
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

int RunAngleRangeDialog(void* parent, BehaviorParamRange* range, int itemType, int role)
{
    RangeItemType = itemType;
    RangeRole = role;
    const int closed = AppRunDialog(static_cast<kvWidget*>(parent), "ANGLEDLG", AngleDlgProc,
                                    reinterpret_cast<intptr_t>(range));
    EditedRange = nullptr;
    return closed;
}
