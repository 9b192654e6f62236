// The Qt side of dialogs: the wrapper widgets that turn Qt's signals and focus
// changes into control events, the records through which control access
// reaches them, the dialog window with its closing rules, and the modal wait.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/dialog_internal.h"
#include "gui/dialog_qt.h"
#include "gui/bitmap_internal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <map>

namespace {

// Swallows mouse and key input to the controls of a dialog over which a modal
// child runs; paint, resize, focus and wheel events pass.
class BusyFilter : public QObject {
public:
    // The record comes from the property that the QtControl constructor puts on its widget; an
    // object without it yields a null pointer and passes. Returning true ends the event here, so
    // neither the widget nor its signals see it.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        QVariant record = object->property("kvRecord");
        auto* control = static_cast<kvWidget*>(record.value<void*>());
        if (control && control->owner && control->owner->busy) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                return true;
            default:
                break;
            }
        }
        return false;
    }
};

// One filter serves the controls of all dialogs. It is never deleted, so no destructor of it runs
// at program exit.
BusyFilter& TheBusyFilter()
{
    static BusyFilter* filter = new BusyFilter;
    return *filter;
}

// The wrapper widgets: each knows its record and turns its focus changes into
// control events: `In` when it gets the focus, `Out` when it loses it (-1:
// none), sent after Qt's own handling when `After`, else before.
template <class Base, int In, int Out, bool After>
class kvFocusWidget : public Base {
public:
    kvFocusWidget(QWidget* parent, kvWidget* record) : Base(parent), record_(record) {}

protected:
    // Both calls of Send are made for each focus change, and the `After` parameter lets just one
    // of them through. Edit fields report after Qt has updated the field, combo and list boxes
    // before it.
    void focusInEvent(QFocusEvent* event) override
    {
        Send(In, false);
        Base::focusInEvent(event);
        Send(In, true);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        Send(Out, false);
        Base::focusOutEvent(event);
        Send(Out, true);
    }

private:
    // Sends the event at its moment: before or after Qt's handling.
    void Send(int controlEvent, bool afterHandling)
    {
        if (controlEvent >= 0 && afterHandling == After)
            SendControlEvent(record_, controlEvent);
    }

    // Not owned: the record creates this widget, and QtDialog deletes the widget before the
    // record.
    kvWidget* record_;
};

using kvEditField = kvFocusWidget<QLineEdit, EV_EDIT_FOCUS_IN, EV_EDIT_FOCUS_OUT, true>;
using kvMultiLineEdit = kvFocusWidget<QTextEdit, EV_EDIT_FOCUS_IN, EV_EDIT_FOCUS_OUT, true>;
using kvComboBox = kvFocusWidget<QComboBox, EV_COMBO_FOCUS, -1, false>;
using kvListBox = kvFocusWidget<QListWidget, EV_LIST_FOCUS_IN, EV_LIST_FOCUS_OUT, false>;

// Unlike the other focus widgets, this one sends no control event: it dispatches MSG_LIST_FOCUS
// straight to the dialog, after Qt's handling, and stays quiet while the dialog is being
// destroyed.
class kvListView : public QTreeWidget {
public:
    kvListView(QWidget* parent, kvWidget* record) : QTreeWidget(parent), record_(record)
    {
        setAllColumnsShowFocus(true);
        setRootIsDecorated(false);
        // The view starts without columns; setColumns sets them, and insertRow widens the view
        // when a row brings more.
        setColumnCount(0);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QTreeWidget::focusInEvent(event);
        if (record_->owner && !record_->owner->destroying)
            AppDispatchMessage(record_->owner, MSG_LIST_FOCUS, 0);
    }

private:
    kvWidget* record_;
};

// A push button whose caption fits it: a caption wider than the button is
// cut at the end with "...", and the whole caption becomes its tooltip (a
// tooltip set for it otherwise stays).
class kvPushButton : public QPushButton {
public:
    kvPushButton(const QString& text, QWidget* parent) : QPushButton(parent) { setCaption(text); }

