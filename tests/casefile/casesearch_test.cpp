// Tests of the search of case files: editing the criteria, the test of an
// object against them, the walk over a folder tree (links back to an ancestor
// included) and a search run over case files written by the program.
#include "casefile_support.h"

#include <cfloat>
#include <cstdio>
#include <filesystem>

namespace {

class CaseSearchTest : public CaseFileTest {
protected:
    // A ply of the current case with the name, thickness and kind.
    static Handle Ply(const char* name, double t, int physical = 4)
    {
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, name);
        SetItemDoubleVar(t, VRP_t, ply);
        SetItemIntVar(VRP_Physical, physical, ply);
        return ply;
    }

    // Writes a case of plies (name, thickness) as folder/file.
    std::string WriteCase(const std::string& file, std::vector<std::pair<const char*, double>> plies)
    {
        Handle active = CurrentCase;
        Handle caseItem = NewCurrentCase();
        SetItemStringVar(VRC_Name, caseItem, std::filesystem::path(file).stem().c_str());
        for (const auto& [name, t] : plies)
            Ply(name, t);
        const std::string path = folder_ / file;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_EQ(WriteCaseFile(path.c_str()), 1);
        DeleteStoreItem(caseItem);
        SetCurrentItemOnly(active);
        return path;
    }
};

TEST_F(CaseSearchTest, CriteriaAreAppendedUpdatedAndRemovedInPlace)
{
    SearchCriteria criteria;
    InitSearchCriteria(criteria);
    EXPECT_EQ(criteria.acceptUndefined, 1);
    AppendSearchCriterion(VRP_t, nullptr, DBL_MAX, 0.2, IT_PLY, criteria);
    AppendSearchCriterion(VRFI_Name, "carbon", DBL_MAX, DBL_MAX, IT_FIBER, criteria);
    EXPECT_EQ(UpdateSearchCriterion(criteria, IT_PLY, VRP_t, nullptr, 0.1, 0.3), 1);
    EXPECT_EQ(UpdateSearchCriterion(criteria, IT_LAMINATE, VRP_t, nullptr, 0.0, 1.0), 0) << "another object type";
    EXPECT_EQ(criteria.minima, (std::vector<double>{0.1, DBL_MAX}));
    EXPECT_EQ(criteria.maxima, (std::vector<double>{0.3, DBL_MAX}));
    RemoveSearchCriterion(2, criteria);
    RemoveSearchCriterion(-1, criteria);
    EXPECT_EQ(criteria.variables.size(), 2u);
    RemoveSearchCriterion(0, criteria);
    EXPECT_EQ(criteria.variables, std::vector<int>{VRFI_Name});
    EXPECT_EQ(criteria.texts, std::vector<std::string>{"carbon"});
    EXPECT_EQ(criteria.columns.size(), 1u);
}

TEST_F(CaseSearchTest, AnObjectMatchesWhenEveryCriterionOfItsTypeIsMet)
{
    Handle ply = Ply("Carbon UD", 0.125);
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, laminate, "Skin");
    SetItemIntVar(VRL_n, 8, laminate);
    struct Criterion {
        int type;
        int var;
        const char* text;
        double minimum;
        double maximum;
    };
    struct Row {
        const char* what;
        std::vector<Criterion> criteria;
        int acceptUndefined;
        int plyMatches;
        int laminateMatches;
    };
    const Row rows[] = {
        {"thickness within inclusive bounds", {{IT_PLY, VRP_t, nullptr, 0.125, 0.125}}, 1, 1, 0},
        {"thickness above the maximum", {{IT_PLY, VRP_t, nullptr, DBL_MAX, 0.1}}, 1, 0, 0},
        {"a name part in other letter case", {{IT_PLY, VRP_Name, "carbon", DBL_MAX, DBL_MAX}}, 1, 1, 0},
        {"an empty text is in every name", {{IT_PLY, VRP_Name, "", DBL_MAX, DBL_MAX}}, 1, 1, 0},
        {"an undefined density accepted", {{IT_PLY, VRP_rho, nullptr, 1.0, 2.0}}, 1, 1, 0},
        {"an undefined density refused", {{IT_PLY, VRP_rho, nullptr, 1.0, 2.0}}, 0, 0, 0},
        {"criteria of two types: each object meets its own",
         {{IT_PLY, VRP_t, nullptr, 0.1, 0.2}, {IT_LAMINATE, VRL_n, nullptr, 7.9, 8.9}}, 1, 1, 1},
        {"integer bounds are cut to integers", {{IT_LAMINATE, VRL_n, nullptr, 8.7, DBL_MAX}}, 1, 0, 1},
        {"one failed criterion of the type fails the object",
         {{IT_PLY, VRP_t, nullptr, 0.1, 0.2}, {IT_PLY, VRP_Name, "glass", DBL_MAX, DBL_MAX}}, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SearchCriteria criteria;
        for (const Criterion& c : row.criteria)
            AppendSearchCriterion(c.var, c.text, c.minimum, c.maximum, c.type, criteria);
        criteria.acceptUndefined = row.acceptUndefined;
        EXPECT_EQ(CaseSearchMatch(criteria, ply), row.plyMatches);
        EXPECT_EQ(CaseSearchMatch(criteria, laminate), row.laminateMatches);
    }
    EXPECT_EQ(CaseSearchMatch(SearchCriteria{}, ply), 0) << "no criterion applies";
}

