// Dialog templates: the names of the program's dialogs, the templates of the
// gui folder itself, the tables other folders register, and the builder that
// turns a template into controls through the control creators.
#include "gui/app.h"
#include "gui/dialog_internal.h"

#include <vector>

// Finds a dialog's template by name and turns it into live controls. Tables are searched from the
// last registered back to the built-in one, so a table has to be registered before its dialogs are
// built. AppBuildDialog walks the control list of the row it found, and its entries, like the
// single-control creators, end in AddControl, which converts dialog units to pixels and calls the
// dialog's addControl. Order within a list matters, because a group box opens a new radio group
// for the buttons after it. Tables are kept by pointer and must stay alive.
const char* const DialogTemplateNames[DIALOG_TEMPLATE_NAME_COUNT] = {
    "ABAQUSLAYEREDSHELL", "ABAQUSLAYEREDSOLID", "ABAQUSSOLIDELEMENT", "ABOUTDLG", "ANGLEDLG", "ANSYSACPDLG",
    "ANSYSSHELL131", "ANSYSSHELL181", "ANSYSSHELL281", "ANSYSSHELL91", "ANSYSSHELL99", "ANSYSSOLID46",
    "ANSYSSOLID64", "AOPTIONDLG", "APPOPTIONDLG", "ASKALAYEREDDLG", "ASKASANDWICHDLG", "ASKASHELLDLG",
    "ASKASOLIDDLG", "ASKDIALOG", "BEAMALOADDLG", "BEAMLOADDLG", "BEAMVLOADDLG", "BJLRSPDLG", "BONDEDJOINTDLG",
    "BROWSERTOOLBARDLG", "CANCELDLG", "CASEBROWSERSEARCHDLG", "CASEENVIRONMENTDLG", "CASEENVPLYSETDLG",
    "CHANGEPLIESDLG", "COMCAPDLG", "COMMENTDLG", "COMPOSITEPRESSUREVESSELDLG", "COPYFROMDLG", "CROSSECDLG",
    "CSANAXIALLOADDLG", "CSANNATURALFREQDLG", "CSANPROPERTIESDLG", "CSANTRANSVERSELOADDLG", "CSCIRLAYOUTDLG",
    "CSELLAYOUTDLG", "CSILAYOUTDLG", "CSLSLAYOUTDLG", "CSRECLAYOUTDLG", "CURVEDPLATEBCONDDLG",
    "CURVEDPLATEDLG", "CURVEDPLATELRSPDLG", "CURVEDPLATELRSPDLGEXT", "CURVEDPLATENONLINDLG",
    "CURVEDPLATESTIFFDLG", "CYLBCONDDLG", "CYLLOADDLG", "CYLSHELLBUCKDLG", "CYLSHELLDLG", "CYLSHELLLRSPDLG",
    "CYLSHELLLRSPDLGEXT", "CYLSHELLNFREQDLG", "CYLSHELLNONLINDLG", "CYLSHELLSTIFFLG", "DEFENVFD",
    "DEFLAMLRSP", "DEFLAMSENLOR", "DEFLAMSENPLP", "DEFLAMSTRENGTH", "DEFPLAM25DDLG", "DEFPLY2DDLG",
    "DEFPLYCARPLOT", "DEFPLYPROPAB2DDLG", "DELAMBCONDDLG", "DELAMEDGELOADDLG", "DELAMLOADDLG",
    "DELAMTHROUGHWIDTH2DLG", "DELAMTHROUGHWIDTHDLG", "DELETECONFIRMDLG", "DELETEDIALOG", "DISPLAYOPTDLG",
    "DSPLAMEVALAYUPDLG", "DSPLAMEVALDLG", "DSPLAMEVAOQUALDLG", "DSPLAMEVAPARADLG", "EDGELOADDLG2",
    "ENGINEERINGDLG", "ENVLOADPARADLG", "EXCELEXPORTDLG", "EXPDLG", "FAILFUNCPARAMDLG", "FEIBROWSEDLG",
    "FEICREATELOADDLG", "FEIDPANALYSISDLG", "FEIMPORTELSETDLG", "FEIMPORTFPFDLG", "FEIMPORTNEWDLG",
    "FEIMPORTSPECDLG", "FEIVIEWDLG", "FEPCOMPDLG", "FEPCOMPGDLG", "FEPCOMPPDLG", "FEPSHELLDLG", "FEPSOLIDDLG",
    "FERESULTDLG", "FESDLG", "FESOLMESHDLG", "FEXPORTFILEDLG", "FEXPORTNASTRANDLG", "FEXPORTUNITS",
    "FIBERCOMPDLG", "FIBERDLG", "FIBERENGCONSTDLG", "FIBEREXPCOEFDLG", "FIBERMATRIXMECHDLG", "FRACTOUGHDLG",
    "HELPHISTORYDLG", "HELPSEARCHDLG", "HONEYCOMBDLG", "HOPTIONDLG", "IDEASLAM", "IDEASPLY", "IDEASSELECTDLG",
    "IDENTDLG", "IMPERFECTIONDLG", "INFODLG", "INTERLAMINARSHEARSDLG", "JOINTBDLAYOUTDLG", "JOINTDLLAYOUTDLG",
    "JOINTDSCLAYOUTDLG", "JOINTDSLAYOUTDLG", "JOINTLOADDLG", "JOINTLOADSPECDLG", "JOINTMCLAYOUTDLG",
    "JOINTSLLAYOUTDLG", "JOINTSSCLAYOUTDLG", "JOINTSSLAYOUTDLG", "LAMADLG", "LAMADLGOLD", "LAMCENVDLG",
    "LAMCOPTDLG", "LAMCPLYEVALDLG", "LAMINATEDIALOG", "LAMLOADSTATDLG", "LAMLRSPPROBABDLG",
    "LAMOISTUREDIFFDLG", "LAMSTRPROBABDLG", "LAYERDROPOFF", "LAYUPDLG", "LOADDLG", "LSDYNADLG", "MAIN_NEW",
    "MAIN_NEW_MS", "MATRIXCOMPDLG", "MATRIXENGCONSTDLG", "MATRIXEXPCOEFDLG", "MECHANICALDLG",
    "METALSANDWICHDLG", "METALSWLOADDLG", "MICROMECHANICSPEC", "MICROMECHCREATEPLY", "MJOINTLRSPDLG",
    "MOISTDIFFDLG", "MOREPLIESDLG", "MULTIFAILCRITDLG", "MULTINOTE", "NASTRANSPECDLG", "NEWSELECTIONDLG",
    "NOTCHEDLAM", "NOTE", "OBJEXTVARDLG", "OLDMAINDLG", "ONDRAVELIXDLG", "OPENCELLFEXPDLG", "OPENCELLLOADDLG",
    "OPENCELLPANELDLG", "OPENCELLUNITDLG", "OPENCLRSPDLG", "OPENDLG", "OPENDLG2", "OPTIONDLG", "PARARANGEDLG",
    "PLATEDLG", "PLATEEDGELOADDLG", "PLATEINPLANELOADDLG", "PLATELINEXLOADDLG", "PLATELINEYLOADDLG",
    "PLATELOADDLG", "PLATENATFREQDLG", "PLATEPATCHLOADDLG", "PLATEPOINTLOADDLG", "PLATEPRESSURELOADDLG",
    "PLATESTIFFENERDLG", "PLATESTIFFENERLAYOUTDLG", "PLATETRANSVLOADDLG", "PLYDIALOG", "PLYENVIRONMENTDLG",
    "PLYOPERENV", "PLYPHYSICALDLG", "PLYPROPABDLG", "PRINTDLGBOX", "PRINTDOSDLG", "PRINTUNIXDLG",
    "PROCESSINGDLG", "PRODUCTDLG", "REFENVDLG", "REINFORCEDDLG", "RENAMEDLG", "RESOURCEDLG", "RESULTDLG",
    "ROPTIONDLG", "SAVEDLG", "SCALINGDIALOG", "SCENARIOBUTTONDLG", "SEARCHDLG", "SEARCHRESULT", "SELECT1DLG",
    "SELECTDLG", "SELECTIONDLG", "SELECTLOADDLG", "SELECTMACRODLG", "SHEARCORRECTION", "SIMPLIFYDLG",
    "SORTDLG", "STHATBONDEDDLG", "STHATINTEGRALDLG", "STRAINDLG", "THERMALCONDLG", "THERMALLOADDLG",
    "TOOLBARDLG", "UNITSDIALOG", "USEREXTVARDLG", "USTRAINDLG", "VARIABLE1DLG", "VARIABLE2DLG",
};

