#!/usr/bin/env bash
# The demo: sets up and builds the suite if needed, writes a sample BBS
# installation into a fresh folder (demo/ at the top of the source tree by default,
# wherever it is run from), migrates it with
# qlxmigrate (a plan of it, the area numbers filled in as a system operator
# does, a check and a run of the converters in migration order), and ends
# with a summary of what each step wrote and passed over.
#
#   bash tools/demo.sh [--bin DIR] [--out DIR]
#
#   --bin DIR   take the programs from DIR instead of building them (also
#               QLX_BIN=DIR, for example QLX_BIN=/usr/bin for the installed
#               package)
#   --out DIR   write the sample there instead of demo/: a new or empty
#               folder, or one an earlier demo made (cleared first); any
#               other folder is refused, nothing in it touched
#
# Building, it first runs scripts/setup.sh, which installs the missing Debian
# packages as root (and otherwise names them and stops the demo). The
# build's output goes to build/demo-build.log, qlxmigrate's output to
# console.txt in the sample folder and each converter's console to the
# run's report folder (qlxmigrate-<date>-<time>/steps/ there): the demo
# itself prints one line per step.
#
# The sample keeps DOS paths on drive C: (C:\RA\FILES\UTILS, C:\QLX\MSGS\);
# QLX_DRIVE_C maps that drive onto the folder, and QLX names the Quilex
# system folder in it, exactly as a system operator does for an old board's
# files copied onto a Linux machine.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${QLX_BIN-}"
out="$repo/demo"
usage() { echo "usage: bash tools/demo.sh [--bin DIR] [--out DIR]" >&2; exit 2; }
while (($#)); do
  case "$1" in
    --bin) (($# >= 2)) || usage; bin="$2"; shift 2 ;;
    --out) (($# >= 2)) || usage; out="$2"; shift 2 ;;
    *) usage ;;
  esac
done

# The folder the sample goes into holds this file once the demo has made it:
# only such a folder is cleared for another run.
marker=".qlx-demo"
made_by_demo() { [[ -f "$out/$marker" && ! -L "$out/$marker" ]]; }
if [[ -e "$out" && ! -d "$out" ]]; then
  echo "demo: $out is not a folder; give a new or empty folder" >&2
  exit 2
elif [[ -d "$out" && -n "$(ls -A "$out")" ]] && ! made_by_demo; then
  echo "demo: $out is not empty and was not made by the demo: nothing in it is touched;" \
       "give a new or empty folder" >&2
  exit 2
fi

tools=(qlxsample qlxmigrate)

# --- Set-up and build ---------------------------------------------------------
if [[ -z "$bin" ]]; then
  bash "$repo/scripts/setup.sh"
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
# The converters as qlxmigrate knows them, from their own descriptions.
mapfile -t programs < <("$bin/qlxmigrate" converters | cut -f1)
for p in "${programs[@]}" "${tools[@]}"; do
  if [[ ! -x "$bin/$p" ]]; then
    echo "demo: $bin/$p is missing" >&2
    exit 1
  fi
done

# --- The sample installation ---------------------------------------------------
# What an earlier demo left in its folder goes; the folder stays.
[[ -d "$out" ]] && find "$out" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
"$bin/qlxsample" "$out" >/dev/null
echo "Made by tools/demo.sh, which clears this folder when it runs again." >"$out/$marker"
out="$(cd "$out" && pwd)"
qlx="$out/QLX"
console="$out/console.txt"
unset TASK
: >"$console"

echo "Sample board written to $out"
echo "(qlxmigrate's output goes to $console)"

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

# --- The migration ---------------------------------------------------------------
cd "$out"
plan="$out/plan.txt"
"$bin/qlxmigrate" plan -o "$plan" "$out" >>"$console" 2>&1
converters="$(IFS='|'; echo "${programs[*]}")"
echo "Plan written to $plan: $(grep -cE "^($converters) " "$plan") steps, $(grep -cE "^# ($converters) " "$plan") left as comments"
# The lists no file area table names wait for their area numbers, as a
# system operator gives them.
fill() { sed -i "s|^# \(.* $(sed 's/\\/\\\\/g' <<<"$1")\) AREA|\1 $2|" "$plan"; }
fill "'C:\RBBS\NEW'" 20
fill "'C:\RBBS\CDROM'" 21
fill "'C:\SF\LISTS'" 22
echo "Filled in the areas of three lists: C:\RBBS\NEW 20, C:\RBBS\CDROM 21, C:\SF\LISTS 22"
if ! "$bin/qlxmigrate" check "$plan" >>"$console" 2>&1; then
  echo "demo: qlxmigrate check found problems; the end of $console:" >&2
  tail -n 20 "$console" >&2
  exit 1
fi
echo "qlxmigrate check $plan: ready to run"
set +e
"$bin/qlxmigrate" run "$plan" >"$out/run.txt" 2>&1
rc=$?
set -e
cat "$out/run.txt" >>"$console"
report="$(ls -d "$out"/qlxmigrate-*/ 2>/dev/null | tail -n 1 || true)"
report="${report%/}"
if [[ -z "$report" || ! -f "$report/report.json" ]]; then
  echo "demo: qlxmigrate run wrote no report; the end of $console:" >&2
  tail -n 20 "$console" >&2
  exit 1
fi
# One line per step, as qlxmigrate printed them.
grep -E '^step [0-9]+/[0-9]+: ' "$out/run.txt" | sed 's/^step /  /'
if ! grep -q '^Result: every step ended with 0' "$report/report.txt"; then
  echo "demo: a step failed; the end of $console:" >&2
  tail -n 20 "$console" >&2
  exit 1
fi

# The report's steps: each step's program, then the files it changed with
# their sizes ("program NAME" and "file PATH BYTES" lines).
report_files() {
  local line program="" path=""
  while IFS= read -r line; do
    case "$line" in
      *'"program": "'*) program="${line#*\"program\": \"}"; program="${program%%\"*}"; echo "program $program" ;;
      *'"path": "'*) path="${line#*\"path\": \"}"; path="${path%%\"*}" ;;
      *'"bytes": '*) [[ -n "$path" ]] && echo "file ${path#"$qlx"/} ${line//[^0-9]/}"; path="" ;;
    esac
  done <"$report/report.json"
}

