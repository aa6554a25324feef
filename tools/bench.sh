#!/usr/bin/env bash
# Builds what the measurements need and prints the launcher's figures against
# their floors (a bare WebKitGTK window, curl, md5sum, rm -rf) in one table.
# It runs on its own Xvfb display in a fresh home; close other work first for
# steady figures. BENCH_STARTS, BENCH_PLAYS and BENCH_DOWNLOADS (7 pairs each),
# BENCH_SAMPLES (5) and BENCH_CPU_SECONDS (30 per state) set its length.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target qiv_jorv qiv_demo_site qiv_bare_view qiv_monotonic_exec \
  qiv_update_bench qiv_clean_folder_bench >/dev/null
exec tests/support/run-isolated.sh --wm -- tools/bench/measure.sh "$PWD/build"
