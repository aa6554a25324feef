#!/usr/bin/env bash
# Builds the launcher and makes its Debian package in build/, then names the
# package file. Build options go to the first configure, for example
#   tools/package.sh -DQIV_LOGIN_URL=https://play.example.org/client/index/jorv/
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j"$(nproc)" --target qiv_jorv
(cd build && cpack -G DEB >/dev/null)
ls -t build/*.deb | head -n1
