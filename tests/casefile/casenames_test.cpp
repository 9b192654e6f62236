// Tests of case file names: the path of a case's file, free names made from
// the case name, and generated names.
#include "casefile_support.h"

namespace {

class CaseNamesTest : public CaseFileTest {};

TEST_F(CaseNamesTest, TheFileNameComesFromTheCaseNameAndIsFreeInTheFolder)
{
    Handle caseItem = NewCurrentCase(folder_.path());
    SetItemStringVar(VRC_Name, caseItem, "\xc3\xbc/1");
    EXPECT_EQ(MakeCaseFileName(), "u_1.kdf");
    folder_.Write("u_1.kdf", "");
    EXPECT_EQ(MakeCaseFileName(), "u_11.kdf");
    folder_.Write("u_11.kdf", "");
    EXPECT_EQ(MakeCaseFileName(), "u_12.kdf");

    SetItemStringVar(VRC_Name, caseItem, "\xc3\x84\xc3\x85\xc3\x96\xc3\x9c \xc3\xa4\xc3\xa5\xc3\xb6 \xc3\xa9\xe2\x82\xac\t.,+=[];_-(){}\xff");
    EXPECT_EQ(MakeCaseFileName(), "AAOU aao ___.,+=[];_-(){}_.kdf");
    SetItemStringVar(VRC_Name, caseItem, std::string(300, 'x').c_str());
    EXPECT_EQ(MakeCaseFileName(), std::string(200, 'x') + ".kdf");
    std::free(SetItemStringVar(VRC_Name, caseItem, nullptr));
    EXPECT_EQ(MakeCaseFileName(), "Untitled.kdf");
}

TEST_F(CaseNamesTest, ThePathIsBuiltFromFolderAndFileAndFillsWhatIsMissing)
{
    Handle caseItem = NewCurrentCase(folder_.path(), "a.kdf");
    EXPECT_EQ(GetCaseFilePath(), folder_ / "a.kdf");
    SetItemStringVar(VRC_CaseDir, caseItem, (folder_.path() + "/").c_str());
    EXPECT_EQ(GetCaseFilePath(), folder_ / "a.kdf");
    caseItem = NewCurrentCase();
    SetItemStringVar(VRC_Name, caseItem, "Rib");
    std::string path = GetCaseFilePath();
    EXPECT_EQ(TextOf(VRC_CaseDir, caseItem), AppGetCurrentDir());
    EXPECT_EQ(TextOf(VRC_CaseFile, caseItem), "Rib.kdf");
    EXPECT_EQ(path, AppGetCurrentDir() + "/Rib.kdf");
}

TEST_F(CaseNamesTest, GeneratedFileNamesAreEightHexadecimalDigitsAndAnExtension)
{
    const std::pair<const char*, int> names[] = {
        {"0a1B2c3D.kdf", 1}, {"ABCDEF09.kdf", 1}, {"0a1B2c3G.kdf", 0}, {"0a1B2c3D1.kdf", 0},
        {"0a1B2c3.kdf", 0},  {"wing.kdf", 0},     {"", 0},
    };
    Handle caseItem = NewCurrentCase();
    for (auto [name, generated] : names) {
        SetItemStringVar(VRC_CaseFile, caseItem, name);
        EXPECT_EQ(IsGeneratedCaseFileName(), generated) << name;
    }
    std::free(SetItemStringVar(VRC_CaseFile, caseItem, nullptr));
    EXPECT_EQ(IsGeneratedCaseFileName(), 0);
}

} // namespace
