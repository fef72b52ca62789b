#!/usr/bin/env bash
# Runs the demo's migration (tools/demo.sh with the built programs: a plan
# by qlxmigrate, its area numbers filled in, a run) on a fresh folder and
# checks its summary against the expected one; then once more with a
# converter that writes its count of what it passed over on standard error,
# which the demo has to show.
#   demo_test.sh <repo> <bin> <expected summary>
set -euo pipefail
repo="$1" bin="$2" expected="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

demo() {
  if ! bash "$repo/tools/demo.sh" --bin "$1" --out "$work/demo" >"$work/out" 2>&1; then
    cat "$work/out"
    echo "demo_test: the demo failed" >&2
    exit 1
  fi
}

demo "$bin"
# The summary: the lines after its heading, up to the first empty line.
sed -n '/^== Summary/,/^$/p' "$work/out" | sed '1d;/^$/d' >"$work/summary"
if ! diff -u "$expected" "$work/summary"; then
  echo "demo_test: the summary differs from $expected" >&2
  exit 1
fi
grep -qx "All 9 steps of the plan finished with exit code 0." "$work/out"

# The same programs, kolvaru wrapped so that it ends with its count.
mkdir "$work/bin"
for p in "$bin"/*; do ln -s "$p" "$work/bin/"; done
rm "$work/bin/kolvaru"
count="kolvaru: 22 records read, 16 users written, 6 passed over (no name or deleted)"
printf '#!/bin/sh\n"%s" "$@" && echo "%s" >&2\n' "$bin/kolvaru" "$count" >"$work/bin/kolvaru"
chmod +x "$work/bin/kolvaru"
demo "$work/bin"
if ! sed -n '/^== What each converter read/,/^$/p' "$work/out" | grep -qxF "$count"; then
  cat "$work/out"
  echo "demo_test: the demo does not show kolvaru's count" >&2
  exit 1
fi
echo "demo_test: summary as expected"
