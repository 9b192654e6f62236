// The modify command of the main window: the editor dialog of each object
// type, run on the current object of the type.
#include "gui/gui.h"
#include "gui/mainwindow_internal.h"

#include "casefile/casefile.h"

#include "beam/beam.h"
#include "cylinder/cylinder.h"
#include "editors/editors.h"
#include "feexchange/feexchange.h"
#include "joint/joint.h"
#include "panel/panel.h"
#include "special/special.h"

namespace {

ObjectEditor ObjectEditors[] = {
    {IT_FIBER, "FIBERDLG", FiberDlgProc, 2},
    {IT_MATRIX, "FIBERDLG", FiberDlgProc, 3},
    {IT_JOINT, "BONDEDJOINTDLG", HandleBondedJointDlg, 4},
    {IT_JOINTLOAD, "JOINTLOADDLG", HandleJointLoadDlg, 5},
    {IT_MJOINT, "JOINTMCLAYOUTDLG", HandleMechJointLayoutDlg, 8},
    {IT_PLY, "PLYDIALOG", PlyDlgProc, 0},
    {IT_LAMINATE, "LAMINATEDIALOG", LaminateDlgProc, 0},
    {IT_BEAM, "BEAMLOADDLG", BeamLoadDlgProc, 17},
    {IT_PLATE, "PLATEDLG", HandlePlateDlg, 17, 18},
    {IT_PLATELOAD, "PLATELOADDLG", HandlePlateLoadDlg, 19},
    {IT_CPLATE, "CURVEDPLATEDLG", HandleCurvedPlateDlg, 20},
    {IT_CPLATEBCOND, "CURVEDPLATEBCONDDLG", HandlePanelBcDlg, 1},
    {IT_LOADING, "LOADDLG", LoadDlgProc, 0},
    {IT_CROSSEC, "CROSSECDLG", CrossSectionDlgProc, 56},
    {IT_FEIMPORT, "FEIMPORTSPECDLG", FeImportSpecDlgProc, 64},
    {IT_CYLSHELL, "CYLSHELLDLG", CylShellDlgProc, 82},
    {IT_DELAM, "DELAMTHROUGHWIDTH2DLG", HandleDelaminationDlg, 83},
    {IT_BCOND, "CYLBCONDDLG", CylBcondDlgProc, 84},
    {IT_LOADCYL, "CYLLOADDLG", CylLoadDlgProc, 88},
    {IT_OC_UNIT, "OPENCELLUNITDLG", OpenCellUnitDlgProc, 96},
    {IT_OC_PANEL, "OPENCELLPANELDLG", OpenCellPanelDlgProc, 97},
    {IT_OC_LOAD, "OPENCELLLOADDLG", OpenCellLoadDlgProc, 98},
    {IT_OC_BCOND, "CURVEDPLATEBCONDDLG", HandlePanelBcDlg, 2},
    {IT_MS_LAMINATE, "METALSANDWICHDLG", HandleMetalSandwichDlg, 0},
};

constexpr int MetalSandwichPly = 6;    // VRP_Physical of a metal sandwich ply
constexpr int MetalSandwichLaminate = 3; // VRL_Type

// The list types 76 and 77 edit laminates with the laminate editor; the
// metal sandwich list and the boundary-condition lists keep their own editors.
int EditorType(int type)
{
    return type == IT_THETA_LAMINATE || type == IT_P_LAMINATE ? IT_LAMINATE : type;
}

} // namespace

ObjectEditor* FindObjectEditor(int type)
{
    const int editorType = EditorType(type);
    for (ObjectEditor& row : ObjectEditors)
        if (row.type == editorType)
            return &row;
    return nullptr;
}

int ModifyItemOfType(kvWidget* parent, int fallback, int type)
{
    Handle item = GetCurrentItem(ItemViewStoreType(type));
    if (item == nullptr)
        return 0;
    const int editorType = EditorType(type);
    const ObjectEditor* editor = FindObjectEditor(type);
    if (editor == nullptr) {
        AppMessage(parent, "%s cannot be modified", GetItemTypeCaption(type, 1));
        return fallback;
    }
    if (editorType == IT_PLY && GetItemIntVar(item, VRP_Physical) == MetalSandwichPly) {
        AppMessage(parent, "Modify the corresponding metal sandwich instead");
        return fallback;
    }
    int result = 0;
    if (editorType == IT_LAMINATE && GetItemIntVar(item, VRL_Type) == MetalSandwichLaminate) {
        const ObjectEditor* sandwich = FindObjectEditor(IT_MS_LAMINATE);
        result = MainRunDialog(sandwich->proc, parent, sandwich->name, sandwich->value);
    } else {
        result = MainRunDialog(editor->proc, parent, editor->name, editor->value);
        if (editorType == IT_LAMINATE && result == DLG_OK && CurrentScenarioType == IT_LAMINATE)
            MainUpdateLayout();
    }
    return result;
}
