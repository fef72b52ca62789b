#!/usr/bin/env bash
# Times GRINTAL on a master directory of 200,000 lines over 400 categories
# and DEMPRIF on a FILES.RA of 200 areas of 1,000 files each, each against
# a plain copy of its source.
#   bench/filebases/run.sh [build dir] [work dir]
set -euo pipefail
build=$(realpath "${1:-build}")
work=${2:-$(mktemp -d /tmp/qlxbench-XXXXXX)}
mkdir -p "$work"
work=$(realpath "$work")
bin=$build/bin
data=$bin/filebases_bench_data

seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }

echo "work directory: $work"
"$data" config "$work/QLX" "$work/QLX/FILES\\"
mkdir -p "$work/QLX/FILES"
export QLX="$work/QLX"

echo "generating the master directory (200,000 lines, 400 categories)"
"$data" master "$work/MASTER.DIR" 200000 400 1
echo "  $(wc -c <"$work/MASTER.DIR") bytes"
copy=$(seconds cp "$work/MASTER.DIR" "$work/MASTER.COPY")
run=$(seconds "$bin/grintal" "$work/MASTER.DIR")
records=$(find "$work/QLX/FILES" -name 'FILE*.BBS' -printf '%s\n' | awk '{s += $1} END {print s / 110}')
echo "GRINTAL: ${run} s (plain copy of the source: ${copy} s), ${records} records written"

echo "generating the Remote Access base (200 areas of 1,000 files)"
"$data" ra "$work/RA" 200 1000 1
copy=$(seconds cp -r "$work/RA/AREAS" "$work/RA/AREAS.COPY")
rm -rf "$work/RA/AREAS.COPY"
run=$(echo 14 | { t0=$(date +%s.%N); "$bin/demprif" "$work/RA/RA" >/dev/null; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; })
records=$(find "$work/QLX/FILES/AREA1" "$work/QLX/FILES/AREA2" -name 'FILE*.BBS' -printf '%s\n' | awk '{s += $1} END {print s / 110}')
echo "DEMPRIF: ${run} s (plain copy of the areas' folders: ${copy} s), ${records} records written"
