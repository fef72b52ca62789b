#!/usr/bin/env bash
# The house rules of DEVELOPING.md that the compiler does not check:
#
#  - The layers: only platform/ speaks to the operating system. A POSIX
#    header (unistd.h, fcntl.h, sys/*.h, dirent.h, termios.h, pty.h,
#    spawn.h, poll.h, signal.h, ...) is included in platform/ and nowhere
#    else in the programs, common or the tools; nor does code outside the
#    platform include a platform header that includes one. The test
#    harness and tests (tests/), the fuzz targets (fuzz/) and the benchmark
#    generators (bench/) drive child processes, pipes and permissions
#    themselves, and may.
#  - The include direction of the layer table: each layer includes only
#    the layers it may call (`may_include` below, the table's last column).
#  - Every Try form a header declares is [[nodiscard]]: its result is the
#    DOS error, which the caller answers.
#  - clang-tidy (.clang-tidy's HeaderFilterRegex) looks at every header of
#    the programs, the platform, common and the tools.
#
# Prints every file that breaks a rule; exit code 1 when one does.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

posix='unistd|fcntl|dirent|termios|pty|spawn|poll|signal|pwd|grp|glob|fnmatch|utime|sched|pthread|'
posix+='semaphore|syslog|dlfcn|wordexp|libgen|strings|utmp|err|getopt|netdb|langinfo|iconv|ftw|'
posix+='sys/[a-z_/]+|netinet/[a-z_]+|arpa/[a-z_]+|linux/[a-z_]+'
include_posix="^[[:space:]]*#[[:space:]]*include[[:space:]]*<($posix)\.h>"
exempt='^(platform|tests|fuzz|bench)/'

# What each layer's files may include of the source tree, by top folder:
# DEVELOPING.md's layer table. tests/, fuzz/ and bench/ may include any.
declare -A may_include=(
  [platform]="platform"
  [common]="common platform"
  [users]="users common platform"
  [filelists]="filelists common platform"
  [filebases]="filebases filelists common platform"  # demprif writes the areas' file lists
  [messages]="messages common platform"
  [menus]="menus common platform"
  [tools]="tools users filebases filelists messages menus common platform"
)

# The tracked sources, or every source where the tree is no git checkout.
list() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files "$@"
  else
    local pattern
    for pattern in "$@"; do find . -path "./build*" -prune -o -path "./$pattern" -type f -print; done |
      sed 's|^\./||' | sort
  fi
}
mapfile -t sources < <(list '*.cpp' '*.h')
status=0
fail() {
  echo "$1" >&2
  [[ -n "${2-}" ]] && echo "$2" | sed 's/^/  /' >&2
  status=1
}

# Platform headers that bring a POSIX header with them stay inside.
mapfile -t inner < <(list 'platform/*.h' | xargs grep -lE "$include_posix" || true)

for file in "${sources[@]}"; do
  layer="${file%%/*}"
  if [[ -n "${may_include[$layer]+set}" ]]; then
    allowed=" ${may_include[$layer]} "
    while IFS= read -r line; do
      [[ -z "$line" ]] && continue
      target="${line#*\"}"
      if [[ "$target" != */* ]]; then
        fail "$file: an include that names no layer's folder:" "$line"
      elif [[ "$allowed" != *" ${target%%/*} "* ]]; then
        fail "$file: $layer/ may include only ${may_include[$layer]// /, }:" "$line"
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  fi

  [[ $file =~ $exempt ]] && continue
  if lines=$(grep -nE "$include_posix" "$file"); then
    fail "$file: a POSIX header outside platform/:" "$lines"
  fi
  for header in "${inner[@]}"; do
    if lines=$(grep -nF "#include \"$header\"" "$file"); then
      fail "$file: includes $header, which is the platform's own (it brings POSIX headers):" "$lines"
    fi
  done
done

# A Try form's declaration: a return type, then the name Try<Something>(.
for file in "${sources[@]}"; do
  [[ $file == *.h && ! $file =~ ^(tests|fuzz|bench)/ ]] || continue
  if lines=$(grep -nE '^[[:space:]]*([A-Za-z_:<>]+[[:space:]]+)+Try[A-Z][A-Za-z]*\(' "$file" |
               grep -vE '\[\[nodiscard\]\]|^[0-9]+:[[:space:]]*return[[:space:]]'); then
    fail "$file: a Try form without [[nodiscard]]:" "$lines"
  fi
done

# The headers clang-tidy looks at, by the regex it matches their paths with.
filter=$(sed -n "s/^HeaderFilterRegex: *'\(.*\)'$/\1/p" .clang-tidy)
if [[ -z "$filter" ]]; then
  fail ".clang-tidy: no HeaderFilterRegex"
else
  while IFS= read -r header; do
    grep -qE "$filter" <<<"$PWD/$header" || fail "$header: clang-tidy does not look at it (.clang-tidy's HeaderFilterRegex)"
  done < <(printf '%s\n' "${sources[@]}" | grep -E '\.h$' | grep -vE '^(tests|fuzz|bench)/')
fi

[[ $status == 0 ]] &&
  echo "layers: POSIX headers only in platform/, includes as the layer table says, every Try form" \
       "[[nodiscard]], every header seen by clang-tidy"
exit $status
