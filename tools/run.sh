#!/usr/bin/env bash
# Sets up, builds and starts the launcher against the demo operator site. It
# runs in a demo home folder (./demo-home) so the real home is left alone; pass
# --real-home to install into your own home instead.
#   --offer FILE     the demo site offers the launcher build FILE as a new
#                    version, to watch the self-update (FILE must carry another
#                    version than the launcher's, or nothing is offered)
#   --offer-newer    makes that build itself: a copy of this build whose version
#                    is raised by one, signed with the demo key, and offers it
#   --offer-rate KIB sends the offered build at KIB kibibytes a second
# The demo site stays up until the last launcher process has ended: server
# choice and the self-update start new ones of their own.
set -euo pipefail
cd "$(dirname "$0")/.."

# For the tests of this script: a folder with the programs already built
# (qiv_jorv and tools/demo-site/qiv_demo_site), nothing set up or built, and
# another port for the site.
build=${QIV_RUN_BUILD:-build}
port=${QIV_RUN_PORT:-18631}

usage() {
  echo "usage: tools/run.sh [--real-home] [--offer FILE | --offer-newer] [--offer-rate KIB]" >&2
  exit 2
}
real_home=0 offer= offer_newer=0 rate=
while [[ $# -gt 0 ]]; do
  case $1 in
    --real-home) real_home=1; shift ;;
    --offer) offer=$(realpath -m "${2:?--offer needs a file}"); shift 2 ;;
    --offer-newer) offer_newer=1; shift ;;
    --offer-rate) rate=${2:?--offer-rate needs a number}; shift 2 ;;
    *) usage ;;
  esac
done
[[ -n $offer && $offer_newer -eq 1 ]] && usage

if [[ -z ${QIV_RUN_BUILD:-} ]]; then
  tools/setup.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  # Only what runs here; the tests build with tools/test.sh.
  cmake --build build -j"$(nproc)" --target qiv_jorv qiv_demo_site
fi
launcher=$build/qiv_jorv
site_program=$build/tools/demo-site/qiv_demo_site

# The version a build carries in its version block ("" without one), as the
# launcher and the demo site read it.
version_of() {
  objcopy --dump-section .qiv_version=/dev/stdout "$1" /dev/null 2>/dev/null | tr -d '\0' |
    sed -n 's|^StringFileInfo/[0-9a-fA-F]*/FileVersion=||p' | head -n1 || true
}
# A version one higher in the launcher's comparison (its digits read as one
# number) and of the same length, so that the block keeps its size: 1.0.1.0
# becomes 1.0.1.1, 1.0.1.9 becomes 1.0.2.0.
raised() {
  local text=$1 i digit
  for ((i = ${#text} - 1; i >= 0; i--)); do
    digit=${text:i:1}
    [[ $digit == [0-9] ]] || continue
    if [[ $digit == 9 ]]; then
      text=${text:0:i}0${text:i+1}
    else
      echo "${text:0:i}$((digit + 1))${text:i+1}"
      return 0
    fi
  done
  return 1
}

current=$(version_of "$launcher")
if [[ $offer_newer -eq 1 ]]; then
  newer=$(raised "$current") || { echo "tools/run.sh: cannot raise the version '$current'" >&2; exit 1; }
  offer=$(realpath -m "$build/offer/qiv_jorv")
  mkdir -p "$(dirname "$offer")"
  objcopy --dump-section .qiv_version="$offer.block" "$launcher" /dev/null
  sed -i "s/$(sed 's/\./\\./g' <<<"$current")/$newer/g" "$offer.block"
  objcopy --update-section .qiv_version="$offer.block" "$launcher" "$offer"
  rm -f "$offer.block" "$offer.minisig"  # the demo site signs it afresh
  echo "offering $offer, version $newer (this build is $current)"
elif [[ -n $offer ]]; then
  [[ -f $offer ]] || { echo "tools/run.sh: no such file: $offer" >&2; exit 2; }
  offered=$(version_of "$offer")
  if [[ $offered == "$current" ]]; then
    echo "tools/run.sh: $offer has version $offered, the same as the launcher: the demo site offers a build only" >&2
    echo "to other versions, so nothing would be offered. Use --offer-newer for a build with a higher version." >&2
    exit 2
  fi
fi
site_options=()
[[ -n $offer ]] && site_options+=(--offer "$offer")
[[ -n $rate ]] && site_options+=(--offer-rate "$rate")
[[ $port != 18631 ]] && site_options+=(--port "$port")

if [[ $real_home -eq 0 ]]; then
  home=$PWD/demo-home
  mkdir -p "$home/Desktop" "$home/.local/share" "$home/.config" "$home/.cache"
  export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
fi

# Whether a process of the group still runs; an ended one that nobody has
# reaped yet does not count.
group_runs() { ps -e -o pgid=,stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/ { found = 1 } END { exit !found }'; }
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
site=
launchers=
stop() {
  [[ -n $launchers ]] && kill -TERM -- "-$launchers" 2>/dev/null
  [[ -n $site ]] && kill "$site" 2>/dev/null
  return 0
}
trap stop EXIT
trap 'exit 130' INT TERM

# The demo operator site, which the default build options point at, unless
# something already answers on its port.
if ! answers; then
  "$site_program" "${site_options[@]}" 2>"$build/demo-site.log" &
  site=$!
  # The login page is asked for as soon as the launcher starts.
  for _ in $(seq 50); do
    answers && break
    kill -0 "$site" 2>/dev/null || { echo "the demo site did not start; see $build/demo-site.log" >&2; exit 1; }
    sleep 0.1
  done
elif [[ -n $offer ]]; then
  echo "tools/run.sh: something already answers on port $port, so the offer cannot be made there" >&2
  exit 1
fi

# The launcher in a process group of its own. Server choice and the finished
# self-update start a new launcher process before the old one ends; they stay
# in the group, so the site stays up while any of them runs.
set -m
"$launcher" &
launchers=$!
set +m
wait "$launchers" || true
while group_runs "$launchers"; do sleep 0.5; done
launchers=
