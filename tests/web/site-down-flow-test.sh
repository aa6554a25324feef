#!/usr/bin/env bash
# The operator's site down, with the real executable: the login window shows
# our error page (never the browser's), its 重试 button tries again, and once
# the site is up the sign-in page appears by itself and signs in; the version
# check is not asked again. In the frame, the site down and 刷新 pressed: the
# game area shows the error page, and the game page comes back by itself once
# the site is up again.
#   site-down-flow-test.sh <qiv_jorv> <qiv_demo_site> [screenshot folder]
set -Eeuo pipefail
exe=$1 site=$2 shots=${3:-}
port=18631  # where the build's login address points
root=$QIV_TEST_ROOT
source "$(dirname "$0")/../support/flow.sh"
logged() { grep -q -F -- "$1" "$root/launcher.log" 2>/dev/null; }
count() { grep -c -F -- "$1" "$root/launcher.log" 2>/dev/null || true; }
site_logged() { grep -q -F -- "$1" "$root/site.log" 2>/dev/null; }
login_window() { xdotool search --onlyvisible --pid "$pid" --name '^Vaelor登录器$' 2>/dev/null | head -n1 || true; }
find_login_window() { window=$(login_window) && [[ -n $window ]]; }
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
stop_site() { kill "$site_pid"; wait "$site_pid" 2>/dev/null || true; wait_for 100 port_free; }

# Another run may hold the port for a while; this test needs it silent.
wait_for 600 port_free || { echo "SKIP: port $port stays in use" >&2; exit 77; }

G_MESSAGES_DEBUG=qiv "$exe" >"$root/launcher.log" 2>&1 &
pid=$!
pids+=($pid)
wait_for 150 find_login_window || fail "no login window"
wait_for 200 logged "error page (no-connection) for http://127.0.0.1:$port/client/index/jorv/" ||
  fail "no error page for the sign-in page"
sleep 1
shot login-error-page

# 重试 has the keyboard focus; Return presses it.
keys "$window" key Return
wait_for 50 logged "retry asked for by the page" || fail "重试 did nothing"
wait_for 100 bash -c "[[ \$(grep -c -F 'error page (no-connection)' '$root/launcher.log') -ge 2 ]]" ||
  fail "the retry did not fail into the error page again"

# The site comes up: within the next pause the page is there, no key pressed.
start_demo_site "$site" $port "$root/site.log"
wait_for 250 site_logged "GET /client/index/jorv/ 200" || fail "the sign-in page was not asked for again"
wait_for 50 logged "the page is back: http://127.0.0.1:$port/client/index/jorv/" || fail "the error page stayed"
sleep 1
shot login-page-back
sign_in_demo "$window"
wait_for 100 site_logged "POST /client/login/jorv/ 303" || fail "the sign-in page that came back does not sign in"
! site_logged "GET /getClientVersion.php" || fail "the version check was asked again when the page came back"
checks=$(iconv -f UTF-16LE -t UTF-8 "$XDG_DATA_HOME/qiv/jorv/res/update.log" | grep -c 'Finish Update.' || true)
[[ $checks -eq 1 ]] || fail "the version check ran $checks times"

# Into the game: the first server of the server choice.
wait_for 100 site_logged "GET /client/servers/jorv/ 200" || fail "no server choice"
sleep 1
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
play="page complete: http://127.0.0.1:$port/game/play_gamecode/jorv/?svname=S1"
wait_for 300 logged "$play" || fail "the game page did not load in the host"

# The site goes down; 刷新 in the title strip: the game area says so.
stop_site
geometry=$(xdotool getwindowgeometry --shell "$frame")
fx=$(sed -n 's/^X=//p' <<<"$geometry") fy=$(sed -n 's/^Y=//p' <<<"$geometry") fw=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
xdotool mousemove $((fx + fw - 428 + 39)) $((fy + 15)) click 1
wait_for 100 logged "error page (no-connection) for http://127.0.0.1:$port/game/play_gamecode/" ||
  fail "no error page in the game area"
wait_for 50 logged "page title: 页面无法打开" || fail "the game area does not show the error page"
sleep 1
shot frame-error-page
before=$(count "$play")
start_demo_site "$site" $port "$root/site.log"
wait_for 250 bash -c "[[ \$(grep -c -F -- '$play' '$root/launcher.log') -gt $before ]]" ||
  fail "the game page did not come back by itself"
wait_for 50 logged "the page is back: http://127.0.0.1:$port/game/play_gamecode/" || fail "the game area kept the error page"
! grep -q "WebKit\|Could not connect" <(grep -F "page title:" "$root/launcher.log") || fail "the browser's own page showed"
kill "$pid"
wait "$pid" 2>/dev/null || true
no_toolkit_warnings "$root/launcher.log"
echo "error pages in the login window and the game area; 重试 and the automatic retries brought both pages back"
