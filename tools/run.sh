#!/usr/bin/env bash
# Sets up, builds and starts the launcher against the demo operator site. It
# runs in a demo home folder (./demo-home) so the real home is left alone; pass
# --real-home to install into your own home instead. --offer FILE [--offer-rate
# KIB] makes the demo site offer FILE as a new build, to watch the self-update.
set -euo pipefail
cd "$(dirname "$0")/.."

real_home=0 site_options=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --real-home) real_home=1; shift ;;
    --offer) site_options+=(--offer "$(realpath -m "${2:?--offer needs a file}")"); shift 2 ;;
    --offer-rate) site_options+=(--offer-rate "${2:?--offer-rate needs a number}"); shift 2 ;;
    *) echo "usage: tools/run.sh [--real-home] [--offer FILE [--offer-rate KIB]]" >&2; exit 2 ;;
  esac
done

tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what runs here; the tests build with tools/test.sh.
cmake --build build -j"$(nproc)" --target qiv_jorv qiv_demo_site

if [[ $real_home -eq 0 ]]; then
  home=$PWD/demo-home
  mkdir -p "$home/Desktop" "$home/.local/share" "$home/.config" "$home/.cache"
  export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
fi

# The demo operator site, which the default build options point at, unless
# something already answers on its port.
if ! (exec 3<>/dev/tcp/127.0.0.1/18631) 2>/dev/null; then
  build/tools/demo-site/qiv_demo_site "${site_options[@]}" 2>build/demo-site.log &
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
