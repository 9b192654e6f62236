// The variable accessors: fall-backs and reports on missing items and bad
// positions, values written by one family and read by the other, table growth,
// the getter and setter callbacks, text ownership, the table deleters, the
// text-code texts and the formatting of one variable.
#include "store_fixture.h"

#include <cfloat>
#include <ctime>
#include <functional>

namespace {

// Turns results of different types into text, so that accessors returning numbers, texts and
// addresses can share one table of expectations.
std::string Show(double value)
{
    // DBL_MAX is what unset doubles hold and what some item accessors fall back to, so it gets a
    // readable name.
    if (value == DBL_MAX)
        return "DBL_MAX";
    char text[64];
    // Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
    // values. The price is that 1e-9 shows as 1.0000000000000001e-09.
    snprintf(text, sizeof text, "%.17g", value);
    return text;
}
std::string Show(int value)
{
    return std::to_string(value);
}
// Kept apart from the int form because times need 64 bits: 4102444800, used below, does not fit a
// 32-bit int.
std::string Show(int64_t value)
{
    return std::to_string(value);
}
// Keeps three outcomes apart: a null pointer, the shared fallback NullText, and a real text, which
// is put in quotes so that an empty one shows as two quote marks.
std::string Show(const char* text)
{
    if (text == nullptr)
        return "null";
    // NullText is recognised by its address, not its content, so a stored text with the same
    // characters would not pass for the fallback.
    return text == NullText ? "NullText" : "\"" + std::string(text) + "\"";
}
// An address differs from run to run, so it is reduced to whether it is null.
std::string Show(const void* pointer)
{
    return pointer == nullptr ? "null" : "address";
}

// One accessor call, what it returns and what it reports.
struct Probe {
    const char* label;
    // Returns text whatever the accessor's own type; probes of setters with no result return an
    // empty string.
    std::function<std::string()> call;
    std::string result;
    std::string message; // empty: the call reports nothing
};

// Runs the probes in order and compares both the result and the reports of each.
void Check(const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes) {
        // Cleared before each call, so a report is charged to the probe that caused it.
        CapturedDiagnostics.clear();
        EXPECT_EQ(probe.call(), probe.result) << probe.label;
        std::vector<std::string> expected;
        if (!probe.message.empty())
            expected.push_back(probe.message);
        // The whole list is compared, so a missing report, an extra one and a repeated one all
        // fail. A probe with an empty message demands silence.
        EXPECT_EQ(CapturedDiagnostics, expected) << probe.label;
    }
}

// Makes the text table answer every identifier with its name, or with a text
// set here, and forgets it afterwards.
class TextTableOfNames {
public:
    // Texts from earlier use are dropped first. The valid count is then raised to TXI_COUNT so
    // that lookups accept the identifiers although no text file was loaded.
    TextTableOfNames()
    {
        FreeTextTable();
        TxiValidCount = TXI_COUNT;
    }
    ~TextTableOfNames()
    {
        FreeTextTable();
        // Back to no valid texts, so later tests don't find the names by accident.
        TxiValidCount = 0;
    }
    void Set(int id, const char* text) { TxiTexts[id].text = text; }
};

