#!/usr/bin/env bash
# The self-update from start to the restarted launcher, against the demo site
# offering a newer build: the login page's first load asks for it, the build
# is downloaded and its signature checked, the hand-over copies it over the
# installed executable and starts that, which shows its login window. Then a
# build whose signature was made for other bytes is refused and never runs.
#   hand-over-flow-test.sh <qiv_jorv> <qiv_demo_site> [screenshot folder]
set -Eeuo pipefail
exe=$1 site=$2 shots=${3:-}
port=18631  # where the build's version server address points
root=$QIV_TEST_ROOT
source "$(dirname "$0")/../support/flow.sh"

start_site() { start_demo_site "$site" $port "$root/site.log" "$@"; }
# Once the site has ended its port is free; another run may take it at once,
# which the next start waits for.
stop_site() { kill $site_pid; wait $site_pid 2>/dev/null || true; }

# The update log's messages, one per line, without their time stamps.
log_messages() {
  [[ -f $1 ]] || return 0
  iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r' | sed 's/^.*UpdateModule\t//'
}
login_windows() { xdotool search --onlyvisible --name '^Vaelor登录器$' 2>/dev/null || true; }
window_pid() { xdotool getwindowpid "$1" 2>/dev/null; }

# The offered build: this one with another version in its version block.
mkdir -p "$root/offer"
objcopy -O binary --only-section=.qiv_version "$exe" "$root/block"
sed 's/1\.0\.1\.0/1.0.2.0/g' "$root/block" >"$root/block.new"
objcopy --update-section .qiv_version="$root/block.new" "$exe" "$root/offer/qiv_jorv"
offered_md5=$(md5sum <"$root/offer/qiv_jorv" | cut -d' ' -f1)
offered_size=$(stat -c %s "$root/offer/qiv_jorv")
running_md5=$(md5sum <"$exe" | cut -d' ' -f1)

# --- a signed build is taken over -----------------------------------------
start_site --offer "$root/offer/qiv_jorv"
[[ -s $root/offer/qiv_jorv.minisig ]] || fail "the site did not sign the offered build"
data=$XDG_DATA_HOME/qiv/jorv
installed=$data/qiv_jorv
log=$data/res/update.log
"$exe" >"$root/launcher.log" 2>&1 &
first=$!
pids+=($first)

wait_for 300 grep -q . "$log" 2>/dev/null || true
wait_for 600 bash -c "[[ \$(iconv -f UTF-16LE -t UTF-8 '$log' 2>/dev/null | grep -c 'Finish Update.') -ge 1 ]]" ||
  { log_messages "$log" >&2; fail "the restarted launcher never asked for its version"; }
wait_for 50 bash -c "! kill -0 $first 2>/dev/null" || fail "the old launcher did not end after the hand-over"
[[ $(md5sum <"$installed" | cut -d' ' -f1) == "$offered_md5" ]] || fail "the installed executable is not the offered build"
[[ -x $installed ]] || fail "the installed executable cannot run"

base="http://127.0.0.1:$port"
query="$base/getClientVersion.php?p=qiv&g=jorv&v="
offer="$base/update/vaelor-launcher"
expected="$query""1.0.1.0
Http QueryInfoStatusCode:200
Server response check version msg:$offer
ExcuUpdate,URL=$offer
Http QueryInfoStatusCode:200
Content length:$offered_size
Finish download,file size=$offered_size
Finish download,file md5=$offered_md5
Finish download,current file md5=$offered_md5
Update success.Current Version:1.0.2.0
=====================
$query""1.0.2.0
Http QueryInfoStatusCode:200
Server response check version msg:0
Finish Update.
====================="
diff <(echo "$expected") <(log_messages "$log") >&2 || fail "the update log differs from the expected sequence"

# The restarted launcher runs from the installed file and shows its login window.
wait_for 200 bash -c '[[ -n $(xdotool search --onlyvisible --name "^Vaelor登录器\$" 2>/dev/null) ]]' ||
  fail "the restarted launcher shows no login window"
window=$(login_windows | head -n1)
restarted=$(window_pid "$window")
[[ $(readlink "/proc/$restarted/exe") == "$installed" ]] || fail "the login window is not the installed build's"
[[ $(tr '\0' ' ' <"/proc/$restarted/cmdline") == "$installed " ]] || fail "the restarted launcher has arguments"
shot restarted
kill "$restarted"
stop_site

# --- a forged build is refused --------------------------------------------
export XDG_DATA_HOME=$root/forged-data
mkdir -p "$XDG_DATA_HOME"
data=$XDG_DATA_HOME/qiv/jorv
installed=$data/qiv_jorv
log=$data/res/update.log
# A signature of the genuine build, served beside other bytes.
mkdir -p "$root/forged"
cp "$root/offer/qiv_jorv" "$root/forged/qiv_jorv"
printf 'planted' | dd of="$root/forged/qiv_jorv" bs=1 seek=4096 conv=notrunc 2>/dev/null
cp "$root/offer/qiv_jorv.minisig" "$root/forged/qiv_jorv.minisig"
start_site --offer "$root/forged/qiv_jorv"
"$exe" >"$root/launcher.log" 2>&1 &
second=$!
pids+=($second)
wait_for 600 bash -c "iconv -f UTF-16LE -t UTF-8 '$log' 2>/dev/null | grep -q '^.*Update signature check failed'" ||
  { log_messages "$log" >&2; fail "the forged build was not refused"; }
log_messages "$log" | tail -n 2 | head -n 1 | grep -qx 'ERROR!Update signature check failed:signature does not match' ||
  { log_messages "$log" >&2; fail "the refusal does not say why"; }
[[ $(log_messages "$log" | tail -n 1) == "=====================" ]] || fail "no separator after the refusal"
sleep 1
kill -0 $second 2>/dev/null || fail "the launcher ended instead of carrying on"
[[ $(md5sum <"$installed" | cut -d' ' -f1) == "$running_md5" ]] || fail "the installed executable changed"
wait_for 200 bash -c '[[ -n $(xdotool search --onlyvisible --name "^Vaelor登录器\$" 2>/dev/null) ]]' ||
  fail "the login window did not show after the refusal"
shot refused
echo "PASS"
