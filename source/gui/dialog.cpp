// Running dialogs and delivering messages: the kvWidget base and its live
// table, the kvDialog record and its closing rules, the modal, modeless and rule
// runs, synchronous and posted delivery, and the registry of named widgets.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/dialog_internal.h"
#include "startup/startup.h"

#include <atomic>
#include <cassert>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

// Runs dialogs to completion and carries messages between threads, dialogs and controls. A run
// creates a dialog, sends it MSG_INIT, shows it and waits until a closed code is set. Dispatch is
// where an end code set by a procedure becomes the closed code and hides the dialog. Posted
// messages cross from other threads through a queue that shares liveMutex with the table of live
// widgets, and are dispatched later on the GUI thread. The widget registry is separate: a fixed
// array of slots, used without that lock, which gives widgets names and numbers.
int QuitRequested = 0;
kvWidget* ModelessParent = nullptr;
DialogProc RuleDialogProc = nullptr;
AppHookTable AppHooks;
void (*WakeGuiThread)() = nullptr;

namespace {

// Every kvWidget alive, with its serial, so that a posted message can tell
// whether its target still exists. Guarded: workers post.
std::mutex liveMutex;
std::unordered_map<const kvWidget*, uint64_t> liveWidgets;
uint64_t nextSerial = 1;

// The serial is copied when the message is posted. A new widget may get the address of a destroyed
// one, so the pointer alone can't show that the target is still the same object.
struct PostedMessage {
    kvWidget* target;
    uint64_t serial;
    int code;
    intptr_t value;
};
std::deque<PostedMessage> postedMessages; // guarded by liveMutex
std::condition_variable messagePosted;

kvWidget* registrySlots[WIDGET_REGISTRY_SLOTS];

// Set during static initialization, so the thread that initializes the program's globals counts as
// the GUI thread.
const std::thread::id guiThread = std::this_thread::get_id();

void ClearRegistrySlot(const kvWidget* widget)
{
    for (kvWidget*& slot : registrySlots)
        if (slot == widget)
            slot = nullptr;
}

// Creates a dialog on the side that answers in this run.
std::unique_ptr<kvDialog> CreateDialog(kvWidget* parent, DialogProc proc)
{
    return DialogWindowsWanted() ? CreateQtDialog(parent, proc) : CreateHeadlessDialog(parent, proc);
}

} // namespace

kvWidget::kvWidget(int type, int id) : type(type), id(id)
{
    std::lock_guard lock(liveMutex);
    // Taken under the lock together with the table entry, so no two widgets share a serial even
    // when they are created on different threads.
    serial = nextSerial++;
    liveWidgets[this] = serial;
}

kvWidget::~kvWidget()
{
    ClearRegistrySlot(this);
    std::lock_guard lock(liveMutex);
    liveWidgets.erase(this);
}

kvDialog::kvDialog(kvWidget* parent, DialogProc proc) : kvWidget(T_DIALOG, 0), parent(parent), proc(proc)
{
    TakeRegistrySlot(this);
}

void TakeRegistrySlot(kvWidget* widget)
{
    // Giving up the old slot first keeps a widget in at most one slot. It can move: a widget in
    // slot 5 goes to slot 2 if that is the lowest free one.
    ClearRegistrySlot(widget);
    for (kvWidget*& slot : registrySlots)
        if (!slot) {
            slot = widget;
            return;
        }
}

kvDialog::~kvDialog() = default;

AnyWidget::AnyWidget(kvDialog* dialog) : widget(dialog) {}

void kvDialog::userClose()
{
    hideDialog();
    // The procedure gets a chance to choose the result: if it sets an end code on MSG_CLOSE, the
    // dispatch copies that to closedCode. Otherwise MSG_CLOSE itself becomes the closed code
    // below. A dialog that has already closed gets no second message.
    if (closedCode == 0)
        AppDispatchMessage(this, MSG_CLOSE, 0);
    if (closedCode == 0)
        closedCode = MSG_CLOSE;
    if (modeless)
        deleteLater();
}

bool AppOnGuiThread()
{
    return std::this_thread::get_id() == guiThread;
}

bool DialogWindowsWanted()
{
    return CurrentAppPlatform->hasBoxes && (RunMode & RUN_WINDOWED) && !(RunMode & (RUN_BATCH | RUN_SERVICE));
}

