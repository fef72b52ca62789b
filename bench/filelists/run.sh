#!/bin/sh
# Times PAXTILE on a directory of 50,000 files with a 50,000-line FILES.BBS,
# against a plain copy of that FILES.BBS.
#
#   bench/filelists/run.sh [build-dir] [count] [seed]
#
# The tree lives in a short temporary directory (the configuration's file
# base path holds 60 characters) and is removed afterwards.
set -eu
build=${1:-build}
count=${2:-50000}
seed=${3:-1994}
bin=$(cd "$build/bin" && pwd)
root=$(mktemp -d /tmp/qlxb.XXXXXX)
trap 'rm -rf "$root"' EXIT

"$bin/filelists_bench_generate" "$root" "$count" "$seed"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

t0=$(now)
cp "$root/DL/FILES.BBS" "$root/FILES.COPY"
t1=$(now)
copy=$(elapsed "$t0" "$t1")

best=""
for run in 1 2 3; do
  t0=$(now)
  QLX="$root/QLX" "$bin/paxtile" "$root/DL" 1 >/dev/null
  t1=$(now)
  t=$(elapsed "$t0" "$t1")
  echo "paxtile run $run: ${t}s"
  if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
done

records=$(( $(stat -c %s "$root/QLX/FILES/AREA1/FILE001.BBS") / 110 ))
echo "copy of FILES.BBS: ${copy}s"
echo "paxtile, best of 3: ${best}s, $records records"
