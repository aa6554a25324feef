#!/usr/bin/env bash
# Builds the floor probes of a build tree: the control must compile, every
# other probe must fail because the one header it includes is not found.
#   floors-test.sh <cmake> <build folder> <control> (<probe> <header>)...
set -uo pipefail
cmake=$1 build=$2 control=$3
shift 3

build_probe() { "$cmake" --build "$build" --target "$1" 2>&1; }

status=0
if ! out=$(build_probe "$control"); then
  printf 'FAIL %s: does not compile\n%s\n' "$control" "$out"
  status=1
fi
while (($# >= 2)); do
  probe=$1 header=$2
  shift 2
  if out=$(build_probe "$probe"); then
    printf 'FAIL %s: compiles, so it sees %s\n' "$probe" "$header"
    status=1
  elif grep -qF -e "$header: No such file or directory" -e "'$header' file not found" <<<"$out"; then
    printf 'ok   %s: %s not found\n' "$probe" "$header"
  else
    printf 'FAIL %s: fails, but not for %s\n%s\n' "$probe" "$header" "$out"
    status=1
  fi
done
exit "$status"
