// The variable dictionary and the store's life cycle: start-up, item layout and
// templates, name lookup, matrix-element aliases, extension rows, evaluation
// and variable descriptions.
#include "store_fixture.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "startup/startup.h"
#include "store/store_internal.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <strings.h>
#include <unistd.h>

namespace {

using DictionaryTest = StoreTest;

// The list ends with -1, which is not part of the result.
std::vector<int> VarsOf(int type)
{
    std::vector<int> vars;
    for (int i = 0; GetIntArrayElem(ItemTypes[type].varList, i) != -1; ++i)
        vars.push_back(GetIntArrayElem(ItemTypes[type].varList, i));
    return vars;
}

// Matrix aliases are skipped because they have the kind of a plain value but share their bytes
// with a matrix. Gives -1 when the type has no such variable, which callers must check before
// using it as an index.
int FirstVarOfKind(int type, int kind)
{
    for (int var : VarsOf(type))
        if (GetVarStorageKind(var) == kind && (var < FIRST_MATRIX_ALIAS || var > LAST_MATRIX_ALIAS))
            return var;
    return -1;
}

bool IsAlias(int var)
{
    return var >= FIRST_MATRIX_ALIAS && var <= LAST_MATRIX_ALIAS;
}

// Runs without the fixture, since it starts and frees the store itself. The second round shows
// that FreeStore leaves nothing behind that hinders another start.
TEST(StoreLifeCycle, InitStoreSucceedsWithoutDiagnosticsAndCanBeRepeated)
{
    DiagnosticHookFn saved = StoreDiagnosticHook;
    StoreDiagnosticHook = CaptureDiagnostics;
    CapturedDiagnostics.clear();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(InitStore(), 0);
        // The message is only built when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(CapturedDiagnostics.empty()) << CapturedDiagnostics.front();
        EXPECT_NE(CurrentCase, nullptr);
        FreeStore();
        EXPECT_EQ(CurrentCase, nullptr);
        EXPECT_EQ(ItemTypes[IT_PLY].templateItem, nullptr);
    }
    StoreDiagnosticHook = saved;
}

TEST_F(DictionaryTest, EveryTypeHasItsTemplate)
{
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        const ItemType& row = ItemTypes[type];
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.templateItem, nullptr);
        EXPECT_GE(row.itemSize, static_cast<int>(sizeof(Item)));
        EXPECT_EQ(row.templateItem->type, type);
        EXPECT_EQ(row.templateItem->next, nullptr);
        EXPECT_EQ(FirstChild(row.templateItem), nullptr);
        EXPECT_EQ(row.templateItem->parent, nullptr);
    }
    // The table has one more row after the last type, marked by a null name.
    EXPECT_EQ(ItemTypes[ITEM_TYPE_COUNT].name, nullptr);
    // Types without variables are bare headers.
    for (int type : {IT_ITEM, IT_CPLATEBCOND, IT_TEMPORARY, IT_THETA_LAMINATE, IT_CSHRESULT, IT_RLINK})
        EXPECT_EQ(ItemTypes[type].itemSize, static_cast<int>(sizeof(Item))) << ItemTypes[type].name;
}

TEST_F(DictionaryTest, ChildTypeListsFollowTheParentTypes)
{
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        std::vector<int> expected;
        // A parent type of 0 means no parent, so those rows must not turn up as children of type
        // 0. Going through the numbers upwards also fixes the order expected of the stored list.
        for (int child = 0; child < ITEM_TYPE_COUNT; ++child)
            if (ItemTypes[child].parentType == type && child != type && ItemTypes[child].parentType != 0)
                expected.push_back(child);
        std::vector<int> listed;
        for (int i = 0; i < ItemTypes[type].childTypes->count; ++i)
            listed.push_back(GetIntArrayElem(ItemTypes[type].childTypes, i));
        EXPECT_EQ(listed, expected) << ItemTypes[type].name;
    }
    EXPECT_EQ(ItemTypes[IT_LAYER].parentType, IT_LAMINATE);
}

