// Tests of the ply property redirection: ply variables read and written in the
// environment set the ply selects, strength items in the selected strength set,
// and the Direct accessors on the items' own storage.
#include "support/plyenvironments.h"
#include "editors/editors.h"
#include "store/store_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class RedirectTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ply = CreateStoreItem(IT_PLY);
        ASSERT_NE(ply, nullptr);
    }




    // Selects the environment of the temperature and moisture on the ply.
    static void Select(Handle ply, double temperature, double moisture)
    {
        SetItemDoubleVar(temperature, VRP_Env_Temp, ply);
        SetItemDoubleVar(moisture, VRP_Env_Moist, ply);
    }

    Handle ply = nullptr;
};

// The counterpart named by the dictionary: the same word under the prefix of
// the environment set or strength set.
int CounterpartByName(int var)
{
    std::string name = GetVarName(var);
    if (var == VRP_EnvironmentName)
        return VRPV_Name;
    if (name.rfind("VRP_", 0) == 0)
        return GetVarId(("VRPV_" + name.substr(4)).c_str());
    if (name.rfind("VRS_", 0) == 0)
        return GetVarId(("VRSS_" + name.substr(4)).c_str());
    return -1;
}

TEST_F(RedirectTest, OnlyTheRedirectedVariablesHaveCallbacksAndTheyPointAtTheirNamesakes)
{
    int redirected = 0;
    for (int var = 0; var < BUILTIN_VAR_COUNT; ++var) {
        const VarDef* def = GetVarDef(var);
        int target = GetRedirectionTarget(var);
        if (var == VRL_LaminateClass) {
            // The one getter that is no redirection: it refreshes the class
            // text from the stack and reads it where it is stored.
            EXPECT_NE(def->getter, nullptr);
            EXPECT_EQ(def->setter, nullptr);
            EXPECT_EQ(target, -1);
            continue;
        }
        EXPECT_EQ(def->getter != nullptr, target >= 0) << def->name;
        if (target < 0) {
            EXPECT_EQ(def->setter, nullptr) << def->name;
            continue;
        }
        ++redirected;
        const bool readOnly = var == VRP_EnvironmentName || var == VRP_StrengthSetName;
        EXPECT_EQ(def->setter == nullptr, readOnly) << def->name;
        EXPECT_EQ(target, CounterpartByName(var)) << def->name;
        EXPECT_EQ(GetVarStorageKind(target), def->kind) << def->name;
        const int targetOwner = GetVarDef(target)->ownerType;
        EXPECT_TRUE((def->ownerType == IT_PLY && targetOwner == IT_PLYENVIRON) ||
                    (def->ownerType == IT_STRESS && targetOwner == IT_STRESSSET))
            << def->name;
    }
    EXPECT_EQ(redirected, 24 + 36);
}

TEST_F(RedirectTest, PlyWithoutEnvironmentSetsUsesItsOwnFields)
{
    SetItemDoubleVar(140e9, VRP_E_1, ply);
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_E_1, ply), 140e9);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 140e9);
    EXPECT_EQ(GetDoubleVar(VRP_E_1), 140e9);
}

