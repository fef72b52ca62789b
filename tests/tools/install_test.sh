#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks the tree: every program of
# the suite in bin/, each with its compressed manual page in
# share/man/man1/, no page without its program, the suite's page in
# section 7, each page leading to qlxmigrate(1), qlxcheck(1) and qlxconv(7),
# the tools' bash completion, the copyright file and the changelog. Then
# builds the Debian package and checks that it holds the same tree, depends
# on versioned libraries, and (for a hardened build) that its programs are
# hardened.
#   install_test.sh <build> [hardened]
set -euo pipefail
build="$(cd "$1" && pwd)" hardened="${2-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The suite: a build never leaves one of them out.
programs=(kolvaru vambelu demprif hurmold grintal paxtile nebroft sulpade jasprim torsema wentiko
          qlxdump qlxcheck qlxsample qlxmigrate)
cmake --install "$build" --prefix "$work/prefix" >/dev/null

fail=0
problem() { echo "install_test: $*"; fail=1; }

# The first line of a page that names it: .TH NAME SECTION.
title() { local text; text=$(zcat "$1"); grep -m1 '^\.TH ' <<<"$text" | cut -d' ' -f2,3; }

# A page's text with the font changes taken out: "qlxcheck(1)".
plain_page() { zcat "$1" | sed 's/\\f[BIRP]//g'; }

check_page() {
  local page="$1" name text section ref
  name="${page##*/}" name="${name%.gz}"
  text=$(plain_page "$page")
  grep -A1 -x '\.SH NAME' <<<"$text" | tail -n1 | grep -q 'Quilex' ||
    problem "$name: its NAME line does not say Quilex (man -k Quilex misses it)"
  section=$(sed -n '/^\.SH SEE ALSO/,/^\.SH [^S]/p' <<<"$text")
  for ref in qlxmigrate.1 qlxcheck.1 qlxconv.7; do
    [[ "$ref" == "$name" ]] && continue
    grep -qF "${ref%.*}(${ref##*.})" <<<"$section" || problem "$name: SEE ALSO does not name ${ref%.*}(${ref##*.})"
  done
  case "$name" in
    qlxdump.1 | qlxsample.1 | qlxconv.7) ;;
    *) grep -qx '\.SH ENVIRONMENT' <<<"$text" || problem "$name has no ENVIRONMENT section" ;;
  esac
}

check_tree() {
  local root="$1" p f name page
  for p in "${programs[@]}"; do
    [[ -x "$root/bin/$p" ]] || problem "bin/$p is not installed"
  done
  for f in "$root/bin"/*; do
    name="${f##*/}"
    page="$root/share/man/man1/$name.1.gz"
    if [[ ! -f "$page" ]]; then
      problem "bin/$name has no manual page share/man/man1/$name.1.gz"
    elif [[ "$(title "$page")" != "${name^^} 1" ]]; then
      problem "share/man/man1/$name.1.gz has no .TH line for ${name^^} 1"
    fi
  done
  for page in "$root/share/man/man1"/*; do
    name="${page##*/}"
    [[ "$name" == *.1.gz ]] || { problem "share/man/man1/$name is not a compressed page"; continue; }
    [[ -x "$root/bin/${name%.1.gz}" ]] || problem "share/man/man1/$name is the page of no installed program"
  done
  page="$root/share/man/man7/qlxconv.7.gz"
  if [[ ! -f "$page" ]]; then
    problem "share/man/man7/qlxconv.7.gz, the page of the suite, is not installed"
  elif ! grep -A1 -x '\.SH NAME' <<<"$(zcat "$page")" | grep -q '^qlxconv \\- '; then
    problem "share/man/man7/qlxconv.7.gz has no NAME section that man -k can index"
  fi
  # Every page leads to the front door, and man -k Quilex finds it.
  for page in "$root"/share/man/man[17]/*.gz; do
    check_page "$page"
  done
  # Where bash-completion looks for a command's completion.
  for f in qlxmigrate qlxdump qlxcheck; do
    [[ -f "$root/share/bash-completion/completions/$f" ]] ||
      problem "share/bash-completion/completions/$f, the completion of $f, is not installed"
  done
  for f in copyright changelog.gz; do
    [[ -f "$root/share/doc/qlxconv/$f" ]] || problem "share/doc/qlxconv/$f is not installed"
  done
}
check_tree "$work/prefix"

# The package: made by cpack from the same build, unpacked.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; problem "cpack failed"; exit 1; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb -x "$deb" "$work/unpacked"
check_tree "$work/unpacked/usr"
if ! diff <(cd "$work/prefix" && find . | sort) <(cd "$work/unpacked/usr" && find . | sort) >"$work/diff"; then
  problem "the package and the installed tree differ:"
  cat "$work/diff"
fi
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" =~ libc6\ \(\>=\ [0-9] ]] || problem "Depends \"$depends\" has no versioned libc6 (dpkg-shlibdeps)"

# Debian's hardening, as the ELF files show it: position-independent,
# relocations read-only after start-up and bound at once, and the stack
# protector. (Fortified functions show only where a buffer's size is known
# when compiling, which most of the programs never need.)
if [[ "$hardened" == hardened ]]; then
  for f in "$work/unpacked/usr/bin"/*; do
    name="${f##*/}"
    # Whole outputs, not pipes into grep -q: readelf would end on SIGPIPE.
    header=$(readelf -h "$f") segments=$(readelf -lW "$f") dynamic=$(readelf -dW "$f")
    symbols=$(readelf --dyn-syms -W "$f")
    grep -q 'Type: *DYN' <<<"$header" || problem "$name is not position-independent"
    grep -q GNU_RELRO <<<"$segments" || problem "$name has no RELRO segment"
    grep -q 'BIND_NOW\|FLAGS_1.* NOW' <<<"$dynamic" || problem "$name is not bound at once (-z now)"
    grep -q __stack_chk_fail <<<"$symbols" || problem "$name has no stack protector"
  done
fi
((fail)) || echo "install_test: tree and package $(basename "$deb") checked"
exit $fail
