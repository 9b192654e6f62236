// The case browser, the page of the main window's Database tab: on the left
// the database list of case folders, case files and the objects inside them,
// on the right the active-case tree of the current case, each with its row
// of tool buttons. What a listing holds and how objects are read, viewed and
// imported is decided in casefile (casebrowser.cpp); here are the widgets.
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "gui/mainwindow_internal.h"

#include "casefile/casefile.h"
#include "startup/startup.h"

#include <QApplication>
#include <QBitmap>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>

namespace {

// The three small pictures of the lists, drawn from pixel tables: a folder
// in six colours, a case file in two, and an empty one.
QPixmap PixmapOf(const char* const rows[16], const char* colours, const QRgb* palette)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (const char* at = std::strchr(colours, rows[y][x]); at != nullptr && rows[y][x] != ' ')
                image.setPixel(x, y, palette[at - colours]);
    return QPixmap::fromImage(image);
}

const QPixmap& FolderPixmap()
{
    static const char* const rows[16] = {
        "                ", "                ", "  kkkkk         ", " kyyyyyk        ", "kyYYYYYykkkkkkk ",
        "kYYYYYYYYYYYYYk ", "kYkkkkkkkkkkkkkkk", "kYkwwwwwwwwwwwwk ", "kYkwyyyyyyyyyyok ", "kkwyyyyyyyyyyok  ",
        "kkwyyyyyyyyyyyok ", "kwyyyyyyyyyyyok  ", "kwoooooooooooook ", "kkkkkkkkkkkkkkk  ", "                ",
        "                "};
    static const QRgb palette[] = {qRgb(0, 0, 0), qRgb(255, 255, 160), qRgb(230, 200, 60), qRgb(255, 255, 255),
                                   qRgb(200, 140, 20), qRgb(128, 128, 0)};
    static const QPixmap pixmap = PixmapOf(rows, "kyYwoO", palette);
    return pixmap;
}

const QPixmap& CasePixmap()
{
    static const char* const rows[16] = {
        "                ", "  kkkkkkkk      ", "  kbbbbbbkk     ", "  kbbbbbbkbk    ", "  kbkkkkbkkkk   ",
        "  kbbbbbbbbbk   ", "  kbkkkkkkkbk   ", "  kbbbbbbbbbk   ", "  kbkkkkkkkbk   ", "  kbbbbbbbbbk   ",
        "  kbkkkkkkkbk   ", "  kbbbbbbbbbk   ", "  kbbbbbbbbbk   ", "  kkkkkkkkkkk   ", "                ",
        "                "};
    static const QRgb palette[] = {qRgb(0, 0, 128), qRgb(255, 255, 255)};
    static const QPixmap pixmap = PixmapOf(rows, "kb", palette);
    return pixmap;
}

const QPixmap& EmptyPixmap()
{
    static const QPixmap pixmap = [] {
        QPixmap empty(16, 16);
        empty.fill(Qt::transparent);
        return empty;
    }();
    return pixmap;
}

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// A picture of the top-level entries from Data/, its grey background made
// transparent; empty when the file cannot be read.
QPixmap TopLevelIcon(const char* file)
{
    QPixmap picture(Q(ApplicationFolder + "/Data/" + file));
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(QColor(192, 192, 192)));
    return picture;
}

// An entry of the browser's lists.
class CaseBrowserItem : public QTreeWidgetItem {
public:
    CaseBrowserItem(QTreeWidget* parent, int kind, const std::string& folder, const std::string& name, int order = -1)
        : QTreeWidgetItem(parent), kind(kind), folderPath(folder), name(name), order(order)
    {
    }
    CaseBrowserItem(QTreeWidgetItem* parent, int kind, const std::string& folder, const std::string& name,
                    int order = -1)
        : QTreeWidgetItem(parent), kind(kind), folderPath(folder), name(name), order(order)
    {
    }
    ~CaseBrowserItem() override
    {
        // The children first: they point into the case tree.
        qDeleteAll(takeChildren());
        if (kind == CB_CASEFILE && ownsCase && caseTree != nullptr)
            DeleteStoreItem(caseTree);
    }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const auto* that = dynamic_cast<const CaseBrowserItem*>(&other);
        if (that == nullptr)
            return QTreeWidgetItem::operator<(other);
        const bool timeColumn = treeWidget() && treeWidget()->headerItem()->text(column) == "Mod. Time";
        return Key(column, timeColumn) < that->Key(column, timeColumn);
    }
    std::string Key(int column, bool timeColumn) const
    {
        return CaseBrowserSortKey(kind, text(column).toStdString(), folderPath, order, timeColumn, modified);
    }
    std::string Path() const { return folderPath + AppDirSeparator() + name; }

    int kind;
    Handle caseTree = nullptr;
    bool ownsCase = false;
    Handle object = nullptr;
    int listed = 0;
    std::string folderPath;
    std::string name;
    int hasMatch = 1;
    int64_t modified = -1;
    int order;
};

