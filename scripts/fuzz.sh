#!/usr/bin/env bash
# Fuzzes one reader for a while: scripts/fuzz.sh <reader> <seconds>.
# With clang installed, libFuzzer runs the reader's driver (build/fuzz, built
# with clang and the sanitizers) from the reader's corpus; otherwise the seeded
# mutator of the test suite runs in a loop (build/test) with a seed taken from
# the clock. An input that crashes is kept in tests/data/fuzz/<reader>/, so the
# mutation test in CTest runs it from then on. Readers: casefile ply laminate
# load plate plateload beamcrosssec beamload metalsw batch ilss texttable
# optiondefaults settings extvar helptopics macro fesresult.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <reader> <seconds>" >&2
  exit 2
fi
reader="$1"
seconds="$2"
here="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$here/tests/data/fuzz/$reader"
if [ ! -d "$corpus" ]; then
  echo "no corpus folder $corpus: unknown reader '$reader'" >&2
  exit 2
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/korvan-fuzz-$reader-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Keeps the input that failed in the corpus under a name from its contents.
keep() {
  local input="$1"
  [ -s "$input" ] || [ -f "$input" ] || return 0
  local name="crash-$(sha1sum "$input" | cut -c1-12)"
  cp "$input" "$corpus/$name"
  echo "failing input kept as $corpus/$name" >&2
}

if command -v clang++ >/dev/null 2>&1; then
  build="$here/build/fuzz"
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKORVAN_SANITIZE=ON -DKORVAN_TESTS=ON -DKORVAN_FUZZ=ON \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
  cmake --build "$build" --target korvan_fuzz_driver korvan_data -- -j"${KORVAN_FUZZ_JOBS:-4}"
  mkdir -p "$work/corpus"
  cp "$corpus"/* "$work/corpus/"
  status=0
  KORVAN_FUZZ_READER="$reader" "$build/bin/korvan_fuzz_driver" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$work/" "$work/corpus" || status=$?
  for artifact in "$work"/crash-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$artifact" ] && keep "$artifact"
  done
  exit "$status"
fi

build="$here/build/test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVAN_SANITIZE=ON -DKORVAN_TESTS=ON >/dev/null
cmake --build "$build" --target korvan_fuzz_tests -- -j"${KORVAN_FUZZ_JOBS:-4}"
status=0
KORVAN_FUZZ_SECONDS="$seconds" KORVAN_FUZZ_SEED="$(date +%s)" KORVAN_FUZZ_LAST="$work/last" \
  timeout --signal=KILL "$((seconds + 300))" \
  "$build/bin/korvan_fuzz_tests" --gtest_filter="Readers/MutationTest.*/$reader" || status=$?
[ "$status" -ne 0 ] && keep "$work/last"
exit "$status"
