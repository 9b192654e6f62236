// Tests of generated ply environments: selecting or making the environment of
// a condition, its values interpolated over the ply's data environments and
// checked against hand interpolation, and the conditions that cannot determine
// a value.
#include "support/messages.h"
#include "support/plyenvironments.h"
#include "editors/editors.h"

#include "store/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// These tests request a ply environment at a given condition and check whether an existing one is
// selected or a new one is generated from the data environments. The call also sets the ply's
// condition and strength-set name, so the results can be read back through the ply and its
// strength item. Known values at the data points give expected numbers that can be worked out by
// hand, and a message recorder catches reports of values that could not be determined. The last
// test covers the functions that tell whether sets hold data at all.
struct DataEnvironment {
    double temperature;
    double moisture;
    double value; // of E_1 and of the nominal first-failure s1t (value * 1e6)
};

class PlyInterpolationTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ply = CreateStoreItem(IT_PLY);
        ASSERT_NE(ply, nullptr);
        SetItemStringVar(VRP_Name, ply, "T300/914");
        firstFailure = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
        AddTypedChild(ply, IT_STRESS, VRS_Type, 0);
        // The nominal environment holds values far from every data point: it
        // must never serve as one.
        Handle nominal = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal");
        SetItemDoubleVar(500.0, VRPV_E_1, nominal);
        SetItemDoubleVar(500e6, VRSS_is1t, AddStrengthSet(nominal, "Nominal", 1));
    }

    Handle AddData(const DataEnvironment& data)
    {
        Handle environment = AddPlyEnvironment(ply, data.temperature, data.moisture, "data");
        SetItemDoubleVar(data.value, VRPV_E_1, environment);
        // The factor 1e6 lets one expected number serve both quantities: where E_1 should be 80,
        // s1t should be 80e6.
        SetItemDoubleVar(data.value * 1e6, VRSS_is1t, AddStrengthSet(environment, "Nominal", 1));
        // This set stays empty, so its allowables remain undefined without being reported.
        AddStrengthSet(environment, "Nominal", 0);
        return environment;
    }

    int EnvironmentCount() const { return CountChildItemsOfType(ply, IT_PLYENVIRON); }

    Handle ply = nullptr;
    Handle firstFailure = nullptr;
};

// The value of the linear field 100 - 0.2 (T - 293) - 1000 m.
double Field(double temperature, double moisture)
{
    // For example, at 318 and 0.005 this is 100 - 5 - 5 = 90, the number expected in the first
    // plane case.
    return 100.0 - 0.2 * (temperature - 293.0) - 1000.0 * moisture;
}

std::vector<DataEnvironment> FieldPoints(std::initializer_list<std::pair<double, double>> conditions)
{
    std::vector<DataEnvironment> points;
    for (auto [temperature, moisture] : conditions)
        points.push_back({temperature, moisture, Field(temperature, moisture)});
    return points;
}