// Sets the local time zone to UTC for the life of the object.
class UtcTime {
public:
    // Expected time texts can be written as constants only if the zone is fixed, because the
    // formatting uses local time.
    UtcTime()
    {
        const char* zone = getenv("TZ");
        // An unset TZ and an empty one are different states, so the flag is kept apart from the
        // text.
        hadZone = zone != nullptr;
        if (hadZone)
            savedZone = zone;
        setenv("TZ", "UTC", 1);
        // The C library takes over a changed TZ here; setting the variable alone is not a reliable
        // switch.
        tzset();
    }
    // Restores the zone, removing the variable again if there was none, and has the library reread
    // it.
    ~UtcTime()
    {
        if (hadZone)
            setenv("TZ", savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadZone = false;
    std::string savedZone;
};

// 365 days after the epoch: the first second of 1971.
constexpr int64_t START_OF_1971 = 365 * 86400;

using AccessorTest = StoreTest;

TEST_F(AccessorTest, WithoutCurrentItemGettersFallBackAndReport)
{
    // Without a case there is no current item of any type, so the accessors that work on the
    // current item have nothing to read or write.
    CurrentCase = nullptr;
    auto missing = [](const char* accessor, const char* var) {
        return std::string(accessor) + ": " + var + " uninitialized";
    };
    // Getters return zero, null or NullText and report. The setters differ: those for int, handle,
    // text and time report, while those for doubles and for table elements, like ClearTblVar, do
    // nothing silently. Some calls report under another accessor's name, such as GetHandleTblVar
    // under GetIntTblVar, and the texts here hold them to it.
    Check({
        {"GetDoubleVar", [] { return Show(GetDoubleVar(VRL_h)); }, "0", missing("GetDoubleVar", "VRL_h")},
        {"GetIntVar", [] { return Show(GetIntVar(VRL_n)); }, "0", missing("GetIntVar", "VRL_n")},
        {"GetStringVar", [] { return Show(GetStringVar(VRL_Name)); }, "NullText", missing("GetStringVar", "VRL_Name")},
        {"GetTimeVar", [] { return Show(GetTimeVar(VRL_Time)); }, "0", missing("GetTimeVar", "VRL_Time")},
        {"GetTimeStr", [] { return Show(GetTimeStr(VRL_Time)); }, "NullText", missing("GetTimeStr", "VRL_Time")},
        {"GetTblCount", [] { return Show(GetTblCount(VRL_IntTbl)); }, "0", missing("GetTblCount", "VRL_IntTbl")},
        {"GetDoubleTblVar", [] { return Show(GetDoubleTblVar(VRL_DoubleTbl, 0)); }, "0",
         missing("GetDoubleTblVar", "VRL_DoubleTbl")},
        {"GetIntTblVar", [] { return Show(GetIntTblVar(VRL_IntTbl, 0)); }, "0", missing("GetIntTblVar", "VRL_IntTbl")},
        {"GetHandleTblVar", [] { return Show(GetHandleTblVar(VRL_PlyRefList, 0)); }, "null",
         missing("GetIntTblVar", "VRL_PlyRefList")},
        {"GetStrTblVar", [] { return Show(GetStrTblVar(VRL_StrTbl, 0)); }, "NullText",
         missing("GetStrTblVar", "VRL_StrTbl")},
        {"GetVarAddress", [] { return Show(GetVarAddress(VRL_h)); }, "null", missing("GetIntVar", "VRL_h")},
        {"SetDoubleVar", [] { SetDoubleVar(VRL_h, 1.0); return std::string(); }, "", ""},
        {"SetIntVar", [] { SetIntVar(VRL_n, 1); return std::string(); }, "", missing("SetIntVar", "VRL_n")},
        {"SetHandleVar", [] { SetHandleVar(VRC_TestHandle, nullptr); return std::string(); }, "",
         missing("SetHandleVar", "VRC_TestHandle")},
        {"SetStringVar", [] { SetStringVar(VRL_Name, "x"); return std::string(); }, "",
         missing("SetStringVar", "VRL_Name")},
        {"SetTimeVar", [] { SetTimeVar(VRL_Time, 1); return std::string(); }, "", missing("SetTimeVar", "VRL_Time")},
        {"SetDoubleTblVar", [] { SetDoubleTblVar(VRL_DoubleTbl, 0, 1.0); return std::string(); }, "", ""},
        {"SetIntTblVar", [] { SetIntTblVar(VRL_IntTbl, 0, 1); return std::string(); }, "", ""},
        {"SetStrTblVar", [] { SetStrTblVar(VRL_StrTbl, 0, "x"); return std::string(); }, "", ""},
        {"ClearTblVar", [] { ClearTblVar(VRL_IntTbl); return std::string(); }, "", ""},
    });
}

TEST_F(AccessorTest, OnANullItemGettersFallBackAndReport)
{
    auto missing = [](const char* accessor, const char* var) {
        return std::string(accessor) + ": " + var + " uninitialized";
    };
    // The item family has its own rules for a null item. Plain number and pointer reads are
    // silent, while the checked table reads report and their Direct counterparts don't. A double
    // table read falls back to DBL_MAX here, but to 0 in the current-item family, so callers of
    // the two must test for different values.
    Check({
        {"GetItemDoubleVar", [] { return Show(GetItemDoubleVar(VRL_h, nullptr)); }, "0", ""},
        {"GetItemDoubleVarDirect", [] { return Show(GetItemDoubleVarDirect(VRL_h, nullptr)); }, "0", ""},
        {"GetItemIntVar", [] { return Show(GetItemIntVar(nullptr, VRL_n)); }, "0", ""},
        {"GetItemPtrVar", [] { return Show(GetItemPtrVar(VRC_TestHandle, nullptr)); }, "null", ""},
        {"GetItemStringVar", [] { return Show(GetItemStringVar(VRL_Name, nullptr)); }, "NullText",
         missing("GetItemStringVar", "VRL_Name")},
        {"GetItemTimeVar", [] { return Show(GetItemTimeVar(VRL_Time, nullptr)); }, "0", ""},
        {"GetItemTimeStr", [] { return Show(GetItemTimeStr(VRL_Time, nullptr)); }, "NullText",
         missing("GetTimeStr", "VRL_Time")},
        {"GetItemVarAddress", [] { return Show(GetItemVarAddress(VRL_h, nullptr)); }, "null", ""},
        {"GetItemVarPtr", [] { return Show(GetItemVarPtr(VRL_h, nullptr)); }, "null", ""},
        {"GetItemTblCount", [] { return Show(GetItemTblCount(VRL_IntTbl, nullptr)); }, "0",
         missing("GetItemTblCount", "VRL_IntTbl")},
        {"GetItemTblCountDirect", [] { return Show(GetItemTblCountDirect(VRL_IntTbl, nullptr)); }, "0", ""},
        {"GetItemDoubleTblVar", [] { return Show(GetItemDoubleTblVar(VRL_DoubleTbl, nullptr, 0)); }, "DBL_MAX",
         missing("GetItemDoubleTblVar", "VRL_DoubleTbl")},
        {"GetItemDoubleTblVarDirect", [] { return Show(GetItemDoubleTblVarDirect(VRL_DoubleTbl, nullptr, 0)); },
         "DBL_MAX", ""},
        {"GetItemIntTblVar", [] { return Show(GetItemIntTblVar(VRL_IntTbl, nullptr, 0)); }, "0",
         missing("GetItemIntTblVar", "VRL_IntTbl")},
        {"GetItemIntTblVarDirect", [] { return Show(GetItemIntTblVarDirect(VRL_IntTbl, nullptr, 0)); }, "0", ""},
        {"GetItemHandleTblVar", [] { return Show(GetItemHandleTblVar(VRL_PlyRefList, nullptr, 0)); }, "null",
         missing("GetItemHandleTblVar", "VRL_PlyRefList")},
        {"GetItemLongTblVar", [] { return Show(GetItemLongTblVar(VRC_long_table, nullptr, 0)); }, "0",
         missing("GetItemLongTblVar", "VRC_long_table")},
        {"GetItemStrTblVar", [] { return Show(GetItemStrTblVar(VRL_StrTbl, nullptr, 0)); }, "NullText",
         missing("GetItemStrTblVar", "VRL_StrTbl")},
        {"GetItemStrTblVarDirect", [] { return Show(GetItemStrTblVarDirect(VRL_StrTbl, nullptr, 0)); }, "NullText",
         ""},
        {"SetItemHandleVar", [] { SetItemHandleVar(VRC_TestHandle, nullptr, nullptr); return std::string(); }, "",
         missing("SetItemHandleVar", "VRC_TestHandle")},
        {"SetItemStringVar", [] { return Show(SetItemStringVar(VRL_Name, nullptr, "x")); }, "null", ""},
        {"AllocItemTblVar", [] { return Show(AllocItemTblVar(nullptr, 4, VRL_IntTbl)); }, "0", ""},
        {"DeleteItemDoubleTblVar", [] { return Show(DeleteItemDoubleTblVar(VRL_DoubleTbl, nullptr, 0)); }, "0",
         missing("DeleteItemTblVar", "VRL_DoubleTbl")},
        {"DeleteItemTblVar", [] { return Show(DeleteItemTblVar(VRL_IntTbl, nullptr, 0)); }, "0",
         missing("DeleteItemTblVar", "VRL_IntTbl")},
        {"DeleteItemStrTblVar", [] { return Show(DeleteItemStrTblVar(VRL_StrTbl, 0, nullptr)); }, "0",
         missing("DeleteItemTblVar", "VRL_StrTbl")},
    });
}

TEST_F(AccessorTest, PositionsOutsideATableFallBackAndReport)
{
    Handle laminate = Create(IT_LAMINATE);
    // Writing position 1 of an empty table makes it hold positions 0 and 1. The five tables are
    // filled alike, so one range text fits them all.
    SetItemDoubleTblVar(1, 2.5, VRL_DoubleTbl, laminate);
    SetItemIntTblVar(VRL_IntTbl, 1, laminate, 7);
    SetItemHandleTblVar(VRL_PlyRefList, 1, laminate, laminate);
    SetItemStrTblVar(VRL_StrTbl, laminate, 1, "b");
    // This table belongs to the case, not to the laminate, and is filled through the array
    // function directly.
    SetLongArrayElem(1, Table(CurrentCase, VRC_long_table), 9);
    auto range = [](const char* var, int position) {
        return std::string("Table ") + var + " index out of range (1/1): " + std::to_string(position);
    };
    // Position 2 is the first one past the end and -1 the one before the start. Even the Direct
    // readers report here, although they stay silent on a null item. A deleter returns 0 and
    // removes nothing.
    Check({
        {"GetDoubleTblVar", [] { return Show(GetDoubleTblVar(VRL_DoubleTbl, 2)); }, "0", range("VRL_DoubleTbl", 2)},
        {"GetIntTblVar", [] { return Show(GetIntTblVar(VRL_IntTbl, -1)); }, "0", range("VRL_IntTbl", -1)},
        {"GetHandleTblVar", [] { return Show(GetHandleTblVar(VRL_PlyRefList, 2)); }, "null",
         range("VRL_PlyRefList", 2)},
        {"GetStrTblVar", [] { return Show(GetStrTblVar(VRL_StrTbl, 2)); }, "NullText", range("VRL_StrTbl", 2)},
        {"GetItemDoubleTblVar", [=] { return Show(GetItemDoubleTblVar(VRL_DoubleTbl, laminate, 2)); }, "DBL_MAX",
         range("VRL_DoubleTbl", 2)},
        {"GetItemDoubleTblVarDirect", [=] { return Show(GetItemDoubleTblVarDirect(VRL_DoubleTbl, laminate, -1)); },
         "DBL_MAX", range("VRL_DoubleTbl", -1)},
        {"GetItemIntTblVar", [=] { return Show(GetItemIntTblVar(VRL_IntTbl, laminate, 2)); }, "0",
         range("VRL_IntTbl", 2)},
        {"GetItemIntTblVarDirect", [=] { return Show(GetItemIntTblVarDirect(VRL_IntTbl, laminate, 2)); }, "0",
         range("VRL_IntTbl", 2)},
        {"GetItemHandleTblVar", [=] { return Show(GetItemHandleTblVar(VRL_PlyRefList, laminate, 2)); }, "null",
         range("VRL_PlyRefList", 2)},
        {"GetItemLongTblVar", [] { return Show(GetItemLongTblVar(VRC_long_table, CurrentCase, 2)); }, "0",
         range("VRC_long_table", 2)},
        {"GetItemStrTblVar", [=] { return Show(GetItemStrTblVar(VRL_StrTbl, laminate, 2)); }, "NullText",
         range("VRL_StrTbl", 2)},
        {"GetItemStrTblVarDirect", [=] { return Show(GetItemStrTblVarDirect(VRL_StrTbl, laminate, 2)); },
         "NullText", range("VRL_StrTbl", 2)},
        {"DeleteItemDoubleTblVar", [=] { return Show(DeleteItemDoubleTblVar(VRL_DoubleTbl, laminate, 2)); }, "0",
         range("VRL_DoubleTbl", 2)},
        {"DeleteItemTblVar", [=] { return Show(DeleteItemTblVar(VRL_PlyRefList, laminate, 2)); }, "0",
         range("VRL_PlyRefList", 2)},
        {"DeleteItemStrTblVar", [=] { return Show(DeleteItemStrTblVar(VRL_StrTbl, 2, laminate)); }, "0",
         range("VRL_StrTbl", 2)},
        // Inside the table the skipped element reads as zero and the set one as set.
        {"GetItemDoubleTblVar inside", [=] { return Show(GetItemDoubleTblVar(VRL_DoubleTbl, laminate, 0)); }, "0",
         ""},
        {"GetItemLongTblVar inside", [] { return Show(GetItemLongTblVar(VRC_long_table, CurrentCase, 1)); }, "9",
         ""},
    });
}

TEST_F(AccessorTest, UnknownVariablesKindsAndOwnersAreRefused)
{
    Handle ply = Create(IT_PLY);
    Create(IT_LAMINATE);
    // Four kinds of refusal: a number that belongs to no variable, a variable of the wrong storage
    // kind, a marker row, which has storage kind 0, and a variable of another item type. A refused
    // read gives zero or null along with one report.
    Check({
        {"a number between the tables", [] { return Show(GetDoubleVar(5000)); }, "0", "Not a handle array"},
        {"GetDoubleVar on an int", [] { return Show(GetDoubleVar(VRL_n)); }, "0",
         "GetDoubleVar: VRL_n is of storage kind 5"},
        {"GetIntTblVar on a handle table", [] { return Show(GetIntTblVar(VRL_PlyRefList, 0)); }, "0",
         "GetIntTblVar: VRL_PlyRefList is of storage kind 4"},
        {"a marker row", [] { return Show(GetVarAddress(VR_DOUBLE_FIRST)); }, "null",
         "GetVarAddress: VR_DOUBLE_FIRST is of storage kind 0"},
        {"a laminate variable of a ply", [=] { return Show(GetItemDoubleVar(VRL_h, ply)); }, "0",
         "GetItemDoubleVar: VRL_h is not a variable of IT_PLY"},
        {"a ply variable set on a laminate", [] {
             // The variable comes first and the value second. Both are ints, so swapping them
             // would compile without complaint.
             SetItemIntVar(VRP_EnvForced, 1, GetCurrentItem(IT_LAMINATE));
             return std::string();
         },
         "", "SetItemIntVar: VRP_EnvForced is not a variable of IT_LAMINATE"},
    });
}

TEST_F(AccessorTest, ValuesWrittenByOneFamilyAreReadByTheOther)
{
    // The ply serves as a second handle, distinct from the laminate, so the handle rows can tell
    // which of the two was stored.
    Handle ply = Create(IT_PLY);
    Handle laminate = Create(IT_LAMINATE);
    // Two trips through one variable: written for the current item and read by handle, then
    // written by handle and read for the current item.
    struct RoundTrip {
        const char* label;
        std::function<void()> setCurrent;
        std::function<std::string()> getItem;
        std::string afterSetCurrent;
        std::function<void()> setItem;
        std::function<std::string()> getCurrent;
        std::string afterSetItem;
    };
    // Argument order varies between accessors and has to be watched when adding rows:
    // SetItemIntVar takes variable, value, item, whereas SetItemDoubleVar takes value, variable,
    // item. The table rows also check growth. Writing position 3 makes the count 4, and writing
    // position 0 afterwards leaves it there, hence "2.5/4". In the text table positions 0 and 2
    // are written, so position 1 reads null.
    const RoundTrip trips[] = {
        {"double", [] { SetDoubleVar(VRL_h, 0.25); }, [=] { return Show(GetItemDoubleVar(VRL_h, laminate)); },
         "0.25", [=] { SetItemDoubleVar(-3.5, VRL_h, laminate); }, [] { return Show(GetDoubleVar(VRL_h)); }, "-3.5"},
        {"double direct", [] { SetDoubleVar(VRL_h, 1e-9); },
         [=] { return Show(GetItemDoubleVarDirect(VRL_h, laminate)); }, "1.0000000000000001e-09",
         [=] { SetItemDoubleVarDirect(4.0, VRL_h, laminate); }, [] { return Show(GetDoubleVar(VRL_h)); }, "4"},
        {"int", [] { SetIntVar(VRL_n, 12); }, [=] { return Show(GetItemIntVar(laminate, VRL_n)); }, "12",
         [=] { SetItemIntVar(VRL_n, -7, laminate); }, [] { return Show(GetIntVar(VRL_n)); }, "-7"},
        {"text", [] { SetStringVar(VRL_Name, "T300/914"); },
         [=] { return Show(GetItemStringVar(VRL_Name, laminate)); }, "\"T300/914\"",
         [=] { SetItemStringVar(VRL_Name, laminate, "AS4/3501"); }, [] { return Show(GetStringVar(VRL_Name)); },
         "\"AS4/3501\""},
        {"time", [] { SetTimeVar(VRL_Time, 4102444800); }, [=] { return Show(GetItemTimeVar(VRL_Time, laminate)); },
         "4102444800", [=] { SetItemTimeVar(VRL_Time, laminate, 12); }, [] { return Show(GetTimeVar(VRL_Time)); },
         "12"},
        {"handle", [=] { SetHandleVar(VRC_TestHandle, laminate); },
         [=] { return std::string(GetItemPtrVar(VRC_TestHandle, CurrentCase) == laminate ? "laminate" : "other"); },
         "laminate", [=] { SetItemHandleVar(VRC_TestHandle, CurrentCase, ply); },
         [=] { return std::string(*static_cast<Handle*>(GetVarAddress(VRC_TestHandle)) == ply ? "ply" : "other"); },
         "ply"},
        {"double table", [] { SetDoubleTblVar(VRL_DoubleTbl, 3, 1.5); },
         [=] { return Show(GetItemDoubleTblVar(VRL_DoubleTbl, laminate, 3)); }, "1.5",
         [=] { SetItemDoubleTblVar(0, 2.5, VRL_DoubleTbl, laminate); },
         [] { return Show(GetDoubleTblVar(VRL_DoubleTbl, 0)) + "/" + Show(GetTblCount(VRL_DoubleTbl)); }, "2.5/4"},
        {"int table", [] { SetIntTblVar(VRL_IntTbl, 2, 5); },
         [=] { return Show(GetItemIntTblVar(VRL_IntTbl, laminate, 2)); }, "5",
         [=] { SetItemIntTblVarDirect(VRL_IntTbl, laminate, 0, 6); }, [] { return Show(GetIntTblVar(VRL_IntTbl, 0)); },
         "6"},
        {"handle table", [=] { SetHandleTblVar(VRL_PlyRefList, 1, ply); },
         [=] { return std::string(GetItemHandleTblVar(VRL_PlyRefList, laminate, 1) == ply ? "ply" : "other"); },
         "ply", [=] { SetItemHandleTblVar(VRL_PlyRefList, 0, laminate, laminate); },
         [=] { return std::string(GetHandleTblVar(VRL_PlyRefList, 0) == laminate ? "laminate" : "other"); },
         "laminate"},
        {"text table", [] { SetStrTblVar(VRL_StrTbl, 0, "first"); },
         [=] { return Show(GetItemStrTblVar(VRL_StrTbl, laminate, 0)); }, "\"first\"",
         [=] { SetItemStrTblVar(VRL_StrTbl, laminate, 2, "third"); },
         [] { return Show(GetStrTblVar(VRL_StrTbl, 2)) + Show(GetStrTblVar(VRL_StrTbl, 1)); }, "\"third\"null"},
    };
    // The second write uses another value or another position than the first, so the second read
    // can't succeed on what the first write left.
    for (const RoundTrip& trip : trips) {
        trip.setCurrent();
        EXPECT_EQ(trip.getItem(), trip.afterSetCurrent) << trip.label;
        trip.setItem();
        EXPECT_EQ(trip.getCurrent(), trip.afterSetItem) << trip.label;
    }
    // Valid accesses must not report anything.
    EXPECT_TRUE(CapturedDiagnostics.empty());
}

TEST_F(AccessorTest, AMatrixElementAliasWritesOnlyItsElement)
{
    Create(IT_PLY);
    Handle result = Create(IT_PLYRES);
    // The name addresses a single element inside the matrix VRP_S_bar.
    SetDoubleVar(VRP_S_bar_26, 0.75);
    const double* matrix = static_cast<const double*>(GetItemVarPtr(VRP_S_bar, result));
    // The 3 by 3 matrix is stored row by row, and element 26 is its second row and third column: 1
    // * 3 + 2 = 5. The other eight must still hold DBL_MAX, the unset value.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matrix[i], i == 1 * 3 + 2 ? 0.75 : DBL_MAX) << i;
    EXPECT_EQ(GetItemDoubleVar(VRP_S_bar_26, result), 0.75);
}

TEST_F(AccessorTest, TablesGrowByTheArrayRule)
{
    Handle laminate = Create(IT_LAMINATE);
    // The pointer refers to the table's header, which stays in place when the elements move to a
    // larger buffer, so it can be read again after each write.
    const Array* ints = Table(laminate, VRL_IntTbl);
    // Position 100 needs 101 elements, and the buffer gets exactly that many.
    SetIntTblVar(VRL_IntTbl, 100, 1);
    EXPECT_EQ(ints->count, 101);
    EXPECT_EQ(ints->capacity, 101);
    // The positions skipped by the first write have to read as zero, not as whatever the new
    // buffer contained.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(GetIntTblVar(VRL_IntTbl, i), 0) << i;
    SetItemIntTblVar(VRL_IntTbl, 101, laminate, 2);
    // One element more is needed, and the capacity rises by 64 to 101 + 64 = 165, while the count
    // goes up by just one.
    EXPECT_EQ(ints->capacity, 165);
    EXPECT_EQ(ints->count, 102);
    // A write before the start is dropped and leaves the count unchanged.
    SetIntTblVar(VRL_IntTbl, -1, 3);
    EXPECT_EQ(ints->count, 102);

    // Clearing keeps the buffer; allocating replaces it by exactly n zeroes.
    ClearTblVar(VRL_IntTbl);
    EXPECT_EQ(ints->count, 0);
    EXPECT_EQ(ints->capacity, 165);
    // Makes the table longer than the five elements requested next, so that the allocation has
    // something to cut down.
    SetItemHandleTblVar(VRL_PlyRefList, 70, laminate, laminate);
    EXPECT_EQ(AllocItemTblVar(laminate, 5, VRL_PlyRefList), 5);
    const Array* handles = Table(laminate, VRL_PlyRefList);
    // Count and capacity both become 5, and the handle written at position 70 is gone along with
    // the old buffer.
    EXPECT_EQ(handles->count, 5);
    EXPECT_EQ(handles->capacity, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, laminate, i), nullptr);
    // A request for no elements returns 0 and leaves the buffer as it was.
    EXPECT_EQ(AllocItemTblVar(laminate, 0, VRL_PlyRefList), 0);
    EXPECT_EQ(handles->capacity, 5);
    // A double table is not served by this function, which answers 0.
    EXPECT_EQ(AllocItemTblVar(laminate, 3, VRL_DoubleTbl), 0);
}

TEST_F(AccessorTest, TextsAreCopiedFreedAndHandedBack)
{
    Handle laminate = Create(IT_LAMINATE);
    // A text that was never set reads as null; NullText is reserved for reads that fail.
    EXPECT_EQ(GetStringVar(VRL_Name), nullptr);

    char name[] = "L1";
    SetStringVar(VRL_Name, name);
    // The source is changed after the call to show that the variable holds its own copy.
    name[0] = 'X';
    EXPECT_STREQ(GetStringVar(VRL_Name), "L1");
    SetStringVar(VRL_Name, nullptr);
    EXPECT_EQ(GetStringVar(VRL_Name), nullptr);

    // The return value is the text that was stored before, and there was none.
    EXPECT_EQ(SetItemStringVar(VRL_Name, laminate, "L2"), nullptr);
    const char* stored = GetItemStringVar(VRL_Name, laminate);
    char* old = SetItemStringVar(VRL_Name, laminate, nullptr);
    // Storing null hands over the very block that was stored, not a copy of it. From here on it
    // belongs to the caller, who has to free it.
    EXPECT_EQ(old, stored);
    EXPECT_STREQ(old, "L2");
    EXPECT_EQ(GetItemStringVar(VRL_Name, laminate), nullptr);
    free(old);

    SetItemStrTblVar(VRL_StrTbl, laminate, 0, "a");
    // Replaces the first element in place, so the table must end with "b" at position 0.
    SetItemStrTblVar(VRL_StrTbl, laminate, 0, "b");
    // A null text is a valid element: the position exists and reads as null.
    SetStrTblVar(VRL_StrTbl, 1, nullptr);
    EXPECT_STREQ(GetItemStrTblVarDirect(VRL_StrTbl, laminate, 0), "b");
    EXPECT_EQ(GetItemStrTblVarDirect(VRL_StrTbl, laminate, 1), nullptr);
}

TEST_F(AccessorTest, AnEqualTextKeepsItsBlockAnotherReplacesIt)
{
    Handle laminate = Create(IT_LAMINATE);
    SetItemStringVar(VRL_Name, laminate, "L1");
    const char* stored = GetItemStringVar(VRL_Name, laminate);
    // The same characters at another address, so a comparison of pointers alone would not see them
    // as equal.
    char equal[] = "L1";
    SetItemStringVar(VRL_Name, laminate, equal);
    SetStringVar(VRL_Name, equal);
    // Here the argument is the stored block itself. A setter that freed the old text before
    // copying the new one would read freed memory.
    SetItemStringVar(VRL_Name, laminate, stored);
    // An unchanged address shows that none of the three writes replaced the block, so pointers
    // obtained earlier remain valid.
    EXPECT_EQ(GetItemStringVar(VRL_Name, laminate), stored);

    // Near misses of "L1": a shorter text, a longer one, one differing in case, and the empty
    // text. A comparison that stopped too early or ignored case would wrongly keep the old text.
    for (const char* text : {"L", "L12", "l1", ""}) {
        SetItemStringVar(VRL_Name, laminate, text);
        EXPECT_STREQ(GetItemStringVar(VRL_Name, laminate), text);
    }
    SetStringVar(VRL_Name, "L1");
    EXPECT_STREQ(GetStringVar(VRL_Name), "L1");
}

TEST_F(AccessorTest, DashTextsAreSharedUntilWrittenAndNeverFreed)
{
    // Two plies, each with "-" in two texts of its own; writes, copies,
    // hand-backs and frees must treat each text as the item's own.
    Handle first = Create(IT_PLY);
    Handle second = Create(IT_PLY);
    for (Handle ply : {first, second}) {
        SetItemStringVar(VRP_Name, ply, "-");
        SetItemStringVar(VRP_Comment, ply, "-");
    }
    // Compares addresses: both plies point at one shared "-", which therefore must not be written
    // through or freed by either of them.
    EXPECT_EQ(GetItemStringVar(VRP_Name, first), GetItemStringVar(VRP_Name, second));
    EXPECT_STREQ(GetItemStringVar(VRP_Name, first), "-");
    EXPECT_STREQ(GetItemStringVar(VRP_Comment, second), "-");

    // Another text replaces the shared one in its item only, and back.
    for (const char* text : {"-x", "x", "-", "", "-"}) {
        // The sequence crosses between shared and own texts in both directions. "-x" starts with
        // the dash but is not the shared text, so testing the first character would not be enough.
        SetItemStringVar(VRP_Name, first, text);
        EXPECT_STREQ(GetItemStringVar(VRP_Name, first), text);
        // Checked after each write, since a write through the shared text would show up in the
        // other ply.
        EXPECT_STREQ(GetItemStringVar(VRP_Name, second), "-") << text;
    }
    SetStringVar(VRP_Comment, "c"); // the current ply: the second
    EXPECT_STREQ(GetItemStringVar(VRP_Comment, second), "c");
    EXPECT_STREQ(GetItemStringVar(VRP_Comment, first), "-");

    // A handed-back text is the caller's to free, and to write into.
    char* handed = SetItemStringVar(VRP_Name, first, nullptr);
    ASSERT_NE(handed, nullptr);
    EXPECT_STREQ(handed, "-");
    // The caller may change what it gets, so it must have received a block of its own. Otherwise
    // this write would turn the dash of the second ply into "+", and the free would hit the shared
    // text.
    handed[0] = '+';
    free(handed);
    EXPECT_EQ(GetItemStringVar(VRP_Name, first), nullptr);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, second), "-");

    // A copy reads the same texts; freeing copy and source frees no shared
    // text (the address sanitizer reports a free of one).
    Handle copy = CopyItem(second);
    // The copy carries one shared text and one of its own, so freeing it exercises both cases.
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, copy), "-");
    EXPECT_STREQ(GetItemStringVar(VRP_Comment, copy), "c");
    FreeItem(copy);
    // Makes sure the deletion below meets a shared text.
    SetItemStringVar(VRP_Comment, first, "-");
    DeleteStoreItem(first);
    // The shared text has to survive the deletion of one of its users.
    EXPECT_STREQ(GetItemStringVar(VRP_Name, second), "-");
    DeleteStoreItem(second);

    // A new ply starts without texts, and its texts take new values.
    Handle fresh = Create(IT_PLY);
    // Created after the deletions, so no text of a deleted ply may show through in the new one.
    EXPECT_EQ(GetItemStringVar(VRP_Name, fresh), nullptr);
    SetItemStringVar(VRP_Name, fresh, "P");
    EXPECT_STREQ(GetItemStringVar(VRP_Name, fresh), "P");
}

