#!/usr/bin/env python3
"""Parses the case-file keyword table text (one bullet per section: tag, item type,
key count, then the keys with their variable and value form) and prints the
X-macro table of the case-file sections and keys.

Used once to produce source/casefile/casefilekeys.def; the build never runs it.
Usage: casefilekeys.py KEYWORD_TABLE_TEXT > casefilekeys.def
"""
import re
import sys

FORMS = {  # value form of the table text -> ValueForm enum name
    "d": "VF_DOUBLE", "dt": "VF_DOUBLE_TABLE", "i": "VF_INT", "c": "VF_TEXT_CODE",
    "it": "VF_INT_TABLE", "ct": "VF_TEXT_CODE_TABLE", "s": "VF_STRING", "x": "VF_LONG_TEXT",
    "st": "VF_STRING_TABLE", "t": "VF_TIME",
}
SECTION = re.compile(r'^- "([^"]+)" \(`(IT_[A-Z_]+)`, (\d+) keys\): (.*)$')
KEY = re.compile(r'"([^"]+)" `([A-Za-z0-9_]+)` (dt|d|it|i|ct|c|st|s|x|t)(?=[;.]|$)')

HEADER = """\
// The case-file sections and their keys.
//
// CASE_FILE_SECTION(tag, item type) opens a section: the tag of its section
// line and the item type of the item it holds. The CASE_FILE_KEY(key, variable,
// value form) rows that follow it, up to the next section, are the keys of that
// section, in the order the writer writes them (ascending variable number
// within the item type). Keys are case-sensitive, may hold blanks and dots, are
// unique within a section, and the same key may name different variables in
// different sections. The value forms are the ValueForm names of casefile.h.
//
// Sections stand in the order of the section-tag table: the writer takes the
// first section of an item's type, the parser the first section of a tag.
"""


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    out = [HEADER.rstrip("\n")]
    sections = keys = 0
    for line in text.splitlines():
        m = SECTION.match(line)
        if not m:
            continue
        tag, type_name, count, body = m.group(1), m.group(2), int(m.group(3)), m.group(4)
        entries = KEY.findall(body)
        if len(entries) != count:
            raise SystemExit(f"{tag}: {len(entries)} keys found, {count} announced")
        seen = set()
        out.append("")
        out.append(f'CASE_FILE_SECTION("{tag}", {type_name})')
        for key, var, form in entries:
            if key in seen:
                raise SystemExit(f"{tag}: duplicate key {key}")
            seen.add(key)
            out.append(f'CASE_FILE_KEY("{key}", {var}, {FORMS[form]})')
        sections += 1
        keys += count
    print("\n".join(out))
    print(f"{sections} sections, {keys} keys", file=sys.stderr)


if __name__ == "__main__":
    main()
