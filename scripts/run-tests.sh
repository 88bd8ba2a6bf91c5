#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs the whole test suite:
#   1. the normal build: every test, under a virtual X server for the desktop checks;
#   2. the built-in songs rebuilt from their sources and compared with the committed files;
#   3. the same tests built with AddressSanitizer + UndefinedBehaviorSanitizer;
#   4. every fuzz target for a bounded time.
# Environment: PONDJUMP_SKIP_SONGS=1 / PONDJUMP_SKIP_ASAN=1 / PONDJUMP_SKIP_FUZZ=1 skip stages;
# FUZZ_SECONDS per target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

JOBS=$(nproc)
run_ctest() {  # $1 = build dir
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 720x1280x24" ctest --test-dir "$1" --output-on-failure -j"$JOBS" --timeout 900
  else
    ctest --test-dir "$1" --output-on-failure -j"$JOBS" --timeout 900
  fi
}

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
echo "== tests"
run_ctest build

if [ "${PONDJUMP_SKIP_SONGS:-0}" != 1 ]; then
  echo "== built-in songs rebuild byte for byte"
  bash tools/songbuilder/build_songs.sh --check
fi

if [ "${PONDJUMP_SKIP_ASAN:-0}" != 1 ]; then
  echo "== build (ASan + UBSan)"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPONDJUMP_SANITIZE=ON -DPONDJUMP_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$JOBS"
  echo "== tests under sanitizers"
  # Mesa's modules leak a little at exit; GL tests set their own options (see tests).
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan
fi

if [ "${PONDJUMP_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzzing"
  bash scripts/run-fuzz.sh
fi
echo "== all test stages passed"
