#!/usr/bin/env bash
# Runs the demo's migration (tools/demo.sh with the built programs: a plan
# by qlxmigrate, its area numbers filled in, a run) on a fresh folder and
# checks what it shows: its summary of what each step wrote against the
# expected one, and its section of what each converter read, wrote and
# passed over against the converters' own summary lines on the sample
# board (tests/sample_counts.txt, one line per converter; how to make it
# again is in its first lines), one line per step of the demo's plan, in
# the plan's order, whichever programs the plan holds.
#   demo_test.sh <repo> <bin> <expected summary> <sample counts>
set -euo pipefail
repo="$1" bin="$2" expected="$3" sample_counts="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  cat "$work/out"
  echo "demo_test: $1" >&2
  exit 1
}

: >"$work/out"
bash "$repo/tools/demo.sh" --bin "$bin" --out "$work/demo" >"$work/out" 2>&1 || fail "the demo failed"

# A section: the lines after its heading, up to the first empty line.
section() { sed -n "/^== $1/,/^\$/p" "$work/out" | sed '1d;/^$/d'; }

section "Summary" >"$work/summary"
diff -u "$expected" "$work/summary" || fail "the summary differs from $expected"
steps=$(wc -l <"$expected")
grep -qx "All $steps steps of the plan finished with exit code 0." "$work/out" || fail "not all $steps steps finished"

# The steps as the demo printed them ("  1/9: kolvaru 'C:\RBBS\USERS'"),
# each with its converter's line of the sample counts.
: >"$work/counts.expected"
while read -r _ program _; do
  line="$(grep -m1 "^$program: " "$sample_counts" || true)"
  [[ -n "$line" ]] || fail "$sample_counts holds no line for $program"
  echo "$line" >>"$work/counts.expected"
done < <(grep -E '^  [0-9]+/[0-9]+: ' "$work/out")
[[ -s "$work/counts.expected" ]] || fail "the demo printed no steps"
section "What each converter read, wrote and passed over" >"$work/counts"
diff -u "$work/counts.expected" "$work/counts" ||
  fail "the converters' counts the demo shows differ from $sample_counts"
echo "demo_test: summary and counts as expected"