TEST_F(CaseSearchTest, TheWalkListsCaseFilesBelowTheFoldersAndEndsAtALinkBack)
{
    folder_.Write("a/x.kdf", "");
    folder_.Write("a/Upper.KDF", "");
    folder_.Write("a/notes.txt", "");
    folder_.Write("a/b/y.kdf", "");
    folder_.Write("a/.hidden/h.kdf", "");
    std::filesystem::create_directory_symlink(folder_ / "a", folder_ / "a/b/back");
    std::vector<std::string> walked;
    const std::vector<std::string> files = CollectSearchCaseFiles({folder_ / "a", folder_ / "a/b"},
                                                                  [&](const std::string& folder) {
                                                                      walked.push_back(folder);
                                                                      return true;
                                                                  });
    EXPECT_EQ(files, (std::vector<std::string>{folder_ / "a/x.kdf", folder_ / "a/b/y.kdf"}));
    EXPECT_EQ(walked, (std::vector<std::string>{folder_ / "a", folder_ / "a/b"}));
    EXPECT_TRUE(CollectSearchCaseFiles({folder_ / "a"}, [](const std::string&) { return false; }).empty());
    EXPECT_TRUE(CollectSearchCaseFiles({folder_ / "missing"}).empty());
}

TEST_F(CaseSearchTest, ASearchListsTheMatchingObjectsWithTheirValuesAndCanBeCancelled)
{
    const std::string thin = WriteCase("thin.kdf", {{"T300 thin", 0.1}, {"Glass", 0.3}});
    const std::string thick = WriteCase("sub/thick.kdf", {{"T300 thick", 0.5}});
    const std::string broken = folder_.Write("broken.kdf", "[Korvan casefile]\r\nname=b\r\n[no such]\r\n");
    const std::string sub = folder_ / "sub";
    Handle active = CurrentCase;
    SearchCriteria criteria;
    AppendSearchCriterion(VRP_Name, "t300", DBL_MAX, DBL_MAX, IT_PLY, criteria);
    AppendSearchCriterion(VRP_t, nullptr, DBL_MAX, 0.2, IT_PLY, criteria);

    std::vector<std::string> seen;
    auto note = [&](int phase, const std::string& path) {
        seen.push_back((phase == CASE_SEARCH_FOLDER ? "folder " : "file ") + path);
        return true;
    };
    std::unique_ptr<CaseSearchResult> result = RunCaseSearch({folder_.path(), sub}, criteria, note);
    EXPECT_EQ(seen, (std::vector<std::string>{"folder " + folder_.path(), "folder " + sub, "file " + broken,
                                              "file " + thin, "file " + thick, "folder " + sub, "file " + thick}))
        << "a file below two searched folders is offered twice";
    EXPECT_FALSE(result->cancelled);
    ASSERT_EQ(result->cases.size(), 1u);
    EXPECT_EQ(result->found, (std::vector<std::vector<size_t>>{{0}, {}}));
    const CaseSearchCase& found = result->cases[0];
    EXPECT_EQ(found.folder + "/" + found.name, thin);
    EXPECT_GT(found.modified, 0);
    ASSERT_EQ(found.folders.size(), 1u);
    EXPECT_EQ(found.folders[0].type, IT_PLY);
    ASSERT_EQ(found.folders[0].objects.size(), 1u);
    const CaseTreeObject& ply = found.folders[0].objects[0];
    EXPECT_EQ(ply.name, "T300 thin");
    EXPECT_EQ(ply.object, nullptr) << "the case read for the search is freed";
    Handle again = nullptr;
    Handle object = FindCaseSearchObject(found, ply, &again);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GetItemStringVar(VRP_Name, object), std::string("T300 thin"));
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_t, object), 0.1);
    DeleteStoreItem(again);
    EXPECT_EQ(criteria.columns, (std::vector<int>{0, 3})) << "the name has no column of its own";
    char shown[32];
    std::snprintf(shown, sizeof shown, GetUnitFormat(QC_INPUT), ConvertToUnit(GetVarDef(VRP_t)->quantity, 0.1));
    ASSERT_EQ(ply.values.size(), 2u);
    EXPECT_EQ(ply.values[1], shown);
    EXPECT_EQ(CurrentCase, active);

    // A file changed since the search no longer gives the object.
    const CaseSearchCase foundBefore = found;
    WriteCase("thin.kdf", {{"T300 renamed", 0.1}, {"Glass", 0.3}});
    EXPECT_EQ(FindCaseSearchObject(foundBefore, foundBefore.folders[0].objects[0], &again), nullptr);
    DeleteStoreItem(again);

    // On the name alone both cases match; the one below both folders is read once.
    RemoveSearchCriterion(1, criteria);
    result = RunCaseSearch({folder_.path(), sub}, criteria);
    ASSERT_EQ(result->cases.size(), 2u);
    EXPECT_EQ(result->found, (std::vector<std::vector<size_t>>{{0, 1}, {1}}));
    EXPECT_EQ(result->cases[1].name, "thick.kdf");

    int files = 0;
    result = RunCaseSearch({folder_.path()}, criteria,
                           [&](int phase, const std::string&) { return phase != CASE_SEARCH_FILE || ++files < 3; });
    EXPECT_TRUE(result->cancelled);
    ASSERT_EQ(result->cases.size(), 1u) << "what was found before the cancel stays";
    EXPECT_EQ(result->cases[0].name, "thin.kdf");

    FreeSearchCriteria(criteria);
    files = 0;
    result = RunCaseSearch({folder_.path()}, criteria, [&](int, const std::string&) { return ++files > 0; });
    EXPECT_TRUE(result->Empty()) << "no criterion finds nothing";
    EXPECT_EQ(files, 0) << "and reads nothing";
    EXPECT_EQ(CurrentCase, active);
}

} // namespace

