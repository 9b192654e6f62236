// Attribute keywords of report macros: which variable an attribute names, and
// the fixed word lists of the keywords that choose a related object or a code.
#include "macro/words_internal.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

// Turns the words of report macro keywords into variable ids and integer codes by searching
// constant tables from top to bottom. Two functions join a table prefix and an attribute into a
// variable name and return what GetVarId answers. Choice words take two steps: FindMacroWordList
// picks the list by keyword, then LookupMacroWord searches that list for the word. A search that
// finds nothing ends in -1 or a null list.
const MacroAttributeRow MacroAttributeRows[MACRO_ATTRIBUTE_ROWS] = {
    {"beam.", "VRB"},           {"bloadmulti.", "VRBU"},    {"bjoint.", "VRJ"},
    {"bjointlrspres.", "VRJR"}, {"bjointmulti.", "VRJM"},   {"bload.", "VRB"},
    {"case.", "VRC"},           {"crossec.", "VRCS"},       {"panel.", "VRCT"},
    {"panelbcond.", "VRBC"},    {"cylinder.", "VRSH"},      {"cylload.", "VRLC"},
    {"cylbcond.", "VRBC"},      {"descrit.", "VRDC"},       {"deslayup.", "VRDL"},
    {"desspec.", "VRDS"},       {"dropres.", "VROR"},       {"envelope.", "VRE"},
    {"environ.", "VRTM"},       {"feimport.", "VRIM"},      {"fesresult.", "VRFR"},
    {"fiber.", "VRFI"},         {"fx.", "VRX"},             {"gen.", "VRG"},
    {"jload.", "VRJL"},         {"laminate.", "VRL"},       {"lamstrength.", "VRSA"},
    {"lamsen.", "VRLS"},        {"ldropoff.", "VRLO"},      {"layer.", "VRY"},
    {"layerinterface.", "VRPI"}, {"load.", "VRD"},          {"matref.", "VRLR"},
    {"matrix.", "VRMA"},        {"mdiff.", "VRMT"},         {"mdist.", "VRMD"},
    {"micromech.", "VRPM"},     {"mjoint.", "VRMJ"},        {"mjointload.", "VRCL"},
    {"mjointfast.", "VRCF"},    {"mjointres.", "VRCR"},     {"mjointmulti.", "VRCM"},
    {"moistres.", "VRMO"},      {"mply.", "VRMR"},          {"mswres.", "VRMS"},
    {"multiplateres.", "VRTU"}, {"notch.", "VRLN"},         {"probabres.", "VRPB"},
    {"plate.", "VRT"},          {"plateload.", "VRTL"},     {"ply.", "VRP"},
    {"plyeval.", "VRPE"},       {"plyenv.", "VRPV"},        {"plystress.", "VRS"},
    {"stiffener.", "VRTB"},     {"tdist.", "VRTD"},
};

namespace {

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one string has ended here, so this is true only when both have: "ply" against
    // "ply." compares the terminator with the dot and fails.
    return *a == *b;
}

// The object prefixes of the names that keywords such as `!.` take, tried in
// this order (the first prefix that begins the text wins).
struct ShortPrefix {
    // The closing dot is part of the prefix and keeps "plate." from matching a text that begins
    // with "plateload.".
    const char* object;
    const char* variable;
};
constexpr ShortPrefix ShortPrefixes[] = {
    {"ply.", "vrp_"},         {"plystress.", "vrs_"}, {"case.", "vrc_"},      {"envelope.", "vre_"},
    {"jload.", "vrjl_"},      {"laminate.", "vrl_"},  {"lamsen.", "vrls_"},   {"lamstrength.", "vrsa_"},
    {"layer.", "vry_"},       {"load.", "vrd_"},      {"matref.", "vrlr_"},   {"gen.", "vrg_"},
    {"desspec.", "vrds_"},    {"descrit.", "vrdc_"},  {"deslayup.", "vrdl_"}, {"fx.", "vrx_"},
    {"plate.", "vrt_"},       {"plateload.", "vrtl_"}, {"plyeval.", "vrpe_"}, {"beam.", "vrb_"},
};

} // namespace

