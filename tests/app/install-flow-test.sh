#!/usr/bin/env bash
# The launcher installs itself when started from a download, repairs that
# installation from the installed copy, and the removal stage, started as the
# confirmation stage starts it, takes it away again.
set -euo pipefail
exe=$1 source_dir=$2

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
grep -qx "Icon=$data/res/uninstall.ico" "$group/卸载-Vaelor.desktop" || fail "uninstall entry icon"
icon=$(sed -n 's/^Icon=//p' "$desktop_entry")
[[ -s $icon && $(head -c 4 "$icon" | tail -c 3) == PNG ]] || fail "the launcher's own icon is missing: '$icon'"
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
[[ -d $data && -f $profile ]] || fail "what stays is gone"
echo "install flow ok"
