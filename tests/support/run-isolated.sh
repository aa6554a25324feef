#!/usr/bin/env bash
# Runs one test command in a fresh home: HOME, every XDG folder and the
# launcher's machine-wide store point into a new temporary folder that is
# removed afterwards, so nothing touches the real home or system folders.
#   --x11          give the command its own Xvfb display and D-Bus session
#   --wm           as --x11, with openbox managing the windows
#   --weston       as --x11, but the display is XWayland inside a headless
#                  weston: a Wayland compositor whose window manager places
#                  windows itself and keeps a panel along the top
#   --screen WxH   size of the virtual screen (default 1366x768)
#   --a11y         keep the accessibility bridge on: screen readers' view of
#                  the windows is then on the session's accessibility bus
set -euo pipefail

x11=0 wm=0 weston=0 a11y=0 screen=1366x768
while [[ $# -gt 0 ]]; do
  case $1 in
    --x11) x11=1; shift ;;
    --wm) x11=1; wm=1; shift ;;
    --weston) x11=1; weston=1; shift ;;
    --screen) screen=$2; shift 2 ;;
    --a11y) a11y=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

root=$(mktemp -d "${TMPDIR:-/tmp}/qiv-test.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

export HOME=$root/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$root/run QIV_TEST_ROOT=$root QIV_MACHINE_STORE=$root/machine
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$QIV_MACHINE_STORE"
chmod 700 "$XDG_RUNTIME_DIR"
export GDK_BACKEND=x11 LC_ALL=C.UTF-8
# Without a screen reader test, no accessibility bus is started for nothing.
[[ $a11y -eq 1 ]] || export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS

if [[ $weston -eq 1 ]]; then
  # The pixman renderer, so that the headless output has pixels to capture;
  # --debug lets weston-screenshooter take them.
  weston --backend=headless-backend.so --use-pixman --xwayland --debug --idle-time=0 \
    --width="${screen%x*}" --height="${screen#*x}" --socket=qiv-weston >"$root/weston.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q 'xserver listening on display' "$root/weston.log" && break; sleep 0.1; done
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$root/weston.log" | head -n1)
  [[ -n $display ]] || { echo "weston did not start" >&2; cat "$root/weston.log" >&2; exit 1; }
  export DISPLAY=$display WAYLAND_DISPLAY=qiv-weston WEBKIT_DISABLE_DMABUF_RENDERER=1
  # XWayland starts on the first client; its window manager is up once it
  # names itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  dbus-run-session -- "$@"
elif [[ $x11 -eq 1 ]]; then
  Xvfb -displayfd 5 -screen 0 "${screen}x24" -nolisten tcp -noreset 5>"$root/display" 2>"$root/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $root/display ]] && break; sleep 0.1; done
  [[ -s $root/display ]] || { echo "Xvfb did not start" >&2; cat "$root/xvfb.log" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$root/display")
  # Xvfb offers no DMA-BUF buffers. WebKit tries them first and shows web
  # views plain white for several seconds before it falls back, so page
  # screenshots would catch a blank view; it is told to skip them here.
  export WEBKIT_DISABLE_DMABUF_RENDERER=1
  if [[ $wm -eq 1 ]]; then
    openbox --sm-disable >"$root/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
  dbus-run-session -- "$@"
else
  "$@"
fi
