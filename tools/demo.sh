#!/usr/bin/env bash
# The demo: builds the suite if needed, writes a sample BBS installation into
# a fresh folder (./demo/ by default), runs all eleven converters over it in
# migration order, and ends with a summary of what each one wrote.
#
#   bash tools/demo.sh [--bin DIR] [--out DIR]
#
#   --bin DIR   take the programs from DIR instead of building them
#   --out DIR   write the sample there instead of ./demo (removed first)
#
# The sample keeps DOS paths on drive C: (C:\RA\FILES\UTILS, C:\QLX\MSGS\);
# QLX_DRIVE_C maps that drive onto the folder, and QLX names the Quilex
# system folder in it, exactly as a system operator does for an old board's
# files copied onto a Linux machine.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin=""
out="$repo/demo"
while (($#)); do
  case "$1" in
    --bin) bin="$(cd "$2" && pwd)"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: bash tools/demo.sh [--bin DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

programs=(kolvaru vambelu demprif hurmold grintal paxtile nebroft sulpade jasprim torsema wentiko)

# --- Build ------------------------------------------------------------------
if [[ -z "$bin" ]]; then
  # A fresh Debian machine may lack the build tools: as root, install them
  # the way CI does; otherwise say what is missing.
  needed=(cmake g++ make nlohmann-json3-dev libcli11-dev)
  if ! command -v cmake >/dev/null || ! command -v c++ >/dev/null || ! command -v make >/dev/null; then
    if [[ $EUID -eq 0 ]] && command -v apt-get >/dev/null; then
      echo "== Installing the build tools: ${needed[*]}"
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -q >/dev/null
      apt-get install -y -q --no-install-recommends "${needed[@]}" >/dev/null
    else
      echo "demo: cmake, g++ and make are needed (Debian: sudo apt-get install ${needed[*]})" >&2
      exit 1
    fi
  fi
  cd "$repo"
  echo "== Building the suite"
  build=build
  if ! cmake --preset default >/dev/null; then
    # The default preset also builds the tests, which need GoogleTest. The
    # programs do not: build them alone in a folder of their own.
    echo "demo: configuring without the tests (GoogleTest not found)"
    build=build-demo
    cmake -S . -B build-demo -DBUILD_TESTING=OFF >/dev/null
  fi
  build_targets() {
    if [[ "$build" == build ]]; then
      cmake --build --preset default --target "$@"
    else
      cmake --build build-demo -j 4 --target "$@"
    fi
  }
  build_targets "${programs[@]}" qlxsample
  # The tools need nlohmann-json and CLI11; the demo runs without them.
  build_targets qlxdump qlxcheck >/dev/null 2>&1 ||
    echo "demo: qlxdump and qlxcheck not built (need nlohmann-json3-dev libcli11-dev)"
  bin="$repo/$build/bin"
fi
for p in "${programs[@]}" qlxsample; do
  if [[ ! -x "$bin/$p" ]]; then
    echo "demo: $bin/$p is missing" >&2
    exit 1
  fi
done

# --- The sample installation ---------------------------------------------------
rm -rf "$out"
"$bin/qlxsample" "$out" >/dev/null
out="$(cd "$out" && pwd)"
qlx="$out/QLX"
export QLX_DRIVE_C="$out"
export QLX='C:\QLX'
unset TASK

echo
echo "== Sample installation in $out"
echo "   QLX_DRIVE_C=$out  QLX='C:\\QLX'"
echo "   A real board moves from one BBS program for each kind of data. The demo"
echo "   runs all eleven converters on one system, so a later user base or file"
echo "   area converter replaces what an earlier one of its kind wrote."

# --- What a run wrote -------------------------------------------------------------
# The record size of a file the suite writes, by its name; 0 for text bytes.
record_size() {
  local name="${1##*/}"
  name="${name^^}"
  case "$name" in
    USERS.BBS) echo 128 ;;
    USERSEXT.BBS) echo 192 ;;
    LASTCOMB.BBS) echo 1 ;;
    FILEPATH.QLX) echo 79 ;;
    FILES.QLX) echo 54 ;;
    MESSAGES.QLX) echo 164 ;;
    MSGH[0-9][0-9][0-9].BBS) echo 186 ;;
    MSGT[0-9][0-9][0-9].BBS) echo 0 ;;
    FILE[0-9][0-9][0-9].BBS | FILE*.QLX) echo 110 ;;
    *.MNU) echo 199 ;;
    *) echo 0 ;;
  esac
}

# One line per file: its path below QLX, then what it holds.
describe() {
  local rel="$1" size="$2" rs
  rs=$(record_size "$rel")
  if ((rs == 0)); then
    printf '%-26s %6d bytes of text\n' "$rel" "$size"
  elif ((size % rs != 0)); then
    printf '%-26s %6d bytes: NOT a whole number of %d-byte records\n' "$rel" "$size" "$rs"
  elif ((rs == 1)); then
    printf '%-26s %6s\n' "$rel" "empty"
  else
    printf '%-26s %6d record%s\n' "$rel" $((size / rs)) "$( ((size / rs == 1)) || echo s)"
  fi
}

