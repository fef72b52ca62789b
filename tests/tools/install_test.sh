#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks the tree: every program in
# bin/, a manual page for each in share/man/man1/. Where the build has a
# CPack configuration and dpkg-deb is at hand, also builds the Debian
# package and checks that it holds the same.
#   install_test.sh <build> <man folder of the sources>
set -euo pipefail
build="$(cd "$1" && pwd)" man="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

programs=(kolvaru vambelu demprif hurmold grintal paxtile nebroft sulpade jasprim torsema wentiko qlxdump qlxcheck)
cmake --install "$build" --prefix "$work/prefix" >/dev/null

fail=0
for p in "${programs[@]}"; do
  # Only programs this build made can be installed (qlxdump needs
  # nlohmann-json, the converters their subsystems).
  [[ -x "$build/bin/$p" ]] || continue
  if [[ ! -x "$work/prefix/bin/$p" ]]; then
    echo "install_test: bin/$p is not installed"
    fail=1
  fi
  page="$work/prefix/share/man/man1/$p.1"
  if [[ ! -f "$page" ]]; then
    echo "install_test: share/man/man1/$p.1 is not installed"
    fail=1
  elif ! grep -q "^\.TH ${p^^} 1 " "$page"; then
    echo "install_test: share/man/man1/$p.1 has no .TH line for ${p^^}"
    fail=1
  fi
done
# Every page of the sources is installed, and nothing else goes to bin/.
for page in "$man"/*.1; do
  [[ -f "$work/prefix/share/man/man1/${page##*/}" ]] ||
    { echo "install_test: ${page##*/} is not installed"; fail=1; }
done
for f in "$work/prefix/bin"/*; do
  name="${f##*/}"
  [[ " ${programs[*]} " == *" $name "* ]] || { echo "install_test: bin/$name is not a program of the suite"; fail=1; }
done

if [[ -f "$build/CPackConfig.cmake" ]] && command -v dpkg-deb >/dev/null && command -v cpack >/dev/null; then
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
  deb=$(ls "$work"/package/*.deb)
  dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$work/contents"
  for p in "${programs[@]}"; do
    [[ -x "$build/bin/$p" ]] || continue
    grep -qx "usr/bin/$p" "$work/contents" || { echo "install_test: the package lacks usr/bin/$p"; fail=1; }
    grep -qx "usr/share/man/man1/$p.1.gz\|usr/share/man/man1/$p.1" "$work/contents" ||
      { echo "install_test: the package lacks the manual page of $p"; fail=1; }
  done
  echo "install_test: package $(basename "$deb") checked"
fi
exit $fail
