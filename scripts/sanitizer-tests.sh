#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and runs the whole test suite there (windows offscreen). Any
# report fails the run; leaks inside system libraries are suppressed by
# tests/lsan.supp, leaks of ours are not. RW_WARNINGS_AS_ERRORS=ON (CI) makes
# warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
cmake -G Ninja -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DREELWRIGHT_SANITIZE=ON \
      -DREELWRIGHT_BUILD_BENCH=OFF -DREELWRIGHT_WARNINGS_AS_ERRORS="${RW_WARNINGS_AS_ERRORS:-OFF}"
cmake --build build-sanitize
# Both cores: the suite takes about 5 minutes instead of 9, well inside CI's budget.
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