// However an environment set came under a ply, the ply reads it; once the
// set is gone, the ply reads its own values again.
TEST_F(RedirectTest, AnEnvironmentSetIsFoundHoweverItCameUnderThePly)
{
    SetItemDoubleVarDirect(1.0e9, VRP_E_1, ply);
    AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    Handle source = CreateStoreItem(IT_PLY);
    Handle sourceSet = AddPlyEnvironment(source, DBL_MAX, DBL_MAX, "Nominal");
    SetItemDoubleVar(2.0e9, VRPV_E_1, sourceSet);

    struct Way {
        const char* name;
        Handle (*bring)(Handle ply, Handle source); // the ply that holds the set afterwards
    };
    const Way ways[] = {
        {"appended", [](Handle ply, Handle) {
             SetItemDoubleVar(2.0e9, VRPV_E_1, AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal"));
             return ply;
         }},
        {"inserted before a strength item", [](Handle ply, Handle source) {
             Handle set = CopyItem(FirstChild(source));
             InsertChildItem(ply, set, FirstChild(ply));
             return ply;
         }},
        {"moved from another ply", [](Handle ply, Handle source) {
             Handle set = CopyItem(FirstChild(source));
             Handle other = AllocItem(IT_PLY);
             AppendChildItem(other, set);
             const int types[] = {IT_PLYENVIRON, -1};
             MoveChildItems(ply, other, types);
             FreeItem(other);
             return ply;
         }},
        {"in a copy of the ply", [](Handle, Handle source) { return CopyItem(source); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(GetItemDoubleVar(VRP_E_1, ply), 1.0e9);
        Handle holder = way.bring(ply, source);
        EXPECT_EQ(GetItemDoubleVar(VRP_E_1, holder), 2.0e9);
        if (holder != ply) {
            FreeItem(holder);
            continue;
        }
        DeleteChildItems(ply, IT_PLYENVIRON);
        EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 1.0e9);
    }
}

TEST_F(RedirectTest, PlyReadsTheEnvironmentSetThatTheCaseEnvironmentSelects)
{
    SetItemDoubleVarDirect(1.0e9, VRP_E_1, ply);
    Handle nominal = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal");
    Handle hot = AddPlyEnvironment(ply, 80.0, 0.01, "Hot/wet");
    SetItemDoubleVar(2.0e9, VRPV_E_1, nominal);
    SetItemDoubleVar(3.0e9, VRPV_E_1, hot);

    // A new ply's selection is undefined, which selects the nominal set.
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 2.0e9);

    // The case environment gives every ply its selection.
    auto applyCaseEnvironment = [this](double temperature, double moisture) {
        SetItemDoubleVar(temperature, VRC_Env_Temp_top, CurrentCase);
        SetItemDoubleVar(temperature, VRC_Env_Temp_bottom, CurrentCase);
        SetItemDoubleVar(moisture, VRC_Env_Moist_top, CurrentCase);
        SetItemDoubleVar(moisture, VRC_Env_Moist_bottom, CurrentCase);
        Select(ply, GetItemDoubleVar(VRC_Env_Temp_top, CurrentCase), GetItemDoubleVar(VRC_Env_Moist_top, CurrentCase));
    };
    applyCaseEnvironment(80.0, 0.01);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 3.0e9);
    EXPECT_EQ(GetDoubleVar(VRP_E_1), 3.0e9);
    applyCaseEnvironment(60.0, 0.01);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 1.0e9);
    applyCaseEnvironment(80.0, 0.01);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 3.0e9);

    // Writes follow the selection; the Direct accessors stay on the ply.
    SetItemDoubleVar(4.0e9, VRP_E_1, ply);
    SetDoubleVar(VRP_G_23, 3.5e9);
    EXPECT_EQ(GetItemDoubleVar(VRPV_E_1, hot), 4.0e9);
    EXPECT_EQ(GetItemDoubleVar(VRPV_G_23, hot), 3.5e9);
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_E_1, ply), 1.0e9);
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_G_23, ply), DBL_MAX);
    SetItemDoubleVarDirect(5.0e9, VRP_E_1, ply);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 4.0e9);
    EXPECT_EQ(GetItemDoubleVar(VRPV_E_1, nominal), 2.0e9);
}

TEST_F(RedirectTest, EveryEnvironmentValueReadsItsOwnCounterpart)
{
    Handle environment = AddPlyEnvironment(ply, 20.0, 0.0, "Dry");
    Select(ply, 20.0, 0.0);
    int n = 0;
    for (const int* var = PlyNativeVars; GetVarStorageKind(*var) == SK_DOUBLE; ++var)
        SetItemDoubleVar(100.0 + n++, CounterpartByName(*var), environment);
    EXPECT_EQ(n, 18);
    n = 0;
    for (const int* var = PlyNativeVars; GetVarStorageKind(*var) == SK_DOUBLE; ++var)
        EXPECT_EQ(GetItemDoubleVar(*var, ply), 100.0 + n++) << GetVarName(*var);
}

