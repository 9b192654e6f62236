// The page "Python scripting" of the user's guide, written from the module's
// own function and method tables and their docstrings.
#include "python/python.h"
#include "python/python_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Null text gives an empty string, so a method row without a docstring still gets its cell. Each
// source character is looked at once, so the ampersand of an entity already written is not escaped
// again: "a<b" becomes "a&lt;b".
std::string Escaped(const char* text)
{
    std::string out;
    for (const char* c = text ? text : ""; *c; ++c) {
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *c;
        }
    }
    return out;
}

// One table of a method table's rows, sorted by name.
std::string MethodTable(const PyMethodDef* rows)
{
    // Pointers to the rows are sorted, not the rows, so the module's own table keeps its order.
    std::vector<const PyMethodDef*> sorted;
    // The walk stops only at a row whose ml_name is null. A table without that closing row would
    // be read past its end.
    for (const PyMethodDef* row = rows; row->ml_name != nullptr; ++row)
        sorted.push_back(row);
    // The order is by character code, so "Zeta" comes before "alpha"; rows with equal names keep
    // their table order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PyMethodDef* a, const PyMethodDef* b) { return std::string(a->ml_name) < b->ml_name; });
    std::string html = "<table class=\"methods\">\n<tr><th>Name</th><th>What it does</th></tr>\n";
    for (const PyMethodDef* row : sorted)
        html += "<tr><td><code>" + Escaped(row->ml_name) + "</code></td><td>" + Escaped(row->ml_doc) + "</td></tr>\n";
    return html + "</table>\n";
}

} // namespace

// The fixed prose goes out as it stands and only table texts pass through Escaped, so special
// characters added here must be written as entities by hand, as in "File &gt; Run batch". The
// relative links hold only while the page lies two folders below the one that contains "online".
std::string PythonReferenceHtml()
{
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Python scripting - Korvan</title>\n"
        "<link rel=\"stylesheet\" href=\"../../online/usg/guide.css\">\n</head>\n<body>\n"
        "<p class=\"nav\"><a href=\"../../online/usg/userg.htm\">User's guide</a></p>\n"
        "<h1>Python scripting</h1>\n"
        "<p>Korvan runs Python 3 scripts with its own module <code>korvan</code>: from the command line "
        "(<code>./run.sh -b script.py</code>), as a batch file chosen with File &gt; Run batch, and from report "
        "macros (<code>runbatch</code>). A script imports the module and works on the current case:</p>\n"
        "<pre>import korvan as k\n"
        "print(\"Korvan\", k.KorvanVersion())\n"
        "print(k.GetPly(0).Name)\n"
        "k.SaveCase(\"example\")</pre>\n"
        "<p>What a script prints goes to the batch log (or the console). Errors raise Python exceptions "
        "with a message that names the function and what was wrong.</p>\n"
        "<p>This page is written from the module's own tables when the program is built, so it lists "
        "exactly what this version offers.</p>\n"
        "<h2>Functions of the module</h2>\n";
    // No length is passed on, so this table must end with a null name; the span from
    // UtilityFunctionTable has no such row and could not be used here directly.
    html += MethodTable(KorvanModuleFunctions());
    html += "<h2>Methods of item objects</h2>\n"
            "<p>The objects that <code>Get...</code>, <code>List...</code> and <code>New...</code> return "
            "(plies, laminates, loads, ...) carry these methods; their variables are read and set as "
            "attributes (<code>ply.E_1</code>).</p>\n";
    html += MethodTable(KorvanItemMethods());
    html += "</body>\n</html>\n";
    return html;
}
