#!/usr/bin/env python3
"""Parses the variable catalogue text (one line per item type, variables grouped
by storage kind) and prints the numbering of the built-in variables.

Used once to produce the rows of source/store/variables.def (quantity column 0;
quantities.py fills it); the build never runs it.
Usage: catalogue.py CATALOGUE_TEXT > variables.def
"""
import re
import sys

GROUPS = [  # (catalogue word, storage kind, first number, last number)
    ("3 x 3 matrices", "SK_MAT3", 1, 30),
    ("6 x 6 matrices", "SK_MAT6", 33, 36),
    ("doubles", "SK_DOUBLE", 39, 1595),
    ("matrix elements", "SK_DOUBLE", 1597, 1884),
    ("handles", "SK_HANDLE", 1888, 1915),
    ("ints", "SK_INT", 1918, 2471),
    ("long tables", "SK_LONG_TBL", 3479, 3479),
    ("texts", "SK_STRING", 2476, 2859),
    ("double tables", "SK_DBL_TBL", 2863, 3378),
    ("handle tables", "SK_HND_TBL", 3381, 3393),
    ("int tables", "SK_INT_TBL", 3396, 3476),
    ("text tables", "SK_STR_TBL", 3482, 3554),
    ("times", "SK_TIME", 3568, 3616),
]
MARKERS = {0: "VR_MAT3_FIRST", 31: "VR_MAT3_LAST", 32: "VR_MAT6_FIRST", 37: "VR_MAT6_LAST",
           38: "VR_DOUBLE_FIRST", 1596: "VR_MAT_DBL_FIRST", 1885: "VR_MAT_DBL_LAST",
           1886: "VR_DOUBLE_LAST", 1887: "VR_HANDLE_FIRST", 1916: "VR_HANDLE_LAST",
           1917: "VR_INT_FIRST", 2472: "VR_INT_LAST", 2473: "VR_LONG_FIRST", 2474: "VR_LONG_LAST",
           2475: "VR_STRING_FIRST", 2860: "VR_STRING_LAST", 2861: "VR_TBL_FIRST",
           2862: "VR_DBL_TBL_FIRST", 3379: "VR_DBL_TBL_LAST", 3380: "VR_HND_TBL_FIRST",
           3394: "VR_HND_TBL_LAST", 3395: "VR_INT_TBL_FIRST", 3477: "VR_INT_TBL_LAST",
           3478: "VR_LONG_TBL_FIRST", 3480: "VR_LONG_TBL_LAST", 3481: "VR_STR_TBL_FIRST",
           3555: "VR_STR_TBL_LAST", 3556: "VR_TBL_LAST", 3557: "VR_MATRIX_FIRST",
           3558: "VR_IMATRIX_FIRST", 3559: "VR_IMATRIX_LAST", 3560: "VR_DMATRIX_FIRST",
           3561: "VR_DMATRIX_LAST", 3562: "VR_SMATRIX_FIRST", 3563: "VR_SMATRIX_LAST",
           3564: "VR_HMATRIX_FIRST", 3565: "VR_HMATRIX_LAST", 3566: "VR_MATRIX_LAST",
           3567: "VR_TIME_FIRST", 3617: "VR_TIME_LAST"}


def parse(text):
    """Returns {group word: [(type name, variable name), ...]} in catalogue order."""
    by_group = {g[0]: [] for g in GROUPS}
    for line in text.splitlines():
        m = re.match(r"- `(IT_[A-Z_]+)` \((\d+)\): (.*)$", line)
        if not m:
            continue
        type_name, body = m.group(1), m.group(3)
        if body.startswith("no variables"):
            continue
        for part in re.split(r"; (?=[a-z0-9 ]+: `)", body.rstrip(".")):
            word, names = part.split(": ", 1)
            if word not in by_group:
                raise SystemExit(f"unknown group '{word}' in {type_name}")
            for name in re.findall(r"`([A-Za-z0-9_]+)`", names):
                by_group[word].append((type_name, name))
    return by_group


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    by_group = parse(text)
    rows = {n: ("-1", name, "SK_NONE") for n, name in MARKERS.items()}
    seen = set()
    for word, kind, first, last in GROUPS:
        entries = by_group[word]
        slots = last - first + 1
        if len(entries) > slots:
            raise SystemExit(f"{word}: {len(entries)} names for {slots} slots")
        for i, (type_name, name) in enumerate(entries):
            if name in seen:
                raise SystemExit(f"duplicate variable {name}")
            seen.add(name)
            rows[first + i] = (type_name, name, kind)
        for n in range(first + len(entries), last + 1):
            rows[n] = ("-1", f"VR_RESERVED_{n}", kind)
        print(f"{word}: {len(entries)} of {slots}", file=sys.stderr)
    for n in range(0, 3618):
        owner, name, kind = rows.get(n, ("-1", f"VR_RESERVED_{n}", "SK_NONE"))
        print(f"VAR({n}, {name}, {owner}, {kind}, 0, nullptr)")


if __name__ == "__main__":
    main()
