#!/usr/bin/env bash
# Screenshots of every shell screen and dialog in some interface languages, for a look at each:
#   tools/shell_shots.sh OUT_DIR [LANGUAGE...]     (default: English Arabic Japanese Thai)
# Needs a built build/app/pondjump; runs each under its own virtual X server when there is no
# display. One data folder per language, made once by a headless run (not the first launch).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: tools/shell_shots.sh OUT_DIR [LANGUAGE...]}
shift || true
langs=("$@")
[ ${#langs[@]} -gt 0 ] || langs=(English Arabic Japanese Thai)
game=build/app/pondjump
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {
  if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 720x1280x24" "$@"; else "$@"; fi
}
mapfile -t screens < <("$game" --screen list)
for lang in "${langs[@]}"; do
  data="$work/$lang"
  "$game" --headless --seed 1 --data "$data" --language "$lang" >/dev/null 2>&1
  for screen in "${screens[@]}"; do
    after=2.5
    [ "$screen" = Loading ] && after=0.6
    [ "$screen" = Revive ] && after=4.2    # the play scene opens first
    [ "$screen" = Results ] && after=6     # and the count-up and the stars have landed
    cp -r "$data" "$work/run" # each shot starts from the same saved state
    run "$game" --data "$work/run" --language "$lang" --screen "$screen" --after "$after" \
      --screenshot "$out/${lang}_${screen}.png" >/dev/null 2>&1 || echo "failed: $lang $screen"
    rm -rf "$work/run"
  done
  echo "$lang: ${#screens[@]} screens"
done
