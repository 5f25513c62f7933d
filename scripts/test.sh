#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test:
#  1. the release build: all tests, then each benchmark briefly as a smoke run;
#  2. the core's tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh > /tmp/setup-$$.log 2>&1 || { cat /tmp/setup-$$.log; exit 1; }

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_DIR=${CCACHE_DIR:-$HOME/.ccache}
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$jobs"

# Tests that open windows or GL contexts need an X server.
run_ctest() {
  local dir=$1
  if command -v xvfb-run > /dev/null; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" -j "$jobs" --output-on-failure
  else
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
  fi
}
run_ctest build

# Benchmarks: built and run for a moment each, never judged on time. The GL
# ones draw into a window, so the loop runs under an X server when it can.
bench_loop='for b in build/bench_* build/app/bench_*; do
  [ -x "$b" ] || continue
  "$b" --benchmark_min_time=0.001 > /dev/null || { echo "benchmark smoke run failed: $b"; exit 1; }
done'
if command -v xvfb-run > /dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$bench_loop"
else
  bash -c "$bench_loop"
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON \
  -DBUILD_BENCHMARKS=OFF -DBUILD_GUI=OFF > /dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure
