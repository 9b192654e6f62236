#!/usr/bin/env bash
# Builds the optimised program and runs it with the given arguments:
#   ./run.sh [korvan arguments]
# Missing Debian packages are installed first.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAN_TESTS=OFF >/dev/null
cmake --build "$build" --target korvan -- -j"$(nproc)" >/dev/null
exec "$build/bin/korvan" "$@"
