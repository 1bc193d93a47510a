#!/bin/sh
# Builds the benchmarks in Release and runs them. The table store's benchmark generates its
# own database (about 500 MB) in the temporary folder and removes it afterwards.
#   scripts/run-benchmarks.sh [BUILD_FOLDER] [benchmark options...]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$source_dir/build-bench"}
[ $# -gt 0 ] && shift
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOURNAL_BENCH=ON -DJOURNAL_TESTS=OFF
targets=$(cd "$source_dir/bench" && ls bench_*.cpp 2>/dev/null | sed 's/\.cpp$//')
[ -n "$targets" ] || { echo "no benchmarks in bench/" >&2; exit 1; }
# shellcheck disable=SC2086
ninja -C "$build_dir" $targets
for t in $targets; do
  echo "== $t"
  "$build_dir/bench/$t" "$@"
done
