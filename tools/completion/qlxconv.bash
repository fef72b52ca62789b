# Bash completion for the system operator's tools: qlxmigrate, qlxdump and
# qlxcheck. Installed once under each tool's name, where bash-completion
# loads a command's completion from when it is first completed; sourcing
# it by hand works as well. It needs nothing of bash-completion's own.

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
  local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD - 1]}"
  local i command=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    case "${COMP_WORDS[i]}" in
      plan | check | run | restore)
        command="${COMP_WORDS[i]}"
        break
        ;;
    esac
  done
  case "$command" in
    "")
      _qlxconv_words "plan check run restore --help --version" "$cur"
      ;;
    plan)
      case "$prev" in
        -o | --output) _qlxconv_paths -f "$cur" ;;
        *) if [[ "$cur" == -* ]]; then _qlxconv_words "-o --output --help" "$cur"; else _qlxconv_paths -d "$cur"; fi ;;
      esac
      ;;
    check)
      if [[ "$cur" == -* ]]; then _qlxconv_words "--allow-append --help" "$cur"; else _qlxconv_paths -f "$cur"; fi
      ;;
    run)
      case "$prev" in
        --column) _qlxconv_words "14" "$cur" ;;
        --report-dir) _qlxconv_paths -d "$cur" ;;
        *)
          if [[ "$cur" == -* ]]; then
            _qlxconv_words "--column --allow-append --report-dir --help" "$cur"
          else
            _qlxconv_paths -f "$cur"
          fi
          ;;
      esac
      ;;
    restore)
      if [[ "$cur" == -* ]]; then _qlxconv_words "-n --dry-run --help" "$cur"; else _qlxconv_report_folders "$cur"; fi
      ;;
  esac
}

_qlxdump() {
  local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD - 1]}"
  # --type=KIND reaches here as "--type" "=" "KIND" (or "=" alone).
  if [[ "$cur" == "=" && "$prev" == --type ]]; then
    prev=--type cur=""
  elif [[ "$prev" == "=" && "${COMP_WORDS[COMP_CWORD - 2]}" == --type ]]; then
    prev=--type
  fi
  if [[ "$prev" == --type ]]; then
    # The kinds as the tool itself names them.
    _qlxconv_words "$("${COMP_WORDS[0]}" --list-types 2>/dev/null)" "$cur"
  elif [[ "$cur" == --type=* ]]; then  # "=" is no word break here
    _qlxconv_words "$("${COMP_WORDS[0]}" --list-types 2>/dev/null)" "${cur#--type=}"
    COMPREPLY=("${COMPREPLY[@]/#/--type=}")
  elif [[ "$cur" == -* ]]; then
    _qlxconv_words "--json --summary --type --help --version" "$cur"
  else
    _qlxconv_paths -f "$cur"
  fi
}

_qlxcheck() {
  local cur="${COMP_WORDS[COMP_CWORD]}"
  if [[ "$cur" == -* ]]; then
    _qlxconv_words "--json --help --version" "$cur"
  else
    _qlxconv_paths -d "$cur"
  fi
}

complete -F _qlxmigrate qlxmigrate
complete -F _qlxdump qlxdump
complete -F _qlxcheck qlxcheck