namespace {

std::string DescriptionOf(int var)
{
    const VarDef* def = GetVarDef(var);
    return def->description != nullptr ? def->description : def->name;
}

// The criteria controls driven by their messages: the rows of the criteria
// list in display units, a malformed bound, an update in place, removal, and
// OK searching the view's folders.
TEST_F(CaseSearchTest, TheCriteriaControlsEditTheListAndSearch)
{
    WriteCase("lib.kdf", {{"T300", 0.125}, {"Glass", 0.3}});
    CaseSearchView view;
    view.folders = {folder_.path()};
    int shown = 0;
    view.showResults = [&](kvDialog*, CaseSearchView&) { ++shown; };
    int closes = 0;
    view.close = [&] { ++closes; };
    const int thickness = GetVarDef(VRP_t)->quantity;
    auto Shown = [thickness](double internal) {
        char text[32];
        std::snprintf(text, sizeof text, "%.14g", ConvertToUnit(thickness, internal));
        return std::string(text);
    };
    std::vector<std::string> rows;
    AppHooks.dialogShown = [&, Shown](kvDialog* dialog) {
        auto send = [dialog](int id, int event) { AppDispatchMessage(AnyWidget(dialog), id, event); };
        auto type = [dialog](int id, const char* text) { AppEdit_SetText(text, AppGetControl(dialog, id)); };
        kvWidget* objects = AppGetControl(dialog, 1330);
        kvWidget* variables = AppGetControl(dialog, 341);
        EXPECT_EQ(AppCombo_Count(objects), 15);
        AppCombo_SetIndex(objects, 2); // plies
        send(1330, EV_COMBO_PICKED);
        AppCombo_SetIndex(variables, 2); // thickness
        send(341, EV_COMBO_PICKED);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 573)), GetUnitLabel(thickness));
        EXPECT_EQ(AppIsWidgetEnabled(AppGetControl(dialog, 1329)), 0);
        // Bounds typed in the display unit of internal 0.2 and 0.3.
        type(1328, Shown(0.2).c_str());
        send(1327, EV_CLICKED);
        type(1331, "abc");
        send(1327, EV_CLICKED);
        EXPECT_EQ(RecordedMessages().back(), "Numeric value must be entered");
        type(1331, "");
        type(1328, Shown(0.3).c_str());
        send(1327, EV_CLICKED);
        AppCombo_SetIndex(variables, 0); // name
        send(341, EV_COMBO_PICKED);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 1328)), "") << "no criterion for the name yet";
        EXPECT_EQ(AppIsWidgetEnabled(AppGetControl(dialog, 1331)), 0);
        type(1329, "t3");
        send(1327, EV_CLICKED);
        AppCombo_SetIndex(variables, 2);
        send(341, EV_COMBO_PICKED);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 1328)), Shown(0.3)) << "the bound of the criterion shows";
        kvWidget* list = AppGetControl(dialog, 106);
        for (int row = 0; row < AppTree_Count(list); ++row) {
            std::string text;
            for (int column = 0; column < 5; ++column)
                text += (column > 0 ? "|" : "") + AppTree_GetCellText(list, row, column);
            rows.push_back(text);
        }
        // A second OK and Close while the search runs: the search goes on,
        // the view is asked to close.
        int files = 0;
        view.progress = [&](int phase, const std::string&) {
            if (phase == CASE_SEARCH_FILE && files++ == 0) {
                EXPECT_TRUE(view.running);
                send(111, EV_CLICKED);
                send(112, EV_CLICKED);
                EXPECT_EQ(closes, 1);
            }
            return true;
        };
        send(111, EV_CLICKED);
        EXPECT_EQ(files, 1);
        EXPECT_FALSE(view.running);
        AppTree_SelectTopItem(0, list);
        send(221, EV_CLICKED);
        EXPECT_EQ(AppTree_Count(list), 1);
        send(112, EV_CLICKED);
    };
    RegisterSearchDialogTemplates();
    EXPECT_EQ(AppRunDialog(nullptr, "CASEBROWSERSEARCHDLG", SearchDlgProc, reinterpret_cast<intptr_t>(&view)),
              DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
    char maximum[32];
    std::snprintf(maximum, sizeof maximum, "%.2f", ConvertToUnit(thickness, 0.3));
    const std::string ply = GetItemTypeCaption(IT_PLY, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{ply + "|" + DescriptionOf(VRP_t) + "|-|" + maximum + "|",
                                              ply + "|" + DescriptionOf(VRP_Name) + "|||t3"}));
    EXPECT_EQ(shown, 1);
    ASSERT_NE(view.result, nullptr);
    ASSERT_EQ(view.result->cases.size(), 1u);
    ASSERT_EQ(view.result->cases[0].folders.size(), 1u);
    ASSERT_EQ(view.result->cases[0].folders[0].objects.size(), 1u);
    EXPECT_EQ(view.result->cases[0].folders[0].objects[0].name, "T300");
    EXPECT_EQ(closes, 2);
    ASSERT_NE(view.criteria, nullptr) << "the record outlives the controls";
    EXPECT_EQ(view.criteria->variables, std::vector<int>{VRP_Name});
}

} // namespace