TEST_F(AccessorTest, DeletersMoveTheRestDownAndClearTheLastSlot)
{
    Handle laminate = Create(IT_LAMINATE);
    SetDoubleTblVar(VRL_DoubleTbl, 0, 1.0);
    // Removing the sole element takes the count to 0, and the return value 1 means that something
    // was removed.
    EXPECT_EQ(DeleteItemDoubleTblVar(VRL_DoubleTbl, laminate, 0), 1);
    const Array* doubles = Table(laminate, VRL_DoubleTbl);
    EXPECT_EQ(doubles->count, 0);
    // The buffer is kept, so the slot beyond the count can still be inspected. Doubles are cleared
    // to DBL_MAX, unlike ints, which go back to 0.
    EXPECT_EQ(static_cast<const double*>(doubles->data)[0], DBL_MAX);

    // The tables become 10, 11, 12 and "0", "1", "2", so values and positions are easy to match
    // after a deletion.
    for (int i = 0; i < 3; ++i) {
        SetIntTblVar(VRL_IntTbl, i, 10 + i);
        SetStrTblVar(VRL_StrTbl, i, std::to_string(i).c_str());
    }
    SetHandleTblVar(VRL_PlyRefList, 0, laminate);
    // The case serves as a second handle that differs from the laminate.
    SetHandleTblVar(VRL_PlyRefList, 1, CurrentCase);
    EXPECT_EQ(DeleteItemTblVar(VRL_IntTbl, laminate, 1), 1);
    EXPECT_EQ(DeleteItemTblVar(VRL_PlyRefList, laminate, 0), 1);
    // This deleter takes the position before the item, while the other two take the item first.
    EXPECT_EQ(DeleteItemStrTblVar(VRL_StrTbl, 0, laminate), 1);

    const Array* ints = Table(laminate, VRL_IntTbl);
    EXPECT_EQ(ints->count, 2);
    EXPECT_EQ(GetIntTblVar(VRL_IntTbl, 0), 10);
    // Without position 1, the 12 moves down from position 2, and the slot it left must read 0.
    EXPECT_EQ(GetIntTblVar(VRL_IntTbl, 1), 12);
    EXPECT_EQ(static_cast<const int*>(ints->data)[2], 0);
    EXPECT_EQ(GetTblCount(VRL_PlyRefList), 1);
    EXPECT_EQ(GetHandleTblVar(VRL_PlyRefList, 0), CurrentCase);
    // The case moved to position 0; a copy left behind here would be picked up if the table grew
    // again.
    EXPECT_EQ(static_cast<Handle const*>(Table(laminate, VRL_PlyRefList)->data)[1], nullptr);
    EXPECT_EQ(GetTblCount(VRL_StrTbl), 2);
    EXPECT_STREQ(GetStrTblVar(VRL_StrTbl, 0), "1");
    EXPECT_STREQ(GetStrTblVar(VRL_StrTbl, 1), "2");
    // After the move the text "2" sits at position 1. Were its pointer still in this slot as well,
    // the same block would have two owners and could be freed twice.
    EXPECT_EQ(static_cast<char* const*>(Table(laminate, VRL_StrTbl)->data)[2], nullptr);
}

