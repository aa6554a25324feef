#!/usr/bin/env bash
# "--help" and "--version" answer on standard output and exit 0 in a fresh
# home without any display: nothing is installed, written or started. Any
# other argument still goes to the roles: with no display the launcher says so.
set -euo pipefail
exe=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
before=$(cd "$QIV_TEST_ROOT" && find . | sort)

out=$("$exe" --version) || fail "--version exited $?"
[[ $out == "qiv_jorv 1.0.1.0" ]] || fail "--version says '$out'"

out=$("$exe" --help) || fail "--help exited $?"
for expected in "Usage: qiv_jorv" "--version" "-u" "Vaelor" \
  "settings    $XDG_DATA_HOME/qiv/jorv/res//systemset.ini" "update log  $XDG_DATA_HOME/qiv/jorv/res/update.log" \
  "web caches  $XDG_CACHE_HOME/qiv/jorv/" "F10" "F11" "F5"; do
  [[ $out == *"$expected"* ]] || fail "--help lacks '$expected': $out"
done

after=$(cd "$QIV_TEST_ROOT" && find . | sort)
[[ $before == "$after" ]] || fail "files changed: $(diff <(echo "$before") <(echo "$after"))"

# Not questions: these take the ordinary way, which needs a display.
for args in "--help 1" "--Help" "--version=1"; do
  # shellcheck disable=SC2086
  if err=$("$exe" $args 2>&1); then fail "'$args' was answered: $err"; fi
  [[ $err == *"cannot open the X display"* ]] || fail "'$args' gave: $err"
done
echo "command line ok"