namespace {

// Bounds of strength and integer criteria in the criteria list: a stress in
// MPa stored in Pa, integers printed whole, a laminate layer count of 0 shown
// as no bound, and a malformed maximum refused with the focus on its field.
TEST_F(CaseSearchTest, StrengthAndIntegerBoundsAreStoredAndListedAsTyped)
{
    CaseSearchView view;
    const int stress = GetVarDef(VRS_s1t)->quantity;
    ASSERT_STREQ(GetUnitLabel(stress), "MPa");
    std::vector<std::string> rows;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        auto send = [dialog](int id, int event) { AppDispatchMessage(AnyWidget(dialog), id, event); };
        auto type = [dialog](int id, const char* text) { AppEdit_SetText(text, AppGetControl(dialog, id)); };
        auto pick = [&](int id, int index) {
            AppCombo_SetIndex(AppGetControl(dialog, id), index);
            send(id, EV_COMBO_PICKED);
        };
        pick(1330, 3); // first ply failure
        pick(341, 5);  // s1t
        type(1328, "500");
        send(1327, EV_CLICKED);
        type(1328, "5x");
        send(1327, EV_CLICKED);
        EXPECT_EQ(RecordedMessages().back(), "Numeric value must be entered");
        EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 1328));
        pick(1330, 5); // laminate
        pick(341, 2);  // layer count
        type(1331, "0");
        type(1328, "8.9");
        send(1327, EV_CLICKED);
        kvWidget* list = AppGetControl(dialog, 106);
        for (int row = 0; row < AppTree_Count(list); ++row) {
            std::string text;
            for (int column = 2; column < 5; ++column)
                text += (column > 2 ? "|" : "") + AppTree_GetCellText(list, row, column);
            rows.push_back(text);
        }
        send(112, EV_CLICKED);
    };
    RegisterSearchDialogTemplates();
    AppRunDialog(nullptr, "CASEBROWSERSEARCHDLG", SearchDlgProc, reinterpret_cast<intptr_t>(&view));
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(rows, (std::vector<std::string>{"-|500.00|", "-|8|"}));
    ASSERT_EQ(view.criteria->variables, (std::vector<int>{VRS_s1t, VRL_n}));
    EXPECT_EQ(view.criteria->objectTypes, (std::vector<int>{IT_FIRST_STRESS, IT_LAMINATE}));
    EXPECT_EQ(view.criteria->minima[0], DBL_MAX);
    EXPECT_DOUBLE_EQ(view.criteria->maxima[0], 5e8) << "the malformed maximum changed nothing";
    EXPECT_EQ(view.criteria->minima[1], 0.0);
}

} // namespace

