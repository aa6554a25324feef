#!/usr/bin/env bash
# Installs every Debian package the launcher needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtkmm-3.0-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libsodium-dev libminizip-dev zlib1g-dev libx11-dev libxcb1-dev
  libglib2.0-dev-bin libcpp-httplib-dev
  libgtest-dev libgmock-dev minisign libcurl4-openssl-dev curl
  fonts-wqy-microhei fonts-dejavu-core
  clang libclang-rt-14-dev clang-format
  xvfb xauth openbox xdotool x11-utils dbus dbus-x11 trayer imagemagick procps libglib2.0-bin sqlite3
  libdbusmenu-glib-dev haskell-gtk-sni-tray-utils haskell-status-notifier-item-utils
  dpkg-dev fakeroot file lintian appstream desktop-file-utils
  at-spi2-core python3-pyatspi python3-gi weston xwayland
)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
