// The beam editors: BEAMLOADDLG (name, length, end supports, external load
// type, comment of a beam) and its pages BEAMVLOADDLG (point loads,
// distributed load and end moments) and BEAMALOADDLG (axial force,
// displacement or strain). Each edits a copy; the beam dialog commits its
// copy of the beam, with the pages' copies of the load part, on OK.
#include "beam/beamdlg_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <cfloat>
#include <cstdio>
#include <string>

namespace {

// Control ids used by the three templates and by the switches of the dialog procedures. Some serve
// several dialogs: ID_NAME is an edit field in BEAMLOADDLG but a plain label on the two pages.
enum BeamLoadControl : int {
    ID_TYPE_LABEL = 130,
    ID_NAME = 314,
    ID_KEYWORDS = 313,
    ID_EB_L = 803,
    ID_U_L = 805,
    ID_CC = 884,
    ID_SS = 785,
    ID_CS = 885,
    ID_CF = 886,
    ID_TRANSVERSE = 894,
    ID_AXIAL = 282,
    ID_COMPONENTS = 882,
    ID_COMPONENTS_MARK = 883,
    ID_COMMENT = 327,
    ID_COMMENT_MARK = 332,
    ID_UNITS = 155,
    ID_PICTURE = 941,
    ID_EB_P2 = 889,
    ID_U_P2 = 890,
    ID_EB_A = 854,
    ID_U_A = 855,
    ID_EB_B = 865,
    ID_U_B = 866,
    ID_CENTERED = 887,
    ID_ADD = 220,
    ID_MODIFY = 354,
    ID_DELETE = 148,
    ID_LIST = 106,
    ID_TOTAL = 250,
    ID_EB_Q2A = 875,
    ID_U_Q2A = 874,
    ID_EB_Q2B = 877,
    ID_U_Q2B = 876,
    ID_UNIFORM = 888,
    ID_EB_MXA = 879,
    ID_U_MXA = 878,
    ID_EB_MXB = 881,
    ID_U_MXB = 880,
    ID_FORCE = 524,
    ID_DISPLACEMENT = 872,
    ID_STRAIN = 179,
    ID_SYMBOL = 620,
    ID_EB_AL = 895,
    ID_U_AL = 896,
};

constexpr int HELPID_BEAMLOAD = 87;
constexpr int HELPID_BEAMLOADTRANSVERSE = 88;
constexpr int HELPID_BEAMLOADAXIAL = 89;

// The CT_END row closes the list. Controls with id -1 are fixed text and frames that no code
// addresses. The unit text "mm" is only a start value, replaced by ShowBeamLength.
const ControlTemplate BeamLoadControls[] = {
    {CT_LABEL, ID_TYPE_LABEL, "DLG_TYPE", 8, 10, 40, 10, 0, "Beam load:"},
    {CT_EDIT, ID_NAME, "DLG_IDENTIFICATION", 50, 8, 140, 13, 0, nullptr},
    {CT_PUSHBUTTON, ID_KEYWORDS, "DLG_KEYWORDS", 196, 7, 60, 14, 0, "Keywords..."},
    {CT_GROUPBOX, -1, nullptr, 6, 28, 120, 32, 0, "Beam length"},
    {CT_LABEL, -1, nullptr, 14, 42, 12, 10, 0, "L"},
    {CT_EDIT, ID_EB_L, "DLG_EB_L", 28, 40, 60, 13, 0, nullptr},
    {CT_LABEL, ID_U_L, "DLG_U_L", 92, 42, 30, 10, 0, "mm"},
    {CT_GROUPBOX, -1, nullptr, 134, 28, 122, 78, 0, "End supports"},
    {CT_RADIOBUTTON, ID_CC, "DLG_CC", 142, 40, 100, 12, 0, "C-C"},
    {CT_RADIOBUTTON, ID_SS, "DLG_SS", 142, 56, 100, 12, 0, "S-S"},
    {CT_RADIOBUTTON, ID_CS, "DLG_CS", 142, 72, 100, 12, 0, "C-S"},
    {CT_RADIOBUTTON, ID_CF, "DLG_CF", 142, 88, 100, 12, 0, "C-F"},
    {CT_GROUPBOX, -1, nullptr, 6, 64, 120, 66, 0, "External load"},
    {CT_GROUPBOX, -1, nullptr, 12, 76, 108, 32, 0, "Type"},
    {CT_RADIOBUTTON, ID_TRANSVERSE, "DLG_TRANSVERSE", 18, 88, 50, 12, 0, "Transverse"},
    {CT_RADIOBUTTON, ID_AXIAL, "DLG_AXIAL", 70, 88, 46, 12, 0, "Axial"},
    {CT_LABEL, ID_COMPONENTS_MARK, "DLG_CCOMPONENTS", 14, 115, 12, 10, 0, ">>"},
    {CT_PUSHBUTTON, ID_COMPONENTS, "DLG_COMPONENTS", 28, 112, 80, 14, 0, "Components..."},
    {CT_LABEL, ID_COMMENT_MARK, "DLG_CCOMMENT", 142, 115, 12, 10, 0, ">>"},
    {CT_PUSHBUTTON, ID_COMMENT, "DLG_COMMENT", 156, 112, 80, 14, 0, "Comment..."},
    {CT_GROUPBOX, -1, nullptr, 6, 136, 250, 48, 0, "Description"},
    {CT_LABEL, 100, "DLG_INFO1", 12, 148, 238, 10, 0, ""},
    {CT_LABEL, 101, "DLG_INFO2", 12, 159, 238, 10, 0, ""},
    {CT_LABEL, 102, "DLG_INFO3", 12, 170, 238, 10, 0, ""},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 6, 192, 44, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 116, 192, 44, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 164, 192, 44, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 212, 192, 44, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The unit labels here are start values that ShowTransversePage replaces with the current units.
// OpenPageCopy fills the name label and RebuildPointLoadList the total under the list.
const ControlTemplate BeamTransverseControls[] = {
    {CT_LABEL, -1, nullptr, 8, 8, 40, 10, 0, "Beam load:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 50, 8, 200, 10, 0, ""},
    {CT_BITMAP, ID_PICTURE, "DLG_BMP", 8, 22, 240, 70, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 6, 98, 300, 120, 0, "Point load"},
    {CT_LABEL, -1, nullptr, 12, 112, 24, 10, 0, "P_z"},
    {CT_EDIT, ID_EB_P2, "DLG_EB_P2", 38, 110, 56, 13, 0, nullptr},
    {CT_LABEL, ID_U_P2, "DLG_U_P2", 96, 112, 26, 10, 0, "N"},
    {CT_LABEL, -1, nullptr, 12, 128, 24, 10, 0, "a"},
    {CT_EDIT, ID_EB_A, "DLG_EB_A", 38, 126, 56, 13, 0, nullptr},
    {CT_LABEL, ID_U_A, "DLG_U_A", 96, 128, 26, 10, 0, "mm"},
    {CT_LABEL, -1, nullptr, 12, 144, 24, 10, 0, "b"},
    {CT_EDIT, ID_EB_B, "DLG_EB_B", 38, 142, 56, 13, 0, nullptr},
    {CT_LABEL, ID_U_B, "DLG_U_B", 96, 144, 26, 10, 0, "mm"},
    {CT_CHECKBOX, ID_CENTERED, "DLG_CENTERED", 38, 160, 60, 12, 0, "Centered"},
    {CT_PUSHBUTTON, ID_ADD, "DLG_ADD", 12, 178, 36, 14, 0, "Add"},
    {CT_PUSHBUTTON, ID_MODIFY, "DLG_MODIFY", 52, 178, 36, 14, 0, "Modify"},
    {CT_PUSHBUTTON, ID_DELETE, "DLG_DELETE", 92, 178, 36, 14, 0, "Delete"},
    {CT_LISTVIEW, ID_LIST, "DLG_LIST", 132, 110, 168, 86, 0, nullptr},
    {CT_LABEL, ID_TOTAL, "DLG_TEXT", 132, 200, 168, 10, 0, ""},
    {CT_GROUPBOX, -1, nullptr, 6, 222, 150, 62, 0, "Distributed load"},
    {CT_LABEL, -1, nullptr, 12, 236, 24, 10, 0, "q_zA"},
    {CT_EDIT, ID_EB_Q2A, "DLG_EB_Q2A", 38, 234, 56, 13, 0, nullptr},
    {CT_LABEL, ID_U_Q2A, "DLG_U_Q2A", 96, 236, 40, 10, 0, "N/mm"},
    {CT_LABEL, -1, nullptr, 12, 252, 24, 10, 0, "q_zB"},
    {CT_EDIT, ID_EB_Q2B, "DLG_EB_Q2B", 38, 250, 56, 13, 0, nullptr},
    {CT_LABEL, ID_U_Q2B, "DLG_U_Q2B", 96, 252, 40, 10, 0, "N/mm"},
    {CT_CHECKBOX, ID_UNIFORM, "DLG_UNIFORM", 38, 268, 60, 12, 0, "Uniform"},
    {CT_GROUPBOX, -1, nullptr, 160, 222, 146, 62, 0, "End moments"},
    {CT_LABEL, -1, nullptr, 166, 236, 24, 10, 0, "M_xA"},
    {CT_EDIT, ID_EB_MXA, "DLG_EB_MXA", 192, 234, 56, 13, 0, nullptr},
    {CT_LABEL, ID_U_MXA, "DLG_U_MXA", 250, 236, 50, 10, 0, "Nmm"},
    {CT_LABEL, -1, nullptr, 166, 252, 24, 10, 0, "M_xB"},
    {CT_EDIT, ID_EB_MXB, "DLG_EB_MXB", 192, 250, 56, 13, 0, nullptr},
    {CT_LABEL, ID_U_MXB, "DLG_U_MXB", 250, 252, 50, 10, 0, "Nmm"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 6, 292, 44, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 166, 292, 44, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 214, 292, 44, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 262, 292, 44, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The symbol "P_x" and the unit "N" suit only the force; ShowAxialPage replaces both to match the
// kind of load in the part.
const ControlTemplate BeamAxialControls[] = {
    {CT_LABEL, -1, nullptr, 8, 8, 40, 10, 0, "Beam load:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 50, 8, 150, 10, 0, ""},
    {CT_GROUPBOX, -1, nullptr, 6, 24, 90, 62, 0, "Load type"},
    {CT_RADIOBUTTON, ID_FORCE, "DLG_FORCE", 14, 36, 76, 12, 0, "Force"},
    {CT_RADIOBUTTON, ID_DISPLACEMENT, "DLG_DISPLACEMENT", 14, 52, 76, 12, 0, "Displacement"},
    {CT_RADIOBUTTON, ID_STRAIN, "DLG_STRAIN", 14, 68, 76, 12, 0, "Strain"},
    {CT_GROUPBOX, -1, nullptr, 102, 24, 120, 36, 0, "Axial load"},
    {CT_LABEL, ID_SYMBOL, "DLG_TXT", 108, 40, 28, 10, 0, "P_x"},
    {CT_EDIT, ID_EB_AL, "DLG_EB_AL", 138, 38, 50, 13, 0, nullptr},
    {CT_LABEL, ID_U_AL, "DLG_U_AL", 190, 40, 28, 10, 0, "N"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 6, 94, 44, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 82, 94, 44, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 130, 94, 44, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 178, 94, 44, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The position in this array is the value kept in VRB_BCond, both when it is shown and when it is
// stored. ShowSupportOptions indexes its enabled flags the same way, so a change of order has to
// be made in both places.
constexpr int SupportRadios[4] = {ID_CC, ID_SS, ID_CS, ID_CF};

// The point-load tables of a load part, in the order a row is laid out.
constexpr int PointLoadTables[6] = {VRB_aP, VRB_aa, VRB_ab, VRB_i_aa, VRB_i_ab, VRB_aCentered};

// The beam dialog's state: the stored beam, the length the point loads were
// last scaled to, and the external load the user clicked last (0 transverse,
// 1 axial).
struct BeamEditor {
    // Null when no edit is open: a successful commit and a cancel both reset it.
    Handle stored = nullptr;
    // Stays DBL_MAX until the beam has a defined length; RescaleBeamPointLoads does nothing with
    // such a start value.
    double L0 = DBL_MAX;
    // Counts only while the beam has no load at all; otherwise the load itself decides which radio
    // is checked.
    int choice = 0;
};
BeamEditor Beam;

// The load part a page opened on (its copy is the current part).
Handle PageSource = nullptr;

// DBL_MAX marks an empty or undefined value and -DBL_MAX a text the field readers rejected, so
// neither may enter a calculation.
bool Defined(double value)
{
    return value != DBL_MAX && value != -DBL_MAX;
}

// While the beam dialog is open this is the working copy, so the changes made through it do not
// reach Beam.stored before the commit.
Handle CurrentBeam()
{
    return GetCurrentItem(IT_BEAM);
}

// On an open page this is the page's own copy; in the beam dialog it is the part that
// InitBeamLoadDlg made current or that the last page left current.
Handle CurrentPart()
{
    return GetCurrentItem(IT_BEAMLOAD);
}

double BeamLength()
{
    Handle beam = CurrentBeam();
    return beam != nullptr ? GetItemDoubleVar(VRB_Length, beam) : DBL_MAX;
}

double PartValue(int var)
{
    Handle part = CurrentPart();
    return part != nullptr ? GetItemDoubleVar(var, part) : DBL_MAX;
}

// Without a beam the answer is BS_CC, for which ShowEndMoments locks both end moments.
int Support()
{
    Handle beam = CurrentBeam();
    return beam != nullptr ? GetItemIntVar(beam, VRB_BCond) : BS_CC;
}

void ShowUnit(kvDialog* dialog, int id, int quantity)
{
    DlgSetLabelText(dialog, id, GetUnitLabel(quantity));
}

// A number typed in the field as a plain number in the display unit, SI
// returned: DBL_MAX for an empty field, -DBL_MAX after the message of a
// malformed text (focus on the field). No range check.
double ReadPlain(kvDialog* dialog, int id, int quantity)
{
    const std::string text = AppEdit_GetText(AppGetControl(dialog, id));
    const double number = TextToDouble(text.c_str());
    if (number == -DBL_MAX) {
        DlgReportField(dialog, id, FormatTxiText(TXI_FMT_BADNUMBER, text.c_str()).c_str());
        return -DBL_MAX;
    }
    // The empty marker is passed on as it is, because a unit conversion would turn DBL_MAX into a
    // number that callers no longer recognize.
    return number == DBL_MAX ? DBL_MAX : ConvertFromUnit(quantity, number);
}

// A value as a list cell: "%.6g" in the display unit, "-" when undefined,
// the infinite and critical markers unconverted.
std::string Cell(double value, int quantity)
{
    if (value == DBL_MAX || value == -DBL_MAX)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value == DBL_INF || value == RF_CRIT ? value : ConvertToUnit(quantity, value));
    return text;
}

// ---------------------------------------------------------------------------
// BEAMLOADDLG
// ---------------------------------------------------------------------------

void ShowSupportOptions(kvDialog* dialog)
{
    // Checks the radio of the stored support, then locks those supports that would not fit a load
    // already given. Reads the current load part, so that has to be set first.
    const int support = Support();
    for (int k = 0; k < 4; ++k)
        AppSetCheck(dialog, SupportRadios[k], k == support);
    bool enabled[4] = {true, true, true, true};
    const double P = PartValue(VRB_P), b = PartValue(VRB_b), ma = PartValue(VRB_ma), mb = PartValue(VRB_mb);
    // The first matching case wins, in the order C-C, S-S, C-S, C-F of the flags. A load at b = 0
    // on a C-F beam leaves only C-F, and a moment at end A on an S-S beam leaves only S-S. A
    // moment at end B on any support but C-C rules out just C-C. This agrees with ShowEndMoments,
    // which opens M_xA for S-S only and M_xB for all but C-C.
    if (Defined(P) && b == 0.0 && support == BS_CF)
        enabled[0] = enabled[1] = enabled[2] = false;
    else if (Defined(ma) && ma != 0.0 && support == BS_SS)
        enabled[0] = enabled[2] = enabled[3] = false;
    else if (Defined(mb) && mb != 0.0 && support != BS_CC)
        enabled[0] = false;
    for (int k = 0; k < 4; ++k)
        DlgEnable(dialog, SupportRadios[k], enabled[k]);
}

// Stores the index of the checked radio, for example 2 for C-S. If no radio is checked the beam
// keeps its support.
void StoreSupports(kvDialog* dialog)
{
    Handle beam = CurrentBeam();
    for (int k = 0; k < 4 && beam != nullptr; ++k)
        if (DlgIsChecked(dialog, SupportRadios[k]))
            SetItemIntVar(VRB_BCond, k, beam);
}

int ExternalLoadType()
{
    // The stored type is derived from the load parts, so it is refreshed before it is read.
    UpdateBeamExternalLoadType();
    Handle beam = CurrentBeam();
    return beam != nullptr ? GetItemIntVar(beam, VRB_ExLoadType) : 16;
}

void ShowExternalLoadRadios(kvDialog* dialog)
{
    const int type = ExternalLoadType();
    // A beam with a load shows that load's type and locks the other radio. With type 16 both stay
    // open and the last click decides: choice 1 checks Axial, choice 0 Transverse.
    const bool axial = type == 1 || (type != 0 && Beam.choice == 1);
    AppSetCheck(dialog, ID_TRANSVERSE, !axial);
    AppSetCheck(dialog, ID_AXIAL, axial);
    DlgEnable(dialog, ID_AXIAL, type != 0);
    DlgEnable(dialog, ID_TRANSVERSE, type != 1);
}

void ShowBeamDataMarks(kvDialog* dialog)
{
    // The components mark depends on the checked radio, so callers set the radios before they call
    // this.
    const bool axial = DlgIsChecked(dialog, ID_AXIAL) != 0;
    SetBeamDataMark(dialog, ID_COMPONENTS_MARK, (axial ? HasBeamAxialLoad() : HasBeamTransverseLoad()) != 0);
    SetBeamDataMark(dialog, ID_COMMENT_MARK, !TextOf(VRB_Comment, CurrentBeam()).empty());
}

void ShowBeamLength(kvDialog* dialog)
{
    DlgSetEditDouble(dialog, ID_EB_L, QC_LENGTH, BeamLength());
    ShowUnit(dialog, ID_U_L, QC_LENGTH);
}

// The length field into the beam: false, storing nothing, when the reader
// rejects it. A changed length moves the point loads with it.
bool StoreBeamLength(kvDialog* dialog)
{
    // The reader gives three outcomes: a number, DBL_MAX for an empty field, which is stored as an
    // undefined length, and -DBL_MAX after its message.
    const double L = DlgGetEditDouble(dialog, ID_EB_L, QC_LENGTH, FieldReport::Report);
    Handle beam = CurrentBeam();
    if (L == -DBL_MAX || beam == nullptr)
        return false;
    SetItemDoubleVar(L, VRB_Length, beam);
    // An empty field leaves both the point loads and Beam.L0 alone, so the next number still
    // scales from the last defined length. With 1000, then empty, then 1500, the positions grow
    // once by 1.5.
    if (L != DBL_MAX) {
        // The old length has to be used before it is overwritten. At the first length ever given
        // L0 is still DBL_MAX, so nothing is scaled and L is simply taken over.
        RescaleBeamPointLoads(Beam.L0, L);
        Beam.L0 = L;
    }
    return true;
}

bool InitBeamLoadDlg(kvDialog* dialog)
{
    // The state outlives the dialog, so a click from an earlier run is cleared before anything can
    // fail.
    Beam.choice = 0;
    if (!OpenWorkingCopy(dialog, IT_BEAM, Beam.stored))
        return false;
    ShowDialogItemInfo(IT_BEAM, dialog);
    // Mask 15 asks for one part that holds both transverse and axial data. If no part of the beam
    // does, a new one is created with that type.
    Handle part = FindBeamLoadPart(15);
    if (part == nullptr) {
        part = CreateStoreItem(IT_BEAMLOAD);
        if (part != nullptr)
            SetItemIntVar(VRB_LdType, 15, part);
    }
    // The part has to be current before the fields are shown, since ShowSupportOptions reads its
    // loads through PartValue.
    SetCurrentItem(part);
    InitIdentFields(dialog, IT_BEAM);
    ShowSupportOptions(dialog);
    // Comes before ShowBeamDataMarks, which reads the radio checked here.
    ShowExternalLoadRadios(dialog);
    ShowBeamLength(dialog);
    ShowBeamDataMarks(dialog);
    // The positions in the tables belong to the length the beam has now, so this is where later
    // scaling starts.
    Beam.L0 = BeamLength();
    return true;
}

void RunBeamComponents(kvDialog* dialog)
{
    // The transverse page derives b from L and a, and the axial page converts between strain and
    // displacement, so both need a length to work with.
    if (BeamLength() == DBL_MAX) {
        AppMessage(dialog, "%s", "Length must be defined first");
        return;
    }
    // The transverse page decides from the stored support which end moments can be typed, so the
    // radios are stored before it opens.
    StoreSupports(dialog);
    if (DlgIsChecked(dialog, ID_AXIAL))
        AppRunDialog(dialog, "BEAMALOADDLG", BeamAxialLoadDlgProc, 0);
    else
        AppRunDialog(dialog, "BEAMVLOADDLG", BeamTransverseLoadDlgProc, 0);
    // The page's end code is not looked at: after OK and Cancel alike the display is built again
    // from the part that is now current. The radios come first because the marks depend on them.
    ShowExternalLoadRadios(dialog);
    ShowBeamDataMarks(dialog);
    ShowSupportOptions(dialog);
    ShowDialogItemInfo(IT_BEAM, dialog);
}

void OkBeamLoadDlg(kvDialog* dialog)
{
    // The name is checked before the length is stored; if either step fails the dialog stays open
    // and nothing is committed.
    if (CheckObjectNameGiven(dialog) == 0 || !StoreBeamLength(dialog))
        return;
    StoreObjectName(IT_BEAM, dialog);
    StoreSupports(dialog);
    // Refreshed as the last step on the load data, so that the committed beam carries a type that
    // matches its parts.
    UpdateBeamExternalLoadType();
    Handle copy = CurrentBeam();
    // Results belong to the input they were calculated from, so they do not go along with the
    // edited beam.
    DeleteChildItems(copy, IT_BEAMRES);
    // Only a non-zero return lets go of the stored beam. After zero it is kept, so that Cancel can
    // still go back to it.
    if (CommitEditedObject(dialog, Beam.stored, copy) != 0)
        Beam.stored = nullptr;
}

void CancelBeamLoadDlg(kvDialog* dialog, int code)
{
    Handle copy = CurrentBeam();
    // The copy is freed only if it is a separate item. The stored beam becomes current first, so
    // that the current item is not left pointing at freed memory.
    if (Beam.stored != nullptr && copy != Beam.stored) {
        SetCurrentItem(Beam.stored);
        FreeItem(copy);
    }
    Beam.stored = nullptr;
    AppSetEndCode(dialog, code);
}

// ---------------------------------------------------------------------------
// The pages: a copy of the beam's load part under the beam copy
// ---------------------------------------------------------------------------

// The page's copy of the beam's load part that holds its component (mask 14
// transverse, 1 axial; the other mask when none does).
bool OpenPageCopy(kvDialog* dialog, int mask)
{
    // A part of type 15 matches either mask. If the beam keeps its loads in separate parts, the
    // one with the other component serves as a source when the wanted one is absent.
    PageSource = FindBeamLoadPart(mask);
    if (PageSource == nullptr)
        PageSource = FindBeamLoadPart(mask == 1 ? 14 : 1);
    Handle beam = CurrentBeam();
    Handle copy = PageSource != nullptr ? CopyItem(PageSource) : nullptr;
    // The copy stands just before the part it edits, so that it takes that
    // part's place among the beam's load parts once accepted.
    if (copy == nullptr || InsertChildItem(beam, copy, PageSource) != 0) {
        // A copy that could not be placed under the beam has no owner, so it is freed here.
        if (copy != nullptr)
            FreeItem(copy);
        // With no source set, AcceptPage and CancelPage have no item to delete.
        PageSource = nullptr;
        AppMessage(dialog, "%s", "The beam has no load part to edit.");
        AppSetEndCode(dialog, DLG_CANCEL);
        return false;
    }
    // From here on CurrentPart gives the copy, so the page's reads and writes leave the source
    // untouched until OK.
    SetCurrentItem(copy);
    DlgSetLabelText(dialog, ID_NAME, TextOf(VRB_Name, beam).c_str());
    return true;
}

void AcceptPage(kvDialog* dialog)
{
    // Deleting the source leaves the copy, which stands in its place and remains the current part.
    // The comparison keeps the current part from being deleted if it is the source itself.
    if (PageSource != nullptr && PageSource != CurrentPart())
        DeleteStoreItem(PageSource);
    PageSource = nullptr;
    AppSetEndCode(dialog, DLG_OK);
}

void CancelPage(kvDialog* dialog, int code)
{
    Handle copy = CurrentPart();
    if (PageSource != nullptr && copy != PageSource) {
        // The copy goes and the untouched source becomes current again, so that the beam dialog
        // shows the loads as they were before the page opened.
        DeleteStoreItem(copy);
        SetCurrentItem(PageSource);
    }
    PageSource = nullptr;
    AppSetEndCode(dialog, code);
}

// ---------------------------------------------------------------------------
// BEAMVLOADDLG
// ---------------------------------------------------------------------------

int SelectedRow(kvDialog* dialog)
{
    return AppTree_GetSelectedTopItem(AppGetControl(dialog, ID_LIST));
}

// VRB_aP sets the number of rows for all six point-load tables, so each add and delete has to
// treat them alike.
int RowCount()
{
    Handle part = CurrentPart();
    return part != nullptr ? GetItemTblCount(VRB_aP, part) : 0;
}

// Does not check the part or the row. Callers test the row against RowCount, which is 0 without a
// part.
double RowValue(int var, int row)
{
    return GetItemDoubleTblVar(var, CurrentPart(), row);
}

void ShowPointLoadHeaders(kvDialog* dialog)
{
    // The column titles contain the units, so they are set again each time the page is shown, also
    // after a change of units.
    const std::string force = GetUnitLabel(QC_FORCE), length = GetUnitLabel(QC_LENGTH);
    AppTree_SetColumns(AppGetControl(dialog, ID_LIST),
                       {"P_z (" + force + ")", "a (" + length + ")", "b (" + length + ")"});
    ShowUnit(dialog, ID_U_P2, QC_FORCE);
    ShowUnit(dialog, ID_U_A, QC_LENGTH);
    ShowUnit(dialog, ID_U_B, QC_LENGTH);
}

// The point-load rows anew with their total; the row selected before (0 when
// none was) is selected again.
void RebuildPointLoadList(kvDialog* dialog)
{
    Handle part = CurrentPart();
    kvWidget* list = AppGetControl(dialog, ID_LIST);
    // Read before the list is cleared, because clearing it loses the selection.
    const int selected = SelectedRow(dialog);
    // Has to run before the rows are counted: besides the sum, it moves the single load of an
    // older case file into row 0 of the tables.
    UpdateBeamPointLoadSum(part);
    AppTree_Clear(list);
    for (int row = 0, rows = RowCount(); row < rows; ++row) {
        const std::string text = Cell(RowValue(VRB_aP, row), QC_FORCE) + "\t" + Cell(RowValue(VRB_aa, row), QC_LENGTH) +
                                 "\t" + Cell(RowValue(VRB_ab, row), QC_LENGTH);
        AppTree_AddRow(text.c_str(), list);
    }
    AppTree_SelectTopItem(selected < 0 ? 0 : selected, list);
    char format[64];
    // Builds the format for the next call: with the unit N it becomes "Total: %.6g N", because the
    // doubled percent sign comes out as one.
    std::snprintf(format, sizeof format, "Total: %%.6g %s", GetUnitLabel(QC_FORCE));
    char total[128];
    // A sum that is still undefined is shown as 0, as DBL_MAX would otherwise appear as a number.
    std::snprintf(total, sizeof total, format, ConvertToUnit(QC_FORCE, PartValue(VRB_PSum) == DBL_MAX ? 0.0 : PartValue(VRB_PSum)));
    DlgSetLabelText(dialog, ID_TOTAL, total);
}

void ShowSelectedPointLoad(kvDialog* dialog)
{
    const int row = SelectedRow(dialog);
    // Without a valid row the fields are emptied and opened, ready for a new load.
    if (row < 0 || row >= RowCount()) {
        for (int id : {ID_EB_P2, ID_EB_A, ID_EB_B}) {
            AppEdit_SetText("", AppGetControl(dialog, id));
            DlgEnable(dialog, id, 1);
        }
        AppSetCheck(dialog, ID_CENTERED, 0);
        return;
    }
    DlgSetEditDouble(dialog, ID_EB_P2, QC_FORCE, RowValue(VRB_aP, row));
    DlgSetEditDouble(dialog, ID_EB_A, QC_LENGTH, RowValue(VRB_aa, row));
    DlgSetEditDouble(dialog, ID_EB_B, QC_LENGTH, RowValue(VRB_ab, row));
    AppSetCheck(dialog, ID_CENTERED, GetItemIntTblVar(VRB_aCentered, CurrentPart(), row) != 0);
    // The VRB_i_ tables tell which position was typed; the other one was calculated and its field
    // is locked. With a = 400 typed for L = 1000, a is open and b = 600 locked. A centered row has
    // neither, so both fields are locked.
    const bool enteredA = Defined(RowValue(VRB_i_aa, row)), enteredB = Defined(RowValue(VRB_i_ab, row));
    if (enteredA && enteredB)
        return;
    DlgEnable(dialog, ID_EB_A, enteredA);
    DlgEnable(dialog, ID_EB_B, enteredB);
}

// Leaving "a" (or "b"): a number gives the other as L minus it, locked; an
// empty field clears and unlocks the other.
void CouplePointLoadPosition(kvDialog* dialog, int from, int to)
{
    const double value = TextToDouble(AppEdit_GetText(AppGetControl(dialog, from)).c_str());
    // A malformed text is left as it stands without a message; ReadPointLoad reports it when the
    // load is added or modified.
    if (value == -DBL_MAX)
        return;
    if (value == DBL_MAX) {
        AppEdit_SetText("", AppGetControl(dialog, to));
        DlgEnable(dialog, to, 1);
        return;
    }
    const double L = BeamLength();
    if (L == DBL_MAX)
        return;
    // The typed number is in the display unit and L is not, so it is converted before the
    // subtraction. With L = 1000 mm, typing a = 400 shows b = 600. The lock on the other field
    // also tells WritePointLoad that its value was calculated.
    DlgSetEditDouble(dialog, to, QC_LENGTH, L - ConvertFromUnit(QC_LENGTH, value));
    DlgEnable(dialog, to, 0);
}

void ToggleCentered(kvDialog* dialog)
{
    // Switching on puts L/2 in both fields and locks them; switching off empties and opens them,
    // so a position has to be typed again. An undefined length leaves the fields empty.
    const bool centred = DlgIsChecked(dialog, ID_CENTERED) != 0;
    for (int id : {ID_EB_A, ID_EB_B}) {
        DlgEnable(dialog, id, !centred);
        if (centred)
            DlgSetEditDouble(dialog, id, QC_LENGTH, BeamLength() == DBL_MAX ? DBL_MAX : 0.5 * BeamLength());
        else
            AppEdit_SetText("", AppGetControl(dialog, id));
    }
}

// P_z, a and b of the fields; false after the message of the first empty or
// malformed one.
bool ReadPointLoad(kvDialog* dialog, double values[3])
{
    // WritePointLoad relies on this order: force, a, b. Locked fields are read too, which is how
    // the calculated position gets into the row.
    const std::pair<int, int> fields[3] = {{ID_EB_P2, QC_FORCE}, {ID_EB_A, QC_LENGTH}, {ID_EB_B, QC_LENGTH}};
    for (int k = 0; k < 3; ++k) {
        values[k] = ReadPlain(dialog, fields[k].first, fields[k].second);
        if (values[k] == -DBL_MAX)
            return false;
        // An empty field is a valid answer for ReadPlain, but a point load needs all three values.
        if (values[k] == DBL_MAX) {
            DlgReportField(dialog, fields[k].first, "Value must be defined");
            return false;
        }
    }
    return true;
}

// Stores one row in all six tables; a row equal to RowCount() adds a new one. Whether a or b
// counts as typed is taken from the enabled state of the fields, so that state has to be right
// before the call.
void WritePointLoad(kvDialog* dialog, int row, const double values[3], bool modify)
{
    Handle part = CurrentPart();
    SetItemDoubleTblVar(row, values[0], VRB_aP, part);
    SetItemDoubleTblVar(row, values[1], VRB_aa, part);
    SetItemDoubleTblVar(row, values[2], VRB_ab, part);
    const bool aEnabled = AppIsWidgetEnabled(AppGetControl(dialog, ID_EB_A)) != 0;
    const bool bEnabled = AppIsWidgetEnabled(AppGetControl(dialog, ID_EB_B)) != 0;
    const bool centred = DlgIsChecked(dialog, ID_CENTERED) != 0;
    double enteredA = DBL_MAX, enteredB = DBL_MAX;
    if (aEnabled)
        enteredA = values[1];
    // A new load keeps each open field as typed. When a row is modified and both fields are open,
    // only a is kept as typed and b counts as calculated.
    if (bEnabled && !(modify && aEnabled))
        enteredB = values[2];
    // A centered load follows the length, so no typed position is kept, whatever the state of the
    // fields.
    if (centred)
        enteredA = enteredB = DBL_MAX;
    SetItemDoubleTblVar(row, enteredA, VRB_i_aa, part);
    SetItemDoubleTblVar(row, enteredB, VRB_i_ab, part);
    SetItemIntTblVar(VRB_aCentered, row, part, centred ? 1 : 0);
}

void AddPointLoad(kvDialog* dialog)
{
    double values[3];
    if (CurrentPart() == nullptr || !ReadPointLoad(dialog, values))
        return;
    // RowCount() is one past the last row, so the load goes to the end of the tables.
    WritePointLoad(dialog, RowCount(), values, false);
    RebuildPointLoadList(dialog);
    const int selected = SelectedRow(dialog);
    // The rebuild keeps the old selection, so it is moved on by one. With row 1 of two selected, a
    // third load becomes row 2 and is selected. The first load of all stays selected as row 0.
    if (selected + 1 < RowCount())
        AppTree_SelectTopItem(selected + 1, AppGetControl(dialog, ID_LIST));
    ShowSelectedPointLoad(dialog);
}

void ModifyPointLoad(kvDialog* dialog)
{
    const int row = SelectedRow(dialog);
    double values[3];
    // The row is tested before the fields are read, so without a selection no message about an
    // empty field appears.
    if (row < 0 || row >= RowCount() || !ReadPointLoad(dialog, values))
        return;
    WritePointLoad(dialog, row, values, true);
    RebuildPointLoadList(dialog);
}

void DeletePointLoad(kvDialog* dialog)
{
    const int row = SelectedRow(dialog);
    if (row < 0 || row >= RowCount())
        return;
    // The same row is removed from all six tables; leaving one out would shift its values against
    // the others.
    for (int table : PointLoadTables)
        DeleteItemTblVar(table, CurrentPart(), row);
    kvWidget* list = AppGetControl(dialog, ID_LIST);
    // The rebuild selects the old row number again, so after the last row is deleted the selection
    // first moves up. Of three rows, deleting row 2 selects row 1. If no row remains,
    // ShowSelectedPointLoad empties the fields.
    if (row >= RowCount())
        AppTree_SelectTopItem(RowCount() - 1, list);
    RebuildPointLoadList(dialog);
    ShowSelectedPointLoad(dialog);
}

void ShowDistributedLoad(kvDialog* dialog)
{
    Handle part = CurrentPart();
    const bool uniform = part != nullptr && GetItemIntVar(part, VRB_uniform) != 0;
    DlgSetEditDouble(dialog, ID_EB_Q2A, QC_FORCELAM, PartValue(VRB_qa));
    AppSetCheck(dialog, ID_UNIFORM, uniform);
    // With Uniform set, q_zB shows the value of q_zA and is locked; the part's own VRB_qb is not
    // shown.
    DlgSetEditDouble(dialog, ID_EB_Q2B, QC_FORCELAM, uniform ? PartValue(VRB_qa) : PartValue(VRB_qb));
    DlgEnable(dialog, ID_EB_Q2B, !uniform);
    ShowUnit(dialog, ID_U_Q2A, QC_FORCELAM);
    ShowUnit(dialog, ID_U_Q2B, QC_FORCELAM);
}

void ShowEndMoments(kvDialog* dialog)
{
    DlgSetEditDouble(dialog, ID_EB_MXA, QC_MOMENT, PartValue(VRB_ma));
    DlgSetEditDouble(dialog, ID_EB_MXB, QC_MOMENT, PartValue(VRB_mb));
    // A moment can only be typed where the support leaves the end free to take it: at A for S-S
    // only, at B for all but C-C.
    DlgEnable(dialog, ID_EB_MXA, Support() == BS_SS);
    DlgEnable(dialog, ID_EB_MXB, Support() != BS_CC);
    ShowUnit(dialog, ID_U_MXA, QC_MOMENT);
    ShowUnit(dialog, ID_U_MXB, QC_MOMENT);
}

void ShowTransversePage(kvDialog* dialog)
{
    ShowPointLoadHeaders(dialog);
    // Comes before ShowSelectedPointLoad, because the rebuild converts an old single load and sets
    // the selection that the fields then show.
    RebuildPointLoadList(dialog);
    ShowSelectedPointLoad(dialog);
    ShowDistributedLoad(dialog);
    ShowEndMoments(dialog);
}

// Reads q_zA, q_zB, M_xA and M_xB with the field reader; false after the
// reader's message (nothing stored). With `store` the values and the uniform
// flag go into the part.
bool ReadDistributedLoadAndMoments(kvDialog* dialog, double values[4], bool store)
{
    const std::pair<int, QuantityCode> fields[4] = {
        {ID_EB_Q2A, QC_FORCELAM}, {ID_EB_Q2B, QC_FORCELAM}, {ID_EB_MXA, QC_MOMENT}, {ID_EB_MXB, QC_MOMENT}};
    // All four fields are read before the part is touched, so a rejected one cannot leave it half
    // updated. Empty fields pass and give DBL_MAX.
    for (int k = 0; k < 4; ++k) {
        values[k] = DlgGetEditDouble(dialog, fields[k].first, fields[k].second, FieldReport::Report);
        if (values[k] == -DBL_MAX)
            return false;
    }
    Handle part = CurrentPart();
    if (store && part != nullptr) {
        const int vars[4] = {VRB_qa, VRB_qb, VRB_ma, VRB_mb};
        for (int k = 0; k < 4; ++k)
            SetItemDoubleVar(values[k], vars[k], part);
        SetItemIntVar(VRB_uniform, DlgIsChecked(dialog, ID_UNIFORM) ? 1 : 0, part);
    }
    return true;
}

// Leaving q_zA or q_zB: a valid value is kept while q_zB is not yet given.
void DistributedLoadLeft(kvDialog* dialog, int id, int var)
{
    const double value = DlgGetEditDouble(dialog, id, QC_FORCELAM, FieldReport::Report);
    if (!Defined(value) || CurrentPart() == nullptr || PartValue(VRB_qb) != DBL_MAX)
        return;
    // With Uniform set and VRB_qb undefined, typing 5 in q_zA stores 5 and the redraw shows 5 in
    // q_zB as well. VRB_qb itself stays undefined, so a later change of q_zA is followed too.
    SetItemDoubleVar(value, var, CurrentPart());
    ShowDistributedLoad(dialog);
}

// Every point-load row: a P_z outside the force limits is reported (and
// passes); a position undefined or outside the beam stops the OK.
bool CheckPointLoads(kvDialog* dialog)
{
    // The limits are compared with the stored values directly and converted to the display unit
    // only for the message.
    double minimum = DBL_MAX, maximum = DBL_MAX;
    GetQuantityLimits(QC_FORCE, &minimum, &maximum);
    const double L = BeamLength();
    for (int row = 0, rows = RowCount(); row < rows; ++row) {
        const double P = RowValue(VRB_aP, row), a = RowValue(VRB_aa, row), b = RowValue(VRB_ab, row);
        if (Defined(P) && (P < minimum || P > maximum))
            AppMessage(dialog, "%s",
                       FormatTxiText(TXI_FMT_OUT_OF_RANGE, ConvertToUnit(QC_FORCE, minimum),
                                     ConvertToUnit(QC_FORCE, maximum), GetUnitLabel(QC_FORCE))
                           .c_str());
        if (!Defined(a) || !Defined(b)) {
            AppMessage(dialog, "%s", "Point load 'a' and 'b' values must be defined");
            return false;
        }
        // Both ends of the range are allowed: for L = 1000, a = 0 and a = 1000 pass, a = 1200 does
        // not. With an undefined length only negative positions are refused.
        if (a < 0.0 || b < 0.0 || (Defined(L) && (a > L || b > L))) {
            AppMessage(dialog, "%s", "Point load 'a' and 'b' values must be between 0 and beam length");
            return false;
        }
    }
    return true;
}

void OkTransversePage(kvDialog* dialog)
{
    double values[4];
    // The first pass only checks the fields, so that the test of q_zA against q_zB can still stop
    // the OK before these values go into the part.
    if (!ReadDistributedLoadAndMoments(dialog, values, false))
        return;
    const bool uniform = DlgIsChecked(dialog, ID_UNIFORM) != 0;
    // True when exactly one of the two is empty; both empty passes and becomes zero below. The
    // message goes to the empty field. With Uniform set the test is skipped.
    if (!uniform && (values[0] == DBL_MAX) != (values[1] == DBL_MAX)) {
        DlgReportField(dialog, values[0] == DBL_MAX ? ID_EB_Q2A : ID_EB_Q2B,
                       "Values of both q_zA and q_zB must be given.");
        return;
    }
    ReadDistributedLoadAndMoments(dialog, values, true);
    Handle part = CurrentPart();
    // Once accepted, the distributed load is no longer undefined: empty means 0. The moments are
    // set to 0 only at the ends where the support lets them be typed: both for S-S, B alone for
    // C-S and C-F, none for C-C.
    for (int var : {VRB_qa, VRB_qb})
        if (GetItemDoubleVar(var, part) == DBL_MAX)
            SetItemDoubleVar(0.0, var, part);
    if (Support() == BS_SS && GetItemDoubleVar(VRB_ma, part) == DBL_MAX)
        SetItemDoubleVar(0.0, VRB_ma, part);
    if (Support() != BS_CC && GetItemDoubleVar(VRB_mb, part) == DBL_MAX)
        SetItemDoubleVar(0.0, VRB_mb, part);
    // By now the values are in the page's copy. If a point load is refused the page stays open,
    // and Cancel still drops them along with the copy.
    if (!CheckPointLoads(dialog))
        return;
    AcceptPage(dialog);
}

// ---------------------------------------------------------------------------
// BEAMALOADDLG
// ---------------------------------------------------------------------------

struct AxialKind {
    // The radio button that selects this kind of load.
    int radio;
    // The variable of the load part that holds the value; ReadAxialValue sets the variables of the
    // other kinds to undefined.
    int var;
    // Decides the unit in which the field is shown and read.
    QuantityCode quantity;
    const char* symbol;
};
// The index is the value of VRB_axial_lt. ApplyAxialRadios tests for 0, 1 and 2 directly, so the
// order force, displacement, strain has to stay.
constexpr AxialKind AxialKinds[3] = {{ID_FORCE, VRB_Fx, QC_FORCE, "P_x"},
                                     {ID_DISPLACEMENT, VRB_dx, QC_DISPLACEMENT, "delta_x"},
                                     {ID_STRAIN, VRB_sx, QC_LSTRAIN, "eps_x"}};

int AxialKindOfPart()
{
    Handle part = CurrentPart();
    const int kind = part != nullptr ? GetItemIntVar(part, VRB_axial_lt) : 0;
    // A value outside the table counts as force, so the result can be used as an index without a
    // further test.
    return kind >= 0 && kind < 3 ? kind : 0;
}

void ShowAxialPage(kvDialog* dialog)
{
    // Everything shown follows the kind stored in the part, so the kind is changed before this is
    // called.
    const AxialKind& kind = AxialKinds[AxialKindOfPart()];
    for (const AxialKind& other : AxialKinds)
        AppSetCheck(dialog, other.radio, other.radio == kind.radio);
    DlgSetLabelText(dialog, ID_SYMBOL, kind.symbol);
    DlgSetEditDouble(dialog, ID_EB_AL, kind.quantity, PartValue(kind.var));
    ShowUnit(dialog, ID_U_AL, kind.quantity);
}

// The field into the variable of the part's kind, the other two undefined;
// false, changing nothing, when the reader rejects it.
bool ReadAxialValue(kvDialog* dialog)
{
    // The kind comes from the part and not from the radios, because the text in the field was
    // written in the unit of that kind.
    const AxialKind& kind = AxialKinds[AxialKindOfPart()];
    const double value = DlgGetEditDouble(dialog, ID_EB_AL, kind.quantity, FieldReport::Report);
    Handle part = CurrentPart();
    if (value == -DBL_MAX || part == nullptr)
        return false;
    // Clearing all three first means that at most one is defined afterwards. An empty field leaves
    // none defined and still returns true.
    for (const AxialKind& other : AxialKinds)
        SetItemDoubleVar(DBL_MAX, other.var, part);
    SetItemDoubleVar(value, kind.var, part);
    return true;
}

// The checked radio becomes the part's kind; the value moves with it where
// the beam length relates the two (displacement = strain x L), else it goes.
void ApplyAxialRadios(kvDialog* dialog)
{
    Handle part = CurrentPart();
    if (part == nullptr)
        return;
    const int old = AxialKindOfPart();
    int kind = old;
    // If no radio is checked the old kind stays, and the function returns without a change.
    for (int k = 0; k < 3; ++k)
        if (DlgIsChecked(dialog, AxialKinds[k].radio))
            kind = k;
    if (kind == old)
        return;
    const double L = BeamLength();
    const double dx = GetItemDoubleVar(VRB_dx, part), sx = GetItemDoubleVar(VRB_sx, part);
    // A force cannot be derived from a displacement or strain here, so the old value is dropped
    // and the field comes up empty.
    if (kind == 0) {
        SetItemDoubleVar(DBL_MAX, old == 1 ? VRB_dx : VRB_sx, part);
    } else {
        if (old == 0)
            SetItemDoubleVar(DBL_MAX, VRB_Fx, part);
        // A strain of 0.002 on a length of 500 mm becomes a displacement of 1 mm. If either is
        // undefined, so is the result.
        if (kind == 1 && old == 2)
            SetItemDoubleVar(Defined(sx) && Defined(L) ? sx * L : DBL_MAX, VRB_dx, part);
        // The reverse step, 1 mm over 500 mm giving 0.002; a length of zero gives an undefined
        // strain instead of a division by zero.
        if (kind == 2 && old == 1)
            SetItemDoubleVar(Defined(dx) && Defined(L) && L != 0.0 ? dx / L : DBL_MAX, VRB_sx, part);
    }
    SetItemIntVar(VRB_axial_lt, kind, part);
}

void AxialRadioClicked(kvDialog* dialog, int radio)
{
    // The old radio is put back before the field is read, because the number in it still belongs
    // to the old kind. If the reader rejects it, the page stays on that kind. Otherwise the
    // clicked radio is set, the value converted and the page shown in the new unit.
    const int old = AxialKinds[AxialKindOfPart()].radio;
    for (const AxialKind& kind : AxialKinds)
        AppSetCheck(dialog, kind.radio, kind.radio == old);
    if (!ReadAxialValue(dialog))
        return;
    for (const AxialKind& kind : AxialKinds)
        AppSetCheck(dialog, kind.radio, kind.radio == radio);
    ApplyAxialRadios(dialog);
    ShowAxialPage(dialog);
}

} // namespace

int BeamLoadDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitBeamLoadDlg(dialog);
        return 0;
    case DLG_OK:
        OkBeamLoadDlg(dialog);
        return 0;
    // The code is handed on, so the caller can tell a closed window from the Cancel button.
    case MSG_CLOSE:
    case DLG_CANCEL:
        CancelBeamLoadDlg(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_BEAMLOAD);
        return 0;
    case ID_UNITS:
        // The length is read while the old unit still applies; after a change the same number
        // would mean another length. If the field is rejected the units dialog does not open.
        if (!StoreBeamLength(dialog))
            return 0;
        StoreSupports(dialog);
        UpdateBeamExternalLoadType();
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK)
            ShowBeamLength(dialog);
        return 0;
    case ID_KEYWORDS:
        if (RunIdentDlg(dialog, IT_BEAM) == DLG_OK) {
            InitIdentFields(dialog, IT_BEAM);
            ShowDialogItemInfo(IT_BEAM, dialog);
        }
        return 0;
    case ID_NAME:
        // The name is stored when the field is left, not at each keystroke.
        if (value == EV_EDIT_FOCUS_OUT)
            StoreObjectName(IT_BEAM, dialog);
        return 0;
    case ID_COMMENT:
        if (AppRunDialog(dialog, "COMMENTDLG", CommentDlgProc, IT_BEAM) == DLG_OK) {
            MarkItemChanged(IT_BEAM);
            ShowDialogItemInfo(IT_BEAM, dialog);
            ShowBeamDataMarks(dialog);
        }
        return 0;
    case ID_EB_L:
        if (value == EV_EDIT_FOCUS_OUT && StoreBeamLength(dialog))
            ShowDialogItemInfo(IT_BEAM, dialog);
        return 0;
    case ID_CC:
    case ID_SS:
    case ID_CS:
    case ID_CF:
        // The radios are set one by one here, as StoreSupports then takes the support from
        // whichever is checked.
        for (int radio : SupportRadios)
            AppSetCheck(dialog, radio, radio == code);
        StoreSupports(dialog);
        ShowDialogItemInfo(IT_BEAM, dialog);
        return 0;
    case ID_TRANSVERSE:
    case ID_AXIAL:
        // Remembered so that ShowExternalLoadRadios can keep this choice after a page is left
        // without a load.
        Beam.choice = code == ID_AXIAL ? 1 : 0;
        AppSetCheck(dialog, ID_TRANSVERSE, code == ID_TRANSVERSE);
        AppSetCheck(dialog, ID_AXIAL, code == ID_AXIAL);
        ShowBeamDataMarks(dialog);
        return 0;
    case ID_COMPONENTS:
        RunBeamComponents(dialog);
        return 0;
    default:
        return 0;
    }
}

int BeamTransverseLoadDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // On failure OpenPageCopy has already shown its message and set the end code, so the page
        // is not filled.
        if (!OpenPageCopy(dialog, 14))
            return 0;
        AppSetLabelBitmap(dialog, ID_PICTURE, "Beamload.bmp");
        ShowTransversePage(dialog);
        return 0;
    case DLG_OK:
        OkTransversePage(dialog);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        CancelPage(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_BEAMLOADTRANSVERSE);
        return 0;
    case ID_UNITS: {
        double values[4];
        // Loads and moments are stored in the old unit first, since the page is then filled again
        // from the part. The point-load fields are not stored: they go back to the selected row.
        if (!ReadDistributedLoadAndMoments(dialog, values, true))
            return 0;
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK)
            ShowTransversePage(dialog);
        return 0;
    }
    case ID_ADD:
        AddPointLoad(dialog);
        return 0;
    case ID_MODIFY:
        ModifyPointLoad(dialog);
        return 0;
    case ID_DELETE:
        DeletePointLoad(dialog);
        return 0;
    case ID_LIST:
        if (value == EV_SELECTION)
            ShowSelectedPointLoad(dialog);
        return 0;
    case ID_CENTERED:
        ToggleCentered(dialog);
        return 0;
    case ID_UNIFORM: {
        double values[4];
        // Stores the fields together with the new state of the box; the redraw then copies q_zA
        // into q_zB and locks it, or opens it again.
        if (ReadDistributedLoadAndMoments(dialog, values, true))
            ShowDistributedLoad(dialog);
        return 0;
    }
    case ID_EB_A:
    case ID_EB_B:
        // Whichever position is left decides the other, so the pair is passed in the order typed,
        // calculated.
        if (value == EV_EDIT_FOCUS_OUT)
            CouplePointLoadPosition(dialog, code, code == ID_EB_A ? ID_EB_B : ID_EB_A);
        return 0;
    case ID_EB_Q2A:
    case ID_EB_Q2B:
        if (value == EV_EDIT_FOCUS_OUT)
            DistributedLoadLeft(dialog, code, code == ID_EB_Q2A ? VRB_qa : VRB_qb);
        return 0;
    default:
        return 0;
    }
}

int BeamAxialLoadDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    (void)value;
    switch (code) {
    case MSG_INIT:
        if (OpenPageCopy(dialog, 1))
            ShowAxialPage(dialog);
        return 0;
    case DLG_OK:
        // The kind is settled before the value is read, since it decides both the unit and the
        // variable. After a normal click on a radio both already agree and this changes nothing.
        ApplyAxialRadios(dialog);
        if (ReadAxialValue(dialog))
            AcceptPage(dialog);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        CancelPage(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_BEAMLOADAXIAL);
        return 0;
    case ID_UNITS:
        ApplyAxialRadios(dialog);
        // The value is stored before the units dialog opens, so that it is read in the unit it was
        // typed in and can be shown again in the new one.
        if (ReadAxialValue(dialog) && AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK)
            ShowAxialPage(dialog);
        return 0;
    case ID_FORCE:
    case ID_DISPLACEMENT:
    case ID_STRAIN:
        AxialRadioClicked(dialog, code);
        return 0;
    default:
        return 0;
    }
}

// The names are those passed to AppRunDialog when the pages are opened; the row of null pointers
// ends the table.
const DialogTemplate BeamLoadTemplates[] = {
    {"BEAMLOADDLG", "Beam load and boundary condition specification", BeamLoadControls, 0},
    {"BEAMVLOADDLG", "Beam transverse load specification", BeamTransverseControls, 0},
    {"BEAMALOADDLG", "Beam axial load specification", BeamAxialControls, 0},
    {nullptr, nullptr, nullptr, 0},
};
