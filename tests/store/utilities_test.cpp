// The store utilities: typed numbers, clamping and rounding, paths and word
// lists, ply references and letter codes, the rotation matrices of the options
// item, the working folders with their sub-folder list, and the item dumps.
#include "store_fixture.h"

#include "gui/app.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using UtilitiesTest = StoreTest;

// Two sentinels tell the failures apart: a null, empty or blank text gives DBL_MAX, meaning no
// value, while malformed text gives -DBL_MAX. White space around a number is allowed, inside it is
// not, so "1 2" and "- 5" fail. Forms that strtod would accept or cut short, such as "0x10" and
// "12a", fail too, and so does "1e400", which overflows a double.
TEST(TextToDouble, AcceptsTypedNumbersAndRejectsMalformedText)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {nullptr, DBL_MAX},
        {"", DBL_MAX},
        {"   ", DBL_MAX},
        {" \t\n", DBL_MAX},
        {"1e5", 100000.0},
        {" 7.5 ", 7.5},
        {"12.5 ", 12.5},
        {"12 ", 12.0},
        {"\t-12\n", -12.0},
        {"+4", 4.0},
        {"-3.25e-2", -0.0325},
        {"2.5E+3 ", 2500.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e", -DBL_MAX},
        {"1e+", -DBL_MAX},
        {"1e- 5", -DBL_MAX},
        {"-", -DBL_MAX},
        {"- 5", -DBL_MAX},
        {".", -DBL_MAX},
        {"1 2", -DBL_MAX},
        {"1.2.3", -DBL_MAX},
        {"e5", -DBL_MAX},
        {"--1", -DBL_MAX},
        {"1,5", -DBL_MAX},
        {"12a", -DBL_MAX},
        {"0x10", -DBL_MAX},
        {"1e400", -DBL_MAX},
    };
    // The null case needs the substitute text, since a null char pointer must not be streamed into
    // the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(TextToDouble(c.text), c.expected) << '"' << (c.text != nullptr ? c.text : "(null)") << '"';
}

TEST(TextToDouble, ReadsThePointWhateverTheLocale)
{
    const char* saved = setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale may be overwritten by the next setlocale call, so the name is
    // copied before the locale is changed.
    std::string savedLocale = saved != nullptr ? saved : "C";
    // A failing setlocale leaves the locale as it was, so the skip has nothing to restore. In a
    // German locale the decimal separator is a comma, and a parser that followed the locale would
    // stop at the point in "7.5".
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && setlocale(LC_NUMERIC, "de_DE") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    double value = TextToDouble("7.5");
    // The locale belongs to the whole process, so it is put back before the check and later tests
    // do not run under the German one.
    setlocale(LC_NUMERIC, savedLocale.c_str());
    EXPECT_EQ(value, 7.5);
}