    void setCaption(const QString& text)
    {
        caption_ = text;
        fitCaption();
    }
    const QString& caption() const { return caption_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        fitCaption();
    }

private:
    // Runs on each new caption and each resize, always starting from caption_, so a button that
    // grows gets its whole text back. A button 70 pixels wide has 58 for text without an icon, and
    // 38 with one 16 pixels wide (70 - 20 - 12).
    void fitCaption()
    {
        const int iconWidth = icon().isNull() ? 0 : iconSize().width() + 4;
        const int room = width() - iconWidth - 12;
        QString plain = caption_;
        // The '&' that marks the shortcut letter is not drawn, so it must not count in the width.
        // The shortened text is cut from this plain form and has no shortcut letter.
        plain.remove('&');
        const bool fits = fontMetrics().horizontalAdvance(plain) <= room;
        QPushButton::setText(fits ? caption_ : fontMetrics().elidedText(plain, Qt::ElideRight, std::max(room, 0)));
        // autoTip_ remembers the tooltip set here, which tells it apart from one set by others.
        // Only an empty tooltip or our own is replaced, and only our own is removed once the
        // caption fits.
        if (!fits && (toolTip().isEmpty() || toolTip() == autoTip_)) {
            autoTip_ = plain;
            setToolTip(plain);
        } else if (fits && !autoTip_.isEmpty() && toolTip() == autoTip_) {
            autoTip_.clear();
            setToolTip(QString());
        }
    }

    QString caption_;
    QString autoTip_;
};

