#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest: the whole project in
# build/; the window-free core again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/; and the whole program with
# both sanitizers in build-sanitize-ui/, running the window tests.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQIV_CORE_ONLY=ON -DQIV_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"

cmake -S . -B build-sanitize-ui -DCMAKE_BUILD_TYPE=Debug -DQIV_SANITIZE=ON
cmake --build build-sanitize-ui -j"$jobs"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --test-dir build-sanitize --output-on-failure -j"$jobs" || status=1
ctest --test-dir build --output-on-failure -j"$jobs" || status=1
# GTK, GLib and WebKit are not instrumented and keep caches for the life of
# the process, which leak checking would report by the thousand; every other
# ASan and UBSan error still ends the test.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  ctest --test-dir build-sanitize-ui --output-on-failure -j"$jobs" -L x11 || status=1
exit $status
