// Menus on the Qt side: actions carrying command numbers, popup menus that
// send the command to their owner and announce that they are about to show,
// the menu bar built from a table, and the "Recent cases" menu.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/dialog_internal.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <set>

void (*AnalyzeMenuFiller)(kvWidget* menu) = nullptr;

namespace {

class kvAction : public QAction, public kvWidget {
public:
    kvAction(const QString& text, int command, QObject* parent) : QAction(text, parent), kvWidget(T_LABEL, command) {}
};

class kvPopupMenu : public QMenu, public kvWidget {
public:
    kvPopupMenu(const QString& title, QWidget* parent, kvWidget* commandTarget)
        : QMenu(title, parent), kvWidget(T_POPUPMENU, 0), target(commandTarget), ptr(title.toStdString())
    {
        QString registryName = title;
        registryName.replace(' ', '_');
        RegisterWidgetName(this, registryName.toStdString());
        QObject::connect(this, &QMenu::aboutToShow, [this] { slotAboutToShow(); });
        QObject::connect(this, &QMenu::triggered, [this](QAction* action) { slotActivated(action); });
    }

    // Qt reports an action to every menu above it too; only the menu that
    // holds the action sends its command, so it arrives once.
    void slotActivated(QAction* action)
    {
        if (auto* command = dynamic_cast<kvAction*>(action); command && action->parent() == this)
            AppDispatchMessage(target, command->kvWidget::id, EV_CLICKED);
    }

    void slotAboutToShow()
    {
        if (ptr.find("Analyze") != std::string::npos && AnalyzeMenuFiller)
            AnalyzeMenuFiller(this);
        if (ptr.find("Recent cases") != std::string::npos)
            FillRecentCasesMenu(this);
        AppDispatchMessage(target, MSG_MENU_ABOUT_TO_SHOW, reinterpret_cast<intptr_t>(static_cast<kvWidget*>(this)));
    }

    QWidget* asQWidget() override { return this; }
    bool enabled() const override { return QMenu::isEnabled(); }
    void setEnabled(bool on) override { QMenu::setEnabled(on); }