// Every variable of every type sits inside its item, aligned for its kind,
// without overlapping another; aliases sit inside their matrix.
TEST_F(DictionaryTest, LayoutKeepsVariablesAlignedAndApart)
{
    int laidOut = 0;
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        SCOPED_TRACE(ItemTypes[type].name);
        // The end is the first byte after the variable, so two neighbours may touch: an end equal
        // to the next start is no overlap.
        std::vector<std::pair<int, int>> spans; // [place, end)
        std::vector<int> vars = VarsOf(type);
        EXPECT_TRUE(std::is_sorted(vars.begin(), vars.end()));
        for (int var : vars) {
            const VarDef* def = GetVarDef(var);
            ASSERT_EQ(def->ownerType, type);
            ASSERT_GE(def->place, static_cast<int>(sizeof(Item))) << def->name;
            ++laidOut;
            // An alias lies within its matrix on purpose and would look like an overlap. It is
            // still counted, since it is a variable of the type.
            if (IsAlias(var))
                continue;
            EXPECT_EQ(def->place % KindAlignment(def->kind), 0) << def->name;
            spans.emplace_back(def->place, def->place + KindSize(def->kind));
        }
        // Once sorted by place, comparing neighbours is enough: if each span ends before the next
        // begins, no two overlap.
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
            EXPECT_LE(spans[i - 1].second, spans[i].first);
        // Types without variables have no spans, and back() on an empty vector is undefined.
        if (!spans.empty()) {
            EXPECT_LE(spans.back().second, ItemTypes[type].itemSize);
        }
    }
    // Equals the sum of the counts per kind in the next test, so adding or removing a built-in
    // variable changes both.
    EXPECT_EQ(laidOut, 3575);
}

TEST_F(DictionaryTest, StorageKindsFollowTheNumberGroups)
{
    std::map<int, int> countByKind;
    for (int var = 0; var < BUILTIN_VAR_COUNT; ++var)
        if (GetVarDef(var)->ownerType >= 0)
            ++countByKind[GetVarStorageKind(var)];
    const std::map<int, int> expected = {
        {SK_MAT3, 30},     {SK_MAT6, 4},     {SK_DOUBLE, 1557 + 288}, {SK_HANDLE, 28},
        {SK_INT, 554},     {SK_STRING, 381}, {SK_DBL_TBL, 516},       {SK_HND_TBL, 13},
        {SK_INT_TBL, 81},  {SK_LONG_TBL, 1}, {SK_STR_TBL, 73},        {SK_TIME, 49},
    };
    EXPECT_EQ(countByKind, expected);
    EXPECT_EQ(GetVarStorageKind(VRP_S_bar), SK_MAT3);
    EXPECT_EQ(GetVarStorageKind(VRC_CurrentItemList), SK_HND_TBL);
    EXPECT_EQ(GetVarStorageKind(VR_DOUBLE_FIRST), SK_NONE);
    EXPECT_EQ(GetVarDef(VR_TIME_LAST)->ownerType, -1);
    EXPECT_EQ(GetVarOffset(VR_INT_FIRST), -1);
}

