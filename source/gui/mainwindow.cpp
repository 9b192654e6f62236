// The Qt side of the main window: the window (kvWindow) with its menu bar,
// the Database and Active Case tabs and the Object info pane; the panes in
// the Active Case area; the object list views (kvItemView) with their item
// context menu; the splash screen.
#include "gui/gui.h"

#include "gui/app.h"
#include "gui/app_qt.h"
#include "gui/bitmap_internal.h"
#include "gui/dialog_internal.h"
#include "gui/mainwindow_internal.h"
#include "results/results.h"
#include "rules/rules.h"
#include "startup/startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QSplashScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

QSplashScreen* Splash = nullptr;

bool HasWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

class kvWindow : public QMainWindow, public kvWidget {
public:
    kvWindow() : kvWidget(T_WINDOW, 0) {}
    bool hasHandler() const override { return true; }
    int handle(int code, intptr_t value) override { return MainWindowProc(this, code, value); }
    QWidget* asQWidget() override { return this; }
    void setWindowTitle(const std::string& title) override { QMainWindow::setWindowTitle(QString::fromUtf8(title.c_str())); }
    std::string windowTitle() const override { return QMainWindow::windowTitle().toStdString(); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (MainWindowProc(this, MSG_CLOSE, 0) != 0) {
            event->ignore();
            return;
        }
        event->accept();
        QCoreApplication::quit();
    }
    void paintEvent(QPaintEvent* event) override
    {
        MainWindowProc(this, 5, 0);
        QMainWindow::paintEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override
    {
        // F1 anywhere in the main window opens its page of the user's guide.
        if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
            ShowHelpTopic(static_cast<kvWidget*>(this), HELPID_USERG);
            return;
        }
        QMainWindow::keyPressEvent(event);
    }
};

// The Active Case area: the toolbar pane along its top, the scenario column
// down its left side, and the object lists in the rest, re-arranged in the
// current arrangement whenever the area changes size (the window is resized
// or maximised, or the tab is shown for the first time at its new size).
class kvCaseArea : public QMdiArea {
protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The parts of the main window.
struct MainWindowParts {
    kvWindow* window = nullptr;
    QTabWidget* tabs = nullptr;
    QTabWidget* infoTabs = nullptr;
    QWidget* databasePage = nullptr;
    kvCaseArea* activeCaseArea = nullptr;
    QScrollArea* scenarioScroll = nullptr;
    QMdiSubWindow* toolbarWindow = nullptr;
    QMdiSubWindow* scenarioWindow = nullptr;
    std::unique_ptr<kvDialog> infoPane, toolbarPane, scenarioPane;
    kvWidget* contextMenu = nullptr;
    int toolbarHeight = 0;
    int scenarioWidth = 0;
};

MainWindowParts Parts;

class kvItemView : public QTreeWidget, public kvWidget {
public:
    kvItemView(int listType) : kvWidget(T_ITEMVIEW, 0), listType_(listType)
    {
        controlKind = CT_LISTVIEW;
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setAllColumnsShowFocus(true);
        setRootIsDecorated(false);
        header()->setSectionsClickable(true);
        QObject::connect(this, &QTreeWidget::itemSelectionChanged, [this] {
            if (hasFocus() && !quiet_)
                ItemViewProc(this, 106, EV_SELECTION);
        });
        QObject::connect(this, &QTreeWidget::itemDoubleClicked, [this] { ItemViewProc(this, 106, EV_DOUBLE_CLICK); });
        QObject::connect(header(), &QHeaderView::sectionClicked, [this](int column) { ItemViewProc(this, 395, column); });
    }
    ~kvItemView() override { unregister(); }

    // Leaves the item-view table once (closing, or being destroyed).
    void unregister()
    {
        if (registered_) {
            registered_ = false;
            ItemViewProc(this, MSG_VIEW_CLOSING, 0);
        }
    }

    QMdiSubWindow* frame = nullptr;
    bool quiet_ = false;
    int listType() const { return listType_; }

