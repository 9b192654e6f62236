// The Search tab of the main window: at its left the criteria controls
// (CASEBROWSERSEARCHDLG), at its right the pages "Directories" (the folders
// to search, ticked by a click) and "Results" (the folders, cases and objects
// a search found, with the values of the criteria), and the buttons that open
// the case or import the object of a result. What a search finds is decided
// in casefile (RunCaseSearch); here are the widgets. While a search runs the
// controls are disabled and Cancel ends it; a Close asked for meanwhile
// cancels the search and closes the tab after it.
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "gui/mainwindow_internal.h"

#include "casefile/casefile.h"
#include "startup/startup.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <map>
#include <optional>

namespace {

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// An entry of the folder tree or of the result list.
class SearchEntry : public QTreeWidgetItem {
public:
    SearchEntry(QTreeWidget* parent, int kind, std::string folder, std::string name)
        : QTreeWidgetItem(parent), kind(kind), folderPath(std::move(folder)), name(std::move(name))
    {
    }
    SearchEntry(QTreeWidgetItem* parent, int kind, std::string folder, std::string name)
        : QTreeWidgetItem(parent), kind(kind), folderPath(std::move(folder)), name(std::move(name))
    {
    }
    // The folder an entry of the folder tree stands for ("" for none).
    std::string Path() const { return name.empty() ? folderPath : folderPath + AppDirSeparator() + name; }

    int kind;
    std::string folderPath;
    std::string name;
    // An object found: where it is in the result, and once imported or
    // viewed, the object in its case read again (owned by the view).
    const CaseSearchCase* found = nullptr;
    const CaseTreeObject* treeObject = nullptr;
    Handle caseTree = nullptr;
    Handle object = nullptr;
    bool listed = false;
};

SearchEntry* Entry(QTreeWidgetItem* item)
{
    return dynamic_cast<SearchEntry*>(item);
}

// A folder entry of the folder tree: an empty check box that a click toggles.
SearchEntry* FolderEntry(SearchEntry* entry, const QString& text, const char* type)
{
    entry->setFlags(entry->flags() & ~Qt::ItemIsUserCheckable);
    entry->setCheckState(0, Qt::Unchecked);
    entry->setText(0, text);
    entry->setText(1, type);
    return entry;
}

class SearchView : public QWidget {
public:
    SearchView();
    ~SearchView() override;

    // Asks the view to go: at once, or after the running search, which is
    // cancelled.
    bool CloseWhenIdle();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ListFolder(SearchEntry* entry);
    std::vector<std::string> TickedFolders();
    void RunningChanged(bool running);
    bool Progress(int phase, const std::string& path);
    void ShowResults();
    SearchEntry* ResultFolder(SearchEntry* root, const std::string& rootPath, const std::string& folder,
                              std::map<std::string, SearchEntry*>& made);
    void ClearResults();
    Handle FoundObject(SearchEntry* entry);
    void OpenCase();
    void ImportObject();
    void UpdateButtons();