CaseBrowserItem* Entry(QTreeWidgetItem* item)
{
    return dynamic_cast<CaseBrowserItem*>(item);
}

void SetTimeColumn(CaseBrowserItem* entry, int64_t time)
{
    entry->modified = time;
    entry->setText(1, Q(CaseBrowserDateText(time)).trimmed());
}

// Adds the object tree of the case below the root entry; the number of
// objects listed.
int AddObjectTree(CaseBrowserItem* root, Handle caseItem)
{
    int count = 0;
    for (const CaseTreeFolder& folder : CaseObjectFolders(caseItem, nullptr)) {
        auto* folderEntry = new CaseBrowserItem(root, CB_TYPEFOLDER, std::string(), std::string());
        folderEntry->caseTree = root->caseTree;
        folderEntry->setText(0, Q(folder.caption));
        folderEntry->setIcon(0, FolderPixmap());
        for (const CaseTreeObject& object : folder.objects) {
            auto* entry = new CaseBrowserItem(folderEntry, CB_OBJECT, std::string(), std::string());
            entry->object = object.object;
            entry->caseTree = root->caseTree;
            entry->setText(0, Q(object.name));
            SetTimeColumn(entry, object.time);
            entry->setText(2, Q(object.typeText));
            entry->setIcon(0, EmptyPixmap());
            for (const CaseTreeObject& specification : object.specifications) {
                auto* spec = new CaseBrowserItem(entry, CB_OBJECT, std::string(), std::string());
                spec->object = specification.object;
                spec->caseTree = root->caseTree;
                spec->setText(0, Q(specification.name));
                spec->setText(1, Q(CaseBrowserDateText(specification.time)).trimmed());
                spec->setText(2, Q(specification.typeText));
            }
            ++count;
        }
        folderEntry->setHidden(folder.objects.empty());
    }
    return count;
}

// The item type the selection queries report for an object: laminates by
// their kind, boundary conditions by what they hold.
int ReportedType(Handle object)
{
    if (object->type == IT_LAMINATE) {
        const int kind = GetItemIntVar(object, VRL_Type);
        return kind == 1 ? IT_THETA_LAMINATE : kind == 2 ? IT_P_LAMINATE : IT_LAMINATE;
    }
    if (object->type == IT_BCOND) {
        const int kind = GetItemIntVar(object, VRBC_Type);
        return kind == 1 ? IT_CPLATEBCOND : kind == 2 ? 99 : IT_BCOND;
    }
    return object->type;
}

class CaseListView;
class UserCaseListView;

// The browser page itself: the two lists with their buttons.
class CaseBrowser : public QWidget {
public:
    CaseBrowser();
    void RefreshActiveCase();
    void OpenCase(CaseBrowserItem* entry);
    void ImportObject(CaseBrowserItem* entry);
    void DeleteCase();
    void ObjectCommand(int command);

    CaseListView* databaseList = nullptr;
    UserCaseListView* activeCaseTree = nullptr;
    CaseBrowserItem* recentNode = nullptr;
};

QPointer<CaseBrowser> Browser;

