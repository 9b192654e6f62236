// The store browser: an inspection window over the item store that scripts
// open. On the left the items from the current case on (and the cases after
// it), on the right the built-in variables of the chosen item with their
// values and, for tables, one row per element.
#include "gui/app.h"
#include "gui/app_qt.h"
#include "gui/mainwindow_internal.h"

#include "casefile/casefile.h"
#include "startup/startup.h"

#include <QApplication>
#include <QDialog>
#include <QResizeEvent>
#include <QTreeWidget>

#include <cfloat>
#include <cstdio>

namespace {

// Shows the live store in a dialog of two trees. The constructor fills the left tree once by
// walking sibling and child links, and each change of its current row refills the right tree from
// the table of built-in variables. An entry keeps only the handle of its item, so values are read
// when a row is chosen, not when the tree is built. AppRunStoreBrowser runs the dialog modally,
// while CreateStoreBrowser hands out the same dialog without running it.
std::string Address(Handle item)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(item));
    return text;
}

// DBL_MAX is shown by its name instead of as a long number. Other values get up to six significant
// digits, right aligned in at least 12 characters, so 0.5 becomes nine blanks and "0.5".
std::string Number(double value)
{
    if (value == DBL_MAX)
        return "DBL_MAX";
    char text[32];
    std::snprintf(text, sizeof text, "%12g", value);
    return text;
}

// Ties a tree row to its store item. The ROOT row keeps the null handle, which makes ShowVariables
// empty the right tree when ROOT is chosen.
class StoreItemEntry : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    Handle item = nullptr;
};

// The item's name by the identity of its type; "Unnamed" when not set, its
// address for a type without a name.
std::string ItemName(Handle item)
{
    const int type = item->type == IT_LAMINATE ? IT_LAMINATE : item->type;
    const ObjectIdentity* identity = FindObjectIdentity(type);
    if (identity == nullptr || identity->nameVar == NO_IDENT_VAR)
        return Address(item);
    const char* name = static_cast<const char*>(nullptr);
    // The address is that of the variable's slot, which itself holds a char pointer, hence the
    // extra dereference. Without an address the name stays null and ends as "Unnamed".
    if (const void* at = GetItemVarAddressToRead(identity->nameVar, item))
        name = *static_cast<const char* const*>(at);
    return name != nullptr && name != NullText && *name ? name : "Unnamed";
}

// Siblings are followed by the loop and children by recursion, so the walk starts at the given
// item and leaves out siblings before it. A null handle adds nothing, which ends the recursion at
// items without children.
void AddItems(QTreeWidgetItem* parent, Handle first)
{
    for (Handle item = first; item != nullptr; item = item->next) {
        auto* entry = new StoreItemEntry(parent);
        entry->item = item;
        entry->setText(0, QString::fromUtf8(ItemName(item).c_str()));
        // The type indexes ItemTypes, so it is range checked first; a type outside the table gets
        // an empty text.
        entry->setText(1, item->type >= 0 && item->type < ITEM_TYPE_COUNT ? ItemTypes[item->type].name : "");
        entry->setText(2, QString::fromStdString(Address(item)));
        // Yellow marks the item that is the current one of its type.
        if (item->type >= 0 && item->type < ITEM_TYPE_COUNT && GetCurrentItem(item->type) == item)
            entry->setBackground(0, Qt::yellow);
        AddItems(entry, FirstChild(item));
    }
}

// Reads one value through the variable's slot according to its kind. Table kinds fall to the
// default and give an empty text, because ShowVariables lists their elements as child rows.
// Strings are cut to 255 bytes.
std::string ScalarText(const VarDef& def, int var, Handle item)
{
    const void* at = GetItemVarAddressToRead(var, item);
    if (at == nullptr)
        return std::string();
    switch (def.kind) {
    case SK_DOUBLE: return Number(*static_cast<const double*>(at));
    case SK_HANDLE: return Address(*static_cast<const Handle*>(at));
    case SK_INT: return std::to_string(*static_cast<const int*>(at));
    case SK_STRING: {
        const char* text = *static_cast<const char* const*>(at);
        return text != nullptr && text != NullText ? std::string(text).substr(0, 255) : std::string();
    }
    default: return std::string();
    }
}