TEST_F(RedirectTest, TablesFollowTheSelection)
{
    Handle environment = AddPlyEnvironment(ply, 20.0, 0.0, "Dry");
    Select(ply, 20.0, 0.0);
    SetItemDoubleTblVar(1, 0.5, VRP_StdDev, ply);
    SetItemIntTblVar(VRP_Distribution, 0, ply, 2);
    SetItemStrTblVar(VRP_StatVarName, ply, 0, "VRP_E_1");
    SetItemIntTblVar(VRP_StatVar, 0, ply, VRP_E_1);

    EXPECT_EQ(GetItemTblCount(VRPV_StdDev, environment), 2);
    EXPECT_EQ(GetItemDoubleTblVar(VRPV_StdDev, environment, 1), 0.5);
    EXPECT_EQ(GetItemIntTblVar(VRPV_Distribution, environment, 0), 2);
    EXPECT_STREQ(GetItemStrTblVar(VRPV_StatVarName, environment, 0), "VRP_E_1");
    EXPECT_EQ(GetItemIntTblVar(VRPV_StatVar, environment, 0), VRP_E_1);
    for (int var : {VRP_StdDev, VRP_Distribution, VRP_StatVarName, VRP_StatVar})
        EXPECT_EQ(GetItemTblCountDirect(var, ply), 0) << GetVarName(var);
    EXPECT_EQ(GetItemTblCount(VRP_StdDev, ply), 2);
    EXPECT_EQ(GetItemDoubleTblVar(VRP_StdDev, ply, 1), 0.5);

    ClearItemTblVar(VRP_StdDev, ply);
    EXPECT_EQ(GetItemTblCount(VRPV_StdDev, environment), 0);

    Select(ply, 21.0, 0.0);
    EXPECT_EQ(GetItemTblCount(VRP_Distribution, ply), 0);
}

TEST_F(RedirectTest, NamesAreReadFromTheSetAndWrittenToThePly)
{
    Handle environment = AddPlyEnvironment(ply, 80.0, 0.01, "Hot/wet");
    SetItemStringVar(VRPV_StrengthSetName, environment, "B-values");
    Select(ply, 80.0, 0.01);
    EXPECT_STREQ(GetItemStringVar(VRP_EnvironmentName, ply), "Hot/wet");
    EXPECT_STREQ(GetItemStringVar(VRP_StrengthSetName, ply), "B-values");

    SetItemStringVar(VRP_EnvironmentName, ply, "Renamed");
    EXPECT_STREQ(GetItemStringVar(VRPV_Name, environment), "Hot/wet");
    EXPECT_STREQ(GetItemStringVar(VRP_EnvironmentName, ply), "Hot/wet");

    Select(ply, 60.0, 0.01);
    EXPECT_STREQ(GetItemStringVar(VRP_EnvironmentName, ply), "Renamed");
}

