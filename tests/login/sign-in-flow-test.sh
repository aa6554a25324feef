#!/usr/bin/env bash
# The launcher from start to the frame against the demo operator site: the
# sign-in page appears in the login window, the player types into it, a link
# that opens a new window goes to the desktop's default browser, choosing a
# server ends sign-in and the frame opens showing that server. A second start
# signs in with the account the page remembered, typing the password only. A
# third start is closed from the login window's close prompt. No start may
# leave a GTK or GLib warning in the log.
#   sign-in-flow-test.sh <qiv_jorv> <qiv_demo_site> [screenshot folder]
set -Eeuo pipefail
exe=$1 site=$2 shots=${3:-}
port=18631  # where the build's default login address points
root=$QIV_TEST_ROOT
source "$(dirname "$0")/../support/flow.sh"

start_demo_site "$site" $port "$root/site.log"

# A desktop background, and a default web browser of the temporary home that
# writes down every address it is given.
display -window root -size 1366x768 gradient:'#24455e-#0e1c26' 2>/dev/null || true
register_recording_browser
# A still caret, so that the page's pixels change only when the page does.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

# What the screen shows in the page's place: 888 x 534 at (240 + 0, 60 + 60)
# of the login window.
page_pixels() {
  local geometry x y
  geometry=$(xdotool getwindowgeometry --shell "$1") || return 1
  x=$(sed -n 's/^X=//p' <<<"$geometry")
  y=$(sed -n 's/^Y=//p' <<<"$geometry")
  import -window root -crop "888x534+$((x + 240))+$((y + 120))" png:- 2>/dev/null
}
# The share of bright pixels there, in thousandths: the artwork's dark inner
# area has almost none, the sign-in page plenty.
page_brightness() {
  page_pixels "$1" | convert png:- -colorspace gray -threshold 40% -format '%[fx:mean*1000]' info: 2>/dev/null |
    cut -d. -f1
}
page_shown() { local b; b=$(page_brightness "$1") && [[ ${b:-0} -ge 20 ]]; }
page_signature() { page_pixels "$1" | convert png:- -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
# The signature once two looks 0.2 s apart agree.
stable_signature() {
  local first second
  for _ in $(seq 20); do
    first=$(page_signature "$1")
    sleep 0.2
    second=$(page_signature "$1")
    [[ $first == "$second" ]] && { echo "$first"; return 0; }
  done
  return 1
}
# Succeeds once the page's place shows something other than signature $2 and
# holds still (the caret does not blink in this home).
page_changed_from() {
  local first second
  first=$(page_signature "$1")
  [[ $first != "$2" ]] || return 1
  sleep 0.3
  second=$(page_signature "$1")
  [[ $first == "$second" ]]
}
logged() { grep -q "$1" "$root/site.log"; }
# Windows are looked up again whenever they are used: while the window manager
# takes a new window in, it is briefly not viewable.
login_window() { xdotool search --onlyvisible --pid "$1" --name '^Vaelor登录器$' 2>/dev/null | head -n1 || true; }
find_login_window() { window=$(login_window $pid) && [[ -n $window ]]; }
# The first visible window of the launcher other than the login window.
find_box() { box=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -v "^$window\$" | head -n1) && [[ -n $box ]]; }
visible_windows() { { xdotool search --onlyvisible --pid $pid 2>/dev/null || true; } | wc -l; }
login_gone() { local w; w=$(login_window $pid); [[ -z $w || $w == "$frame" ]]; }

