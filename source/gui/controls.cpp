// Control access: the functions through which dialog procedures read and set
// their controls, on whichever side stands behind the dialog.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/dialog_internal.h"

#include <algorithm>

namespace {

std::string TextOf(const char* text)
{
    return text ? text : "";
}

bool IsEdit(const kvWidget* widget)
{
    return widget && widget->controlKind == CT_EDIT;
}

// Fails for null as well as for another kind, so the list and combo box functions below can be
// handed the result of AppGetControl unchecked.
bool IsKind(const kvWidget* widget, int kind)
{
    return widget && widget->controlKind == kind;
}

// Splits at tab characters; an empty text gives one empty field.
std::vector<std::string> TabFields(const char* text)
{
    // Starts with one field and adds one at each tab, so a, tab, b gives two fields and a trailing
    // tab gives an empty last one.
    std::vector<std::string> fields(1);
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\t')
            fields.emplace_back();
        else
            fields.back() += *c;
    }
    return fields;
}

} // namespace

// Finds a control by a linear search; with a repeated id the first one wins. Null comes back for a
// null pointer, for a widget that is not a dialog and for an unknown id, so callers must be ready
// for it.
kvWidget* AppGetControl(kvDialog* dialog, int id)
{
    if (!dialog || dialog->type != kvWidget::T_DIALOG)
        return nullptr;
    for (kvWidget* control : dialog->controls)
        if (control->id == id)
            return control;
    return nullptr;
}

int AppControlKind(const kvWidget* control)
{
    return control ? control->controlKind : CT_END;
}

// Helps to keep one button of a group checked: the others with the same owner and group are
// unchecked, while the given button is left as it is. A button without an owner has no siblings to
// look for.
void UncheckRadioSiblings(kvWidget* button, int group)
{
    if (!button->owner)
        return;
    for (kvWidget* other : button->owner->controls)
        if (other != button && other->controlKind == CT_RADIOBUTTON && other->radioGroup == group && other->checked())
            other->setChecked(false);
}

// ---- list boxes ----

void AppListBox_Insert(const char* text, kvWidget* list, int row)
{
    if (IsKind(list, CT_LISTBOX))
        list->insertRow(row, {TextOf(text)});
}

// Compares whole texts, letter case included, and returns 1 when the row was inserted, 0 for a
// duplicate or a control of another kind.
int AppListBox_InsertUnique(kvWidget* list, int row, const char* text)
{
    if (!IsKind(list, CT_LISTBOX))
        return 0;
    const std::string wanted = TextOf(text);
    for (int present = 0; present < list->rowCount(); ++present)
        if (list->rowText(present, 0) == wanted)
            return 0;
    list->insertRow(row, {wanted});
    return 1;
}

void AppListBox_Clear(kvWidget* list)
{
    if (IsKind(list, CT_LISTBOX))
        list->clearRows();
}

int AppListBox_Count(const kvWidget* list)
{
    return IsKind(list, CT_LISTBOX) ? list->rowCount() : 0;
}

int AppListBox_GetSelectedRow(const kvWidget* list)
{
    std::vector<int> rows = AppListBox_GetSelectedRows(list);
    return rows.empty() ? -1 : rows.front();
}

std::vector<int> AppListBox_GetSelectedRows(const kvWidget* list)
{
    return IsKind(list, CT_LISTBOX) ? list->selectedRows() : std::vector<int>();
}

// A control of another kind has no selected rows, so the loop does not run and rowText needs no
// check of its own.
std::vector<std::string> AppListBox_GetSelectedTexts(const kvWidget* list)
{
    std::vector<std::string> texts;
    for (int row : AppListBox_GetSelectedRows(list))
        texts.push_back(list->rowText(row, 0));
    return texts;
}

std::string AppListBox_GetText(const kvWidget* list, int row)
{
    return IsKind(list, CT_LISTBOX) ? list->rowText(row, 0) : std::string();
}

// Searches for a part of the row text, unlike AppListBox_InsertUnique: "ply" finds "top ply 1". A
// null or empty text matches the first row, if there is one.
int AppListBox_FindText(const char* text, const kvWidget* list)
{
    if (!IsKind(list, CT_LISTBOX))
        return -1;
    std::string wanted = TextOf(text);
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->rowText(row, 0).find(wanted) != std::string::npos)
            return row;
    return -1;
}