class CaseListView : public QTreeWidget {
public:
    explicit CaseListView(QWidget* parent) : QTreeWidget(parent)
    {
        setAllColumnsShowFocus(true);
        setAcceptDrops(false);
        setDragEnabled(true);
        setRootIsDecorated(true);
        setHeaderLabels({"Name", "Mod. Time", "Type"});
        setObjectName("databaseList");
        connect(this, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item, QTreeWidgetItem*) {
            if (CaseBrowserItem* entry = Entry(item))
                Select(entry);
        });
    }
    static void Select(CaseBrowserItem* entry)
    {
        Handle active = CurrentCase;
        if (entry->kind == CB_CASEFILE && entry->listed == 0 && entry->caseTree == nullptr) {
            entry->caseTree = ReadListedCaseFile(entry->folderPath, entry->name);
            entry->ownsCase = entry->caseTree != nullptr;
        }
        if (entry->kind == CB_CASEFILE && entry->caseTree != nullptr) {
            SetCurrentItemOnly(entry->caseTree);
            ShowBrowserItemInfo(IT_CASE);
        } else if (entry->kind == CB_OBJECT && entry->object != nullptr) {
            if (entry->caseTree != nullptr)
                SetCurrentItemOnly(entry->caseTree);
            SetCurrentItem(entry->object);
            ShowBrowserItemInfo(entry->object->type);
        }
        SetCurrentItemOnly(active);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        CaseListFocus = 1;
        QTreeWidget::focusInEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        CaseBrowserItem* entry = Entry(itemAt(event->pos()));
        if (entry == nullptr || Browser == nullptr)
            return;
        setCurrentItem(entry);
        QMenu menu(this);
        if (entry->kind == CB_OBJECT) {
            menu.addAction("Import Object", [entry] { Browser->ImportObject(entry); });
            menu.addAction("View Object", [entry] { CaseBrowserViewObject(MainWindow, entry->caseTree, entry->object); });
        } else if (entry->kind == CB_CASEFILE) {
            menu.addAction("Open Case", [entry] { Browser->OpenCase(entry); });
            menu.addAction("Delete Case File", [] { Browser->DeleteCase(); });
        } else if (entry->kind == CB_DIRECTORY) {
            menu.addAction("Open...", [entry] { Browser->OpenCase(entry); });
            menu.addAction("Refresh", [this, entry] {
                qDeleteAll(entry->takeChildren());
                entry->listed = 0;
                CaseBrowserExpandEntry(entry);
            });
        } else {
            return;
        }
        menu.exec(event->globalPos());
    }
    void dragEnterEvent(QDragEnterEvent* event) override { event->ignore(); }
    void dropEvent(QDropEvent* event) override { event->ignore(); }

public:
    static void CaseBrowserExpandEntry(CaseBrowserItem* entry);
};

class UserCaseListView : public QTreeWidget {
public:
    explicit UserCaseListView(QWidget* parent) : QTreeWidget(parent)
    {
        setAllColumnsShowFocus(true);
        setAcceptDrops(true);
        setRootIsDecorated(true);
        setHeaderLabels({"Name", "Mod. Time", "Type"});
        setObjectName("activeCaseTree");
        setColumnWidth(0, 200);
        connect(this, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item, QTreeWidgetItem*) {
            CaseBrowserItem* entry = Entry(item);
            if (entry == nullptr || entry->kind != CB_OBJECT || entry->object == nullptr)
                return;
            SetCurrentItem(entry->object);
            ShowBrowserItemInfo(entry->object->type);
        });
    }

    // What a drop from the database list does: an object is copied into the
    // current case, a case file opened.
    void DropFrom(QTreeWidget* source)
    {
        auto* list = dynamic_cast<CaseListView*>(source);
        CaseBrowserItem* entry = list ? Entry(list->currentItem()) : nullptr;
        if (entry != nullptr && Browser != nullptr) {
            if (entry->kind == CB_OBJECT)
                Browser->ImportObject(entry);
            else if (entry->kind == CB_CASEFILE)
                Browser->OpenCase(entry);
        }
        if (Browser != nullptr)
            Browser->RefreshActiveCase();
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        CaseListFocus = 2;
        QTreeWidget::focusInEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        CaseBrowserItem* entry = Entry(itemAt(event->pos()));
        if (entry != nullptr)
            setCurrentItem(entry);
        if (kvWidget* menu = FillMenu(entry))
            if (auto* popup = qobject_cast<QMenu*>(menu->asQWidget()); popup && !popup->isEmpty())
                popup->popup(event->globalPos());
    }

