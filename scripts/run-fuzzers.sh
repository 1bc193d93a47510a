#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) into BUILD_DIR and runs
# each for a bounded time. Fails when a target finds a crash, a leak or undefined
# behaviour; the input that did it is left in BUILD_DIR/fuzz-artifacts.
#
#   scripts/run-fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]   (default 60, or $FUZZ_SECONDS)
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 BUILD_DIR [SECONDS_PER_TARGET]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
seconds=${2:-${FUZZ_SECONDS:-60}}
targets=(cdx dbf memo)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DJOURNAL_FUZZ=ON -DJOURNAL_SANITIZE=ON -DJOURNAL_TESTS=OFF -DJOURNAL_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_seeds "${targets[@]/#/fuzz_}"

rm -rf "$build/fuzz-seeds"
"$build/fuzz/fuzz_seeds" "$build/fuzz-seeds"
mkdir -p "$build/fuzz-artifacts"

failed=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  seeds=("$build/fuzz-seeds/$t")
  if [[ -d "$root/fuzz/corpus/$t" ]]; then seeds+=("$root/fuzz/corpus/$t"); fi
  echo "== fuzz_$t: ${seconds} s"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" "$corpus" "${seeds[@]}" \
       >"$build/fuzz-artifacts/$t.log" 2>&1; then
    tail -n 40 "$build/fuzz-artifacts/$t.log" >&2
    failed+=("$t")
  else
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|Done [0-9]+ runs" "$build/fuzz-artifacts/$t.log" || true
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzzing failed: ${failed[*]} (inputs in $build/fuzz-artifacts)" >&2
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
