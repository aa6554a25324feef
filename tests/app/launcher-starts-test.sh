#!/usr/bin/env bash
# The launcher started with no arguments opens its window, titled with the
# launcher's name, on the X display.
set -euo pipefail
exe=$1
"$exe" &
pid=$!
# Asked to end, the launcher still finishes its installation: waited for, so
# nothing writes into the home as it is cleared.
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  if window=$(xdotool search --name '^Vaelor登录器$' 2>/dev/null | head -n1) && [[ -n $window ]]; then
    echo "window $window: $(xdotool getwindowname "$window")"
    kill -0 $pid
    exit 0
  fi
  kill -0 $pid 2>/dev/null || { echo "launcher exited early" >&2; exit 1; }
  sleep 0.1
done
echo "no launcher window appeared" >&2
exit 1
