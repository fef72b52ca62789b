# Bash completion for the system operator's tools: qlxmigrate, qlxdump and
# qlxcheck. Installed once under each tool's name, where bash-completion
# loads a command's completion from when it is first completed; sourcing
# it by hand works as well. It needs nothing of bash-completion's own.
#
# The options and subcommands are those the tool's own --help lists, and
# qlxdump's kinds those it names itself (--list-types): each list stands
# in the tool alone. What is known here is only what an option's value is
# (a file, a folder, a kind).

# COMPREPLY from words (none holds a blank) that begin with the word
# being completed.
_qlxconv_words() {
  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}

# COMPREPLY from files and folders (-f) or folders alone (-d), shown as
# names of the file system (a slash behind a folder, blanks quoted).
_qlxconv_paths() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "$1" -- "$2")
}

# The options that "<command...> --help" lists: the first column of its
# lines that begin with a dash ("-o,--output TEXT" gives -o and --output).
_qlxconv_options() {
  local line names
  while read -r line; do
    [[ "$line" == -* ]] || continue
    IFS=, read -ra names <<<"${line%% *}"
    printf '%s\n' "${names[@]}"
  done < <("$@" --help 2>/dev/null)
}

# The subcommands that "<command> --help" lists below "Subcommands:".
_qlxconv_subcommands() {
  "$1" --help 2>/dev/null | sed -n '/^Subcommands:/,/^$/{/^  *[a-z]/s/^ *\([^ ]*\).*/\1/p}'
}

# qlxmigrate's report folders (qlxmigrate-<date>-<time>) where the word
# leads to some, else any folder, to go on towards one.
_qlxconv_report_folders() {
  local dir folders reports=()
  compopt -o filenames 2>/dev/null
  mapfile -t folders < <(compgen -d -- "$1")
  for dir in "${folders[@]}"; do
    [[ "${dir##*/}" == qlxmigrate-* ]] && reports+=("$dir")
  done
  if ((${#reports[@]})); then
    COMPREPLY=("${reports[@]}")
  else
    COMPREPLY=("${folders[@]}")
  fi
}

_qlxmigrate() {
  local tool="${COMP_WORDS[0]}" cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD - 1]}"
  local i command="" subcommands
  subcommands=$(_qlxconv_subcommands "$tool")
  for ((i = 1; i < COMP_CWORD; i++)); do
    if grep -qxF -- "${COMP_WORDS[i]}" <<<"$subcommands"; then
      command="${COMP_WORDS[i]}"
      break
    fi
  done
  if [[ -z "$command" ]]; then
    _qlxconv_words "$subcommands $(_qlxconv_options "$tool")" "$cur"
    return
  fi
  case "$prev" in
    -o | --output) _qlxconv_paths -f "$cur" && return ;;
    --report-dir) _qlxconv_paths -d "$cur" && return ;;
    --column | --node) COMPREPLY=() && return ;;
  esac
  if [[ "$cur" == -* ]]; then
    _qlxconv_words "$(_qlxconv_options "$tool" "$command")" "$cur"
    return
  fi
  case "$command" in
    plan) _qlxconv_paths -d "$cur" ;;           # the old board's folders
    check | run) _qlxconv_paths -f "$cur" ;;    # the plan
    restore) _qlxconv_report_folders "$cur" ;;  # a run's report folder
    *) COMPREPLY=() ;;
  esac
}

_qlxdump() {
  local tool="${COMP_WORDS[0]}" cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD - 1]}"
  # --type=KIND reaches here as "--type" "=" "KIND" (or "=" alone).
  if [[ "$cur" == "=" && "$prev" == --type ]]; then
    prev=--type cur=""
  elif [[ "$prev" == "=" && "${COMP_WORDS[COMP_CWORD - 2]}" == --type ]]; then
    prev=--type
  fi
  if [[ "$prev" == --records ]]; then
    COMPREPLY=()
  elif [[ "$prev" == --type ]]; then
    _qlxconv_words "$("$tool" --list-types 2>/dev/null)" "$cur"
  elif [[ "$cur" == --type=* ]]; then  # "=" is no word break here
    _qlxconv_words "$("$tool" --list-types 2>/dev/null)" "${cur#--type=}"
    COMPREPLY=("${COMPREPLY[@]/#/--type=}")
  elif [[ "$cur" == -* ]]; then
    _qlxconv_words "$(_qlxconv_options "$tool")" "$cur"
  else
    _qlxconv_paths -f "$cur"
  fi
}

_qlxcheck() {
  local tool="${COMP_WORDS[0]}" cur="${COMP_WORDS[COMP_CWORD]}"
  if [[ "$cur" == -* ]]; then
    _qlxconv_words "$(_qlxconv_options "$tool")" "$cur"
  else
    _qlxconv_paths -d "$cur"  # the Quilex system folder
  fi
}

complete -F _qlxmigrate qlxmigrate
complete -F _qlxdump qlxdump
complete -F _qlxcheck qlxcheck