// The record of one Qt control: control access goes through it to the widget.
class QtControl : public kvWidget {
public:
    // Creates the widget for the kind, connects its signals to control events, then does the setup
    // common to all kinds. The window is the parent and owner of the widget; the record only
    // points to it. The signal handlers capture the record, so it must outlive the widget, which
    // ~QtDialog sees to.
    QtControl(const ControlSpec& spec, kvDialog* dialog, QWidget* window, QButtonGroup* group)
        : kvWidget(TypeOf(spec), spec.id), multi_(spec.style & CS_MULTI)
    {
        controlKind = spec.kind;
        owner = dialog;
        QString text = QString::fromUtf8(spec.text.c_str());
        switch (spec.kind) {
        case CT_PUSHBUTTON: {
            auto* button = new kvPushButton(text, window);
            // Qt makes the push buttons of a dialog auto-default, so that Enter in an edit field
            // would click one of them. Turned off, Enter presses no button by itself.
            button->setAutoDefault(false);
            button->setDefault(false);
            QObject::connect(button, &QPushButton::clicked, [this] { SendControlEvent(this, EV_CLICKED); });
            widget_ = button;
            break;
        }
        case CT_RADIOBUTTON: {
            auto* button = new QRadioButton(text, window);
            // Buttons of one group exclude only each other. Without a group Qt applies its own
            // rule, by which radio buttons with the same parent exclude each other, and here the
            // parent is the whole dialog window.
            if (group)
                group->addButton(button);
            // `clicked` comes from the user's clicks and not from setChecked, so setting a button
            // from the program raises no event.
            QObject::connect(button, &QRadioButton::clicked, [this] { SendControlEvent(this, EV_CLICKED); });
            widget_ = button;
            break;
        }
        case CT_CHECKBOX: {
            auto* box = new QCheckBox(text, window);
            QObject::connect(box, &QCheckBox::clicked, [this] { SendControlEvent(this, EV_CLICKED); });
            widget_ = box;
            break;
        }
        case CT_LABEL:
        case CT_BITMAP:
            widget_ = new QLabel(text, window);
            break;
        case CT_FRAME:
        case CT_GROUPBOX:
            widget_ = new QGroupBox(text, window);
            break;
        case CT_EDIT:
            if (multi_) {
                auto* edit = new kvMultiLineEdit(window, this);
                edit->setAcceptRichText(false);
                QObject::connect(edit, &QTextEdit::textChanged, [this] { SendControlEvent(this, EV_EDIT_CHANGED); });
                widget_ = edit;
            } else {
                auto* edit = new kvEditField(window, this);
                // `textChanged` also fires when the program changes the text, so setText raises
                // EV_EDIT_CHANGED too. A handler that sets the text of its own field must expect
                // to be called again.
                QObject::connect(edit, &QLineEdit::textChanged, [this] { SendControlEvent(this, EV_EDIT_CHANGED); });
                widget_ = edit;
            }
            break;
        case CT_LISTBOX: {
            auto* list = new kvListBox(window, this);
            list->setSelectionMode(multi_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
            QObject::connect(list, &QListWidget::itemSelectionChanged, [this, list] {
                // Reports a selection only while the list has the keyboard focus, so filling the
                // list or calling selectRow from elsewhere stays silent.
                if (list->hasFocus())
                    SendControlEvent(this, EV_SELECTION);
            });
            QObject::connect(list, &QListWidget::itemDoubleClicked,
                             [this] { SendControlEvent(this, EV_DOUBLE_CLICK); });
            widget_ = list;
            break;
        }
        case CT_COMBOBOX: {
            auto* combo = new kvComboBox(window, this);
            // `activated` fires when the user picks an entry, even the one already current, and
            // not on setCurrentIndex.
            QObject::connect(combo, &QComboBox::activated, [this] { SendControlEvent(this, EV_COMBO_PICKED); });
            widget_ = combo;
            break;
        }
        case CT_LISTVIEW: {
            auto* view = new kvListView(window, this);
            // No focus test here, in contrast to the list box: selectRow raises the event as well.
            // When another row was selected it raises it twice, once for the clearing and once for
            // the new row.
            QObject::connect(view, &QTreeWidget::itemSelectionChanged, [this] { SendControlEvent(this, EV_SELECTION); });
            widget_ = view;
            break;
        }
        // An unknown kind gets an empty label, so widget_ is never null after construction. The
        // methods below rely on that and use it untested.
        default:
            widget_ = new QLabel(window);
            break;
        }
        widget_->setObjectName(QString::number(spec.id));
        widget_->setAccessibleName(text);
        // This is the property BusyFilter reads. The pointer goes through void* and is read back
        // as a kvWidget*, so kvWidget must stay the first base of this class.
        widget_->setProperty("kvRecord", QVariant::fromValue<void*>(this));
        widget_->setFocusPolicy((spec.kind == CT_FRAME || spec.kind == CT_GROUPBOX || spec.kind == CT_LABEL ||
                                 spec.kind == CT_BITMAP)
                                    ? Qt::NoFocus
                                    : Qt::StrongFocus);
        widget_->installEventFilter(&TheBusyFilter());
        setGeometry(spec.pixels);
        // A frame without text is created but hidden, so it can still be found and shown later.
        // The other controls need the explicit show because a child added to a window already on
        // screen stays hidden otherwise.
        if ((spec.kind == CT_FRAME || spec.kind == CT_GROUPBOX) && spec.text.empty())
            widget_->hide();
        else
            widget_->show();
    }

    // Static because it runs before the base class is constructed. Bitmaps, frames, group boxes
    // and unknown kinds all count as T_LABEL; controlKind keeps the finer distinction.
    static int TypeOf(const ControlSpec& spec)
    {
        switch (spec.kind) {
        case CT_PUSHBUTTON: return T_PUSHBUTTON;
        case CT_RADIOBUTTON: return T_RADIOBUTTON;
        case CT_EDIT: return (spec.style & CS_MULTI) ? T_MULTILINE : T_EDIT;
        case CT_LISTBOX: return T_LISTBOX;
        case CT_COMBOBOX: return T_COMBOBOX;
        case CT_CHECKBOX: return T_CHECKBOX;
        case CT_LISTVIEW: return T_LISTVIEW;
        default: return T_LABEL;
        }
    }

    QWidget* asQWidget() override { return widget_; }

    // The push button is tested first, since its QPushButton text may be the shortened one:
    // caption() gives back the whole text. It needs dynamic_cast, as kvPushButton has no Q_OBJECT
    // macro. Lists, combo boxes and list views give an empty string.
    std::string text() const override
    {
        QString text;
        if (auto* fitted = dynamic_cast<kvPushButton*>(widget_))
            text = fitted->caption();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget_))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget_))
            text = label->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(widget_))
            text = frame->title();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget_))
            text = edit->text();
        else if (auto* multi = qobject_cast<QTextEdit*>(widget_))
            text = multi->toPlainText();
        return text.toStdString();
    }
    void setText(const std::string& utf8) override
    {
        QString text = QString::fromUtf8(utf8.c_str());
        if (auto* fitted = dynamic_cast<kvPushButton*>(widget_))
            fitted->setCaption(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget_))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(widget_))
            label->setText(text);
        else if (auto* frame = qobject_cast<QGroupBox*>(widget_))
            frame->setTitle(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
            edit->setText(text);
            // Setting the text leaves the cursor at the end, which would scroll a long text to its
            // tail; this shows its beginning.
            edit->setCursorPosition(0);
        } else if (auto* multi = qobject_cast<QTextEdit*>(widget_))
            multi->setPlainText(text);
    }
    bool checked() const override
    {
        auto* button = qobject_cast<QAbstractButton*>(widget_);
        return button && button->isChecked();
    }
    void setChecked(bool on) override
    {
        auto* button = qobject_cast<QAbstractButton*>(widget_);
        if (!button)
            return;
        // A push button is not checkable by default and would ignore setChecked. Once made
        // checkable, it also toggles with each click.
        button->setCheckable(true);
        button->setChecked(on);
    }
    int rowCount() const override
    {
        if (auto* list = qobject_cast<QListWidget*>(widget_))
            return list->count();
        if (auto* combo = qobject_cast<QComboBox*>(widget_))
            return combo->count();
        if (auto* tree = qobject_cast<QTreeWidget*>(widget_))
            return tree->topLevelItemCount();
        return 0;
    }
    // A row out of range gives an empty string, and so does a column other than 0 in a list or
    // combo box, which have just one.
    std::string rowText(int row, int column) const override
    {
        if (row < 0 || row >= rowCount())
            return {};
        if (auto* list = qobject_cast<QListWidget*>(widget_))
            return column == 0 ? list->item(row)->text().toStdString() : std::string();
        if (auto* combo = qobject_cast<QComboBox*>(widget_))
            return column == 0 ? combo->itemText(row).toStdString() : std::string();
        if (auto* tree = qobject_cast<QTreeWidget*>(widget_))
            return tree->topLevelItem(row)->text(column).toStdString();
        return {};
    }
    void insertRow(int row, const std::vector<std::string>& columns) override
    {
        // A row out of range means "append": with 3 rows, both -1 and 7 become 3.
        if (row < 0 || row > rowCount())
            row = rowCount();
        QString first = QString::fromUtf8(columns.empty() ? "" : columns[0].c_str());
        if (auto* list = qobject_cast<QListWidget*>(widget_))
            list->insertItem(row, first);
        else if (auto* combo = qobject_cast<QComboBox*>(widget_))
            combo->insertItem(row, first);
        else if (auto* tree = qobject_cast<QTreeWidget*>(widget_)) {
            // The view only grows here: a row with fewer columns leaves the count alone, while a
            // longer one would have its last texts hidden without this.
            if (tree->columnCount() < static_cast<int>(columns.size()))
                tree->setColumnCount(static_cast<int>(columns.size()));
            auto* item = new QTreeWidgetItem;
            for (size_t i = 0; i < columns.size(); ++i)
                item->setText(static_cast<int>(i), QString::fromUtf8(columns[i].c_str()));
            // The tree takes ownership of the item.
            tree->insertTopLevelItem(row, item);
        }
    }
    void clearRows() override
    {
        if (auto* list = qobject_cast<QListWidget*>(widget_))
            list->clear();
        else if (auto* combo = qobject_cast<QComboBox*>(widget_))
            combo->clear();
        else if (auto* tree = qobject_cast<QTreeWidget*>(widget_))
            tree->clear();
    }
    void setColumns(const std::vector<std::string>& headers) override
    {
        auto* tree = qobject_cast<QTreeWidget*>(widget_);
        if (!tree)
            return;
        QStringList labels;
        for (const std::string& header : headers)
            labels << QString::fromUtf8(header.c_str());
        // setHeaderLabels only adds columns, so the count is set first to drop surplus ones when
        // the new list is shorter.
        tree->setColumnCount(labels.size());
        tree->setHeaderLabels(labels);
    }
    // The rows come in the order Qt returns the selected items, which need not be ascending. A
    // combo box gives an empty list; its choice is read through currentIndex.
    std::vector<int> selectedRows() const override
    {
        std::vector<int> rows;
        if (auto* list = qobject_cast<QListWidget*>(widget_)) {
            for (QListWidgetItem* item : list->selectedItems())
                rows.push_back(list->row(item));
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget_)) {
            for (QTreeWidgetItem* item : tree->selectedItems())
                if (!item->parent())
                    rows.push_back(tree->indexOfTopLevelItem(item));
        }
        return rows;
    }
    void selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return;
        if (auto* list = qobject_cast<QListWidget*>(widget_)) {
            // In a multiple-selection list the row is added to those already selected, so
            // selecting 2 and then 5 leaves both. A single-selection list and a list view are
            // cleared first.
            if (!multi_)
                list->clearSelection();
            list->item(row)->setSelected(true);
            // The `Current` flag alone moves the current row and leaves the selection as it is.
            // The plain setCurrentRow would replace the rows selected before.
            list->setCurrentRow(row, QItemSelectionModel::Current);
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget_)) {
            tree->clearSelection();
            tree->topLevelItem(row)->setSelected(true);
        }
    }
    int currentIndex() const override
    {
        auto* combo = qobject_cast<QComboBox*>(widget_);
        return combo ? combo->currentIndex() : -1;
    }
    // An index out of range is ignored, -1 included, so this cannot take back a choice.
    void setCurrentIndex(int index) override
    {
        auto* combo = qobject_cast<QComboBox*>(widget_);
        if (combo && index >= 0 && index < combo->count())
            combo->setCurrentIndex(index);
    }
    void scrollTo(int row) override
    {
        if (auto* list = qobject_cast<QListWidget*>(widget_); list && row >= 0 && row < list->count())
            list->scrollToItem(list->item(row), QAbstractItemView::PositionAtTop);
    }
    bool enabled() const override { return widget_->isEnabled(); }
    void setEnabled(bool on) override { widget_->setEnabled(on); }
    // Tells whether the control itself was hidden. isVisible would answer false for each control
    // as long as the dialog is not on screen.
    bool visible() const override { return !widget_->isHidden(); }
    void setVisible(bool on) override { widget_->setVisible(on); }
    void setFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
    // Asks for the focus widget of the control's own window, which Qt remembers while another
    // window is active. A control thus keeps its focus here while a child dialog is in front.
    bool hasFocus() const override { return widget_->window()->focusWidget() == widget_; }
    AppRect geometry() const override
    {
        QRect r = widget_->geometry();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    void setGeometry(const AppRect& r) override
    {
        widget_->resize(r.width, r.height);
        widget_->move(r.x, r.y);
    }
    void setReadOnly() override
    {
        if (auto* multi = qobject_cast<QTextEdit*>(widget_))
            multi->setReadOnly(true);
    }
    bool multi() const override { return multi_; }
    // A label takes the size of the picture, whatever size the template gave it. A button keeps
    // its size and shows the picture as its icon.
    void setBitmap(const AppBitmap* bitmap) override
    {
        const QPixmap& picture = BitmapPixmap(bitmap);
        if (auto* label = qobject_cast<QLabel*>(widget_)) {
            label->setPixmap(picture);
            label->resize(picture.size());
        } else if (auto* button = qobject_cast<QPushButton*>(widget_)) {
            button->setIcon(QIcon(picture));
            button->setIconSize(picture.size());
            // The icon takes room from the caption but causes no resize, so the caption has to be
            // fitted again by hand.
            if (auto* fitted = dynamic_cast<kvPushButton*>(button))
                fitted->setCaption(fitted->caption());
        }
    }
    void setFontFamily(const std::string& family) override
    {
        widget_->setFont(QFont(QString::fromUtf8(family.c_str())));
    }

private:
    QWidget* widget_ = nullptr;
    // CS_MULTI of the spec: several lines in an edit field, several selected rows in a list box.
    bool multi_;
};