// A callback that redirects a variable to storage of the test while `answer`
// is set, and records the item it was asked about.
struct Redirect {
    // The members are static because callbacks are plain functions without an object. Their values
    // last from test to test, so a test sets those it relies on before use.
    static inline bool answer = true;
    static inline Handle asked = nullptr;
    static inline double value = 0.0;
    // A table header outside any item; its elements are allocated on the first write through the
    // redirection.
    static inline Array table = {nullptr, 0, 0, SK_INT_TBL};
    static inline char* text = nullptr;

    // The callback receives the address of the handle, not the handle itself, and answers with the
    // address to use, or null for no redirection. It must point to storage that outlives the call,
    // which a static member does.
    static void* Double(Handle* cell)
    {
        // Recorded even when the answer is null, so a test can tell "not asked" from "asked and
        // declined".
        asked = *cell;
        return answer ? &value : nullptr;
    }
    static inline int number = 0;
    static void* Int(Handle* cell)
    {
        asked = *cell;
        return answer ? &number : nullptr;
    }
    static void* IntTable(Handle* cell)
    {
        asked = *cell;
        return answer ? &table : nullptr;
    }
    // Returns the address of the pointer, not of the characters, as a text variable is a cell that
    // holds a pointer.
    static void* Text(Handle* cell)
    {
        asked = *cell;
        return answer ? &text : nullptr;
    }
};

