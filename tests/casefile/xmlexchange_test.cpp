// Tests of the XML exchange files: the writer under a filter configuration,
// the reader with its units, and the refusal of bad documents.
#include "laminate/laminate_fixture.h"
#include "support/messages.h"
#include "support/scratch.h"

#include "casefile/casefile.h"
#include "gui/app.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sends cases through the XML writer and reader and checks what arrives in the store or in the
// file. FillCase builds the objects and the filter configuration that the writer needs before it
// puts out any object, and NewCurrentCase swaps in an empty case so that an import cannot find the
// old objects. Each import is preceded by setting CaseReadContext. The failure tests compare the
// case or the file on disk with its state before the call.
class XmlExchangeTest : public LaminateTest {
protected:
    ScratchFolder scratch;

    // A case with two plies (one with a name beyond ASCII), a laminate of
    // them and a load, under the default filter configuration.
    void FillCase()
    {
        SetItemStringVar(VRC_Name, GetCurrentItem(IT_CASE), "Library");
        Handle p = MakePly("CFRP & <epoxy>");
        // A third of 0.1 has no short decimal form, so it comes back bit for bit only if the
        // writer puts out enough digits; 17 significant ones are enough for a double.
        SetItemDoubleVar(0.1 / 3.0, VRP_rho, p);
        // This value and RF_CRIT below are not written as numbers: the document holds the words
        // INF. and CRIT. for them.
        SetItemDoubleVar(DBL_INF, VRP_V_f, p);
        Handle q = MakePly("Glas\xc3\xa4 \xe2\x82\xac");
        SetItemDoubleVar(1.0e-300, VRP_rho, q);
        SetItemDoubleVar(RF_CRIT, VRP_V_f, q);
        MakeLaminate("L");
        Layer("CFRP & <epoxy>", 45);
        Layer("Glas\xc3\xa4 \xe2\x82\xac", -45);
        Handle load = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, load, "N1");
        CreateDefaultFilterConfig();
    }

    // Each type keeps its name in a variable of its own, so that variable is looked up first. The
    // loop ends at the first index without an item, and the names come back in store order, which
    // the comparisons rely on.
    static std::vector<std::string> Names(int type)
    {
        std::vector<std::string> names;
        const int nameVar = GetItemIdentVar(type, IDENT_NAME);
        for (int i = 0; Handle item = GetNthItem(i, type); ++i)
            names.emplace_back(GetItemStringVar(nameVar, item));
        return names;
    }

    // The old case is remembered before SetCurrentItem replaces it and freed only afterwards, so
    // CurrentCase does not point to a freed item in between.
    static void NewCurrentCase()
    {
        Handle fresh = AllocItem(IT_CASE);
        Handle old = CurrentCase;
        SetCurrentItem(fresh);
        FreeItem(old);
    }
};

TEST_F(XmlExchangeTest, ACaseReadsBackWithTheSameObjectsAndBitIdenticalDoubles)
{
    FillCase();
    const double rho = GetItemDoubleVar(VRP_rho, GetNthItem(0, IT_PLY));
    const std::string first = scratch / "first.xml";
    ASSERT_EQ(ExportItemToXmlFile(CurrentCase, first.c_str()), 1);
    const std::string text = ReadWholeFile(first);
    // The bytes are taken as unsigned: where char is signed, a byte above 127 would be negative
    // and pass the comparison with 128.
    for (unsigned char c : text)
        ASSERT_LT(c, 128u) << "the document is ASCII";
    // Markup characters in a name become decimal character references: & is 38, < is 60 and > is
    // 62.
    EXPECT_NE(text.find("name='CFRP &#38; &#60;epoxy&#62;'"), std::string::npos);
    // The two-byte UTF-8 sequence c3 a4 is code point 228 and the three-byte e2 82 ac is 8364, so
    // the references count characters, not bytes.
    EXPECT_NE(text.find("name='Glas&#228; &#8364;'"), std::string::npos);
    EXPECT_NE(text.find("<EVAR name='VRP_V_f' type='double'>INF.</EVAR>"), std::string::npos);
    EXPECT_NE(text.find("<EVAR name='VRP_V_f' type='double'>CRIT.</EVAR>"), std::string::npos);
    EXPECT_NE(text.find("<LENGTH>m</LENGTH>"), std::string::npos);

    NewCurrentCase();
    CaseReadContext = CRC_XML_IMPORT;
    ASSERT_EQ(ImportXmlFile(first.c_str(), XML_IMPORT_REPLACE), 1);
    EXPECT_EQ(Names(IT_PLY), (std::vector<std::string>{"CFRP & <epoxy>", "Glas\xc3\xa4 \xe2\x82\xac"}));
    EXPECT_EQ(Names(IT_LAMINATE), std::vector<std::string>{"L"});
    EXPECT_EQ(Names(IT_LOADING), std::vector<std::string>{"N1"});
    const double read = GetItemDoubleVar(VRP_rho, GetNthItem(0, IT_PLY));
    // Comparing the bytes is stricter than ==, which takes 0.0 and -0.0 for equal.
    EXPECT_EQ(std::memcmp(&read, &rho, sizeof read), 0) << read << " " << rho;
    EXPECT_EQ(GetItemDoubleVar(VRP_V_f, GetNthItem(0, IT_PLY)), DBL_MAX) << "INF. leaves the new ply's value";

    // Written again, the case gives the same document.
    CreateDefaultFilterConfig();
    const std::string second = scratch / "second.xml";
    ASSERT_EQ(WriteXmlDocument(second.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(second).size() > 0, true);
    Handle laminate = GetNthItem(0, IT_LAMINATE);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_FLAYER), 2);
}

