#!/usr/bin/env bash
# Sources the tools' bash completion and completes a few command lines as
# bash would, in a folder that holds a plan, a board and a report folder;
# the options, subcommands and qlxdump's kinds come from the built tools.
#   completion_test.sh <completion script> <bin folder>
set -uo pipefail
script="$1"
bin="$(cd "$2" && pwd)"
export PATH="$bin:$PATH"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir board qlxmigrate-20261221-031500 && : >plan.txt
# shellcheck source=/dev/null
source "$script"

fail=0
# expect "<candidates, sorted, blank-separated>" <command line words...>:
# the last word is the one being completed.
expect() {
  local want="$1" function got
  shift
  COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  function=$(complete -p "$1" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  if [[ -z "$function" ]]; then
    echo "completion_test: no completion is registered for $1"
    fail=1
    return
  fi
  "$function"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [[ "$got" != "$want" ]]; then
    echo "completion_test: $* <TAB>: got \"$got\", want \"$want\""
    fail=1
  fi
}

expect "--help --version -h check converters plan restore run status" qlxmigrate ""
expect "restore run" qlxmigrate r
expect "--allow-append --column --help --report-dir" qlxmigrate run --
expect "plan.txt" qlxmigrate check p
expect "plan.txt" qlxmigrate run --column 14 pl
expect "board qlxmigrate-20261221-031500" qlxmigrate plan ""
expect "plan.txt" qlxmigrate plan -o pl
expect "--node" qlxmigrate plan --n
expect "qlxmigrate-20261221-031500" qlxmigrate restore ""
expect "board" qlxmigrate restore bo
expect "--dry-run" qlxmigrate restore --d
expect "message-area message-areas" qlxdump --type mess
expect "ra-file-areas ra-message-areas" qlxdump --type = ra
expect "--type=dir-cat" qlxdump --type=di
expect "--summary" qlxdump --su
expect "--in-use" qlxdump --i
expect "" qlxdump --records ""
expect "plan.txt" qlxdump p
expect "board qlxmigrate-20261221-031500" qlxcheck ""
expect "--json" qlxcheck --j
expect "--all" qlxcheck --a

((fail)) || echo "completion_test: every command line completed as expected"
exit $fail
