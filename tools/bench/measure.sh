#!/usr/bin/env bash
# The launcher against its floors, side by side in one run, on this display
# and in this (fresh) home; tools/bench.sh runs it. Prints one table.
#   measure.sh <build folder>
# Every timed measure runs in pairs, launcher and floor taking turns to go
# first; a figure is the median with the range (lowest-highest) after it.
# Memory is Private_Dirty and PSS from /proc/<pid>/smaps_rollup summed over
# every process of the launcher's tree and of the floor's.
set -euo pipefail
build=$1
exe=$build/qiv_jorv
bare=$build/tools/bench/qiv_bare_view
stamp=$build/tools/bench/qiv_monotonic_exec
root=$QIV_TEST_ROOT
port=18631  # where the build's default addresses point
starts=${BENCH_STARTS:-7}
plays=${BENCH_PLAYS:-7}
samples=${BENCH_SAMPLES:-5}            # memory samples per play, CPU samples per state
cpu_seconds=${BENCH_CPU_SECONDS:-30}   # per state, split over the samples
downloads=${BENCH_DOWNLOADS:-7}
login_url="http://127.0.0.1:$port/client/index/jorv/?from=launcher"
play_url="http://127.0.0.1:$port/game/play_gamecode/jorv/?svname=S1%E5%8F%8C%E7%BA%BF"
# The launcher's login view: its form (1050x594) less the button column on the
# right (162) and the band above the page (60).
login_view=888x534

say() { echo "$*" >&2; }
wait_for() { local tenths=$1; shift; for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done; return 1; }
# The first "mark <event> <us>" in a log.
mark() { sed -n "s/.*mark $2 \([0-9]*\).*/\1/p" "$1" 2>/dev/null | head -n1; }
has_mark() { [[ -n $(mark "$1" "$2") ]]; }
# The first "mark <event> <us>" in a log that comes after a time.
mark_after() { sed -n "s/.*mark $2 \([0-9]*\).*/\1/p" "$1" 2>/dev/null | awk -v t="$3" '$1 > t { print; exit }'; }
has_mark_after() { [[ -n $(mark_after "$@") ]]; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) / 1000 }'; }
# Milliseconds between two marks of one log.
between() { ms "$(mark "$1" "$2")" "$(mark "$1" "$3")"; }
# "median lowest highest" of the numbers read, one a line.
stats() {
  sort -g | awk 'NF { v[++n] = $1 } END {
    if (!n) { print "- - -"; exit }
    m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    print m, v[1], v[n] }'
}
tree() { local p; echo "$1"; for p in $(pgrep -P "$1" || true); do tree "$p"; done; }
end_tree() { local pids; pids=$(tree "$1"); kill $pids 2>/dev/null || true; sleep 0.3; kill -9 $pids 2>/dev/null || true; }
# Private_Dirty and PSS in KiB of one process.
own_memory() {
  awk '/^Private_Dirty:/ { d += $2 } /^Pss:/ { s += $2 } END { print d + 0, s + 0 }' "/proc/$1/smaps_rollup" 2>/dev/null ||
    echo "0 0"
}
# Private_Dirty and PSS in KiB of a process and all below it.
memory() {
  local p dirty=0 pss=0 a b
  for p in $(tree "$1"); do
    read -r a b < <(own_memory "$p")
    dirty=$((dirty + a)) pss=$((pss + b))
  done
  echo "$dirty $pss"
}
ticks() { local p t=0; for p in $(tree "$1"); do t=$((t + $(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null | awk '{ print $12 + $13 }' || echo 0))); done; echo $t; }
# Share of one core the tree used, in percent, in each of the samples that
# together take cpu_seconds; one figure a line into the file given.
cpu() {
  local pid=$1 out=$2 seconds before after
  seconds=$(awk -v s="$cpu_seconds" -v n="$samples" 'BEGIN { printf "%.2f", s / n }')
  for _ in $(seq "$samples"); do
    before=$(ticks "$pid"); sleep "$seconds"; after=$(ticks "$pid")
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f\n", 100 * t / hz / s }' >>"$out"
  done
}
new_home() {
  home=$root/home-$1
  rm -rf "$home"
  mkdir -p "$home/Desktop" "$home/data" "$home/config" "$home/cache"
}
start() {  # start <log> <program> [args]: sets pid, that of the program itself
  local log=$1; shift
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
    G_MESSAGES_DEBUG=qiv exec "$stamp" "$@" >"$log" 2>&1 &
  pid=$!
}
# The two kinds in the order of round i: the launcher first in odd rounds.
order() { if (($1 % 2)); then echo launcher bare; else echo bare launcher; fi; }

