// The headless side of dialogs: one record per control holding what a widget
// would show (text, check, rows, selection, index, enabled, visible, focus,
// geometry), for batch and service runs and for tests without widgets.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/dialog_internal.h"

#include <algorithm>

namespace {

// Stands in for widgets with plain records, so that dialog procedures run the same way without a
// window. A control stores what it is told and, for some changes, sends the event a widget would
// to its owning dialog. The dialog owns its controls, tracks which one has the focus, and ends a
// modal wait by itself once no worker can post an answer. Modeless dialogs that close are queued
// and destroyed later, after message delivery.
class HeadlessControl : public kvWidget {
public:
    HeadlessControl(const ControlSpec& spec, kvDialog* dialog, int group)
        : kvWidget(TypeOfKind(spec.kind, spec.style), spec.id), rect_(spec.pixels), multi_(spec.style & CS_MULTI)
    {
        controlKind = spec.kind;
        owner = dialog;
        radioGroup = group;
        // An edit control starts empty; the text of its spec is not taken as its content.
        if (spec.kind != CT_EDIT)
            text_ = spec.text;
        // A frame or group box without a caption starts hidden.
        visible_ = !((spec.kind == CT_FRAME || spec.kind == CT_GROUPBOX) && spec.text.empty());
    }

    // Only an edit control's type depends on the style. Kinds not listed, such as frames and group
    // boxes, become labels, so controlKind is what tells those apart.
    static int TypeOfKind(int kind, uint32_t style)
    {
        switch (kind) {
        case CT_PUSHBUTTON: return T_PUSHBUTTON;
        case CT_RADIOBUTTON: return T_RADIOBUTTON;
        case CT_EDIT: return (style & CS_MULTI) ? T_MULTILINE : T_EDIT;
        case CT_LISTBOX: return T_LISTBOX;
        case CT_COMBOBOX: return T_COMBOBOX;
        case CT_CHECKBOX: return T_CHECKBOX;
        case CT_LISTVIEW: return T_LISTVIEW;
        default: return T_LABEL;
        }
    }

    std::string text() const override { return text_; }
    void setText(const std::string& text) override
    {
        bool changed = text != text_;
        text_ = text;
        // Sent after the text is stored, so a handler reads the new value. Setting the same text
        // again sends nothing, which also stops a handler that writes back an equal text from
        // looping.
        if (changed && controlKind == CT_EDIT)
            SendControlEvent(this, EV_EDIT_CHANGED);
    }
    bool checked() const override { return checked_; }
    void setChecked(bool on) override
    {
        checked_ = on;
        if (on && controlKind == CT_RADIOBUTTON)
            UncheckRadioSiblings(this, radioGroup);
    }
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    std::string rowText(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(rows_[row].size()))
            return {};
        return rows_[row][column];
    }
    void insertRow(int row, const std::vector<std::string>& columns) override
    {
        // A row out of range appends.
        if (row < 0 || row > rowCount())
            row = rowCount();
        rows_.insert(rows_.begin() + row, columns);
        // Selection and index follow their rows. With row 1 selected, inserting at 1 moves the
        // selection to 2. A combo box's first row sets its index to 0; inserting another at 0 then
        // makes it 1.
        for (int& selected : selection_)
            if (selected >= row)
                ++selected;
        if (controlKind == CT_COMBOBOX && index_ < 0)
            index_ = 0;
        else if (controlKind == CT_COMBOBOX && index_ >= row)
            ++index_;
    }
    void clearRows() override
    {
        rows_.clear();
        selection_.clear();
        index_ = -1;
    }
    std::vector<int> selectedRows() const override { return selection_; }
    void selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return;
        if (!multi_)
            selection_.clear();
        // A row is held once, and the rows stay in the order they were selected. The event goes
        // out even for a row already selected, but only while the list has the focus, so filling
        // an unfocused list is silent.
        if (std::find(selection_.begin(), selection_.end(), row) == selection_.end())
            selection_.push_back(row);
        if (hasFocus())
            SendControlEvent(this, EV_SELECTION);
    }
    int currentIndex() const override { return index_; }
    void setCurrentIndex(int index) override
    {
        // An index out of range is ignored, so -1 can't clear the choice; clearRows does that.
        if (index >= 0 && index < rowCount())
            index_ = index;
    }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool on) override { enabled_ = on; }
    bool visible() const override { return visible_; }
    void setVisible(bool on) override { visible_ = on; }
    void setFocus() override;
    bool hasFocus() const override;
    AppRect geometry() const override { return rect_; }
    void setGeometry(const AppRect& rect) override { rect_ = rect; }
    void setReadOnly() override { readOnly_ = true; }
    bool multi() const override { return multi_; }