// Installs callbacks on a variable's row and restores the row afterwards.
class CallbackGuard {
public:
    // The initialisers read def, so it must stay declared ahead of the two saved callbacks:
    // members are initialised in order of declaration.
    CallbackGuard(int var, VarAddressCallback getter, VarAddressCallback setter)
        : def(GetVarDef(var)), savedGetter(def->getter), savedSetter(def->setter)
    {
        def->getter = getter;
        def->setter = setter;
    }
    // Rows are shared by the whole process. Restoring them in a destructor also covers a test that
    // leaves early on a failed assertion.
    ~CallbackGuard()
    {
        def->getter = savedGetter;
        def->setter = savedSetter;
    }

private:
    VarDef* def;
    VarAddressCallback savedGetter;
    VarAddressCallback savedSetter;
};

TEST_F(AccessorTest, CallbackAccessorsFollowTheRedirectionDirectOnesDoNot)
{
    Handle ply = Create(IT_PLY);
    // Written straight into the item's memory, so the ply's own value is 100 while the redirected
    // one is 7.
    At<double>(ply, VRP_E_1) = 100.0;
    CallbackGuard guard(VRP_E_1, Redirect::Double, Redirect::Double);
    Redirect::value = 7.0;
    Redirect::answer = true;

    struct Row {
        const char* label;
        std::function<double()> call; // returns what the access saw or left behind
        double expected;
    };
    // The rows run in order and depend on it: the reads expecting 7 and 100 come before the
    // setters, which change the redirected value to 8 and 9 and the ply's own to 101. The
    // callbacks apply to both double getters and setters and to GetItemVarAddress, but not to
    // GetItemVarPtr, GetVarAddress or the Direct forms.
    const Row rows[] = {
        {"GetDoubleVar", [] { return GetDoubleVar(VRP_E_1); }, 7.0},
        {"GetItemDoubleVar", [=] { return GetItemDoubleVar(VRP_E_1, ply); }, 7.0},
        {"GetItemDoubleVarDirect", [=] { return GetItemDoubleVarDirect(VRP_E_1, ply); }, 100.0},
        {"GetItemVarAddress", [=] { return *static_cast<double*>(GetItemVarAddress(VRP_E_1, ply)); }, 7.0},
        {"GetItemVarPtr", [=] { return *static_cast<double*>(GetItemVarPtr(VRP_E_1, ply)); }, 100.0},
        {"GetVarAddress", [] { return *static_cast<double*>(GetVarAddress(VRP_E_1)); }, 100.0},
        {"SetDoubleVar", [] { SetDoubleVar(VRP_E_1, 8.0); return Redirect::value; }, 8.0},
        {"SetItemDoubleVar", [=] { SetItemDoubleVar(9.0, VRP_E_1, ply); return Redirect::value; }, 9.0},
        {"SetItemDoubleVarDirect",
         [=] {
             SetItemDoubleVarDirect(101.0, VRP_E_1, ply);
             return At<double>(ply, VRP_E_1);
         },
         101.0},
    };
    for (const Row& row : rows) {
        // Reset for each row, so what is left after the loop tells about the last row alone.
        Redirect::asked = nullptr;
        EXPECT_EQ(row.call(), row.expected) << row.label;
    }
    EXPECT_EQ(Redirect::value, 9.0); // the direct setter left the redirected value alone
    // The last row was the direct setter, which must not have consulted the callback.
    EXPECT_EQ(Redirect::asked, nullptr);
    EXPECT_EQ(GetDoubleVar(VRP_E_1), 9.0);
    EXPECT_EQ(Redirect::asked, ply);

    // A callback that answers null leaves every accessor at item + place.
    Redirect::answer = false;
    SetDoubleVar(VRP_E_1, 102.0);
    // With the redirection declined, the write lands in the ply, and the redirected value keeps
    // its 9.
    EXPECT_EQ(At<double>(ply, VRP_E_1), 102.0);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 102.0);
    EXPECT_EQ(Redirect::value, 9.0);
    // The flag is static and is set back for whatever runs next.
    Redirect::answer = true;
}

