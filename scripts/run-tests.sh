#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs the whole test suite, warnings as errors:
#   0. every C++ source laid out as .clang-format says (scripts/check-format.sh; seconds);
#   1. every test, built with AddressSanitizer + UndefinedBehaviorSanitizer, under a virtual X
#      server for the desktop checks;
#   2. the game and the server in the Release and Debug builds a user may pick (the Release game
#      plays a run);
#   3. the built-in songs rebuilt from their sources and compared with the committed files;
#   4. every fuzz target, sharing a bounded time (FUZZ_TOTAL_SECONDS, default 600).
# Environment: PONDJUMP_PLAIN_TESTS=1 also runs the tests in a plain build;
# PONDJUMP_SKIP_SONGS=1 / PONDJUMP_SKIP_FUZZ=1 / PONDJUMP_SKIP_BUILD_TYPES=1 skip stages;
# FUZZ_SECONDS fixes the time per target; PONDJUMP_JOBS caps the parallel jobs (default: every
# core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

echo "== layout (clang-format 14)"
bash scripts/check-format.sh

JOBS=${PONDJUMP_JOBS:-$(nproc)}
export PONDJUMP_JOBS=$JOBS
run_ctest() {  # $1 = build dir
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 720x1280x24" ctest --test-dir "$1" --output-on-failure -j"$JOBS" --timeout 900
  else
    ctest --test-dir "$1" --output-on-failure -j"$JOBS" --timeout 900
  fi
}

# Every test runs once, in a build with AddressSanitizer + UndefinedBehaviorSanitizer at the
# normal optimisation: one full build instead of a plain and a sanitized one keeps the whole run
# inside CI's time on a two-core machine. PONDJUMP_PLAIN_TESTS=1 runs them in a plain build too.
echo "== build (RelWithDebInfo, ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONDJUMP_SANITIZE=ON -DPONDJUMP_WERROR=ON >/dev/null
cmake --build build-asan -j"$JOBS"
echo "== tests under sanitizers"
# Mesa's modules leak a little at exit; GL tests set their own options (see tests).
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

if [ "${PONDJUMP_PLAIN_TESTS:-0}" = 1 ]; then
  echo "== build (RelWithDebInfo)"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONDJUMP_WERROR=ON >/dev/null
  cmake --build build -j"$JOBS"
  echo "== tests"
  run_ctest build
fi

if [ "${PONDJUMP_SKIP_BUILD_TYPES:-0}" != 1 ]; then
  # Each build type compiles with other optimisations and so other warnings; a user may pick any.
  # The programs a user runs are built in each (the tests were built above).
  for type in Release Debug; do
    dir="build-$(echo "$type" | tr '[:upper:]' '[:lower:]')"
    echo "== build ($type): the game and the server"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DPONDJUMP_WERROR=ON >/dev/null
    cmake --build "$dir" -j"$JOBS" --target pondjump pondjump-server
  done
  # The sanitizers bring their own allocator, so the tests that count allocations run here.
  echo "== allocation counts (Release)"
  cmake --build build-release -j"$JOBS" --target gameplay_tests desktop_audio_tests economy_challenges_alloc_tests
  ctest --test-dir build-release --output-on-failure -j"$JOBS" -R 'Allocates?Nothing|NewCounter' --no-tests=error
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

if [ "${PONDJUMP_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzzing"
  bash scripts/run-fuzz.sh
fi
echo "== all test stages passed"
