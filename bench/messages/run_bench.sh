#!/bin/bash
# Times the Hudson message base converter against a plain copy of the same
# files, measured in the same run, with stdout redirected to a file.
#
#   run_bench.sh <build-dir> <work-dir | -> [blocks] [stress-text-bytes] [repeats]
#
# Three bases from the seeded generator: a full base of <blocks> text
# blocks (default 65536, 16 MiB) used once each, over 256 boards in runs of
# 1 to 60 messages; the same with a single board, which shows what the
# board switches cost; and a stress base whose headers reuse those blocks
# until <stress-text-bytes> (default 1 GiB) of text are converted. Each
# timing is the best of <repeats> (default 3). A work directory of "-" is
# a fresh one under /tmp, removed at the end (the configured message base
# path must stay within 60 characters).
# Every conversion is checked against the totals the generator announces;
# a mismatch ends the script with exit code 1.
set -euo pipefail

build=$(cd "$1" && pwd)
work=$2
if [[ $work == - ]]; then
  work=$(mktemp -d /tmp/qlxbench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
blocks=${3:-65536}
stress_bytes=${4:-1073741824}
repeats=${5:-3}
gen=$build/bin/hudson_gen
torsema=$build/bin/torsema

now() { date +%s.%N; }
# Seconds taken by a command, its stdout to the file given first.
timed() {
  local out=$1
  shift
  local start end
  start=$(now)
  "$@" >"$out"
  end=$(now)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}
min() { printf '%s\n' "$@" | sort -g | head -n1; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
rate() { awk -v b="$1" -v t="$2" 'BEGIN { printf "%.0f", (t > 0 ? b / 1048576 / t : 0) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
value() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

area_bytes() { cat "$1"/QLX/MSGS/AREA*/MSGT*.BBS 2>/dev/null | wc -c; }
area_headers() { echo $(( $(cat "$1"/QLX/MSGS/AREA*/MSGH*.BBS 2>/dev/null | wc -c) / 186 )); }

# bench <name> <generator options...>
bench() {
  local name=$1
  shift
  local dir=$work/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  "$gen" "$dir" "$@" >"$dir/expected.txt"
  local messages text_bytes source_bytes
  messages=$(value messages "$dir/expected.txt")
  text_bytes=$(value text-bytes "$dir/expected.txt")
  source_bytes=$(cat "$dir"/HUDSON/MSGHDR.BBS "$dir"/HUDSON/MSGTXT.BBS | wc -c)

  local copies=() outputs=() converts=() peak=0
  for ((i = 0; i < repeats; i++)); do
    rm -rf "$dir/COPY" "$dir/OUTCOPY" "$dir"/QLX/MSGS/AREA*
    mkdir -p "$dir/COPY"
    copies+=("$(timed /dev/null cp "$dir/HUDSON/MSGHDR.BBS" "$dir/HUDSON/MSGTXT.BBS" "$dir/COPY/")")
    converts+=("$(cd "$dir" && export QLX="$dir/QLX" && timed "$dir/stdout.txt" "$torsema" "$dir/HUDSON")")
    outputs+=("$(timed /dev/null cp -r "$dir/QLX/MSGS" "$dir/OUTCOPY")")
    rm -rf "$dir/OUTCOPY"

    local got_bytes got_headers last
    got_bytes=$(area_bytes "$dir")
    got_headers=$(area_headers "$dir")
    last=$(tail -n1 "$dir/stdout.txt")
    if [[ $got_bytes != "$text_bytes" || $got_headers != "$messages" || $last != "■ Finished." ]]; then
      echo "$name: wrong result: $got_headers headers, $got_bytes text bytes, last line '$last';" \
           "expected $messages headers, $text_bytes text bytes" >&2
      exit 1
    fi
  done
  if [[ -x /usr/bin/time ]]; then
    rm -rf "$dir"/QLX/MSGS/AREA*
    peak=$(cd "$dir" && export QLX="$dir/QLX" && /usr/bin/time -f %M "$torsema" "$dir/HUDSON" 2>&1 >/dev/null | tail -n1)
  fi

  local copy convert output lines
  copy=$(min "${copies[@]}")
  convert=$(min "${converts[@]}")
  output=$(min "${outputs[@]}")
  lines=$(wc -l <"$dir/stdout.txt")
  echo "== $name: $(value headers "$dir/expected.txt") headers, $messages converted, $lines progress lines"
  echo "   source files $(mib "$source_bytes") MiB, text written $(mib "$text_bytes") MiB"
  printf '   copy of the source files   %8.3f s\n' "$copy"
  printf '   copy of the written areas  %8.3f s  (%s MiB/s)\n' "$output" "$(rate "$text_bytes" "$output")"
  printf '   torsema                    %8.3f s  (%s MiB/s of text)\n' "$convert" "$(rate "$text_bytes" "$convert")"
  echo "   torsema / copy of the sources: $(ratio "$convert" "$copy")," \
       "torsema / copy of the written areas: $(ratio "$convert" "$output")"
  if [[ $peak != 0 ]]; then echo "   torsema peak resident memory: $peak KiB"; fi
  rm -rf "$dir"
}

echo "best of $repeats runs; stdout of torsema redirected to a file"
bench hudson --seed 1 --blocks "$blocks"
bench one-board --seed 1 --blocks "$blocks" --board 7
bench stress --seed 2 --blocks "$blocks" --text-bytes "$stress_bytes"
