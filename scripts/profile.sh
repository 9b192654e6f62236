#!/usr/bin/env bash
# Counts the instructions a benchmark spends in named functions, with
# callgrind on the release build of the benchmarks. Instruction counts do not
# drift with the machine's load the way times do, so they compare one change
# with the next.
#
#   scripts/profile.sh BENCH FILTER [FUNCTION ...]
#
# BENCH is a file of bench/ without .cpp (lampath_bench), FILTER a Google
# Benchmark filter (e.g. 'BM_ProgramFailureAfterLoadEdit<true>/8$'). For each
# FUNCTION (a name as the profile shows it, e.g. LamCalcFPF) the script prints
# its calls, its inclusive instructions and the instructions per call; without
# functions it prints the 25 most expensive functions, inclusive.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 2 ]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
bench="$1" filter="$2"
shift 2
"$here/scripts/install-deps.sh" --profiling
build="$here/build/bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAN_BENCH=ON >/dev/null
cmake --build "$build" --target "korvan_$bench" -- -j"$(nproc)" >/dev/null
out="$(mktemp /tmp/korvan-profile.XXXXXX)"
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$build/bin/korvan_$bench" \
  --benchmark_filter="$filter" --benchmark_min_time=0.2 --benchmark_repetitions=1 >/dev/null 2>&1
if [ $# -eq 0 ]; then
  callgrind_annotate --inclusive=yes "$out" | sed -n '1,40p' | grep -E '^ *[0-9,]+ \(' | head -25
  exit 0
fi
python3 - "$out" "$@" <<'PY'
import re
import sys

# The inclusive cost of a function is the sum of the costs its callers'
# "calls=" lines give; calls of the function by itself are left out.
path, wanted = sys.argv[1], sys.argv[2:]
names = {}
calls = {}
cost = {}
current = None
pending = None
def name_of(field):
    m = re.match(r'\((\d+)\)(?: (.*))?', field)
    if m.group(2) is not None:
        names[m.group(1)] = m.group(2)
    return names.get(m.group(1), '')
with open(path) as f:
    for line in f:
        line = line.rstrip('\n')
        if line.startswith('fn='):
            current = name_of(line[3:])
        elif line.startswith('cfn='):
            callee = name_of(line[4:])
        elif line.startswith('calls='):
            pending = callee
            calls[callee] = calls.get(callee, 0) + (int(line[6:].split()[0]) if callee != current else 0)
        elif pending is not None:
            if pending != current:
                parts = line.split()
                cost[pending] = cost.get(pending, 0) + int(parts[1])
            pending = None
for w in wanted:
    matches = [n for n in calls if n == w or n.startswith(w + '(')]
    if not matches:
        print(f'{w}: not called')
        continue
    for n in matches:
        c, i = calls[n], cost.get(n, 0)
        print(f'{n}: {c} calls, {i:,} instructions, {i // max(c, 1):,} per call')
PY
