// The two keyword tables of the macro language: the statement table, active at
// the top level of a macro, and the calculator table, active between "(" and
// ")". Rows are tried in this order and the first match wins, so the order is
// part of the language. Rows whose words are not built yet compile with
// CompileProvisionalWord and do nothing; their comment names the family.
#include "macro/macro_internal.h"

// provisional: the rows marked with a family compile to nothing until the
// words of that family are built.
namespace {

int RunAppendNext(MacroContext* ctx)
{
    ctx->append = true;
    return 0;
}

} // namespace

const MacroKeyword MacroStatementTable[] = {
    {";", CompileSemicolon, RunSemicolon},
    {"\n", CompileSemicolon, RunNewline},
    {"\"", CompileString, RunPrintText},
    {"+", nullptr, RunAppendNext},
    {"(", CompileParenthesis, nullptr},
    {"adhesive.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"align.right", CompileProvisionalWord, nullptr}, // layout, format and output
    {"analyse.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"beam.", CompileProvisionalWord, nullptr}, // object attributes
    {"bloadmulti.", CompileProvisionalWord, nullptr}, // object attributes
    {"blockend.suspend", CompileProvisionalWord, nullptr}, // layout, format and output
    {"block.suspend", CompileProvisionalWord, nullptr}, // layout, format and output
    {"blockend", CompileProvisionalWord, nullptr}, // layout, format and output
    {"block", CompileProvisionalWord, nullptr}, // layout, format and output
    {"bjoint.", CompileProvisionalWord, nullptr}, // object attributes
    {"bjointselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"bjointlrspres.", CompileProvisionalWord, nullptr}, // object attributes
    {"bjointmulti.", CompileProvisionalWord, nullptr}, // object attributes
    {"bload.", CompileProvisionalWord, nullptr}, // object attributes
    {"bloadselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"case.", CompileProvisionalWord, nullptr}, // object attributes
    {"casedump", CompileProvisionalWord, nullptr}, // layout, format and output
    {"color.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"conversion.", CompileConversion, RunPrintConversion},
    {"crossec.", CompileProvisionalWord, nullptr}, // object attributes
    {"crossecselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"panel.", CompileProvisionalWord, nullptr}, // object attributes
    {"panelbcond.", CompileProvisionalWord, nullptr}, // object attributes
    {"panelselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"cylinder.", CompileProvisionalWord, nullptr}, // object attributes
    {"cylload.", CompileProvisionalWord, nullptr}, // object attributes
    {"cylbcond.", CompileProvisionalWord, nullptr}, // object attributes
    {"data.", CompileProvisionalWord, nullptr}, // plots and graphs
    {"descrit.", CompileProvisionalWord, nullptr}, // object attributes
    {"deslayup.", CompileProvisionalWord, nullptr}, // object attributes
    {"desspec.", CompileProvisionalWord, nullptr}, // object attributes
    {"date", CompileProvisionalWord, nullptr}, // layout, format and output
    {"def", CompileProvisionalWord, nullptr}, // layout, format and output
    {"dropres.", CompileProvisionalWord, nullptr}, // object attributes
    {"else", CompileElse, nullptr},
    {"endif.disp", CompileProvisionalWord, nullptr}, // other words
    {"endif.print", CompileProvisionalWord, nullptr}, // other words
    {"endif", CompileEndif, nullptr},
    {"envelope.", CompileProvisionalWord, nullptr}, // object attributes
    {"environ.", CompileProvisionalWord, nullptr}, // object attributes
    {"feimport.", CompileProvisionalWord, nullptr}, // object attributes
    {"feimportsort.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"feimportselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"fesresult.", CompileProvisionalWord, nullptr}, // object attributes
    {"failureres.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"fiber.", CompileProvisionalWord, nullptr}, // object attributes
    {"font.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"for.angle", CompileFor, nullptr}, // loops
    {"for.alllaminate", CompileFor, nullptr}, // loops
    {"for.bjoint", CompileFor, nullptr}, // loops
    {"for.bjointx1", CompileFor, nullptr}, // loops
    {"for.bload", CompileFor, nullptr}, // loops
    {"for.coord_1", CompileFor, nullptr}, // loops
    {"for.coord_2", CompileFor, nullptr}, // loops
    {"for.stiffener_y", CompileFor, nullptr}, // loops
    {"for.crossec", CompileFor, nullptr}, // loops
    {"for.panel", CompileFor, nullptr}, // loops
    {"for.panelbcond", CompileFor, nullptr}, // loops
    {"for.panelstiffaxial", CompileFor, nullptr}, // loops
    {"for.panelstiffring", CompileFor, nullptr}, // loops
    {"for.cylinder", CompileFor, nullptr}, // loops
    {"for.cylbcond", CompileFor, nullptr}, // loops
    {"for.cylsegment", CompileFor, nullptr}, // loops
    {"for.cylstiffaxial", CompileFor, nullptr}, // loops
    {"for.cylstiffring", CompileFor, nullptr}, // loops
    {"for.cylload", CompileFor, nullptr}, // loops
    {"for.descrit", CompileFor, nullptr}, // loops
    {"for.direction", CompileFor, nullptr}, // loops
    {"for.dropx1", CompileFor, nullptr}, // loops
    {"for.environ", CompileFor, nullptr}, // loops
    {"for.failurefunc", CompileFor, nullptr}, // loops
    {"for.fastener", CompileFor, nullptr}, // loops
    {"for.fedatapoint", CompileFor, nullptr}, // loops
    {"for.feimport", CompileFor, nullptr}, // loops
    {"for.fesy", CompileFor, nullptr}, // loops
    {"for.fesz", CompileFor, nullptr}, // loops
    {"for.fiber", CompileFor, nullptr}, // loops
    {"for.fraction", CompileFor, nullptr}, // loops
    {"for.laminate", CompileFor, nullptr}, // loops
    {"for.lamsen", CompileFor, nullptr}, // loops
    {"for.strength", CompileFor, nullptr}, // loops
    {"for.jload", CompileFor, nullptr}, // loops
    {"for.layer", CompileFor, nullptr}, // loops
    {"for.layerinterface", CompileFor, nullptr}, // loops
    {"for.load", CompileFor, nullptr}, // loops
    {"for.loadpar", CompileFor, nullptr}, // loops
    {"for.matref", CompileFor, nullptr}, // loops
    {"for.matrix", CompileFor, nullptr}, // loops
    {"for.mjoint", CompileFor, nullptr}, // loops
    {"for.ntheta", CompileFor, nullptr}, // loops
    {"for.plate", CompileFor, nullptr}, // loops
    {"for.plateload", CompileFor, nullptr}, // loops
    {"for.ply", CompileFor, nullptr}, // loops
    {"for.plyeval", CompileFor, nullptr}, // loops
    {"for.plyenv", CompileFor, nullptr}, // loops
    {"for.probabvar", CompileFor, nullptr}, // loops
    {"for.probabresvar", CompileFor, nullptr}, // loops
    {"for.select", CompileFor, nullptr}, // loops
    {"for.strengthset", CompileFor, nullptr}, // loops
    {"for.tablevar", CompileForTableVar, nullptr}, // loops
    {"forend.angle", CompileForEnd, nullptr}, // loops
    {"forend.bjoint", CompileForEnd, nullptr}, // loops
    {"forend.bjointx1", CompileForEnd, nullptr}, // loops
    {"forend.bload", CompileForEnd, nullptr}, // loops
    {"forend.alllaminate", CompileForEnd, nullptr}, // loops
    {"forend.coord_1", CompileForEnd, nullptr}, // loops
    {"forend.coord_2", CompileForEnd, nullptr}, // loops
    {"forend.stiffener_y", CompileForEnd, nullptr}, // loops
    {"forend.crossec", CompileForEnd, nullptr}, // loops
    {"forend.panel", CompileForEnd, nullptr}, // loops
    {"forend.panelbcond", CompileForEnd, nullptr}, // loops
    {"forend.panelstiffaxial", CompileForEnd, nullptr}, // loops
    {"forend.panelstiffring", CompileForEnd, nullptr}, // loops
    {"forend.cylinder", CompileForEnd, nullptr}, // loops
    {"forend.cylbcond", CompileForEnd, nullptr}, // loops
    {"forend.cylload", CompileForEnd, nullptr}, // loops
    {"forend.cylsegment", CompileForEnd, nullptr}, // loops
    {"forend.cylstiffaxial", CompileForEnd, nullptr}, // loops
    {"forend.cylstiffring", CompileForEnd, nullptr}, // loops
    {"forend.descrit", CompileForEnd, nullptr}, // loops
    {"forend.direction", CompileForEnd, nullptr}, // loops
    {"forend.dropx1", CompileForEnd, nullptr}, // loops
    {"forend.environ", CompileForEnd, nullptr}, // loops
    {"forend.fedatapoint", CompileForEnd, nullptr}, // loops
    {"forend.feimport", CompileForEnd, nullptr}, // loops
    {"forend.failurefunc", CompileForEnd, nullptr}, // loops
    {"forend.fastener", CompileForEnd, nullptr}, // loops
    {"forend.fesy", CompileForEnd, nullptr}, // loops
    {"forend.fesz", CompileForEnd, nullptr}, // loops
    {"forend.fiber", CompileForEnd, nullptr}, // loops
    {"forend.fraction", CompileForEnd, nullptr}, // loops
    {"forend.jload", CompileForEnd, nullptr}, // loops
    {"forend.laminate", CompileForEnd, nullptr}, // loops
    {"forend.lamsen", CompileForEnd, nullptr}, // loops
    {"forend.strength", CompileForEnd, nullptr}, // loops
    {"forend.layer", CompileForEnd, nullptr}, // loops
    {"forend.layerinterface", CompileForEnd, nullptr}, // loops
    {"forend.load", CompileForEnd, nullptr}, // loops
    {"forend.loadpar", CompileForEnd, nullptr}, // loops
    {"forend.matref", CompileForEnd, nullptr}, // loops
    {"forend.matrix", CompileForEnd, nullptr}, // loops
    {"forend.mjoint", CompileForEnd, nullptr}, // loops
    {"forend.ntheta", CompileForEnd, nullptr}, // loops
    {"forend.plate", CompileForEnd, nullptr}, // loops
    {"forend.plateload", CompileForEnd, nullptr}, // loops
    {"forend.ply", CompileForEnd, nullptr}, // loops
    {"forend.plyenv", CompileForEnd, nullptr}, // loops
    {"forend.plyeval", CompileForEnd, nullptr}, // loops
    {"forend.probabvar", CompileForEnd, nullptr}, // loops
    {"forend.probabresvar", CompileForEnd, nullptr}, // loops
    {"forend.select", CompileForEnd, nullptr}, // loops
    {"forend.strengthset", CompileForEnd, nullptr}, // loops
    {"forend.tablevar", CompileForEnd, nullptr}, // loops
    {"formatof.select", CompileProvisionalWord, nullptr}, // other words
    {"formatof.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"format", CompileProvisionalWord, nullptr}, // layout, format and output
    {"fx.", CompileProvisionalWord, nullptr}, // object attributes
    {"graph.start", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.type", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.source", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.surface", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.contour", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.stiffeners", CompileProvisionalWord, nullptr}, // plots and graphs
    {"contour.coloring", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.xaxis", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.data", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.draw", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.view", CompileProvisionalWord, nullptr}, // plots and graphs
    {"graph.end", CompileProvisionalWord, nullptr}, // plots and graphs
    {"gen.", CompileProvisionalWord, nullptr}, // object attributes
    {"helpid", CompileProvisionalWord, nullptr}, // layout, format and output
    {"if.disp", CompileProvisionalWord, nullptr}, // other words
    {"if.print", CompileProvisionalWord, nullptr}, // other words
    {"if", CompileIf, RunIf},
    {"include", CompileInclude, RunInclude},
    {"index.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"jload.", CompileProvisionalWord, nullptr}, // object attributes
    {"laminate.", CompileProvisionalWord, nullptr}, // object attributes
    {"lamstrength.", CompileProvisionalWord, nullptr}, // object attributes
    {"lamsen.", CompileProvisionalWord, nullptr}, // object attributes
    {"ldropoff.", CompileProvisionalWord, nullptr}, // object attributes
    {"layer.", CompileProvisionalWord, nullptr}, // object attributes
    {"layerinterface.", CompileProvisionalWord, nullptr}, // object attributes
    {"load.", CompileProvisionalWord, nullptr}, // object attributes
    {"loadpart.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"loadres.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"loadpar.value", CompileProvisionalWord, nullptr}, // other words
    {"matref.", CompileProvisionalWord, nullptr}, // object attributes
    {"matrix.clear", nullptr, RunMatrixClear},
    {"matrix.", CompileProvisionalWord, nullptr}, // object attributes
    {"mdiff.", CompileProvisionalWord, nullptr}, // object attributes
    {"mdist.", CompileProvisionalWord, nullptr}, // object attributes
    {"menuselectend.", CompileProvisionalWord, nullptr}, // page menus
    {"menuselectend", CompileProvisionalWord, nullptr}, // page menus
    {"menuselect", CompileProvisionalWord, nullptr}, // page menus
    {"menutext.", CompileProvisionalWord, nullptr}, // page menus
    {"menuid", CompileHeaderKey, nullptr},
    {"metalswselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"micromech.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjoint.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointload.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointfast.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointres.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointmulti.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"moistres.", CompileProvisionalWord, nullptr}, // object attributes
    {"mply.", CompileProvisionalWord, nullptr}, // object attributes
    {"mswres.", CompileProvisionalWord, nullptr}, // object attributes
    {"multiplateres.", CompileProvisionalWord, nullptr}, // object attributes
    {"notch.", CompileProvisionalWord, nullptr}, // object attributes
    {"ntheta.angle", CompileProvisionalWord, nullptr}, // other words
    {"now", CompileProvisionalWord, nullptr}, // other words
    {"outputfile", CompileProvisionalWord, nullptr}, // layout, format and output
    {"output", CompileProvisionalWord, nullptr}, // layout, format and output
    {"objectcount.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"ping", CompileProvisionalWord, nullptr}, // layout, format and output
    {"probabres.", CompileProvisionalWord, nullptr}, // object attributes
    {"plate.", CompileProvisionalWord, nullptr}, // object attributes
    {"plateload.", CompileProvisionalWord, nullptr}, // object attributes
    {"plateselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"plot.end", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.frame", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.gframe", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.grid", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.label.auto", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.leftmargin", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.legend", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.nozeroscale", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.size", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.start", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.title.auto", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.title", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.type", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.uniscale", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.xlabel", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.xticks.off", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.xunit.auto", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.xunit.off", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.xunit", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.ylabelr", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.ylabel", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.yunitr.auto", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.yunitr", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.yunit.auto", CompileProvisionalWord, nullptr}, // plots and graphs
    {"plot.yunit", CompileProvisionalWord, nullptr}, // plots and graphs
    {"ply.", CompileProvisionalWord, nullptr}, // object attributes
    {"plyeval.", CompileProvisionalWord, nullptr}, // object attributes
    {"plyenv.", CompileProvisionalWord, nullptr}, // object attributes
    {"plystress.", CompileProvisionalWord, nullptr}, // object attributes
    {"plystressgroup.first", CompileProvisionalWord, nullptr}, // other words
    {"plystressgroup.ultimate", CompileProvisionalWord, nullptr}, // other words
    {"runbatch", CompileProvisionalWord, nullptr}, // layout, format and output
    {"section", CompileProvisionalWord, nullptr}, // layout, format and output
    {"selectend.all", CompileProvisionalWord, nullptr}, // layout, format and output
    {"selectend.one", CompileProvisionalWord, nullptr}, // layout, format and output
    {"selectend", CompileProvisionalWord, nullptr}, // layout, format and output
    {"select.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"selectlam.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"select", CompileProvisionalWord, nullptr}, // layout, format and output
    {"sortkey", CompileHeaderKey, nullptr},
    {"stringcut", CompileProvisionalWord, nullptr}, // layout, format and output
    {"stiffenerselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"stiffener.", CompileProvisionalWord, nullptr}, // object attributes
    {"tablevarcount", CompileProvisionalWord, nullptr}, // layout, format and output
    {"tdist.", CompileProvisionalWord, nullptr}, // object attributes
    {"feoutputfile", CompileProvisionalWord, nullptr}, // layout, format and output
    {"then", CompileThen, RunThen},
    {"time", CompileProvisionalWord, nullptr}, // other words
    {"title", CompileHeaderKey, nullptr},
    {"type", CompileHeaderKey, nullptr},
    {"unit.loadpar", CompileProvisionalWord, nullptr}, // other words
    {"unit.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"value.angle", CompileProvisionalWord, nullptr}, // other words
    {"version", CompileProvisionalWord, nullptr}, // layout, format and output
    {"version_full", CompileProvisionalWord, nullptr}, // layout, format and output
    {"expenvfd", CompileProvisionalWord, nullptr}, // other words
    {"expenvcv", CompileProvisionalWord, nullptr}, // other words
    {"lamsen_25p", CompileProvisionalWord, nullptr}, // other words
    {"lamsen_25o", CompileProvisionalWord, nullptr}, // other words
    {"lamsen_fpfp", CompileProvisionalWord, nullptr}, // other words
    {"lamsen_fpfo", CompileProvisionalWord, nullptr}, // other words
    {"lamdes_evaluatelaminates", CompileProvisionalWord, nullptr}, // other words
    {"lamdes_evaluateplies", CompileProvisionalWord, nullptr}, // other words
    {"carpetplot", CompileProvisionalWord, nullptr}, // other words
    {nullptr, nullptr, nullptr},
};
static_assert(std::size(MacroStatementTable) == 290, "289 statement rows and the end row");

const MacroKeyword MacroCalculatorTable[] = {
    {")", CompileCloseParenthesis, RunCloseParenthesis},
    {"\n", nullptr, nullptr},
    {"\"", CompileString, RunPushText},
    {"*", nullptr, RunMultiply},
    {"+", nullptr, RunAdd},
    {"-", nullptr, RunSubtract},
    {"/", nullptr, RunDivide},
    {"<", nullptr, RunLess},
    {">", nullptr, RunGreater},
    {"=", nullptr, RunEqual},
    {"&", nullptr, RunBitAnd},
    {"!.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"setdatatype", CompileProvisionalWord, nullptr}, // other words
    {"adhesive.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"and", nullptr, RunAnd},
    {"beam.", CompileProvisionalWord, nullptr}, // object attributes
    {"bjoint.", CompileProvisionalWord, nullptr}, // object attributes
    {"bjointlrspres.", CompileProvisionalWord, nullptr}, // object attributes
    {"bjointmulti.", CompileProvisionalWord, nullptr}, // object attributes
    {"bjointselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"bload.", CompileProvisionalWord, nullptr}, // object attributes
    {"bloadmulti.", CompileProvisionalWord, nullptr}, // object attributes
    {"case.", CompileProvisionalWord, nullptr}, // object attributes
    {"caseenvironments", CompileProvisionalWord, nullptr}, // other words
    {"casestrengthsets", CompileProvisionalWord, nullptr}, // other words
    {"chs", nullptr, RunChs},
    {"conversion.", CompileConversion, RunPushNumber},
    {"cos", nullptr, RunCos},
    {"crossec.", CompileProvisionalWord, nullptr}, // object attributes
    {"panel.", CompileProvisionalWord, nullptr}, // object attributes
    {"panelbcond.", CompileProvisionalWord, nullptr}, // object attributes
    {"cylinder.", CompileProvisionalWord, nullptr}, // object attributes
    {"cylload.", CompileProvisionalWord, nullptr}, // object attributes
    {"cylbcond.", CompileProvisionalWord, nullptr}, // object attributes
    {"descrit.", CompileProvisionalWord, nullptr}, // object attributes
    {"deslayup.", CompileProvisionalWord, nullptr}, // object attributes
    {"desspec.", CompileProvisionalWord, nullptr}, // object attributes
    {"drop", nullptr, RunDrop},
    {"dropres.", CompileProvisionalWord, nullptr}, // object attributes
    {"dump", nullptr, MacroStackDump},
    {"envelope.", CompileProvisionalWord, nullptr}, // object attributes
    {"environ.", CompileProvisionalWord, nullptr}, // object attributes
    {"failureres.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"feimport.", CompileProvisionalWord, nullptr}, // object attributes
    {"fesresult.", CompileProvisionalWord, nullptr}, // object attributes
    {"fiber.", CompileProvisionalWord, nullptr}, // object attributes
    {"formatof.select", CompileProvisionalWord, nullptr}, // other words
    {"formatof.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"fx.", CompileProvisionalWord, nullptr}, // object attributes
    {"gen.", CompileProvisionalWord, nullptr}, // object attributes
    {"index.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"jload.", CompileProvisionalWord, nullptr}, // object attributes
    {"laminate.", CompileProvisionalWord, nullptr}, // object attributes
    {"lamstrength.", CompileProvisionalWord, nullptr}, // object attributes
    {"lamsen.", CompileProvisionalWord, nullptr}, // object attributes
    {"ldropoff.", CompileProvisionalWord, nullptr}, // object attributes
    {"layer.", CompileProvisionalWord, nullptr}, // object attributes
    {"layerinterface.", CompileProvisionalWord, nullptr}, // object attributes
    {"legendtext", CompileProvisionalWord, nullptr}, // other words
    {"load.", CompileProvisionalWord, nullptr}, // object attributes
    {"loadpart.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"loadres.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"loadres", CompileProvisionalWord, nullptr}, // other words
    {"loadpar.value", CompileProvisionalWord, nullptr}, // other words
    {"matref.", CompileProvisionalWord, nullptr}, // object attributes
    {"matrix.", CompileProvisionalWord, nullptr}, // object attributes
    {"mdiff.", CompileProvisionalWord, nullptr}, // object attributes
    {"mdist.", CompileProvisionalWord, nullptr}, // object attributes
    {"menuselection.", CompileProvisionalWord, nullptr}, // page menus
    {"menuselection", CompileProvisionalWord, nullptr}, // page menus
    {"micromech.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjoint.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointload.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointfast.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointres.", CompileProvisionalWord, nullptr}, // object attributes
    {"mjointselect.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"mjointmulti.", CompileProvisionalWord, nullptr}, // object attributes
    {"mod", nullptr, RunMod},
    {"moistres.", CompileProvisionalWord, nullptr}, // object attributes
    {"multiplateres.", CompileProvisionalWord, nullptr}, // object attributes
    {"mply.", CompileProvisionalWord, nullptr}, // object attributes
    {"mswres.", CompileProvisionalWord, nullptr}, // object attributes
    {"notch.", CompileProvisionalWord, nullptr}, // object attributes
    {"ntheta.angle", CompileProvisionalWord, nullptr}, // other words
    {"not", nullptr, RunNot},
    {"numselectunits", CompileProvisionalWord, nullptr}, // other words
    {"objectcount.", CompileProvisionalWord, nullptr}, // related objects and word codes
    {"or", nullptr, RunOr},
    {"probabres.", CompileProvisionalWord, nullptr}, // object attributes
    {"plate.", CompileProvisionalWord, nullptr}, // object attributes
    {"plateload.", CompileProvisionalWord, nullptr}, // object attributes
    {"ply.", CompileProvisionalWord, nullptr}, // object attributes
    {"plyeval.", CompileProvisionalWord, nullptr}, // object attributes
    {"plyenv.", CompileProvisionalWord, nullptr}, // object attributes
    {"plystress.", CompileProvisionalWord, nullptr}, // object attributes
    {"rcl$", CompileProvisionalWord, nullptr}, // other words
    {"rcl", nullptr, RunRecall},
    {"scaleby.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"select.id", CompileProvisionalWord, nullptr}, // other words
    {"select.text", CompileProvisionalWord, nullptr}, // other words
    {"select.unit", CompileProvisionalWord, nullptr}, // other words
    {"select.value", CompileProvisionalWord, nullptr}, // other words
    {"sin", nullptr, RunSin},
    {"sprintf", CompileProvisionalWord, nullptr}, // other words
    {"stiffener.", CompileProvisionalWord, nullptr}, // object attributes
    {"sto$", CompileProvisionalWord, nullptr}, // layout, format and output
    {"sto", nullptr, RunStore},
    {"swap", nullptr, RunSwap},
    {"tdist.", CompileProvisionalWord, nullptr}, // object attributes
    {"tablevarcount", CompileProvisionalWord, nullptr}, // layout, format and output
    {"toarray", CompileProvisionalWord, nullptr}, // other words
    {"totable", CompileProvisionalWord, nullptr}, // other words
    {"unit.loadpar", CompileProvisionalWord, nullptr}, // other words
    {"unit.", CompileProvisionalWord, nullptr}, // layout, format and output
    {"value.", CompileProvisionalWord, nullptr}, // other words
    {"calc_lco_1", CompileProvisionalWord, nullptr}, // other words
    {"calc_lco_1a", CompileProvisionalWord, nullptr}, // other words
    {"calc_ssc_1", CompileProvisionalWord, nullptr}, // other words
    {"calc_ssc_2", CompileProvisionalWord, nullptr}, // other words
    {"calc_ssc_3", CompileProvisionalWord, nullptr}, // other words
    {"calc_ssc_4", CompileProvisionalWord, nullptr}, // other words
    {"islam2dmoisture", CompileProvisionalWord, nullptr}, // other words
    {"islam2dstiff", CompileProvisionalWord, nullptr}, // other words
    {"islam2dthermal", CompileProvisionalWord, nullptr}, // other words
    {"islamooshear", CompileProvisionalWord, nullptr}, // other words
    {"islamthermalconductivity", CompileProvisionalWord, nullptr}, // other words
    {"isply2deng", CompileProvisionalWord, nullptr}, // other words
    {"isply2dmoisture", CompileProvisionalWord, nullptr}, // other words
    {"isply2dthermal", CompileProvisionalWord, nullptr}, // other words
    {"isplythermalconductivity", CompileProvisionalWord, nullptr}, // other words
    {"isply3deng", CompileProvisionalWord, nullptr}, // other words
    {"isfiber2deng", CompileProvisionalWord, nullptr}, // other words
    {"isfiber2dmoisture", CompileProvisionalWord, nullptr}, // other words
    {"isfiber2dthermal", CompileProvisionalWord, nullptr}, // other words
    {"isfiber3deng", CompileProvisionalWord, nullptr}, // other words
    {"ismatrixeng", CompileProvisionalWord, nullptr}, // other words
    {"isloadconst", CompileProvisionalWord, nullptr}, // other words
    {"isloadconstexternal", CompileProvisionalWord, nullptr}, // other words
    {"isloadconstinternal", CompileProvisionalWord, nullptr}, // other words
    {"isloadconstmoisture", CompileProvisionalWord, nullptr}, // other words
    {"isloadconstnozeronm", CompileProvisionalWord, nullptr}, // other words
    {"isloadconstthermal", CompileProvisionalWord, nullptr}, // other words
    {"isloadvarexternal", CompileProvisionalWord, nullptr}, // other words
    {"isloadvarinternal", CompileProvisionalWord, nullptr}, // other words
    {"isloadvarmoisture", CompileProvisionalWord, nullptr}, // other words
    {"isloadvarnozeronm", CompileProvisionalWord, nullptr}, // other words
    {"isloadvarthermal", CompileProvisionalWord, nullptr}, // other words
    {"lamcalc2dmoisture", CompileProvisionalWord, nullptr}, // other words
    {"lamcalc2dstiff", CompileProvisionalWord, nullptr}, // other words
    {"lamcalc2dthermal", CompileProvisionalWord, nullptr}, // other words
    {"lamcalcooshear", CompileProvisionalWord, nullptr}, // other words
    {"lamloadcalc", CompileProvisionalWord, nullptr}, // other words
    {"plycalc2deng", CompileProvisionalWord, nullptr}, // other words
    {"plycalc2dmoisture", CompileProvisionalWord, nullptr}, // other words
    {"plycalc2dthermal", CompileProvisionalWord, nullptr}, // other words
    {"plycalc3deng", CompileProvisionalWord, nullptr}, // other words
    {nullptr, nullptr, nullptr},
};
static_assert(std::size(MacroCalculatorTable) == 157, "156 calculator rows and the end row");