TEST_F(RedirectTest, StrengthItemsUseTheNamedSetOfTheirTypeInTheSelectedEnvironment)
{
    Handle firstFailure = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    Handle ultimate = AddTypedChild(ply, IT_STRESS, VRS_Type, 0);
    SetItemDoubleVarDirect(50e6, VRS_s1t, firstFailure);
    SetItemDoubleVarDirect(60e6, VRS_s1t, ultimate);

    // Without environment sets the items use their own storage.
    EXPECT_EQ(GetItemDoubleVar(VRS_s1t, firstFailure), 50e6);

    Handle environment = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal");
    Handle bValues = AddStrengthSet(environment, "B-values", 1);
    Handle nominal = AddStrengthSet(environment, "Nominal", 1);
    SetItemDoubleVar(200e6, VRSS_s1t, bValues);
    SetItemDoubleVar(100e6, VRSS_s1t, nominal);

    SetItemStringVar(VRPV_StrengthSetName, environment, "Nominal");
    EXPECT_EQ(GetItemDoubleVar(VRS_s1t, firstFailure), 100e6);
    SetItemStringVar(VRPV_StrengthSetName, environment, "B-values");
    EXPECT_EQ(GetItemDoubleVar(VRS_s1t, firstFailure), 200e6);

    // No set of the ultimate type: the item's own value.
    EXPECT_EQ(GetItemDoubleVar(VRS_s1t, ultimate), 60e6);

    // Writes land in the selected set; Direct reads stay on the item.
    SetItemDoubleVar(210e6, VRS_s1t, firstFailure);
    SetItemDoubleVar(0.011, VRS_ie1t, firstFailure);
    EXPECT_EQ(GetItemDoubleVar(VRSS_s1t, bValues), 210e6);
    EXPECT_EQ(GetItemDoubleVar(VRSS_ie1t, bValues), 0.011);
    EXPECT_EQ(GetItemDoubleVar(VRSS_s1t, nominal), 100e6);
    EXPECT_EQ(GetItemDoubleVarDirect(VRS_s1t, firstFailure), 50e6);

    // A set name that no set has, or a selection without environment set.
    SetItemStringVar(VRPV_StrengthSetName, environment, "Minimum");
    EXPECT_EQ(GetItemDoubleVar(VRS_s1t, firstFailure), 50e6);
    SetItemStringVar(VRPV_StrengthSetName, environment, "Nominal");
    Select(ply, 20.0, 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRS_s1t, firstFailure), 50e6);
}

// A reader of several allowables looks the set up once: the set found and the
// getter check must agree with the per-variable reads, allowable by
// allowable, whether or not the item selects a set.
TEST_F(RedirectTest, TheSelectedStrengthSetAnswersForEveryAllowable)
{
    Handle firstFailure = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    Handle ultimate = AddTypedChild(ply, IT_STRESS, VRS_Type, 0);
    Handle environment = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal");
    Handle nominal = AddStrengthSet(environment, "Nominal", 1);
    for (int var = VRS_e1c; var <= VRS_is6; ++var) {
        const double own = 1000.0 + var;
        SetItemDoubleVarDirect(own, var, firstFailure);
        SetItemDoubleVarDirect(own + 0.5, var, ultimate);
        SetItemDoubleVar(-own, GetRedirectionTarget(var), nominal);
    }

    struct Case {
        const char* what;
        const char* setName;
        Handle item;
        Handle expectedSet;
    };
    const Case cases[] = {
        {"named set of the item's type", "Nominal", firstFailure, nominal},
        {"no set of the item's type", "Nominal", ultimate, nullptr},
        {"no set of that name", "Minimum", firstFailure, nullptr},
    };
    for (const Case& c : cases) {
        SetItemStringVar(VRPV_StrengthSetName, environment, c.setName);
        Handle set = SelectedStrengthSet(c.item);
        EXPECT_EQ(set, c.expectedSet) << c.what;
        for (int var = VRS_e1c; var <= VRS_is6; ++var) {
            ASSERT_TRUE(IsStrengthSetGetter(var, GetVarDef(var)->getter)) << GetVarName(var);
            const double viaSet = set != nullptr ? GetItemDoubleVar(GetRedirectionTarget(var), set)
                                                 : GetItemDoubleVarDirect(var, c.item);
            EXPECT_EQ(viaSet, GetItemDoubleVar(var, c.item)) << c.what << " " << GetVarName(var);
        }
    }

    // Not a strength item, or a strength item outside a ply: no set.
    EXPECT_EQ(SelectedStrengthSet(ply), nullptr);
    EXPECT_EQ(SelectedStrengthSet(nullptr), nullptr);
    Handle loose = AllocItem(IT_STRESS);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(SelectedStrengthSet(loose), nullptr);
    FreeItem(loose);

    // The getter of another allowable, or of a ply variable, is not the one.
    EXPECT_FALSE(IsStrengthSetGetter(VRS_s1t, GetVarDef(VRS_s1c)->getter));
    EXPECT_FALSE(IsStrengthSetGetter(VRS_s1t, nullptr));
    EXPECT_FALSE(IsStrengthSetGetter(VRP_E_1, GetVarDef(VRP_E_1)->getter));
}

