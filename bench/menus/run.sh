#!/bin/sh
# Times WENTIKO over 2,000 generated menus against a plain copy of the same
# folder. Usage: bench/menus/run.sh [bin-dir] [runs] [menus] [seed]
# (bin-dir defaults to build/bin of this tree; build it first).
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$here/build/bin}
runs=${2:-5}
menus=${3:-2000}
seed=${4:-1994}

root=$(mktemp -d /tmp/qlxbench.XXXXXX)
trap 'rm -rf "$root"' EXIT
"$bin/make_menus" "$root" "$menus" "$seed"

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$root/wentiko.ms"
: >"$root/copy.ms"
i=0
while [ "$i" -lt "$runs" ]; do
  rm -rf "$root/QLX/MENUS" "$root/COPY"
  mkdir "$root/QLX/MENUS"
  t0=$(now)
  QLX="$root/QLX" "$bin/wentiko" "$root/OLD" >/dev/null
  t1=$(now)
  cp -r "$root/OLD" "$root/COPY"
  t2=$(now)
  echo $(( (t1 - t0) / 1000000 )) >>"$root/wentiko.ms"
  echo $(( (t2 - t1) / 1000000 )) >>"$root/copy.ms"
  i=$((i + 1))
done

echo "wentiko: median $(median <"$root/wentiko.ms") ms over $runs runs ($(tr '\n' ' ' <"$root/wentiko.ms")ms)"
echo "cp -r:   median $(median <"$root/copy.ms") ms over $runs runs ($(tr '\n' ' ' <"$root/copy.ms")ms)"
echo "output:  $(ls "$root/QLX/MENUS" | wc -l) menus, $(du -sb "$root/QLX/MENUS" | cut -f1) bytes"
