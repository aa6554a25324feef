# Shared by the whole-process tests: sourced after `exe`, `site`, `shots` and
# `root` are set. Processes added to `pids` end with the test; a failing
# command names its line.
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
  echo "FAIL: $*" >&2
  local log
  for log in site launcher; do
    [[ -f $root/$log.log ]] && { echo "--- $log log" >&2; tail -n 20 "$root/$log.log" >&2; }
  done
  exit 1
}
# Under weston the X root shows nothing of the screen: weston takes it.
shot() {
  [[ -n $shots ]] || return 0
  mkdir -p "$shots"
  if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
    local taken
    taken=$(mktemp -d "$root/shot.XXXXXX")
    (cd "$taken" && weston-screenshooter >/dev/null 2>&1) && mv "$taken"/*.png "$shots/$1.png"
    rm -rf "$taken"
  else
    import -window root "$shots/$1.png"
  fi
}

# Fails when a log carries a warning or critical of GTK, GDK, GLib or the
# libraries under them: each one is a misuse of the toolkit by the launcher.
no_toolkit_warnings() {
  local found
  found=$(grep -E '(Gtk|Gdk|GdkPixbuf|GLib[-A-Za-z]*|Gio|Pango|Atk)-(WARNING|CRITICAL) \*\*' "$@" || true)
  [[ -z $found ]] || fail "toolkit warnings in the log:
$found"
}

# Hands the xdotool command after window $1 to that window, activated first:
# the desktop may have raised another window meanwhile.
keys() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; shift; xdotool "$@"; }

# Signs in as the demo site's account (demo / 123456) on the sign-in page in
# window $1, whose caret stands in the empty account field.
sign_in_demo() {
  keys "$1" type --delay 30 'demo'
  keys "$1" key Tab
  keys "$1" type --delay 30 '123456'
  keys "$1" key Return
}

# waits up to $1 tenths of a second for the command after it to succeed
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A default web browser of the temporary home that writes every address it is
# given into $root/opened.txt.
register_recording_browser() {
  cat >"$root/browser.sh" <<EOS
#!/bin/sh
printf '%s\n' "\$1" >>'$root/opened.txt'
EOS
  chmod +x "$root/browser.sh"
  mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
  printf '[Desktop Entry]\nType=Application\nName=Test Browser\nExec=%s %%u\nMimeType=x-scheme-handler/http;\nNoDisplay=true\n' \
    "$root/browser.sh" >"$XDG_DATA_HOME/applications/test-browser.desktop"
  printf '[Default Applications]\nx-scheme-handler/http=test-browser.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
}

# Starts the demo site ($1, with the arguments after $3) on the fixed port $2,
# logging to $3, and sets site_pid. Other runs of the site (other tests,
# tools/run.sh) may hold the port for a while, and one may take it between the
# wait and the start: each time the test waits for it again, and stands aside
# (exit 77) when the port stays taken.
start_demo_site() {
  local program=$1 at=$2 log=$3
  shift 3
  for _ in 1 2 3 4 5; do
    if wait_for 600 bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$at) 2>/dev/null"; then
      "$program" --port "$at" "$@" >"$log" 2>&1 &
      site_pid=$!
      pids+=($site_pid)
      # Its own first line, not an answer on the port: another site may
      # have taken the port in between, and this one then ends.
      wait_for 100 bash -c "grep -q '^listening on' '$log' || ! kill -0 $site_pid 2>/dev/null" || true
      grep -q '^listening on' "$log" && return 0
      kill $site_pid 2>/dev/null || true
      wait $site_pid 2>/dev/null || true
    fi
  done
  echo "SKIP: port $at stays in use; the addresses of this build point there" >&2
  exit 77
}