namespace {

// The shipped variable descriptions name every variable the criteria offer
// in words, not by the program's own names.
TEST_F(CaseSearchTest, EveryVariableTheCriteriaOfferIsDescribed)
{
    const std::string savedFolder = ApplicationFolder;
    ApplicationFolder = std::string(KORVAN_TEST_DATA_DIR) + "/../../data";
    ReadVariableDescriptions();
    ApplicationFolder = savedFolder;
    CaseSearchView view;
    std::vector<std::string> undescribed;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        kvWidget* objects = AppGetControl(dialog, 1330);
        kvWidget* variables = AppGetControl(dialog, 341);
        for (int type = 0; type < AppCombo_Count(objects); ++type) {
            AppCombo_SetIndex(objects, type);
            AppDispatchMessage(AnyWidget(dialog), 1330, EV_COMBO_PICKED);
            for (int var = 0; var < AppCombo_Count(variables); ++var) {
                AppCombo_SetIndex(variables, var);
                const std::string text = AppCombo_GetText(variables).value_or("");
                if (text.empty() || text.starts_with("VR") || text.starts_with("Bad variable"))
                    undescribed.push_back(AppCombo_GetText(objects).value_or("") + ": " + text);
            }
        }
        AppDispatchMessage(AnyWidget(dialog), 112, EV_CLICKED);
    };
    RegisterSearchDialogTemplates();
    AppRunDialog(nullptr, "CASEBROWSERSEARCHDLG", SearchDlgProc, reinterpret_cast<intptr_t>(&view));
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(undescribed, std::vector<std::string>{});
    EXPECT_STREQ(GetVarDef(VRS_s1t)->description, "Tensile strength s_1t");
}

} // namespace