"$exe" >>"$root/launcher.log" 2>&1 &
pid=$!
pids+=($pid)
window=
wait_for 150 find_login_window || fail "no login window"
[[ $(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p') == 1351x747 ]] || fail "login window size"
[[ -s $XDG_DATA_HOME/qiv/jorv/res/systemset.ini ]] || fail "the login window showed before the default settings"
# The rest of the installation goes on beside the sign-in page.
wait_for 100 test -x "$XDG_DATA_HOME/qiv/jorv/qiv_jorv" || fail "the installation did not finish"
wait_for 200 page_shown "$window" || fail "the sign-in page never appeared (brightness $(page_brightness "$window"))"
logged "GET /client/index/jorv/ 200" || fail "the entry page was not asked for"
shot login-page

# The page has put the caret into the account field; space never reaches it.
keys "$window" type --delay 30 'de mo'
keys "$window" key Tab
keys "$window" type --delay 30 '123456'
signin=$(stable_signature "$window") || fail "the sign-in page does not hold still"
keys "$window" key Return
wait_for 100 logged "POST /client/login/jorv/ 303" || fail "the form was not submitted"
wait_for 100 logged "GET /client/servers/jorv/ 200" || fail "no server choice"
# Signed in as "demo": a wrong account would have come back to the sign-in page.
! logged "POST /client/login/jorv/ 200" || fail "sign-in refused (was a space typed?)"
wait_for 100 page_changed_from "$window" "$signin" || fail "the server choice never showed"

# The server choice's first link opens a new window: the default browser gets it.
shot servers
before=$(visible_windows)
keys "$window" key Tab Return
wait_for 100 grep -q "/news/" "$root/opened.txt" 2>/dev/null || fail "the new-window link did not reach the default browser"
[[ $(cat "$root/opened.txt") == "http://127.0.0.1:$port/news/" ]] || fail "opened: $(cat "$root/opened.txt")"
sleep 0.5
[[ $(visible_windows) -eq $before ]] || fail "a window opened in the launcher"

# Two more links on is the first server, S1双线.
keys "$window" key Tab Tab Return
frame=
find_frame() {
  local w
  for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    if xprop -id "$w" _QIV_SERVER_NAME 2>/dev/null | grep -q '='; then frame=$w; return 0; fi
  done
  return 1
}
wait_for 150 find_frame || fail "the frame did not open"
name=$(xprop -id "$frame" -notype _QIV_SERVER_NAME | sed -n 's/^_QIV_SERVER_NAME = "\(.*\)"$/\1/p')
[[ "[ $name ]" == "[ S1双线 ]" ]] || fail "the frame shows server '$name'"
# Grouped by a dock with the menu entry, whose StartupWMClass is qiv_jorv.
wm_class=$(xprop -id "$frame" WM_CLASS)
[[ $wm_class == 'WM_CLASS(STRING) = "qiv_jorv", "qiv_jorv"' ]] || fail "the frame's class: $wm_class"
wait_for 50 login_gone || fail "the login window stayed"
# The game page is asked for once, by the game host: the login form never loads it.
wait_for 150 logged "GET /game/play_gamecode" || fail "the game host did not load the game page"
sleep 0.5
[[ $(grep -c "GET /game/play_gamecode" "$root/site.log") -eq 1 ]] || fail "the login form loaded the game page"
sleep 0.5
shot frame
kill $pid
wait $pid 2>/dev/null || true

# A second start: the page remembered the account and puts the caret into
# the password field, so the password alone signs in.
"$exe" >>"$root/launcher.log" 2>&1 &
pid=$!
pids+=($pid)
wait_for 150 find_login_window || fail "no login window on the second start"
wait_for 200 page_shown "$window" || fail "the sign-in page never appeared on the second start"
wait_for 100 bash -c "[[ \$(grep -c 'GET /client/index/jorv/ 200' '$root/site.log') -ge 2 ]]" ||
  fail "the second start did not ask for the sign-in page"
sleep 0.5
shot login-remembered
keys "$window" type --delay 30 '123456'
keys "$window" key Return
wait_for 100 bash -c "[[ \$(grep -c 'POST /client/login/jorv/ 303' '$root/site.log') -eq 2 ]]" ||
  fail "the remembered account did not sign in (the password went elsewhere)"
! grep -E -q "POST /client/login/jorv/ (200|400|403)" "$root/site.log" || fail "a sign-in was refused"
frame=
wait_for 100 bash -c "[[ \$(grep -c 'GET /client/servers/jorv/ 200' '$root/site.log') -eq 2 ]]" ||
  fail "no server choice on the second start"
kill $pid
wait $pid 2>/dev/null || true

# A third start, closed from the login window: cancel keeps it, confirm ends it.
"$exe" >>"$root/launcher.log" 2>&1 &
pid=$!
pids+=($pid)
wait_for 150 find_login_window || fail "no login window on the third start"
keys "$window" key alt+F4
wait_for 50 find_box || fail "no close prompt"
shot close-prompt
keys "$box" key Escape
wait_for 50 bash -c "[[ -z \$(xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -v '^$window\$') ]]" ||
  fail "the prompt did not go"
kill -0 $pid || fail "cancel ended the launcher"
keys "$window" key alt+F4
wait_for 50 find_box || fail "no close prompt the second time"
keys "$box" key Return
status=0
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "confirm did not end the launcher"
wait $pid || status=$?
[[ $status -eq 0 ]] || fail "the launcher ended with $status"
no_toolkit_warnings "$root/launcher.log"
echo "signed in to [ $name ]; new window went to the default browser; the remembered account signed in; close prompt answered"
