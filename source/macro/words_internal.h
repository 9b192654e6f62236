// The vocabulary of report macros that reads the case: attribute keywords and
// their variables, the fixed word lists of the choice keywords, the text form
// of a variable's value, the object loops and the calculator built-ins.
//
// Used only inside source/macro (the keyword tables and their handlers) and by
// the tests of this folder.
#pragma once

#include "store/store.h"

#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Attribute keywords (attributes.cpp)
// ---------------------------------------------------------------------------

// One attribute keyword ("ply.") and the prefix of its variables ("VRP").
struct MacroAttributeRow {
    const char* keyword;
    const char* prefix;
};
constexpr int MACRO_ATTRIBUTE_ROWS = 56;
extern const MacroAttributeRow MacroAttributeRows[MACRO_ATTRIBUTE_ROWS];

// The variable that the attribute text names for the attribute keyword
// (matched without letter case): prefix + "_" + attribute, looked up without
// letter case. -1 for a keyword that is no attribute keyword, an empty
// attribute or a name that no variable has.
int AttributeVariable(const char* keyword, const char* attribute);

// The variable of an object-prefixed name ("laminate.h" gives VRL_h): the
// first prefix of the short prefix table that begins the text selects the
// variable prefix; -1 when none fits or no variable has the name.
int AttributeToVariable(const char* text);

// How the word of a choice keyword becomes its node argument.
enum MacroWordArgKind : int {
    MWA_INT = 0,       // one integer argument
    MWA_DOUBLE = 1,    // one double argument
    MWA_INT0_DOUBLE = 2, // an integer 0, then the double code (loadres.)
    MWA_NONE = 3,      // the word adds nothing
};

// One word of a choice keyword and its code.
struct MacroWord {
    const char* word;
    int code;
};

// The word list of one choice keyword ("adhesive.", "loadres.", ...).
struct MacroWordList {
    const char* keyword;
    const MacroWord* words;
    int wordCount;
    int argKind;         // MacroWordArgKind
    bool foldCase;       // the attribute is lower-cased before the comparison
    bool otherWordsPass; // an unlisted word compiles and adds nothing
};

// The word list of the keyword (exact, lower-case keyword), or null.
const MacroWordList* FindMacroWordList(const char* keyword);

// The code of the word in the list (letter case as the list says), or -1 when
// the word is not listed.
int LookupMacroWord(const MacroWordList* list, const char* word);

// ---------------------------------------------------------------------------
// Value texts (valuetext.cpp)
// ---------------------------------------------------------------------------

// Formats a double (already in the user's unit) with a number format given in
// macro text; returns false when the format cannot be used for one double.
using MacroNumberFormatter = bool (*)(const char* format, double value, std::string& text);

// The printed form of a variable of the current item of its owner type, with
// its evaluator run first when the value is undefined. Doubles: the undefined
// value gives `undefinedMark` when it is set, else TXI_RCLA_UNDEFINED; DBL_INF
// TXI_RCLA_INFINITE; RF_CRIT TXI_RCLA_RFCRITICAL; any other value is converted
// into the user's unit of its quantity and written with `numberFormat` through
// `formatter` when both are set, else with the quantity's own format. Ints:
// the text of the code for a text-code variable, else "%d". Text-code tables:
// the texts joined by ";"; other int tables give the empty text. Texts: the
// text (empty when unset). Times: the time text. Returns 1 with `text` set, 0
// for a kind that has no text form (or a format the formatter refused).
int MacroVariableText(int var, const char* numberFormat, const char* undefinedMark,
                      MacroNumberFormatter formatter, std::string& text);

// ---------------------------------------------------------------------------
// Object loops (loops.cpp)
// ---------------------------------------------------------------------------

// The loops, one per `for.` word, in the order of the statement table.
enum MacroLoopId : int {
    LOOP_ANGLE, LOOP_ALLLAMINATE, LOOP_BJOINT, LOOP_BJOINTX1, LOOP_BLOAD, LOOP_COORD_1, LOOP_COORD_2,
    LOOP_STIFFENER_Y, LOOP_CROSSEC, LOOP_PANEL, LOOP_PANELBCOND, LOOP_PANELSTIFFAXIAL, LOOP_PANELSTIFFRING,
    LOOP_CYLINDER, LOOP_CYLBCOND, LOOP_CYLSEGMENT, LOOP_CYLSTIFFAXIAL, LOOP_CYLSTIFFRING, LOOP_CYLLOAD,
    LOOP_DESCRIT, LOOP_DIRECTION, LOOP_DROPX1, LOOP_ENVIRON, LOOP_FAILUREFUNC, LOOP_FASTENER,
    LOOP_FEDATAPOINT, LOOP_FEIMPORT, LOOP_FESY, LOOP_FESZ, LOOP_FIBER, LOOP_FRACTION, LOOP_LAMINATE,
    LOOP_LAMSEN, LOOP_STRENGTH, LOOP_JLOAD, LOOP_LAYER, LOOP_LAYERINTERFACE, LOOP_LOAD, LOOP_LOADPAR,
    LOOP_MATREF, LOOP_MATRIX, LOOP_MJOINT, LOOP_NTHETA, LOOP_PLATE, LOOP_PLATELOAD, LOOP_PLY, LOOP_PLYEVAL,
    LOOP_PLYENV, LOOP_PROBABVAR, LOOP_PROBABRESVAR, LOOP_SELECT, LOOP_STRENGTHSET, LOOP_TABLEVAR,
    MACRO_LOOP_COUNT
};
static_assert(MACRO_LOOP_COUNT == 53, "one loop per for. word");