TEST_F(DictionaryTest, TemplatesHoldTheUndefinedValues)
{
    for (int type : {IT_PLYRES, IT_LAMINATE, IT_CASE, IT_GENERAL, IT_PLATE}) {
        Handle item = ItemTypes[type].templateItem;
        // Collects the variables whose values live outside the item, strings and tables, in the
        // order of the variable list.
        std::vector<int> owned;
        for (int var : VarsOf(type)) {
            const VarDef* def = GetVarDef(var);
            SCOPED_TRACE(def->name);
            switch (def->kind) {
            case SK_DOUBLE: EXPECT_EQ(At<double>(item, var), DBL_MAX); break;
            case SK_MAT3:
            case SK_MAT6:
                // A 3 by 3 matrix holds 9 doubles and a 6 by 6 matrix 36. Each must be DBL_MAX,
                // the mark for an undefined double.
                for (int k = 0; k < (def->kind == SK_MAT3 ? 9 : 36); ++k)
                    EXPECT_EQ((&At<double>(item, var))[k], DBL_MAX);
                break;
            case SK_INT: EXPECT_EQ(At<int>(item, var), 0); break;
            case SK_HANDLE: EXPECT_EQ(At<Handle>(item, var), nullptr); break;
            case SK_TIME: EXPECT_EQ(At<int64_t>(item, var), 0); break;
            case SK_STRING:
                EXPECT_EQ(Text(item, var), nullptr);
                owned.push_back(var);
                break;
            // The remaining kinds are tables. An empty one already carries its kind, so a later
            // write knows the element type although no data is allocated.
            default: {
                const Array* table = Table(item, var);
                EXPECT_EQ(table->kind, def->kind);
                EXPECT_EQ(table->data, nullptr);
                EXPECT_EQ(table->count, 0);
                owned.push_back(var);
            }
            }
        }
        std::vector<int> toFree;
        for (int i = 0; i < ItemTypes[type].varsToFree->count; ++i)
            toFree.push_back(GetIntArrayElem(ItemTypes[type].varsToFree, i));
        // The order must match as well as the content. A variable missing from the list would leak
        // its value, and a stray one would have a plain number treated as a pointer.
        EXPECT_EQ(toFree, owned) << ItemTypes[type].name;
    }
}

TEST_F(DictionaryTest, GetVarIdFindsEveryNameInAnyLetterCase)
{
    for (int var = 0; var < BUILTIN_VAR_COUNT; ++var) {
        std::string name = GetVarName(var);
        std::string upper = name, lower = name, mixed = name;
        for (size_t i = 0; i < name.size(); ++i) {
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF.
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            // Even positions become lower case and odd ones upper case: VRL_n turns into vRl_n.
            mixed[i] = i % 2 ? upper[i] : lower[i];
        }
        ASSERT_EQ(GetVarId(name.c_str()), var);
        ASSERT_EQ(GetVarId(upper.c_str()), var);
        ASSERT_EQ(GetVarId(lower.c_str()), var);
        ASSERT_EQ(GetVarId(mixed.c_str()), var);
    }
}

TEST_F(DictionaryTest, GetVarIdOfUnknownNamesIsMinusOne)
{
    auto lessNoCase = [](const char* a, const char* b) { return strcasecmp(a, b) < 0; };
    const char* first = BuiltinVars[0].name;
    const char* last = BuiltinVars[0].name;
    for (const VarDef& def : BuiltinVars) {
        // Finds the two ends of the names in an order that ignores case. The ends are where a
        // search by halving most easily goes wrong, so both must be found.
        first = std::min(first, def.name, lessNoCase);
        last = std::max(last, def.name, lessNoCase);
    }
    EXPECT_GE(GetVarId(first), 0);
    EXPECT_GE(GetVarId(last), 0);
    // A proper prefix sorts before the full name, so this asks for something ahead of the first
    // entry.
    std::string beforeFirst = std::string(first).substr(0, 2);
    for (const char* name : {"VRL_NoSuchVariable", "", "A", "zzzz", beforeFirst.c_str(), "VRL_E_x "})
        EXPECT_EQ(GetVarId(name), -1) << name;
    EXPECT_EQ(GetVarId(nullptr), -1);
    // Longer than any name in the dictionary; it must be refused like other unknown names.
    std::string tooLong(60, 'V');
    EXPECT_EQ(GetVarId(tooLong.c_str()), -1);
}

// The word before the point must match as a whole: "plate.Name" finds nothing while
// "plateload.Name" does. An unknown name after a point gives -1, whereas null or a text without a
// point gives 0.
TEST_F(DictionaryTest, QualifiedNamesSelectAPrefix)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"laminate.n", VRL_n},          {"LAMINATE.name", VRL_Name}, {"Ply.E_1", VRP_E_1},
        {"ply.t", VRP_t},               {"laminate.nothing", -1},    {"plate.Name", -1},
        {"no point here", 0},           {"plateload.Name", VRTL_Name},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetVarIdByQualifiedName(c.text), c.expected) << c.text;
    EXPECT_EQ(GetVarIdByQualifiedName(nullptr), 0);
}