void AppListBox_Select(int row, kvWidget* list)
{
    if (IsKind(list, CT_LISTBOX))
        list->selectRow(row);
}

void AppListBox_ScrollTo(int row, kvWidget* list)
{
    if (IsKind(list, CT_LISTBOX))
        list->scrollTo(row);
}

// ---- multi-column lists ----

void AppTree_AddRow(const char* text, kvWidget* list)
{
    if (IsKind(list, CT_LISTVIEW))
        list->insertRow(-1, TabFields(text));
}

void AppTree_AddRowUnique(kvWidget* list, const char* text)
{
    if (!IsKind(list, CT_LISTVIEW))
        return;
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->rowText(row, 0) == TextOf(text))
            return;
    AppTree_AddRow(text, list);
}

void AppTree_SetColumns(kvWidget* list, const std::vector<std::string>& headers)
{
    if (IsKind(list, CT_LISTVIEW))
        list->setColumns(headers);
}

void AppTree_Clear(kvWidget* list)
{
    if (IsKind(list, CT_LISTVIEW))
        list->clearRows();
}

int AppTree_Count(const kvWidget* list)
{
    return IsKind(list, CT_LISTVIEW) ? list->rowCount() : 0;
}

// An index outside the list gives nullopt, which keeps a missing row apart from a row whose text
// is empty.
std::optional<std::string> AppTree_GetTopItemText(int index, const kvWidget* list)
{
    if (!IsKind(list, CT_LISTVIEW) || index < 0 || index >= list->rowCount())
        return std::nullopt;
    return list->rowText(index, 0);
}

std::string AppTree_GetCellText(const kvWidget* list, int row, int column)
{
    return IsKind(list, CT_LISTVIEW) ? list->rowText(row, column) : std::string();
}

int AppTree_GetSelectedTopItem(const kvWidget* list)
{
    if (!IsKind(list, CT_LISTVIEW))
        return -1;
    std::vector<int> rows = list->selectedRows();
    return rows.empty() ? -1 : rows.front();
}

// The result is 0 whether or not a row was selected, so it tells the caller nothing.
int AppTree_SelectTopItem(int index, kvWidget* list)
{
    if (IsKind(list, CT_LISTVIEW))
        list->selectRow(index);
    return 0;
}

// ---- combo boxes ----

void AppCombo_Insert(const char* text, kvWidget* combo, int row)
{
    if (IsKind(combo, CT_COMBOBOX))
        combo->insertRow(row, {TextOf(text)});
}

void AppCombo_Clear(kvWidget* combo)
{
    if (IsKind(combo, CT_COMBOBOX))
        combo->clearRows();
}

int AppCombo_Count(const kvWidget* combo)
{
    return IsKind(combo, CT_COMBOBOX) ? combo->rowCount() : 0;
}

// An empty combo box gives -1 whatever its widget reports as the current index; AppCombo_GetText
// relies on a negative index to return nullopt.
int AppCombo_GetIndex(const kvWidget* combo)
{
    return IsKind(combo, CT_COMBOBOX) && combo->rowCount() > 0 ? combo->currentIndex() : -1;
}

void AppCombo_SetIndex(kvWidget* combo, int index)
{
    if (IsKind(combo, CT_COMBOBOX))
        combo->setCurrentIndex(index);
}

std::optional<std::string> AppCombo_GetText(const kvWidget* combo)
{
    int index = AppCombo_GetIndex(combo);
    if (index < 0)
        return std::nullopt;
    return combo->rowText(index, 0);
}

// ---- edit fields ----

std::string AppEdit_GetText(const kvWidget* edit)
{
    return IsEdit(edit) ? edit->text() : std::string();
}

