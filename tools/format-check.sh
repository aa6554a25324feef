#!/usr/bin/env bash
# Fails, naming the lines, when a C++ file of the project differs from what
# clang-format (with the project's .clang-format) makes of it. To reformat:
#   find src tests tools -name '*.cc' -o -name '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || tools/setup.sh
find src tests tools \( -name '*.cc' -o -name '*.h' \) -print0 | sort -z | xargs -0 clang-format --dry-run -Werror
