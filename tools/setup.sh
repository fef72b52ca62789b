#!/usr/bin/env bash
# Installs the Debian packages that building and testing the suite need,
# where they are missing. This is the one list of them: the demo and CI
# both call this script.
#
#   bash tools/setup.sh [--ci]
#
#   --ci   also what CI needs beyond the tests (lintian for the package)
#
# As root it installs what is missing (apt-get, no questions asked). As
# anyone else it prints the one apt-get line that would, and exits 1; with
# nothing missing it exits 0 either way.
set -euo pipefail

# The programs and tools (a build with -DBUILD_TESTING=OFF).
build=(cmake g++ make nlohmann-json3-dev libcli11-dev libxxhash-dev)
# The tests: GoogleTest, /usr/bin/time for the benchmarks, clang with
# libFuzzer for the fuzz workflow, dpkg-shlibdeps for the package the
# install test builds.
tests=(libgtest-dev libgmock-dev time clang libclang-rt-14-dev dpkg-dev)
ci=(lintian clang-tidy)

packages=("${build[@]}" "${tests[@]}")
case "${1-}" in
  "") ;;
  --ci) packages+=("${ci[@]}") ;;
  *) echo "usage: bash tools/setup.sh [--ci]" >&2; exit 2 ;;
esac

installed() {
  [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" == "install ok installed" ]]
}

if ! command -v dpkg-query >/dev/null; then
  echo "setup: not a Debian system; install the equivalents of these Debian packages: ${packages[*]}" >&2
  exit 1
fi
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $EUID -ne 0 ]]; then
  echo "setup: packages missing; as root, run:" >&2
  echo "  ${install[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; the update is only done when
# something has to be installed. Their errors go to standard error.
apt-get update -q >/dev/null
"${install[@]}" -q >/dev/null
echo "setup: installed ${#missing[@]} packages"
