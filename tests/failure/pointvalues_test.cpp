// The point values the failure set-up reads from the actual-load images of a
// load-only run: every stress, strain and out-of-plane shear of the three
// points lands in its place, a value whose magnitude reaches the critical
// marker reads as +0 and every other keeps its bits (NaN and -0 too), and a
// part known to hold zeros reads as +0 throughout.
#include "laminate/laminate_fixture.h"

#include "failure/failure.h"
#include "failure/fpf_internal.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A value written into an image and the value the set-up reads for it.
struct ReadCase {
    double written;
    double read;
};

const ReadCase ReadCases[] = {
    {1.5, 1.5},
    {-2.5e8, -2.5e8},
    {-0.0, -0.0},
    {DBL_MAX, 0.0},
    {-DBL_MAX, 0.0},
    {RF_CRIT, 0.0},
    {-RF_CRIT, 0.0},
    {std::nextafter(RF_CRIT, 0.0), std::nextafter(RF_CRIT, 0.0)},
    {-std::nextafter(RF_CRIT, 0.0), -std::nextafter(RF_CRIT, 0.0)},
    {std::numeric_limits<double>::infinity(), 0.0},
    {-std::numeric_limits<double>::infinity(), 0.0},
    {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()},
    {3.0e-310, 3.0e-310},
};
constexpr int ReadCaseCount = static_cast<int>(std::size(ReadCases));

// The 24 point variables of a part, each with where the set-up puts its
// value in values.
std::vector<std::pair<int, const double*>> Slots(const PartPointValues& values)
{
    std::vector<std::pair<int, const double*>> slots;
    for (int p = 0; p < 3; ++p) {
        for (int j = 0; j < 3; ++j) {
            slots.emplace_back(PointResponse[p].stress[j], &values.stress[p][j]);
            slots.emplace_back(PointResponse[p].strain[j], &values.strain[p][j]);
        }
        for (int j = 0; j < 2; ++j)
            slots.emplace_back(PointResponse[p].shear[j], &values.shear[p][j]);
    }
    return slots;
}

std::string Text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class PointValuesTest : public LaminateTest {
protected:
    void TearDown() override
    {
        for (Handle image : images)
            FreeItem(image);
        LaminateTest::TearDown();
    }

    // A layer load-response item whose point variables take the cases in
    // turn, from the case at `first`.
    Handle NewImage(int first)
    {
        Handle image = AllocItem(IT_LAYRESXX);
        images.push_back(image);
        PartPointValues slotsOf{};
        int c = first;
        for (const auto& [var, at] : Slots(slotsOf)) {
            SetItemDoubleVar(ReadCases[c % ReadCaseCount].written, var, image);
            ++c;
        }
        return image;
    }

    // The differences of the values read from those the cases give, from
    // the case at `first`, or +0 throughout for a part read as zeros.
    static std::vector<std::string> Differences(const PartPointValues& values, int first, bool zeros,
                                                const std::string& what)
    {
        std::vector<std::string> found;
        int c = first;
        for (const auto& [var, at] : Slots(values)) {
            const double want = zeros ? 0.0 : ReadCases[c % ReadCaseCount].read;
            if (std::bit_cast<uint64_t>(*at) != std::bit_cast<uint64_t>(want))
                found.push_back(what + " variable " + std::to_string(var) + " reads " + Text(*at) + ", not " +
                                Text(want));
            ++c;
        }
        return found;
    }

    std::vector<Handle> images;
};

TEST_F(PointValuesTest, ActualLoadImagesReadAsTheSetUpReadsEachValueInItsPlace)
{
    // Three layers: both parts read, the constant part known as zeros, the
    // variable part known as zeros (its image holds other values still).
    constexpr int Layers = 3;
    std::vector<Handle> parts;
    for (int i = 0; i < 2 * Layers; ++i)
        parts.push_back(NewImage(5 * i));
    const uint8_t zeroParts[Layers] = {0, 2, 1};
    std::vector<LayerPointValues> values(Layers);
    // Written over: nothing of what the table held before is left.
    std::memset(static_cast<void*>(values.data()), 0x7f, sizeof(LayerPointValues) * Layers);
    ReadActualLoadPointValues(parts.data(), zeroParts, Layers, values.data());
    for (int i = 0; i < Layers; ++i) {
        const std::string layer = "layer " + std::to_string(i);
        for (const std::string& difference :
             Differences(values[i].variable, 5 * (2 * i), (zeroParts[i] & 1u) != 0, layer + " variable part"))
            ADD_FAILURE() << difference;
        for (const std::string& difference :
             Differences(values[i].constant, 5 * (2 * i + 1), (zeroParts[i] & 2u) != 0, layer + " constant part"))
            ADD_FAILURE() << difference;
    }
    // The parts of a layer read one by one give the same bits.
    LayerPointValues single;
    ReadPartsPointValues(parts[1], parts[0], &single);
    EXPECT_EQ(std::memcmp(&single, &values[0], sizeof single), 0);
}

} // namespace