summary=()
counts=()
steps=0
program=""
changed=""
flush_step() {
  [[ -z "$program" ]] && return
  steps=$((steps + 1))
  if [[ -z "$changed" ]]; then
    summary+=("$(printf '%-8s %s' "$program" "(nothing)")")
  else
    summary+=("$(printf '%-8s %s' "$program" "$(condense <<<"${changed%$'\n'}")")")
  fi
  # The converter's own count of what it read, wrote and passed over,
  # where it writes one.
  local count
  count="$(cat "$report"/steps/*-"$program".err.txt 2>/dev/null |
           grep -E "^$program: .* read, .* written, .* passed over" | tail -n 1 || true)"
  [[ -n "$count" ]] && counts+=("$count")
  changed=""
}
while read -r kind a b; do
  if [[ "$kind" == program ]]; then
    flush_step
    program="$a"
  else
    changed+="$a $b"$'\n'
  fi
done < <(report_files)
flush_step

echo
echo "== Summary: what each step wrote in $qlx"
printf '%s\n' "${summary[@]}"
echo
if ((${#counts[@]})); then
  echo "== What each converter read, wrote and passed over, by its own count"
  printf '%s\n' "${counts[@]}"
  echo
fi
echo "All $steps steps of the plan finished with exit code 0."
grep '^Result: ' "$report/report.txt"
((rc == 0)) || echo "(qlxmigrate ended with $rc: see $report/report.txt)"

# --- Where to look next ------------------------------------------------------------
# A program by its bare name where the shell finds that one, else by its path.
named() { [[ "$(command -v "$1" || true)" == "$bin/$1" ]] && echo "$1" || echo "$bin/$1"; }
echo
echo "Next:"
[[ -x "$bin/qlxdump" ]] &&
  echo "  look at any file:      $(named qlxdump) $qlx/FILES/AREA1/FILE001.BBS"
[[ -x "$bin/qlxcheck" ]] &&
  echo "  check the whole board: QLX_DRIVE_C=$out $(named qlxcheck) $qlx"
echo "  the migration report:  $report/report.txt"
echo "  undo the migration:    $(named qlxmigrate) restore $report"
echo "  qlxmigrate's output:   $console"
