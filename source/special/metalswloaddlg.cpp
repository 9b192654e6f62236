// The local-load settings dialog METALSWLOADDLG of metal sandwich plates: the
// analysis approach, the allowed permanent deflection and the application
// areas of point and line loads that the local-load analysis reads.
#include "special/metalsandwichdlg_internal.h"
#include "special/special.h"

#include "gui/gui.h"

#include <cfloat>

namespace {

enum MetalSwLoadControl : int {
    ID_PERMDEFL = 1094, ID_DNV = 1095, ID_ALLOWED = 1098, ID_C_A = 1096, ID_C_B = 1097, ID_C_X = 1179,
    ID_C_Y = 1180, ID_U_C_A = 1099, ID_U_C_B = 1100, ID_U_C_X = 1181, ID_U_C_Y = 1182,
};

constexpr int HELPID_METALSANDWICHPOINTLOAD = 191;

// Plate load kinds (VRTL_Type bits).
constexpr int POINT_LOADS = 0x1;
constexpr int LINE_LOAD_X = 0x2;
constexpr int LINE_LOAD_Y = 0x4;

// The item type of the object that opened the dialog.
int Opener = 0;

bool Defined(double value)
{
    return value != DBL_MAX && value != -DBL_MAX;
}

Handle Options()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

// The load kinds of the plate loads of the case.
int PresentLoadKinds()
{
    int kinds = 0;
    for (Handle item = CurrentCase != nullptr ? FirstChild(CurrentCase) : nullptr; item != nullptr; item = item->next)
        if (item->type == IT_PLATELOAD)
            kinds |= GetItemIntVar(item, VRTL_Type);
    return kinds;
}

struct AreaField {
    int id, unit, var;
};
constexpr AreaField AreaFields[] = {
    {ID_C_A, ID_U_C_A, VRG_MS_c_a},
    {ID_C_B, ID_U_C_B, VRG_MS_c_b},
    {ID_C_X, ID_U_C_X, VRG_MS_c_x},
    {ID_C_Y, ID_U_C_Y, VRG_MS_c_y},
};

void ShowApproach(kvDialog* dialog, int approach)
{
    AppSetCheck(dialog, ID_PERMDEFL, approach == 0);
    AppSetCheck(dialog, ID_DNV, approach == 1);
    DlgEnable(dialog, ID_ALLOWED, approach == 0);
}

void InitMetalSwLoadDialog(kvDialog* dialog)
{
    const int kinds = PresentLoadKinds();
    ShowApproach(dialog, CurrentCase != nullptr ? GetItemIntVar(CurrentCase, VRG_MS_approach) : 0);
    Handle options = Options();
    DlgSetEditDouble(dialog, ID_ALLOWED, QC_PLAIN, options ? GetItemDoubleVar(VRG_MS_deflection, options) : DBL_MAX);
    const char* unit = GetUnitLabel(QC_LENGTH);
    for (const AreaField& field : AreaFields) {
        DlgSetEditDouble(dialog, field.id, QC_LENGTH, options ? GetItemDoubleVar(field.var, options) : DBL_MAX);
        DlgSetLabelText(dialog, field.unit, unit);
    }
    const bool point = (kinds & POINT_LOADS) != 0;
    for (int id : {ID_C_A, ID_C_B, ID_U_C_A, ID_U_C_B})
        DlgEnable(dialog, id, point);
    for (int id : {ID_C_X, ID_U_C_X})
        DlgEnable(dialog, id, (kinds & LINE_LOAD_Y) != 0);
    for (int id : {ID_C_Y, ID_U_C_Y})
        DlgEnable(dialog, id, (kinds & LINE_LOAD_X) != 0);
}

int ApproachOfRadios(kvDialog* dialog)
{
    return DlgIsChecked(dialog, ID_DNV) ? 1 : 0;
}

bool Refuse(kvDialog* dialog, int id, const char* message)
{
    DlgReportField(dialog, id, message);
    return false;
}

// The field ids of the settings in the order CheckMetalSwLoadSettings names
// them.
constexpr int SettingFields[5] = {ID_ALLOWED, ID_C_A, ID_C_B, ID_C_X, ID_C_Y};

bool ValidateMetalSwLoadDialog(kvDialog* dialog)
{
    Handle load = CurrentCase != nullptr ? GetCurrentItem(IT_PLATELOAD) : nullptr;
    const int kinds = load != nullptr ? GetItemIntVar(load, VRTL_Type) : 0;
    const int approach = DlgIsChecked(dialog, ID_PERMDEFL) ? 0 : 1;
    double ratio = DBL_MAX;
    if (approach == 0) {
        ratio = DlgGetEditDouble(dialog, ID_ALLOWED, QC_PLAIN, FieldReport::Silent);
        if (ratio == -DBL_MAX)
            return Refuse(dialog, ID_ALLOWED, "Allowed range: 0 < delta/h <= 1");
    }
    double areas[4] = {0.0, 0.0, 0.0, 0.0};
    const bool needed[4] = {(kinds & POINT_LOADS) != 0, (kinds & POINT_LOADS) != 0, (kinds & LINE_LOAD_Y) != 0,
                            (kinds & LINE_LOAD_X) != 0};
    for (int k = 0; k < 4; ++k) {
        if (!needed[k])
            continue;
        areas[k] = DlgGetEditDouble(dialog, SettingFields[k + 1], QC_LENGTH, FieldReport::Silent);
        if (areas[k] == -DBL_MAX)
            return false;
    }
    int field = 0;
    const char* message = CheckMetalSwLoadSettings(approach, ratio, areas, kinds,
                                                   CurrentCase != nullptr ? GetCurrentItem(IT_PLATE) : nullptr, &field);
    return message == nullptr || Refuse(dialog, SettingFields[field], message);
}

// An area or the deflection as the dialog would store it (empty: undefined).
double FieldValue(kvDialog* dialog, int id, QuantityCode quantity)
{
    const double value = DlgGetEditDouble(dialog, id, quantity, FieldReport::Silent);
    return Defined(value) ? value : DBL_MAX;
}

// Whether the settings of the dialog differ from the stored ones.
bool LocalLoadSettingsChanged(kvDialog* dialog)
{
    Handle options = Options();
    if (options == nullptr)
        return false;
    if (ApproachOfRadios(dialog) != GetItemIntVar(CurrentCase, VRG_MS_approach))
        return true;
    if (FieldValue(dialog, ID_ALLOWED, QC_PLAIN) != GetItemDoubleVar(VRG_MS_deflection, options))
        return true;
    for (const AreaField& field : AreaFields)
        if (FieldValue(dialog, field.id, QC_LENGTH) != GetItemDoubleVar(field.var, options))
            return true;
    return false;
}

// The plate FE results depend on the settings: deleted when new settings are
// stored, never for an OK the validation refuses.
void ClearResultsIfLocalLoadChanged(kvDialog* dialog)
{
    if (!LocalLoadSettingsChanged(dialog))
        return;
    DeleteStoreItemsOfType(IT_PFEARES);
    DeleteStoreItemsOfType(IT_PFEAMULTI);
    ResetMetalSandwichResults();
}

void StoreMetalSwLoadDialog(kvDialog* dialog)
{
    Handle options = Options();
    if (options == nullptr)
        return;
    SetItemIntVar(VRG_MS_approach, ApproachOfRadios(dialog), CurrentCase);
    SetItemDoubleVar(FieldValue(dialog, ID_ALLOWED, QC_PLAIN), VRG_MS_deflection, options);
    for (const AreaField& field : AreaFields)
        SetItemDoubleVar(FieldValue(dialog, field.id, QC_LENGTH), field.var, options);
}

} // namespace