int AppEdit_GetTextLength(const kvWidget* edit)
{
    if (!IsEdit(edit)) {
        AppMessage(nullptr, "AppEdit_GetTextLength called for widget of ambiguous type");
        return 0;
    }
    // Characters, not bytes: count the bytes that start a UTF-8 sequence.
    std::string text = edit->text();
    // Bytes after the first in a UTF-8 sequence have the form 10xxxxxx, which masked with 0xC0
    // gives 0x80. The two bytes C3 A9 of an accented e thus count as one character.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void AppEdit_SetText(const char* text, kvWidget* edit)
{
    if (IsEdit(edit))
        edit->setText(TextOf(text));
}

// Applies to multi-line edit fields; a single-line one gets the message just as another kind of
// control does.
void AppEdit_SetReadOnly(kvWidget* edit)
{
    if (IsEdit(edit) && edit->multi())
        edit->setReadOnly();
    else
        AppMessage(nullptr, "AppEdit_SetReadOnly called for widget of ambiguous type");
}

// ---- buttons, labels, titles, state and geometry ----

void AppSetCheck(kvDialog* dialog, int id, int checked)
{
    kvWidget* button = AppGetControl(dialog, id);
    // setChecked is called only when the state differs, so setting the present state again does
    // nothing.
    if (button && (IsKind(button, CT_CHECKBOX) || IsKind(button, CT_RADIOBUTTON)) &&
        button->checked() != (checked != 0))
        button->setChecked(checked != 0);
}

// Does not test the kind: the state is whatever checked() reports, and null counts as unchecked.
int AppGetCheck(const kvWidget* button)
{
    return button && button->checked() ? 1 : 0;
}

void AppButton_SetText(kvWidget* button, const char* text)
{
    if (IsKind(button, CT_PUSHBUTTON) || IsKind(button, CT_CHECKBOX) || IsKind(button, CT_RADIOBUTTON))
        button->setText(TextOf(text));
}

void AppLabel_SetText(kvWidget* label, const char* text)
{
    if (IsKind(label, CT_LABEL) || IsKind(label, CT_FRAME))
        label->setText(TextOf(text));
}

std::string AppGetText(const kvWidget* widget)
{
    return widget ? widget->text() : std::string();
}

// A null title is shown as "(null)" and not as an empty one.
void AppSetWindowTitle(AnyWidget widget, const char* title)
{
    if (widget)
        widget->setWindowTitle(title ? title : "(null)");
}

std::string AppGetWindowTitle(AnyWidget widget)
{
    return widget ? widget->windowTitle() : std::string();
}

void AppSetWidgetFont(AnyWidget widget, const char* family)
{
    if (widget)
        widget->setFontFamily(TextOf(family));
}

void AppEnableWidget(AnyWidget widget, int enabled)
{
    if (widget)
        widget->setEnabled(enabled != 0);
}

int AppIsWidgetEnabled(AnyWidget widget)
{
    return widget && widget->enabled() ? 1 : 0;
}

int AppIsWidgetVisible(AnyWidget widget)
{
    return widget && widget->visible() ? 1 : 0;
}

void AppSetFocus(kvWidget* widget)
{
    if (widget)
        widget->setFocus();
}

kvWidget* AppGetFocusControl(kvDialog* dialog)
{
    return dialog ? dialog->focusControl() : nullptr;
}

AppRect AppGetGeometry(AnyWidget widget)
{
    return widget ? widget->geometry() : AppRect();
}

// Takes dialog units and converts the four values to pixels, whereas AppSetParentGeometry and
// AppResizeToDesktop pass theirs on as pixels.
void AppSetGeometry(AnyWidget widget, int x, int y, int width, int height)
{
    if (widget)
        widget->setGeometry({DialogUnitsToPixels(x), DialogUnitsToPixels(y), DialogUnitsToPixels(width),
                             DialogUnitsToPixels(height)});
}

// Moves the widget that owns the given one; a widget without an owner is moved itself.
void AppSetParentGeometry(AnyWidget widget, int x, int y, int width, int height)
{
    kvWidget* window = widget && widget->owner ? widget->owner : widget;
    if (window)
        window->setGeometry({x, y, width, height});
}

// Changes the size and keeps the position. The width is cut to the desktop width, and a height
// above the desktop height becomes that height less 50: on a desktop 1080 high, 1200 gives 1030
// while 1080 stays.
void AppResizeToDesktop(AnyWidget widget, int width, int height)
{
    if (!widget)
        return;
    AppRect desktop = CurrentAppPlatform->desktopSize();
    AppRect rect = widget->geometry();
    rect.width = std::min(width, desktop.width);
    rect.height = height > desktop.height ? desktop.height - 50 : height;
    widget->setGeometry(rect);
}
