#!/usr/bin/env bash
# Sets up, builds and starts the launcher against the demo operator site. It
# runs in a demo home folder (./demo-home) so the real home is left alone; pass
# --real-home to install into your own home instead.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

if [[ ${1:-} != --real-home ]]; then
  home=$PWD/demo-home
  mkdir -p "$home/Desktop" "$home/.local/share" "$home/.config" "$home/.cache"
  export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
fi

# The demo operator site, which the default build options point at, unless
# something already answers on its port.
if ! (exec 3<>/dev/tcp/127.0.0.1/18631) 2>/dev/null; then
  build/tools/demo-site/qiv_demo_site 2>build/demo-site.log &
  site=$!
  trap 'kill $site 2>/dev/null || true' EXIT
  # The login page is asked for as soon as the launcher starts.
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/18631) 2>/dev/null && break
    kill -0 $site 2>/dev/null || { echo "the demo site did not start; see build/demo-site.log" >&2; exit 1; }
    sleep 0.1
  done
fi
build/qiv_jorv