const char* CheckMetalSwLoadSettings(int approach, double deflection, const double areas[4], int kinds, Handle plate,
                                     int* field)
{
    auto refuse = [field](int which, const char* message) {
        if (field != nullptr)
            *field = which;
        return message;
    };
    if (approach == 0) {
        if (deflection == DBL_MAX)
            return refuse(0, "Delta/h must be defined");
        if (!(deflection > 0.0 && deflection <= 1.0))
            return refuse(0, "Allowed range: 0 < delta/h <= 1");
    }
    const bool point = (kinds & POINT_LOADS) != 0;
    const bool needed[4] = {point, point, (kinds & LINE_LOAD_Y) != 0, (kinds & LINE_LOAD_X) != 0};
    for (int k = 0; k < 4; ++k)
        if (needed[k] && !Defined(areas[k]))
            return refuse(k + 1, "Load application area must be defined");
    const double ca = areas[0], cb = areas[1], cx = areas[2], cy = areas[3];
    if (point && plate != nullptr &&
        (ca / GetItemDoubleVar(VRT_a, plate) >= 0.5 || cb / GetItemDoubleVar(VRT_b, plate) >= 0.5))
        return refuse(1, "Requirement for load application area: c_a/a < 0.5 and c_b/b < 0.5");
    const char* lamName = plate != nullptr ? GetItemStringVar(VRT_Lam, plate) : nullptr;
    Handle laminate = lamName != nullptr && lamName != NullText ? FindItemByTypeName(IT_LAMINATE, lamName) : nullptr;
    if (laminate == nullptr)
        return nullptr;
    const int kind = GetItemIntVar(laminate, VRL_MS_CoreType);
    if (kind < MSCT_I || kind > MSCT_Z)
        return nullptr;
    const bool single = kind == MSCT_O || kind == MSCT_V;
    const double limit = (single ? 1.0 : 2.0) * GetItemDoubleVar(VRL_MS_p, laminate);
    if (needed[3] && cy > limit)
        return refuse(4, single ? "Requirement for load application area: c_y <= p"
                                : "Requirement for load application area: c_y <= 2p");
    if (needed[2] && cx > limit)
        return refuse(3, single ? "Requirement for load application area: c_x <= p"
                                : "Requirement for load application area: c_x <= 2p");
    if (point && (ca > limit || cb > limit))
        return refuse(1, single ? "Requirement for load application area: c_a <= p and c_b <= p"
                                : "Requirement for load application area: c_a <= 2p and c_b <= 2p");
    return nullptr;
}