namespace {

// The one-line text question of AskText.
const ControlTemplate AskDialogControls[] = {
    {CT_LABEL, 381, "DLG_LABEL", 6, 6, 200, 8, 0, "?"},
    {CT_EDIT, 218, "DLG_EDIT", 6, 16, 200, 12, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 30, 35, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 87, 35, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 142, 35, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The row with the null name ends the table and stops the search; without it the lookup would run
// past the array.
const DialogTemplate GuiTemplates[] = {
    {"ASKDIALOG", "Korvan", AskDialogControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The registered tables, searched from the last added.
std::vector<const DialogTemplate*>& TemplateTables()
{
    // Built on first use, so a registration made during static initialisation already finds it.
    // The built-in table is the first entry and therefore searched last.
    static std::vector<const DialogTemplate*> tables = {GuiTemplates};
    return tables;
}

// Templates use null for "no text", and a std::string must not be built from a null pointer.
std::string TextOf(const char* text)
{
    return text ? text : "";
}

// The common end of all creators. Sizes come in dialog units and leave in pixels; a null name or
// text becomes an empty string.
kvWidget* AddControl(kvDialog* dialog, int kind, int id, const char* idName, const char* text, int x, int y,
                     int width, int height, uint32_t style)
{
    AppRect pixels{DialogUnitsToPixels(x), DialogUnitsToPixels(y), DialogUnitsToPixels(width),
                   DialogUnitsToPixels(height)};
    // A combo box is always 21 pixels high, whatever height was given: 60 units would otherwise
    // make 105.
    if (kind == CT_COMBOBOX)
        pixels.height = 21;
    return dialog->addControl({kind, id, TextOf(idName), TextOf(text), pixels, style});
}

} // namespace

// The table must not be null, must end with a row whose name is null, and must outlive its use,
// since only the pointer is stored.
void AppRegisterDialogTemplates(const DialogTemplate* table)
{
    auto& tables = TemplateTables();
    // Compares addresses, so registering a table again changes nothing and does not move it to the
    // front of the search.
    for (const DialogTemplate* known : tables)
        if (known == table)
            return;
    tables.push_back(table);
}

// Names must match exactly, including case. When two tables hold the same name the one registered
// later wins, so "ASKDIALOG" in another table would replace the one above; within a table the
// first row wins. A null or unknown name gives null.
const DialogTemplate* AppFindDialogTemplate(const char* name)
{
    if (!name)
        return nullptr;
    const auto& tables = TemplateTables();
    for (auto table = tables.rbegin(); table != tables.rend(); ++table)
        for (const DialogTemplate* row = *table; row->name; ++row)
            if (std::string_view(row->name) == name)
                return row;
    return nullptr;
}

int DialogUnitsToPixels(int units)
{
    // The fraction is cut off: 30 units give 52 (52.5), 14 give 24 (24.5) and 40 give 70. Position
    // and size are cut separately, so a control at 6 with width 6 ends at pixel 20, while one at
    // 12 starts at 21.
    return static_cast<int>(units * 1.75);
}

// Fills an existing dialog. An unknown name is no error: the dialog keeps the name, gets the title
// "(null)" and has no controls.
void AppBuildDialog(const char* name, kvDialog* dialog)
{
    const DialogTemplate* row = AppFindDialogTemplate(name);
    dialog->templateName = TextOf(name);
    dialog->setWindowTitle(row && row->title ? row->title : "(null)");
    // Radio buttons listed before the first group box belong to no group. groupCount is not reset,
    // so numbers used earlier in this dialog do not return.
    dialog->currentGroup = -1;
    if (!row || !row->controls)
        return;
    // The list has to end with CT_END, the only thing that stops the loop. For "ASKDIALOG" it adds
    // a label, an edit field and three buttons.
    for (const ControlTemplate* c = row->controls; c->kind != CT_END; ++c) {
        switch (c->kind) {
        case CT_FRAME:
        case CT_GROUPBOX:
            // Goes through the creator rather than AddControl, because the creator also starts the
            // new radio group.
            AppAddGroupBox(dialog, c->id, c->text, c->x, c->y, c->width, c->height);
            break;
        case CT_PUSHBUTTON:
        case CT_RADIOBUTTON:
        case CT_CHECKBOX:
        case CT_LABEL:
        case CT_EDIT:
        case CT_LISTBOX:
        case CT_COMBOBOX:
        case CT_BITMAP:
            // A bitmap is shown by a label, so a text in its template row would appear as a
            // caption; it is dropped here.
            AddControl(dialog, c->kind, c->id, c->idName, c->kind == CT_BITMAP ? nullptr : c->text, c->x, c->y,
                       c->width, c->height, c->style);
            break;
        case CT_LISTVIEW:
            // The creator is needed here too: it sets the view's name and takes its registry slot,
            // which AddControl does not do.
            AppAddListView(dialog, c->id, c->idName, c->x, c->y, c->width, c->height);
            break;
        default: // kinds without a widget
            break;
        }
    }
}

kvWidget* AppAddPushButton(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height)
{
    return AddControl(dialog, CT_PUSHBUTTON, id, nullptr, text, x, y, width, height, 0);
}

// The button joins the group of the last group box added, so that box has to be created first.
kvWidget* AppAddRadioButton(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height)
{
    return AddControl(dialog, CT_RADIOBUTTON, id, nullptr, text, x, y, width, height, 0);
}

kvWidget* AppAddCheckBox(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height)
{
    return AddControl(dialog, CT_CHECKBOX, id, nullptr, text, x, y, width, height, 0);
}

kvWidget* AppAddLabel(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height)
{
    return AddControl(dialog, CT_LABEL, id, nullptr, text, x, y, width, height, 0);
}

// Creates an empty label; the picture comes later through setBitmap, which also resizes the label
// to the picture.
kvWidget* AppAddBitmap(kvDialog* dialog, int id, int x, int y, int width, int height)
{
    return AddControl(dialog, CT_BITMAP, id, nullptr, nullptr, x, y, width, height, 0);
}

// CS_MULTI in the style makes a multi-line field, which has another control type than a
// single-line one.
kvWidget* AppAddEditField(kvDialog* dialog, int id, int x, int y, int width, int height, uint32_t style)
{
    return AddControl(dialog, CT_EDIT, id, nullptr, nullptr, x, y, width, height, style);
}

// With CS_MULTI in the style several rows can be selected at once.
kvWidget* AppAddListBox(kvDialog* dialog, int id, int x, int y, int width, int height, uint32_t style)
{
    return AddControl(dialog, CT_LISTBOX, id, nullptr, nullptr, x, y, width, height, style);
}

// The height has no effect, since AddControl sets a fixed one for combo boxes.
kvWidget* AppAddComboBox(kvDialog* dialog, int id, int x, int y, int width, int height)
{
    return AddControl(dialog, CT_COMBOBOX, id, nullptr, nullptr, x, y, width, height, 0);
}

kvWidget* AppAddListView(kvDialog* dialog, int id, const char* idName, int x, int y, int width, int height)
{
    kvWidget* view = AddControl(dialog, CT_LISTVIEW, id, idName, nullptr, x, y, width, height, 0);
    view->name = TextOf(idName);
    // The name is set before the slot is taken, so the view is complete when it is handed over.
    TakeRegistrySlot(view);
    return view;
}

// Each box gets the next group number, and the radio buttons added until the next box share it. A
// box without text stays hidden but still opens a group, so it can separate two sets of buttons.
// Both frame kinds of a template end up as CT_FRAME.
kvWidget* AppAddGroupBox(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height)
{
    dialog->currentGroup = ++dialog->groupCount;
    return AddControl(dialog, CT_FRAME, id, nullptr, text, x, y, width, height, 0);
}