private:
    std::string text_;
    bool checked_ = false;
    std::vector<std::vector<std::string>> rows_;
    std::vector<int> selection_;
    int index_ = -1;
    bool enabled_ = true;
    bool visible_ = true;
    bool readOnly_ = false;
    AppRect rect_;
    bool multi_;
};

// The events a control sends when it gets or loses the focus.
int FocusInEvent(const kvWidget* control)
{
    switch (control->controlKind) {
    case CT_EDIT: return EV_EDIT_FOCUS_IN;
    case CT_LISTBOX: return EV_LIST_FOCUS_IN;
    case CT_COMBOBOX: return EV_COMBO_FOCUS;
    default: return -1;
    }
}

// A combo box reports gaining the focus but not losing it.
int FocusOutEvent(const kvWidget* control)
{
    switch (control->controlKind) {
    case CT_EDIT: return EV_EDIT_FOCUS_OUT;
    case CT_LISTBOX: return EV_LIST_FOCUS_OUT;
    default: return -1;
    }
}

class HeadlessDialog : public kvDialog {
public:
    using kvDialog::kvDialog;

    kvWidget* addControl(const ControlSpec& spec) override
    {
        auto control = std::make_unique<HeadlessControl>(spec, this, spec.kind == CT_RADIOBUTTON ? currentGroup : -1);
        // controls gives the creation order through plain pointers, while owned_ keeps the objects
        // alive. Both must grow together.
        controls.push_back(control.get());
        owned_.push_back(std::move(control));
        return controls.back();
    }
    void showDialog() override { shown_ = true; }
    void hideDialog() override { shown_ = false; }
    bool hasWindow() const override { return false; }
    kvWidget* focusControl() const override { return focus_; }
    void waitModal() override
    {
        // Nobody can answer: serve what workers post while they run, then
        // close as the user would. A worker posts before it counts as
        // finished, so a count of 0 read before the wait means its message
        // is already queued.
        for (;;) {
            AppDeliverPostedMessages();
            // Checked after each delivery, since a message may have closed the dialog. On
            // QuitRequested the closed code can still be 0, and that is what the caller gets.
            if (endCode != 0 || closedCode != 0 || QuitRequested)
                return;
            bool workers = AppRunningThreads() > 0;
            if (!WaitForPostedMessage(10) && !workers)
                break;
        }
        AppLogLine(BL_PLAIN, "Dialog " + templateName + " closed: nobody to answer it");
        // With no workers and no messages this is reached after one 10 ms wait. A procedure that
        // sets no end code on MSG_CLOSE then leaves MSG_CLOSE as the result.
        userClose();
    }
    void deleteLater() override;
    void setWindowTitle(const std::string& title) override { title_ = title; }
    std::string windowTitle() const override { return title_; }
    bool visible() const override { return shown_; }

    // Moves the focus, sending the events a widget would.
    void moveFocus(HeadlessControl* to)
    {
        if (to == focus_)
            return;
        kvWidget* from = focus_;
        // Changed before the events go out, so a handler that asks for the focus sees the new
        // control. The losing control reports first.
        focus_ = to;
        if (from && FocusOutEvent(from) >= 0)
            SendControlEvent(from, FocusOutEvent(from));
        if (to && FocusInEvent(to) >= 0)
            SendControlEvent(to, FocusInEvent(to));
        // A list view is announced by a message to the dialog, not by an event under the control's
        // id.
        if (to && to->controlKind == CT_LISTVIEW)
            AppDispatchMessage(this, MSG_LIST_FOCUS, 0);
    }

private:
    std::vector<std::unique_ptr<HeadlessControl>> owned_;
    HeadlessControl* focus_ = nullptr;
    std::string title_;
    bool shown_ = false;
};

// Owns closed modeless dialogs until DeleteClosedHeadlessDialogs runs.
std::vector<std::unique_ptr<kvDialog>> closedDialogs;

void HeadlessControl::setFocus()
{
    // The cast holds because addControl makes these controls with a HeadlessDialog as their owner.
    static_cast<HeadlessDialog*>(owner)->moveFocus(this);
}

bool HeadlessControl::hasFocus() const
{
    return owner->focusControl() == this;
}

void HeadlessDialog::deleteLater()
{
    // Closing can call this twice: the dispatch in userClose when the procedure sets an end code,
    // then userClose itself. The flag keeps the dialog from being queued, and so deleted, twice.
    // It must not be called on a dialog that a unique_ptr still owns, as in a modal run.
    if (!deleting) {
        deleting = true;
        closedDialogs.emplace_back(this);
    }
}

} // namespace

void DeleteClosedHeadlessDialogs()
{
    closedDialogs.clear();
}

std::unique_ptr<kvDialog> CreateHeadlessDialog(kvWidget* parent, DialogProc proc)
{
    return std::make_unique<HeadlessDialog>(parent, proc);
}