TEST(DoubleToIntClamped, ClampsAndRoundsToSixDecimalsBeforeCutting)
{
    const std::pair<double, int> cases[] = {
        {3e9, INT_MAX},        {-3e9, INT_MIN},     {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN},
        {-2.5, -2},            {2.9999996, 3},      {2.9999994, 2},          {-0.9999996, -1},
        {-0.4, 0},             {0.0, 0},            {41.99, 41},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(DoubleToIntClamped(value), expected) << value;
}

// Halves go up towards positive infinity, not away from zero, so -2.5 to one digit is -2. The
// digits count from the first non-zero one: 0.0123 to two digits is 0.012. A carry may add a
// place, as 0.96 to one digit becomes 1.0. Zero and the no-value marker DBL_MAX come back
// unchanged.
TEST(RoundToSignificant, RoundsHalfUpToNDigits)
{
    struct Case {
        int n;
        double value;
        double expected;
    };
    const Case cases[] = {
        {2, 0.0123, 0.012}, {3, 100.0, 100.0},     {3, 12345.0, 12300.0}, {3, 1234.5, 1230.0},
        {1, -2.5, -2.0},    {2, 0.0, 0.0},         {1, 0.96, 1.0},        {4, 3.14159, 3.142},
        {15, 1.23456, 1.23456}, {2, DBL_MAX, DBL_MAX},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToSignificant(c.n, c.value), c.expected) << c.n << " digits of " << c.value;
}

TEST(SplitPath, CutsAtTheLastSlashOrBackslash)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* file;
        // The result is 1 when the folder part is not empty and 0 otherwise. "/case.kdf" has a
        // slash but nothing before it, so it gives 0 just like a bare file name; "dir/" gives 1
        // with an empty file name.
        int result;
    };
    const Case cases[] = {
        {"case.kdf", "", "case.kdf", 0},
        {"/case.kdf", "", "case.kdf", 0},
        {"a/b/c.kdf", "a/b", "c.kdf", 1},
        {"C:\\cases\\c.kdf", "C:\\cases", "c.kdf", 1},
        {"a/b\\c", "a/b", "c", 1},
        {"a\\b/c", "a\\b", "c", 1},
        {"dir/", "dir", "", 1},
        {"", "", "", 0},
    };
    for (const Case& c : cases) {
        // Both strings start with old text, so the cases that expect an empty part also prove that
        // the output is overwritten and not merely left alone.
        std::string folder = "old";
        std::string file = "old";
        EXPECT_EQ(SplitPath(c.path, &folder, &file), c.result) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
    // Either output may be null when the caller does not want that part; the return value does not
    // depend on it.
    std::string file;
    EXPECT_EQ(SplitPath("x/y", nullptr, &file), 1);
    EXPECT_EQ(file, "y");
    EXPECT_EQ(SplitPath("x/y", nullptr, nullptr), 1);
}

// The word is searched for as plain text, not as a whole entry of the list: "FF" counts as present
// in "MFF", but "IFF" is not in "FF" and is appended. An empty text still gets the separator
// first, giving "/FF", and even an empty word then leaves ", ". A null separator joins directly,
// and a null word changes nothing.
TEST(AppendWordIfMissing, AppendsUnlessTheTextHoldsTheWord)
{
    struct Case {
        const char* separator;
        const char* text;
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {"/", "", "FF", "/FF"},
        {"/", "FF", "IFF", "FF/IFF"},
        {"/", "FF/IFF", "FF", "FF/IFF"},
        {"/", "MFF", "FF", "MFF"}, // found as a substring
        {nullptr, "a", "b", "ab"},
        {"/", "x", nullptr, "x"},
        {", ", "", "", ", "},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string& result = AppendWordIfMissing(c.separator, text, c.word);
        // The function edits the caller's string and returns a reference to that same string, so
        // calls can be chained.
        EXPECT_EQ(&result, &text);
        EXPECT_EQ(text, c.expected) << c.text << " + " << (c.word != nullptr ? c.word : "(null)");
    }
}

// With a limit of 5, "12345" just fits and is an ordinary line, while "1234567" reports TooLong
// and holds its first five characters. An empty line is still a Line, and so is the last one
// without a newline; only the read after it gives End, with the string cleared.
TEST(ReadLimitedLine, HoldsNoMoreThanTheLimitAndSaysWhereItStopped)
{
    std::istringstream in("abc\n\n12345\n1234567\nnext\nlast");
    std::string line;
    struct Step {
        LineRead read;
        const char* line;
    } steps[] = {
        {LineRead::Line, "abc"},   {LineRead::Line, ""},      {LineRead::Line, "12345"},
        {LineRead::TooLong, "12345"}, {LineRead::Line, "next"}, {LineRead::Line, "last"},
        {LineRead::End, ""},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(ReadLimitedLine(in, line, 5), step.read) << step.line;
        EXPECT_EQ(line, step.line);
        // A too long line leaves its tail in the stream. Without this skip the next read would
        // return the remains of "1234567" instead of "next".
        if (step.read == LineRead::TooLong)
            SkipRestOfLine(in);
    }
}

// The code is n in base 26 with a as the digit 0, written without a leading zero digit. That is
// why 26 is "ba" and not "aa": 26 = 1 * 26 + 0, and 51 = 1 * 26 + 25 gives "bz".
TEST(LetterCode, OneLetterUpToZThenTwo)
{
    const std::pair<int, const char*> cases[] = {{0, "a"}, {25, "z"}, {26, "ba"}, {27, "bb"}, {51, "bz"}, {52, "ca"}};
    for (const auto& [n, expected] : cases) {
        // Room for two letters and the terminator. The question marks make a missing terminator
        // show up in the string comparison.
        char buffer[3] = {'?', '?', '?'};
        LetterCode(n, buffer);
        EXPECT_STREQ(buffer, expected) << n;
    }
}