    bool hasHandler() const override { return true; }
    int handle(int code, intptr_t value) override { return ItemViewProc(this, code, value); }
    QWidget* asQWidget() override { return this; }
    int rowCount() const override { return topLevelItemCount(); }
    std::string rowText(int row, int column) const override
    {
        return row >= 0 && row < topLevelItemCount() ? topLevelItem(row)->text(column).toStdString() : std::string();
    }
    void insertRow(int row, const std::vector<std::string>& columns) override
    {
        auto* item = new QTreeWidgetItem;
        for (size_t i = 0; i < columns.size(); ++i)
            item->setText(static_cast<int>(i), QString::fromUtf8(columns[i].c_str()));
        insertTopLevelItem(row < 0 || row > topLevelItemCount() ? topLevelItemCount() : row, item);
    }
    void clearRows() override
    {
        quiet_ = true;
        clear();
        quiet_ = false;
    }
    void setColumns(const std::vector<std::string>& headers) override
    {
        QStringList labels;
        for (const std::string& text : headers)
            labels << QString::fromUtf8(text.c_str());
        setColumnCount(labels.size());
        setHeaderLabels(labels);
        setColumnWidth(0, 30);
    }
    std::vector<int> selectedRows() const override
    {
        std::vector<int> rows;
        for (int row = 0; row < topLevelItemCount(); ++row)
            if (topLevelItem(row)->isSelected())
                rows.push_back(row);
        return rows;
    }
    bool enabled() const override { return QTreeWidget::isEnabled(); }
    void setEnabled(bool on) override { QTreeWidget::setEnabled(on); }
    void setFocus() override { QTreeWidget::setFocus(); }
    bool hasFocus() const override { return QTreeWidget::hasFocus(); }
    std::string windowTitle() const override { return frame ? frame->windowTitle().toStdString() : std::string(); }
    AppRect geometry() const override
    {
        QRect r = frame ? frame->geometry() : QRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    void setGeometry(const AppRect& r) override
    {
        if (frame)
            frame->setGeometry(r.x, r.y, r.width, r.height);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return on a row modifies the selected object, as a double click does.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && currentItem() != nullptr && event->modifiers() == Qt::NoModifier) {
            ItemViewProc(this, 106, EV_DOUBLE_CLICK);
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QTreeWidget::focusInEvent(event);
        ItemViewProc(this, MSG_LIST_FOCUS, 0);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        QTreeWidget::mousePressEvent(event);
        if (event->button() == Qt::RightButton && Parts.contextMenu) {
            AppBuildItemContextMenu(this);
            if (auto* menu = qobject_cast<QMenu*>(Parts.contextMenu->asQWidget()))
                menu->popup(event->globalPosition().toPoint());
        }
    }

private:
    int listType_;
    bool registered_ = true;
};

kvItemView* ItemViewOf(kvWidget* view)
{
    return view && view->type == kvWidget::T_ITEMVIEW ? static_cast<kvItemView*>(view) : nullptr;
}

// A pane: a dialog of the App layer built from its template, shown inside
// another widget.
std::unique_ptr<kvDialog> CreatePane(const char* name, DialogProc proc)
{
    std::unique_ptr<kvDialog> pane = CreateQtDialog(nullptr, proc);
    AppBuildDialog(name, pane.get());
    AppSetNoEscape(pane.get());
    QWidget* widget = pane->asQWidget();
    widget->setWindowFlags(Qt::Widget);
    return pane;
}

int ChildrenHeight(QWidget* widget)
{
    return widget->childrenRect().bottom() + 1;
}

int ChildrenWidth(QWidget* widget)
{
    return widget->childrenRect().right() + 1;
}

void LockChanged(int lockCount)
{
    EnableMainPages(lockCount == 0);
    EnableItemViews(lockCount == 0);
}

void kvWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
}

void kvCaseArea::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    if (!Parts.toolbarWindow || !Parts.scenarioWindow)
        return;
    const QSize area = size();
    QWidget* scenarios = Parts.scenarioPane->asQWidget();
    scenarios->setMinimumHeight(ChildrenHeight(scenarios));
    Parts.toolbarWindow->setGeometry(0, 0, area.width(), Parts.toolbarHeight);
    Parts.scenarioWindow->setGeometry(0, Parts.toolbarHeight, Parts.scenarioWidth,
                                      std::max(0, area.height() - Parts.toolbarHeight));
    ApplyLayoutMode();
}

} // namespace

