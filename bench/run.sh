#!/usr/bin/env bash
# The benchmark suite: every converter against a baseline that moves the
# same bytes, and the tools against their bounds, measured in the same run
# on inputs generated once.
#
#   bash bench/run.sh [small|full] [bin-dir]
#
# bin-dir defaults to build/bin of this tree (build it first). "full"
# (the default) takes a few minutes and writes its table into
# bench/README.md; "small" takes seconds, checks that every converter still
# runs on the generated inputs and produces its output, and prints the
# table only (CTest runs it; it judges no timing). Each timing is the best
# of a few runs with a warm page cache, stdout of the converter redirected
# to a file; peak memory is the maximum resident set size reported by
# /usr/bin/time -v, at the timed size and at a smaller one.
set -euo pipefail

size=${1:-full}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$(cd "${2:-$here/../build/bin}" && pwd)

case $size in
  full)
    repeats=5
    users=(20000 200000)        # users: memory at the first, everything at the second
    hudson_blocks=(6554 65536)  # text blocks of the Hudson base
    stress_bytes=1073741824     # text converted by the stress (headers reuse blocks)
    list_files=(5000 50000)     # files in the folder and lines in FILES.BBS
    per_file=(0 500 5000 50000 100000)  # the cost per listed file across folder sizes
    ra_files=(100 1000)         # files in each of FILES.RA's 200 areas
    master_lines=(20000 200000) # master directory lines over 400 categories
    menus=(200 2000)
    # The tools' installation: users, listed files in each of 200 areas,
    # bytes of message text (about 2,200 a message).
    inst_users=(20000 200000)
    inst_files=(99 990)
    inst_text=(107374182 1073741824)
    ;;
  small)
    repeats=1
    users=(200 2000)
    hudson_blocks=(60 600)
    stress_bytes=2000000
    list_files=(50 500)
    per_file=(0 50 500)
    ra_files=(2 10)
    master_lines=(200 2000)
    menus=(5 20)
    inst_users=(200 2000)
    inst_files=(10 20)
    inst_text=(200000 2000000)
    ;;
  *)
    echo "usage: bash bench/run.sh [small|full] [bin-dir]" >&2
    exit 2
    ;;
esac

if [[ ! -x /usr/bin/time ]]; then
  echo "bench/run.sh needs /usr/bin/time (Debian package \"time\")" >&2
  exit 2
fi

# The configuration's directory fields hold 60 characters: keep the root short.
W=$(mktemp -d /tmp/qlxb.XXXXXX)
trap 'rm -rf "$W"' EXIT

fail() {
  echo "bench: $*" >&2
  exit 1
}

# ---------------------------------------------------------------- inputs

generate() {
  local n i
  for n in "${users[@]}"; do "$bin/gen_users" "$W/users-$n" "$n"; done

  for n in "${hudson_blocks[@]}"; do
    "$bin/hudson_gen" "$W/hudson-$n" --seed 1 --blocks "$n" >"$W/hudson-$n.expected"
  done
  "$bin/hudson_gen" "$W/stress" --seed 2 --blocks "${hudson_blocks[1]}" --text-bytes "$stress_bytes" \
    >"$W/stress.expected"

  "$bin/filebases_bench_data" config "$W/fb/QLX" "$W/fb/QLX/FILES\\"
  mkdir -p "$W/fb/QLX/FILES"
  "$bin/ra_areas_gen" "$W/fb/RA" 1
  "$bin/filebases_bench_data" rbbs "$W/fb/RBBS" 400 1
  for n in "${master_lines[@]}"; do
    "$bin/filebases_bench_data" master "$W/fb/MASTER$n.DIR" "$n" 400 1
  done
  for n in "${ra_files[@]}"; do "$bin/filebases_bench_data" ra "$W/ra-$n" 200 "$n" 1; done

  for n in "${list_files[@]}" "${per_file[@]}"; do
    [[ -d $W/fl-$n ]] || "$bin/filelists_bench_generate" "$W/fl-$n" "$n" 1994 >/dev/null
  done

  for n in "${menus[@]}"; do "$bin/make_menus" "$W/menus-$n" "$n" 1994 >/dev/null; done
  echo 14 >"$W/column14"

  for i in 0 1; do
    bash "$here/installation/make_installation.sh" "$W/inst-$i" "$bin" "${inst_users[i]}" "${inst_files[i]}" \
      "${inst_text[i]}" 1
  done
}

# ------------------------------------------------------------ measuring

