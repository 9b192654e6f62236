#!/usr/bin/env python3
"""Builds source/store/txi.def and source/store/textcodes.cpp.

Input: the text-identifier list (one line per group, "- FIRST-LAST `PREFIX_`:
A, B, ..." or "- N `NAME`") and the text-code table list ("- `VAR`: "WORD"
`TXI_NAME`, ..."), both in the catalogue text given on the command line.
Three rows are corrected on the way (see FIXES); a text identifier that is not
in the list becomes -1 and is reported.

Used once to produce the two files; the build never runs it.
Usage: textcodes.py CATALOGUE_TEXT SOURCE_STORE_DIR
"""
import re
import sys

TXI_COUNT = 740

# (variable, row, word or None, text or None): rows whose word or text the
# tables get wrong. The distribution tables give Weibull the word of the normal
# distribution, so a saved Weibull distribution would read back as normal; the
# open-cell boundary condition is shown with the curved-plate text although the
# open-cell text exists.
FIXES = [
    ("VRP_Distribution", 3, "WEIBULL", None),
    ("VRPV_Distribution", 3, "WEIBULL", None),
    ("VRD_Distribution", 3, "WEIBULL", None),
    ("VRPB_ResDistrib", 3, "WEIBULL", None),
    ("VRBC_Type", 2, None, "TXI_BC_OPENCELL"),
]


def parse_identifiers(text):
    """Returns the identifier names in table order."""
    names = []
    for line in text.splitlines():
        m = re.match(r"- (\d+)(?:-(\d+))? `(TXI_[A-Za-z0-9_]*)`(?::\s*(.*))?$", line)
        if not m:
            continue
        first = int(m.group(1))
        last = int(m.group(2) or first)
        if m.group(4) is None:
            group = [m.group(3)]
        else:
            group = [m.group(3) + part.strip() for part in m.group(4).split(",")]
        if first != len(names) or last - first + 1 != len(group):
            raise SystemExit(f"identifier group at {first} does not fit: {line[:60]}")
        names.extend(group)
    if len(names) != TXI_COUNT or len(set(names)) != TXI_COUNT:
        raise SystemExit(f"{len(names)} identifiers, {len(set(names))} distinct")
    return names


def parse_tables(text):
    """Returns [(variable, [(word, text name), ...]), ...] in list order."""
    start = text.index("Text-code tables")
    tables = []
    for line in text[start:].splitlines():
        m = re.match(r"- `(VR[A-Za-z0-9_]+)`: (.*)$", line)
        if m:
            rows = re.findall(r'"([^"]*)" `(TXI_[A-Za-z0-9_]+)`', m.group(2))
            tables.append((m.group(1), rows))
    return tables


def c_string(word):
    return '"' + word.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_txi(names, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write("// The user-interface text identifiers: TXI(number, name), in table order.\n"
                  "// The number is the identifier's value and its row in the text table; the\n"
                  "// texts themselves are read from the text file at start-up.\n")
        for number, name in enumerate(names):
            out.write(f"TXI({number}, {name})\n")


def write_tables(tables, names, path):
    known = set(names)
    fixes = {(var, row): (word, txi) for var, row, word, txi in FIXES}
    body = []
    seen = {}
    pairs = []
    for var, rows in tables:
        fixed = []
        for code, (word, txi) in enumerate(rows):
            fixed_word, fixed_txi = fixes.get((var, code), (None, None))
            fixed.append((fixed_word or word, fixed_txi or txi))
        key = tuple(fixed)
        if key in seen:
            pairs.append((var, seen[key]))
            continue
        array = "k" + var
        lines = []
        for code, (word, txi) in enumerate(fixed):
            if txi not in known:
                print(f"{var} row {code}: {txi} is not a text identifier; -1 used",
                      file=sys.stderr)
                txi = "-1"
            lines.append(f"    {{{code}, {c_string(word)}, {txi}}},")
        lines.append("    {-1, nullptr, -1},")
        body.append(f"const TextCode {array}[] = {{\n" + "\n".join(lines) + "\n};\n")
        seen[key] = array
        pairs.append((var, array))
    with open(path, "w", encoding="utf-8") as out:
        out.write(HEADER)
        out.write("\n".join(body))
        out.write("\n// Variable number -> its table; ended by variable -1.\n"
                  "struct TextCodeAttachment {\n    int var;\n    const TextCode* table;\n};\n\n"
                  "const TextCodeAttachment kAttachments[] = {\n")
        for var, array in pairs:
            out.write(f"    {{{var}, {array}}},\n")
        out.write("    {-1, nullptr},\n};\n\n}  // namespace\n")
        out.write(FOOTER)


HEADER = """\
// The text-code tables: for each int variable that holds a code, the word its
// code is written as in case files and the user-interface text shown for it.
//
// A table's rows stand in code order (row position = code) and end with a row
// whose code is -1. Variables with the same codes share one table.

#include "store/store.h"
#include "store/store_internal.h"

namespace {

"""

FOOTER = """
const TextCode* GetTCTable(int var)
{
    for (const TextCodeAttachment* a = kAttachments; a->var != -1; ++a) {
        if (a->var == var)
            return a->table;
    }
    const VarDef* def = FindVarDef(var);
    StoreDiagnosticHook(nullptr, "GetTCTable: No text code table for %s",
                        def != nullptr ? def->name : "(unknown)");
    return nullptr;
}
"""


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    names = parse_identifiers(text)
    tables = parse_tables(text)
    write_txi(names, sys.argv[2] + "/txi.def")
    write_tables(tables, names, sys.argv[2] + "/textcodes.cpp")
    print(f"{len(names)} identifiers, {len(tables)} tables", file=sys.stderr)


if __name__ == "__main__":
    main()
