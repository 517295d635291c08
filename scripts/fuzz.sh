#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ (a clang build in build-fuzz/).
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]   fuzz one target, or each in turn, SECONDS each (600)
#   scripts/fuzz.sh [TARGET|all] 0           replay the seed corpora once
#   scripts/fuzz.sh --replay [TARGET|all]    the same
#
# The work corpus grows in build-fuzz/corpus/<target>/ (the seeds in fuzz/corpus/<target>/ are
# only read); crash, leak, timeout and out-of-memory inputs land in
# build-fuzz/artifacts/<target>/. Exits non-zero when any target found something.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
targets=(bmp pcx tga wbmp ico jpeg png tiff gif gif-animation frame-file avi-header video time)

replay=0
if [ "${1:-}" = "--replay" ]; then
  replay=1
  shift
fi
target=${1:-all}
seconds=${2:-600}
[ "$seconds" = 0 ] && replay=1

if [ "$target" = all ]; then
  chosen=("${targets[@]}")
else
  [[ " ${targets[*]} " == *" $target "* ]] || { echo "unknown target '$target'; one of: ${targets[*]}" >&2; exit 2; }
  chosen=("$target")
fi

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DREELWRIGHT_FUZZ=ON -DREELWRIGHT_BUILD_TESTS=OFF -DREELWRIGHT_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j2 --target "${chosen[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for t in "${chosen[@]}"; do
  seeds="$root/fuzz/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$artifacts"
  log="$build/fuzz-$t.log"
  status=0
  if [ "$replay" = 1 ]; then
    "$build/fuzz/$t" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$artifacts/" \
      -runs=0 "$seeds" >"$log" 2>&1 || status=$?
  else
    corpus="$build/corpus/$t"
    mkdir -p "$corpus"
    "$build/fuzz/$t" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$artifacts/" \
      -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  fi
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  [ -n "$executions" ] || executions=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  size=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  if [ "$status" = 0 ]; then
    result=ok
  else
    result="FOUND ($(grep -oE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)[^ ]*: [a-zA-Z_-]+' "$log" | head -1 || true); see $log)"
    failed+=("$t")
  fi
  printf '%-14s %6ss  executions %-10s corpus %-14s %s\n' "$t" "$([ "$replay" = 1 ] && echo 0 || echo "$seconds")" \
    "${executions:-?}" "${size:-?}" "$result"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
