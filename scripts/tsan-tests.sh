#!/usr/bin/env bash
# Builds the test programs whose code runs threads with ThreadSanitizer (clang) in
# build-tsan/ and runs them (windows offscreen). Any report fails the run;
# tests/tsan.supp names the reports inside system libraries that are ignored.
# RW_WARNINGS_AS_ERRORS=ON (CI) makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."

# TSan keeps its shadow memory at fixed addresses. With more than 28 bits of
# mmap randomisation (vm.mmap_rnd_bits, 32 on some kernels) a library can land
# there and the program dies before main ("unexpected memory mapping"); without
# address randomisation the layout always fits, and no sysctl is needed.
if [ "${RW_TSAN_NO_ASLR:-}" != 1 ] && [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)" -gt 28 ]; then
  export RW_TSAN_NO_ASLR=1
  exec setarch "$(uname -m)" -R "$0" "$@"
fi

# ignore_noninstrumented_modules: Qt, glib and FFmpeg are not built with TSan,
# so their own locking (QMutex on futexes, QThread start and finish, queued
# QMetaObject calls) is invisible to it; without this, memory they hand from one
# thread to another under that locking shows as races in their frames.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$PWD/tests/tsan.supp"
export QT_QPA_PLATFORM=offscreen

cmake -G Ninja -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
      -DREELWRIGHT_SANITIZE_THREAD=ON -DREELWRIGHT_BUILD_BENCH=OFF \
      -DREELWRIGHT_WARNINGS_AS_ERRORS="${RW_WARNINGS_AS_ERRORS:-OFF}"
cmake --build build-tsan --target core_tests media_tests gui_tests gif_gui_tests video_gui_tests \
      capture_tests
# Left out: a motion recording of 400 frames that must end within 30 s, more
# than the sanitizer's slowdown allows on a small machine.
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" \
      -E '^MotionDetectorWindowTest\.AVanishingDeviceEndsTheRecordingWithAMessage$'
