#!/usr/bin/env bash
# tools/run.sh with programs already built: the demo site stays up while the
# launcher hands over to new processes of itself (as server choice and the
# self-update do) and goes once the last has ended; --offer with a build of the
# launcher's own version refuses with a reason; --offer-newer offers a signed
# copy whose version is one higher and which differs in nothing else.
#   run-script-test.sh <repository> <qiv_jorv> <qiv_demo_site>
set -Eeuo pipefail
repo=$(realpath "$1") exe=$(realpath "$2") site=$(realpath "$3") shots=
root=$QIV_TEST_ROOT
source "$repo/tests/support/flow.sh"
run=$repo/tools/run.sh

ended() { [[ ! -e /proc/$1 || $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == Z ]]; }
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local p
  for p in $(shuf -i 20000-60000 -n 50); do answers "$p" || { echo "$p"; return 0; }; done
  return 1
}
# A build folder as run.sh expects it, with the given launcher.
build_with() {
  local folder=$root/$1
  mkdir -p "$folder/tools/demo-site"
  ln -sf "$site" "$folder/tools/demo-site/qiv_demo_site"
  cp "$2" "$folder/qiv_jorv"
  echo "$folder"
}

# A launcher that starts a new process of itself twice before it ends, then
# runs until told to stop.
cat >"$root/launcher.sh" <<EOS
#!/usr/bin/env bash
echo \$\$ >>'$root/starts'
if [[ \$(wc -l <'$root/starts') -lt 3 ]]; then
  "\$0" &
  sleep 0.3
  exit 0
fi
while [[ ! -e '$root/end' ]]; do sleep 0.1; done
EOS
chmod +x "$root/launcher.sh"
build=$(build_with fake "$root/launcher.sh")
port=$(free_port) || fail "no free port"
QIV_RUN_BUILD=$build QIV_RUN_PORT=$port "$run" --real-home >"$root/run.log" 2>&1 &
runner=$!
pids+=($runner)
wait_for 100 bash -c "[[ -f '$root/starts' && \$(wc -l <'$root/starts') -ge 3 ]]" || fail "the launcher did not restart twice"
for first in $(head -n2 "$root/starts"); do
  wait_for 50 ended "$first" || fail "launcher $first did not end"
done
sleep 1
answers "$port" || fail "the demo site went with the first launcher"
kill -0 "$runner" || fail "run.sh ended while a launcher runs"
touch "$root/end"
wait_for 100 bash -c "! kill -0 $runner 2>/dev/null" || fail "run.sh did not end with the last launcher"
status=0
wait "$runner" || status=$?
[[ $status -eq 0 ]] || fail "run.sh ended with $status: $(cat "$root/run.log")"
wait_for 50 bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null" || fail "the demo site outlived the launcher"

# The launcher's own build offered to itself: a clear refusal, nothing started.
build=$(build_with real "$exe")
status=0
QIV_RUN_BUILD=$build QIV_RUN_PORT=$port "$run" --real-home --offer "$exe" >"$root/run.log" 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "an offer of the same version gave $status"
grep -q "the same as the launcher" "$root/run.log" || fail "no reason given: $(cat "$root/run.log")"
! answers "$port" || fail "the site started for an offer that cannot be made"

# A newer build made and offered. Without a display the launcher ends at once.
unset DISPLAY WAYLAND_DISPLAY
QIV_RUN_BUILD=$build QIV_RUN_PORT=$port "$run" --real-home --offer-newer >"$root/run.log" 2>&1 || true
copy=$build/offer/qiv_jorv
[[ -x $copy ]] || fail "no newer build: $(cat "$root/run.log")"
version() { objcopy --dump-section .qiv_version=/dev/stdout "$1" /dev/null | tr -d '\0'; }
grep -q '^FileVersion=1\.0\.1\.0$' <(version "$exe") || fail "the build's version is not 1.0.1.0: update this test"
[[ $(version "$copy") == "$(version "$exe" | sed 's/1\.0\.1\.0/1.0.1.1/g')" ]] || fail "offered version: $(version "$copy")"
[[ $(cmp -l "$exe" "$copy" | wc -l) -eq $(version "$exe" | grep -c '1\.0\.1\.0') ]] ||
  fail "the copy differs in more than its version"
grep -q "offering $copy, version 1.0.1.1" "$root/run.log" || fail "the offer was not announced: $(cat "$root/run.log")"
minisign -Vm "$copy" -p "$repo/tools/demo-site/keys/demo-update.pub" >/dev/null || fail "the copy's signature does not verify"
echo "the site outlived two restarts and ended with the last launcher; same-version offer refused; newer build offered"