TEST_F(RedirectTest, ACopiedPlyUsesItsOwnEnvironmentSets)
{
    Handle environment = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal");
    SetItemDoubleVar(2.0e9, VRPV_E_1, environment);
    Handle copy = CopyItem(ply);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, copy), 2.0e9);
    SetItemDoubleVar(7.0e9, VRP_E_1, copy);
    EXPECT_EQ(GetItemDoubleVar(VRPV_E_1, FirstChild(copy)), 7.0e9);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 2.0e9);
    FreeItem(copy);
}

// An environment set of the ply's nominal selection, holding 200 + n for the
// nth double of PlyNativeVars: the pending children of plies in the test
// below.
void AppendNominalSet(Handle ply)
{
    Handle environment = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal");
    int n = 0;
    for (const int* var = PlyNativeVars; GetVarStorageKind(*var) == SK_DOUBLE; ++var)
        SetItemDoubleVar(200.0 + n++, CounterpartByName(*var), environment);
}

void NoDrop(Handle) {}

constexpr PendingChildrenProducer NominalSetProducer = {AppendNominalSet, NoDrop};

// A getter a test puts on a ply variable, sending reads to a value of its own.
double ownGetterValue = 0.0;
void* OwnGetter(Handle*)
{
    return &ownGetterValue;
}

// GetPlyDoubleVar reads what GetItemDoubleVar reads: the ply's own value when
// it selects no set, the set's when one is linked or pending under it, and
// through any getter other than the redirection's own.
TEST_F(RedirectTest, PlyDoubleReadsFollowTheGetter)
{
    SetPendingChildrenProducer(IT_PLY, &NominalSetProducer);
    struct Case {
        const char* what;
        void (*arrange)(Handle ply);
        double firstValue; // of VRP_E_1, the others following one apart
    };
    const Case cases[] = {
        {"no set", [](Handle) {}, 100.0},
        {"a set linked", AppendNominalSet, 200.0},
        {"a set pending", MarkChildrenPending, 200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle plyOfCase = CreateStoreItem(IT_PLY);
        int n = 0;
        for (const int* var = PlyNativeVars; GetVarStorageKind(*var) == SK_DOUBLE; ++var)
            SetItemDoubleVarDirect(100.0 + n++, *var, plyOfCase);
        c.arrange(plyOfCase);
        n = 0;
        for (const int* var = PlyNativeVars; GetVarStorageKind(*var) == SK_DOUBLE; ++var)
            EXPECT_EQ(GetPlyDoubleVar(*var, plyOfCase), c.firstValue + n++) << GetVarName(*var);
    }
    SetPendingChildrenProducer(IT_PLY, nullptr);

    // A getter of the test's own on a ply without sets.
    SetItemDoubleVarDirect(100.0, VRP_E_2, ply);
    VarDef* def = GetVarDef(VRP_E_2);
    const VarAddressCallback redirection = def->getter;
    def->getter = OwnGetter;
    ownGetterValue = 5.0;
    EXPECT_EQ(GetPlyDoubleVar(VRP_E_2, ply), 5.0);
    def->getter = redirection;
    EXPECT_EQ(GetPlyDoubleVar(VRP_E_2, ply), 100.0);

    // A ply variable that is not redirected, another item, no item.
    SetItemDoubleVar(0.25e-3, VRP_t, ply);
    EXPECT_EQ(GetPlyDoubleVar(VRP_t, ply), 0.25e-3);
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemDoubleVar(2.0e-3, VRL_h, laminate);
    EXPECT_EQ(GetPlyDoubleVar(VRL_h, laminate), 2.0e-3);
    EXPECT_EQ(GetPlyDoubleVar(VRP_E_1, nullptr), 0.0);
}

} // namespace