void ShowSplashScreen()
{
    if (!HasWidgets())
        return;
    const AppBitmap* bitmap = AppLoadBitmap("splashKorvan2020.png", 0);
    QPixmap picture = bitmap ? BitmapPixmap(bitmap) : QPixmap();
    if (picture.isNull()) {
        picture = QPixmap(480, 480);
        picture.fill(QColor(232, 236, 240));
    }
    QPainter painter(&picture);
    QFont font("Gotham", 20);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(57, 56, 56));
    painter.drawText(25, 430 + painter.fontMetrics().lineSpacing(), QString("Version %1").arg(ProgramVersionText));
    painter.end();
    delete Splash;
    Splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
    CentreWidgetOver(*Splash, MainWindowWidget);
    Splash->show();
    QCoreApplication::processEvents();
}

void CloseSplashScreen()
{
    delete Splash;
    Splash = nullptr;
}

void CreateMainWindow()
{
    if (!HasWidgets() || Parts.window)
        return;
    ResolveMainMenuTexts();
    RegisterMainWindowTemplates();
    auto* window = new kvWindow;
    Parts.window = window;
    MainWindow = window;
    MainWindowWidget = window;
    kvWidget* bar = AppCreateMenuBar(MainMenuTable, window);
    window->setMenuBar(static_cast<QMenuBar*>(bar->asQWidget()));
    AnalyzeMenuFiller = FillAnalyzeMenu;

    auto* central = new QWidget(window);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Parts.tabs = new QTabWidget(central);
    Parts.tabs->setTabPosition(QTabWidget::South);
    Parts.infoTabs = new QTabWidget(central);
    Parts.infoTabs->setTabPosition(QTabWidget::South);
    layout->addWidget(Parts.tabs, 1);
    layout->addWidget(Parts.infoTabs, 0);
    window->setCentralWidget(central);

    Parts.activeCaseArea = new kvCaseArea;
    Parts.activeCaseArea->setBackground(window->palette().window());
    Parts.infoPane = CreatePane("INFODLG", EmptyDlgProc);
    Parts.toolbarPane = CreatePane("TOOLBARDLG", ToolbarDlgProc);
    Parts.scenarioPane = CreatePane("SCENARIOBUTTONDLG", ScenarioDlgProc);
    Parts.toolbarWindow = Parts.activeCaseArea->addSubWindow(Parts.toolbarPane->asQWidget(), Qt::FramelessWindowHint);
    // The scenario column scrolls when the window is too low for all of its
    // buttons.
    Parts.scenarioScroll = new QScrollArea;
    Parts.scenarioScroll->setFrameShape(QFrame::NoFrame);
    Parts.scenarioScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Parts.scenarioScroll->setWidgetResizable(true);
    Parts.scenarioScroll->setWidget(Parts.scenarioPane->asQWidget());
    Parts.scenarioWindow = Parts.activeCaseArea->addSubWindow(Parts.scenarioScroll, Qt::FramelessWindowHint);

    const QString logo = QString::fromUtf8((ApplicationFolder + "/Data/korvan.bmp").c_str());
    QIcon icon{QPixmap(logo)};
    window->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);

    Parts.databasePage = AppCreateCaseBrowser();
    Parts.tabs->addTab(Parts.databasePage, "Database");
    Parts.tabs->addTab(Parts.activeCaseArea, "Active Case");
    QObject::connect(Parts.tabs, &QTabWidget::currentChanged, [](int) { CaseBrowserTabChange(); });
    QWidget* info = Parts.infoPane->asQWidget();
    Parts.infoTabs->addTab(info, "Object info");

    const int infoHeight = ChildrenHeight(info) * 3 / 2;
    Parts.infoTabs->setFixedHeight(infoHeight + Parts.infoTabs->tabBar()->sizeHint().height());
    Parts.toolbarHeight = ChildrenHeight(Parts.toolbarPane->asQWidget());
    Parts.scenarioWidth = ChildrenWidth(Parts.scenarioPane->asQWidget());
    Parts.scenarioPane->asQWidget()->setMinimumHeight(ChildrenHeight(Parts.scenarioPane->asQWidget()));

    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const bool maximized = desktop.width() < AppSettings.WindowWidth || desktop.height() < AppSettings.WindowHeight;
    if (maximized) {
        AppSettings.WindowWidth = desktop.width();
        AppSettings.WindowHeight = desktop.height();
    }
    AppSettings.PreviewWindowWidth = std::min(AppSettings.PreviewWindowWidth, desktop.width());
    AppSettings.PreviewWindowHeight = std::min(AppSettings.PreviewWindowHeight, desktop.height());
    window->resize(AppSettings.WindowWidth, AppSettings.WindowHeight);
    MenuLockChanged = LockChanged;
    if (maximized)
        window->showMaximized();
    else
        window->show();

    MainWindowProc(window, 3, 0);
    AppSendMessage(Parts.toolbarPane.get(), MSG_INIT, 0);
    AppSendMessage(Parts.scenarioPane.get(), MSG_INIT, 0);
    for (int id : {1167, 100, 101, 102, 650})
        if (kvWidget* label = AppGetControl(Parts.infoPane.get(), id)) {
            AppRect r = label->geometry();
            label->setGeometry({r.x, r.y, (AppSettings.WindowWidth - 300) * 7 / 4, 14});
        }
    if (kvWidget* label = AppGetControl(Parts.infoPane.get(), 1104)) {
        AppRect r = label->geometry();
        label->setGeometry({AppSettings.WindowWidth - 300, r.y, r.width, r.height});
    }
    Parts.contextMenu = AppCreatePopupMenu(window, "Popup");
    QResizeEvent resize(window->size(), window->size());
    QCoreApplication::sendEvent(window, &resize);
}

