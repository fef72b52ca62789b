#!/usr/bin/env bash
# Runs the demo's conversion part (tools/demo.sh with the built programs) on
# a fresh folder and checks its summary against the expected one.
#   demo_test.sh <repo> <bin> <expected summary>
set -euo pipefail
repo="$1" bin="$2" expected="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! bash "$repo/tools/demo.sh" --bin "$bin" --out "$work/demo" >"$work/out" 2>&1; then
  cat "$work/out"
  echo "demo_test: the demo failed" >&2
  exit 1
fi
# The summary: the lines after its heading, up to the first empty line.
sed -n '/^== Summary/,/^$/p' "$work/out" | sed '1d;/^$/d' >"$work/summary"
if ! diff -u "$expected" "$work/summary"; then
  echo "demo_test: the summary differs from $expected" >&2
  exit 1
fi
grep -qx "All 11 converters finished with exit code 0." "$work/out"
echo "demo_test: summary as expected"