    // The state the controls work on outlives the controls.
    CaseSearchView state_;
    std::unique_ptr<kvDialog> controls_;
    std::vector<std::string> captions_; // of the folders of the last search
    std::vector<Handle> readCases_;     // read again for the found objects
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* folderTree_ = nullptr;
    QTreeWidget* resultList_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool cancelRequested_ = false;
    bool closeAfterRun_ = false;
};

SearchView::SearchView()
{
    setObjectName("searchView");
    controls_ = CreateQtDialog(nullptr, SearchDlgProc);
    AppBuildDialog("CASEBROWSERSEARCHDLG", controls_.get());
    AppSetNoEscape(controls_.get());
    QWidget* controls = controls_->asQWidget();
    controls->setWindowFlags(Qt::Widget);
    controls->setParent(this);
    controls->move(0, 0);
    controls->resize(controls->childrenRect().right() + 8, controls->childrenRect().bottom() + 8);
    controls->show();

    tabs_ = new QTabWidget(this);
    folderTree_ = new QTreeWidget;
    folderTree_->setObjectName("searchFolders");
    folderTree_->setAllColumnsShowFocus(true);
    folderTree_->setRootIsDecorated(true);
    folderTree_->setHeaderLabels({"Name", "Type"});
    folderTree_->setColumnWidth(0, 300);
    resultList_ = new QTreeWidget;
    resultList_->setObjectName("searchResults");
    resultList_->setAllColumnsShowFocus(true);
    resultList_->setRootIsDecorated(true);
    resultList_->setHeaderLabels({"Name", "Mod. Time", "Type"});
    tabs_->addTab(folderTree_, "Directories");
    tabs_->addTab(resultList_, "Results");

    openButton_ = StripButton(this, 0, "open_case.bmp", "Open Case");
    openButton_->setObjectName("openCase");
    importButton_ = StripButton(this, 0, "import_case.bmp", "Import Object");
    importButton_->setObjectName("importObject");
    cancelButton_ = new QPushButton("Cancel", this);
    cancelButton_->setObjectName("cancelSearch");
    cancelButton_->resize(84, 42);
    cancelButton_->hide();
    connect(openButton_, &QPushButton::clicked, this, [this] { OpenCase(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { ImportObject(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) { UpdateButtons(); });
    connect(folderTree_, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item, int) {
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(folderTree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (SearchEntry* entry = Entry(item))
            ListFolder(entry);
    });
    connect(resultList_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (SearchEntry* entry = Entry(item); entry && entry->kind == CB_OBJECT && !state_.running)
            if (Handle object = FoundObject(entry))
                CaseBrowserViewObject(MainWindow, entry->caseTree, object);
    });

    // The folders offered: the drives, then the base folders listed at once.
    auto* other = FolderEntry(new SearchEntry(folderTree_, CB_GROUP, std::string(), std::string()),
                              "Other directories", "");
    for (int i = 0; const std::optional<std::string> drive = AppGetDrive(i); ++i) {
        auto* entry = FolderEntry(new SearchEntry(other, CB_DIRECTORY, *drive, std::string()), Q(*drive), "Drive");
        entry->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    const std::pair<const char*, const std::string*> bases[] = {{"Demo Cases", &AppSettings.DemoCaseDir},
                                                               {"Data Bank", &AppSettings.DataBankDir},
                                                               {"Company Cases", &AppSettings.CompanyCaseDir},
                                                               {"User Cases", &AppSettings.UserCaseDir}};
    for (const auto& [caption, setting] : bases) {
        auto* entry = FolderEntry(new SearchEntry(folderTree_, CB_DIRECTORY, *setting, std::string()), caption,
                                  "Base directory");
        ListFolder(entry);
    }

    state_.tickedFolders = [this] { return TickedFolders(); };
    state_.progress = [this](int phase, const std::string& path) { return Progress(phase, path); };
    state_.runningChanged = [this](kvDialog*, bool running) { RunningChanged(running); };
    state_.showResults = [this](kvDialog*, CaseSearchView&) { ShowResults(); };
    state_.close = [] { CloseSearchTab(); };
    AppDispatchMessage(controls_.get(), MSG_INIT, reinterpret_cast<intptr_t>(&state_));
    UpdateButtons();
}

SearchView::~SearchView()
{
    ClearResults();
    controls_.reset();
}

bool SearchView::CloseWhenIdle()
{
    if (!state_.running)
        return true;
    cancelRequested_ = true;
    closeAfterRun_ = true;
    return false;
}

void SearchView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int left = controls_->asQWidget()->width() + 8;
    const int right = width() - 4;
    importButton_->move(right - 42, 2);
    openButton_->move(right - 84, 2);
    cancelButton_->move(right - 84 - 92, 2);
    tabs_->setGeometry(left, 46, std::max(0, right - left), std::max(0, height() - 50));
}

// Lists the sub-folders of a folder entry once; a folder that cannot be
// read stays unlisted.
void SearchView::ListFolder(SearchEntry* entry)
{
    if (entry->listed || entry->kind != CB_DIRECTORY || entry->Path().empty())
        return;
    std::vector<CaseFolderEntry> found;
    if (!ListCaseFolder(entry->Path(), found))
        return;
    entry->listed = true;
    qDeleteAll(entry->takeChildren());
    for (const CaseFolderEntry& item : found) {
        if (item.caseFile)
            continue;
        auto* child =
            FolderEntry(new SearchEntry(entry, CB_DIRECTORY, item.folder, item.name), Q(item.name), "Directory");
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    entry->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// The ticked folders in tree order ("Other directories" is the root folder).
std::vector<std::string> SearchView::TickedFolders()
{
    std::vector<std::string> folders;
    captions_.clear();
    for (QTreeWidgetItemIterator it(folderTree_); *it != nullptr; ++it) {
        SearchEntry* entry = Entry(*it);
        if (entry == nullptr || entry->checkState(0) != Qt::Checked)
            continue;
        folders.push_back(entry->kind == CB_GROUP ? std::string(1, AppDirSeparator()) : entry->Path());
        captions_.push_back(entry->text(0).toStdString());
    }
    return folders;
}

void SearchView::UpdateButtons()
{
    const bool results = tabs_->currentIndex() != 0 && !state_.running;
    openButton_->setEnabled(results);
    importButton_->setEnabled(results);
}

void SearchView::RunningChanged(bool running)
{
    controls_->asQWidget()->setEnabled(!running);
    folderTree_->setEnabled(!running);
    resultList_->setEnabled(!running);
    cancelButton_->setVisible(running);
    cancelRequested_ = false;
    if (running) {
        ClearResults();
        tabs_->setCurrentIndex(1);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
        if (kvDialog* info = InfoPane()) {
            DlgSetLabelText(info, 100, "");
            DlgSetLabelText(info, 101, "");
        }
    }
    UpdateButtons();
    if (!running && closeAfterRun_)
        CloseSearchTab();
}

bool SearchView::Progress(int phase, const std::string& path)
{
    if (kvDialog* info = InfoPane()) {
        DlgSetLabelText(info, 100, phase == CASE_SEARCH_FOLDER ? "Searching directory:" : "Scanning file:");
        DlgSetLabelText(info, 101, path.c_str());
    }
    QApplication::processEvents();
    return !cancelRequested_ && QuitRequested == 0;
}

// The entry of a folder below a result root, made with the entries between.
SearchEntry* SearchView::ResultFolder(SearchEntry* root, const std::string& rootPath, const std::string& folder,
                                      std::map<std::string, SearchEntry*>& made)
{
    std::error_code error;
    const std::filesystem::path relative = std::filesystem::path(folder).lexically_relative(rootPath);
    SearchEntry* at = root;
    std::filesystem::path walked = rootPath;
    for (const std::filesystem::path& part : relative) {
        if (part == "." || part.empty())
            continue;
        const std::string parent = walked.string();
        walked /= part;
        SearchEntry*& entry = made[walked.string()];
        if (entry == nullptr) {
            entry = new SearchEntry(at, CB_DIRECTORY, parent, part.string());
            entry->setText(0, Q(part.string()));
            entry->setText(2, "Directory");
            entry->setExpanded(true);
        }
        at = entry;
    }
    return at;
}

// The entries point into the result and the cases read again: they go first.
void SearchView::ClearResults()
{
    resultList_->clear();
    for (Handle caseTree : readCases_)
        DeleteStoreItem(caseTree);
    readCases_.clear();
}

Handle SearchView::FoundObject(SearchEntry* entry)
{
    if (entry->object != nullptr || entry->found == nullptr)
        return entry->object;
    Handle caseTree = nullptr;
    entry->object = FindCaseSearchObject(*entry->found, *entry->treeObject, &caseTree);
    if (caseTree != nullptr)
        readCases_.push_back(caseTree);
    entry->caseTree = caseTree;
    if (entry->object == nullptr)
        AppMessage(MainWindow, "The case file %s%c%s changed since the search. Search again to take objects from it.",
                   entry->found->folder.c_str(), AppDirSeparator(), entry->found->name.c_str());
    return entry->object;
}

void SearchView::ShowResults()
{
    ClearResults();
    const CaseSearchResult* result = state_.result.get();
    const SearchCriteria& criteria = *state_.criteria;
    QStringList headers{"Name", "Mod. Time", "Type"};
    for (size_t i = 0; i < criteria.variables.size(); ++i) {
        const int column = criteria.columns[i];
        if (column < 3)
            continue;
        while (headers.size() <= column)
            headers.append(QString());
        const VarDef* def = GetVarDef(criteria.variables[i]);
        headers[column] = def == nullptr ? QString() : Q(def->description != nullptr ? def->description : def->name);
    }
    resultList_->setColumnCount(static_cast<int>(headers.size()));
    resultList_->setHeaderLabels(headers);
    bool any = false;
    for (size_t root = 0; result != nullptr && root < result->folders.size(); ++root) {
        auto* top = new SearchEntry(resultList_, CB_DIRECTORY, result->folders[root], std::string());
        top->setText(0, Q(root < captions_.size() ? captions_[root] : result->folders[root]));
        top->setText(2, "Directory");
        top->setHidden(result->found[root].empty());
        any = any || !result->found[root].empty();
        std::map<std::string, SearchEntry*> made;
        for (size_t index : result->found[root]) {
            const CaseSearchCase& found = result->cases[index];
            SearchEntry* folder = ResultFolder(top, result->folders[root], found.folder, made);
            auto* caseEntry = new SearchEntry(folder, CB_CASEFILE, found.folder, found.name);
            caseEntry->setText(0, Q(found.name));
            caseEntry->setText(1, Q(CaseBrowserDateText(found.modified)).trimmed());
            caseEntry->setText(2, "Case file");
            for (const CaseTreeFolder& type : found.folders) {
                auto* typeEntry = new SearchEntry(caseEntry, CB_TYPEFOLDER, std::string(), std::string());
                typeEntry->setText(0, Q(type.caption));
                for (const CaseTreeObject& object : type.objects) {
                    auto* entry = new SearchEntry(typeEntry, CB_OBJECT, std::string(), std::string());
                    entry->found = &found;
                    entry->treeObject = &object;
                    entry->setText(0, Q(object.name));
                    entry->setText(1, Q(CaseBrowserDateText(object.time)).trimmed());
                    entry->setText(2, Q(object.typeText));
                    for (size_t i = 0; i < criteria.columns.size() && i < object.values.size(); ++i)
                        if (criteria.columns[i] >= 3)
                            entry->setText(criteria.columns[i], Q(object.values[i]));
                }
                typeEntry->setExpanded(true);
            }
            caseEntry->setExpanded(true);
        }
        top->setExpanded(true);
    }
    if (!any) {
        auto* none = new SearchEntry(resultList_, CB_GROUP, std::string(), std::string());
        none->setText(0, "No results");
    }
    if (result != nullptr && result->cancelled) {
        auto* cancelled = new SearchEntry(resultList_, CB_GROUP, std::string(), std::string());
        cancelled->setText(0, "Search cancelled");
    }
    for (int column = 0; column < resultList_->columnCount(); ++column)
        resultList_->resizeColumnToContents(column);
    tabs_->setCurrentIndex(1);
}

void SearchView::OpenCase()
{
    SearchEntry* entry = Entry(resultList_->currentItem());
    while (entry != nullptr && (entry->kind == CB_OBJECT || entry->kind == CB_TYPEFOLDER))
        entry = Entry(entry->parent());
    if (entry == nullptr || entry->kind != CB_CASEFILE || state_.running)
        return;
    if (CaseCommandAllowed(MainWindow) == 0 || AskSaveModifiedCase(MainWindow, 0) != 0)
        return;
    OpenCaseFileCommand(entry->folderPath, entry->name);
    AppPostRefresh();
    CaseBrowserRefreshActiveCase();
}

void SearchView::ImportObject()
{
    SearchEntry* entry = Entry(resultList_->currentItem());
    if (entry == nullptr || entry->kind != CB_OBJECT || state_.running)
        return;
    Handle object = FoundObject(entry);
    if (object == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImportCaseBrowserObject(entry->caseTree, object, GetCurrentItem(IT_CASE));
    QApplication::restoreOverrideCursor();
    AppPostRefresh();
    CaseBrowserRefreshActiveCase();
}

int SearchTabIndex(QTabWidget* tabs)
{
    for (int i = 0; tabs != nullptr && i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Search")
            return i;
    return -1;
}

} // namespace

void ShowSearchTab()
{
    QTabWidget* tabs = MainTabWidget();
    if (tabs == nullptr)
        return;
    RegisterSearchDialogTemplates();
    if (const int index = SearchTabIndex(tabs); index >= 0) {
        tabs->setCurrentIndex(index);
        return;
    }
    auto* view = new SearchView;
    tabs->setCurrentIndex(tabs->addTab(view, "Search"));
}

void CloseSearchTab()
{
    QTabWidget* tabs = MainTabWidget();
    const int index = SearchTabIndex(tabs);
    if (index < 0)
        return;
    auto* view = dynamic_cast<SearchView*>(tabs->widget(index));
    if (view != nullptr && !view->CloseWhenIdle())
        return;
    QWidget* page = tabs->widget(index);
    tabs->removeTab(index);
    // The view's own controls may be what asked: it goes once they returned.
    page->deleteLater();
}