kvDialog* AppAsDialog(AnyWidget widget)
{
    // The cast relies on the type tag, so T_DIALOG must be given to nothing but kvDialog objects.
    return widget && widget->type == kvWidget::T_DIALOG ? static_cast<kvDialog*>(widget.widget) : nullptr;
}

void SendControlEvent(kvWidget* control, int event)
{
    // The control's id travels as the message code and the event as the value, so a procedure
    // tells its controls apart by code.
    if (control->owner && !control->owner->destroying)
        AppDispatchMessage(control->owner, control->id, event);
}

int AppDispatchMessage(AnyWidget widget, int code, intptr_t value)
{
    assert(AppOnGuiThread());
    if (kvDialog* dialog = AppAsDialog(widget)) {
        int result = dialog->proc ? dialog->proc(dialog, code, value) : 0;
        // The first end code wins: once closedCode is set, later messages still reach the
        // procedure but can't change the result. The dialog is used after its procedure returns,
        // so a procedure must not delete its dialog directly; deleteLater defers that.
        if (dialog->endCode != 0 && dialog->closedCode == 0) {
            dialog->closedCode = dialog->endCode;
            dialog->hideDialog();
            if (dialog->modeless)
                dialog->deleteLater();
        }
        return result;
    }
    if (widget && widget->hasHandler())
        return widget->handle(code, value);
    return widget ? AppSendMessage(widget, code, value) : 0;
}

int AppSendMessage(AnyWidget widget, int code, intptr_t value)
{
    // A dialog sent a message this way runs its procedure without the closing step of
    // AppDispatchMessage, so an end code set here closes nothing until the next dispatch.
    if (widget && widget->hasHandler())
        return widget->handle(code, value);
    std::fputs("kvWidget warning: message fell through!\n", stdout);
    std::fflush(stdout);
    return 0;
}

void AppPostMessage(AnyWidget widget, int code, intptr_t value)
{
    {
        std::lock_guard lock(liveMutex);
        // The pointer is looked up before anything reads through it, so a target that is null or
        // already destroyed just drops the message.
        auto live = liveWidgets.find(widget);
        if (live == liveWidgets.end())
            return;
        postedMessages.push_back({widget, live->second, code, value});
    }
    messagePosted.notify_all();
    if (WakeGuiThread)
        WakeGuiThread();
}

int AppDeliverPostedMessages()
{
    assert(AppOnGuiThread());
    int delivered = 0;
    for (;;) {
        PostedMessage message;
        {
            // The lock covers the queue and the lookup but not the dispatch. Handlers may post
            // messages or create and destroy widgets, which lock the same non-recursive mutex.
            // Messages they post are delivered in this same call.
            std::lock_guard lock(liveMutex);
            if (postedMessages.empty())
                break;
            message = postedMessages.front();
            postedMessages.pop_front();
            auto live = liveWidgets.find(message.target);
            if (live == liveWidgets.end() || live->second != message.serial)
                continue;
        }
        if (kvDialog* dialog = AppAsDialog(message.target); dialog && dialog->deleting)
            continue; // a closed modeless dialog on its way out
        AppDispatchMessage(message.target, message.code, message.value);
        // Dropped messages don't count: with three queued and one target destroyed, the result is
        // 2.
        ++delivered;
    }
    // Comes after the loop so that a dialog closed by one of its messages outlives the dispatch
    // that closed it.
    DeleteClosedHeadlessDialogs();
    return delivered;
}

// Waits up to `milliseconds` for a posted message; true when one is queued.
bool WaitForPostedMessage(int milliseconds)
{
    std::unique_lock lock(liveMutex);
    // The condition is tested before sleeping, so a message already queued returns at once. The
    // wait releases liveMutex, which lets other threads post.
    return messagePosted.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [] { return !postedMessages.empty(); });
}

void AppPostRefresh()
{
    if (ModelessParent)
        AppPostMessage(ModelessParent, MSG_REFRESH, 0);
}

// Records the code and no more; the dialog closes when the AppDispatchMessage call around the
// procedure returns.
void AppSetEndCode(kvDialog* dialog, int code) { dialog->endCode = code; }
int AppGetEndCode(const kvDialog* dialog) { return dialog->endCode; }
int AppGetClosedCode(const kvDialog* dialog) { return dialog->closedCode; }
void AppSetDialogData(kvDialog* dialog, void* data) { dialog->data = data; }
void* AppGetDialogData(const kvDialog* dialog) { return dialog->data; }
void AppSetNoEscape(kvDialog* dialog) { dialog->noEscape = true; }
int AppIsBusy(const kvDialog* dialog) { return dialog->busy ? 1 : 0; }
bool AppDialogHasWindow(const kvDialog* dialog) { return dialog->hasWindow(); }