// The return value carries three meanings: the index of a newly added reference, 10000 plus the
// index when the ply is already listed, and 9999 when nothing could be added because the ply is
// null or there is no current laminate. So plies[3], stored at index 3, gives 10003 the second
// time.
TEST_F(UtilitiesTest, PlyReferencesAreAddedOnce)
{
    Handle plies[4];
    for (Handle& ply : plies)
        ply = Create(IT_PLY);
    EXPECT_EQ(AddUniquePlyRef(plies[0]), 9999); // no current laminate
    Handle laminate = Create(IT_LAMINATE);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(AddUniquePlyRef(plies[i]), i);
    EXPECT_EQ(AddUniquePlyRef(plies[3]), 10003);
    EXPECT_EQ(AddUniquePlyRef(plies[0]), 10000);
    EXPECT_EQ(AddUniquePlyRef(nullptr), 9999);
    const Array* references = Table(laminate, VRL_PlyRefList);
    ASSERT_EQ(references->count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetHandleArrayElem(references, i), plies[i]);
}

// The 6 x 6 and 3 x 3 matrices of the current options item.
struct Rotation {
    // The matrices are flat arrays stored row by row: element (i, j) is at i * 6 + j in T and
    // Tinv, and at i * 3 + j in T3 and T3inv.
    const double* T;
    const double* T3;
    const double* Tinv;
    const double* T3inv;
};

// The pointers lead into the current options item and are not copies. A later
// SetTransformationAngle on that item changes what they show, and they must not outlive it.
Rotation CurrentRotation()
{
    Handle options = GetCurrentItem(IT_GENERAL);
    return {&At<double>(options, VRG_T), &At<double>(options, VRG_T3), &At<double>(options, VRG_T_inv),
            &At<double>(options, VRG_T3_inv)};
}

TEST_F(UtilitiesTest, RotationByZeroIsTheIdentity)
{
    ASSERT_EQ(SetTransformationAngle(0.0), 0);
    Rotation r = CurrentRotation();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(r.T[i * 6 + j], i == j ? 1.0 : 0.0) << i << j;
            EXPECT_EQ(r.Tinv[i * 6 + j], i == j ? 1.0 : 0.0) << i << j;
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(r.T3[i * 3 + j], i == j ? 1.0 : 0.0) << i << j;
    // VRG_CurrentTable holds the angle in degrees for which the item's matrices were written.
    EXPECT_EQ(At<double>(GetCurrentItem(IT_GENERAL), VRG_CurrentTable), 0.0);
}

// The cosine of pi / 2 computed in floating point is about 6e-17, not 0. Its square would pass the
// 1e-15 tolerance below, so the exact comparison of T[0] is the one that catches it. The last
// element of row 6 is c * c - s * s, here 0 - 1 = -1.
TEST_F(UtilitiesTest, RotationBy90HasExactZeroCosine)
{
    ASSERT_EQ(SetTransformationAngle(90.0), 0);
    Rotation r = CurrentRotation();
    const double row1[6] = {0, 1, 0, 0, 0, 0};
    const double row6[6] = {0, 0, 0, 0, 0, -1};
    for (int j = 0; j < 6; ++j) {
        EXPECT_NEAR(r.T[j], row1[j], 1e-15) << j;
        EXPECT_NEAR(r.T[30 + j], row6[j], 1e-15) << j;
    }
    EXPECT_EQ(r.T[0], 0.0); // c squared with c = sin 0
    EXPECT_EQ(r.T[4 * 6 + 3], 1.0); // row 5: s, c
}