class QtDialog;

// The window of a dialog: closing and Escape become message 2.
class kvDialogWindow : public QDialog {
public:
    kvDialogWindow(QWidget* parent, QtDialog* dialog);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QtDialog* dialog_;
};

class QtDialog : public kvDialog {
public:
    QtDialog(kvWidget* parent, DialogProc proc) : kvDialog(parent, proc)
    {
        QWidget* parentWidget = parent ? parent->asQWidget() : nullptr;
        window_ = new kvDialogWindow(parentWidget, this);
        window_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint);
        window_->setWindowIcon(QApplication::windowIcon());
    }
    // The order matters. `destroying` comes first, so focus changes and closing during the
    // teardown send nothing to the dialog. The window then deletes its child widgets and button
    // groups, while the records in owned_ still live; they go after this body, as members.
    ~QtDialog() override
    {
        destroying = true;
        delete window_;
    }

    QWidget* asQWidget() override { return window_; }
    // Radio buttons are grouped by the currentGroup in force when they are added, and the Qt group
    // is made with its first button. While currentGroup is -1 they get none. `controls` keeps
    // plain pointers in order of creation, and owned_ keeps the records alive.
    kvWidget* addControl(const ControlSpec& spec) override
    {
        QButtonGroup* group = nullptr;
        if (spec.kind == CT_RADIOBUTTON && currentGroup >= 0) {
            QButtonGroup*& made = groups_[currentGroup];
            if (!made)
                made = new QButtonGroup(window_);
            group = made;
        }
        auto control = std::make_unique<QtControl>(spec, this, window_, group);
        control->radioGroup = spec.kind == CT_RADIOBUTTON ? currentGroup : -1;
        controls.push_back(control.get());
        owned_.push_back(std::move(control));
        return controls.back();
    }
    void showDialog() override
    {
        window_->show();
        window_->activateWindow();
    }
    void hideDialog() override { window_->hide(); }
    bool hasWindow() const override { return true; }
    // Null when nothing has the focus, or when the focus is on a widget that is no control of this
    // dialog.
    kvWidget* focusControl() const override
    {
        QWidget* focus = window_->focusWidget();
        for (kvWidget* control : controls)
            if (static_cast<QtControl*>(control)->asQWidget() == focus)
                return control;
        return nullptr;
    }
    // Blocks the caller in a nested event loop while the user goes on working. A timer delivers
    // posted messages every 10 ms and then tests for the end, so an endCode set by a click is
    // noticed at the next tick. Only a code other than 0 ends the wait.
    void waitModal() override
    {
        auto finished = [this] { return endCode != 0 || closedCode != 0 || QuitRequested != 0; };
        // A dialog ended before the wait began must not enter the loop at all.
        if (finished())
            return;
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // A message may open a modal dialog of its own, whose wait then runs inside this call;
            // the test below follows when that one is over.
            AppDeliverPostedMessages();
            if (finished())
                loop.quit();
        });
        tick.start();
        loop.exec();
    }
    // Deletes the dialog from the event loop, so that a handler of one of its own controls can ask
    // for it and still return through live objects. A second call does nothing, as it would delete
    // twice. After this call no other owner may delete the dialog.
    void deleteLater() override
    {
        if (deleting)
            return;
        deleting = true;
        QTimer::singleShot(0, [this] { delete this; });
    }
    void setWindowTitle(const std::string& title) override { window_->setWindowTitle(QString::fromUtf8(title.c_str())); }
    std::string windowTitle() const override { return window_->windowTitle().toStdString(); }
    bool visible() const override { return window_->isVisible(); }
    AppRect geometry() const override
    {
        QRect r = window_->geometry();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    void setGeometry(const AppRect& r) override
    {
        window_->move(r.x, r.y);
        window_->resize(r.width, r.height);
    }

private:
    kvDialogWindow* window_;
    std::vector<std::unique_ptr<QtControl>> owned_;
    // The groups belong to the window; the map only finds them by group number.
    std::map<int, QButtonGroup*> groups_;
};

