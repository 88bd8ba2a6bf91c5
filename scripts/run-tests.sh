#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs the whole test suite, warnings as errors:
#   1. the normal build: every test, under a virtual X server for the desktop checks; then the
#      Release and Debug builds a user may pick, built (and the Release game run once);
#   2. the built-in songs rebuilt from their sources and compared with the committed files;
#   3. the same tests built with AddressSanitizer + UndefinedBehaviorSanitizer;
#   4. every fuzz target for a bounded time.
# Environment: PONDJUMP_SKIP_SONGS=1 / PONDJUMP_SKIP_ASAN=1 / PONDJUMP_SKIP_FUZZ=1 /
# PONDJUMP_SKIP_BUILD_TYPES=1 skip stages; FUZZ_SECONDS per target; PONDJUMP_JOBS caps the
# parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

JOBS=${PONDJUMP_JOBS:-$(nproc)}
export PONDJUMP_JOBS=$JOBS
run_ctest() {  # $1 = build dir
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 720x1280x24" ctest --test-dir "$1" --output-on-failure -j"$JOBS" --timeout 900
  else
    ctest --test-dir "$1" --output-on-failure -j"$JOBS" --timeout 900
  fi
}

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONDJUMP_WERROR=ON >/dev/null
cmake --build build -j"$JOBS"
echo "== tests"
run_ctest build

if [ "${PONDJUMP_SKIP_BUILD_TYPES:-0}" != 1 ]; then
  # Each build type compiles with other optimisations and so other warnings; a user may pick any.
  for type in Release Debug; do
    dir="build-$(echo "$type" | tr '[:upper:]' '[:lower:]')"
    echo "== build ($type)"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DPONDJUMP_WERROR=ON >/dev/null
    cmake --build "$dir" -j"$JOBS"
  done
  echo "== the Release game plays a run"
  smoke=$(mktemp -d)
  if ! build-release/app/pondjump --headless --seed 1 --data "$smoke/data" >"$smoke/out" 2>&1; then
    cat "$smoke/out"
    exit 1
  fi
  grep "Run result" "$smoke/out"
  rm -rf "$smoke"
fi

if [ "${PONDJUMP_SKIP_SONGS:-0}" != 1 ]; then
  echo "== built-in songs rebuild byte for byte"
  bash tools/songbuilder/build_songs.sh --check
fi

if [ "${PONDJUMP_SKIP_ASAN:-0}" != 1 ]; then
  echo "== build (ASan + UBSan)"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPONDJUMP_SANITIZE=ON -DPONDJUMP_BENCH=OFF \
    -DPONDJUMP_WERROR=ON >/dev/null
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
