#!/usr/bin/env bash
# A whole Quilex installation for timing the tools, made the way a board
# gets one: the other benchmark generators write an old board's sources
# and the converters migrate them.
#
#   bash bench/installation/make_installation.sh <dir> <bin-dir> <users> <files> <text-bytes> [seed]
#
# <dir> (new or empty) gets QLX/, the installation (CONFIG.QLX names its
# MENUS, MSGS, FILES and USERS folders), SOURCES/, what was migrated into
# it, and F/, the file areas' sources with their folders (FILES.RA holds
# an area's folder in 40 characters: keep <dir> short). It holds <users>
# RBBS users (kolvaru; one in twenty is passed over), 200 file areas of
# <files> listed files each (demprif), MESSAGES.QLX (jasprim), Hudson
# messages of <text-bytes> of text in areas 1-200 (torsema; about 2,200
# bytes a message), 200 menus (wentiko), and what qlxcheck reports on a
# migrated board: a second Hudson base converted twice (repeated runs),
# master directory lines of categories that are no area (grintal; lists
# without an area and lists to rename), listed files deleted, grown and
# touched after the conversion, a user renamed in USERS.BBS alone, and a
# header file with a torn last record. The same arguments always give the
# same records; file dates are the run's.
set -euo pipefail

usage="usage: make_installation.sh <dir> <bin-dir> <users> <files> <text-bytes> [seed]"
for arg in "$@"; do
  if [[ $arg == -h || $arg == --help ]]; then
    echo "$usage"
    echo "Writes a Quilex installation migrated from generated sources into <dir>/QLX (the"
    echo "sources in <dir>/SOURCES): <users> users, 200 file areas of <files> listed files, Hudson"
    echo "messages of <text-bytes> bytes of text, 200 menus, and some findings for qlxcheck."
    exit 0
  fi
done
if (($# < 5 || $# > 6)); then
  echo "$usage" >&2
  exit 2
fi
dir=$1 users=$3 listed=$4 text_bytes=$5 seed=${6:-1}
bin=$(cd "$2" && pwd)
if [[ -e $dir && -n $(ls -A "$dir") ]]; then
  echo "make_installation: $dir is not empty" >&2
  exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
qlx=$dir/QLX src=$dir/SOURCES files=$dir/F
if ((${#files} + 11 > 40)); then
  echo "make_installation: $files/AREAS/A001 is longer than FILES.RA's 40 characters" >&2
  exit 2
fi

# convert <program> <args...>: one migration step into the installation,
# its console to SOURCES/<program>.out.
convert() {
  local program=$1
  shift
  (cd "$src" && QLX=$qlx "$bin/$program" "$@" >>"$src/$program.out" 2>>"$src/$program.err") ||
    { cat "$src/$program.err" >&2; echo "make_installation: $program $* failed" >&2; exit 1; }
}

"$bin/installation_config" "$qlx"
mkdir -p "$src"

"$bin/gen_users" "$src/users" "$users"
convert kolvaru "$src/users/RBBS/USERS.DEF"

"$bin/filebases_bench_data" ra "$files" 200 "$listed" "$seed"
echo 14 >"$src/column"
convert demprif "$files/RA" <"$src/column"

"$bin/ra_areas_gen" "$files/RA" "$seed"
convert jasprim "$files/RA"

"$bin/hudson_gen" "$src/hudson" --seed "$seed" --text-bytes "$text_bytes" --message-blocks 10 >/dev/null
convert torsema "$src/hudson/HUDSON"
"$bin/hudson_gen" "$src/twice" --seed "$((seed + 1))" --blocks 600 >/dev/null
convert torsema "$src/twice/HUDSON"
convert torsema "$src/twice/HUDSON"

# Categories 1-450: appended to the areas' lists, new lists of areas 201
# to 400, and FILE<code>.QLX beyond.
"$bin/filebases_bench_data" master "$src/MASTER.DIR" 2000 450 "$seed"
convert grintal "$src/MASTER.DIR"

"$bin/make_menus" "$src/menus" 200 "$seed" >/dev/null
convert wentiko "$src/menus/OLD"

# After the migration: one listed file in a hundred deleted, and in area 2
# files grown and touched.
shopt -s nullglob
rm -f "$files"/AREAS/A*/F???07.ZIP
for f in "$files"/AREAS/A002/F0000[1-4].ZIP; do echo grown >>"$f"; done
for f in "$files"/AREAS/A002/F0000[5-9].ZIP; do touch -d 2001-02-03 "$f"; done
# User 101 renamed in USERS.BBS alone (the name's first letter), and a
# header file cut inside its last record.
printf Q | dd of="$qlx/USERS/USERS.BBS" bs=1 seek=$((100 * 128 + 1)) conv=notrunc status=none
header=$(find "$qlx/MSGS" -name 'MSGH*.BBS' | sort | tail -n 1)
truncate -s -7 "$header"
