#!/usr/bin/env bash
# Sets the machine up, builds everything and starts the program: the creator,
# or with --player the player. Other arguments are the files to open.
set -euo pipefail
program=mathactivities
if [ "${1:-}" = "--player" ]; then
  program=mathactivities-player
  shift
fi
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)"
if [ -x "build/app/$program" ]; then
  exec "build/app/$program" "$@"
fi
echo "Everything is built, but the program cannot start yet: the application window is not part of this build."