TEST_F(UtilitiesTest, RotationBy30MatchesTheClosedFormAndItsInverse)
{
    ASSERT_EQ(SetTransformationAngle(30.0), 0);
    Rotation r = CurrentRotation();
    const double h = std::sqrt(3.0) / 2.0; // cos 30, sin 30 = 1/2
    // The rows are c², s², 2cs; then s², c², -2cs; then -cs, cs, c² - s². With c = h and s = 1/2
    // that makes c² = 0.75, s² = 0.25, 2cs = h, cs = h / 2 and c² - s² = 0.5. The inverse is the
    // rotation by -30, so only the terms with a single factor s change sign.
    const double T3[9] = {0.75, 0.25, h, 0.25, 0.75, -h, -h / 2.0, h / 2.0, 0.5};
    const double T3inv[9] = {0.75, 0.25, -h, 0.25, 0.75, h, h / 2.0, -h / 2.0, 0.5};
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(r.T3[k], T3[k], 1e-15) << k;
        EXPECT_NEAR(r.T3inv[k], T3inv[k], 1e-15) << k;
    }
    EXPECT_NEAR(r.T[3 * 6 + 3], h, 1e-15);   // row 4: c, -s
    EXPECT_NEAR(r.T[3 * 6 + 4], -0.5, 1e-15);
    EXPECT_NEAR(r.T[4 * 6 + 3], 0.5, 1e-15); // row 5: s, c
    // T times Tinv must be the identity. The tolerance is wider than above because each element
    // sums six rounded products.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double product = 0.0;
            for (int k = 0; k < 6; ++k)
                product += r.T[i * 6 + k] * r.Tinv[k * 6 + j];
            EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-14) << i << j;
        }
}

TEST_F(UtilitiesTest, RotationIsWrittenOnlyWhenTheAngleChanges)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    ASSERT_EQ(SetTransformationAngle(45.0), 0);
    At<double>(options, VRG_T) = 42.0; // marks whether the matrix is written again
    ASSERT_EQ(SetTransformationAngle(45.0), 0);
    EXPECT_EQ(At<double>(options, VRG_T), 42.0);
    ASSERT_EQ(SetTransformationAngle(-45.0), 0);
    EXPECT_EQ(At<double>(options, VRG_CurrentTable), -45.0);
    // After -45 the item holds other matrices, so 45 must be written again even though it was
    // asked for before. T[0] is then c² = 0.5, which also replaces the marker 42.
    ASSERT_EQ(SetTransformationAngle(45.0), 0); // a kept angle, another one in place
    EXPECT_NEAR(At<double>(options, VRG_T), 0.5, 1e-15);

    // Another case's options item has its own matrices.
    CreateStoreItem(IT_CASE);
    // The new case brings its own current options item. The last angle asked for was 45 as well,
    // so a check against that angle alone would leave this item unwritten; the comparison has to
    // use the angle stored in the item itself.
    Handle other = GetCurrentItem(IT_GENERAL);
    ASSERT_NE(other, options);
    ASSERT_EQ(SetTransformationAngle(45.0), 0);
    EXPECT_NEAR(At<double>(other, VRG_T), 0.5, 1e-15);
    EXPECT_EQ(At<double>(other, VRG_CurrentTable), 45.0);

    ClearCurrentItem(IT_CASE);
    EXPECT_EQ(SetTransformationAngle(60.0), 0); // nowhere to write
}

