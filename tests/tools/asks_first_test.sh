#!/usr/bin/env bash
# Nothing is destroyed without asking: the demo refuses a folder it did not
# make and touches nothing in it, and clears one it made; every benchmark
# generator answers -h and --help with its usage and writes nothing.
#   asks_first_test.sh <repo> <bin>
set -euo pipefail
repo="$1" bin="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "asks_first_test: $*"; fail=1; }

# A folder's files with their bytes, for a before and after.
state() { (cd "$1" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }

# --- The demo's --out ---------------------------------------------------------
demo() { bash "$repo/tools/demo.sh" --bin "$bin" --out "$1" >"$work/demo.out" 2>&1; }

others="$work/others"
mkdir -p "$others/mine/QLX"
echo "the system operator's own" >"$others/mine/notes.txt"
echo "a base" >"$others/mine/QLX/USERS.BBS"
ln -s notes.txt "$others/mine/.qlx-demo"  # a link of that name is no mark
echo "a file" >"$others/file"
for refused in mine file; do
  before="$(state "$others")"
  if demo "$others/$refused"; then
    problem "the demo ran over $refused, a folder it did not make"
  elif ! grep -q "^demo: $others/$refused is not" "$work/demo.out"; then
    problem "the demo's refusal of $refused does not say why: $(cat "$work/demo.out")"
  fi
  [[ "$(state "$others")" == "$before" ]] || problem "the refused demo changed $refused"
done

# An empty folder is taken and marked; a second run clears what the first
# left, and only that.
mkdir "$work/empty"
if ! demo "$work/empty"; then
  cat "$work/demo.out"
  problem "the demo refused an empty folder"
fi
echo "left from the first run" >"$work/empty/leftover.txt"
if ! demo "$work/empty"; then
  cat "$work/demo.out"
  problem "the demo refused the folder it made"
fi
[[ -e "$work/empty/leftover.txt" ]] && problem "the demo kept what its folder held before"
grep -q "^All [0-9]* steps of the plan finished" "$work/demo.out" || problem "the second demo did not finish"

# --- The benchmark generators -----------------------------------------------------
generators=(filebases_bench_data filelists_bench_generate make_menus hudson_gen ra_areas_gen gen_users)
for g in "${generators[@]}"; do
  for ask in --help -h "out --help" "out 10 -h"; do
    mkdir "$work/cwd"
    # shellcheck disable=SC2086 # the words of $ask are the arguments
    if ! (cd "$work/cwd" && "$bin/$g" $ask >"$work/help.out" 2>"$work/help.err"); then
      problem "$g $ask: exit code not 0"
    fi
    grep -q "^usage: $g " "$work/help.out" || problem "$g $ask: no usage on stdout"
    [[ -s "$work/help.err" ]] && problem "$g $ask: wrote on stderr: $(cat "$work/help.err")"
    [[ -z "$(ls -A "$work/cwd")" ]] || problem "$g $ask: wrote $(ls -A "$work/cwd")"
    rm -rf "$work/cwd"
  done
done

((fail == 0)) && echo "asks_first_test: nothing destroyed, every generator answers --help"
exit "$fail"