TEST_F(DictionaryTest, RowGettersAndTheirFallBacks)
{
    EXPECT_STREQ(GetVarName(VRL_Name), "VRL_Name");
    EXPECT_EQ(GetVarStorageKind(VRL_Name), SK_STRING);
    EXPECT_EQ(GetVarOwnerTypeByName("vrl_name"), IT_LAMINATE);
    EXPECT_EQ(GetVarOwnerTypeByName("VRL_Nameless"), -1);
    EXPECT_EQ(IsTableVar(VRL_PlyNameList), 1);
    EXPECT_EQ(IsTableVar(VRC_long_table), 1);
    EXPECT_EQ(IsTableVar(VRL_n), 0);
    // Each of the five calls below passes a number without a row and must report once, which makes
    // the five messages counted at the end. The values returned are null for pointers, -1 for the
    // place and 0 for the others.
    CapturedDiagnostics.clear();
    EXPECT_EQ(GetVarDef(BUILTIN_VAR_COUNT), nullptr);
    EXPECT_EQ(GetVarName(EXT_VAR_FIRST), nullptr);
    EXPECT_EQ(GetVarOffset(-4), -1);
    EXPECT_EQ(GetVarQuantity(9999), 0);
    EXPECT_EQ(IsTableVar(-1), 0);
    EXPECT_EQ(CapturedDiagnostics.size(), 5u);
    EXPECT_EQ(CapturedDiagnostics.front(), "Not a handle array");
}

TEST_F(DictionaryTest, MatrixElementAliasesWriteOnlyTheirElement)
{
    struct Case {
        // Row and column count from 0, the digits in the alias names from 1: VRP_S_bar_26 is row
        // 1, column 2.
        int alias, matrix, row, column;
    } cases[] = {
        {VRP_S_bar_26, VRP_S_bar, 1, 2}, {VRP_S_bar_16, VRP_S_bar, 0, 2}, {VRP_S_bar_66, VRP_S_bar, 2, 2},
        {VRP_S_bar_11, VRP_S_bar, 0, 0}, {VRP_C_bar_14, VRP_C_bar, 0, 3}, {VRP_C_bar_66, VRP_C_bar, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetVarName(c.alias));
        Handle item = AllocItem(IT_PLYRES);
        ASSERT_NE(item, nullptr);
        At<double>(item, c.alias) = 5.0;
        int columns = GetVarStorageKind(c.matrix) == SK_MAT3 ? 3 : 6;
        const double* matrix = &At<double>(item, c.matrix);
        // Matrices are stored row by row. VRP_S_bar_26 is element 1 * 3 + 2 = 5, and VRP_C_bar_66
        // is 5 * 6 + 5 = 35, the last of 36.
        EXPECT_EQ(matrix[c.row * columns + c.column], 5.0);
        // Apart from that element the item is still its template.
        int element = GetVarOffset(c.matrix) + 8 * (c.row * columns + c.column);
        const char* bytes = reinterpret_cast<const char*>(item);
        const char* model = reinterpret_cast<const char*>(ItemTypes[IT_PLYRES].templateItem);
        // Compares the bytes before the element, and the next check those after it. The item
        // header is left out because only the variables are meant to match the template.
        EXPECT_EQ(memcmp(bytes + sizeof(Item), model + sizeof(Item), element - sizeof(Item)), 0);
        EXPECT_EQ(memcmp(bytes + element + 8, model + element + 8, ItemTypes[IT_PLYRES].itemSize - element - 8), 0);
        FreeItem(item);
    }
}

TEST_F(DictionaryTest, EveryAliasLiesInsideItsMatrix)
{
    std::map<int, std::vector<int>> placesOfMatrix;
    for (int var = FIRST_MATRIX_ALIAS; var <= LAST_MATRIX_ALIAS; ++var) {
        std::string name = GetVarName(var);
        // Cuts the underscore and two digits off the alias name, which leaves the matrix:
        // VRP_S_bar_26 becomes VRP_S_bar.
        int matrix = GetVarId(name.substr(0, name.size() - 3).c_str());
        ASSERT_GE(matrix, 0) << name;
        ASSERT_LE(matrix, VR_MAT6_LAST) << name;
        int place = GetVarOffset(var);
        EXPECT_GE(place, GetVarOffset(matrix)) << name;
        EXPECT_LT(place, GetVarOffset(matrix) + KindSize(GetVarStorageKind(matrix))) << name;
        // Doubles take 8 bytes, so a remainder would mean a place in the middle of an element.
        EXPECT_EQ((place - GetVarOffset(matrix)) % 8, 0) << name;
        placesOfMatrix[matrix].push_back(place);
    }
    for (auto& [matrix, places] : placesOfMatrix) {
        std::sort(places.begin(), places.end());
        // In the sorted places, equal neighbours would be two aliases for the same element.
        EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end()) << GetVarName(matrix);
    }
}