public:
    // The tree's menu for the entry (null: empty space), filled with the
    // main window's commands, which act on the selected object; null when
    // the entry offers none.
    kvWidget* FillMenu(CaseBrowserItem* entry)
    {
        if (menu_ == nullptr && MainWindow != nullptr)
            menu_ = AppCreatePopupMenu(MainWindow, "Active case");
        if (menu_ == nullptr)
            return nullptr;
        AppClearMenu(menu_);
        CaseListFocus = 2;
        if (entry == nullptr || entry->kind == CB_CASEFILE) {
            static constexpr std::pair<const char*, int> NewRows[] = {
                {"New Fiber", 2076}, {"New Matrix material", 2077}, {"New Ply", 2078}, {"New Laminate", 2079},
                {"New Laminate Load", 2080}, {"New Beam/Stiffener Cross Section", 2083},
                {"New Beam Load and BC", 2084}, {"New Panel", 2093}, {"New Panel Load", 2082},
                {"New Panel Boundary Cond.", 2094}, {"New Bonded Joint", 2086}, {"New Bonded Joint Load", 2088},
                {"New Mechanical Joint", 2087}, {"New Cylindrical Shell", 2089}, {"New Cyl. Shell Load", 2091},
                {"New Cyl. Shell Boundary Cond.", 2090}, {"New Delamination", 2092}};
            for (const auto& [text, command] : NewRows)
                AppAddMenuAction(menu_, text, command, false);
        } else if (entry->kind == CB_TYPEFOLDER) {
            AppAddMenuAction(menu_, "New", 1158, false);
        } else if (entry->kind == CB_OBJECT && entry->object != nullptr) {
            SetCurrentItem(entry->object);
            const int type = entry->object->type;
            const bool specification = type == IT_CYL_SPEC || type == IT_PANEL_SPEC || type == IT_DELAM_SPEC;
            static constexpr std::pair<const char*, int> ObjectRows[] = {
                {"New", 1158}, {"Modify", 1159}, {"Duplicate", 1160}, {"View", 1162}, {"Delete", 1161}};
            for (const auto& [text, command] : ObjectRows)
                if (!specification || command == 1162 || command == 1161)
                    AppAddMenuAction(menu_, text, command, false);
            if (!specification) {
                const int selected = ReportedType(entry->object);
                AppAddFeExportMenu(menu_, selected);
                AppAddMenuAction(menu_, "Export As XML...", 2056, false);
                AppAddMenuAction(menu_, "--", -1, false);
                AppAddAnalysisActions(menu_, selected, 1);
            }
        } else {
            return nullptr;
        }
        return menu_;
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        event->acceptProposedAction();
        CaseBrowserDrop(qobject_cast<QWidget*>(event->source()));
    }

private:
    kvWidget* menu_ = nullptr; // the context menu, a child of the main window
};

void CaseListView::CaseBrowserExpandEntry(CaseBrowserItem* entry)
{
    QTreeWidget* list = entry->treeWidget();
    entry->setExpanded(true);
    if (entry->kind == CB_CASEFILE) {
        if (entry->listed == 0 && entry->caseTree == nullptr) {
            entry->caseTree = ReadListedCaseFile(entry->folderPath, entry->name);
            entry->ownsCase = entry->caseTree != nullptr;
        }
        entry->listed = 1;
        qDeleteAll(entry->takeChildren());
        if (AddObjectTree(entry, entry->caseTree) > 0)
            for (QTreeWidgetItem* above = entry->parent(); above != nullptr; above = above->parent())
                if (CaseBrowserItem* folder = Entry(above); folder && folder->kind == CB_DIRECTORY)
                    folder->hasMatch = 1;
        if (entry->childCount() == 1)
            entry->child(0)->setExpanded(true);
    } else if (entry->kind == CB_DIRECTORY && entry->listed == 0) {
        const std::string path = entry->name.empty() ? entry->folderPath : entry->Path();
        std::vector<CaseFolderEntry> found;
        if (ListCaseFolder(path, found)) {
            entry->listed = 1;
            qDeleteAll(entry->takeChildren());
            for (const CaseFolderEntry& item : found) {
                auto* child = new CaseBrowserItem(entry, item.caseFile ? CB_CASEFILE : CB_DIRECTORY, item.folder,
                                                  item.name);
                child->setText(0, Q(item.name));
                child->setText(2, item.caseFile ? "Case file" : "Directory");
                child->setIcon(0, item.caseFile ? CasePixmap() : FolderPixmap());
                if (item.caseFile)
                    SetTimeColumn(child, item.modified);
                child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            }
        }
    } else if (entry->kind == CB_RECENT) {
        FillRecentCasesTree();
    }
    if (list != nullptr)
        for (int column = 0; column < 3; ++column)
            list->resizeColumnToContents(column);
}

} // namespace