    kvWidget* target; // receives commands and MSG_MENU_ABOUT_TO_SHOW
    std::string ptr;  // the title
};

class kvMenu : public QMenuBar, public kvWidget {
public:
    explicit kvMenu(QWidget* parent) : QMenuBar(parent), kvWidget(T_MENU, 0) {}
    QWidget* asQWidget() override { return this; }
};

kvPopupMenu* PopupOf(const kvWidget* menu)
{
    return menu && menu->type == kvWidget::T_POPUPMENU
               ? static_cast<kvPopupMenu*>(const_cast<kvWidget*>(menu))
               : nullptr;
}

QWidget* ParentWidget(kvWidget* parent)
{
    return parent ? parent->asQWidget() : nullptr;
}

// The usual shortcuts of the commands that have one: the case commands and
// Exit of the main window, Delete on the selected objects, Print of a result
// window.
struct CommandShortcut {
    int command;
    QKeySequence::StandardKey standard; // QKeySequence::UnknownKey: use `keys`
    const char* keys;
};

constexpr CommandShortcut CommandShortcuts[] = {
    {2043, QKeySequence::New, nullptr},    {2045, QKeySequence::Open, nullptr},
    {2057, QKeySequence::Save, nullptr},   {2058, QKeySequence::UnknownKey, "Ctrl+Shift+S"},
    {2024, QKeySequence::UnknownKey, "Ctrl+Q"}, {2095, QKeySequence::UnknownKey, "Del"},
    {380, QKeySequence::Print, nullptr},
};

void SetCommandShortcut(QAction* action, int command)
{
    for (const CommandShortcut& row : CommandShortcuts)
        if (row.command == command) {
            action->setShortcut(row.keys ? QKeySequence(QString::fromLatin1(row.keys)) : QKeySequence(row.standard));
            return;
        }
}

// The text with a mnemonic: "&" before its first letter that no earlier
// entry of the same menu took (`taken` holds those, in lower case); a text
// that has no free letter, or names its own ("&"), stays as it is.
QString WithMnemonic(const char* text, std::set<QChar>& taken)
{
    QString plain = QString::fromUtf8(text ? text : "");
    if (plain.contains('&'))
        return plain;
    for (int i = 0; i < plain.size(); ++i) {
        const QChar letter = plain[i].toLower();
        if (letter.isLetterOrNumber() && taken.insert(letter).second)
            return plain.left(i) + '&' + plain.mid(i);
    }
    return plain;
}

// The text of an action as a person reads it: without the "&" of a mnemonic.
QString PlainText(const QAction* action)
{
    QString text = action->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The letters the entries of a popup already took as mnemonics.
std::set<QChar> TakenMnemonics(const QMenu* popup)
{
    std::set<QChar> taken;
    for (const QAction* action : popup->actions()) {
        const QString text = action->text();
        const int at = text.indexOf('&');
        if (at >= 0 && at + 1 < text.size() && text[at + 1] != '&')
            taken.insert(text[at + 1].toLower());
    }
    return taken;
}

// The command actions directly in a menu.
std::vector<kvAction*> CommandActions(const kvWidget* menu, int command)
{
    std::vector<kvAction*> found;
    if (kvPopupMenu* popup = PopupOf(menu))
        for (QAction* action : popup->actions())
            if (auto* item = dynamic_cast<kvAction*>(action); item && item->kvWidget::id == command)
                found.push_back(item);
    return found;
}

} // namespace

kvWidget* AppCreateMenuBar(MenuEntry* table, AnyWidget parent)
{
    QWidget* window = ParentWidget(parent);
    if (!table || !window)
        return nullptr;
    auto* bar = new kvMenu(window);
    std::set<QChar> taken;
    for (MenuEntry* entry = table; entry->txi != -1; ++entry) {
        // A hidden menu is built (its entries stay reachable to the code) but
        // takes no place in the bar.
        const bool hidden = entry->visible && !entry->visible();
        auto* popup = new kvPopupMenu(QString::fromUtf8(entry->text ? entry->text : ""), window, parent);
        if (!hidden)
            popup->setTitle(WithMnemonic(entry->text, taken));
        if (entry->subList)
            AppFillPopupMenu(parent, popup, entry->subList);
        entry->popup = popup;
        bar->addMenu(popup)->setVisible(!hidden);
    }
    return bar;
}

kvWidget* AppCreatePopupMenu(AnyWidget parent, const char* title)
{
    QWidget* window = ParentWidget(parent);
    if (!window)
        return nullptr;
    auto* popup = new kvPopupMenu(QString::fromUtf8(title ? title : ""), window, parent);
    return popup;
}

void AppFillPopupMenu(AnyWidget parent, kvWidget* menu, MenuEntry* list)
{
    kvPopupMenu* popup = PopupOf(menu);
    if (!popup)
        return;
    for (MenuEntry* entry = list; entry->txi != -1; ++entry) {
        if (entry->subList) {
            auto* sub = new kvPopupMenu(QString::fromUtf8(entry->text ? entry->text : ""), ParentWidget(parent), parent);
            std::set<QChar> taken = TakenMnemonics(popup);
            sub->setTitle(WithMnemonic(entry->text, taken));
            AppFillPopupMenu(parent, sub, entry->subList);
            entry->popup = sub;
            popup->addMenu(sub);
        } else if (entry->text) {
            if (entry->enable && entry->enable(nullptr, entry->userValue) == -1)
                continue;
            AppAddMenuAction(popup, entry->text, entry->command, entry->check != nullptr);
        }
    }
}

kvWidget* AppAddSubMenu(kvWidget* menu, const char* title, AnyWidget parent)
{
    kvPopupMenu* popup = PopupOf(menu);
    if (!popup)
        return nullptr;
    auto* sub = new kvPopupMenu(QString::fromUtf8(title ? title : ""), ParentWidget(parent), parent);
    popup->addMenu(sub);
    return sub;
}

void AppAddMenuAction(kvWidget* menu, const char* text, int command, bool checkable)
{
    kvPopupMenu* popup = PopupOf(menu);
    if (!popup)
        return;
    if (std::string_view(text ? text : "") == "--") {
        popup->addSeparator();
        return;
    }
    std::set<QChar> taken = TakenMnemonics(popup);
    auto* action = new kvAction(WithMnemonic(text, taken), command, popup);
    action->setCheckable(checkable);
    SetCommandShortcut(action, command);
    popup->addAction(action);
}

void AppClearMenu(kvWidget* menu)
{
    kvPopupMenu* popup = PopupOf(menu);
    if (!popup)
        return;
    // A sub-menu belongs to the window it was made for, not to the menu:
    // it goes with its entry, or each refill would leave one behind.
    for (QAction* action : popup->actions())
        if (QMenu* sub = action->menu())
            sub->deleteLater();
    popup->clear();
}

void AppEnableMenuCommand(kvWidget* menu, int command, int enabled)
{
    for (kvAction* action : CommandActions(menu, command))
        action->QAction::setEnabled(enabled != 0);
}

void AppCheckMenuCommand(kvWidget* menu, int command, int checked)
{
    for (kvAction* action : CommandActions(menu, command))
        action->QAction::setChecked(checked != 0);
}

std::vector<std::pair<std::string, int>> AppMenuActions(const kvWidget* menu)
{
    std::vector<std::pair<std::string, int>> actions;
    if (kvPopupMenu* popup = PopupOf(menu))
        for (QAction* action : popup->actions()) {
            if (action->isSeparator())
                actions.emplace_back("--", -1);
            else if (auto* item = dynamic_cast<kvAction*>(action))
                actions.emplace_back(PlainText(item).toStdString(), item->kvWidget::id);
            else
                actions.emplace_back(PlainText(action).toStdString(), -1);
        }
    return actions;
}

int AppIsMenuCommandEnabled(const kvWidget* menu, int command)
{
    auto actions = CommandActions(menu, command);
    return !actions.empty() && actions.front()->QAction::isEnabled() ? 1 : 0;
}

int AppIsMenuCommandChecked(const kvWidget* menu, int command)
{
    auto actions = CommandActions(menu, command);
    return !actions.empty() && actions.front()->QAction::isChecked() ? 1 : 0;
}

int AppTriggerMenuCommand(kvWidget* menu, int command)
{
    kvPopupMenu* popup = PopupOf(menu);
    if (!popup)
        return 0;
    for (kvAction* action : CommandActions(menu, command)) {
        action->QAction::trigger();
        return 1;
    }
    for (QAction* action : popup->actions())
        if (QMenu* sub = action->menu())
            if (AppTriggerMenuCommand(dynamic_cast<kvPopupMenu*>(sub), command))
                return 1;
    return 0;
}

void AppShowMenu(kvWidget* menu)
{
    if (kvPopupMenu* popup = PopupOf(menu))
        emit popup->aboutToShow();
}

void FillRecentCasesMenu(kvWidget* menu)
{
    if (!PopupOf(menu))
        return;
    AppClearMenu(menu);
    for (const RecentCaseMenuEntry& entry : RecentCasesMenuEntries())
        AppAddMenuAction(menu, entry.text.c_str(), entry.command, false);
    AppAddMenuAction(menu, "--", -1, false);
    AppAddMenuAction(menu, "Clear recent cases", CMD_CLEAR_RECENT_CASES, false);
}