"$build/tools/demo-site/qiv_demo_site" --port $port 2>"$root/site.log" &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
wait_for 100 bash -c "(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null" || { say "the demo site did not start"; exit 1; }
for f in launcher-first bare-first launcher-later bare-later launcher-install launcher-click bare-click \
         launcher-onscreen bare-onscreen launcher-dirty bare-dirty launcher-pss bare-pss frame-dirty \
         launcher-reshow; do
  : >"$root/$f"
done

# As on a desktop where GTK programs have run before (GTK keeps what it has
# learnt of the display's GL visuals on the root window) and with the
# libraries read from disk once: one bare view shown and ended first.
new_home warm-up
start "$root/warm-up.log" "$bare" "$login_view" about:blank
wait_for 300 has_mark "$root/warm-up.log" login-page-loaded || { say "the bare view did not start"; exit 1; }
end_tree "$pid"

# --- start to login page loaded, first start and a later one ---------------
for i in $(seq "$starts"); do
  for kind in $(order "$i"); do
    new_home "$kind-start-$i"
    for which in first later; do
      log=$root/$kind-$which-$i.log
      if [[ $kind == launcher ]]; then start "$log" "$exe"; else start "$log" "$bare" "$login_view" "$login_url"; fi
      wait_for 300 has_mark "$log" login-page-loaded || { say "no login page: $log"; cat "$log" >&2; exit 1; }
      between "$log" start login-page-loaded >>"$root/$kind-$which"; echo >>"$root/$kind-$which"
      if [[ $kind == launcher && $which == first ]]; then
        # The installation ends beside the page; the later start follows it.
        wait_for 300 has_mark "$log" install-end || { say "no installation end: $log"; exit 1; }
        between "$log" install-start install-end >>"$root/launcher-install"; echo >>"$root/launcher-install"
      fi
      end_tree "$pid"
    done
  done
  say "start round $i of $starts done"
done

# --- from sign-in to the game: page loaded, first frame on screen ----------
game_view=""
# The largest window a process shows: "<id> <width>x<height>", or nothing.
largest_window() {
  local w size
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    size=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p')
    [[ -n $size ]] && echo "$w $size"
  done | awk '{ split($2, s, "x"); if (s[1] * s[2] > best) { best = s[1] * s[2]; line = $0 } } END { if (line) print line }'
}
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
  signed_in=$(mark "$log" play-address) loaded=$(mark "$log" game-page-loaded)
  wait_for 300 has_mark_after "$root/site.log" first-frame "$signed_in" || { say "no game frame on screen"; exit 1; }
  on_screen=$(mark_after "$root/site.log" first-frame "$signed_in")
}
# The launcher shows the game in a process of its own, the game host; its
# floor is a new bare view process from its start to the game page loaded,
# signed in as the launcher's game host is: with the session's cookie.
play_bare() {
  new_home bare-play
  local session log=$root/bare-play.log
  session=$(curl -s -o /dev/null -D - --data 'account=demo&password=123456' \
    "http://127.0.0.1:$port/client/login/jorv/" | sed -n 's/^Set-Cookie: \(qiv_session=[^;]*\).*/\1/p' | tr -d '\r')
  [[ -n $session ]] || { say "the demo site gave no session"; exit 1; }
  start "$log" "$bare" "$game_view" "$play_url" "$session"
  wait_for 300 has_mark "$log" login-page-loaded || { say "no game page in the bare view: $log"; cat "$log" >&2; exit 1; }
  signed_in=$(mark "$log" start) loaded=$(mark "$log" login-page-loaded)
  wait_for 300 has_mark_after "$root/site.log" first-frame "$signed_in" || { say "no game frame on screen (bare)"; exit 1; }
  on_screen=$(mark_after "$root/site.log" first-frame "$signed_in")
}
# Memory while playing, once the page has settled: one sample a second.
sample_memory() {
  local kind=$1 dirty pss
  sleep 3
  for _ in $(seq "$samples"); do
    read -r dirty pss < <(memory "$pid")
    echo "$dirty" >>"$root/$kind-dirty"; echo "$pss" >>"$root/$kind-pss"
    if [[ $kind == launcher ]]; then own_memory "$pid" | awk '{ print $1 }' >>"$root/frame-dirty"; fi
    sleep 1
  done
}