TEST_F(AccessorTest, TheInlineDoubleReadAgreesWithTheCheckedOne)
{
    Handle ply = Create(IT_PLY);
    Handle laminate = Create(IT_LAMINATE);
    Handle general = GetCurrentItem(IT_GENERAL);
    // The values are placed directly in memory, so the reads are tested without depending on the
    // setters.
    At<double>(ply, VRP_E_1) = 3.5;
    At<double>(laminate, VRL_h) = 0.25;
    At<double>(general, VRG_T_11) = 4.0;
    // Only the getter is installed; this test does no writes through accessors.
    CallbackGuard guard(VRP_E_2, Redirect::Double, nullptr);
    Redirect::value = 6.0;
    Redirect::answer = true;

    struct Row {
        const char* label;
        int var;
        Handle item;
        double expected;
    };
    // The first three rows are valid reads of different shapes, and the rest must give 0. The
    // numbers at the end probe the edges of the variable table: below it, just past the built-in
    // rows, and an extension number that was never defined.
    const Row rows[] = {
        {"a double of the item's type", VRP_E_1, ply, 3.5},
        {"a matrix element alias", VRG_T_11, general, 4.0},
        {"a double with a getter", VRP_E_2, ply, 6.0},
        {"a double of another type", VRL_h, ply, 0.0},
        {"a null item", VRP_E_1, nullptr, 0.0},
        {"an int", VRL_n, laminate, 0.0},
        {"a handle table", VRL_PlyRefList, laminate, 0.0},
        {"a marker row", VR_DOUBLE_FIRST, ply, 0.0},
        {"a negative number", -1, ply, 0.0},
        {"the first number past the built-in rows", BUILTIN_VAR_COUNT, ply, 0.0},
        {"an undefined extension number", EXT_VAR_FIRST, ply, 0.0},
    };
    for (const Row& row : rows) {
        CapturedDiagnostics.clear();
        const double fast = GetItemDoubleVar(row.var, row.item);
        // The reports are copied before the list is cleared for the checked call, so the two can
        // be compared afterwards.
        const std::vector<std::string> fastReports = CapturedDiagnostics;
        CapturedDiagnostics.clear();
        const double checked = GetItemDoubleVarChecked(row.var, row.item);
        EXPECT_EQ(Show(fast), Show(row.expected)) << row.label;
        EXPECT_EQ(Show(checked), Show(row.expected)) << row.label;
        // Both forms must agree on reports as well as values; a quick read that refused silently
        // would hide an error the checked one shows.
        EXPECT_EQ(fastReports, CapturedDiagnostics) << row.label;
    }
    // A report for each refused read, none for the null item.
    CapturedDiagnostics.clear();
    GetItemDoubleVar(VRL_h, ply);
    GetItemDoubleVar(VRP_E_1, nullptr);
    // Two reads but one report: the null item contributes nothing.
    EXPECT_EQ(CapturedDiagnostics, std::vector<std::string>{"GetItemDoubleVar: VRL_h is not a variable of IT_PLY"});
}