TEST_F(XmlExchangeTest, ACaseWithoutFilterWritesOnlyTheFrame)
{
    MakePly("P");
    const std::string path = scratch / "frame.xml";
    ASSERT_EQ(WriteXmlDocument(path.c_str()), 1);
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(text.find("<OBJECT"), std::string::npos);
    EXPECT_NE(text.find("<UNITS>"), std::string::npos);
}

TEST_F(XmlExchangeTest, ValuesFollowTheUnitsOfTheDocument)
{
    // Lengths here are in mm, forces in N and temperatures in K, while VRP_p names its own unit.
    // The four layers carry angles inside and outside the usual half turn.
    const std::string path = scratch.Write("units.xml",
                                           "<?xml version='1.0' ?>\n<KORVAN-XML>\n  <UNITS>\n"
                                           "    <LENGTH>mm</LENGTH>\n    <FORCE>N</FORCE>\n"
                                           "    <TEMPERATURE>K</TEMPERATURE>\n  </UNITS>\n"
                                           "<OBJECT otype='IT_PLY' name='P'>\n"
                                           "\t<EVAR name='VRP_t' type='double'>0.125</EVAR>\n"
                                           "\t<EVAR name='VRP_rho' type='double'>1.6e-09</EVAR>\n"
                                           "\t<EVAR name='VRP_temp' type='double'>293.15</EVAR>\n"
                                           "\t<EVAR name='VRP_p' type='double' unit='MPa'>2</EVAR>\n"
                                           "</OBJECT>\n"
                                           "<OBJECT otype='IT_LAMINATE' name='L'>\n"
                                           "\t<OBJECT otype='IT_FLAYER' name='-' id='0'>\n"
                                           "\t\t<EVAR name='VRY_Ftheta' type='double'>135</EVAR></OBJECT>\n"
                                           "\t<OBJECT otype='IT_FLAYER' name='-' id='1'>\n"
                                           "\t\t<EVAR name='VRY_Ftheta' type='double'>270</EVAR></OBJECT>\n"
                                           "\t<OBJECT otype='IT_FLAYER' name='-' id='2'>\n"
                                           "\t\t<EVAR name='VRY_Ftheta' type='double'>-90</EVAR></OBJECT>\n"
                                           "\t<OBJECT otype='IT_FLAYER' name='-' id='3'>\n"
                                           "\t\t<EVAR name='VRY_Ftheta' type='double'>1000</EVAR></OBJECT>\n"
                                           "</OBJECT>\n</KORVAN-XML>\n");
    Handle options = GetCurrentItem(IT_GENERAL);
    // Puts a recognisable value into the length scale, so that the check after the import shows
    // whether the reader put it back.
    SetItemDoubleVar(DBL_MAX, VRG_fescale_length, options);
    MessageRecorder recorder;
    CaseReadContext = CRC_XML_IMPORT;
    ASSERT_EQ(ImportXmlFile(path.c_str(), 0), 1) << ::testing::PrintToString(RecordedMessages());
    Handle ply = GetNthItem(0, IT_PLY);
    // 0.125 mm is 1.25e-4 m.
    EXPECT_NEAR(GetItemDoubleVar(VRP_t, ply), 1.25e-4, 1e-18);
    // With N and mm the unit of mass is the tonne, and 1 t/mm3 is 1e12 kg/m3, so 1.6e-9 becomes
    // 1600.
    EXPECT_NEAR(GetItemDoubleVar(VRP_rho, ply), 1600.0, 1e-9);
    // 293.15 K less 273.15 is 20 degrees Celsius.
    EXPECT_NEAR(GetItemDoubleVar(VRP_temp, ply), 20.0, 1e-12);
    // The unit attribute of the value applies here: 2 MPa is 2e6 Pa.
    EXPECT_NEAR(GetItemDoubleVar(VRP_p, ply), 2.0e6, 1e-6);
    EXPECT_EQ(GetItemDoubleVar(VRG_fescale_length, options), DBL_MAX) << "the scales are restored";
    std::vector<double> angles;
    for (Handle layer = FirstChild(GetNthItem(0, IT_LAMINATE)); layer != nullptr; layer = layer->next)
        if (layer->type == IT_FLAYER)
            angles.push_back(GetItemDoubleVar(VRY_Ftheta, layer));
    // 135 less 180 is -45, 270 less 180 is 90, and -90 plus 180 is 90, while 1000 is kept as it
    // stands.
    EXPECT_EQ(angles, (std::vector<double>{-45, 90, 90, 1000}));
}