TEST(ItemLayout, AnIntThenADoubleDoNotOverlap)
{
    // The header is a whole number of pointers, so an int takes its first
    // four bytes after it and a double the next aligned eight.
    const int header = static_cast<int>(sizeof(Item));
    ASSERT_EQ(header % 8, 0);
    int running = header;
    int intPlace = NextPlace(&running, SK_INT);
    // The int ends at header + 4; the double is moved up to header + 8 and ends at header + 16.
    int doublePlace = NextPlace(&running, SK_DOUBLE);
    EXPECT_EQ(intPlace, header);
    EXPECT_EQ(doublePlace, header + 8);
    EXPECT_EQ(running, header + 16);
    // A kind that gets no place returns -1 and must not move the running place, or the next
    // variable would leave a gap.
    EXPECT_EQ(NextPlace(&running, 7), -1);
    EXPECT_EQ(running, header + 16);
}

// Extension rows defined at start-up: an int and then a double, and a data
// table of texts, on a type that has no built-in variables.
void DefineTestExtensions()
{
    // Runs as a callback of InitStoreWith, the only time rows can be added. The rows take numbers
    // from EXT_VAR_FIRST on in the order of these calls.
    AddExtensionVarRow(IT_TEMPORARY, "VRX_Count", "Count", SK_INT, 26, 1);
    AddExtensionVarRow(IT_TEMPORARY, "VRX_Value", "Value", SK_DOUBLE, 1, 1);
    AddExtensionVarRow(IT_TEMPORARY, "VRX_Names", "Names", SK_DATA_STR, 65, 0);
}

class ExtensionTest : public ::testing::Test {
protected:
    // The fixture starts the store itself instead of deriving from StoreTest, because the
    // extension rows have to be defined during start-up.
    void SetUp() override { ASSERT_EQ(InitStoreWith(DefineTestExtensions), 0); }
    void TearDown() override { FreeStore(); }
};

TEST_F(ExtensionTest, ExtensionRowsAreLaidOutAfterTheHeader)
{
    int count = GetVarId("vrx_count");
    int value = GetVarId("VRX_VALUE");
    EXPECT_EQ(count, EXT_VAR_FIRST);
    EXPECT_EQ(value, EXT_VAR_FIRST + 1);
    const int header = static_cast<int>(sizeof(Item));
    EXPECT_EQ(GetVarOffset(count), header);
    EXPECT_EQ(GetVarOffset(value), header + 8);
    // The int at header and the double at header + 8 end at header + 16, where the data table
    // begins. The item size is that place plus the table's own record; the cells are allocated
    // separately.
    EXPECT_EQ(GetVarOffset(GetVarId("VRX_Names")), header + 16);
    EXPECT_EQ(ItemTypes[IT_TEMPORARY].itemSize, header + 16 + static_cast<int>(sizeof(DataTable)));
    EXPECT_STREQ(GetVarDef(value)->keyword, "Value");
    EXPECT_EQ(GetVarOwnerTypeByName("VRX_Value"), IT_TEMPORARY);
    Handle item = AllocItem(IT_TEMPORARY);
    EXPECT_EQ(At<double>(item, value), DBL_MAX);
    EXPECT_EQ(At<int>(item, count), 0);
    FreeItem(item);
    // Outside start-up nothing can be defined.
    EXPECT_EQ(AddExtensionVarRow(IT_TEMPORARY, "VRX_Late", nullptr, SK_INT, 26, 0), -1);
    EXPECT_EQ(GetVarId("VRX_Late"), -1);
}

