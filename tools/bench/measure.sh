#!/usr/bin/env bash
# The launcher against its floors, side by side in one run, on this display
# and in this (fresh) home; tools/bench.sh runs it. Prints one table.
#   measure.sh <build folder>
set -euo pipefail
build=$1
exe=$build/qiv_jorv
bare=$build/tools/bench/qiv_bare_view
stamp=$build/tools/bench/qiv_monotonic_exec
root=$QIV_TEST_ROOT
port=18631  # where the build's default addresses point
starts=${BENCH_STARTS:-5}
cpu_seconds=${BENCH_CPU_SECONDS:-30}
login_url="http://127.0.0.1:$port/client/index/jorv/?from=launcher"
play_url="http://127.0.0.1:$port/game/play_gamecode/jorv/?svname=S1%E5%8F%8C%E7%BA%BF"

say() { echo "$*" >&2; }
wait_for() { local tenths=$1; shift; for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done; return 1; }
# The first "mark <event> <us>" in a log.
mark() { sed -n "s/.* mark $2 \([0-9]*\).*/\1/p" "$1" 2>/dev/null | head -n1; }
has_mark() { [[ -n $(mark "$1" "$2") ]]; }
# Milliseconds between two marks of one log.
between() { awk -v a="$(mark "$1" "$2")" -v b="$(mark "$1" "$3")" 'BEGIN { printf "%.0f", (b - a) / 1000 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
tree() { local p; echo "$1"; for p in $(pgrep -P "$1" || true); do tree "$p"; done; }
end_tree() { local pids; pids=$(tree "$1"); kill $pids 2>/dev/null || true; sleep 0.3; kill -9 $pids 2>/dev/null || true; }
# Private memory and PSS in KiB of a process and all below it.
memory() {
  local p priv=0 pss=0 a b
  for p in $(tree "$1"); do
    read -r a b < <(awk '/^Pss:/ { s += $2 } /^Private_(Clean|Dirty):/ { q += $2 } END { print q + 0, s + 0 }' \
      "/proc/$p/smaps_rollup" 2>/dev/null || echo "0 0")
    priv=$((priv + a)) pss=$((pss + b))
  done
  echo "$priv $pss"
}
ticks() { local p t=0; for p in $(tree "$1"); do t=$((t + $(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null | awk '{ print $12 + $13 }' || echo 0))); done; echo $t; }
# Share of one core the tree used over cpu_seconds, in percent.
cpu() {
  local before after
  before=$(ticks "$1"); sleep "$cpu_seconds"; after=$(ticks "$1")
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$cpu_seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}
new_home() {
  home=$root/home-$1
  rm -rf "$home"
  mkdir -p "$home/Desktop" "$home/data" "$home/config" "$home/cache"
}
in_home() {
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
    G_MESSAGES_DEBUG=qiv "$@"
}
start() {  # start <log> <program> [args]: sets pid
  local log=$1; shift
  in_home "$stamp" "$@" >"$log" 2>&1 &
  pid=$!
}

"$build/tools/demo-site/qiv_demo_site" --port $port 2>"$root/site.log" &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
wait_for 100 bash -c "(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null" || { say "the demo site did not start"; exit 1; }

# --- start to login page loaded, first start and a later one ---------------
for kind in launcher bare; do
  : >"$root/$kind-first" ; : >"$root/$kind-later" ; : >"$root/$kind-install"
done
for i in $(seq "$starts"); do
  for kind in launcher bare; do
    new_home "$kind-start-$i"
    for which in first later; do
      log=$root/$kind-$which-$i.log
      if [[ $kind == launcher ]]; then start "$log" "$exe"; else start "$log" "$bare" "$login_url"; fi
      wait_for 300 has_mark "$log" login-page-loaded || { say "no login page: $log"; cat "$log" >&2; exit 1; }
      between "$log" start login-page-loaded >>"$root/$kind-$which"
      echo >>"$root/$kind-$which"
      if [[ $kind == launcher && $which == first ]]; then
        between "$log" install-start install-end >>"$root/launcher-install"; echo >>"$root/launcher-install"
      fi
      end_tree "$pid"
    done
  done
  say "start pair $i done"
done

# --- play address to game page loaded; then memory and CPU while playing ----
play_launcher() {
  new_home launcher-play
  local log=$root/launcher-play.log window servers
  start "$log" "$exe"
  wait_for 300 has_mark "$log" login-page-loaded || { say "no login page"; exit 1; }
  window=$(xdotool search --pid "$pid" --name '^Vaelor登录器$' | head -n1)
  servers=$(grep -c "GET /client/servers/jorv/ 200" "$root/site.log" || true)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  sleep 0.5
  xdotool type --delay 20 demo; xdotool key Tab; xdotool type --delay 20 123456; xdotool key Return
  wait_for 100 bash -c "[[ \$(grep -c 'GET /client/servers/jorv/ 200' '$root/site.log') -gt $servers ]]" ||
    { say "sign-in did not reach the server choice"; exit 1; }
  sleep 1
  xdotool key Tab Tab Tab Return
  wait_for 300 has_mark "$log" game-page-loaded || { say "no game page: $log"; exit 1; }
}
# The launcher shows the game in a process of its own, the game host; its
# floor is a new bare view process from its start to the game page loaded.
play_bare() {
  new_home bare-play
  # Signed in as the launcher's game host is: with the session's cookie.
  local session
  session=$(curl -s -o /dev/null -D - --data 'account=demo&password=123456' \
    "http://127.0.0.1:$port/client/login/jorv/" | sed -n 's/^Set-Cookie: \(qiv_session=[^;]*\).*/\1/p' | tr -d '\r')
  [[ -n $session ]] || { say "the demo site gave no session"; exit 1; }
  start "$root/bare-play.log" "$bare" "$play_url" "$session"
  wait_for 300 has_mark "$root/bare-play.log" login-page-loaded || { say "no game page in the bare view"; exit 1; }
}

: >"$root/launcher-click"; : >"$root/bare-click"
for kind in launcher bare; do
  for i in 1 2 3; do
    "play_$kind"
    if [[ $kind == launcher ]]; then
      between "$root/$kind-play.log" play-address game-page-loaded >>"$root/$kind-click"
    else
      between "$root/$kind-play.log" start login-page-loaded >>"$root/$kind-click"
    fi
    echo >>"$root/$kind-click"
    if [[ $i -lt 3 ]]; then end_tree "$pid"; fi
  done
  sleep 5
  read -r priv pss < <(memory "$pid")
  eval "${kind}_private=\$priv ${kind}_pss=\$pss"
  say "$kind: playing, measuring CPU for $cpu_seconds s"
  eval "${kind}_cpu_playing=\$(cpu \$pid)"
  if [[ $kind == launcher ]]; then
    xdotool key F10
  else
    xdotool windowminimize "$(xdotool search --onlyvisible --pid "$pid" --name '^bare view$' | head -n1)"
  fi
  sleep 2
  say "$kind: hidden, measuring CPU for $cpu_seconds s"
  eval "${kind}_cpu_hidden=\$(cpu \$pid)"
  if [[ $kind == launcher ]]; then
    log=$root/launcher-play.log
    shown_before=$(grep -c "mark page-shown" "$log" || true)
    xdotool key F10
    wait_for 50 bash -c "[[ \$(grep -c 'mark page-shown' '$log') -gt $shown_before ]]" || say "the page did not come back"
    frame=$(grep "mark frame-shown" "$log" | tail -n1 | awk '{ print $NF }')
    page=$(grep "mark page-shown" "$log" | tail -n1 | awk '{ print $NF }')
    launcher_reshow=$(awk -v a="$frame" -v b="$page" 'BEGIN { printf "%.0f", (b - a) / 1000 }')
  fi
  end_tree "$pid"
done

# --- the update's download and digest, the cache clean ---------------------
say "download and digest of 100 MiB"
"$build/tools/bench/qiv_update_bench" 100 >"$root/update.txt"
say "cache clean of 50,000 files"
"$build/tools/bench/qiv_clean_folder_bench" "$root/clean" >"$root/clean.txt"
figure() { awk -v what="$2" 'index($0, what) { print $(NF - 6) }' "$1" | median; }  # seconds column
curl_s=$(figure "$root/update.txt" "  curl ")
download_s=$(awk '/update download \(transfer\)/ { print $(NF - 3) }' "$root/update.txt" | median)
md5sum_s=$(figure "$root/update.txt" "  md5sum ")
filemd5_s=$(figure "$root/update.txt" "  FileMd5 ")
ours_peak=$(awk '/update download \(\+md5/ { print $(NF - 2) }' "$root/update.txt")
clean_s=$(awk '/^CleanFolder:/ { print $2 }' "$root/clean.txt")
rm_s=$(awk '/^rm -rf:/ { print $3 }' "$root/clean.txt")

row() { awk -v m="$1" -v a="$2" -v b="$3" -v u="$4" -v t="$5" \
  'BEGIN { r = (b > 0) ? sprintf("%.2f", a / b) : "-"; printf "| %-40s | %10s %-4s | %10s %-4s | %6s | %-12s |\n", m, a, u, b, u, r, t }'; }
inverse() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }
echo
echo "| measure                                  |   launcher      |      floor      |  ratio | target       |"
echo "|------------------------------------------|-----------------|-----------------|--------|--------------|"
row "start to login page loaded, first start" "$(median <"$root/launcher-first")" "$(median <"$root/bare-first")" ms "<= 1.15"
row "start to login page loaded, later start" "$(median <"$root/launcher-later")" "$(median <"$root/bare-later")" ms "<= 1.15"
row "play address to game page (new process)" "$(median <"$root/launcher-click")" "$(median <"$root/bare-click")" ms "<= 1.1"
row "private memory while playing" "$((launcher_private / 1024))" "$((bare_private / 1024))" MiB "<= 1.05"
row "PSS while playing" "$((launcher_pss / 1024))" "$((bare_pss / 1024))" MiB "-"
row "CPU while playing (% of a core)" "$launcher_cpu_playing" "$bare_cpu_playing" % "-"
row "CPU while hidden (% of a core)" "$launcher_cpu_hidden" "$bare_cpu_hidden" % "<= 1 %"
row "installation step, first start" "$(median <"$root/launcher-install")" "" ms "-"
row "shown to page visible again" "$launcher_reshow" "" ms "<= 200 ms"
row "download of 100 MiB (time; floor curl)" "$download_s" "$curl_s" s "speed >= 0.9"
row "FileMd5 of 100 MiB (time; floor md5sum)" "$filemd5_s" "$md5sum_s" s "speed >= 0.9"
row "cache clean, 50,000 files (floor rm -rf)" "$clean_s" "$rm_s" s "<= 1.5"
echo
echo "Speed ratios: download $(inverse "$download_s" "$curl_s")x curl, FileMd5 $(inverse "$filemd5_s" "$md5sum_s")x md5sum;" \
     "the update's peak memory ${ours_peak} KiB at 100 MiB (flat: see qiv_update_bench 10 100)."
echo "Medians of $starts start pairs and 3 play pairs; CPU over $cpu_seconds s each."