int CheckStoredMetalSwLoadSettings()
{
    Handle options = Options();
    Handle plate = CurrentCase != nullptr ? GetCurrentItem(IT_PLATE) : nullptr;
    Handle load = CurrentCase != nullptr ? GetCurrentItem(IT_PLATELOAD) : nullptr;
    const char* lamName = plate != nullptr ? GetItemStringVar(VRT_Lam, plate) : nullptr;
    Handle laminate = lamName != nullptr && lamName != NullText ? FindItemByTypeName(IT_LAMINATE, lamName) : nullptr;
    const int kinds = load != nullptr ? GetItemIntVar(load, VRTL_Type) : 0;
    if (options == nullptr || laminate == nullptr || GetItemIntVar(laminate, VRL_Type) != 3 ||
        (kinds & (POINT_LOADS | LINE_LOAD_X | LINE_LOAD_Y)) == 0)
        return 1;
    const double areas[4] = {GetItemDoubleVar(VRG_MS_c_a, options), GetItemDoubleVar(VRG_MS_c_b, options),
                             GetItemDoubleVar(VRG_MS_c_x, options), GetItemDoubleVar(VRG_MS_c_y, options)};
    const char* message = CheckMetalSwLoadSettings(GetItemIntVar(CurrentCase, VRG_MS_approach),
                                                   GetItemDoubleVar(VRG_MS_deflection, options), areas, kinds, plate,
                                                   nullptr);
    if (message == nullptr)
        return 1;
    AppMessage(nullptr, "Metal sandwich point/line load settings: %s. The plate analysis is not run.", message);
    return 0;
}

const ControlTemplate MetalSwLoadControls[] = {
    {CT_GROUPBOX, -1, nullptr, 4, 4, 212, 50, 0, "Analysis approach"},
    {CT_RADIOBUTTON, ID_PERMDEFL, "DLG_PERMDEFL", 10, 16, 100, 12, 0, "Permanent deflection"},
    {CT_RADIOBUTTON, ID_DNV, "DLG_DNV", 10, 34, 100, 12, 0, "DNV wheel load"},
    {CT_LABEL, -1, nullptr, 112, 16, 100, 10, 0, "Allowed deflection delta/h"},
    {CT_EDIT, ID_ALLOWED, "DLG_ALLOWED", 112, 30, 60, 13, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 4, 58, 212, 50, 0, "Point load application area"},
    {CT_LABEL, -1, nullptr, 10, 72, 24, 10, 0, "c_a"},
    {CT_EDIT, ID_C_A, "DLG_C_A", 38, 70, 60, 13, 0, nullptr},
    {CT_LABEL, ID_U_C_A, "DLG_UNIT_C_A", 102, 72, 40, 10, 0, ""},
    {CT_LABEL, -1, nullptr, 10, 90, 24, 10, 0, "c_b"},
    {CT_EDIT, ID_C_B, "DLG_C_B", 38, 88, 60, 13, 0, nullptr},
    {CT_LABEL, ID_U_C_B, "DLG_UNIT_C_B", 102, 90, 40, 10, 0, ""},
    {CT_GROUPBOX, -1, nullptr, 4, 112, 212, 50, 0, "Line load application area"},
    {CT_LABEL, -1, nullptr, 10, 126, 24, 10, 0, "c_x"},
    {CT_EDIT, ID_C_X, "DLG_C_X", 38, 124, 60, 13, 0, nullptr},
    {CT_LABEL, ID_U_C_X, "DLG_UNIT_C_X", 102, 126, 40, 10, 0, ""},
    {CT_LABEL, -1, nullptr, 10, 144, 24, 10, 0, "c_y"},
    {CT_EDIT, ID_C_Y, "DLG_C_Y", 38, 142, 60, 13, 0, nullptr},
    {CT_LABEL, ID_U_C_Y, "DLG_UNIT_C_Y", 102, 144, 40, 10, 0, ""},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 76, 168, 44, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 124, 168, 44, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 172, 168, 44, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

int HandleMetalSwLoadDlg(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Opener = static_cast<int>(value);
        InitMetalSwLoadDialog(dialog);
        break;
    case ID_PERMDEFL:
    case ID_DNV:
        if (value == EV_CLICKED)
            ShowApproach(dialog, code == ID_DNV ? 1 : 0);
        break;
    case DLG_OK:
        if (ValidateMetalSwLoadDialog(dialog)) {
            ClearResultsIfLocalLoadChanged(dialog);
            StoreMetalSwLoadDialog(dialog);
            AppSetEndCode(dialog, DLG_OK);
        }
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_METALSANDWICHPOINTLOAD);
        break;
    default:
        break;
    }
    return 0;
}