void DeleteMainWindowAndSplash()
{
    MenuLockChanged = nullptr;
    AnalyzeMenuFiller = nullptr;
    MainWindowWidget = nullptr;
    MainWindow = nullptr;
    ModelessParent = nullptr;
    for (ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
        if (kvItemView* view = ItemViewOf(row->widget))
            view->unregister();
    Parts.infoPane.reset();
    Parts.toolbarPane.reset();
    Parts.scenarioPane.reset();
    delete Parts.window;
    Parts = MainWindowParts();
    CloseSplashScreen();
}

void CloseMainWindow()
{
    if (Parts.window)
        Parts.window->close();
    else if (MainWindowProc(nullptr, MSG_CLOSE, 0) == 0)
        QuitRequested = 1;
}

int AppGetMainTab()
{
    if (!Parts.tabs || Parts.tabs->currentIndex() < 0)
        return MAIN_TAB_NONE;
    const QString caption = Parts.tabs->tabText(Parts.tabs->currentIndex());
    if (caption == "Active Case")
        return MAIN_TAB_ACTIVE_CASE;
    if (caption == "Database")
        return MAIN_TAB_DATABASE;
    if (caption == "Search")
        return MAIN_TAB_SEARCH;
    if (caption == "3D Viewer")
        return MAIN_TAB_VIEWER;
    return MAIN_TAB_NONE;
}

QTabWidget* MainTabWidget()
{
    return Parts.tabs;
}

void SetMainTab(int tab)
{
    if (!Parts.tabs)
        return;
    Parts.tabs->setCurrentWidget(tab == MAIN_TAB_ACTIVE_CASE ? Parts.activeCaseArea : Parts.databasePage);
}

void EnableMainPages(int enabled)
{
    if (Parts.databasePage)
        Parts.databasePage->setEnabled(enabled != 0);
    if (Parts.activeCaseArea)
        Parts.activeCaseArea->setEnabled(enabled != 0);
}

kvDialog* ToolbarPane()
{
    return Parts.toolbarPane.get();
}

kvDialog* ScenarioPane()
{
    return Parts.scenarioPane.get();
}

kvDialog* InfoPane()
{
    return Parts.infoPane.get();
}

void SetInfoPaneText(const char* text)
{
    if (Parts.infoPane)
        DlgSetLabelText(Parts.infoPane.get(), 1167, text);
}

ListArea MainListArea()
{
    if (!Parts.activeCaseArea)
        return {0, 0, 0, 0};
    const QSize size = Parts.activeCaseArea->size();
    return {Parts.scenarioWidth, Parts.toolbarHeight, std::max(0, size.width() - Parts.scenarioWidth),
            std::max(0, size.height() - Parts.toolbarHeight)};
}

kvWidget* CreateItemViewWindow(const char* title, int type)
{
    if (!Parts.activeCaseArea)
        return nullptr;
    auto* view = new kvItemView(type);
    QString name = QString::fromUtf8(title ? title : "");
    view->name = name.toStdString();
    view->frame = Parts.activeCaseArea->addSubWindow(view, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    view->frame->setAttribute(Qt::WA_DeleteOnClose);
    view->frame->setWindowTitle(name);
    view->frame->setWindowIcon(QApplication::windowIcon());
    view->frame->resize(100, 100);
    name.replace(' ', '_');
    RegisterWidgetName(view, name.toStdString());
    view->frame->show();
    RegisterItemView(view, type);
    ItemViewProc(view, MSG_INIT, 0);
    return view;
}

void CloseItemViewWindow(kvWidget* widget)
{
    if (kvItemView* view = ItemViewOf(widget)) {
        view->unregister();
        view->frame->close();
    }
}

void PlaceItemViewWindow(kvWidget* widget, int x, int y, int width, int height)
{
    if (kvItemView* view = ItemViewOf(widget))
        view->frame->setGeometry(x, y, width, height);
}

namespace {

// The item of the store type under the current parent whose name is `name`;
// null when none has it.
Handle ItemNamed(const std::vector<Handle>& items, int nameVar, const QString& name)
{
    const std::string wanted = name.toStdString();
    for (Handle item : items) {
        const char* itemName = GetItemStringVar(nameVar, item);
        if (itemName && itemName != NullText && wanted == itemName)
            return item;
    }
    return nullptr;
}

} // namespace

void AppItemView_GetSelectedItems(kvWidget* widget, Array* handles)
{
    kvItemView* view = ItemViewOf(widget);
    if (!view || !handles || handles->kind != SK_HND_TBL)
        return;
    const int storeType = ItemViewStoreType(view->listType());
    const int nameVar = GetItemIdentVar(storeType, IDENT_NAME);
    const std::vector<Handle> items = ItemsOfType(storeType);
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if ((*it)->isSelected())
            if (Handle item = ItemNamed(items, nameVar, (*it)->text(1)))
                SetHandleArrayElem(handles->count, handles, item);
}

void AppItemView_UpdateRow(int index, int type, kvWidget* widget, const char* text)
{
    kvItemView* view = ItemViewOf(widget);
    const int storeType = ItemViewStoreType(type);
    const std::vector<Handle> items = ItemsOfType(storeType);
    if (!view || index < 0 || index >= static_cast<int>(items.size()))
        return;
    const char* name = GetItemStringVar(GetItemIdentVar(storeType, IDENT_NAME), items[static_cast<size_t>(index)]);
    if (!name || name == NullText)
        return;
    const QString wanted = QString::fromUtf8(name);
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        if (view->topLevelItem(row)->text(1) == wanted) {
            ItemViewSetRowText(widget, row, text);
            return;
        }
}

void ItemViewSelectRows(kvWidget* widget, const std::vector<int>& rows)
{
    kvItemView* view = ItemViewOf(widget);
    if (!view)
        return;
    view->quiet_ = true;
    view->clearSelection();
    for (int row : rows)
        if (row >= 0 && row < view->topLevelItemCount())
            view->topLevelItem(row)->setSelected(true);
    view->quiet_ = false;
}

void ItemViewSetRowText(kvWidget* widget, int row, const char* text)
{
    kvItemView* view = ItemViewOf(widget);
    if (!view || row < 0 || row >= view->topLevelItemCount())
        return;
    const QStringList fields = QString::fromUtf8(text ? text : "").split('\t');
    for (int column = 0; column < fields.size(); ++column)
        view->topLevelItem(row)->setText(column, fields[column]);
}

void SetWidgetToolTip(kvWidget* widget, const char* text)
{
    if (QWidget* qt = widget ? widget->asQWidget() : nullptr)
        qt->setToolTip(QString::fromUtf8(text ? text : ""));
}

void SetWidgetVisible(kvWidget* widget, int visible)
{
    if (widget)
        widget->setVisible(visible != 0);
}

kvWidget* ItemContextMenu()
{
    return Parts.contextMenu;
}