TEST_F(ExtensionTest, ExtensionNumbersPastTheListAreReported)
{
    DiagnosticHookFn saved = StoreDiagnosticHook;
    StoreDiagnosticHook = CaptureDiagnostics;
    CapturedDiagnostics.clear();
    // Three rows are defined, with indexes 0 to 2, so this asks for the first index past the end.
    // The report gives 2 as the last index and 3 as the one asked for.
    EXPECT_EQ(GetVarDef(EXT_VAR_FIRST + 3), nullptr);
    EXPECT_EQ(CapturedDiagnostics, std::vector<std::string>{"Table index out of range (2/64): 3"});
    StoreDiagnosticHook = saved;
}

// The layout generation seen around the definition of one extension row.
uint64_t BeforeExtensionRow = 0;
// The callback takes no arguments and returns nothing, so the generations it sees travel through
// these globals.
uint64_t AfterExtensionRow = 0;

void DefineOneExtensionWatchingTheGeneration()
{
    BeforeExtensionRow = StoreLayoutGeneration();
    AddExtensionVarRow(IT_TEMPORARY, "VRX_Count", "Count", SK_INT, 26, 1);
    AfterExtensionRow = StoreLayoutGeneration();
}

// Places looked up at one generation stay valid while it stays: it moves with
// every step that can change places or callbacks, and not with items.
TEST(StoreLayoutGenerationTest, MovesWithPlacesAndCallbacksOnly)
{
    // Starts from a freed store, whatever ran before.
    FreeStore();
    const uint64_t freed = StoreLayoutGeneration();
    ASSERT_EQ(InitStoreWith(DefineOneExtensionWatchingTheGeneration), 0);
    // The generations are compared for difference and not for order, which is all that a holder of
    // looked-up places needs: look them up again when the number is not the one remembered.
    EXPECT_NE(BeforeExtensionRow, freed);
    EXPECT_NE(AfterExtensionRow, BeforeExtensionRow);
    const uint64_t initialised = StoreLayoutGeneration();
    EXPECT_NE(initialised, AfterExtensionRow);
    // Allocating and freeing an item changes no place, so looked-up places survive it.
    FreeItem(AllocItem(IT_TEMPORARY));
    EXPECT_EQ(StoreLayoutGeneration(), initialised);
    InstallPlyRedirection();
    const uint64_t redirected = StoreLayoutGeneration();
    EXPECT_NE(redirected, initialised);
    FreeStore();
    EXPECT_NE(StoreLayoutGeneration(), redirected);
}

TEST_F(ExtensionTest, ExtensionsVanishWithTheStore)
{
    // Replaces the fixture's store by one started without the callback; the fixture's TearDown
    // then frees that one.
    FreeStore();
    ASSERT_EQ(InitStore(), 0);
    EXPECT_EQ(GetVarId("VRX_Count"), -1);
    EXPECT_EQ(ItemTypes[IT_TEMPORARY].itemSize, static_cast<int>(sizeof(Item)));
}