// The kept terms of an angle are found again whatever was asked for in
// between, among more angles than the lookup remembers; an angle equal to a
// kept one (-0 after 0) takes that one's terms; freed terms are made anew.
TEST_F(UtilitiesTest, KeptRotationsAreFoundAgainAmongManyAngles)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    // Sets the angle and returns a copy of the resulting matrices: 36 values each from T and Tinv,
    // then 9 each from T3 and T3inv, 90 in total. Copies are needed because the next angle
    // overwrites the item.
    auto written = [options](double angle) {
        EXPECT_EQ(SetTransformationAngle(angle), 0);
        std::vector<double> values;
        for (int var : {VRG_T, VRG_T_inv})
            values.insert(values.end(), &At<double>(options, var), &At<double>(options, var) + 36);
        for (int var : {VRG_T3, VRG_T3_inv})
            values.insert(values.end(), &At<double>(options, var), &At<double>(options, var) + 9);
        return values;
    };
    // The angles run from -150 to 142.5. Multiples of 7.5 are exact in binary, so the one at index
    // 20 is exactly 0.
    std::vector<double> angles;
    for (int k = 0; k < 40; ++k)
        angles.push_back(-150.0 + 7.5 * k);
    std::vector<std::vector<double>> first;
    for (double angle : angles)
        first.push_back(written(angle));
    // Comparing bytes is stricter than ==, which treats 0.0 and -0.0 as equal. Kept terms must
    // give back the very same values, signs of zero included.
    auto sameBits = [](const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    // The first pass goes backwards. The other two step by 7, which has no common factor with 40,
    // so they visit every angle once in a scattered order: 0, 7, 14, ..., 35, 2 and so on. The
    // last pass starts with the kept terms freed and must compute identical bits.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 2)
            FreeRotationNodes();
        for (size_t n = 0; n < angles.size(); ++n) {
            const size_t i = pass == 0 ? angles.size() - 1 - n : (n * 7) % angles.size();
            EXPECT_TRUE(sameBits(written(angles[i]), first[i])) << "pass " << pass << ", " << angles[i];
        }
    }
    const size_t zero = 20;
    ASSERT_EQ(angles[zero], 0.0);
    // Puts another angle in place so that -0.0 really causes a write. Terms computed afresh from
    // -0.0 would carry a sine of -0.0, and the byte comparison would show the different sign.
    written(45.0);
    EXPECT_TRUE(sameBits(written(-0.0), first[zero]));
}

TEST_F(UtilitiesTest, RotationLeavesAnItemOfAnotherTypeInTheOptionsSlotAlone)
{
    // The current-item list takes any item in any slot; a small item there
    // must not be written as if it were the options item.
    Handle stranger = CreateStoreItem(IT_LOADING);
    ASSERT_NE(stranger, nullptr);
    // The test only means something while the loading item is the smaller one: writing matrices at
    // the options item's offsets would then run past its end.
    ASSERT_LT(ItemTypes[IT_LOADING].itemSize, ItemTypes[IT_GENERAL].itemSize);
    SetItemStringVar(VRD_Name, stranger, "Load");
    SetCurrentItemRaw(IT_GENERAL, stranger);
    EXPECT_EQ(SetTransformationAngle(33.0), 0);
    EXPECT_STREQ(GetItemStringVar(VRD_Name, stranger), "Load");
    EXPECT_EQ(GetCurrentItem(IT_GENERAL), stranger);
}

// A scratch folder with the sub-folders "b", "A" and "c" and a file; the
// process's working folder is restored afterwards.
class FolderTest : public StoreTest {
protected:
    // The working folder and the settings are saved before anything that can fail, because
    // GoogleTest runs TearDown even after a fatal failure in here.
    void SetUp() override
    {
        StoreTest::SetUp();
        savedWorkingFolder_ = fs::current_path();
        savedSettings_ = AppSettings;
        char pattern[] = "/tmp/korvan_folders_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // mkdtemp has replaced the X characters in the pattern with the real name. Resolving
        // symbolic links makes folder_ comparable with fs::current_path(), which would otherwise
        // differ where /tmp is a link.
        folder_ = fs::canonical(pattern).string();
        for (const char* name : {"b", "A", "c"})
            fs::create_directory(folder_ + "/" + name);
        std::ofstream(folder_ + "/f.kdf") << "[case]\n";
        savedKind_ = CurrentFolderKind;
    }

    // The process leaves the scratch folder before the folder is removed, and the base fixture is
    // taken down last.
    void TearDown() override
    {
        CurrentFolderKind = savedKind_;
        AppChangeDir(savedWorkingFolder_.c_str());
        AppSettings = savedSettings_;
        fs::remove_all(folder_);
        StoreTest::TearDown();
    }

    // Copies the strings out of the current options item, so a list fetched earlier is not
    // affected by a later refresh.
    static std::vector<std::string> DirList()
    {
        std::vector<std::string> entries;
        const Array* list = Table(GetCurrentItem(IT_GENERAL), VRG_DirList);
        for (int i = 0; i < list->count; ++i)
            entries.emplace_back(GetStringArrayElem(list, i));
        return entries;
    }

    std::string folder_;

private:
    std::string savedWorkingFolder_;
    SettingsRecord savedSettings_;
    // Stays at 2 if SetUp stops early, so TearDown still has a defined kind to restore.
    int savedKind_ = 2;
};