for i in $(seq "$plays"); do
  for kind in $(order "$i"); do
    if [[ $kind == bare && -z $game_view ]]; then
      say "the game view's size is taken from the launcher's first play"; exit 1
    fi
    "play_$kind"
    ms "$signed_in" "$loaded" >>"$root/$kind-click"; echo >>"$root/$kind-click"
    ms "$signed_in" "$on_screen" >>"$root/$kind-onscreen"; echo >>"$root/$kind-onscreen"
    sample_memory "$kind"
    if [[ $kind == launcher && -z $game_view ]]; then
      # The game host is the frame's child that shows a window of its own.
      for p in $(tree "$pid"); do
        [[ $p == "$pid" ]] && continue
        game_view=$(largest_window "$p" | awk '{ print $2 }')
        [[ -n $game_view ]] && break
      done
      [[ -n $game_view ]] || { say "the game host shows no window"; exit 1; }
    fi
    end_tree "$pid"
  done
  say "play round $i of $plays done"
done

# --- CPU while playing, hidden and minimised --------------------------------
for kind in launcher bare; do
  : >"$root/$kind-cpu-playing"; : >"$root/$kind-cpu-hidden"; : >"$root/$kind-cpu-minimised"
  "play_$kind"
  sleep 3
  # The launcher's frame or the bare view's window.
  window=$(largest_window "$pid" | awk '{ print $1 }')
  [[ -n $window ]] || { say "$kind: no window shown"; exit 1; }
  say "$kind: CPU playing, hidden and minimised, $cpu_seconds s each"
  cpu "$pid" "$root/$kind-cpu-playing"
  # Hidden: the launcher's boss key; the bare view hides its window.
  if [[ $kind == launcher ]]; then xdotool key F10; else kill -USR1 "$pid"; fi
  sleep 2
  cpu "$pid" "$root/$kind-cpu-hidden"
  if [[ $kind == launcher ]]; then
    log=$root/launcher-play.log
    shown_before=$(grep -c "mark page-shown" "$log" || true)
    xdotool key F10
    wait_for 50 bash -c "[[ \$(grep -c 'mark page-shown' '$log') -gt $shown_before ]]" || say "the page did not come back"
    frame=$(grep "mark frame-shown" "$log" | tail -n1 | awk '{ print $NF }')
    page=$(grep "mark page-shown" "$log" | tail -n1 | awk '{ print $NF }')
    ms "$frame" "$page" >>"$root/launcher-reshow"; echo >>"$root/launcher-reshow"
  else
    kill -USR1 "$pid"
  fi
  sleep 2
  xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
  sleep 2
  xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN ||
    say "$kind: the window $window ($(xprop -id "$window" WM_NAME _NET_WM_STATE | tr '\n' ' ')) is not minimised"
  cpu "$pid" "$root/$kind-cpu-minimised"
  end_tree "$pid"
done

# --- the update's download and digest, the cache clean ---------------------
say "download and digest of 100 MiB, $downloads pairs"
BENCH_RUNS=$downloads "$build/tools/bench/qiv_update_bench" 100 >"$root/update.txt"
say "cache clean of 50,000 files"
"$build/tools/bench/qiv_clean_folder_bench" "$root/clean" >"$root/clean.txt"
# The seconds of every run of one line of the update benchmark.
runs() { awk -v what="$2" 'index($0, what) { print $(NF - 6) }' "$1"; }
runs "$root/update.txt" "  curl (runs)" >"$root/curl-s" || true
runs "$root/update.txt" "  update download (runs)" >"$root/download-s" || true
runs "$root/update.txt" "  md5sum (runs)" >"$root/md5sum-s" || true
runs "$root/update.txt" "  FileMd5 (runs)" >"$root/filemd5-s" || true
ours_peak=$(awk '/update download \(runs\)/ { print $(NF - 2) }' "$root/update.txt" | stats | awk '{ print $3 }')
clean_s=$(awk '/^CleanFolder:/ { print $2 }' "$root/clean.txt")
rm_s=$(awk '/^rm -rf:/ { print $3 }' "$root/clean.txt")
echo "$clean_s" >"$root/clean-s"; echo "$rm_s" >"$root/rm-s"