TEST_F(ExtensionTest, DataTablesAreOwnedAndCopiedDeep)
{
    int names = GetVarId("VRX_Names");
    Handle item = AllocItem(IT_TEMPORARY);
    EXPECT_EQ(At<DataTable>(item, names).kind, SK_DATA_STR);
    ASSERT_EQ(AllocDataTableVar(names, item, 2, 3, SK_DATA_STR), 1);
    // The reference stays good through the later allocations because the record lies in the item.
    // The rows pointer taken from it below does not, since each allocation replaces the cells.
    DataTable& table = At<DataTable>(item, names);
    EXPECT_EQ(table.rowCount, 2);
    EXPECT_EQ(table.columnCount, 3);
    EXPECT_EQ(table.byteSize, static_cast<int>(6 * sizeof(char*)));
    char*** rows = static_cast<char***>(table.rows);
    // The cells form one block and the row pointers lead into it, so row 1 starts 3 cells after
    // row 0.
    EXPECT_EQ(rows[1], rows[0] + 3);
    // The table owns its texts, so they are allocated with strdup and the test does not free them.
    rows[1][2] = strdup("last");
    rows[0][0] = strdup("first");

    Handle copy = CopyItem(item);
    const DataTable& copied = At<DataTable>(copy, names);
    ASSERT_NE(copied.rows, table.rows);
    char*** copiedRows = static_cast<char***>(copied.rows);
    EXPECT_STREQ(copiedRows[1][2], "last");
    EXPECT_NE(copiedRows[1][2], rows[1][2]);
    EXPECT_EQ(copiedRows[0][1], nullptr);
    // Frees the copy's own texts. If the copy shared them with the original, the next check would
    // read freed memory.
    FreeItem(copy);
    EXPECT_STREQ(rows[0][0], "first");

    // Asking for no rows returns 0 and still drops the old content, leaving an empty table.
    EXPECT_EQ(AllocDataTableVar(names, item, 0, 3, SK_DATA_STR), 0);
    EXPECT_EQ(table.rows, nullptr);
    // The same variable may be allocated again with another cell kind; here texts give way to
    // doubles.
    ASSERT_EQ(AllocDataTableVar(names, item, 4, 4, SK_DATA_DBL), 1);
    static_cast<double**>(table.rows)[3][3] = 2.5;
    Handle target = AllocItem(IT_TEMPORARY);
    ASSERT_EQ(CopyDataTableVar(item, names, target), 1);
    EXPECT_EQ(static_cast<double**>(At<DataTable>(target, names).rows)[3][3], 2.5);
    FreeDataTableVar(names, item);
    EXPECT_EQ(table.kind, 0);
    // Freeing set the kind of the source to 0, so there is nothing to copy and the call returns 0.
    EXPECT_EQ(CopyDataTableVar(item, names, target), 0);
    // VRX_Count is a plain int, so the call refuses to treat its place as a data table.
    EXPECT_EQ(AllocDataTableVar(GetVarId("VRX_Count"), item, 1, 1, SK_DATA_INT), 0);
    FreeItem(item);
    FreeItem(target);
}

// The evaluator is a plain function without arguments, so its calls are counted in a global.
int evaluations = 0;
void CountEvaluation()
{
    ++evaluations;
}

TEST_F(DictionaryTest, EvaluateVarRunsOnlyForUndefinedValues)
{
    Handle laminate = Create(IT_LAMINATE);
    int intVar = VRL_n;
    int textVar = VRL_Name;
    int doubleVar = FirstVarOfKind(IT_LAMINATE, SK_DOUBLE);
    int tableVar = FirstVarOfKind(IT_LAMINATE, SK_DBL_TBL);
    ASSERT_GE(doubleVar, 0);
    ASSERT_GE(tableVar, 0);
    // Writes into the shared dictionary rows, so the evaluators are taken out again at the end of
    // the test.
    for (int var : {intVar, textVar, doubleVar, tableVar})
        GetVarDef(var)->evaluator = CountEvaluation;

    struct Case {
        // The rows run in order on one laminate and build on each other. The last one adds 1.0 at
        // index 1 while index 0 still holds DBL_MAX, and nothing is evaluated. An int holding 3 is
        // evaluated all the same, and a null text is not.
        int var;
        void (*prepare)(Handle, int);
        int runs;
    } cases[] = {
        {intVar, [](Handle item, int var) { At<int>(item, var) = 3; }, 1},
        {textVar, [](Handle item, int var) { SetText(item, var, nullptr); }, 0},
        {doubleVar, [](Handle item, int var) { At<double>(item, var) = DBL_MAX; }, 1},
        {doubleVar, [](Handle item, int var) { At<double>(item, var) = 0.0; }, 0},
        {tableVar, [](Handle item, int var) { ClearArray(Table(item, var)); }, 1},
        {tableVar, [](Handle item, int var) { SetDoubleArrayElem(0, Table(item, var), DBL_MAX); }, 1},
        {tableVar, [](Handle item, int var) { SetDoubleArrayElem(1, Table(item, var), 1.0); }, 0},
    };
    for (const Case& c : cases) {
        c.prepare(laminate, c.var);
        // Reset after the preparation, so that only runs caused by EvaluateVar count.
        evaluations = 0;
        EvaluateVar(c.var);
        EXPECT_EQ(evaluations, c.runs) << GetVarName(c.var);
    }
    // Without a current laminate every variable is evaluated.
    ClearCurrentItem(IT_LAMINATE);
    evaluations = 0;
    EvaluateVar(textVar);
    // The same text variable was not evaluated while a laminate was current; without one there is
    // no value to look at, and it runs.
    EXPECT_EQ(evaluations, 1);
    for (int var : {intVar, textVar, doubleVar, tableVar})
        GetVarDef(var)->evaluator = nullptr;
}

