#!/usr/bin/env bash
# The game host that the launcher starts while the login shows, with the real
# executable against the demo operator site:
# - it waits unseen on about:blank, asks the operator for nothing, and keeps
#   no cookie of an earlier session;
# - at sign-in it shows the signed-in game page inside the frame;
# - killed before sign-in, a host of the command line takes its place;
# - it ends with a launcher that ends at the login window, closed or killed.
#   early-host-test.sh <qiv_jorv> <qiv_demo_site>
set -Eeuo pipefail
exe=$1 site=$2 shots=
port=18631  # where the build's login address points
root=$QIV_TEST_ROOT
source "$(dirname "$0")/../support/flow.sh"
log=$root/launcher.log
logged() { grep -q -F -- "$1" "$log" 2>/dev/null; }
login_window() { window=$(xdotool search --onlyvisible --name '^Vaelor登录器$' 2>/dev/null | head -n1) && [[ -n $window ]]; }
keys() { xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true; xdotool "$@"; }
# The launcher's children by the end of their command lines.
early_host() { early=$(pgrep -P "$pid" -f -- ' -frameWnd=[0-9]+ -earlyHost=$' | head -n1) && [[ -n $early ]]; }
line_host() { pgrep -P "$pid" -f -- ' -frameWnd=[0-9]+ -gameurl=' | head -n1 || true; }
gone() { ! kill -0 "$1" 2>/dev/null || [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == Z ]]; }
# The early host and WebKit's processes under it are all gone.
all_gone() { local p; for p in "$@"; do gone "$p" || return 1; done; }
play="page complete: http://127.0.0.1:$port/game/play_gamecode/jorv/?svname=S1"
signed_in="page title: Vaelor · S1双线"

# Starts the launcher and waits for its login window and its ready early host.
start_launcher() {
  G_MESSAGES_DEBUG=qiv "$exe" >"$log" 2>&1 &
  pid=$!
  pids+=($pid)
  wait_for 300 login_window || fail "no login window"
  wait_for 300 logged "mark early-host-ready" || fail "the early host did not get ready"
  early_host || fail "no early host beside the login"
  pids+=($early)
  webkit=$(pgrep -P "$early" | tr '\n' ' ')
  [[ -n $webkit ]] || fail "the early host runs no WebKit process"
}

sign_in() {
  wait_for 200 grep -q -F "GET /client/index/jorv/ 200" "$root/site.log" || fail "no sign-in page"
  # After the first sign-in the page remembers the account and the caret
  # starts in the password.
  if [[ -z ${remembered:-} ]]; then
    keys type --delay 30 'demo'
    keys key Tab
    remembered=1
  fi
  keys type --delay 30 '123456'
  keys key Return
  wait_for 100 grep -q -F "GET /client/servers/jorv/ 200" "$root/site.log" || fail "no server choice"
  sleep 1
  # The third link of the server choice is the first server, S1双线.
  keys key Tab Tab Tab Return
}

start_demo_site "$site" $port "$root/site.log"

# The first start installs; a cookie that an earlier session left in the game
# host's store must not survive into the next one.
"$exe" &
first=$!
pids+=($first)
wait_for 300 login_window || fail "no login window on the first start"
kill $first
wait $first 2>/dev/null || true
store=$XDG_DATA_HOME/qiv/jorv/host-web/cookies.sqlite
mkdir -p "$(dirname "$store")"
sqlite3 "$store" "CREATE TABLE IF NOT EXISTS moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT,
  path TEXT, expiry INTEGER, lastAccessed INTEGER, isSecure INTEGER, isHttpOnly INTEGER, sameSite INTEGER);
  INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, isSecure, isHttpOnly, sameSite)
  VALUES ('stale', 'other-account', '127.0.0.1', '/', 4102444800, 0, 0, 0, 0);"

# Ready before sign-in: nothing shown, nothing asked of the operator, no stale cookie.
start_launcher
[[ -z $(xdotool search --onlyvisible --pid "$early" 2>/dev/null) ]] || fail "the early host shows a window before sign-in"
pages=$(grep -F 'page complete: ' "$log" | sed 's/.*page complete: //' | sort -u | tr '\n' ' ')
[[ $pages == "about:blank " ]] || fail "the early host loaded more than about:blank: $pages"
! grep -q -F 'GET /game/' "$root/site.log" || fail "the operator's game was asked for before sign-in"
[[ $(sqlite3 "$store" "SELECT count(*) FROM moz_cookies WHERE name = 'stale'") == 0 ]] ||
  fail "the early host kept a cookie of an earlier session"

# Sign-in: the early host itself shows the signed-in game page in the frame.
sign_in
wait_for 300 logged "$play" || fail "the game page did not load"
wait_for 50 logged "$signed_in" || fail "the game page is not signed in"
! logged "未登录" || fail "the host showed the signed-out page"
! gone "$early" || fail "the early host ended"
[[ -z $(line_host) ]] || fail "a host of the command line was started beside the early host"
wait_for 50 bash -c "[[ -n \$(xdotool search --onlyvisible --pid $early 2>/dev/null) ]]" ||
  fail "the early host shows no window in the frame"
[[ -z $(ls "$XDG_RUNTIME_DIR" | grep -F tarnix_qiv_early_ || true) ]] || fail "the hand-over file is still there"
kill $pid
wait_for 50 gone "$early" || fail "the early host outlived its launcher"

# Killed before sign-in: the command line's host shows the game instead.
start_launcher
kill -KILL "$early"
wait_for 50 all_gone $webkit || fail "WebKit's processes outlived the killed early host"
sign_in
wait_for 300 logged "$play" || fail "no game page after the early host was killed"
wait_for 50 logged "$signed_in" || fail "the game page is not signed in after the early host was killed"
[[ -n $(line_host) ]] || fail "no host of the command line"
kill $pid

# The launcher ends at the login window, closed by the player or killed: its
# early host goes with it.
start_launcher
keys key alt+F4
wait_for 50 bash -c "[[ -n \$(xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -v '^$window\$') ]]" ||
  fail "no close prompt"
box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -v "^$window\$" | head -n1)
xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1 || true
wait_for 50 gone "$pid" || fail "the close prompt did not end the launcher"
wait_for 50 all_gone "$early" $webkit || fail "the early host outlived the launcher closed at the login window"
start_launcher
kill -KILL "$pid"
wait_for 50 all_gone "$early" $webkit || fail "the early host outlived the killed launcher"

no_toolkit_warnings "$log"
echo "early host: ready unseen and clean, game at sign-in, fallback when killed, ends with the launcher"
