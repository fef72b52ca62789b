#!/usr/bin/env bash
# The demo: sets up and builds the suite if needed, writes a sample BBS
# installation into a fresh folder (./demo/ by default), runs all eleven
# converters over it in migration order, and ends with a summary of what
# each one wrote and passed over.
#
#   bash tools/demo.sh [--bin DIR] [--out DIR]
#
#   --bin DIR   take the programs from DIR instead of building them (also
#               QLX_BIN=DIR, for example QLX_BIN=/usr/bin for the installed
#               package)
#   --out DIR   write the sample there instead of ./demo (removed first)
#
# Building, it first runs tools/setup.sh, which installs the missing Debian
# packages as root (and otherwise names them and stops the demo). The
# build's output goes to build/demo-build.log, each converter's console to
# console.txt in the sample folder: the demo itself prints one line per
# step.
#
# The sample keeps DOS paths on drive C: (C:\RA\FILES\UTILS, C:\QLX\MSGS\);
# QLX_DRIVE_C maps that drive onto the folder, and QLX names the Quilex
# system folder in it, exactly as a system operator does for an old board's
# files copied onto a Linux machine.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${QLX_BIN-}"
out="$repo/demo"
while (($#)); do
  case "$1" in
    --bin) bin="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: bash tools/demo.sh [--bin DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

programs=(kolvaru vambelu demprif hurmold grintal paxtile nebroft sulpade jasprim torsema wentiko)

# --- Set-up and build ---------------------------------------------------------
if [[ -z "$bin" ]]; then
  bash "$repo/tools/setup.sh"
  cd "$repo"
  mkdir -p build
  log="$repo/build/demo-build.log"
  echo "Building the suite in build/ (output in $log)"
  if ! { cmake --preset default && cmake --build --preset default --target suite; } >"$log" 2>&1; then
    echo "demo: the build failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  bin="$repo/build/bin"
fi
bin="$(cd "$bin" && pwd)"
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
console="$out/console.txt"
export QLX_DRIVE_C="$out"
export QLX='C:\QLX'
unset TASK
: >"$console"

echo "Sample board written to $out, converted with QLX_DRIVE_C=$out QLX='C:\\QLX'"
echo "(each converter's console output goes to $console)"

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
counts=()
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
  printf '%2d/%d %-8s %s: %s\n' "$step" "${#programs[@]}" "$program" "$what" "$shown"
  local before rc stdout stderr
  before="$(snapshot)"
  stdout="$(mktemp)" stderr="$(mktemp)"
  set +e
  "$bin/$program" "$@" <<<"$input" >"$stdout" 2>"$stderr"
  rc=$?
  set -e
  {
    echo "== $step/${#programs[@]} \$ $shown"
    cat "$stdout"
    [[ -s "$stderr" ]] && { echo "-- standard error:"; cat "$stderr"; }
    echo "-- exit code $rc"
  } >>"$console"
  # The converter's own count of what it read, wrote and passed over,
  # where it writes one.
  local count
  count="$(grep -E "^$program: .* read, .* written, .* passed over" "$stderr" | tail -n 1 || true)"
  [[ -n "$count" ]] && counts+=("$count")
  rm -f "$stdout" "$stderr"
  if ((rc != 0)); then
    echo "demo: $program ended with exit code $rc; the end of $console:" >&2
    tail -n 20 "$console" >&2
    exit 1
  fi
  local changed
  changed="$(comm -13 <(echo "$before") <(snapshot) | cut -d' ' -f1,2)"
  echo "-- wrote:" >>"$console"
  if [[ -z "$changed" ]]; then
    echo "   (nothing)" >>"$console"
    summary+=("$(printf '%-8s %s' "$program" "(nothing)")")
    return
  fi
  local rel size
  while read -r rel size; do
    echo "   $(describe "$rel" "$size")"
  done <<<"$changed" >>"$console"
  echo >>"$console"
  summary+=("$(printf '%-8s %s' "$program" "$(condense <<<"$changed")")")
}

# --- The migration, in order -------------------------------------------------------
cd "$out"
# Users first, so that the board knows its callers.
run kolvaru "RBBS-PC user file" "" 'C:\RBBS\USERS'
run vambelu "Spitfire SFUSERS.DAT" "" 'C:\SF'
# File areas: the area tables, then the areas' file lists.
run demprif "Remote Access file areas" "14" 'C:\RA'
run hurmold "RBBS-PC LIDX.DEF and DIR.CAT" "" 'C:\RBBS'
run grintal "RBBS-PC master directory" "" 'C:\RBBS\MASTER.DIR'
run paxtile "a FILES.BBS into area 20" "" 'C:\RBBS\NEW' 20
run nebroft "offline files into area 21" "" 'C:\RBBS\CDROM' 21
run sulpade "Spitfire SFFILES.BBS, area 22" "" 'C:\SF\LISTS' 22 'C:\SF\DL'
# Messages: the area definitions, then the messages.
run jasprim "Remote Access MESSAGES.RA" "" 'C:\RA'
run torsema "Hudson message base" "" 'C:\RA\MSGBASE'
# Menus last: they point at the areas.
run wentiko "standard menus" "" 'C:\MENUS'

echo
echo "== Summary: what each converter wrote in $qlx"
printf '%s\n' "${summary[@]}"
echo
if ((${#counts[@]})); then
  echo "== What each converter read, wrote and passed over, by its own count"
  printf '%s\n' "${counts[@]}"
  echo
fi
echo "All ${#programs[@]} converters finished with exit code 0."
echo "(A real board runs one converter per kind of data; here later user base and"
echo "file area converters replace what earlier ones of their kind wrote.)"

# --- Where to look next ------------------------------------------------------------
# A program by its bare name where the shell finds that one, else by its path.
named() { [[ "$(command -v "$1" || true)" == "$bin/$1" ]] && echo "$1" || echo "$bin/$1"; }
echo
echo "Next:"
[[ -x "$bin/qlxdump" ]] &&
  echo "  look at any file:      $(named qlxdump) $qlx/FILES/AREA1/FILE001.BBS"
[[ -x "$bin/qlxcheck" ]] &&
  echo "  check the whole board: QLX_DRIVE_C=$out $(named qlxcheck) $qlx"
report="$(ls -d "$out"/qlxmigrate-*/report.txt 2>/dev/null | tail -n 1 || true)"
[[ -n "$report" ]] &&
  echo "  the migration report:  $report"
echo "  each converter's console output: $console"