// Each folder kind has its own root, and ".." is left out when the working folder is that root.
// Kind 0 is rooted in DataBankDir, here the folder itself, so no parent is offered; kind 1 is
// rooted in CompanyCaseDir, which lies elsewhere, so it is. Kind 2 offers the parent too and ends
// with "/". The sub-folders are sorted without regard to case, and the file f.kdf does not appear.
TEST_F(FolderTest, DirListOffersTheParentOnlyBelowTheRootOfTheFolderKind)
{
    ASSERT_EQ(AppChangeDir(folder_.c_str()), 0);
    // The trailing slash is deliberate: the root must still be recognised as the working folder,
    // which has none.
    AppSettings.DataBankDir = folder_ + "/";
    AppSettings.CompanyCaseDir = "/elsewhere";
    struct Case {
        int kind;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {2, {"..", "A", "b", "c", "/"}},
        {0, {"A", "b", "c"}},
        {1, {"..", "A", "b", "c"}},
    };
    for (const Case& c : cases) {
        CurrentFolderKind = c.kind;
        RefreshDirList();
        EXPECT_EQ(DirList(), c.expected) << "kind " << c.kind;
    }
    // The comparison with the root folder counts letter case.
    std::string upper = folder_;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& ch : upper)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    AppSettings.DataBankDir = upper;
    CurrentFolderKind = 0;
    RefreshDirList();
    EXPECT_EQ(DirList(), (std::vector<std::string>{"..", "A", "b", "c"}));

    // Nothing lies above "/".
    ASSERT_EQ(AppChangeDir("/"), 0);
    CurrentFolderKind = 2;
    RefreshDirList();
    // The contents of "/" differ between machines, so only the closing "/" and the absence of the
    // dot entries are checked.
    std::vector<std::string> rootList = DirList();
    ASSERT_FALSE(rootList.empty());
    EXPECT_EQ(rootList.back(), "/");
    for (const std::string& entry : rootList) {
        EXPECT_NE(entry, "..");
        EXPECT_NE(entry, ".");
    }
}

TEST_F(FolderTest, SelectingAFolderKindEntersItsFolderAndKeepsTheCase)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    Handle startup = CurrentCase;
    SetText(options, VRG_UserDir, folder_.c_str());
    SetText(options, VRG_CompanyDir, (folder_ + "/missing").c_str());
    // Starting from kind 0 makes the switch to 2 visible.
    CurrentFolderKind = 0;

    // A successful switch changes the kind, the process's working folder, VRG_CurrentDir and the
    // sub-folder list together, and leaves the current case alone. The failing calls further down
    // must change none of those they check.
    SelectWorkDirectoryKind(2, nullptr);
    EXPECT_EQ(CurrentFolderKind, 2);
    EXPECT_EQ(fs::current_path().string(), folder_);
    EXPECT_STREQ(Text(options, VRG_CurrentDir), folder_.c_str());
    EXPECT_STREQ(Text(options, VRG_UserDir), folder_.c_str());
    EXPECT_EQ(DirList(), (std::vector<std::string>{"..", "A", "b", "c", "/"}));
    EXPECT_EQ(CurrentCase, startup);

    SelectWorkDirectoryKind(1, nullptr); // cannot be entered: the kind stays
    EXPECT_EQ(CurrentFolderKind, 2);
    EXPECT_EQ(fs::current_path().string(), folder_);
    EXPECT_EQ(CurrentCase, startup);

    SelectWorkDirectoryKind(0, nullptr); // no data bank folder set
    SelectWorkDirectoryKind(3, nullptr);
    EXPECT_EQ(CurrentFolderKind, 2);
    EXPECT_EQ(CurrentCase, startup);
}

// The text a dump wrote to a temporary file, line by line.
std::vector<std::string> DumpLines(void (*dump)(FILE*))
{
    FILE* file = tmpfile();
    dump(file);
    rewind(file);
    std::vector<std::string> lines;
    char line[4096];
    while (fgets(line, sizeof line, file) != nullptr) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    fclose(file);
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& text : lines)
        if (text == line)
            return true;
    return false;
}

// Lives at namespace scope because the lambdas handed to DumpLines cannot capture a local item.
Handle dumpedItem = nullptr;