// Index slots: 0 to 48 are the kinds that `index.` reads; the loops over
// panels, boundary conditions, cylinders, cylinder loads and material
// references keep slots of their own after them.
enum MacroLoopSlot : int {
    SLOT_PLY = 0, SLOT_ANGLE = 1, SLOT_LAYER = 2, SLOT_LAMINATE = 3, SLOT_SELECT = 4, SLOT_LOAD = 5,
    MACRO_LOOP_KIND_COUNT = 49,
    SLOT_PANEL = MACRO_LOOP_KIND_COUNT, SLOT_PANELBCOND, SLOT_CYLINDER, SLOT_CYLBCOND, SLOT_CYLLOAD,
    SLOT_MATREF, MACRO_LOOP_SLOT_COUNT
};

// The lists a run of a macro walks besides the case's own objects.
struct MacroLoopLists {
    const Array* chosenIds = nullptr; // the variables chosen by the last selectend (for.select)
};

// The loop positions of one macro run. A children loop keeps the item it
// stands on, so that the next pass moves to the following sibling instead of
// counting from the first child again.
struct MacroLoopState {
    int index[MACRO_LOOP_SLOT_COUNT];
    Handle cursor[MACRO_LOOP_SLOT_COUNT];
    int tableVar = -1;                 // variable of the running for.tablevar
    Handle plyEnvPly = nullptr;        // for.plyenv: the ply and its environment at the start
    double plyEnvTemp = 0.0, plyEnvMoist = 0.0;
    Handle strengthSetEnv = nullptr;   // for.strengthset: the environment set and its name at the start
    std::string strengthSetName;
    std::vector<std::string> visitedInterfaces; // for.layerinterface: "top\nbottom" pairs seen
    MacroLoopLists lists;
};

// Puts every index to its start value: -1 for ply, angle, layer, laminate,
// load, select and material reference, 0 for the others.
void ResetMacroLoopState(MacroLoopState& state);

// The index of a loop kind (0 to 48) as `index.` reads it: -1 for the kinds 11
// and 12, above 48 or below 0; 0 for kind 21.
int GetLoopIndex(const MacroLoopState& state, int kind);

// The loop kind of a loop word of `index.` ("ply" 0 ... "cylindersegment"
// 48), or -1 for a word that names no kind.
int FindLoopKind(const char* word);

// The loop of a `for.`/`forend.` word ("laminate" gives LOOP_LAMINATE), -1
// when there is none.
int FindMacroLoop(const char* word);

// Starts a loop: prepares its first object and answers 1 (run the block), 0
// (nothing to walk: skip it) or -1 (the run ends).
int MacroLoopStart(MacroLoopState& state, int loop);

// Advances a loop past its last pass: answers 1 (run the block again) or 0
// (the loop is over; its index is then -1, except for plyenv, strengthset
// and tablevar), or -1 (the run ends).
int MacroLoopNext(MacroLoopState& state, int loop);

// The laminate angle and ply angle helpers of the loops.
void SetPlyAngle(double angle);
void SetLamAngle(double angle);
// Clears the current load result items (and their children).
void ClearLoadResultItems();

// ---------------------------------------------------------------------------
// Calculator built-ins without arguments and calculations at an angle
// (predicates.cpp)
// ---------------------------------------------------------------------------

// A word that asks about (or converts) the current objects: 1 or 0.
struct MacroPredicateRow {
    const char* word;
    int (*test)();
};
constexpr int MACRO_PREDICATE_ROWS = 32;
extern const MacroPredicateRow MacroPredicateRows[];

// A word that computes the current laminate or ply at an angle (degrees) and
// answers 1 when the calculation was made.
struct MacroAngleCalcRow {
    const char* word;
    int (*calc)(double theta);
};
constexpr int MACRO_ANGLE_CALC_ROWS = 9;
extern const MacroAngleCalcRow MacroAngleCalcRows[];

// The row of the word, or -1.
int FindMacroPredicate(const char* word);
int FindMacroAngleCalc(const char* word);
