// The analysis options dialog LAMADLG, which edits the failure criterion of
// each ply class, the recovery plane, the safety and stability factors, the
// DLF base and the FE mesh settings of the options item, and its parameter
// dialog FAILFUNCPARAMDLG for the Tsai-Wu, Puck and LaRC03 criteria.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "failure/failure.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "store/store.h"

#include <cfloat>

namespace {

// Moves the analysis options between the options item and two dialogs, mostly by walking tables
// that pair a control with its option variable. LAMADLG loads its controls on MSG_INIT and writes
// them back in StoreOptions, after which FinishOptions refreshes the dependent text and the
// defaults. The DLF base is the exception: its buttons write at once, and Cancel restores the
// value remembered at opening. FAILFUNCPARAMDLG follows the same table scheme but stores into the
// options item on its own OK.
constexpr int ParametersId = 1319;
constexpr int TopBottomId = 190;
constexpr int MidplaneId = 193;
constexpr int StressBasedId = 196;
constexpr int StrainBasedId = 197;
constexpr int WrinklingId = 601;
constexpr int ShellStiffenersId = 1495;
constexpr int AutomaticMeshId = 1494;
constexpr int DefaultsId = 530;
constexpr int StoreOnlyValue = 4; // OK that stores without ending the dialog
constexpr int HelpFpfOptions = 63;
constexpr int HelpPuckParameters = 199;

// One ply class: its criterion combo, class bit and the two option
// variables that hold its choice.
struct CriterionClass {
    int comboId;
    uint32_t classBit;
    // Holds the criterion's number as FailureCriterionAt takes it, not its position in the combo;
    // the ordinal functions convert between the two using the class bit.
    int indexVar;
    int nameVar;
};

const CriterionClass CriterionClasses[] = {
    {1316, 0x20, VRG_FFuncNUD, VRG_FailureFuncUD}, {1317, 0x1, VRG_FFuncN, VRG_FailureFunc},
    {527, 0x4, VRG_FFuncNH, VRG_FailureFuncH},     {1318, 0x40, VRG_FFuncNCH, VRG_FailureFuncCH},
    {1311, 0x2, VRG_FFuncNC, VRG_FailureFuncC},    {1334, 0x80, VRG_FFuncNADH, VRG_FailureFuncADH},
};

// The mesh and substep combos: the option variable stores the entry's
// position.
struct PositionCombo {
    int comboId;
    int var;
    const char* const* entries;
};

// These lists end with a null pointer, and the options keep only the zero-based position: 2 for
// VRG_CylNHoop means "120". Inserting or reordering entries changes the meaning of positions
// already stored.
const char* const HoopElements[] = {"40", "80", "120", "160", "200", "240", "280", nullptr};
const char* const LongSideElements[] = {"40", "80", "120", "160", "200", nullptr};
// The step changes from 0.1 to 1 at "1.0", which is position 9; position 10 is "2.0".
const char* const AspectRatios[] = {"0.1",  "0.2",  "0.3",  "0.4",  "0.5",  "0.6",  "0.7",  "0.8",  "0.9",  "1.0",
                                    "2.0",  "3.0",  "4.0",  "5.0",  "6.0",  "7.0",  "8.0",  "9.0",  "10.0", "11.0",
                                    "12.0", "13.0", "14.0", "15.0", "16.0", "17.0", "18.0", "19.0", "20.0", nullptr};
const char* const Substeps[] = {"1", "3", "5", "10", "20", nullptr};

const PositionCombo PositionCombos[] = {
    {1439, VRG_PanelNElem, LongSideElements}, {1484, VRG_PanelAspRatio, AspectRatios},
    {1437, VRG_CylNHoop, HoopElements},       {1438, VRG_CylAspRatio, AspectRatios},
    {1483, VRG_NL_substeps, Substeps},
};

// The factors in the order they are read and checked.
struct FactorField {
    int editId;
    int var;
    double minimum;
    bool strict; // minimum excluded
    const char* message;
};

// StoreOptions sizes its value array and loops for exactly four rows, so a change in the number of
// rows must be made there too.
const FactorField Factors[] = {
    {198, VRG_FoSc, 0.0, true, "FoS^c must be > 0"},
    {341, VRG_FoSv, 1.0, false, "FoS^v must be >= 1"},
    {602, VRG_SF_l, 1.0, false, "SF_l must be >= 1"},
    {905, VRG_SF_g, 1.0, false, "SF_g must be >= 1"},
};

// The DLF base at opening, put back by Cancel.
int OpeningDlfBase = 0;

int OptionInt(int var)
{
    Handle options = OptionsItem();
    return options != nullptr ? GetItemIntVar(options, var) : 0;
}

void SetOptionInt(int var, int value)
{
    if (Handle options = OptionsItem())
        SetItemIntVar(var, value, options);
}

// Also runs again when a MSG_INIT is posted after the defaults dialog, which is why each criterion
// combo is cleared before it is filled.
void InitOptionsDialog(kvDialog* dialog)
{
    Handle options = OptionsItem();
    BuildFailureCriterionLists();
    // DBL_MAX stands for an empty field, here and when the fields are read back.
    for (const FactorField& factor : Factors)
        DlgSetEditDouble(dialog, factor.editId, QC_FACTOR,
                         options != nullptr ? GetItemDoubleVar(factor.var, options) : DBL_MAX);
    for (const CriterionClass& criterionClass : CriterionClasses) {
        const Array* names = GetFailureCriterionList(criterionClass.classBit);
        kvWidget* combo = AppGetControl(dialog, criterionClass.comboId);
        AppCombo_Clear(combo);
        for (int i = 0; names != nullptr && i < names->count; ++i)
            AppCombo_Insert(GetStringArrayElem(names, i), combo, -1);
        const char* name = options != nullptr ? GetItemStringVar(criterionClass.nameVar, options) : nullptr;
        // The stored name decides the selection. The stored number is used only when that name is
        // not found in the class.
        int position = FindFailureCriterionOrdinal(name, criterionClass.classBit);
        if (position < 0)
            position = GetFailureCriterionOrdinal(OptionInt(criterionClass.indexVar), criterionClass.classBit);
        AppCombo_SetIndex(combo, position);
    }
    for (const PositionCombo& combo : PositionCombos)
        FillComboWithTexts(dialog, combo.comboId, combo.entries, OptionInt(combo.var));
    AppSetCheck(dialog, AutomaticMeshId, OptionInt(VRG_CM_auto) != 0);
    AppSetCheck(dialog, ShellStiffenersId, OptionInt(VRG_PanelShellModStf) != 0);
    const int midplane = OptionInt(VRG_StressPlaneM) != 0;
    AppSetCheck(dialog, TopBottomId, !midplane);
    AppSetCheck(dialog, MidplaneId, midplane);
    // Remembered for Cancel, since the base is written as soon as one of its buttons is pressed.
    OpeningDlfBase = OptionInt(VRG_DLFBase);
    AppSetCheck(dialog, StressBasedId, OpeningDlfBase == 1);
    AppSetCheck(dialog, StrainBasedId, OpeningDlfBase != 1);
    AppSetCheck(dialog, WrinklingId, OptionInt(VRG_Wrinkling) != 0);
}

// Reads and stores the entries; 1 when every factor passed (then everything
// is stored), 0 after the message of the first refused one.
int StoreOptions(kvDialog* dialog)
{
    Handle options = OptionsItem();
    // With nothing to store into, the result still counts as success, so OK can end the dialog.
    if (options == nullptr)
        return 1;
    SetItemIntVar(VRG_PanelShellModStf, DlgIsChecked(dialog, ShellStiffenersId), options);
    double values[4];
    // All four factors are read before the first range check, and none is written until all have
    // passed. -DBL_MAX marks an entry that could not be read; FieldReport::Report leaves the
    // message to the reading function.
    for (int k = 0; k < 4; ++k) {
        values[k] = DlgGetEditDouble(dialog, Factors[k].editId, QC_FACTOR, FieldReport::Report);
        if (values[k] == -DBL_MAX)
            return 0;
    }
    for (int k = 0; k < 4; ++k) {
        const FactorField& factor = Factors[k];
        // An empty field must be excluded explicitly, because DBL_MAX would satisfy either
        // comparison. A zero FoS^c is refused as its minimum is excluded, whereas 1 is accepted
        // for the other three.
        const bool passes = values[k] != DBL_MAX &&
                            (factor.strict ? values[k] > factor.minimum : values[k] >= factor.minimum);
        if (!passes) {
            AppMessage(dialog, "%s", factor.message);
            DlgSetFocus(dialog, factor.editId);
            return 0;
        }
    }
    for (const CriterionClass& criterionClass : CriterionClasses) {
        const int index =
            GetFailureCriterionByOrdinal(DlgGetComboIndex(dialog, criterionClass.comboId), criterionClass.classBit);
        // When the combo position yields no criterion, the class keeps the number and name it
        // already has.
        if (index < 0)
            continue;
        SetItemIntVar(criterionClass.indexVar, index, options);
        // Name and number have to change together: InitOptionsDialog looks at the name first, so
        // an old name would win over the new number.
        if (const FailureCriterion* entry = FailureCriterionAt(index))
            SetItemStringVar(criterionClass.nameVar, options, entry->name);
    }
    for (int k = 0; k < 4; ++k)
        SetItemDoubleVar(values[k], Factors[k].var, options);
    SetItemIntVar(VRG_StressPlaneM, DlgIsChecked(dialog, MidplaneId), options);
    SetItemIntVar(VRG_Wrinkling, DlgIsChecked(dialog, WrinklingId), options);
    for (const PositionCombo& combo : PositionCombos)
        SetItemIntVar(combo.var, DlgGetComboIndex(dialog, combo.comboId), options);
    SetItemIntVar(VRG_CM_auto, DlgIsChecked(dialog, AutomaticMeshId), options);
    return 1;
}

// After OK: the parameter text, the case marked changed when options are
// saved with it, and the options that new cases copy.
void FinishOptions()
{
    FormatFailureParamsText();
    Handle options = OptionsItem();
    if (options == nullptr)
        return;
    if (GetItemIntVar(options, VRG_SaveCaseOpt) != 0) {
        MarkItemChanged(IT_CASE);
        AppPostRefresh();
    }
    // The old defaults are released only once a new copy exists; if copying fails they stay in
    // use.
    if (Handle copy = CopyItem(options)) {
        if (OptionsDefaultsItem != nullptr)
            FreeItem(OptionsDefaultsItem);
        OptionsDefaultsItem = copy;
    }
}

// The fields of FAILFUNCPARAMDLG in the order OK reads them.
struct ParameterField {
    int editId;
    int var;
    int partnerVar; // also receives the value (p_TT- is p_TT+ too); -1 none
    int rule;       // 0 none, 1 F_12*, 2 Puck, 3 alpha
};

// The order decides which faulty entry is reported first, as reading stops there. Rows with a
// partner write one entry to two variables: edit 1190 sets both VRG_pTTc_c and VRG_pTTt_c.
const ParameterField ParameterFields[] = {
    {181, VRG_Tsai_Wu_F_12, -1, 1},  {1188, VRG_pTIIt_c, -1, 2},          {1189, VRG_pTIIc_c, -1, 2},
    {1190, VRG_pTTc_c, VRG_pTTt_c, 2}, {1191, VRG_p_s_c, -1, 2},          {1192, VRG_p_M_c, -1, 2},
    {1193, VRG_pTIIt_g, -1, 2},       {1194, VRG_pTIIc_g, -1, 2},         {1195, VRG_pTTc_g, VRG_pTTt_g, 2},
    {1196, VRG_p_s_g, -1, 2},         {1197, VRG_p_M_g, -1, 2},           {1487, VRG_larc_alpha, -1, 3},
    {1012, VRG_larc_g, -1, 0},        {1486, VRG_larc_eta_t, -1, 0},      {1485, VRG_larc_eta_l, -1, 0},
};

// The message of a value that breaks its field's rule; null when it passes.
const char* ParameterRuleMessage(int rule, double value)
{
    // Fields with rule 0 may stay empty; DBL_MAX is then stored and shows as empty again at the
    // next opening.
    if (rule != 0 && value == DBL_MAX)
        return "Value must be given";
    // The limits differ in what they include: F_12* excludes both -1 and 1, the Puck values allow
    // 0 but not 1, and alpha allows both 0 and 90.
    switch (rule) {
    case 1:
        return value > -1.0 && value < 1.0 ? nullptr : "Allowed range: -1< F_12* <1";
    case 2:
        return value >= 0.0 && value < 1.0 ? nullptr : "Value must be in range 0 <= value < 1";
    case 3:
        return value >= 0.0 && value <= 90.0 ? nullptr : "Value must be in range 0 <= value <= 90";
    default:
        return nullptr;
    }
}

// Each field is read, checked and written before the next one is looked at. The first refused
// entry returns 0, which keeps the dialog open with the focus on that field.
int StoreFailureParams(kvDialog* dialog)
{
    Handle options = OptionsItem();
    for (const ParameterField& field : ParameterFields) {
        const double value = DlgGetEditDouble(dialog, field.editId, QC_FACTOR, FieldReport::Report);
        if (value == -DBL_MAX)
            return 0;
        if (const char* message = ParameterRuleMessage(field.rule, value)) {
            AppMessage(dialog, "%s", message);
            DlgSetFocus(dialog, field.editId);
            return 0;
        }
        // Without an options item the loop still checks the remaining fields, so wrong entries are
        // reported all the same.
        if (options == nullptr)
            continue;
        SetItemDoubleVar(value, field.var, options);
        if (field.partnerVar >= 0)
            SetItemDoubleVar(value, field.partnerVar, options);
    }
    return 1;
}

} // namespace

