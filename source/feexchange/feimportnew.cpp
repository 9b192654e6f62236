// The dialog FEIMPORTNEWDLG of a new FE import item: the FE program that made
// the results, the result file and the reference distance; OK reads the file
// through the reader of the chosen program into the current FE import item.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "gui/gui.h"

namespace {

constexpr int AbaqusRadio = 920;
constexpr int AnsysRadio = 921;
constexpr int IdeasRadio = 922;
constexpr int NastranRadio = 923;
constexpr int FileEdit = 620;
constexpr int BrowseButton = 925;
constexpr int DistanceEdit = 926;
constexpr int DistanceUnit = 927;
constexpr int UnitsButton = 155;
constexpr int HelpNewImport = 92;

// The radio buttons and the import kinds they stand for. The product-family
// CSV import (kind 11) has its own command and no radio button here.
struct KindRadio {
    int id;
    int kind;
};
constexpr KindRadio KindRadios[] = {
    {AbaqusRadio, 0}, {AnsysRadio, 1}, {IdeasRadio, 3}, {NastranRadio, 4}};

const ControlTemplate NewImportControls[] = {
    {CT_GROUPBOX, 491, "DLG_11", 6, 4, 200, 46, 0, "FE import from"},
    {CT_RADIOBUTTON, AbaqusRadio, "DLG_ABAQUS", 14, 16, 80, 10, 0, "ABAQUS"},
    {CT_RADIOBUTTON, AnsysRadio, "DLG_ANSYS", 14, 30, 80, 10, 0, "ANSYS"},
    {CT_RADIOBUTTON, IdeasRadio, "DLG_IDEAS", 110, 16, 80, 10, 0, "I-DEAS"},
    {CT_RADIOBUTTON, NastranRadio, "DLG_NASTRAN", 110, 30, 80, 10, 0, "MSC.Nastran"},
    {CT_GROUPBOX, 337, "DLG_12", 6, 56, 200, 40, 0, "FE import file"},
    {CT_EDIT, FileEdit, "DLG_TXT", 14, 70, 130, 12, 0, nullptr},
    {CT_PUSHBUTTON, BrowseButton, "DLG_BROWSE", 150, 69, 50, 14, 0, "Browse..."},
    {CT_GROUPBOX, 494, "DLG_31", 6, 102, 200, 32, 0, "Reference distance"},
    {CT_LABEL, 681, "DLG_15", 14, 116, 40, 8, 0, "delta_z"},
    {CT_EDIT, DistanceEdit, "DLG_EB_Z", 60, 114, 60, 12, 0, nullptr},
    {CT_LABEL, DistanceUnit, "DLG_U_Z", 126, 116, 40, 8, 0, ""},
    {CT_PUSHBUTTON, UnitsButton, "DLG_UNITS", 6, 142, 80, 14, 0, "FE import units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 48, 164, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 102, 164, 50, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 156, 164, 50, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate NewImportTemplates[] = {
    {"FEIMPORTNEWDLG", "FE import set - create new", NewImportControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

FeImportDialogStateData& State = FeImportDialogState;

std::string& KindFileName(int kind)
{
    static std::string none;
    return kind >= 0 && kind < 14 ? State.fileNames[kind] : none;
}

void SyncImportKindRadios(kvDialog* dialog)
{
    for (const KindRadio& radio : KindRadios)
        AppSetCheck(dialog, radio.id, State.kind == radio.kind);
}

void ShowImportFileName(kvDialog* dialog)
{
    const std::string& name = KindFileName(State.kind).empty() ? KindFileName(State.previousKind)
                                                              : KindFileName(State.kind);
    AppEdit_SetText(name.c_str(), AppGetControl(dialog, FileEdit));
}

void ShowReferenceDistance(kvDialog* dialog)
{
    DlgEnable(dialog, DistanceEdit, State.kind == 0 || State.kind == 3);
    DlgSetEditDouble(dialog, DistanceEdit, QC_THICKNESS, State.referenceDistance);
    DlgSetLabelText(dialog, DistanceUnit, GetUnitLabel(QC_THICKNESS));
}

void RefreshFeImportNewDlg(kvDialog* dialog)
{
    SyncImportKindRadios(dialog);
    ShowImportFileName(dialog);
    ShowReferenceDistance(dialog);
}

void ReadImportKindRadios(kvDialog* dialog)
{
    for (const KindRadio& radio : KindRadios)
        if (DlgIsChecked(dialog, radio.id))
            State.kind = radio.kind;
}

void StoreImportFileName(kvDialog* dialog)
{
    if (const std::optional<std::string> text = DlgGetEditText(dialog, FileEdit))
        KindFileName(State.kind) = *text;
}

// Reads the reference distance into the dialog state; 1 when it was read.
int CommitReferenceDistance(kvDialog* dialog)
{
    const std::string text = DlgGetEditText(dialog, DistanceEdit).value_or("");
    const double value = TextToDouble(text.c_str());
    if (value == DBL_MAX) {
        AppMessage(dialog, "Value must be defined.");
        DlgSetFocus(dialog, DistanceEdit);
        return 0;
    }
    if (value == -DBL_MAX) {
        DlgReportField(dialog, DistanceEdit, FormatTxiText(TXI_FMT_BADNUMBER, text.c_str()).c_str());
        return 0;
    }
    // A distance of either sign, zero included (reference surface at mid-plane).
    State.referenceDistance = value * GetUnitFactor(QC_THICKNESS);
    return 1;
}

void Browse(kvDialog* dialog)
{
    StoreImportFileName(dialog);
    if (State.browseFolder.empty())
        State.browseFolder = FeWorkingFolder();
    std::string name;
    if (AppFileDialog("Open", FK_ALL, State.browseFolder, "Select FE file to import", name) == 0)
        return;
    KindFileName(State.kind) = State.browseFolder + AppDirSeparator() + name;
    RefreshFeImportNewDlg(dialog);
}

} // namespace

FeImportDialogStateData FeImportDialogState;

namespace {

// Reads the file of the chosen kind; 1 when its data went into the current FE
// import item.
int ReadChosenKind(kvDialog* dialog)
{
    const std::string& name = KindFileName(State.kind);
    switch (State.kind) {
    case 0: {
        if (ReadAbaqusResultsFile(name, dialog) < 1)
            return 0;
        const int end = AppRunDialog(AnyWidget(dialog), "FEIMPORTELSETDLG", AbaqusElementSetDlgProc, 0);
        return end == DLG_CANCEL || end == 149 || end == MSG_CLOSE || end == 0 ? 0 : 1;
    }
    case 1:
    case 3:
    case 4:
        // provisional: the ANSYS, I-DEAS and NASTRAN result readers are not
        // built yet; their import says so and the dialog stays open.
        CommandNotAvailable(dialog, "This FE result import");
        return 0;
    default:
        return 1;
    }
}

} // namespace

int RunFeImportReader(kvDialog* dialog)
{
    ReadImportKindRadios(dialog);
    StoreImportFileName(dialog);
    if (!CommitReferenceDistance(dialog) || !ReadChosenKind(dialog))
        return 0;
    if (Handle item = GetCurrentItem(IT_FEIMPORT))
        SetItemDoubleVar(State.referenceDistance, VRIM_RefDist, item);
    return 1;
}

int FeImportNewDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        RefreshFeImportNewDlg(dialog);
        return 0;
    case AbaqusRadio:
    case AnsysRadio:
    case IdeasRadio:
    case NastranRadio:
        if (value == EV_CLICKED) {
            State.previousKind = State.kind;
            for (const KindRadio& radio : KindRadios)
                if (radio.id == code)
                    State.kind = radio.kind;
            RefreshFeImportNewDlg(dialog);
        }
        return 0;
    case BrowseButton:
        Browse(dialog);
        return 0;
    case UnitsButton:
        AppRunDialog(AnyWidget(dialog), "FEXPORTUNITS", FeUnitsDlgProc, 0);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpNewImport);
        if (Handle item = GetCurrentItem(IT_FEIMPORT))
            SetCurrentItem(item);
        return 0;
    case DLG_OK:
        if (GetItemCount(IT_LAMINATE) == 0) {
            AppMessage(dialog, "No laminates in the active case");
            return 0;
        }
        if (RunFeImportReader(dialog) == 1)
            AppSetEndCode(dialog, DLG_OK);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        if (Handle item = GetCurrentItem(IT_FEIMPORT))
            DeleteStoreItem(item);
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

void RegisterFeImportDialogs()
{
    AppRegisterDialogTemplates(NewImportTemplates);
    RegisterAbaqusDialog();
}

void RegisterFeExchangeDialogs()
{
    RegisterFeUnitsDialog();
    RegisterFeExportDialogs();
    RegisterCardParamDialogs();
    RegisterAbaqusExportDialogs();
    RegisterAnsysKeyoptDialogs();
    RegisterLsDynaDialogs();
    RegisterAskaExportDialogs();
    RegisterIdeasExportDialogs();
    RegisterFeImportDialogs();
}