TEST_F(AccessorTest, TheInlineIntReadAgreesWithTheCheckedOne)
{
    Handle ply = Create(IT_PLY);
    Handle laminate = Create(IT_LAMINATE);
    At<int>(laminate, VRL_n) = 7;
    At<int>(ply, VRP_Role) = -3;
    // The ply's own value is 11 and the redirected one 42, so the result shows which of them was
    // read.
    At<int>(ply, VRP_Mechanical) = 11;
    CallbackGuard guard(VRP_Mechanical, Redirect::Int, nullptr);
    Redirect::number = 42;
    Redirect::answer = true;

    struct Row {
        const char* label;
        Handle item;
        int var;
        int expected;
    };
    const Row rows[] = {
        {"an int of the item's type", laminate, VRL_n, 7},
        {"a negative int", ply, VRP_Role, -3},
        {"an int with a getter", ply, VRP_Mechanical, 42},
        {"an int of another type", ply, VRL_n, 0},
        {"a null item", nullptr, VRL_n, 0},
        {"a double", ply, VRP_E_1, 0},
        {"a handle table", laminate, VRL_PlyRefList, 0},
        {"a marker row", ply, VR_INT_FIRST, 0},
        {"a negative number", ply, -1, 0},
        {"the first number past the built-in rows", ply, BUILTIN_VAR_COUNT, 0},
        {"an undefined extension number", ply, EXT_VAR_FIRST, 0},
    };
    for (const Row& row : rows) {
        CapturedDiagnostics.clear();
        // The item comes before the variable here, the reverse of GetItemDoubleVar.
        const int fast = GetItemIntVar(row.item, row.var);
        const std::vector<std::string> fastReports = CapturedDiagnostics;
        CapturedDiagnostics.clear();
        const int checked = GetItemIntVarChecked(row.item, row.var);
        // Unlike the double test, plain ints are compared directly, as they have no unset value
        // that needs a name.
        EXPECT_EQ(fast, row.expected) << row.label;
        EXPECT_EQ(checked, row.expected) << row.label;
        EXPECT_EQ(fastReports, CapturedDiagnostics) << row.label;
    }
    // The getter is asked with the item; a refused read reports, a null item does not.
    Redirect::asked = nullptr;
    GetItemIntVar(ply, VRP_Mechanical);
    // The getter must be given the item passed to the read, not some other one.
    EXPECT_EQ(Redirect::asked, ply);
    CapturedDiagnostics.clear();
    GetItemIntVar(ply, VRL_n);
    GetItemIntVar(nullptr, VRL_n);
    EXPECT_EQ(CapturedDiagnostics, std::vector<std::string>{"GetItemIntVar: VRL_n is not a variable of IT_PLY"});
}

TEST_F(AccessorTest, TheInlineHandleReadAgreesWithTheCheckedOne)
{
    Handle ply = Create(IT_PLY);
    Create(IT_LAMINATE);
    Handle layer = Create(IT_LAYER);
    At<Handle>(layer, VRY_LhPly) = ply;
    // A direct read passes over a getter.
    CallbackGuard guard(VRY_LhPly, Redirect::Double, nullptr);
    Redirect::answer = true;

    struct Row {
        const char* label;
        int var;
        Handle item;
        Handle expected;
    };
    // The null results cover missing items and refused variables alike. The reports are what
    // separates the two, which is why both forms are compared on them too.
    const Row rows[] = {
        {"a handle of the item's type, past its getter", VRY_LhPly, layer, ply},
        {"a handle of another type", VRY_FhPly, layer, nullptr},
        {"a null item", VRY_LhPly, nullptr, nullptr},
        {"an int", VRL_n, layer, nullptr},
        {"a handle table", VRL_PlyRefList, layer, nullptr},
        {"a marker row", VR_HANDLE_FIRST, layer, nullptr},
        {"a negative number", -1, layer, nullptr},
        {"the first number past the built-in rows", BUILTIN_VAR_COUNT, layer, nullptr},
        {"an undefined extension number", EXT_VAR_FIRST, layer, nullptr},
    };
    for (const Row& row : rows) {
        CapturedDiagnostics.clear();
        const Handle fast = GetItemPtrVar(row.var, row.item);
        const std::vector<std::string> fastReports = CapturedDiagnostics;
        CapturedDiagnostics.clear();
        const Handle checked = GetItemPtrVarChecked(row.var, row.item);
        EXPECT_EQ(fast, row.expected) << row.label;
        EXPECT_EQ(checked, row.expected) << row.label;
        EXPECT_EQ(fastReports, CapturedDiagnostics) << row.label;
    }
}

TEST_F(AccessorTest, TableAccessorsChooseTheirCallbackOrNone)
{
    Handle ply = Create(IT_PLY);
    CallbackGuard guard(VRP_IntTbl1, Redirect::IntTable, Redirect::IntTable);
    Redirect::answer = true;
    // The ply's own table, watched next to the redirected one to see where each write ends up.
    const Array* own = Table(ply, VRP_IntTbl1);

    SetIntTblVar(VRP_IntTbl1, 2, 5);
    // The position comes before the item here, and the value is last. The Direct form below takes
    // the item first.
    SetItemIntTblVar(VRP_IntTbl1, 0, ply, 4);
    // Writing position 2 made the redirected table three long, and writing position 0 kept it so.
    // Nothing has reached the ply's own table.
    EXPECT_EQ(Redirect::table.count, 3);
    EXPECT_EQ(own->count, 0);
    // The Direct form ignores the callback, so the two tables now differ at position 0: 4 in the
    // redirected one, 40 in the ply's.
    SetItemIntTblVarDirect(VRP_IntTbl1, ply, 0, 40);
    EXPECT_EQ(own->count, 1);

    EXPECT_EQ(GetTblCount(VRP_IntTbl1), 3);
    EXPECT_EQ(GetItemTblCount(VRP_IntTbl1, ply), 3);
    EXPECT_EQ(GetItemTblCountDirect(VRP_IntTbl1, ply), 1);
    EXPECT_EQ(GetIntTblVar(VRP_IntTbl1, 2), 5);
    EXPECT_EQ(GetItemIntTblVar(VRP_IntTbl1, ply, 0), 4);
    EXPECT_EQ(GetItemIntTblVarDirect(VRP_IntTbl1, ply, 0), 40);

    EXPECT_EQ(DeleteItemTblVar(VRP_IntTbl1, ply, 0), 1); // direct
    // The deletion emptied the ply's own table and left the three redirected elements untouched.
    EXPECT_EQ(own->count, 0);
    EXPECT_EQ(Redirect::table.count, 3);
    ClearTblVar(VRP_IntTbl1); // direct: nothing to clear in the ply's own table
    EXPECT_EQ(Redirect::table.count, 3);
    ClearItemTblVar(VRP_IntTbl1, ply); // through the setter
    EXPECT_EQ(Redirect::table.count, 0);
    // This table is static and belongs to no item, so the test has to release its elements itself.
    ReleaseStringArray(&Redirect::table);
}

