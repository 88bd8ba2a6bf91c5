#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and starts it.
# Extra arguments go to the game (for example --headless, --screenshot FILE --after SECONDS).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target pondjump
exec build/app/pondjump "$@"
