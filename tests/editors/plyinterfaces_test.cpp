// Tests of the description text of a ply interface.
#include "laminate/laminate_fixture.h"

#include <cstring>

namespace {

// The tests check the text written for the interface between two neighbouring layers. The fixture
// stacks three layers with different angles and codes, so each part of a text can be traced to its
// layer. Interface n lies between layers n and n + 1, counted from 1, and the mode chooses the
// form.
class InterfaceTextTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        MakePly("A");
        MakeLaminate();
        Layer("A", 0);
        Layer("A", -45);
        Layer("A", 90);
        Mark(MOD_STOP);
        const char* codes[] = {"a", "b", "averylongcode"};
        int i = 0;
        for (Handle layer : Stack(GetCurrentItem(IT_LAMINATE)))
            SetItemStringVar(VRY_LCode, layer, codes[i++]);
    }

    // The buffer is filled beforehand because its content matters: a surviving "unchanged" shows
    // that nothing was written, and mode 2 reads it as the format.
    std::string Describe(int mode, int n, const char* initial = "unchanged")
    {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%s", initial);
        FormatLayerInterfaceText(mode, n, buffer, sizeof buffer);
        return buffer;
    }
};

TEST_F(InterfaceTextTest, AnInterfaceIsDescribedByItsTwoLayersInEitherForm)
{
    EXPECT_EQ(Describe(0, 1), "Interface 1 (0\u00b0a/-45\u00b0b)");
    EXPECT_EQ(Describe(1, 1), "1(0a/-45b)");
    EXPECT_EQ(Describe(1, 2), "2(-45b/90averylongco)") << "codes are cut to eleven characters";
}

TEST_F(InterfaceTextTest, NoInterfaceAboveTheFirstLayerAndNoneBelowTheLast)
{
    EXPECT_EQ(Describe(0, 0), "-");
    EXPECT_EQ(Describe(1, -3), "-");
    EXPECT_EQ(Describe(0, 3), "unchanged") << "layer 4 does not exist";
    ClearCurrentItem(IT_LAMINATE);
    EXPECT_EQ(Describe(0, 1), "unchanged");
}

TEST_F(InterfaceTextTest, AnotherFormUsesTheBufferAsFormatOnlyWhenItTakesTheFiveValues)
{
    EXPECT_EQ(Describe(2, 2, "%d: %.1f %s | %.1f %s"), "2: -45.0 b | 90.0 averylongco");
    EXPECT_EQ(Describe(2, 2, "%s %n"), "%s %n") << "rejected, never handed to printf";
    EXPECT_EQ(Describe(2, 2, "%d only"), "%d only");
}

TEST_F(InterfaceTextTest, TheTextIsCutToTheBuffer)
{
    char buffer[8];
    // Cutting does not count as failure: seven characters and the terminator fill the eight bytes
    // and the result is still 1. A size of 0 returns 0.
    EXPECT_EQ(FormatLayerInterfaceText(0, 1, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Interfa");
    EXPECT_EQ(FormatLayerInterfaceText(0, 1, buffer, 0), 0);
}

} // namespace