TEST_F(PlyInterpolationTest, GeneratedValuesFollowHandInterpolationOrStayUndefinedWithAMessage)
{
    // The points are deliberately not in temperature order, and the slope changes at 343: 10 lost
    // over the 50 below it, 20 over the 30 above. Using the wrong pair of neighbours therefore
    // gives a wrong number. At 400 the upper segment continues to 90 - 38 = 52.
    const std::vector<DataEnvironment> line = {{293, 0, 100}, {373, 0, 70}, {343, 0, 90}};
    const auto corners = FieldPoints({{293, 0}, {373, 0}, {293, 0.02}, {373, 0.02}, {333, 0.01}});
    struct Case {
        const char* what;
        std::vector<DataEnvironment> data;
        double temperature, moisture;
        double expected;  // DBL_MAX: stays undefined
        double tolerance; // relative
        bool created;
        bool message;
    };
    // With one varying quantity two points suffice; with both varying, the points must span a
    // plane. Points on one line, such as equal steps of 50 and 0.01, or two points at the same
    // condition leave the value undefined and cause a message. One data point or none also leaves
    // it undefined, but silently. An existing condition is returned as it is, hence its tolerance
    // of 0.
    const Case cases[] = {
        // 90 + (90 - 70) (358 - 343) / (343 - 373) on the 343 .. 373 segment.
        {"inside, on the upper segment", line, 358, 0, 80.0, 1e-12, true, false},
        {"beyond the upper end", line, 400, 0, 90.0 - 20.0 * 57.0 / 30.0, 1e-12, true, false},
        {"below the lower end", line, 250, 0, 100.0 + 10.0 * 43.0 / 50.0, 1e-12, true, false},
        {"at an existing condition", line, 343, 0, 90.0, 0.0, false, false},
        {"moisture only varies", {{293, 0, 100}, {293, 0.01, 80}}, 293, 0.004, 92.0, 1e-12, true, false},
        {"three points: their plane", FieldPoints({{293, 0}, {343, 0}, {293, 0.01}}), 318, 0.005, 90.0, 1e-12,
         true, false},
        {"three points: their plane, outside", FieldPoints({{293, 0}, {343, 0}, {293, 0.01}}), 400, 0.02,
         Field(400, 0.02), 1e-12, true, false},
        {"five points reproduce a linear field inside their hull", corners, 350, 0.007, Field(350, 0.007), 1e-6,
         true, false},
        {"five points extrapolate towards their plane", corners, 400, 0.03, Field(400, 0.03), 1e-2, true, false},
        {"two points varying in both", {{293, 0, 100}, {343, 0.01, 90}}, 318, 0.005, DBL_MAX, 0, true, true},
        {"three points on one line", {{293, 0, 100}, {343, 0.01, 90}, {393, 0.02, 80}}, 318, 0.01, DBL_MAX, 0,
         true, true},
        {"coinciding points", {{293, 0, 100}, {293, 0, 101}, {343, 0.01, 90}, {300, 0.02, 80}}, 310, 0.01,
         DBL_MAX, 0, true, true},
        {"one data point", {{293, 0, 100}}, 343, 0, DBL_MAX, 0, true, false},
        {"only the nominal environment", {}, 343, 0, DBL_MAX, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is run again for each row, so that environments of earlier rows cannot act
        // as data points. This assigns ply and firstFailure anew; handles from a previous row must
        // not be used after it.
        TearDown();
        SetUp();
        MessageRecorder recorder;
        for (const DataEnvironment& data : c.data)
            AddData(data);
        // The count already includes the nominal environment from SetUp, so only the difference
        // matters.
        const int before = EnvironmentCount();

        Handle environment = FindOrCreatePlyEnvironment(ply, "Nominal", c.temperature, c.moisture);

        ASSERT_NE(environment, nullptr);
        EXPECT_EQ(EnvironmentCount(), before + (c.created ? 1 : 0));
        // Type 1 marks a generated environment and 0 one that was entered as data.
        EXPECT_EQ(GetItemIntVar(environment, VRPV_type), c.created ? 1 : 0);
        EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, ply), c.temperature);
        EXPECT_EQ(GetItemDoubleVar(VRP_Env_Moist, ply), c.moisture);
        const double e1 = GetItemDoubleVar(VRP_E_1, ply);
        const double s1t = GetItemDoubleVar(VRS_is1t, firstFailure);
        if (c.expected == DBL_MAX) {
            EXPECT_EQ(e1, DBL_MAX);
            EXPECT_EQ(s1t, DBL_MAX);
        } else {
            EXPECT_NEAR(e1, c.expected, c.tolerance * std::fabs(c.expected));
            EXPECT_NEAR(s1t, c.expected * 1e6, c.tolerance * std::fabs(c.expected) * 1e6) << "strength sets alike";
            EXPECT_NE(e1, 0.0);
        }
        // Both E1 and s1t fail in the message cases, but they must be gathered into a single line.
        ASSERT_EQ(recorder.Lines().size(), c.message ? 1u : 0u) << "one message per generated environment";
        if (c.message) {
            const std::string& line = recorder.Lines()[0];
            EXPECT_NE(line.find("\"T300/914\""), std::string::npos) << line;
            EXPECT_NE(line.find("E1, s1t (first failure)"), std::string::npos) << line;
            EXPECT_EQ(line.find("e1c"), std::string::npos) << "values no environment defines stay silent: " << line;
        }
    }
}