void ShowVariables(QTreeWidget* list, Handle item)
{
    // Cleared before the null test, so that choosing a row without an item also removes the
    // previous item's variables.
    list->clear();
    if (item == nullptr)
        return;
    for (int var = 0; var < BUILTIN_VAR_COUNT; ++var) {
        const VarDef& def = BuiltinVars[var];
        // The position in BuiltinVars is also the variable number that the store's getters take,
        // so the loop index serves for both.
        if (def.ownerType != item->type || def.name == nullptr)
            continue;
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, def.name);
        row->setText(1, QString::fromUtf8(ScalarText(def, var, item).c_str()));
        if (def.kind != SK_DBL_TBL && def.kind != SK_INT_TBL && def.kind != SK_STR_TBL)
            continue;
        const int count = GetItemTblCountDirect(var, item);
        for (int i = 0; i < count; ++i) {
            char index[16];
            std::snprintf(index, sizeof index, "%5d", i);
            auto* element = new QTreeWidgetItem(row);
            element->setText(0, index);
            std::string value;
            if (def.kind == SK_DBL_TBL) {
                value = Number(GetItemDoubleTblVarDirect(var, item, i));
            } else if (def.kind == SK_INT_TBL) {
                value = std::to_string(GetItemIntTblVarDirect(var, item, i));
            } else {
                const char* text = GetItemStrTblVarDirect(var, item, i);
                value = text != nullptr && text != NullText ? text : "";
            }
            element->setText(1, QString::fromUtf8(value.c_str()));
        }
    }
}

class StoreBrowser : public QDialog {
public:
    StoreBrowser()
    {
        setObjectName("dbView");
        setWindowTitle("Database");
        resize(1000, 600);
        items_ = new QTreeWidget(this);
        items_->setObjectName("storeItems");
        items_->setHeaderLabels({"Name", "Type", "Addr"});
        items_->setRootIsDecorated(true);
        variables_ = new QTreeWidget(this);
        variables_->setObjectName("storeVariables");
        variables_->setHeaderLabels({"Name", "Value"});
        variables_->setRootIsDecorated(true);
        auto* root = new StoreItemEntry(items_);
        root->setText(0, "ROOT");
        AddItems(root, GetCurrentItem(IT_CASE));
        root->setExpanded(true);
        items_->setColumnWidth(0, 220);
        variables_->setColumnWidth(0, 220);
        // The current row can be null; the cast then gives null as well, and the variable list is
        // just emptied.
        connect(items_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
            auto* entry = dynamic_cast<StoreItemEntry*>(current);
            ShowVariables(variables_, entry ? entry->item : nullptr);
        });
        // Place uses both trees without a null test, so it may be called only once both exist.
        Place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        Place();
        QDialog::resizeEvent(event);
    }

private:
    void Place()
    {
        // The trees are placed by hand, without a layout. At 1000 by 600 the left one is 500 by
        // 580 and the right one, starting at 520, is 470 by 580, leaving a margin of 10. The lower
        // bound of 0 avoids negative sizes in a small window.
        items_->setGeometry(10, 10, 500, std::max(0, height() - 20));
        variables_->setGeometry(520, 10, std::max(0, width() - 530), std::max(0, height() - 20));
    }
    QTreeWidget* items_ = nullptr;
    QTreeWidget* variables_ = nullptr;
};

} // namespace

QDialog* CreateStoreBrowser()
{
    // The dialog has no parent, so the caller has to delete it.
    return new StoreBrowser;
}

void AppRunStoreBrowser()
{
    // Widgets cannot exist without a QApplication, so batch runs and runs without a window get a
    // message instead.
    if (!(RunMode & RUN_WINDOWED) || (RunMode & RUN_BATCH) || QApplication::instance() == nullptr) {
        AppMessage(nullptr, "The database view needs the program's window.");
        return;
    }
    // An override cursor, such as a wait cursor, would otherwise stay over the modal dialog. One
    // level is taken off, and it is not put back afterwards.
    if (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
    StoreBrowser browser;
    browser.exec();
}