# One row: measure, the two files of figures (either may be empty), unit,
# target, and a divisor for the unit (1024 for KiB to MiB).
cell() {  # median and range of a file, or blank
  [[ -s $1 ]] || { printf '%s' ""; return; }
  stats <"$1" | awk -v u="$2" -v d="$3" -v f="$4" '$1 != "-" {
    m = sprintf(f, $1 / d); lo = sprintf(f, $2 / d); hi = sprintf(f, $3 / d)
    printf "%s %s (%s-%s)", m, u, lo, hi }'
}
median_of() { [[ -s $1 ]] && stats <"$1" | awk -v d="$2" '{ print $1 / d }'; }
row() {
  local what=$1 a=$2 b=$3 unit=$4 target=$5 div=${6:-1} fmt=${7:-%.0f} ra rb ratio
  ra=$(median_of "$a" "$div" || true); rb=$(median_of "$b" "$div" || true)
  ratio=$(awk -v a="$ra" -v b="$rb" 'BEGIN { print (a != "" && b > 0) ? sprintf("%.2f", a / b) : "-" }')
  printf "| %-42s | %-24s | %-24s | %5s | %-12s |\n" "$what" "$(cell "$a" "$unit" "$div" "$fmt")" \
    "$(cell "$b" "$unit" "$div" "$fmt")" "$ratio" "$target"
}
none=$root/none; : >"$none"
echo
echo "| measure                                    | launcher                 | floor                    | ratio | target       |"
echo "|--------------------------------------------|--------------------------|--------------------------|-------|--------------|"
row "start to login page loaded, first start" "$root/launcher-first" "$root/bare-first" ms "<= 1.15"
row "start to login page loaded, later start" "$root/launcher-later" "$root/bare-later" ms "<= 1.15"
row "sign-in to game page loaded (new process)" "$root/launcher-click" "$root/bare-click" ms "<= 0.4"
row "sign-in to first game frame on screen" "$root/launcher-onscreen" "$root/bare-onscreen" ms "-"
row "private dirty, all processes, playing" "$root/launcher-dirty" "$root/bare-dirty" MiB "-" 1024 %.1f
row "PSS, all processes, playing" "$root/launcher-pss" "$root/bare-pss" MiB "-" 1024 %.1f
row "private dirty of the frame process" "$root/frame-dirty" "$none" MiB "<= 20 MiB" 1024 %.1f
row "CPU while playing (% of a core)" "$root/launcher-cpu-playing" "$root/bare-cpu-playing" % "-" 1 %.1f
row "CPU while hidden (% of a core)" "$root/launcher-cpu-hidden" "$root/bare-cpu-hidden" % "<= 1 %" 1 %.1f
row "CPU while minimised (% of a core)" "$root/launcher-cpu-minimised" "$root/bare-cpu-minimised" % "<= 1 %" 1 %.1f
row "installation step, first start" "$root/launcher-install" "$none" ms "-"
row "shown to page visible again" "$root/launcher-reshow" "$none" ms "<= 200 ms"
row "download of 100 MiB, exec to exit (curl)" "$root/download-s" "$root/curl-s" s "speed >= 0.9" 1 %.3f
row "FileMd5 of 100 MiB (floor md5sum)" "$root/filemd5-s" "$root/md5sum-s" s "speed >= 0.9" 1 %.3f
row "cache clean, 50,000 files (floor rm -rf)" "$root/clean-s" "$root/rm-s" s "<= 1.5" 1 %.3f
echo
inverse() { awk -v a="$(median_of "$1" 1)" -v b="$(median_of "$2" 1)" 'BEGIN { printf "%.2f", b / a }'; }
echo "Speed ratios: download $(inverse "$root/download-s" "$root/curl-s")x curl (ours checks the digest and signature" \
     "as well), FileMd5 $(inverse "$root/filemd5-s" "$root/md5sum-s")x md5sum; the update's peak memory ${ours_peak} KiB" \
     "at 100 MiB (flat: see qiv_update_bench 10 100)."
echo "Medians (lowest-highest) of $starts start pairs and $plays play pairs in alternating order, each measure" \
     "$samples memory samples a play and $samples CPU samples over $cpu_seconds s; $downloads download pairs." \
     "Views ${login_view} (login) and ${game_view} (game)."
if ((starts < 7 || plays < 7)); then echo "Fewer than 7 pairs: a trial run, not figures to keep."; fi
