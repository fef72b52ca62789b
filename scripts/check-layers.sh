#!/usr/bin/env bash
# The layer rule: only platform/ speaks to the operating system. A POSIX
# header (unistd.h, fcntl.h, sys/*.h, dirent.h, termios.h, pty.h, spawn.h,
# poll.h, signal.h, ...) is included in platform/ and nowhere else in the
# programs, common or the tools; nor does code outside the platform
# include a platform header that includes one. The test harness and tests
# (tests/), the fuzz targets (fuzz/) and the benchmark generators (bench/)
# drive child processes, pipes and permissions themselves, and may.
# Prints every file that breaks the rule; exit code 1 when one does.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

posix='unistd|fcntl|dirent|termios|pty|spawn|poll|signal|pwd|grp|glob|fnmatch|utime|sched|pthread|'
posix+='semaphore|syslog|dlfcn|wordexp|libgen|strings|utmp|err|getopt|netdb|langinfo|iconv|ftw|'
posix+='sys/[a-z_/]+|netinet/[a-z_]+|arpa/[a-z_]+|linux/[a-z_]+'
include_posix="^[[:space:]]*#[[:space:]]*include[[:space:]]*<($posix)\.h>"
exempt='^(platform|tests|fuzz|bench)/'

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

# Platform headers that bring a POSIX header with them stay inside.
mapfile -t inner < <(list 'platform/*.h' | xargs grep -lE "$include_posix" || true)

for file in "${sources[@]}"; do
  [[ $file =~ $exempt ]] && continue
  if lines=$(grep -nE "$include_posix" "$file"); then
    echo "$file: a POSIX header outside platform/:" >&2
    echo "$lines" | sed 's/^/  /' >&2
    status=1
  fi
  for header in "${inner[@]}"; do
    if lines=$(grep -nF "#include \"$header\"" "$file"); then
      echo "$file: includes $header, which is the platform's own (it brings POSIX headers):" >&2
      echo "$lines" | sed 's/^/  /' >&2
      status=1
    fi
  done
done
[[ $status == 0 ]] && echo "layers: POSIX headers only in platform/ (and tests/, fuzz/, bench/)"
exit $status