// A button of the strip above a list; without its picture it shows its tip.
QPushButton* StripButton(QWidget* half, int x, const char* bitmap, const char* tip)
{
    auto* button = new QPushButton(half);
    button->setGeometry(x, 0, 42, 42);
    const QPixmap picture(Q(ApplicationFolder + "/Data/" + bitmap));
    if (picture.isNull()) {
        button->setText(QString(tip).section(' ', 0, 0));
    } else {
        button->setIcon(picture);
        button->setIconSize(picture.size());
    }
    button->setToolTip(tip);
    return button;
}

namespace {

// A half of the splitter: the button strip, the list below it.
class BrowserHalf : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* content = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (content)
            content->setGeometry(0, 42, width(), std::max(0, height() - 42));
    }
};

CaseBrowser::CaseBrowser()
{
    setAcceptDrops(false);
    auto* splitter = new QSplitter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    auto* left = new BrowserHalf(splitter);
    auto* right = new BrowserHalf(splitter);
    databaseList = new CaseListView(left);
    left->content = databaseList;
    activeCaseTree = new UserCaseListView(right);
    right->content = activeCaseTree;

    connect(StripButton(left, 0, "open_case.bmp", "Open Case"), &QPushButton::clicked, this,
            [this] { OpenCase(Entry(databaseList->currentItem())); });
    connect(StripButton(left, 42, "import_case.bmp", "Import Object"), &QPushButton::clicked, this,
            [this] { ImportObject(Entry(databaseList->currentItem())); });
    connect(StripButton(left, 84, "search_case.bmp", "Search Database"), &QPushButton::clicked, this,
            [] { ShowSearchTab(); });
    connect(StripButton(left, 126, "delete_object.bmp", "Delete Case File"), &QPushButton::clicked, this,
            [this] { DeleteCase(); });
    connect(StripButton(left, 178, "view_object.bmp", "View Object"), &QPushButton::clicked, this, [this] {
        if (CaseBrowserItem* entry = Entry(databaseList->currentItem()))
            CaseBrowserViewObject(MainWindow, entry->caseTree, entry->object);
    });
    connect(StripButton(right, 4, "new_case.bmp", "New Case"), &QPushButton::clicked, this, [this] {
        if (AskSaveModifiedCase(MainWindow, 0) == 0)
            NewCaseCommand();
        SetIntVar(VRC_Scenario, 206);
        RefreshActiveCase();
    });
    connect(StripButton(right, 46, "save_case.bmp", "Save Case"), &QPushButton::clicked, this, [this] {
        SaveCaseCommand(ModelessParent);
        RefreshActiveCase();
    });
    connect(StripButton(right, 88, "case_info.bmp", "Case Info"), &QPushButton::clicked, this,
            [] { AppPostMessage(MainWindow, 2013, 0); });
    connect(StripButton(right, 140, "mod_object.bmp", "Modify Object"), &QPushButton::clicked, this,
            [this] { ObjectCommand(1159); });
    connect(StripButton(right, 182, "copy_object.bmp", "Duplicate Object"), &QPushButton::clicked, this,
            [this] { ObjectCommand(1160); });
    connect(StripButton(right, 224, "view_object.bmp", "View Object"), &QPushButton::clicked, this, [this] {
        if (CaseBrowserItem* entry = Entry(activeCaseTree->currentItem()))
            CaseBrowserViewObject(MainWindow, nullptr, entry->object);
    });
    connect(StripButton(right, 266, "delete_object.bmp", "Delete Object"), &QPushButton::clicked, this,
            [this] { ObjectCommand(1161); });

    // The top-level nodes of the database list.
    auto* other = new CaseBrowserItem(databaseList, CB_GROUP, std::string(), std::string());
    other->setText(0, "Other directories");
    other->setIcon(0, TopLevelIcon("mycomp16.bmp"));
    for (int i = 0; const std::optional<std::string> drive = AppGetDrive(i); ++i) {
        auto* entry = new CaseBrowserItem(other, CB_DIRECTORY, *drive, std::string());
        entry->setText(0, Q(*drive));
        entry->setText(2, "Drive");
        entry->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    recentNode = new CaseBrowserItem(databaseList, CB_RECENT, std::string(), std::string());
    recentNode->setText(0, "Recent cases");
    recentNode->setIcon(0, TopLevelIcon("recent16.bmp"));
    recentNode->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    const std::tuple<const char*, const std::string*, const char*> bases[] = {
        {"Demo Cases", &AppSettings.DemoCaseDir, "demo16.bmp"},
        {"Data Bank", &AppSettings.DataBankDir, "databank16.bmp"},
        {"Company Cases", &AppSettings.CompanyCaseDir, "company16.bmp"},
        {"User Cases", &AppSettings.UserCaseDir, "user16.bmp"}};
    for (const auto& [caption, setting, icon] : bases) {
        auto* entry = new CaseBrowserItem(databaseList, CB_DIRECTORY, *setting, std::string());
        entry->setText(0, caption);
        entry->setText(2, "Base directory");
        entry->setIcon(0, TopLevelIcon(icon));
        entry->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        CaseListView::CaseBrowserExpandEntry(entry);
        entry->setExpanded(false);
    }
    databaseList->setSortingEnabled(true);
    databaseList->sortByColumn(0, Qt::AscendingOrder);
    for (int column = 0; column < 3; ++column)
        databaseList->resizeColumnToContents(column);
    activeCaseTree->setSortingEnabled(true);
    activeCaseTree->sortByColumn(0, Qt::AscendingOrder);

    connect(databaseList, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        if (CaseBrowserItem* entry = Entry(item))
            CaseListView::CaseBrowserExpandEntry(entry);
    });
    connect(databaseList, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item, int) {
        if (CaseBrowserItem* entry = Entry(item); entry && entry->object)
            CaseBrowserViewObject(MainWindow, entry->caseTree, entry->object);
    });
    connect(activeCaseTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (CaseBrowserItem* entry = Entry(item); entry && entry->object)
            ObjectCommand(1159);
    });
    RefreshActiveCase();
}

