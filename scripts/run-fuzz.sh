#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from its seed corpus:
# FUZZ_SECONDS each, or by default an equal share of FUZZ_TOTAL_SECONDS (600), at least 15 s.
# Any crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${PONDJUMP_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPONDJUMP_FUZZ=ON -DPONDJUMP_WERROR=ON -DPONDJUMP_TESTS=OFF -DPONDJUMP_BENCH=OFF -DPONDJUMP_DESKTOP=OFF >/dev/null
cmake --build build-fuzz -j"$JOBS"
shopt -s nullglob
targets=(build-fuzz/fuzz/*/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then echo "run-fuzz: no fuzz targets"; exit 0; fi
SECS=${FUZZ_SECONDS:-$(( ${FUZZ_TOTAL_SECONDS:-600} / ${#targets[@]} ))}
[ "$SECS" -ge 15 ] || SECS=15
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="build-fuzz/corpus/$name"; mkdir -p "$corpus"
  seeds="fuzz/seeds/$name"
  echo "-- $name for ${SECS}s"
  "$t" -max_total_time="$SECS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/" "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 12
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "run-fuzz: $name failed"; exit 1; }
done
echo "run-fuzz: all targets ran clean"
