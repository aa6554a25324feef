#!/usr/bin/env bash
# The Debian package as a player's system gets it: CPack makes it from the
# build, lintian finds no error and no warning the README leaves unexplained,
# its desktop entry and metainfo validate, and `cmake --install` honours a
# prefix and DESTDIR. Unpacked into a fresh root, the packaged program starts
# from its menu entry, its login window comes, it installs itself for the
# player, and the player's menu entry then takes the packaged one's place.
#   package-test.sh <build folder> <qiv_demo_site> <desktop_id_probe> <README.md>
set -Eeuo pipefail
build=$1 site=$2 probe=$3 readme=$4 shots=
root=$QIV_TEST_ROOT
source "$(dirname "$0")/../support/flow.sh"
port=18631  # where the build's login and version server addresses point
desktop_id=qiv-Vaelor-Vaelor.desktop

# The package.
(cd "$root" && cpack --config "$build/CPackConfig.cmake" -B "$root/package") >"$root/cpack.log" 2>&1 ||
  { cat "$root/cpack.log" >&2; fail "cpack failed"; }
deb=$(echo "$root"/package/*.deb)
[[ -f $deb ]] || fail "no package: $deb"
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
[[ $version == 1.0.1.0 ]] || fail "package version $version"
for library in libwebkit2gtk-4.1-0 libgtkmm-3.0-1v5 libsoup-3.0-0 libsodium23 libc6; do
  [[ $depends == *"$library "* || $depends == *"$library,"* ]] || fail "no dependency on $library: $depends"
done

# lintian: no error, and each warning explained in the README.
lintian --tag-display-limit 0 "$deb" >"$root/lintian.txt" 2>&1 || true
if grep -q '^E: ' "$root/lintian.txt"; then cat "$root/lintian.txt" >&2; fail "lintian errors"; fi
for tag in $(sed -n 's/^W: [^:]*: \([a-z0-9-]*\).*/\1/p' "$root/lintian.txt" | sort -u); do
  grep -q -- "\`$tag\`" "$readme" || { cat "$root/lintian.txt" >&2; fail "lintian warning $tag is not explained in the README"; }
done

tree=$root/tree
dpkg-deb -x "$deb" "$tree"
program=$tree/usr/bin/qiv_jorv
[[ -x $program ]] || fail "no program in /usr/bin"
grep -aq "FileVersion=$version" "$program" || fail "the packaged program lost its version block"
desktop-file-validate "$tree/usr/share/applications/$desktop_id" || fail "the packaged desktop entry is not valid"
metainfo=$(echo "$tree"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "the metainfo is not valid"
grep -q "<launchable type=\"desktop-id\">$desktop_id</launchable>" "$metainfo" || fail "the metainfo launches something else"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo names another release"
icon=$(sed -n 's/^Icon=//p' "$tree/usr/share/applications/$desktop_id")
for size in 16 24 32 48 64 128 256; do
  file=$tree/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
  [[ $(identify -format '%wx%h' "$file" 2>/dev/null) == "${size}x$size" ]] || fail "icon $file is not ${size}x$size"
done

# The same files through `cmake --install`, under another prefix and DESTDIR.
DESTDIR=$root/stage cmake --install "$build" --prefix /opt/vaelor >"$root/install.log" 2>&1 ||
  { cat "$root/install.log" >&2; fail "cmake --install failed"; }
(cd "$tree/usr" && find . ! -type d | sort) >"$root/packaged.txt"
(cd "$root/stage/opt/vaelor" && find . ! -type d | sort) >"$root/installed.txt"
diff "$root/packaged.txt" "$root/installed.txt" >&2 || fail "cmake --install with a prefix and DESTDIR installs other files"

# The packaged program against the demo site, which this test holds so that
# no other site can offer it an update.
port_taken() { (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; }
if ! wait_for 600 bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null"; then
  echo "SKIP: port $port stays in use; the login address of this build points there" >&2
  exit 77
fi
"$site" --port $port >"$root/site.log" 2>&1 &
site_pid=$!
pids+=($site_pid)
wait_for 100 port_taken || fail "the demo site did not start"
kill -0 $site_pid 2>/dev/null || fail "another program took port $port first"

# The desktop sees the packaged tree as a system data folder.
export XDG_DATA_DIRS=$tree/usr/share:/usr/share PATH=$tree/usr/bin:$PATH
menu=$("$probe" $desktop_id Vaelor)
[[ $menu == "$tree/usr/share/applications/$desktop_id"$'\n'1 ]] || fail "before the first start the menu shows: $menu"

# Started as the desktop starts it: from the packaged entry's Exec line.
gio launch "$tree/usr/share/applications/$desktop_id" >"$root/launcher.log" 2>&1
window=
wait_for 150 eval 'window=$(xdotool search --name "^Vaelor登录器\$" 2>/dev/null | head -n1) && [[ -n $window ]]' ||
  fail "no login window"
pid=$(xdotool getwindowpid "$window")
pids+=($pid)
[[ $(readlink "/proc/$pid/exe") == "$program" ]] || fail "the window belongs to $(readlink "/proc/$pid/exe")"

# The per-user installation happened from /usr/bin.
data=$XDG_DATA_HOME/qiv/jorv
group=$XDG_DATA_HOME/applications/qiv/Vaelor
# The installation finishes beside the sign-in page; the copy is its last file.
wait_for 150 cmp -s "$data/qiv_jorv" "$program" || fail "the installed copy is not the packaged program"
entries=("$HOME/Desktop/qiv《Vaelor》.desktop" "$group/Vaelor.desktop" "$group/卸载-Vaelor.desktop")
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "not a valid desktop entry: $entry"
done
grep -qx "Exec=\"$data/qiv_jorv\" 1" "$group/Vaelor.desktop" || fail "the menu entry starts something else"

# One menu entry for the game: the player's own.
menu=$("$probe" $desktop_id Vaelor)
[[ $menu == "$group/Vaelor.desktop"$'\n'1 ]] || fail "after the first start the menu shows: $menu"
echo "package ok: $(basename "$deb")"