void CaseBrowser::RefreshActiveCase()
{
    activeCaseTree->clear();
    Handle caseItem = GetCurrentItem(IT_CASE);
    auto* root = new CaseBrowserItem(activeCaseTree, CB_CASEFILE, std::string(), std::string());
    const char* name = caseItem ? GetItemStringVar(VRC_Name, caseItem) : nullptr;
    root->setText(0, name != nullptr && name != NullText && *name ? name : "(untitled)");
    root->setText(2, "Active Case");
    root->setIcon(0, CasePixmap());
    AddObjectTree(root, caseItem);
    root->listed = 1;
    if (root->childCount() > 0) {
        root->setExpanded(true);
        for (int i = 0; i < root->childCount(); ++i)
            root->child(i)->setExpanded(true);
    }
    activeCaseTree->resizeColumnToContents(1);
}

void CaseBrowser::OpenCase(CaseBrowserItem* entry)
{
    if (CaseCommandAllowed(MainWindow) == 0 || AskSaveModifiedCase(MainWindow, 0) != 0)
        return;
    std::string folder;
    std::string name;
    if (entry != nullptr && entry->kind == CB_CASEFILE) {
        folder = entry->folderPath;
        name = entry->name;
    } else if (entry != nullptr && entry->kind == CB_TYPEFOLDER && Entry(entry->parent())) {
        folder = Entry(entry->parent())->folderPath;
        name = Entry(entry->parent())->name;
    } else if (entry != nullptr && entry->kind == CB_OBJECT && entry->caseTree != nullptr) {
        folder = GetItemStringVar(VRC_CaseDir, entry->caseTree);
        name = GetItemStringVar(VRC_CaseFile, entry->caseTree);
    } else if (entry != nullptr && entry->kind == CB_DIRECTORY) {
        LastSelectedDirectory = entry->name.empty() ? entry->folderPath : entry->Path();
    }
    if (name.empty())
        OpenCaseCommand();
    else
        OpenCaseFileCommand(folder, name);
    RefreshActiveCase();
}

