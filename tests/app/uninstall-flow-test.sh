#!/usr/bin/env bash
# The uninstall entry's command starts the confirmation stage: its skinned box
# asks "您是否确认卸载《Vaelor》？" under "卸载". Cancel changes nothing; confirm
# starts the removal stage from the cache copy, which leaves only what stays.
set -euo pipefail
exe=$1
shots=${2:-}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a visible window of process pid whose name matches (any name for "").
wait_for_window() {
  local name=$1 pid=$2 window=
  for _ in $(seq 150); do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name "${name:-.}" 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && { echo "$window"; return; }
    kill -0 "$pid" 2>/dev/null || fail "process $pid exited before its window '$name' appeared"
    sleep 0.1
  done
  fail "no window '$name'"
}

wait_for_exit() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null || true; return; }
    sleep 0.1
  done
  fail "process $1 did not end"
}

# Clicks a point of a window, given relative to its top left corner.
click_in() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3))
  sleep 0.2
  xdotool click 1
}

# Starts the confirmation stage the way the uninstall entry does.
open_box() {
  "$installed" -u &
  pid=$!
  box=$(wait_for_window '^卸载$' $pid)
  sleep 0.5  # let the box paint before clicking or taking its picture
}

data=$XDG_DATA_HOME/qiv/jorv
installed=$data/qiv_jorv
group=$XDG_DATA_HOME/applications/qiv/Vaelor
desktop_entry=$HOME/Desktop/qiv《Vaelor》.desktop
machine=$QIV_MACHINE_STORE/qivVaelor.ini
profile=$XDG_CONFIG_HOME/qivVaelor/qiv_jorv.ini
copy=$XDG_DATA_HOME/cache/q7jorvtmpu.exe

# Install by a first start from a download.
mkdir -p "$HOME/Downloads"
cp "$exe" "$HOME/Downloads/qiv_jorv"
# In a process group of its own, which its game host and web processes share.
setsid "$HOME/Downloads/qiv_jorv" &
pid=$!
wait_for_window "" $pid >/dev/null
# The processes the launcher started (web processes, a game host started
# beside the sign-in page) write their web data until they end after it, so
# the files are compared only once all of them are gone.
kill $pid
wait $pid 2>/dev/null || true
# Whether a process of group runs; one that has ended but is not yet reaped
# writes nothing any more.
group_runs() {
  local pids
  pids=$(pgrep -g "$1" | paste -sd, -)
  [[ -n $pids ]] && ps -o stat= -p "$pids" | grep -qv '^Z'
}
for _ in $(seq 150); do group_runs "$pid" || break; sleep 0.1; done
! group_runs "$pid" || fail "processes of the first start still run: $(pgrep -a -g "$pid")"
[[ -x $installed && -f $machine ]] || fail "not installed"

snapshot() {
  find "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME/qivVaelor" "$QIV_MACHINE_STORE" -printf '%p %s %T@\n' | sort
}
before=$(snapshot)

# Cancel: nothing changes.
open_box
[[ -n $shots ]] && import -window root "$shots/uninstall-box.png"
click_in "$box" 178 81  # the cancel button
wait_for_exit $pid
[[ $(snapshot) == "$before" ]] || fail "cancel changed files: $(diff <(echo "$before") <(snapshot))"

# The close cross cancels as well.
open_box
click_in "$box" 243 23
wait_for_exit $pid
[[ $(snapshot) == "$before" ]] || fail "the close cross changed files"

# Confirm: the copy in the cache folder removes the installation.
open_box
click_in "$box" 86 81  # the confirm button
wait_for_exit $pid
[[ -x $copy ]] || fail "no runnable copy in the cache folder"
[[ ! -e $machine ]] || fail "the machine entry is still there"
for _ in $(seq 100); do
  [[ ! -e $XDG_DATA_HOME/applications/qiv ]] && break
  sleep 0.1
done
for gone in "$installed" "$data/res" "$desktop_entry" "$group" "$XDG_DATA_HOME/applications/qiv"; do
  [[ ! -e $gone ]] || fail "still there: $gone"
done
trash=$XDG_DATA_HOME/Trash/files
for item in res "qiv《Vaelor》.desktop" Vaelor.desktop "卸载-Vaelor.desktop"; do
  [[ -e $trash/$item ]] || fail "not in the Trash: $item ($(ls "$trash"))"
done
[[ ! -e $trash/qiv_jorv ]] || fail "the executable went to the Trash"
[[ -d $data && -f $profile && -x $copy ]] || fail "what stays is gone"
echo "uninstall flow ok"