TEST_F(PlyInterpolationTest, EachStrengthSetIsInterpolatedFromItsNamesakesAndANullNameMeansNominal)
{
    for (const DataEnvironment& data : std::vector<DataEnvironment>{{293, 0, 100}, {343, 0, 90}}) {
        Handle environment = AddData(data);
        // The factor 1e5 instead of 1e6 separates the two names: halfway between 293 and 343 the
        // nominal s1t is 95e6 and the B-values one 95e5. Mixing sets of different names would miss
        // both.
        SetItemDoubleVar(data.value * 1e5, VRSS_is1t, AddStrengthSet(environment, "B-values", 1));
    }

    Handle environment = FindOrCreatePlyEnvironment(ply, nullptr, 318, 0);
    ASSERT_NE(environment, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, environment), "Nominal");
    EXPECT_STREQ(GetItemStringVar(VRPV_Name, environment), "interp./extrap.");
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_is1t, firstFailure), 95e6);
    EXPECT_EQ(CountChildItemsOfType(environment, IT_STRESSSET), 2) << "a type-1 and a type-0 set";

    // The same condition with another name reuses the generated environment and adds a second pair
    // of sets, which raises the count from 2 to 4. The type 0 partner is made although the data
    // has no B-values set of that type.
    EXPECT_EQ(FindOrCreatePlyEnvironment(ply, "B-values", 318, 0), environment) << "no second environment";
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, environment), "B-values");
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_is1t, firstFailure), 95e5);
    EXPECT_EQ(CountChildItemsOfType(environment, IT_STRESSSET), 4);

    // Going back to the first name must only switch the selection, so the count stays at 4.
    EXPECT_EQ(FindOrCreatePlyEnvironment(ply, "Nominal", 318, 0), environment);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_is1t, firstFailure), 95e6) << "the first pair kept its values";
    EXPECT_EQ(CountChildItemsOfType(environment, IT_STRESSSET), 4);
}

TEST_F(PlyInterpolationTest, AGeneratedEnvironmentTakesTheNameOfAnotherPlysEnvironmentThere)
{
    AddData({293, 0, 100});
    AddData({343, 0, 90});
    Handle other = CreateStoreItem(IT_PLY);
    // This environment has a name and a condition but no values, so only its name can be taken
    // over. Without it the name would be "interp./extrap.", as in the test above.
    AddPlyEnvironment(other, 318, 0, "Hot");

    Handle environment = FindOrCreatePlyEnvironment(ply, "Nominal", 318, 0);
    ASSERT_NE(environment, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRPV_Name, environment), "Hot");
}

TEST_F(PlyInterpolationTest, UndefinedConditionsSelectTheNominalEnvironmentOrChangeNothing)
{
    AddData({293, 0, 100});
    // The ply first points at the data environment, so the 500.0 read later proves that the call
    // moved it to the nominal one.
    SetItemDoubleVar(293, VRP_Env_Temp, ply);
    SetItemDoubleVar(0, VRP_Env_Moist, ply);
    Handle nominal = FindPlyEnvironment(ply, DBL_MAX, DBL_MAX);
    EXPECT_EQ(FindOrCreatePlyEnvironment(ply, "Nominal", DBL_MAX, DBL_MAX), nominal);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 500.0);

    Handle bare = CreateStoreItem(IT_PLY);
    SetItemDoubleVar(293, VRP_Env_Temp, bare);
    // There is no nominal environment to select, and an undefined condition gives nothing to
    // interpolate at, so none is generated.
    EXPECT_EQ(FindOrCreatePlyEnvironment(bare, "Nominal", DBL_MAX, DBL_MAX), nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, bare), 293.0) << "the ply is not touched";
    EXPECT_EQ(CountChildItemsOfType(bare, IT_PLYENVIRON), 0);
}

TEST_F(PlyInterpolationTest, DataMarksSeeEnvironmentValuesAndStrengthSetsWithData)
{
    Handle bare = CreateStoreItem(IT_PLY);
    Handle environment = AddPlyEnvironment(bare, DBL_MAX, DBL_MAX, "Nominal");
    Handle set = AddStrengthSet(environment, "Nominal", 1);
    EXPECT_EQ(StrengthSetHasData(set), 0);
    EXPECT_EQ(PlyEnvironmentsHaveData(bare), 0);
    SetItemDoubleVar(1e-2, VRSS_ie6, set);
    EXPECT_EQ(StrengthSetHasData(set), 1) << "the last allowable counts";
    EXPECT_EQ(PlyEnvironmentsHaveData(bare), 1);
    // Clearing the allowable leaves the environment value set next as the only data, so each
    // source is tested alone.
    SetItemDoubleVar(DBL_MAX, VRSS_ie6, set);
    SetItemDoubleVar(0.5, VRPV_lambda_3, environment);
    EXPECT_EQ(PlyEnvironmentsHaveData(bare), 1) << "the last environment value counts";
    // The environment does hold a value at this point; the answer is 0 because the item is not a
    // strength set.
    EXPECT_EQ(StrengthSetHasData(environment), 0);
}

} // namespace