TEST_F(UtilitiesTest, DumpItemWritesEveryVariableWithItsValue)
{
    dumpedItem = Create(IT_PLY, "Carbon", VRP_Name);
    At<double>(dumpedItem, VRP_t) = 0.125;
    At<int>(dumpedItem, VRP_Physical) = 4;
    Array* table = Table(dumpedItem, VRP_DoubleTbl);
    SetDoubleArrayElem(0, table, 1.5);
    // DBL_MAX stands for no value in a table element as well and is dumped as "-", which the "[1]
    // -" line below checks.
    SetDoubleArrayElem(1, table, DBL_MAX);
    std::vector<std::string> lines = DumpLines([](FILE* file) { DumpItem(dumpedItem, file); });
    ASSERT_FALSE(lines.empty());
    // Only the start of the header is compared, since what follows "at: " varies from run to run.
    EXPECT_EQ(lines[0].rfind("Item IT_PLY Dump at: ", 0), 0u) << lines[0];
    // Builds the expected line: the name right-aligned in 28 columns, the value padded on the
    // right to 46. The padding matters because HasLine compares whole lines, trailing blanks
    // included.
    auto line = [](const char* name, const char* value) {
        char text[256];
        snprintf(text, sizeof text, "%28s : %-46s", name, value);
        return std::string(text);
    };
    EXPECT_TRUE(HasLine(lines, line("VRP_Name", "Carbon")));
    EXPECT_TRUE(HasLine(lines, line("VRP_t", "0.125")));
    EXPECT_TRUE(HasLine(lines, line("VRP_nu_12", "-")));
    EXPECT_TRUE(HasLine(lines, line("VRP_Physical", "4")));
    EXPECT_TRUE(HasLine(lines, line("VRP_DoubleTbl", "[0] 1.5")));
    EXPECT_TRUE(HasLine(lines, line("VRP_DoubleTbl", "[1] -")));
    EXPECT_TRUE(HasLine(lines, line("VRP_Nominal", "-")));
    EXPECT_TRUE(HasLine(lines, line("VRP_Keys", "(NULL)")));
    // One line per plain variable, one per table element, one per empty table.
    size_t expected = 1;
    // The variable list ends with -1. The count starts at 1 for the header, and VRP_DoubleTbl adds
    // 2 because two elements were set above.
    for (int i = 0; GetIntArrayElem(ItemTypes[IT_PLY].varList, i) != -1; ++i)
        expected += GetIntArrayElem(ItemTypes[IT_PLY].varList, i) == VRP_DoubleTbl ? 2 : 1;
    EXPECT_EQ(lines.size(), expected);
}

// The second argument is the indent of the top item, and each level below adds 5: from 2 the lines
// stand at 2, 7 and 12. From 47 the third level would be at 57 and is held at 50.
TEST_F(UtilitiesTest, DumpTreeIndentsEachLevelByFiveUpToFifty)
{
    dumpedItem = Create(IT_LAMINATE, "L", VRL_Name);
    Handle layer = Create(IT_LAYER);
    Handle result = Create(IT_LAYRES);
    std::vector<std::string> lines = DumpLines([](FILE* file) { DumpItemTree(dumpedItem, 2, 0, file); });
    auto line = [](int indent, const char* type, Handle item) {
        char text[256];
        snprintf(text, sizeof text, "%s%-15s%p", std::string(indent, ' ').c_str(), type, static_cast<void*>(item));
        return std::string(text);
    };
    EXPECT_EQ(lines, (std::vector<std::string>{line(2, "IT_LAMINATE", dumpedItem), line(7, "IT_LAYER", layer),
                                              line(12, "IT_LAYRES", result)}));
    lines = DumpLines([](FILE* file) { DumpItemTree(dumpedItem, 47, 0, file); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], line(50, "IT_LAYRES", result));
    // With the third argument set to 1, an item's full dump follows its tree line, so the
    // laminate's dump header is the second line.
    lines = DumpLines([](FILE* file) { DumpItemTree(dumpedItem, 0, 1, file); });
    EXPECT_EQ(lines[1].rfind("Item IT_LAMINATE Dump at: ", 0), 0u);
}

} // namespace
