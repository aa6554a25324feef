#!/usr/bin/env bash
# The launcher installs itself when started from a download, repairs that
# installation from the installed copy, and the removal stage, started as the
# confirmation stage starts it, takes it away again.
set -euo pipefail
exe=$1 source_dir=$2 icon_probe=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts a launcher, waits for its first window (by then the installation has
# run), and closes it again.
run_launcher() {
  "$1" &
  local pid=$! window=
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && break
    kill -0 $pid 2>/dev/null || fail "launcher $1 exited early"
    sleep 0.1
  done
  [[ -n $window ]] || fail "no launcher window from $1"
  # A dock groups the window with the entry that names its class.
  local wm_class
  wm_class=$(xprop -id "$window" WM_CLASS)
  [[ $wm_class == 'WM_CLASS(STRING) = "qiv_jorv", "qiv_jorv"' ]] || fail "the login window's class: $wm_class"
  kill $pid
  wait $pid 2>/dev/null || true
}

data=$XDG_DATA_HOME/qiv/jorv
installed=$data/qiv_jorv
group=$XDG_DATA_HOME/applications/qiv/Vaelor
desktop_entry=$HOME/Desktop/qiv《Vaelor》.desktop
machine=$QIV_MACHINE_STORE/qivVaelor.ini
profile=$XDG_CONFIG_HOME/qivVaelor/qiv_jorv.ini
mkdir -p "$HOME/Downloads"
cp "$exe" "$HOME/Downloads/qiv_jorv"

# A data folder that cannot be created leaves the launcher running.
echo "in the way" >"$XDG_DATA_HOME/qiv"
run_launcher "$HOME/Downloads/qiv_jorv"
[[ -f $XDG_DATA_HOME/qiv ]] || fail "the blocking file was touched"
rm "$XDG_DATA_HOME/qiv" "$machine" "$desktop_entry"

# First start from the download.
run_launcher "$HOME/Downloads/qiv_jorv"
cmp "$installed" "$exe" || fail "installed copy differs"
[[ -x $installed ]] || fail "installed copy cannot run"
cmp "$data/res/uninstall.ico" "$source_dir/res/icons/uninstall.ico" || fail "uninstall icon differs"
settings=$data/res/systemset.ini
grep -q $'^firststart=0\r$' "$settings" || fail "first start not consumed"
grep -q $'^start=1001\r$' "$settings" || fail "no unpacked marker"
grep -q $'^screentoggle=F10\r$' "$settings" || fail "default settings missing"
for entry in "$desktop_entry" "$group/Vaelor.desktop" "$group/卸载-Vaelor.desktop"; do
  [[ -x $entry ]] || fail "missing or not executable: $entry"
done
grep -qx "Exec=\"$installed\" 1" "$group/Vaelor.desktop" || fail "game entry runs something else"
grep -qx "Exec=\"$installed\" -u" "$group/卸载-Vaelor.desktop" || fail "uninstall entry runs something else"
for entry in "$desktop_entry" "$group/Vaelor.desktop" "$group/卸载-Vaelor.desktop"; do
  desktop-file-validate "$entry" || fail "not a valid desktop entry: $entry"
  grep -qx "Icon=qiv_jorv" "$entry" || fail "$entry names no themed icon"
done
# The icon in every size in the player's theme, found there through each menu
# entry's desktop-file ID, whose windows carry the class it names.
icons=$XDG_DATA_HOME/icons/hicolor
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  [[ $(identify -format '%wx%h' "$icons/${size}x$size/apps/qiv_jorv.png") == "${size}x$size" ]] ||
    fail "no ${size}px icon"
done
for id in qiv-Vaelor-Vaelor.desktop qiv-Vaelor-卸载-Vaelor.desktop; do
  mapfile -t seen < <("$icon_probe" "$id" "${sizes[@]}")
  [[ ${seen[0]} == "$group/${id#qiv-Vaelor-}" ]] || fail "$id resolves to '${seen[0]}'"
  [[ ${seen[1]} == qiv_jorv ]] || fail "$id expects windows of class '${seen[1]}'"
  for i in "${!sizes[@]}"; do
    size=${sizes[$i]}
    [[ ${seen[$((i + 2))]} == "$icons/${size}x$size/apps/qiv_jorv.png" ]] ||
      fail "$id's icon at $size px is '${seen[$((i + 2))]}'"
  done
done
grep -q $'^UninstallString='"$installed"$' -u\r$' "$machine" || fail "machine entry"
grep -q $'^Path='"$installed"$'\r$' "$profile" || fail "profile copy"

# The uninstall entry's command line ends in "-u": that start is the
# confirmation stage, not a launcher, and so installs nothing.

# The removal stage, as the confirmation stage starts it: the copy in the
# cache folder with the whole command line as its only argument.
mkdir -p "$XDG_DATA_HOME/cache"
cp "$installed" "$XDG_DATA_HOME/cache/q7jorvtmpu.exe"
(exec -a "-u $installed" "$XDG_DATA_HOME/cache/q7jorvtmpu.exe")
for gone in "$installed" "$data/res" "$desktop_entry" "$group" "$XDG_DATA_HOME/applications/qiv"; do
  [[ ! -e $gone ]] || fail "still there: $gone"
done
trash=$XDG_DATA_HOME/Trash
[[ -d $trash/files/res && -f $trash/files/qiv《Vaelor》.desktop && -f $trash/files/Vaelor.desktop ]] ||
  fail "not in the Trash: $(ls "$trash/files")"
[[ ! -e $trash/files/qiv_jorv ]] || fail "the executable went to the Trash"
leftover_icons=$(find "$icons" -name 'qiv_jorv.*')
[[ -z $leftover_icons ]] || fail "icons left behind: $leftover_icons"
[[ -d $data && -f $profile ]] || fail "what stays is gone"
echo "install flow ok"