int AppRunDialog(AnyWidget parent, const char* name, DialogProc proc, intptr_t value)
{
    MainMenuDisable();
    kvDialog* busyParent = AppAsDialog(parent);
    if (busyParent)
        busyParent->busy = true;
    std::unique_ptr<kvDialog> dialog = CreateDialog(parent, proc);
    AppBuildDialog(name, dialog.get());
    if (proc)
        proc(dialog.get(), MSG_INIT, value);
    // MSG_INIT went straight to the procedure, so an end code set there skips showing and waiting
    // but is not copied to closedCode. The result is then 0, unless a control event dispatched
    // during the setup made the copy.
    if (dialog->endCode == 0) {
        dialog->showDialog();
        // A copy: the hook may install another one while it runs.
        if (auto shown = AppHooks.dialogShown)
            shown(dialog.get());
        dialog->waitModal();
    }
    // Must be read before the reset, which destroys the dialog holding it.
    int result = dialog->closedCode;
    dialog.reset();
    if (busyParent)
        busyParent->busy = false;
    MainMenuEnable();
    return result;
}

int AppOpenModelessDialog(const char* name, const char* title, DialogProc proc, intptr_t value)
{
    MainMenuDisable();
    // Ownership leaves the unique_ptr because the dialog outlives this call; deleteLater takes it
    // over when the dialog closes.
    kvDialog* dialog = CreateDialog(ModelessParent, proc).release();
    dialog->modeless = true;
    AppBuildDialog(name, dialog);
    dialog->setWindowTitle(title ? title : "(null)");
    if (proc)
        proc(dialog, MSG_INIT, value);
    dialog->showDialog();
    return 0;
}

int AppRunRuleDialog(const char* name)
{
    std::unique_ptr<kvDialog> dialog = CreateDialog(nullptr, RuleDialogProc);
    RegisterWidgetName(dialog.get(), name ? name : "");
    // Dispatched, unlike in AppRunDialog, so an end code set during MSG_INIT becomes the closed
    // code and is returned without the dialog being shown.
    AppDispatchMessage(dialog.get(), MSG_INIT, 0);
    if (dialog->closedCode == 0) {
        dialog->showDialog();
        if (auto shown = AppHooks.dialogShown)
            shown(dialog.get());
        dialog->waitModal();
    }
    return dialog->closedCode;
}

// ---- named widgets ----

void RegisterWidgetName(AnyWidget widget, const std::string& name)
{
    std::string unique = name;
    // Two digits are added until no registered widget has the name. "Box" becomes "Box00", then
    // "Box0000" if that is taken too; "Item42" becomes "Item4242", since the last two digits are
    // repeated. A widget registered again under its own name also finds itself here and gets a
    // suffix.
    while (FindNamedWidget(unique.c_str())) {
        int number = 0;
        if (unique.size() >= 2 && std::isdigit(static_cast<unsigned char>(unique[unique.size() - 2])) &&
            std::isdigit(static_cast<unsigned char>(unique.back())))
            number = std::stoi(unique.substr(unique.size() - 2));
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%.2d", number);
        unique += suffix;
    }
    if (!unique.empty())
        widget->name = unique;
    TakeRegistrySlot(widget);
}

kvWidget* FindNamedWidget(const char* text)
{
    std::string_view wanted = text ? text : "";
    for (kvWidget* slot : registrySlots)
        if (slot && slot->name == wanted)
            return slot;
    return nullptr;
}

std::string AppGetWidgetName(AnyWidget widget)
{
    return widget ? widget->name : std::string();
}

int AppGetRegistrySlot(AnyWidget widget)
{
    for (int slot = 0; widget && slot < WIDGET_REGISTRY_SLOTS; ++slot)
        if (registrySlots[slot] == widget)
            return slot;
    return -1;
}

kvWidget* AppGetRegistryWidget(int slot)
{
    return slot >= 0 && slot < WIDGET_REGISTRY_SLOTS ? registrySlots[slot] : nullptr;
}
