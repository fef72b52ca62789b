#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the programs, the
# platform, common and the tools, with the compile commands of a build
# folder (default: build/, which the default preset configures).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
mapfile -t sources < <(git ls-files 'platform/*.cpp' 'common/*.cpp' 'users/*.cpp' 'filebases/*.cpp' \
                         'filelists/*.cpp' 'messages/*.cpp' 'menus/*.cpp' 'tools/*.cpp')
run-clang-tidy -p "$build" -j 4 -quiet "${sources[@]}"