TEST(StoreLifeCycle, TheStartupCaseCarriesTheSettingsAndTheAuthor)
{
    SettingsRecord saved = AppSettings;
    const char* savedUser = getenv("USER");
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    std::string user = savedUser != nullptr ? savedUser : "";
    setenv("USER", "tester", 1);
    // The settings and USER must be in place before InitStore, which reads them while it makes the
    // startup case.
    AppSettings.UserCaseDir = "/home/tester/Cases";
    AppSettings.CompanyCaseDir.clear();
    AppSettings.DataBankDir = "/srv/databank";
    CurrentFolderKind = 0;

    ASSERT_EQ(InitStore(), 0);
    ASSERT_NE(CurrentCase, nullptr);
    EXPECT_EQ(CaseList, nullptr);
    Handle options = GetCurrentItem(IT_GENERAL);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Children(CurrentCase), std::vector<Handle>{options});
    EXPECT_STREQ(Text(options, VRG_UserDir), "/home/tester/Cases");
    // An empty setting leaves the text null and does not store an empty string.
    EXPECT_EQ(Text(options, VRG_CompanyDir), nullptr);
    EXPECT_STREQ(Text(options, VRG_GeneralDir), "/srv/databank");
    EXPECT_STREQ(Text(options, VRG_Author), "tester");
    EXPECT_EQ(CurrentFolderKind, 2);
    FreeStore();

    AppSettings = saved;
    // A variable that was not set at all is removed again and not left as an empty one.
    if (savedUser != nullptr)
        setenv("USER", user.c_str(), 1);
    else
        unsetenv("USER");
}

TEST(StoreLifeCycle, DescriptionsComeFromVariableTxi)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/korvan-txi-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/variable.txi";
    {
        // Binary mode keeps the line ends as written, so the first line really ends in \r\n and
        // the others in \n.
        std::ofstream file(path, std::ios::binary);
        file << "VRL_Name \"Name of the laminate\"\r\n"
             << "vrp_e_1\t\"Young's modulus, fibre direction\" trailing\n"
             << "VRP_Name\n"
             << "VRL_n \"Number of layers\n"
             << "VRP_t\n"
             << "VRX_Unknown \"nobody\"\n";
    }
    std::string savedFolder = ApplicationFolder;
    ApplicationFolder = folder;
    ASSERT_EQ(InitStore(), 0);
    // Has to follow InitStore: the descriptions are attached to the dictionary rows, and FreeStore
    // drops them again.
    ReadVariableDescriptions();
    EXPECT_STREQ(GetVarDef(VRL_Name)->description, "Name of the laminate");
    // The name in the file is in lower case, a tab separates it from the text, and the words after
    // the closing quote are ignored.
    EXPECT_STREQ(GetVarDef(VRP_E_1)->description, "Young's modulus, fibre direction");
    EXPECT_STREQ(GetVarDef(VRP_Name)->description, "");
    // The closing quote is missing in the file, so the text ends with the line. VRP_t on the line
    // after it gets no description at all, while VRP_Name, also without text, gets an empty one.
    EXPECT_STREQ(GetVarDef(VRL_n)->description, "Number of layers");
    EXPECT_EQ(GetVarDef(VRP_t)->description, nullptr);
    FreeStore();
    EXPECT_EQ(GetVarDef(VRL_Name)->description, nullptr);
    ApplicationFolder = savedFolder;
    // The file goes first, since rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder);
}

} // namespace
