// Dialogs and controls inside source/gui: the kvWidget base that every handle
// of the App layer points at, the kvDialog record with its procedure and codes,
// and the side (Qt widgets or headless records) that builds them.
//
// Layout of a dialog:
//   kvDialog            proc, end code, closed code, busy / no-escape / modeless,
//                       title, controls in creation order, focus, radio group
//     controls[i]       a kvWidget with a control kind and id; the Qt side's are
//                       the wrapper widgets themselves, the headless side's are
//                       records owned by the dialog
// The control-access functions of app.h call the virtual operations below;
// each side answers them from its widgets or its records.
#pragma once

#include "gui/app.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

class kvWidget {
public:
    kvWidget(int type, int id);
    virtual ~kvWidget();
    kvWidget(const kvWidget&) = delete;
    kvWidget& operator=(const kvWidget&) = delete;

    // Class codes of the widgets.
    enum Type : int {
        T_LABEL = 0, T_CHECKBOX = 1, T_COMBOBOX = 2, T_DIALOG = 3, T_EDIT = 4, T_LISTBOX = 5,
        T_LISTVIEW = 6, T_MACROVIEW = 7, T_MENU = 8, T_MULTILINE = 9, T_POPUPMENU = 10,
        T_PUSHBUTTON = 11, T_RADIOBUTTON = 12, T_WINDOW = 13, T_ITEMVIEW = 14, T_CASEBROWSER = 15,
    };

    int type;
    int id;                 // control id; command number of an action
    int controlKind = CT_END;
    int radioGroup = -1;    // a radio button's group; -1 none
    kvDialog* owner = nullptr; // the dialog of a control
    std::string name;       // registry name
    uint64_t serial;        // unique for the run; posted messages check it

    // Windows and views that handle messages themselves (AppSendMessage).
    virtual bool hasHandler() const { return false; }
    virtual int handle(int code, intptr_t value) { return 0; }
    virtual QWidget* asQWidget() { return nullptr; }

    // Control state; a control of another kind keeps the defaults.
    virtual std::string text() const { return {}; }
    virtual void setText(const std::string&) {}
    virtual bool checked() const { return false; }
    virtual void setChecked(bool) {}
    virtual int rowCount() const { return 0; }
    virtual std::string rowText(int row, int column) const { return {}; }
    virtual void insertRow(int row, const std::vector<std::string>& columns) {}
    virtual void clearRows() {}
    virtual void setColumns(const std::vector<std::string>&) {}
    virtual std::vector<int> selectedRows() const { return {}; }
    virtual void selectRow(int row) {}
    virtual int currentIndex() const { return -1; }
    virtual void setCurrentIndex(int) {}
    virtual void scrollTo(int) {}
    virtual bool enabled() const { return true; }
    virtual void setEnabled(bool) {}
    virtual bool visible() const { return true; }
    virtual void setVisible(bool) {}
    virtual void setFocus() {}
    virtual bool hasFocus() const { return false; }
    virtual AppRect geometry() const { return {}; }
    virtual void setGeometry(const AppRect&) {}
    virtual void setReadOnly() {}
    virtual bool multi() const { return false; }
    virtual void setFontFamily(const std::string&) {}
    virtual void setWindowTitle(const std::string&) {}
    virtual std::string windowTitle() const { return {}; }
};

// What a creator asks a side to build.
struct ControlSpec {
    int kind;
    int id;
    std::string idName;
    std::string text;
    AppRect pixels;
    uint32_t style;
};

class kvDialog : public kvWidget {
public:
    kvDialog(kvWidget* parent, DialogProc proc);
    ~kvDialog() override;

    kvWidget* parent;
    DialogProc proc;
    int endCode = 0;
    int closedCode = 0;
    bool busy = false;
    bool noEscape = false;
    bool modeless = false;
    void* data = nullptr;
    bool deleting = false;    // queued for deletion
    bool destroying = false;  // its widgets are going; controls send nothing
    std::string templateName; // the template it was built from
    int currentGroup = -1; // radio-button group of the builder; -1 none
    int groupCount = 0;
    std::vector<kvWidget*> controls;

    bool hasHandler() const override { return true; }
    int handle(int code, intptr_t value) override { return proc ? proc(this, code, value) : 0; }

    // Makes and appends a control (side-specific).
    virtual kvWidget* addControl(const ControlSpec& spec) = 0;
    virtual void showDialog() = 0;
    // Hides the dialog (its closed code is already set).
    virtual void hideDialog() = 0;
    virtual bool hasWindow() const = 0;
    // The control with the focus, or null.
    virtual kvWidget* focusControl() const = 0;
    // Runs the modal wait of AppRunDialog until the end code or closed code
    // is set or QuitRequested.
    virtual void waitModal() = 0;
    // Deletes the dialog once control has left it (modeless dialogs).
    virtual void deleteLater() = 0;

    // The user closed the dialog (close button, Escape, or nobody to ask):
    // message 2 unless it has closed already; closed code 2 when the procedure
    // set no end code.
    void userClose();
};

// The headless side: a dialog whose controls are records.
std::unique_ptr<kvDialog> CreateHeadlessDialog(kvWidget* parent, DialogProc proc);
// The Qt side (dialog_qt.cpp).
std::unique_ptr<kvDialog> CreateQtDialog(kvWidget* parent, DialogProc proc);

// True when dialogs get Qt widgets: a windowed run (not batch, not service)
// with the Qt side installed.
bool DialogWindowsWanted();

// Sends a control's event to its dialog (AppDispatchMessage with the id).
void SendControlEvent(kvWidget* control, int event);

// Radio buttons of one group (or of no group) are exclusive: checking
// `button` unchecks the others of its dialog with the same group.
void UncheckRadioSiblings(kvWidget* button, int group);

// Deletes the dialogs queued by deleteLater on the headless side.
void DeleteClosedHeadlessDialogs();

// Puts the widget into the first free slot of the widget registry under its
// present name (nothing when all slots are taken).
void TakeRegistrySlot(kvWidget* widget);

// Waits up to `milliseconds` for a posted message; true when one is queued.
bool WaitForPostedMessage(int milliseconds);

// Wakes the Qt event loop so that posted messages are delivered (set by the
// Qt side when it is installed; null otherwise).
extern void (*WakeGuiThread)();