void CaseBrowser::ImportObject(CaseBrowserItem* entry)
{
    if (entry == nullptr || entry->kind != CB_OBJECT || entry->object == nullptr || entry->caseTree == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImportCaseBrowserObject(entry->caseTree, entry->object, GetCurrentItem(IT_CASE));
    QApplication::restoreOverrideCursor();
    AppPostRefresh();
    RefreshActiveCase();
}

void CaseBrowser::DeleteCase()
{
    CaseBrowserItem* entry = Entry(databaseList->currentItem());
    while (entry != nullptr && (entry->kind == CB_TYPEFOLDER || entry->kind == CB_OBJECT))
        entry = Entry(entry->parent());
    if (entry == nullptr || entry->kind != CB_CASEFILE)
        return;
    if (AppQuestion(MainWindow, 1, 0, "Delete %s%c%s?", entry->folderPath.c_str(), AppDirSeparator(),
                    entry->name.c_str()) != ANSWER_YES)
        return;
    std::error_code error;
    if (!std::filesystem::remove(entry->Path(), error)) {
        AppMessage(MainWindow, "File could not be removed");
        return;
    }
    delete entry;
}

void CaseBrowser::ObjectCommand(int command)
{
    CaseBrowserItem* entry = Entry(activeCaseTree->currentItem());
    if (entry == nullptr || entry->kind != CB_OBJECT || entry->object == nullptr)
        return;
    SetCurrentItem(entry->object);
    CaseListFocus = 2;
    MainWindowProc(MainWindow, command, 0);
    AppPostRefresh();
    if (Browser)
        RefreshActiveCase();
}

// The object of the list's current entry, as a new handle Array (empty
// without one).
Array* SelectionOf(QTreeWidget* list)
{
    Array* selection = CreateArray(0, SK_HND_TBL);
    if (CaseBrowserItem* entry = list ? Entry(list->currentItem()) : nullptr)
        if (entry->kind == CB_OBJECT && entry->object != nullptr)
            SetHandleArrayElem(0, selection, entry->object);
    return selection;
}

} // namespace

QWidget* AppCreateCaseBrowser()
{
    auto* browser = new CaseBrowser;
    Browser = browser;
    browser->setWindowIcon(QApplication::windowIcon());
    return browser;
}

void CaseBrowserRefreshActiveCase()
{
    if (Browser)
        Browser->RefreshActiveCase();
}

void FillRecentCasesTree()
{
    if (!Browser || Browser->recentNode == nullptr)
        return;
    CaseBrowserItem* node = Browser->recentNode;
    qDeleteAll(node->takeChildren());
    for (size_t i = 0; i < RecentCases.size(); ++i) {
        std::error_code error;
        if (!std::filesystem::exists(RecentCases[i], error))
            continue;
        const std::string& path = RecentCases[i];
        const size_t cut = path.find_last_of("/\\");
        const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
        const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        auto* entry = new CaseBrowserItem(node, CB_CASEFILE, folder, name, static_cast<int>(i));
        entry->setText(0, Q(name));
        entry->setText(2, "Case file");
        entry->setIcon(0, CasePixmap());
        entry->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

void CaseBrowserDrop(QWidget* source)
{
    if (Browser)
        Browser->activeCaseTree->DropFrom(dynamic_cast<QTreeWidget*>(source));
}

int CaseBrowserGetSelectedType()
{
    if (!Browser)
        return 0;
    CaseBrowserItem* entry = Entry(Browser->activeCaseTree->currentItem());
    if (entry != nullptr && entry->kind == CB_TYPEFOLDER && entry->childCount() > 0)
        entry = Entry(entry->child(0));
    return entry != nullptr && entry->object != nullptr ? ReportedType(entry->object) : 0;
}

Array* CaseBrowserGetActiveCaseSelection()
{
    return SelectionOf(Browser ? Browser->activeCaseTree : nullptr);
}

Array* CaseBrowserGetDatabaseSelection()
{
    return SelectionOf(Browser ? Browser->databaseList : nullptr);
}

Array* CaseBrowserGetSelectionOfType(int type)
{
    if (type == IT_THETA_LAMINATE || type == IT_P_LAMINATE)
        type = IT_LAMINATE;
    Array* selection = SelectionOf(Browser ? Browser->activeCaseTree : nullptr);
    if (selection->count == 1 && GetHandleArrayElem(selection, 0)->type == type)
        return selection;
    DeleteArray(&selection);
    return nullptr;
}

kvWidget* CaseBrowserActiveCaseMenu()
{
    if (!Browser)
        return nullptr;
    return Browser->activeCaseTree->FillMenu(Entry(Browser->activeCaseTree->currentItem()));
}

void CaseBrowserTabChange()
{
    auto* window = MainWindow ? qobject_cast<QMainWindow*>(MainWindow->asQWidget()) : nullptr;
    auto enableMenuBar = [window](bool on) {
        if (window != nullptr && window->menuBar() != nullptr)
            window->menuBar()->setEnabled(on);
    };
    switch (AppGetMainTab()) {
    case MAIN_TAB_ACTIVE_CASE:
        AppPostRefresh();
        enableMenuBar(true);
        break;
    case MAIN_TAB_DATABASE:
        CaseBrowserRefreshActiveCase();
        enableMenuBar(true);
        break;
    case MAIN_TAB_SEARCH:
        enableMenuBar(false);
        break;
    default:
        break;
    }
}