# measure <dir> <stdin> <command...>: runs the command in <dir> with stdout
# to $W/stdout; sets wall (seconds) and peak (KiB). A failing command ends
# the suite; exit code $allowed_exit is no failure (qlxcheck's 1: errors
# found).
wall=0 peak=0 allowed_exit=0
measure() {
  local dir=$1 input=$2
  shift 2
  local start end status=0
  start=$EPOCHREALTIME
  (cd "$dir" && /usr/bin/time -v -o "$W/time" "$@" <"$input" >"$W/stdout") || status=$?
  end=$EPOCHREALTIME
  if ((status != 0 && status != allowed_exit)); then
    cat "$W/stdout" "$W/time" >&2
    fail "exit code $status from $*"
  fi
  wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
  peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$W/time")
}

# Per converter X, at size $N (an element of the size arrays above):
#   reset_X   removes what the converter, its floor or the copy wrote (not timed)
#   run_X     the conversion, through measure
#   floor_X   the floor (bench/floors): the system calls the conversion
#             requires, without its work, through measure
#   base_X    the copy, through measure
#   check_X   the output is there (after a conversion)
# bench X "<input>" "<copy>" <timed size> [<smaller size>]
rows=()
# best <variable>: keeps the shorter of its time and the last measured.
best() {
  if [[ -z ${!1} ]] || awk -v a="$wall" -v b="${!1}" 'BEGIN { exit !(a < b) }'; then printf -v "$1" %s "$wall"; fi
}
bench() {
  local x=$1 input=$2 baseline=$3 big=$4 small=${5:-}
  local best_run="" best_floor="" best_base="" peak_big peak_small="" i
  N=$big
  for ((i = 0; i < repeats; i++)); do
    "reset_$x"
    "run_$x"
    peak_big=$peak
    "check_$x"
    best best_run
    "reset_$x"
    "floor_$x"
    best best_floor
    "reset_$x"
    "base_$x"
    best best_base
  done
  if [[ -n $small ]]; then
    N=$small
    "reset_$x"
    "run_$x"
    peak_small=$peak
    "check_$x"
    N=$big
  fi
  "reset_$x"
  local by_floor by_copy
  by_floor=$(awk -v a="$best_run" -v b="$best_floor" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  by_copy=$(awk -v a="$best_run" -v b="$best_base" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  rows+=("$(printf '| %s | %s | %.3f | %.3f | %.3f | %s | %s | %s | %s | %s |' "$x" "$input" "$best_run" \
    "$best_floor" "$best_base" "$by_floor" "$by_copy" "${peak_small:--}" "$peak_big" "$baseline")")
  echo "  $x: $best_run s, floor $best_floor s, copy $best_base s: $by_floor x floor, $by_copy x copy," \
    "peak ${peak_small:--} / $peak_big KiB" >&2
}

nonempty() {
  local f
  for f in "$@"; do [[ -s $f ]] || fail "missing or empty output $f"; done
}

# A baseline that lists a folder and reads every file's size and time, as a
# lookup of every listed file must.
stat_all() { find "$@" -type f -printf '%s %T@\n' >/dev/null; }
export -f stat_all

# ---------------------------------------------------------- user bases
U() { echo "$W/users-$N"; }
reset_kolvaru() { rm -rf "$(U)/OUT" "$(U)/COPY" && mkdir "$(U)/OUT"; }
run_kolvaru() { QLX="$(U)/QLX" measure "$(U)/OUT" /dev/null "$bin/kolvaru" "$(U)/RBBS/USERS.DEF"; }
# KOLVARU writes 2.4 times the bytes it reads (a 128-byte source record
# becomes 128 + 192 bytes): the baseline copies the written files.
base_kolvaru() {
  QLX="$(U)/QLX" measure "$(U)/OUT" /dev/null "$bin/kolvaru" "$(U)/RBBS/USERS.DEF"
  mkdir "$(U)/COPY"
  measure "$(U)" /dev/null cp OUT/LASTCOMB.BBS OUT/USERSEXT.BBS OUT/USERS.BBS COPY/
}
floor_kolvaru() {
  QLX="$(U)/QLX" measure "$(U)/OUT" /dev/null "$bin/floors" users "$(U)/RBBS/USERS.DEF" 128 0 31 "User... " \
    USERS.BBS:128 USERSEXT.BBS:192 LASTCOMB.BBS:0
}
check_kolvaru() { nonempty "$(U)/OUT/USERS.BBS" "$(U)/OUT/USERSEXT.BBS"; }

reset_vambelu() { reset_kolvaru; }
run_vambelu() { QLX="$(U)/QLX" measure "$(U)/OUT" /dev/null "$bin/vambelu" "$(U)/SF"; }
base_vambelu() { measure "$(U)" /dev/null cp SF/SFUSERS.DAT OUT/; }
floor_vambelu() {
  QLX="$(U)/QLX" measure "$(U)/OUT" /dev/null "$bin/floors" users "$(U)/SF/SFUSERS.DAT" 315 1 30 "■ Converting " \
    USERS.BBS:128 USERSEXT.BBS:192
}
check_vambelu() { nonempty "$(U)/OUT/USERS.BBS" "$(U)/OUT/USERSEXT.BBS"; }

# ------------------------------------------------------- message bases
# N names the base: hudson-<blocks> or stress.
reset_torsema() { rm -rf "$W/$N"/QLX/MSGS/AREA* "$W/$N/COPY"; }
run_torsema() { QLX="$W/$N/QLX" measure "$W/$N" /dev/null "$bin/torsema" "$W/$N/HUDSON"; }
# The same bytes into the same number of files as the conversion writes: a
# copy of the written areas (kept from a conversion made untimed).
base_torsema() {
  QLX="$W/$N/QLX" measure "$W/$N" /dev/null "$bin/torsema" "$W/$N/HUDSON"
  measure "$W/$N" /dev/null cp -r QLX/MSGS COPY
}
floor_torsema() { QLX="$W/$N/QLX" measure "$W/$N" /dev/null "$bin/floors" hudson "$W/$N/HUDSON" "$W/$N/QLX/MSGS/"; }
check_torsema() {
  local expected=$W/$N.expected bytes headers
  bytes=$(cat "$W/$N"/QLX/MSGS/AREA*/MSGT*.BBS 2>/dev/null | wc -c)
  headers=$(($(cat "$W/$N"/QLX/MSGS/AREA*/MSGH*.BBS 2>/dev/null | wc -c) / 186))
  [[ $bytes == "$(awk '$1 == "text-bytes" { print $2 }' "$expected")" &&
     $headers == "$(awk '$1 == "messages" { print $2 }' "$expected")" ]] ||
    fail "torsema on $N: $headers headers and $bytes text bytes, expected $(tr '\n' ' ' <"$expected")"
}

reset_jasprim() { rm -f "$W/fb/QLX/MESSAGES.QLX" "$W/fb/COPY.RA"; }
run_jasprim() { QLX="$W/fb/QLX" measure "$W/fb" /dev/null "$bin/jasprim" "$W/fb/RA"; }
base_jasprim() { measure "$W/fb" /dev/null cp RA/MESSAGES.RA COPY.RA; }
floor_jasprim() { QLX="$W/fb/QLX" measure "$W/fb" /dev/null "$bin/floors" fixed RA/MESSAGES.RA -- QLX/MESSAGES.QLX:82000; }
check_jasprim() { nonempty "$W/fb/QLX/MESSAGES.QLX"; }

# ---------------------------------------------------------- file bases
reset_files() { rm -rf "$W/fb/QLX/FILES" "$W/fb/QLX/FILEPATH.QLX" "$W/fb/QLX/FILES.QLX" "$W/fb/COPY" && mkdir "$W/fb/QLX/FILES"; }

reset_grintal() { reset_files; }
run_grintal() { QLX="$W/fb/QLX" measure "$W/fb" /dev/null "$bin/grintal" "$W/fb/MASTER$N.DIR"; }
base_grintal() { measure "$W/fb" /dev/null cp "MASTER$N.DIR" QLX/FILES/; }
floor_grintal() { QLX="$W/fb/QLX" measure "$W/fb" /dev/null "$bin/floors" grintal "MASTER$N.DIR" "$W/fb/QLX/"; }
check_grintal() { [[ -n $(find "$W/fb/QLX/FILES" -name 'FILE*.BBS' -size +0) ]] || fail "grintal wrote no file list"; }

reset_hurmold() { reset_files; }
run_hurmold() { QLX="$W/fb/QLX" measure "$W/fb" /dev/null "$bin/hurmold" "$W/fb/RBBS"; }
base_hurmold() { measure "$W/fb" /dev/null cp RBBS/LIDX.DEF RBBS/DIR.CAT QLX/; }
floor_hurmold() {
  QLX="$W/fb/QLX" measure "$W/fb" /dev/null "$bin/floors" fixed RBBS/LIDX.DEF RBBS/DIR.CAT -- QLX/FILEPATH.QLX:31600 QLX/FILES.QLX:21600
}
check_hurmold() { nonempty "$W/fb/QLX/FILEPATH.QLX" "$W/fb/QLX/FILES.QLX"; }

# DEMPRIF reads FILES.RA and each area's FILES.BBS and must find every
# listed file: the baseline copies those sources and stats every file of
# the areas' folders.
reset_demprif() { reset_files; }
run_demprif() { QLX="$W/fb/QLX" measure "$W/fb" "$W/column14" "$bin/demprif" "$W/ra-$N/RA"; }
base_demprif() {
  mkdir -p "$W/fb/COPY"
  measure "$W/ra-$N" /dev/null bash -c 'cp --parents RA/FILES.RA AREAS/*/FILES.BBS "$1" && stat_all AREAS' - "$W/fb/COPY"
}
floor_demprif() { QLX="$W/fb/QLX" measure "$W/fb" /dev/null "$bin/floors" demprif "$W/ra-$N/RA/FILES.RA" "$W/fb/QLX/"; }
check_demprif() { nonempty "$W/fb/QLX/FILEPATH.QLX" "$W/fb/QLX/FILES/AREA1/FILE001.BBS"; }

# ---------------------------------------------------------- file lists
# The list converters read the list and must find every listed file: the
# baseline copies the list into the area folder and stats every file of
# the folder.
F() { echo "$W/fl-$N"; }
reset_paxtile() { rm -rf "$(F)/QLX/FILES" && mkdir "$(F)/QLX/FILES"; }
run_paxtile() { QLX="$(F)/QLX" measure "$(F)" /dev/null "$bin/paxtile" "$(F)/DL" 1; }
base_paxtile() { mkdir -p "$(F)/QLX/FILES/AREA1" && measure "$(F)" /dev/null bash -c 'cp DL/FILES.BBS QLX/FILES/AREA1/ && stat_all DL'; }
floor_list() {
  mkdir -p "$(F)/QLX/FILES/AREA1" && QLX="$(F)/QLX" measure "$(F)" /dev/null "$bin/floors" list DL "DL/$1" QLX/FILES/AREA1/FILE001.BBS
}
floor_paxtile() { floor_list FILES.BBS; }
check_paxtile() { nonempty "$(F)/QLX/FILES/AREA1/FILE001.BBS"; }

reset_nebroft() { reset_paxtile; }
run_nebroft() { QLX="$(F)/QLX" measure "$(F)" /dev/null "$bin/nebroft" "$(F)/DL" 1; }
base_nebroft() { base_paxtile; }
floor_nebroft() { floor_list FILES.BBS; }
check_nebroft() { check_paxtile; }

reset_sulpade() { reset_paxtile; }
run_sulpade() { QLX="$(F)/QLX" measure "$(F)" /dev/null "$bin/sulpade" "$(F)/DL" 1; }
base_sulpade() { mkdir -p "$(F)/QLX/FILES/AREA1" && measure "$(F)" /dev/null bash -c 'cp DL/SFFILES.BBS QLX/FILES/AREA1/ && stat_all DL'; }
floor_sulpade() { floor_list SFFILES.BBS; }
check_sulpade() { check_paxtile; }

# --------------------------------------------------------------- menus
M() { echo "$W/menus-$N"; }
reset_wentiko() { rm -rf "$(M)/QLX/MENUS" "$(M)/COPY" && mkdir "$(M)/QLX/MENUS"; }
run_wentiko() { QLX="$(M)/QLX" measure "$(M)" /dev/null "$bin/wentiko" "$(M)/OLD"; }
base_wentiko() { measure "$(M)" /dev/null cp -r OLD COPY; }
floor_wentiko() { QLX="$(M)/QLX" measure "$(M)" /dev/null "$bin/floors" menus OLD QLX/MENUS; }
check_wentiko() { [[ $(ls "$(M)/QLX/MENUS" | wc -l) == "$(ls "$(M)/OLD" | wc -l)" ]] || fail "wentiko: menus missing"; }

# --------------------------------------------------------------- tools
# Per tool X, at installation $N (0 the smaller, 1 the timed):
#   run_X      the tool, through measure, and a check of what it wrote
#   against_X  what its bound is taken from, through measure
# tool_bench X "<tool>" "<input>" "<against>" <bound>: the two in turns,
# the best of each, the tool's peak at both installations.
tool_rows=()
tool_bench() {
  local x=$1 tool=$2 input=$3 against=$4 bound=$5
  local best_run="" best_against="" peak_big peak_small i
  N=1
  for ((i = 0; i < repeats; i++)); do
    "run_$x"
    peak_big=$peak
    best best_run
    "against_$x"
    best best_against
  done
  N=0
  "run_$x"
  peak_small=$peak
  N=1
  local ratio
  ratio=$(awk -v a="$best_run" -v b="$best_against" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  tool_rows+=("$(printf '| %s | %s | %.3f | %s | %.3f | %s | %s | %s | %s |' "$tool" "$input" "$best_run" \
    "$against" "$best_against" "$ratio" "$bound" "$peak_small" "$peak_big")")
  echo "  $tool: $best_run s, $against $best_against s: $ratio x (bound $bound)," \
    "peak $peak_small / $peak_big KiB" >&2
}

I() { echo "$W/inst-$N"; }
# Every kind of finding the installation was given is reported.
check_qlxcheck() {
  local kind
  for kind in name-crc torn-record repeated-run file-not-there file-size file-date list-without-area \
    list-to-rename; do
    grep -q "\"kind\":\"$kind\"" "$W/stdout" || fail "qlxcheck on $(I): no $kind finding"
  done
}
run_qlxcheck() {
  allowed_exit=1 measure "$(I)" /dev/null "$bin/qlxcheck" --json "$(I)/QLX"
  check_qlxcheck
}
against_qlxcheck() { measure "$(I)" /dev/null "$bin/tool_floors" qlxcheck "$(I)/QLX"; }

# qlxdump of the user base, and of 19 message areas with their texts (the
# first; the installation's last header file is torn).
dump_users() {
  measure "$(I)/QLX/USERS" /dev/null "$bin/qlxdump" "$@" USERS.BBS USERSEXT.BBS
  [[ -s $W/stdout ]] || fail "qlxdump $* of the user base wrote nothing"
}
run_qlxdump_users() { dump_users --json; }
against_qlxdump_users() { dump_users; }
dump_messages() {
  local headers
  mapfile -t headers < <(compgen -G "$(I)/QLX/MSGS/AREA*/MSGH*.BBS" | sort | head -n -1 | head -n 19)
  ((${#headers[@]} > 0)) || fail "no message areas in $(I)"
  measure "$(I)" /dev/null "$bin/qlxdump" "$@" "${headers[@]}"
  [[ -s $W/stdout ]] || fail "qlxdump $* of the message areas wrote nothing"
}
run_qlxdump_messages() { dump_messages --json; }
against_qlxdump_messages() { dump_messages; }

# ----------------------------------------------------------------- run
mib() { awk -v b="$1" 'BEGIN { printf "%.0f MiB", b / 1048576 }'; }
thousands() { echo "$1" | sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta'; }

t0=$EPOCHREALTIME
echo "generating the inputs in $W ($size)" >&2
generate
echo "generated in $(awk -v s="$t0" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.1f", e - s }') s; measuring, best of $repeats" >&2

bench kolvaru "$(thousands "${users[1]}") RBBS users" "cp of the written user base" "${users[1]}" "${users[0]}"
bench vambelu "$(thousands "${users[1]}") SFUSERS.DAT users" "cp of SFUSERS.DAT" "${users[1]}" "${users[0]}"
bench torsema "Hudson base, $(thousands "${hudson_blocks[1]}") blocks" "cp -r of the written areas" \
  "hudson-${hudson_blocks[1]}" "hudson-${hudson_blocks[0]}"
bench torsema "stress, $(mib "$stress_bytes") of text" "cp -r of the written areas" stress "hudson-${hudson_blocks[1]}"
bench jasprim "MESSAGES.RA, 200 areas (fixed size)" "cp of MESSAGES.RA" fixed
bench grintal "master directory, $(thousands "${master_lines[1]}") lines" "cp of the master directory" \
  "${master_lines[1]}" "${master_lines[0]}"
bench hurmold "LIDX.DEF and DIR.CAT, 400 lines (fixed size)" "cp of both" fixed
bench demprif "FILES.RA, 200 areas of $(thousands "${ra_files[1]}") files" \
  "cp of FILES.RA and the FILES.BBS + stat of every file" "${ra_files[1]}" "${ra_files[0]}"
bench paxtile "FILES.BBS, $(thousands "${list_files[1]}") files" "cp of FILES.BBS + stat of every file" \
  "${list_files[1]}" "${list_files[0]}"
bench nebroft "FILES.BBS, $(thousands "${list_files[1]}") files" "cp of FILES.BBS + stat of every file" \
  "${list_files[1]}" "${list_files[0]}"
bench sulpade "SFFILES.BBS, $(thousands "${list_files[1]}") files" "cp of SFFILES.BBS + stat of every file" \
  "${list_files[1]}" "${list_files[0]}"
bench wentiko "$(thousands "${menus[1]}") menus" "cp -r of the menu folder" "${menus[1]}" "${menus[0]}"

tool_bench qlxcheck "qlxcheck --json" "the whole installation" "its floor" 2
tool_bench qlxdump_users "qlxdump --json" "USERS.BBS and USERSEXT.BBS" "qlxdump" 3
tool_bench qlxdump_messages "qlxdump --json" "19 message areas with their texts" "qlxdump" 3

# The cost per listed file of paxtile and its floor at each folder size,
# beyond the run over an empty list (the start of the process): a lookup
# must cost the same in a small folder and a huge one.
per_file_rows=()
start_run="" start_floor=""
for n in "${per_file[@]}"; do
  N=$n
  best_run="" best_floor=""
  for ((i = 0; i < repeats; i++)); do
    reset_paxtile
    run_paxtile
    best best_run
    reset_paxtile
    floor_paxtile
    best best_floor
  done
  reset_paxtile
  echo "  per file at $n: paxtile $best_run s, floor $best_floor s" >&2
  if ((n == 0)); then
    start_run=$best_run start_floor=$best_floor
    continue
  fi
  per_file_rows+=("$(awk -v n="$n" -v c="$best_run" -v f="$best_floor" -v c0="$start_run" -v f0="$start_floor" \
    'BEGIN { printf "| %d | %.3f | %.2f | %.3f | %.2f | %.2f |", n, c, (c - c0) / n * 1e6, f, (f - f0) / n * 1e6, c / f }')")
done

smaller="users ${users[0]}, Hudson ${hudson_blocks[0]} blocks (stress: the ${hudson_blocks[1]}-block base), master ${master_lines[0]} lines, ${ra_files[0]} files per RA area, ${list_files[0]} listed files, ${menus[0]} menus"
table=$(
  echo "Size \`$size\`, $(nproc) cores ($(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)), $(date -u +%Y-%m-%d)."
  echo "Best of $repeats runs, warm page cache, stdout to a file. Peak = maximum resident set size in KiB;"
  echo "the smaller input: $smaller."
  echo
  echo "| Converter | Input | Converter s | Floor s | Copy s | ÷ floor | ÷ copy | Peak KiB, smaller input | Peak KiB, this input | Copy |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---|"
  printf '%s\n' "${rows[@]}"
)
echo "$table"

per_file_table=$(
  echo "Beyond a run over an empty list (paxtile $start_run s, floor $start_floor s):"
  echo
  echo "| Listed files | paxtile s | µs per file | floor s | µs per file | ÷ floor |"
  echo "|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${per_file_rows[@]}"
)
echo
echo "$per_file_table"

tool_table=$(
  echo "Size \`$size\`, $(nproc) cores ($(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)), $(date -u +%Y-%m-%d)."
  echo "The installation: $(thousands "${inst_users[1]}") RBBS users, 200 file areas of $(thousands "${inst_files[1]}") listed files," \
    "$(mib "${inst_text[1]}") of Hudson message text (the smaller: $(thousands "${inst_users[0]}") users," \
    "$(thousands "${inst_files[0]}") files an area, $(mib "${inst_text[0]}")). Best of $repeats runs, taking turns."
  echo
  echo "| Tool | Input | Tool s | Held against | Against s | ÷ | Bound | Peak KiB, smaller installation | Peak KiB, this installation |"
  echo "|---|---|---:|---|---:|---:|---:|---:|---:|"
  printf '%s\n' "${tool_rows[@]}"
)
echo
echo "$tool_table"

if [[ $size == full ]]; then
  readme=$here/README.md
  awk -v table="$table" -v per_file="$per_file_table" -v tools="$tool_table" '
    /<!-- results begin -->/ { print; print table; skip = 1; next }
    /<!-- results end -->/ { skip = 0 }
    /<!-- per file begin -->/ { print; print per_file; skip = 1; next }
    /<!-- per file end -->/ { skip = 0 }
    /<!-- tools begin -->/ { print; print tools; skip = 1; next }
    /<!-- tools end -->/ { skip = 0 }
    !skip' "$readme" >"$W/README.md"
  cp "$W/README.md" "$readme"
  echo "table written to $readme" >&2
fi