# One short line for the summary: the tables one by one, the file lists,
# message areas and menus counted together.
condense() {
  local parts=() lists=0 files=0 areas=0 messages=0 text=0 menus=0 items=0 rel size name rs
  while read -r rel size; do
    name="${rel##*/}"
    rs=$(record_size "$rel")
    case "${name^^}" in
      FILE[0-9][0-9][0-9].BBS) lists=$((lists + 1)); files=$((files + size / rs)) ;;
      MSGH*) areas=$((areas + 1)); messages=$((messages + size / rs)) ;;
      MSGT*) text=$((text + size)) ;;
      *.MNU) menus=$((menus + 1)); items=$((items + size / rs)) ;;
      FILE*.QLX) [[ "${name^^}" == FILEPATH.QLX || "${name^^}" == FILES.QLX ]] &&
                   parts+=("$name $((size / rs))") || parts+=("$name $((size / rs)) (to be renamed)") ;;
      *) if ((rs == 1)); then parts+=("$name empty"); else parts+=("$name $((size / rs))"); fi ;;
    esac
  done
  ((lists)) && parts+=("$lists file list$( ((lists == 1)) || echo s) with $files files")
  ((areas)) && parts+=("$areas message areas with $messages messages ($text bytes of text)")
  ((menus)) && parts+=("$menus menus with $items records")
  local IFS=,
  echo "${parts[*]}" | sed 's/,/, /g'
}

snapshot() { (cd "$qlx" && find . -type f ! -name CONFIG.QLX -printf '%P %s %T@\n' | LC_ALL=C sort); }

summary=()
step=0
# run PROGRAM "what it converts" "typed input" ARGUMENTS...
run() {
  local program="$1" what="$2" input="$3"
  shift 3
  step=$((step + 1))
  local shown="$program" a
  for a in "$@"; do
    [[ "$a" == *\\* ]] && shown+=" '$a'" || shown+=" $a"
  done
  [[ -n "$input" ]] && shown="echo $input | $shown"
  echo
  echo "== $step/${#programs[@]} $program: $what"
  echo "   \$ $shown"
  local before rc
  before="$(snapshot)"
  set +e
  "$bin/$program" "$@" <<<"$input" | sed 's/^/   | /'
  rc=${PIPESTATUS[0]}
  set -e
  if ((rc != 0)); then
    echo "demo: $program ended with exit code $rc" >&2
    exit 1
  fi
  local changed
  changed="$(comm -13 <(echo "$before") <(snapshot) | cut -d' ' -f1,2)"
  echo "   wrote:"
  if [[ -z "$changed" ]]; then
    echo "     (nothing)"
    summary+=("$(printf '%-8s %s' "$program" "(nothing)")")
    return
  fi
  local rel size
  while read -r rel size; do
    echo "     $(describe "$rel" "$size")"
  done <<<"$changed"
  summary+=("$(printf '%-8s %s' "$program" "$(condense <<<"$changed")")")
}

# --- The migration, in order -------------------------------------------------------
cd "$out"
# Users first, so that the board knows its callers.
run kolvaru "RBBS-PC user file" "" 'C:\RBBS\USERS'
run vambelu "Spitfire SFUSERS.DAT" "" 'C:\SF'
# File areas: the area tables, then the areas' file lists.
run demprif "Remote Access FILES.RA and every area's FILES.BBS" "14" 'C:\RA'
run hurmold "RBBS-PC LIDX.DEF and DIR.CAT" "" 'C:\RBBS'
run grintal "RBBS-PC master file directory" "" 'C:\RBBS\MASTER.DIR'
run paxtile "a FILES.BBS into area 20" "" 'C:\RBBS\NEW' 20
run nebroft "a FILES.BBS of offline files into area 21" "" 'C:\RBBS\CDROM' 21
run sulpade "a Spitfire SFFILES.BBS into area 22" "" 'C:\SF\LISTS' 22 'C:\SF\DL'
# Messages: the area definitions, then the messages.
run jasprim "Remote Access MESSAGES.RA" "" 'C:\RA'
run torsema "Hudson message base" "" 'C:\RA\MSGBASE'
# Menus last: they point at the areas.
run wentiko "standard menus" "" 'C:\MENUS'

echo
echo "== Summary: what each converter wrote in $qlx"
printf '%s\n' "${summary[@]}"
echo
echo "All ${#programs[@]} converters finished with exit code 0."
if [[ -x "$bin/qlxdump" ]]; then
  echo "Look at any file with qlxdump, for example:"
  echo "  $bin/qlxdump $qlx/FILES/AREA1/FILE001.BBS"
fi
if [[ -x "$bin/qlxcheck" ]]; then
  # Every converter ran over one system, so later ones replaced what earlier
  # ones of their kind wrote: qlxcheck shows what that leaves to look at.
  echo
  echo "== qlxcheck: the whole installation"
  echo "   \$ qlxcheck $qlx"
  set +e
  "$bin/qlxcheck" "$qlx" 2>&1 | sed 's/^/   | /'
  set -e
fi