// The keyword must equal a whole row, in upper or lower case, and the attribute is passed on as
// written: "Layer." with "x" asks GetVarId for "VRY_x".
int AttributeVariable(const char* keyword, const char* attribute)
{
    // An empty attribute is refused, since it would leave a bare prefix such as "VRP_" as the
    // name.
    if (keyword == nullptr || attribute == nullptr || *attribute == '\0')
        return -1;
    for (const MacroAttributeRow& row : MacroAttributeRows)
        if (EqualNoCase(row.keyword, keyword))
            return GetVarId((std::string(row.prefix) + "_" + attribute).c_str());
    return -1;
}

// Swaps a known prefix for the variable one: "layer.x" becomes "vry_x". Unlike AttributeVariable
// it respects case, so "Layer.x" gives -1, and it lets an empty attribute through, so "ply." asks
// for "vrp_".
int AttributeToVariable(const char* text)
{
    if (text == nullptr)
        return -1;
    for (const ShortPrefix& prefix : ShortPrefixes) {
        size_t length = std::strlen(prefix.object);
        if (std::strncmp(text, prefix.object, length) == 0)
            return GetVarId((std::string(prefix.variable) + (text + length)).c_str());
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Word lists of the choice keywords
// ---------------------------------------------------------------------------

namespace {

// Codes are not unique across lists: 16 is "layer1" here and "adhesive1" in BjointWords, and 19 is
// "laminate1" or "flange1". A code has to be read together with the keyword it came from.
constexpr MacroWord AdhesiveWords[] = {{"layer1", 16}, {"layer2", 17}, {"layer3", 18}};
constexpr MacroWord AnalyseWords[] = {
    {"layerdropoff", 0}, {"bjointloadresp", 1}, {"bjointfailure", 2}, {"platelrsp", 3}};
constexpr MacroWord MetalSwWords[] = {{"face", 1}, {"core", 2}, {"corematerial", 3}, {"bottomface", 4}};
constexpr MacroWord BjointWords[] = {
    {"laminate1", 19}, {"laminate2", 20}, {"laminate3", 21}, {"adhesive1", 16}, {"adhesive2", 17}};
constexpr MacroWord LaminateWords[] = {{"laminate1", 19}, {"laminate2", 20}, {"laminate3", 21}};
constexpr MacroWord StiffenerWords[] = {{"flange1", 19}, {"flange2", 20}, {"web", 21}};
constexpr MacroWord BloadWords[] = {{"default", 0}};
constexpr MacroWord FeImportSelectWords[] = {{"laminate", 0}, {"dplaminate", 1}};
// Capitals count in this list, so it must not be folded: "E" would be turned into "e", which
// matches no entry.
constexpr MacroWord FeImportSortWords[] = {
    {"E", 0}, {"N", 1},  {"RF", 2}, {"f1", 3}, {"f2", 4},  {"f3", 5},         {"m1", 6},         {"m2", 7},
    {"m3", 8}, {"q1", 9}, {"q2", 10}, {"L", 11}, {"I", 12}, {"ascending", 13}, {"descending", 14}};
constexpr MacroWord FailureResWords[] = {{"fpf", 0}, {"dlf", 1}, {"fpfw", 2}, {"dlfw", 3},
                                         {"wrn", 4}, {"msfsb", 5}, {"mswb", 6}, {"ilss", 7}};
constexpr MacroWord LoadPartWords[] = {{"variable", 0}, {"constant", 1}};
// Three blocks of twelve in the same order, so a code is 12 times the block plus the place in it:
// "const_mech" is 12 + 5 = 17 and "res_mech" is 24 + 5 = 29.
constexpr MacroWord LoadResWords[] = {
    {"var_act", 0},         {"var_actstrain", 1},    {"var_int", 2},          {"var_int_free", 3},
    {"var_int_res", 4},     {"var_mech", 5},         {"var_moist", 6},        {"var_moist_free", 7},
    {"var_moist_res", 8},   {"var_temp", 9},         {"var_temp_free", 10},   {"var_temp_res", 11},
    {"const_act", 12},      {"const_actstrain", 13}, {"const_int", 14},       {"const_int_free", 15},
    {"const_int_res", 16},  {"const_mech", 17},      {"const_moist", 18},     {"const_moist_free", 19},
    {"const_moist_res", 20}, {"const_temp", 21},     {"const_temp_free", 22}, {"const_temp_res", 23},
    {"res_act", 24},        {"res_actstrain", 25},   {"res_int", 26},         {"res_int_free", 27},
    {"res_int_res", 28},    {"res_mech", 29},        {"res_moist", 30},       {"res_moist_free", 31},
    {"res_moist_res", 32},  {"res_temp", 33},        {"res_temp_free", 34},   {"res_temp_res", 35}};
constexpr MacroWord ObjectCountWords[] = {{"loadings", 22}};
constexpr MacroWord PlateSelectWords[] = {{"laminate", 1}, {"stiffener", 2}};
constexpr MacroWord SelectLamWords[] = {{"normal", 0}, {"theta", 1}, {"all", 2}, {"plam", 3}};
constexpr MacroWord SelectWords[] = {{"value", 0}, {"text", 1}, {"unit", 2}, {"id", 3}};

// Yields two initialisers, the array and its length, so a word added to a list is counted without
// further edits. It needs a real array, as std::size does not accept a pointer.
#define WORDS(list) list, static_cast<int>(std::size(list))
constexpr MacroWordList WordLists[] = {
    {"adhesive.", WORDS(AdhesiveWords), MWA_INT, false, false},
    {"analyse.", WORDS(AnalyseWords), MWA_INT, false, false},
    {"metalswselect.", WORDS(MetalSwWords), MWA_INT, false, false},
    {"bjointselect.", WORDS(BjointWords), MWA_INT, false, false},
    {"crossecselect.", WORDS(LaminateWords), MWA_INT, false, false},
    {"mjointselect.", WORDS(LaminateWords), MWA_INT, false, false},
    {"stiffenerselect.", WORDS(StiffenerWords), MWA_INT, false, false},
    {"bloadselect.", WORDS(BloadWords), MWA_NONE, false, false},
    {"feimportselect.", WORDS(FeImportSelectWords), MWA_INT, false, true},
    {"feimportsort.", WORDS(FeImportSortWords), MWA_INT, false, false},
    {"failureres.", WORDS(FailureResWords), MWA_DOUBLE, true, false},
    {"loadpart.", WORDS(LoadPartWords), MWA_DOUBLE, true, false},
    {"loadres.", WORDS(LoadResWords), MWA_INT0_DOUBLE, true, false},
    {"objectcount.", WORDS(ObjectCountWords), MWA_INT, false, false},
    {"panelselect.", WORDS(PlateSelectWords), MWA_INT, false, false},
    {"plateselect.", WORDS(PlateSelectWords), MWA_INT, false, false},
    {"selectlam.", WORDS(SelectLamWords), MWA_INT, false, false},
    {"select.", WORDS(SelectWords), MWA_INT, false, false},
};
#undef WORDS

} // namespace

// Compares the whole keyword with its dot and its case, so "select." and "selectlam." stay apart
// and "Select." finds nothing. The result points into the constant table: it stays valid for the
// whole run and must not be freed.
const MacroWordList* FindMacroWordList(const char* keyword)
{
    if (keyword == nullptr)
        return nullptr;
    for (const MacroWordList& list : WordLists)
        if (std::strcmp(list.keyword, keyword) == 0)
            return &list;
    return nullptr;
}

// A found word may have code 0, as "value" does in SelectWords, so callers must test for a
// negative result, not for zero.
int LookupMacroWord(const MacroWordList* list, const char* word)
{
    if (list == nullptr || word == nullptr)
        return -1;
    std::string compared = word;
    // Only the given word is folded, not the table entries, so a list with foldCase needs
    // lower-case words to match at all.
    if (list->foldCase)
        for (char& c : compared)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int n = 0; n < list->wordCount; ++n)
        if (compared == list->words[n].word)
            return list->words[n].code;
    return -1;
}
