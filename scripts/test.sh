#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test:
#  1. the release build: all tests, then each benchmark briefly as a smoke run;
#  2. the core's tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mkdir -p build
if ! bash scripts/setup.sh > build/setup.log 2>&1; then
  tail -n 40 build/setup.log
  echo "test.sh: setting the machine up failed (whole log: build/setup.log)" >&2
  exit 1
fi

source scripts/build_env.sh
jobs=$(nproc)

# The layers stay one-way: no include may point up a layer.
python3 scripts/check_layers.py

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

# Benchmarks: built and run for a moment each, never judged on time, quiet
# unless one fails. The GL ones draw into a window, so the loop runs under an
# X server when it can.
bench_loop='out=build/bench-smoke.log
for b in build/bench_* build/app/bench_*; do
  [ -x "$b" ] || continue
  if ! "$b" --benchmark_min_time=0.001 > "$out" 2>&1; then
    cat "$out"
    echo "benchmark smoke run failed: $b"
    exit 1
  fi
done
rm -f "$out"'
if command -v xvfb-run > /dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$bench_loop"
else
  bash -c "$bench_loop"
fi
echo "benchmarks: every smoke run passed"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON \
  -DBUILD_BENCHMARKS=OFF -DBUILD_GUI=OFF > /dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure
