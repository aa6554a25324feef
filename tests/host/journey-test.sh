#!/usr/bin/env bash
# The whole journey with the real executable against the demo operator site:
# the first start installs; the desktop entry starts the launcher; the player
# signs in and picks a server; the frame shows the game page of the real game
# host, signed in through the cookie hand-over alone; refresh, fullscreen and
# back, boss key twice, a killed game host started again, close.
#   journey-test.sh <qiv_jorv> <qiv_demo_site> [screenshot folder]
set -Eeuo pipefail
exe=$1 site=$2 shots=${3:-}
port=18631  # where the build's login address points
root=$QIV_TEST_ROOT
source "$(dirname "$0")/../support/flow.sh"
count() { grep -c -F -- "$1" "$2" 2>/dev/null || true; }
logged() { grep -q -F -- "$1" "$root/launcher.log" 2>/dev/null; }
# Windows are looked up again whenever they are used: while the window manager
# takes a new window in, it is briefly not viewable.
login_window() { xdotool search --onlyvisible --name '^Vaelor登录器$' 2>/dev/null | head -n1 || true; }
find_login_window() { window=$(login_window) && [[ -n $window ]]; }
find_host_window() { host_window=$(xdotool search --onlyvisible --pid "$host" 2>/dev/null | head -n1) && [[ -n $host_window ]]; }
find_box() { box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -v "^$frame\$" | head -n1) && [[ -n $box ]]; }
# The game host's pid: the launcher's child whose whole command line names a
# frame, or the launcher's window for the host started before sign-in (other
# tests may run hosts of their own meanwhile).
host_pid() { pgrep -P "$pid" -f -- ' -frameWnd=[0-9]+ -(gameurl=|earlyHost=$)' | head -n1 || true; }
find_host() { host=$(host_pid) && [[ -n $host ]]; }
process_runs() { [[ -n $1 ]] && kill -0 "$1" 2>/dev/null && [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) != Z ]]; }
# "x y width height map-state" of a window.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width:/{w=$NF} /Height:/{h=$NF} /Map State:/{m=$NF} END{print x, y, w, h, m}'
}
geometry_is() { [[ $(geometry "$1") == "$2" ]]; }

start_demo_site "$site" $port "$root/site.log"

register_recording_browser

# The first start installs and leaves a desktop entry.
"$exe" &
pid=$!
pids+=($pid)
wait_for 150 bash -c "[[ -n \$(xdotool search --onlyvisible --name '^Vaelor登录器$' 2>/dev/null) ]]" ||
  fail "no login window on the first start"
kill $pid
wait $pid 2>/dev/null || true
entry=$HOME/Desktop/qiv《Vaelor》.desktop
[[ -f $entry ]] || fail "no desktop entry"

# From the desktop entry, with the debug log of the launcher and its host.
G_MESSAGES_DEBUG=qiv gio launch "$entry" >"$root/launcher.log" 2>&1 &
wait_for 150 find_login_window || fail "the desktop entry showed no login window"
pid=$(xdotool getwindowpid "$window")
pids+=($pid)
[[ $(readlink "/proc/$pid/exe") == "$XDG_DATA_HOME/qiv/jorv/qiv_jorv" ]] || fail "the entry started something else"
wait_for 200 grep -q -F "GET /client/index/jorv/ 200" "$root/site.log" || fail "no sign-in page"
sleep 1

sign_in_demo "$window"
wait_for 100 grep -q -F "GET /client/servers/jorv/ 200" "$root/site.log" || fail "no server choice"
sleep 1
# The third link of the server choice is the first server, S1双线.
keys "$window" key Tab Tab Tab Return

frame=
find_frame() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    if xprop -id "$w" _QIV_SERVER_NAME 2>/dev/null | grep -q '='; then frame=$w; return 0; fi
  done
  return 1
}
wait_for 150 find_frame || fail "the frame did not open"
wait_for 150 find_host || fail "no game host"
pids+=($host)
play="page complete: http://127.0.0.1:$port/game/play_gamecode/jorv/?svname=S1"
wait_for 300 logged "$play" || fail "the game page did not load in the host"
wait_for 50 logged "page title: Vaelor · S1双线" || fail "the game page is not signed in"
! logged "未登录" || fail "the host showed the signed-out page"
[[ ! -e $XDG_RUNTIME_DIR/tarnix_qiv_sync.tmp ]] || fail "the hand-over file is still there"
# The launcher has let its web context go: WebKit's processes run for the host only.
webkit_children() { pgrep -P "$pid" -f 'WebKit(Network|Web)Process' || true; }
wait_for 50 bash -c "[[ -z \$(pgrep -P $pid -f 'WebKit(Network|Web)Process') ]]" ||
  fail "the launcher keeps WebKit processes: $(webkit_children | tr '\n' ' ')"
[[ -n $(pgrep -P "$host" -f 'WebKitNetworkProcess') ]] || fail "the game host has no network process"
wait_for 50 find_host_window || fail "the game host shows no window"
read -r fx fy fw fh _ <<<"$(geometry "$frame")"
wait_for 50 geometry_is "$host_window" "$fx $((fy + 30)) $fw $((fh - 30)) IsViewable" ||
  fail "host at $(geometry "$host_window"), frame at $fx $fy $fw $fh"
sleep 1.5
shot journey-game

# Refresh from the title strip.
xdotool mousemove $((fx + fw - 428 + 39)) $((fy + 15)) click 1
wait_for 100 bash -c "[[ \$(grep -c -F -- '$play' '$root/launcher.log') -ge 2 ]]" || fail "refresh did not reload"

# Fullscreen: the game covers the screen; F11 brings the strip back.
xdotool mousemove $((fx + fw - 172 + 42)) $((fy + 15)) click 1
wait_for 50 geometry_is "$host_window" "0 0 1366 768 IsViewable" || fail "fullscreen host at $(geometry "$host_window")"
sleep 1
shot journey-fullscreen
keys "$frame" key F11
wait_for 50 geometry_is "$host_window" "$fx $((fy + 30)) $fw $((fh - 30)) IsViewable" ||
  fail "after fullscreen the host is at $(geometry "$host_window")"

# The boss key hides the frame with the game, and shows both again.
xdotool key F10
wait_for 50 bash -c "[[ \$(xwininfo -id $host_window | awk '/Map State:/{print \$NF}') != IsViewable ]]" ||
  fail "the boss key left the game on screen"
xdotool key F10
wait_for 50 bash -c "[[ \$(xwininfo -id $host_window | awk '/Map State:/{print \$NF}') == IsViewable ]]" ||
  fail "the boss key did not bring the game back"

# A game host that dies comes back by itself, signed in from the cookies the
# launcher kept: it asks for the game page again with the session.
titles=$(count "page title: Vaelor · S1双线" "$root/launcher.log")
asked=$(count "GET /game/play_gamecode/jorv/ 200" "$root/site.log")
old_host=$host
kill -KILL "$old_host"
new_host() { host=$(host_pid) && [[ -n $host && $host != "$old_host" ]]; }
wait_for 100 new_host || fail "no new game host after the old one was killed"
pids+=($host)
wait_for 300 bash -c "[[ \$(grep -c -F -- 'page title: Vaelor · S1双线' '$root/launcher.log') -gt $titles ]]" ||
  fail "the new game host is not signed in"
[[ $(count "GET /game/play_gamecode/jorv/ 200" "$root/site.log") -gt $asked ]] || fail "the game page was not asked for again"
! logged "未登录" || fail "the new host showed the signed-out page"
wait_for 50 find_host_window || fail "the new game host shows no window"
wait_for 50 geometry_is "$host_window" "$fx $((fy + 30)) $fw $((fh - 30)) IsViewable" ||
  fail "new host at $(geometry "$host_window"), frame at $fx $fy $fw $fh"

# Close from the title strip, confirmed: the launcher and the host end.
xdotool mousemove $((fx + fw - 28 + 14)) $((fy + 13)) click 1
wait_for 50 find_box || fail "no close prompt"
keys "$box" key Return
launcher_ended() { ! process_runs "$pid"; }
wait_for 150 launcher_ended || {
  echo "focus $(xdotool getwindowfocus 2>/dev/null), box $box; the launcher's windows:" >&2
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do echo "  $w $(xdotool getwindowname "$w")" >&2; done
  ps -o pid,ppid,stat,wchan:20,cmd --ppid "$pid" -p "$pid" >&2 || true
  fail "confirm did not end the launcher"
}
wait_for 20 bash -c "! kill -0 $host 2>/dev/null || [[ \$(awk '{print \$3}' /proc/$host/stat) == Z ]]" ||
  fail "the game host outlived the frame's close"
no_toolkit_warnings "$root/launcher.log"
echo "journey done: signed in, game shown in the frame, refresh, fullscreen and back, boss key, a killed host back, close"
