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
mkdir -p build
if ! bash scripts/setup.sh > build/setup.log 2>&1; then
  tail -n 40 build/setup.log
  echo "run.sh: setting the machine up failed (whole log: build/setup.log)" >&2
  exit 1
fi
source scripts/build_env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)"
if [ ! -x "build/app/$program" ]; then
  echo "run.sh: the build made no build/app/$program" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display to open a window on (DISPLAY is not set); run it in a desktop session," \
       "or under Xvfb: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
status=0
"build/app/$program" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "run.sh: build/app/$program could not start or ended with an error (status $status)" >&2
fi
exit "$status"