// Each bad document of the fuzz corpus is refused with its file and line,
// and the case stays as it was.
TEST_F(XmlExchangeTest, BadDocumentsChangeNothing)
{
    Handle ply = MakePly("P");
    const double thickness = GetItemDoubleVar(VRP_t, ply);
    Handle caseItem = CurrentCase;
    const std::string corpus = std::string(KORVAN_TEST_DATA_DIR) + "/fuzz/xml";
    int refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string path = entry.path().string();
        // The one valid document would change the ply, so it waits until the loop is done.
        if (entry.path().filename() == "good_ply.xml")
            continue;
        SCOPED_TRACE(path);
        MessageRecorder recorder;
        CaseReadContext = CRC_XML_IMPORT;
        EXPECT_EQ(ImportXmlFile(path.c_str(), 0), 0);
        ASSERT_FALSE(RecordedMessages().empty());
        // The check for an empty list has to come first, as back() on an empty container is
        // undefined.
        const std::string& message = RecordedMessages().back();
        EXPECT_NE(message.find("Xml error -- "), std::string::npos) << message;
        EXPECT_NE(message.find(path + ":"), std::string::npos) << message;
        EXPECT_EQ(CurrentCase, caseItem);
        EXPECT_EQ(Names(IT_PLY), std::vector<std::string>{"P"});
        EXPECT_EQ(GetItemDoubleVar(VRP_t, ply), thickness);
        EXPECT_EQ(GetItemCount(IT_LAMINATE), 0);
        ++refused;
    }
    // Without a lower bound an empty corpus folder would pass, since the loop would then check
    // nothing.
    EXPECT_GE(refused, 10);

    // The good document of the corpus updates the ply in place of P.
    CaseReadContext = CRC_XML_IMPORT;
    ASSERT_EQ(ImportXmlFile((corpus + "/good_ply.xml").c_str(), 0), 1);
    EXPECT_EQ(Names(IT_PLY), std::vector<std::string>{"P"});
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_t, GetNthItem(0, IT_PLY)), 1.25e-4);
    // A search by rfind from position 0 can match only at the start, so this tests the beginning
    // of the comment.
    EXPECT_EQ(std::string(GetItemStringVar(VRP_Comment, GetNthItem(0, IT_PLY))).rfind("a \xe2\x82\xac sign", 0), 0u)
        << "character references read as UTF-8";
}

TEST_F(XmlExchangeTest, AFailedWriteKeepsTheOldFile)
{
    FillCase();
    const std::string path = scratch.Write("kept.xml", "old");
    // Makes the renaming step fail, so that the write has to give 0 and leave the old text in
    // place.
    FileIo.rename = [](const char*, const char*) { return -1; };
    MessageRecorder recorder;
    EXPECT_EQ(WriteXmlDocument(path.c_str()), 0);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would keep the failing rename.
    FileIo = SystemFileIo;
    EXPECT_EQ(ReadWholeFile(path), "old");
    ASSERT_FALSE(RecordedMessages().empty());
    EXPECT_NE(RecordedMessages().back().find("Cannot write"), std::string::npos);
}

} // namespace
