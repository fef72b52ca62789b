#!/usr/bin/env bash
# Generates the sources, then times each converter against `cp` of the same
# source file, and shows the peak memory of a run at the full size and at a
# tenth of it (it should not grow with the source).
#   run_bench.sh <gen_users> <kolvaru> <vambelu> <work directory> <users>
set -euo pipefail
gen=$1 kolvaru=$2 vambelu=$3 work=$4 users=$5

rm -rf "$work"
mkdir -p "$work"

have_time=false
[[ -x /usr/bin/time ]] && have_time=true

# Runs a command in a directory with stdout to a file; prints the wall time
# in milliseconds and, where /usr/bin/time exists, the peak resident size.
timed() {
  local dir=$1; shift
  local start end rss=""
  start=$(date +%s%N)
  if $have_time; then
    (cd "$dir" && /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/stdout")
    rss=" $(cat "$work/rss") KiB peak"
  else
    (cd "$dir" && "$@" >"$work/stdout")
  fi
  end=$(date +%s%N)
  printf '%6d ms%s' $(((end - start) / 1000000)) "$rss"
}

run_size() {
  local n=$1 dir="$work/$1"
  "$gen" "$dir" "$n"
  export QLX="$dir/QLX"
  echo "== $n users"
  printf '  kolvaru  %s\n' "$(timed "$dir/OUT" "$kolvaru" "$dir/RBBS/USERS.DEF")"
  echo "           $(($(wc -l <"$work/stdout") - 2)) users converted, USERS.BBS $(stat -c %s "$dir/OUT/USERS.BBS") bytes"
  printf '  cp       %s\n' "$(timed "$dir" cp RBBS/USERS.DEF OUT/COPY.DEF)"
  rm -f "$dir/OUT/"*
  printf '  vambelu  %s\n' "$(timed "$dir/OUT" "$vambelu" "$dir/SF")"
  echo "           $(($(wc -l <"$work/stdout") - 1)) users converted, USERS.BBS $(stat -c %s "$dir/OUT/USERS.BBS") bytes"
  printf '  cp       %s\n' "$(timed "$dir" cp SF/SFUSERS.DAT OUT/COPY.DAT)"
  rm -rf "$dir"
}

run_size $((users / 10))
run_size "$users"
