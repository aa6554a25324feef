#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest: the whole project in
# build/, then the window-free core again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQIV_CORE_ONLY=ON -DQIV_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
status=0
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" || status=1
ctest --test-dir build --output-on-failure -j"$jobs" || status=1
exit $status