TEST_F(AccessorTest, AGetterOnlyRedirectionReadsTheTargetAndWritesTheItem)
{
    Handle ply = Create(IT_PLY);
    CallbackGuard guard(VRP_EnvironmentName, Redirect::Text, nullptr);
    Redirect::answer = true;
    // An allocated text owned by the test, since no item holds it.
    Redirect::text = strdup("Hot/wet");
    // Without a setter callback the write goes to the ply, whereas reads still follow the getter.
    // What was just written is therefore not what is read back.
    SetStringVar(VRP_EnvironmentName, "own");
    EXPECT_STREQ(GetStringVar(VRP_EnvironmentName), "Hot/wet");
    EXPECT_STREQ(GetItemStringVar(VRP_EnvironmentName, ply), "Hot/wet");
    // Reads the ply's memory directly, past the getter, to find the written text.
    EXPECT_STREQ(Text(ply, VRP_EnvironmentName), "own");
    free(Redirect::text);
    // The member is static, so the freed address must not stay in it.
    Redirect::text = nullptr;
}

TEST_F(AccessorTest, TimesReadAsLocalAsctimeText)
{
    // Has to exist before the first time is formatted, as the expected texts hold for UTC.
    UtcTime utc;
    Handle laminate = Create(IT_LAMINATE);
    SetTimeVar(VRL_Time, START_OF_1971);
    // The expected text has no line break at its end, although asctime itself adds one. The day of
    // the month is padded with a blank, hence the two blanks before 1.
    EXPECT_STREQ(GetTimeStr(VRL_Time), "Fri Jan  1 00:00:00 1971");
    // One day, one hour and 61 seconds later: 2 January, 01:01:01.
    SetItemTimeVar(VRL_Time, laminate, START_OF_1971 + 86400 + 3600 + 61);
    EXPECT_STREQ(GetItemTimeStr(VRL_Time, laminate), "Sat Jan  2 01:01:01 1971");
}

TEST_F(AccessorTest, TextCodesGiveTheTextsOfTheirRows)
{
    // No text table is loaded, so a text reads as its identifier's name, which makes the expected
    // results independent of any language.
    TextTableOfNames names;
    Handle plate = Create(IT_PLATE);
    Handle ply = Create(IT_PLY);
    SetItemIntVar(VRT_edge_left, 1, plate);
    SetIntTblVar(VRP_Distribution, 0, 3);
    // The variable has five texts, so 3 is a valid code and 7 is not. The second one is stored
    // without complaint and refused when its text is requested.
    SetIntTblVar(VRP_Distribution, 1, 7);
    // Three rows mean indices 0 to 2, so 3 and -1 are the nearest refusals. For a variable without
    // text codes GetTextCount reports and returns -1, while GetTextN returns null without a
    // report.
    Check({
        {"GetTextCount", [] { return Show(GetTextCount(VRT_edge_up)); }, "3", ""},
        {"GetTextCount of a code table", [] { return Show(GetTextCount(VRP_Distribution)); }, "5", ""},
        {"GetTextCount of a number", [] { return Show(GetTextCount(VRL_h)); }, "-1",
         "GetTextCount: VRL_h is not a text code variable"},
        {"GetTextN", [] { return Show(GetTextN(VRT_edge_up, 2)); }, "\"TXI_ES_F\"", ""},
        {"GetTextN past the rows", [] { return Show(GetTextN(VRT_edge_up, 3)); }, "null",
         "GetTextN: Index 3 (VRT_edge_up) out of range"},
        {"GetTextN before the rows", [] { return Show(GetTextN(VRT_edge_up, -1)); }, "null",
         "GetTextN: Index -1 (VRT_edge_up) out of range"},
        {"GetTextN of a number", [] { return Show(GetTextN(VRL_h, 0)); }, "null", ""},
        {"GetItemTextCodeText", [=] { return Show(GetItemTextCodeText(plate, VRT_edge_left)); }, "\"TXI_ES_S\"", ""},
        {"GetTextTableTextN", [] { return Show(GetTextTableTextN(VRP_Distribution, 0)); }, "\"TXI_WEIBULL\"", ""},
        {"GetTextTableTextN of a bad code", [] { return Show(GetTextTableTextN(VRP_Distribution, 1)); }, "null",
         "GetTextTableTextN: TextIndex 7 (VRP_Distribution) out of range"},
        {"GetTextTableTextN of a single code", [] { return Show(GetTextTableTextN(VRT_edge_up, 0)); }, "null", ""},
        {"GetItemTextTableText", [=] { return Show(GetItemTextTableText(VRP_Distribution, ply, 0)); },
         "\"TXI_WEIBULL\"", ""},
    });
}

TEST_F(AccessorTest, FormatItemVarWritesEachKind)
{
    UtcTime utc;
    TextTableOfNames names;
    // Single letters in place of the names, so that the four edges of a plate read as a short
    // word.
    names.Set(TXI_ES_C, "C");
    names.Set(TXI_ES_S, "S");
    names.Set(TXI_ES_F, "F");
    Handle laminate = Create(IT_LAMINATE);
    SetStringVar(VRL_Name, "L1");
    // The plates below refer to this laminate by its name, and its class turns up in their type
    // text.
    SetStringVar(VRL_LaminateClass, "Sandwich");
    SetDoubleVar(VRL_h, 0.125);
    SetIntVar(VRL_n, 12);
    SetTimeVar(VRL_Time, 0);
    Handle plate = Create(IT_PLATE);
    // The edge codes are 0, 1, 2, 0 for left, up, right and down. With 0 as C, 1 as S and 2 as F
    // they read "CSFC" in that order.
    SetIntVar(VRT_edge_left, 0);
    SetIntVar(VRT_edge_up, 1);
    SetIntVar(VRT_edge_right, 2);
    SetIntVar(VRT_edge_down, 0);
    SetTimeVar(VRT_Time, START_OF_1971);
    // Copied before the stiffener text is set, so the two plates differ in that point and the
    // edges stay the same.
    Handle unstiffened = CopyItem(plate);
    AppendChildItem(CurrentCase, unstiffened);
    SetStringVar(VRT_Stiffener, "Stiffener for plate P");
    SetStringVar(VRT_Lam, "L1");
    SetItemStringVar(VRT_Lam, unstiffened, "L1");
    Handle load = Create(IT_PLATELOAD);
    // Three flags are combined, and the expected text has one part for each, separated by
    // semicolons.
    SetIntVar(VRTL_Type, 1 | 4 | 8);

    struct Row {
        int var;
        Handle item;
        const char* expected;
    };
    // Some values have no text of their own and give an empty one: a text never set, a time of 0
    // and a table. A null item is formatted with the fallback value, so its double gives
    // "0.000000".
    const Row rows[] = {
        {VRL_h, laminate, "0.125000"},
        {VRL_n, laminate, "12"},
        {VRL_Name, laminate, "L1"},
        {VRL_Keys, laminate, ""},
        {VRL_Time, laminate, ""},
        {VRT_Time, plate, "Fri Jan  1 00:00:00 1971"},
        {VRT_edge_up, plate, "S"},
        {VRT_Type, plate, "CSFC;Stiffened;Sandwich"},
        {VRT_Type, unstiffened, "CSFC;Sandwich"},
        {VRTL_Type, load, "Point load;Line load, y-dir;Pressure load"},
        {VRL_IntTbl, laminate, ""},
        {VRL_h, nullptr, "0.000000"},
    };
    for (const Row& row : rows) {
        char* text = nullptr;
        FormatItemVar(row.var, row.item, &text);
        // Even where there is nothing to write, the call must supply a text, because the
        // comparison and the free below rely on one.
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, row.expected) << GetVarName(row.var);
        // The text is allocated for the caller, who has to free it once per call.
        free(text);
    }
}

} // namespace