kvDialogWindow::kvDialogWindow(QWidget* parent, QtDialog* dialog) : QDialog(parent), dialog_(dialog) {}

// Qt calls this for Escape and for the close button alike. The window is hidden first, then the
// dialog is told through userClose, unless it is already being destroyed.
void kvDialogWindow::reject()
{
    QDialog::reject();
    if (!dialog_->destroying)
        dialog_->userClose();
}

void kvDialogWindow::keyPressEvent(QKeyEvent* event)
{
    // Swallows only the key; the close button still goes through reject.
    if (event->key() == Qt::Key_Escape && dialog_->noEscape)
        return;
    // F1 asks for the help of the dialog, as its Help button does.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // Without a Help button, or with a disabled one, F1 goes on to Qt like any other key.
        if (kvWidget* help = AppGetControl(dialog_, DLG_HELP); help && help->enabled()) {
            AppDispatchMessage(dialog_, DLG_HELP, EV_CLICKED);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace

// The caller owns the dialog, and destroying it destroys the window. If deleteLater is used, the
// pointer has to be released first.
std::unique_ptr<kvDialog> CreateQtDialog(kvWidget* parent, DialogProc proc)
{
    return std::make_unique<QtDialog>(parent, proc);
}

void WakeQtEventLoop()
{
    // The queued call runs on the application object's thread, and this function returns without
    // waiting for it. Messages are thus delivered even when no waitModal timer is ticking.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [] { AppDeliverPostedMessages(); }, Qt::QueuedConnection);
}