int OptionDlgCallback(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitOptionsDialog(dialog);
        return 0;
    case DLG_OK:
        // A refused entry keeps the dialog open. StoreOnlyValue also stops here, after storing, so
        // neither FinishOptions nor the end code follows.
        if (StoreOptions(dialog) == 0 || value == StoreOnlyValue)
            return 0;
        FinishOptions();
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    case TopBottomId:
    case MidplaneId:
        // Sets both buttons from the one pressed so that exactly one is checked. The choice
        // reaches the options item only through StoreOptions, which reads the midplane button.
        AppSetCheck(dialog, TopBottomId, code == TopBottomId);
        AppSetCheck(dialog, MidplaneId, code == MidplaneId);
        return 0;
    case StressBasedId:
    case StrainBasedId:
        // Written immediately, and StoreOptions does not touch it; 1 stands for stress based and 0
        // for strain based.
        SetOptionInt(VRG_DLFBase, code == StressBasedId ? 1 : 0);
        return 0;
    case ParametersId:
        AppRunDialog(dialog, "FAILFUNCPARAMDLG", FailureParamsDlgProc, 0);
        return 0;
    case DefaultsId:
        // The posted OK carries StoreOnlyValue, so the entries made so far are stored without
        // closing this dialog.
        AppPostMessage(AnyWidget(dialog), DLG_OK, StoreOnlyValue);
        if (AppRunDialog(dialog, "OPTIONDLG", OptionDlgProc, 0) == DLG_OK) {
            // After OK in OPTIONDLG, Cancel is disabled and the posted MSG_INIT reloads the
            // controls from the options item, which also takes a new OpeningDlfBase.
            DlgEnable(dialog, DLG_CANCEL, 0);
            AppPostMessage(AnyWidget(dialog), MSG_INIT, 0);
        }
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpFpfOptions);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Entries that wait for StoreOptions need no undoing, but the DLF base has already been
        // written and must be put back.
        SetOptionInt(VRG_DLFBase, OpeningDlfBase);
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

int FailureParamsDlgProc(kvDialog* dialog, int code, intptr_t)
{
    switch (code) {
    case MSG_INIT: {
        Handle options = OptionsItem();
        // Only the main variable of a row is shown; a partner variable has no field of its own and
        // follows at the next OK.
        for (const ParameterField& field : ParameterFields)
            DlgSetEditDouble(dialog, field.editId, QC_FACTOR,
                             options != nullptr ? GetItemDoubleVar(field.var, options) : DBL_MAX);
        return 0;
    }
    case DLG_OK:
        if (StoreFailureParams(dialog) == 1)
            AppSetEndCode(dialog, DLG_OK);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpPuckParameters);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Passing the code on lets the caller tell closing from Cancel; DefaultsId above, for one,
        // acts only on DLG_OK from its dialog.
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}
