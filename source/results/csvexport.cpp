// CSV export of a page's plot data: the rows, legend texts and category texts
// that the last plot construction of the page kept, written as a
// semicolon-separated file for spreadsheets, with the dialog that asks for the
// file and the decimal mark.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cstdio>

namespace {

// These ids tie the template rows to the lookups in CsvExportDlgProc, and BrowseButton also
// arrives there as a message code, so it must differ from the other cases of that switch.
constexpr int CommaRadio = 736;
constexpr int PeriodRadio = 737;
constexpr int PathEdit = 246;
constexpr int BrowseButton = 925;

const ControlTemplate CsvExportControls[] = {
    {CT_GROUPBOX, -1, nullptr, 6, 4, 200, 34, 0, "Decimal point"},
    {CT_RADIOBUTTON, CommaRadio, "DLG_COMMA", 14, 16, 60, 10, 0, "Comma"},
    {CT_RADIOBUTTON, PeriodRadio, "DLG_PERIOD", 100, 16, 60, 10, 0, "Period"},
    {CT_LABEL, -1, nullptr, 6, 46, 60, 8, 0, "File name:"},
    {CT_EDIT, PathEdit, "DLG_PATH", 6, 56, 200, 12, 0, nullptr},
    {CT_PUSHBUTTON, BrowseButton, "DLG_BROWSE", 166, 72, 40, 14, 0, "Browse..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 110, 94, 45, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 161, 94, 45, 14, 0, "Cancel"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// ExportPageCsv opens the dialog by this name, so the two strings must stay equal.
const DialogTemplate CsvExportTemplates[] = {
    {"EXCELEXPORTDLG", "Export as csv (MS Excel)", CsvExportControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The decimal mark of the run: 1 comma, 2 period (other values become 1 when
// the dialog opens), the folder and file name last proposed and the chosen
// path.
int DecimalMark = 0;
// The folder and name only feed the proposal; the path is taken over on OK and outlives the
// dialog, which is how ExportPageCsv gets it.
std::string ExportFolder;
std::string ExportName;
std::string ExportPath;

void ShowExportPath(kvDialog* dialog)
{
    const std::string path = ExportFolder + "/" + ExportName;
    AppEdit_SetText(path.c_str(), AppGetControl(dialog, PathEdit));
}

int CsvExportDlgProc(kvDialog* dialog, int code, intptr_t)
{
    switch (code) {
    case MSG_INIT:
        // The mark is kept between dialogs, so a later export opens with the last accepted choice.
        if (DecimalMark != 1 && DecimalMark != 2)
            DecimalMark = 1;
        ExportName = "Korvan export.csv";
        ExportFolder = LastSelectedDirectory;
        ShowExportPath(dialog);
        // With the field disabled, its text changes only through ShowExportPath and stays in step
        // with the folder and name.
        AppEnableWidget(AppGetControl(dialog, PathEdit), 0);
        AppSetCheck(dialog, CommaRadio, DecimalMark == 1);
        AppSetCheck(dialog, PeriodRadio, DecimalMark == 2);
        return 0;
    case DLG_OK:
        if (AppGetCheck(AppGetControl(dialog, CommaRadio)) != 0)
            DecimalMark = 1;
        else if (AppGetCheck(AppGetControl(dialog, PeriodRadio)) != 0)
            DecimalMark = 2;
        ExportPath = AppEdit_GetText(AppGetControl(dialog, PathEdit));
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // The code itself becomes the end code; as it is not DLG_OK, ExportPageCsv returns it
        // without writing.
        AppSetEndCode(dialog, code);
        return 0;
    case BrowseButton:
        if (AppFileDialog("Save", FK_CSV, ExportFolder, "Save as", ExportName) != 0)
            ShowExportPath(dialog);
        return 0;
    default:
        return 0;
    }
}

// One cell ended by ";", its periods made commas with the comma mark.
void AppendCell(std::string& text, std::string cell, int decimalMark)
{
    // This covers category texts and unit labels too, not just numbers: "Ply 1.5" becomes "Ply
    // 1,5".
    if (decimalMark == 1)
        std::replace(cell.begin(), cell.end(), '.', ',');
    text += cell;
    text += ';';
}

std::string TextOr(const std::vector<std::string>& texts, size_t index)
{
    return index < texts.size() ? texts[index] : std::string(NullText);
}

// The unit label of the variable whose number heads a data row.
std::string RowUnitLabel(const std::vector<double>& row)
{
    // The negated test also turns away NaN, and the upper bound keeps the cast within the range of
    // int.
    if (row.empty() || !(row[0] >= 0.0 && row[0] < 2147483647.0))
        return {};
    return GetUnitLabel(GetVarQuantity(static_cast<int>(row[0])));
}

std::string PageCsvText(const PlotDefinition& plot, int decimalMark)
{
    std::string text;
    if (plot.hasLegendTexts) {
        // Empty cells first skip the columns that have no legend: one for type 2, one for the
        // category texts. Type 5 gives each legend two columns. Legends bypass AppendCell, so
        // their periods stay.
        if (plot.type == 2)
            text += ';';
        if (plot.hasStringStore)
            text += ';';
        for (const std::string& legend : plot.legendTexts)
            text += legend + (plot.type == 5 ? ";;" : ";");
        text += '\n';
    }
    // The first row sets the number of lines; a shorter row is filled up with 0 and the surplus of
    // a longer one is left out.
    const size_t length = plot.rows.empty() ? 0 : plot.rows[0].size();
    // Type 5 starts at 1 and so has no unit line.
    for (size_t i = plot.type == 5 ? 1 : 0; i < length; ++i) {
        if (i >= 1 && plot.hasStringStore)
            AppendCell(text, TextOr(plot.stringStore, plot.type == 3 ? i : i - 1), decimalMark);
        for (size_t j = 0; j < plot.rows.size(); ++j) {
            const std::vector<double>& row = plot.rows[j];
            if (i == 0) {
                // An empty cell above the category texts keeps the unit labels over their own
                // columns.
                if (j == 0 && plot.hasStringStore)
                    text += ';';
                AppendCell(text, RowUnitLabel(row), decimalMark);
            } else {
                char cell[64];
                // Nine significant digits are kept, so 1234.56789012 is written as 1234.56789.
                std::snprintf(cell, sizeof cell, "%.9g", i < row.size() ? row[i] : 0.0);
                AppendCell(text, cell, decimalMark);
            }
        }
        text += '\n';
    }
    return text;
}

} // namespace

bool WritePageCsv(const ResultPage* page, const std::string& path, int decimalMark)
{
    std::string error;
    return AppReplaceFile(path, PageCsvText(page->plot, decimalMark), &error) == REPLACE_DONE;
}

// The templates must be registered before the dialog is run by name. The result is the dialog's
// end code when it was not accepted, 0 after a failed write, else whatever opening the new file
// returns.
int ExportPageCsv(const ResultPage* page)
{
    AppRegisterDialogTemplates(CsvExportTemplates);
    const int endCode = AppRunDialog(nullptr, "EXCELEXPORTDLG", CsvExportDlgProc, 0);
    if (endCode != DLG_OK)
        return endCode;
    if (!WritePageCsv(page, ExportPath, DecimalMark)) {
        AppMessage(nullptr, "Could not write file: \n%s", ExportPath.c_str());
        return 0;
    }
    return AppOpenDocument(ExportPath);
}
