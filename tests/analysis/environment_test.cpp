// Whether the case environment varies through the laminate thickness.
#include "store/store_fixture.h"

#include "analysis/analysis.h"

namespace {

using EnvironmentTest = StoreTest;

TEST_F(EnvironmentTest, TopAndBottomTemperatureOrMoistureDiffer)
{
    EXPECT_EQ(IsEnvironmentDistributed(), 0); // all four undefined: equal
    struct Row {
        double temperatureTop, temperatureBottom, moistureTop, moistureBottom;
        int distributed;
    };
    const Row rows[] = {
        {20.0, 20.0, 0.5, 0.5, 0},
        {20.0, 80.0, 0.5, 0.5, 1},
        {20.0, 20.0, 0.5, 1.0, 1},
        {20.0, DBL_MAX, 0.5, 0.5, 1},
        {-0.0, 0.0, 0.0, 0.0, 0},
    };
    for (const Row& row : rows) {
        SetDoubleVar(VRC_Env_Temp_top, row.temperatureTop);
        SetDoubleVar(VRC_Env_Temp_bottom, row.temperatureBottom);
        SetDoubleVar(VRC_Env_Moist_top, row.moistureTop);
        SetDoubleVar(VRC_Env_Moist_bottom, row.moistureBottom);
        EXPECT_EQ(IsEnvironmentDistributed(), row.distributed)
            << row.temperatureTop << " " << row.temperatureBottom << " " << row.moistureTop << " "
            << row.moistureBottom;
    }
    CurrentCase = nullptr;
    EXPECT_EQ(IsEnvironmentDistributed(), 0);
}

} // namespace
